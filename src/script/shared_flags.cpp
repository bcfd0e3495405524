/*
 * Merges two copies of the player's shared byte flags so that progress in either survives. Both
 * merges start at kSharedFlagStart, which leaves the flags below it as the receiving side has
 * them, and leave the choice of rule to Join.
 */
#include "script/shared_flags.h"

#include <algorithm>

#include "script/cg_table.h"
#include "script/script_flags.h"

namespace shared_flags {

namespace {

constexpr size_t kFirstSeenByte = cg_table::kFirstSeenFlag;
// Adding 7 rounds up to whole bytes: 9 CGs would take 2.
constexpr size_t kSeenBytesEnd = kFirstSeenByte + (cg_table::kCGCount + 7) / 8;

}  // namespace

uint8_t Join(size_t index, uint8_t a, uint8_t b) {
  // 0x01 and 0x02 join to 0x03; the larger value alone would lose bit 0.
  if (index >= kFirstSeenByte && index < kSeenBytesEnd) return static_cast<uint8_t>(a | b);
  return std::max(a, b);
}

void KeepRunning(std::vector<uint8_t>& incoming, const std::vector<uint8_t>& running) {
  if (incoming.size() < running.size()) incoming.resize(running.size(), 0);
  for (size_t i = CScriptFlags::kSharedFlagStart; i < running.size(); ++i) {
    incoming[i] = Join(i, incoming[i], running[i]);
  }
}

bool MergeIntoSystemFile(std::vector<uint8_t>& file, const std::vector<uint8_t>& running, size_t readEnd) {
  bool changed = false;
  for (size_t i = CScriptFlags::kSharedFlagStart; i < std::min(file.size(), running.size()); ++i) {
    const uint8_t merged = i < readEnd ? running[i] : Join(i, file[i], running[i]);
    changed = changed || merged != file[i];
    file[i] = merged;
  }
  return changed;
}

}  // namespace shared_flags
