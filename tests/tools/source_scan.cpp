#include "source_scan.h"

#include <cctype>
#include <regex>

namespace source_scan {

namespace {

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// What an opening brace opens.
enum class Scope { kNamespace, kClass, kFunction, kOther };

struct Open {
  Scope scope;
  std::string name;      // of a namespace
  size_t bodyStart = 0;  // of a function
  size_t function = 0;   // its index in the scan
  size_t klass = 0;      // a class's index in the scan
};

// The text before the first "(" that is not inside <...>, or the whole head.
std::string BeforeParameters(const std::string& head) {
  int angle = 0;
  for (size_t i = 0; i < head.size(); ++i) {
    if (head[i] == '<') ++angle;
    if (head[i] == '>' && angle > 0) --angle;
    if (head[i] == '(' && angle == 0) return head.substr(0, i);
  }
  return head;
}

// Whether a head before "{" at namespace scope starts a function's body.
bool IsFunctionHead(const std::string& head) {
  static const std::regex kTail(R"(\)\s*(const|noexcept|override|final|->\s*[\w:<>,\s\*&]+|\s)*$)");
  if (head.find('(') == std::string::npos || !std::regex_search(head, kTail)) return false;
  // An initializer (a lambda given to a variable) has its "=" before the parameters.
  const std::string before = BeforeParameters(head);
  return before.find('=') == std::string::npos || before.find("operator") != std::string::npos;
}

// The qualified name a function head defines ("a::b::F" or "F").
std::string DefinedName(const std::string& head) {
  static const std::regex kName(R"(((?:\w+\s*::\s*)*~?\w+)\s*$)");
  std::smatch match;
  const std::string before = BeforeParameters(head);
  // An operator is called by its sign, never by a name.
  if (before.find("operator") != std::string::npos) return "";
  if (!std::regex_search(before, match, kName)) return "";
  std::string name;
  for (char c : match[1].str()) {
    if (!std::isspace(static_cast<unsigned char>(c))) name += c;
  }
  return name;
}

// The last identifier of a variable's declaration (the text before its initializer).
std::string DeclaredName(std::string declaration) {
  declaration = Trim(declaration);
  while (!declaration.empty() && declaration.back() == ']') {
    const size_t open = declaration.rfind('[');
    if (open == std::string::npos) return "";
    declaration = Trim(declaration.substr(0, open));
  }
  size_t end = declaration.size();
  size_t start = end;
  while (start > 0 && IsWordChar(declaration[start - 1])) --start;
  return declaration.substr(start, end - start);
}

// The variable a statement at namespace scope (or the head of its braced initializer) defines
// when the program can change it, or "".
std::string MutableVariableOf(const std::string& statement) {
  static const std::regex kNotAVariable(
      R"(^(using|typedef|template|friend|extern|static_assert|namespace|class|struct|enum|union|inline\s+namespace)\b)");
  static const std::regex kConstant(R"((^|\s)(constexpr|constinit\s+const|const)\s)");
  const std::string text = Trim(statement);
  if (text.empty() || std::regex_search(text, kNotAVariable)) return "";
  if (std::regex_search(" " + text, kConstant)) return "";
  // A thread's own variable is no state of the whole program.
  if (std::regex_search(text, std::regex(R"(\bthread_local\b)"))) return "";
  const size_t equals = text.find('=');
  std::string declaration = equals == std::string::npos ? text : text.substr(0, equals);
  // A declaration of a function (no initializer, a parameter list) holds no state.
  if (equals == std::string::npos && declaration.find('(') != std::string::npos) return "";
  if (declaration.find('(') != std::string::npos) return "";  // an operator or a function pointer
  // A reference or a pointer to constant data is still a constant when it is itself const; a
  // plain declaration without a type has no space in it.
  if (declaration.find_first_of(" \t\n*&>") == std::string::npos) return "";
  return DeclaredName(declaration);
}

// A static the function keeps for the whole program (a thread_local one is each thread's own).
bool HasChangeableStatic(const std::string& body) {
  static const std::regex kStatic(R"(\b(static)\s+(?!constexpr\b|const\b|inline\s+constexpr\b)[\w:])");
  return std::regex_search(body, kStatic);
}

std::vector<std::string> BasesOf(const std::string& head) {
  std::vector<std::string> bases;
  const size_t colon = head.find(':', head.find_first_of(" \t\n", head.find_first_not_of(" \t\n")));
  if (colon == std::string::npos) return bases;
  static const std::regex kBase(R"((?:public|protected|private|virtual|\s)*\s*((?:\w+::)*(\w+))\s*(<[^{]*>)?)");
  std::string rest = head.substr(colon + 1);
  // Split at the commas outside template arguments.
  int angle = 0;
  std::string part;
  const auto flush = [&] {
    std::smatch match;
    if (std::regex_search(part, match, kBase)) bases.push_back(match[2].str());
    part.clear();
  };
  for (char c : rest) {
    if (c == '<') ++angle;
    if (c == '>' && angle > 0) --angle;
    if (c == ',' && angle == 0) {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return bases;
}

}  // namespace

std::string CodeOf(const std::string& text) {
  std::string code;
  bool lineStart = true;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (lineStart && c == '#') {
      // A preprocessor line, with its continuations.
      while (i < text.size() && !(text[i] == '\n' && text[i - 1] != '\\')) ++i;
      code += '\n';
      continue;
    }
    if (c == '\n') {
      lineStart = true;
      code += c;
      continue;
    }
    if (!std::isspace(static_cast<unsigned char>(c))) lineStart = false;
    if (text.compare(i, 2, "//") == 0) {
      while (i + 1 < text.size() && text[i + 1] != '\n') ++i;
    } else if (text.compare(i, 2, "/*") == 0) {
      const size_t end = text.find("*/", i + 2);
      const size_t stop = end == std::string::npos ? text.size() : end + 2;
      for (size_t k = i; k < stop; ++k) {
        if (text[k] == '\n') code += '\n';
      }
      code += ' ';
      i = stop - 1;
    } else if (text.compare(i, 2, "R\"") == 0 && (i == 0 || !IsWordChar(text[i - 1]))) {
      const size_t open = text.find('(', i);
      const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
      const size_t end = text.find(close, open);
      i = end == std::string::npos ? text.size() : end + close.size() - 1;
      code += "\"\"";
    } else if (c == '"' ||
               (c == '\'' && !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])) && i + 1 < text.size() &&
                               std::isxdigit(static_cast<unsigned char>(text[i + 1]))))) {
      // (A quote between two digits separates the digits of a number.)
      for (++i; i < text.size() && text[i] != c; ++i) {
        if (text[i] == '\\') ++i;
      }
      code += "\"\"";
    } else {
      code += c;
    }
  }
  return code;
}

