// The picture of a save slot: the screen as it was when the save was made, 192 by 108 pixels of
// B, G, R, A bytes, rows from the top, in the file "%sthm%03u" of the slot's number with no
// header (82,944 bytes exactly).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ILayer;

namespace save_thumbnail {
constexpr int32_t kWidth = 192;
constexpr int32_t kHeight = 108;
constexpr size_t kBytes = static_cast<size_t>(kWidth) * kHeight * 4;
}  // namespace save_thumbnail

// Shrinks B, G, R, A pixels (rows `pitch` bytes apart) to the thumbnail by area averaging: each
// thumbnail pixel is the mean of the source area it covers, a source pixel that it covers in part
// weighing by the part covered.
std::vector<uint8_t> ShrinkToThumbnail(const uint8_t* pixels, int32_t width, int32_t height, intptr_t pitch);
// The thumbnail of a layer (the capture layer); black when there is no layer or it cannot be read.
std::vector<uint8_t> ThumbnailOfLayer(ILayer* layer);
// The thumbnail of a slot, opaque. False when it is missing, not of the thumbnail's size or not
// the bytes its save wrote (the ledger's): the pixels are then all 0, which shows nothing.
bool ReadSlotThumbnail(uint32_t slot, std::vector<uint8_t>* pixels);
// Whether the slot's thumbnail is as its save wrote it (or the save has none).
bool IsSlotThumbnailWhole(uint32_t slot);
