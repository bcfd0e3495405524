/*
 * Walks its copy of the CG list against the player's seen flags. IsEntry is the guard the other
 * queries pass through; Row and ThumbnailName skip it, so their callers must hold a valid place,
 * such as one FindSeen returned.
 */
#include "screens/extras/cg_seen_list.h"

#include "ui/screen_context.h"

CGSeenList::CGSeenList(const ScreenContext& context) : context_(context), list_(cg_table::CGList()) {}

bool CGSeenList::IsEntry(int32_t entry) const {
  if (entry < 0 || static_cast<size_t>(entry) >= list_.size()) return false;
  const cg_table::CGListEntry& listed = list_[static_cast<size_t>(entry)];
  return listed.first != cg_table::kEnd && listed.row != nullptr;
}

uint32_t CGSeenList::VariantCount(int32_t entry) const {
  return IsEntry(entry) ? list_[static_cast<size_t>(entry)].count : 0;
}

bool CGSeenList::IsSeen(int32_t entry, int32_t variant) const {
  if (!context_.flags || !IsEntry(entry)) return false;
  const cg_table::CGListEntry& listed = list_[static_cast<size_t>(entry)];
  if (variant < 0 || static_cast<uint32_t>(variant) >= listed.count) return false;
  return cg_table::IsSeen(*context_.flags, listed.row[variant].number);
}

// Tries the place's neighbour first, so the place itself is not returned, and gives up at the
// first non-entry instead of wrapping round. Back from entry 4, variant 0: variant becomes -1, the
// inner loop is skipped, and the search goes on at entry 3 from its last variant.
std::optional<CGSeenList::Place> CGSeenList::FindSeen(Place from, int32_t direction) const {
  int32_t entry = from.entry;
  int32_t variant = from.variant + direction;
  while (IsEntry(entry)) {
    const auto count = static_cast<int32_t>(list_[static_cast<size_t>(entry)].count);
    for (; variant >= 0 && variant < count; variant += direction) {
      if (IsSeen(entry, variant)) return Place{entry, variant};
    }
    entry += direction;
    // Forward from an entry's first variant, backward from its last.
    variant = direction > 0 || !IsEntry(entry) ? 0 : static_cast<int32_t>(list_[static_cast<size_t>(entry)].count) - 1;
  }
  return std::nullopt;
}

const cg_table::CGRow& CGSeenList::Row(int32_t entry, int32_t variant) const {
  return list_[static_cast<size_t>(entry)].row[variant];
}

const std::string& CGSeenList::ThumbnailName(int32_t entry) const {
  return list_[static_cast<size_t>(entry)].thumbnail;
}
