// The flag file "%sFLAG%03u" (little-endian): the running script's name in a 260-byte field,
// NUL-padded (a longer name is cut to 260 bytes, written without a terminator); u32 S and S
// system values; u32 B and B byte flags; u32 W and W u16 word flags; u32 V and V values; u32 R
// and R raw bytes. Values are in the CScriptValue file form. The file order differs from the
// order of the stores in CScriptFlags.
//
// Also the whole-file reading that the flag and save-data files share, and the system's text for
// a file error, which the "cannot be created" messages carry.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kFlagFileNameField = 260;

enum class WholeFileRead {
  kRead,
  kNotFound,   // the file (or its folder) is not there
  kNotOpened,  // it is there but could not be opened
  kNotRead,    // opened, but the read failed or the file is too large for memory
};

// Reads the whole file at an engine path.
WholeFileRead ReadWholeFile(const std::string& enginePath, std::vector<uint8_t>* bytes);

// Shift-JIS text for a file error code (the Windows numbers the file layer reports).
std::string FileErrorText(uint32_t error);
