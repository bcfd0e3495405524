// CRC-32 (the polynomial of zip and PNG), by which the save code tells whether a file is the one
// it wrote.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t Crc32(const void* data, size_t size);
