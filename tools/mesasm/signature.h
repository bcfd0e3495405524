// Library functions under their names (the `.function` directive): which library and function
// the name calls, its parameters in the order an author reads them, and the order the engine pops
// them, so that a named call pushes exactly what the numeric call would.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "mesasm/tokens.h"

namespace mesasm {

// What a string argument names, and the archive the game must hold it in.
struct ResourceKind {
  const char* kind;     // as written in a signature: "picture"
  const char* archive;  // the archive's name in --members: "layer"
  const char* noun;     // in messages: "picture"
};
std::span<const ResourceKind> ResourceKinds();
const ResourceKind* FindResourceKind(std::string_view kind);

struct Parameter {
  std::string name;
  const ResourceKind* resource = nullptr;  // a name the game must hold, or any value
};

// One value the function pops: a parameter, or a fixed number (a sub-command).
struct PopItem {
  std::optional<int64_t> fixed;
  size_t parameter = 0;
};

struct Signature {
  std::string name;
  int64_t library = 0;
  int64_t function = 0;
  std::vector<Parameter> parameters;  // reading order
  std::vector<PopItem> pops;          // the first popped first
};

// The rest of a `.function NAME LIBRARY FUNCTION` line: parameters ("name" or "name:kind"), then
// optionally "pops" and the pop order (parameter names and numbers). Without it the parameters
// are popped in the order written. Numbers go through `integer` so constants may stand for them.
Signature ParseSignature(std::string name, int64_t library, int64_t function, const std::vector<Token>& operands,
                         const std::function<int64_t(const Token&)>& integer);

std::vector<std::string> ParameterNames(const Signature& signature);

// The arguments of a call in the parameters' order. Named arguments (name=value) go to their
// parameter; the others fill the parameters not named, in order. Every parameter needs a value.
std::vector<Token> BindArguments(const std::string& callee, const std::vector<std::string>& parameters,
                                 const std::vector<Token>& operands);

}  // namespace mesasm
