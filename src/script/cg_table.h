// The game's event pictures (CGs) as the gallery knows them: every CG by number with the picture
// (and the overlay layers, none in this game) that make it, and the gallery's positions, each a
// thumbnail over a run of CGs, its variants. The list the gallery pages through is built from them
// once; where a CG is seen is kept in the flag store, a bit per CG.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class CScriptFlags;

namespace cg_table {

// The number that ends both tables.
constexpr uint32_t kEnd = 0xFFFFFFFF;
constexpr size_t kLayers = 7;
constexpr uint32_t kCGCount = 261;

struct CGRow {
  uint32_t number;  // the row's index
  const char* picture;
  std::array<const char*, kLayers> layers;  // null: no layer at that place
};

struct ThumbnailRow {
  uint32_t first;  // the first CG of the position
  uint32_t count;  // its variants: CGs first to first + count - 1
  const char* thumbnail;
  uint32_t reserved;
};

// The CG table with its end row.
std::span<const CGRow> CGRows();

// A gallery position: variant v is the CG row at row + v.
struct CGListEntry {
  uint32_t first;
  uint32_t count;
  std::string thumbnail;
  const CGRow* row;  // null for the end entry
};
// The positions in order and the end entry, built once.
const std::vector<CGListEntry>& CGList();

// The seen bits: CG n is bit n % 8 of byte flag 3300 + n / 8. Byte flags from 1000 up are shared by
// every save, so a CG stays seen whatever save is loaded.
constexpr int32_t kFirstSeenFlag = 3300;
// Set with every CG seen: the gallery is open, and the extras with it.
constexpr int32_t kExtrasOpenFlag = 3001;
constexpr int32_t kGalleryOpenFlag = 3002;

// Whether CG n is seen (false for a number the store has no bit for).
bool IsSeen(const CScriptFlags& flags, uint32_t number);
// Sets CG n's bit and opens the gallery and the extras; a store too short keeps what it can.
void SetSeen(CScriptFlags& flags, uint32_t number);

}  // namespace cg_table
