// CRC-32C (the Castagnoli polynomial of iSCSI and ext4), by which the save code tells whether a
// file is the one it wrote. A load checks every file it reads this way, so the processor's CRC
// instruction is used where there is one.
#pragma once
#include <cstddef>
#include <cstdint>

uint32_t Crc32c(const void* data, size_t size);

namespace crc32c_detail {
// The table-driven form that processors without the instruction use; the same results.
uint32_t Crc32cByTables(const void* data, size_t size);
}  // namespace crc32c_detail