FileScan Scan(const std::string& code) {
  static const std::regex kNamespaceHead(R"(^(inline\s+)?namespace\s*([\w:]*)\s*$)");
  static const std::regex kClassHead(R"(^(template\s*<.*>\s*)?(class|struct|union)\s+(?:\[\[\w+\]\]\s*)?(\w+))");
  FileScan scan;
  std::vector<Open> stack;
  size_t statementStart = 0;
  const auto atNamespaceScope = [&stack] {
    for (const Open& open : stack) {
      if (open.scope != Scope::kNamespace) return false;
    }
    return true;
  };
  const auto namespacePath = [&stack] {
    std::string path;
    for (const Open& open : stack) {
      if (open.name.empty()) continue;
      path += (path.empty() ? "" : "::") + open.name;
    }
    return path;
  };
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    if (c == '{') {
      const std::string head = Trim(code.substr(statementStart, i - statementStart));
      std::smatch match;
      Open open{Scope::kOther, "", 0, 0, 0};
      if (atNamespaceScope() && std::regex_search(head, match, kNamespaceHead)) {
        open.scope = Scope::kNamespace;
        open.name = match[2].str();
        if (!open.name.empty()) scan.namespaces.insert(open.name);
      } else if (atNamespaceScope() && head.rfind("extern", 0) == 0 && head.find("\"\"") != std::string::npos) {
        open.scope = Scope::kNamespace;
      } else if ((atNamespaceScope() || (!stack.empty() && stack.back().scope == Scope::kClass)) &&
                 std::regex_search(head, match, kClassHead) && head.find('(') == std::string::npos) {
        open.scope = Scope::kClass;
        open.klass = scan.classes.size();
        scan.classes.push_back({match[3].str(), BasesOf(head.substr(static_cast<size_t>(match.position(3)))), {}});
      } else if (atNamespaceScope() && IsFunctionHead(head)) {
        open.scope = Scope::kFunction;
        open.bodyStart = i + 1;
        const std::string defined = DefinedName(head);
        const size_t split = defined.rfind("::");
        FunctionDef function;
        function.name = split == std::string::npos ? defined : defined.substr(split + 2);
        function.classPrefix = split == std::string::npos ? "" : defined.substr(0, split);
        function.scope = namespacePath();
        const std::string before = BeforeParameters(head);
        const std::string returned = before.substr(0, before.size() - defined.size());
        function.returnsHandle = returned.find_first_of("*&") != std::string::npos;
        const size_t close = head.find(')', before.size());
        const std::string parameters =
            close == std::string::npos ? "" : Trim(head.substr(before.size() + 1, close - before.size() - 1));
        function.takesNothing = parameters.empty() || parameters == "void";
        open.function = scan.functions.size();
        scan.functions.push_back(function);
      } else if (atNamespaceScope()) {
        // A variable with a braced initializer.
        const std::string name = MutableVariableOf(head);
        if (!name.empty()) scan.mutableGlobals.insert(name);
      } else if (!stack.empty() && stack.back().scope == Scope::kClass && IsFunctionHead(head)) {
        scan.classes[stack.back().klass].members.insert(DefinedName(head));
      }
      stack.push_back(open);
      statementStart = i + 1;
    } else if (c == '}') {
      if (!stack.empty()) {
        const Open open = stack.back();
        stack.pop_back();
        if (open.scope == Scope::kFunction) {
          FunctionDef& function = scan.functions[open.function];
          function.body = code.substr(open.bodyStart, i - open.bodyStart);
          if (HasChangeableStatic(function.body)) scan.functionsWithStatics.insert(open.function);
        }
      }
      statementStart = i + 1;
    } else if (c == ';') {
      const std::string statement = code.substr(statementStart, i - statementStart);
      if (atNamespaceScope()) {
        const std::string name = MutableVariableOf(statement);
        if (!name.empty()) scan.mutableGlobals.insert(name);
      } else if (!stack.empty() && stack.back().scope == Scope::kClass && statement.find('(') != std::string::npos) {
        scan.classes[stack.back().klass].members.insert(DefinedName(statement));
      }
      statementStart = i + 1;
    }
  }
  return scan;
}

