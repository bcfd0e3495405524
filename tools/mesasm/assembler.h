// Assembles script source text (UTF-8, syntax in tools/mesasm/README.md) into a compiled ".mes"
// script: the little-endian counts and tables of restore points and choice targets, then the
// byte code with big-endian operands and Shift-JIS strings.
//
// Kept apart from the tool's main so that tests and the build can assemble scripts directly.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace mesasm {

struct Options {
  // Names the source in errors ("start.txt: line 12: ...") and is where `.include` looks first,
  // beside it. Empty: errors name the line alone, and includes are looked for from the current
  // folder.
  std::string sourceName;
  // Where `.include` looks next, in order.
  std::vector<std::string> includeFolders;
  // A line instruction before each statement that can raise a script error, so that the error
  // names the statement's line.
  bool lineInstructions = true;
  // The resource check: the member names of each archive ("layer", "music", "effect", "voice",
  // "script", "movie"). A string argument of a kind whose archive is given must name one of its
  // members (ASCII letters of either case match). Archives not given are not checked.
  std::map<std::string, std::set<std::string>> members;
};

// A label of the script and the code position a jump to it encodes.
struct Label {
  std::string name;
  uint32_t position;
};

struct Assembly {
  std::vector<uint8_t> mes;
  // The labels the sources define, in the order defined; labels local to a macro's expansion and
  // those of func and item blocks are not among them.
  std::vector<Label> labels;
};

// On success fills *assembly and returns true. On failure returns false, leaves *assembly
// untouched and sets *error to the first problem, naming its file and line, and how a macro or
// include led there: "sample.inc: line 4: unknown mnemonic 'foo' (in macro SAY at start.txt: line 9)".
bool Assemble(const std::string& sourceUtf8, const Options& options, Assembly* assembly, std::string* error);

// The source exactly as written, without line instructions (code blocks and fixtures whose bytes
// are fixed); errors name the line: "line 12: unknown mnemonic 'foo'".
bool Assemble(const std::string& sourceUtf8, std::vector<uint8_t>* mes, std::string* error);

}  // namespace mesasm
