#include "save/save_thumbnail.h"

#include <algorithm>

#include "frame/file.h"
#include "frame/save_file_names.h"
#include "frame/slot_commit.h"
#include "graphics/layer.h"
#include "platform/folders.h"
#include "save/save_directory.h"

namespace {

// One source pixel's share of a thumbnail pixel along one axis.
struct Share {
  int32_t source;
  uint32_t weight;
};

// For each thumbnail position, the source positions it covers with their weights. In units where
// a source pixel is `to` long and a thumbnail pixel `from` long, thumbnail pixel t spans
// [t * from, (t + 1) * from) and source pixel s [s * to, (s + 1) * to): the weight is the overlap,
// and the weights of one thumbnail pixel add up to `from`.
std::vector<std::vector<Share>> Shares(int32_t from, int32_t to) {
  std::vector<std::vector<Share>> shares(static_cast<size_t>(to));
  for (int32_t t = 0; t < to; ++t) {
    const int64_t begin = static_cast<int64_t>(t) * from;
    const int64_t end = begin + from;
    for (int64_t s = begin / to; s * to < end && s < from; ++s) {
      const int64_t overlap = std::min(end, (s + 1) * to) - std::max(begin, s * to);
      if (overlap > 0)
        shares[static_cast<size_t>(t)].push_back({static_cast<int32_t>(s), static_cast<uint32_t>(overlap)});
    }
  }
  return shares;
}

}  // namespace

std::vector<uint8_t> ShrinkToThumbnail(const uint8_t* pixels, int32_t width, int32_t height, intptr_t pitch) {
  using namespace save_thumbnail;
  std::vector<uint8_t> thumbnail(kBytes, 0);
  if (!pixels || width <= 0 || height <= 0) return thumbnail;
  const auto columns = Shares(width, kWidth);
  const auto rows = Shares(height, kHeight);
  const uint64_t total = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  uint8_t* out = thumbnail.data();
  for (const std::vector<Share>& row : rows) {
    for (const std::vector<Share>& column : columns) {
      uint64_t sums[4] = {};
      for (const Share& y : row) {
        const uint8_t* line = pixels + static_cast<intptr_t>(y.source) * pitch;
        for (const Share& x : column) {
          const uint8_t* pixel = line + static_cast<size_t>(x.source) * 4;
          const uint64_t weight = static_cast<uint64_t>(y.weight) * x.weight;
          for (int c = 0; c < 4; ++c) sums[c] += weight * pixel[c];
        }
      }
      for (int c = 0; c < 4; ++c) *out++ = static_cast<uint8_t>((sums[c] + total / 2) / total);
    }
  }
  return thumbnail;
}

std::vector<uint8_t> ThumbnailOfLayer(ILayer* layer) {
  if (!layer || layer->Lock() != 0) return std::vector<uint8_t>(save_thumbnail::kBytes, 0);
  layer->LimitChange(0, 0, 0, 0);  // only read
  std::vector<uint8_t> thumbnail =
      ShrinkToThumbnail(layer->GetPixelAddress(0, 0), layer->GetWidth(), layer->GetHeight(), layer->GetPitch());
  layer->Unlock();
  return thumbnail;
}

namespace {

// The thumbnail's bytes when they are what its save wrote (or the ledger does not know them).
bool ReadWholeThumbnail(uint32_t slot, std::vector<uint8_t>* pixels) {
  if (slot >= save_slots::kSlotCount) return false;
  const uint32_t number = save_slots::FileNumberOfSlot(slot);
  const std::string name = MakeThumbnailFileName(number);
  if (ReadWholeFile(name, pixels) != WholeFileRead::kRead || pixels->size() != save_thumbnail::kBytes) return false;
  SlotLedger ledger;
  if (ReadSlotLedger(&ledger) != LedgerRead::kRead || !LedgerListsNumber(ledger, number)) return true;
  const SlotLedgerEntry* listed = FindInLedger(ledger, RecordedSlotFileName(name));
  return !listed || SumOfFile(listed->sum.name, *pixels) == listed->sum;
}

}  // namespace

bool ReadSlotThumbnail(uint32_t slot, std::vector<uint8_t>* pixels) {
  pixels->clear();
  if (ReadWholeThumbnail(slot, pixels)) {
    for (size_t alpha = 3; alpha < pixels->size(); alpha += 4) (*pixels)[alpha] = 255;
    return true;
  }
  pixels->assign(save_thumbnail::kBytes, 0);
  return false;
}

bool IsSlotThumbnailWhole(uint32_t slot) {
  std::vector<uint8_t> pixels;
  if (slot >= save_slots::kSlotCount) return false;
  const uint32_t number = save_slots::FileNumberOfSlot(slot);
  // A save with no picture file (made before pictures were kept) is not a damaged one.
  if (ReadWholeFile(MakeThumbnailFileName(number), &pixels) == WholeFileRead::kNotFound) {
    SlotLedger ledger;
    return ReadSlotLedger(&ledger) != LedgerRead::kRead ||
           !FindInLedger(ledger, RecordedSlotFileName(MakeThumbnailFileName(number)));
  }
  return ReadWholeThumbnail(slot, &pixels);
}
