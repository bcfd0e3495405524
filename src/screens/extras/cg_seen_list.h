// The CG list as the gallery's viewer walks it: the positions as they stood when the viewer was
// made (its own copy), which variants of them the player has seen, and the next seen CG forward
// or back from a place, across positions.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/cg_table.h"

struct ScreenContext;

class CGSeenList {
 public:
  // A CG of the list: the position and its variant.
  struct Place {
    int32_t entry;
    int32_t variant;
  };

  explicit CGSeenList(const ScreenContext& context);

  bool IsEntry(int32_t entry) const;
  // The entry's variants (0 for none).
  uint32_t VariantCount(int32_t entry) const;
  // Whether the player has seen the variant of the entry (false for none).
  bool IsSeen(int32_t entry, int32_t variant) const;
  // The next seen CG after the place (direction 1) or before it (-1), across the entries.
  std::optional<Place> FindSeen(Place from, int32_t direction) const;
  // A variant of an entry, and the name of the entry's thumbnails: only for those of the list.
  const cg_table::CGRow& Row(int32_t entry, int32_t variant) const;
  const std::string& ThumbnailName(int32_t entry) const;

 private:
  const ScreenContext& context_;
  const std::vector<cg_table::CGListEntry> list_;
};