std::set<std::string> NamesIn(const std::string& code) {
  std::set<std::string> names;
  for (size_t i = 0; i < code.size();) {
    if (!IsWordChar(code[i]) || std::isdigit(static_cast<unsigned char>(code[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < code.size() && IsWordChar(code[end])) ++end;
    size_t before = i;
    while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1]))) --before;
    const bool throughObject =
        before > 0 && (code[before - 1] == '.' || (before > 1 && code.compare(before - 2, 2, "->") == 0));
    if (!throughObject) names.insert(code.substr(i, end - i));
    i = end;
  }
  return names;
}

std::vector<Call> CallsIn(const std::string& code) {
  static const std::regex kCall(R"(((?:::)?(?:\w+\s*::\s*)*)(\b[A-Za-z_]\w*)\s*\()");
  static const std::set<std::string> kKeywords = {"if",     "for",      "while",    "switch",        "return",
                                                  "sizeof", "decltype", "catch",    "static_assert", "alignof",
                                                  "new",    "delete",   "noexcept", "defined"};
  std::vector<Call> calls;
  for (std::sregex_iterator match(code.begin(), code.end(), kCall), end; match != end; ++match) {
    const std::string name = (*match)[2].str();
    if (kKeywords.count(name)) continue;
    const size_t at = static_cast<size_t>(match->position(0));
    // Not through an object.
    size_t before = at;
    while (before > 0 && std::isspace(static_cast<unsigned char>(code[before - 1]))) --before;
    if (before > 0 && (code[before - 1] == '.' || (before > 1 && code.compare(before - 2, 2, "->") == 0))) continue;
    if (before > 0 && (code[before - 1] == '&' || code[before - 1] == '*')) {
      // "Type& Name(" or "Type* Name(": a declaration (a product or a bitwise and would have an
      // operand there, seldom a getter's call).
      size_t type = before - 1;
      while (type > 0 && std::isspace(static_cast<unsigned char>(code[type - 1]))) --type;
      if (type > 0 && (IsWordChar(code[type - 1]) || code[type - 1] == '>')) continue;
    }
    if (before > 0 && IsWordChar(code[before - 1]) && (*match)[1].length() == 0) {
      // A declaration ("Type Name(") rather than a call, unless the word is one that precedes
      // an expression.
      size_t wordStart = before;
      while (wordStart > 0 && IsWordChar(code[wordStart - 1])) --wordStart;
      const std::string word = code.substr(wordStart, before - wordStart);
      if (word != "return" && word != "else" && word != "co_return" && word != "throw") continue;
    }
    std::string qualifier;
    for (char c : (*match)[1].str()) {
      if (!std::isspace(static_cast<unsigned char>(c))) qualifier += c;
    }
    if (qualifier.size() > 2 && qualifier.compare(qualifier.size() - 2, 2, "::") == 0) {
      qualifier.resize(qualifier.size() - 2);
      if (qualifier.empty()) qualifier = "::";
    }
    calls.push_back({name, qualifier, at});
  }
  return calls;
}

}  // namespace source_scan
