/*
 * Turns the operands of a function declaration into parameters and a pop order, and matches the
 * arguments of a call to a list of parameter names. ParseSignature stores each popped parameter as
 * an index into the declared ones. BindArguments returns its values in declared order, so given
 * the result of ParameterNames those same indexes pick out the right values. Both report problems
 * through Fail.
 */
#include "mesasm/signature.h"

#include <algorithm>

#include "mesasm/source_error.h"

namespace mesasm {
namespace {

// A kind and its archive can have different names: strings of kind "picture" are looked up among
// the members of "layer".
constexpr ResourceKind kResourceKinds[] = {
    {"picture", "layer", "picture"}, {"music", "music", "music"},    {"effect", "effect", "sound"},
    {"voice", "voice", "voice"},     {"script", "script", "script"}, {"movie", "movie", "movie"},
};

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : " ") + name;
  return joined.empty() ? "no arguments" : joined;
}

}  // namespace

std::span<const ResourceKind> ResourceKinds() { return kResourceKinds; }

// The result points into the constant table, so a Parameter can keep it for as long as the program
// runs.
const ResourceKind* FindResourceKind(std::string_view kind) {
  for (const ResourceKind& known : kResourceKinds) {
    if (kind == known.kind) return &known;
  }
  return nullptr;
}

std::vector<std::string> ParameterNames(const Signature& signature) {
  std::vector<std::string> names;
  for (const Parameter& parameter : signature.parameters) names.push_back(parameter.name);
  return names;
}

// The operands `layer picture:picture pops 3 picture layer` give pops of the constant 3, then
// parameter 1, then parameter 0. `integer` evaluates the entries after `pops` that are not
// parameter names.
Signature ParseSignature(std::string name, int64_t library, int64_t function, const std::vector<Token>& operands,
                         const std::function<int64_t(const Token&)>& integer) {
  Signature signature{std::move(name), library, function, {}, {}};
  auto findParameter = [&signature](std::string_view wanted) -> std::optional<size_t> {
    for (size_t i = 0; i < signature.parameters.size(); ++i) {
      if (signature.parameters[i].name == wanted) return i;
    }
    return std::nullopt;
  };
  size_t at = 0;
  for (; at < operands.size(); ++at) {
    const Token& token = operands[at];
    if (token.quoted || !token.key.empty()) Fail("a parameter is a name, optionally with ':kind'");
    // The bare word `pops` ends the parameter list, so it cannot itself be a plain parameter name.
    if (token.text == "pops") break;
    const size_t colon = token.text.find(':');
    Parameter parameter{token.text.substr(0, colon)};
    if (!IsIdentifier(parameter.name)) Fail("'" + token.text + "' is not a parameter name");
    if (colon != std::string::npos) {
      const std::string kind = token.text.substr(colon + 1);
      parameter.resource = FindResourceKind(kind);
      if (!parameter.resource) {
        std::string kinds;
        for (const ResourceKind& known : kResourceKinds) kinds += (kinds.empty() ? "" : ", ") + std::string(known.kind);
        Fail("unknown kind '" + kind + "' (known: " + kinds + ")");
      }
    }
    if (findParameter(parameter.name)) Fail("parameter '" + parameter.name + "' is given twice");
    signature.parameters.push_back(std::move(parameter));
  }
  // Reaching the end means no `pops` was seen, and the parameters are popped in declared order. A
  // `pops` with nothing after it does not come here, and passes the check below only when there
  // are no parameters.
  if (at == operands.size()) {
    for (size_t i = 0; i < signature.parameters.size(); ++i) signature.pops.push_back({std::nullopt, i});
    return signature;
  }
  std::vector<bool> popped(signature.parameters.size(), false);
  for (++at; at < operands.size(); ++at) {
    const Token& token = operands[at];
    if (!token.quoted && token.key.empty()) {
      // Parameter names are tried first, so one hides a constant of the same name. Constants may
      // repeat, parameters may not.
      if (const std::optional<size_t> parameter = findParameter(token.text)) {
        if (popped[*parameter]) Fail("'pops' names '" + token.text + "' twice");
        popped[*parameter] = true;
        signature.pops.push_back({std::nullopt, *parameter});
        continue;
      }
    }
    signature.pops.push_back({integer(token), 0});
  }
  const auto missing = std::find(popped.begin(), popped.end(), false);
  if (missing != popped.end()) {
    Fail("'pops' leaves out parameter '" + signature.parameters[missing - popped.begin()].name + "'");
  }
  return signature;
}

// Named arguments take their slots first, then the positional ones fill the free slots from left
// to right. With parameters `a b c`, the operands `1 a=2 3` bind a to 2, b to 1 and c to 3.
std::vector<Token> BindArguments(const std::string& callee, const std::vector<std::string>& parameters,
                                 const std::vector<Token>& operands) {
  const std::string takes = " (it takes " + JoinNames(parameters) + ")";
  std::vector<std::optional<Token>> bound(parameters.size());
  std::vector<const Token*> positional;
  for (const Token& operand : operands) {
    if (operand.key.empty()) {
      positional.push_back(&operand);
      continue;
    }
    const auto found = std::find(parameters.begin(), parameters.end(), operand.key);
    if (found == parameters.end()) Fail("'" + callee + "' has no parameter '" + operand.key + "'" + takes);
    std::optional<Token>& slot = bound[static_cast<size_t>(found - parameters.begin())];
    if (slot) Fail("'" + callee + "' is given '" + operand.key + "' twice");
    slot = operand;
    // Without its key, a named value looks the same to the caller as a positional one.
    slot->key.clear();
  }
  size_t next = 0;
  for (std::optional<Token>& slot : bound) {
    if (slot) continue;
    if (next == positional.size()) break;
    slot = *positional[next++];
  }
  // Positional arguments left over mean too many were given; the count in the message includes the
  // named ones.
  if (next < positional.size()) {
    Fail("'" + callee + "' takes " + std::to_string(parameters.size()) + " argument" +
         (parameters.size() == 1 ? "" : "s") + ", found " + std::to_string(operands.size()) + takes);
  }
  std::vector<Token> values;
  for (size_t i = 0; i < bound.size(); ++i) {
    // The positional arguments may have run out early, so a slot can still be empty; the first
    // such parameter is named.
    if (!bound[i]) Fail("'" + callee + "' is missing '" + parameters[i] + "'" + takes);
    values.push_back(std::move(*bound[i]));
  }
  return values;
}

}  // namespace mesasm
