// The raw bytes flag file 0 shares between runs and saves (the save directory), taken into the
// running store: the choices' enable bytes are read from them, so that a choice the player
// unlocked in any run offers itself. Without the file there are no saves: the bytes are the empty
// directory a first start makes.
#pragma once
#include <cstdint>

class CScriptFlags;

// The first `count` raw bytes of the store, from flag file 0 (zeros without it).
void ReloadSharedRawBytes(CScriptFlags* flags, int32_t count);
