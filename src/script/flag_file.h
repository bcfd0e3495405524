// The flag file "%sFLAG%03u" (little-endian): the running script's name in a 260-byte field,
// NUL-padded (a longer name is cut to 260 bytes, written without a terminator); u32 S and S
// system values; u32 B and B byte flags; u32 W and W u16 word flags; u32 V and V values; u32 R
// and R raw bytes. Values are in the CScriptValue file form. The file order differs from the
// order of the stores in CScriptFlags.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/file.h"  // the whole-file read and the error texts the files' users share

constexpr size_t kFlagFileNameField = 260;
