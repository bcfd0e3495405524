// A reading of the engine's C++ sources good enough for the checks of their shape: which classes
// derive from which, which functions are defined at namespace scope and what their bodies say,
// and which variables at namespace scope the program can change. It does not compile anything:
// it follows braces, statements and names in the code with comments, literals and preprocessor
// lines taken out.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace source_scan {

// The code of a source file without its comments, string and character literals (each left as an
// empty "") and preprocessor lines; line breaks stay where they were.
std::string CodeOf(const std::string& text);

struct ClassDecl {
  std::string name;
  std::vector<std::string> bases;  // unqualified names
  std::set<std::string> members;   // the member functions it declares or defines in its body
};

// A function defined at namespace scope.
struct FunctionDef {
  std::string name;            // unqualified
  std::string scope;           // the namespaces it is defined in, joined by "::" ("" the global one)
  std::string classPrefix;     // "C" for "void C::F() {...}", else ""
  std::string body;            // between its braces
  bool returnsHandle = false;  // a pointer or a reference
  bool takesNothing = false;   // no parameters
};

struct FileScan {
  std::vector<ClassDecl> classes;
  std::vector<FunctionDef> functions;
  // Variables defined at namespace scope that are not constant (the program-wide state of the
  // file), and whether a function keeps a changeable static of its own (by the function's index).
  std::set<std::string> mutableGlobals;
  std::set<size_t> functionsWithStatics;
  std::set<std::string> namespaces;
};

FileScan Scan(const std::string& code);

// A call in code: the name called and the qualifier written before it ("" none, "::" the global
// one, "a::b" for a::b::F). Calls through an object (".", "->") are not listed.
struct Call {
  std::string name;
  std::string qualifier;
  size_t offset;
};
std::vector<Call> CallsIn(const std::string& code);

// The names code uses other than through an object (a call, or a function handed on).
std::set<std::string> NamesIn(const std::string& code);

}  // namespace source_scan
