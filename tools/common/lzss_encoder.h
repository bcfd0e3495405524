// LZSS compression in the format the engine's LzssDecode expands (frame/lzss.h): groups of a flag
// byte and eight items, 4096-byte history, matches of 3 to 18 bytes, the history starting as
// zeros so that a run of zeros compresses from the first byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

std::vector<uint8_t> LzssEncode(const void* data, size_t size);
