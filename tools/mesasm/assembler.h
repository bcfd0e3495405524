// Assembles script source text (UTF-8, syntax in tools/mesasm/README.md) into a compiled ".mes"
// script: the little-endian counts and tables of restore points and choice targets, then the
// byte code with big-endian operands and Shift-JIS strings.
//
// Kept apart from the tool's main so that tests and the build can assemble scripts directly.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace mesasm {

// On success fills *mes with the whole file and returns true. On failure returns false, leaves
// *mes untouched and sets *error to the first problem, naming its line: "line 12: unknown mnemonic
// 'foo'".
bool Assemble(const std::string& sourceUtf8, std::vector<uint8_t>* mes, std::string* error);

}  // namespace mesasm
