#include "graphics/akb.h"

#include <algorithm>
#include <cstring>

#include "frame/lzss.h"
#include "frame/lzss_copy.h"

// The stream is expanded through a window on the stack: 4096 bytes of history followed by room
// for new output, flushed into the layer's rows whenever it fills and then slid back so that
// the last 4096 bytes stay behind the write position. References therefore always read from
// the window itself; the window starts with 4096 zeros, which stand for the ring's contents
// before anything was written.

namespace {

constexpr size_t kHistory = kLzssRingSize;
constexpr size_t kChunk = 32 * 1024;
constexpr size_t kWindowEnd = kHistory + kChunk;
// A group of eight longest references, and the bytes CopyFast may write past a reference.
constexpr size_t kGroupRoom = 8 * kLzssMaxMatch + 8;
constexpr size_t kGroupSource = 1 + 8 * 2;

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
  return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Places stream bytes in the rectangle's rows, bottom row first, 3 or 4 stream bytes per pixel;
// with 3 the pixel's fourth byte is skipped. Accepts exactly the rectangle's bytes.
class RowWriter {
 public:
  RowWriter(uint8_t* bottomRow, intptr_t pitch, uint32_t width, uint32_t height, uint32_t bytesPerPixel)
      : row_(bottomRow),
        pitch_(pitch),
        rowBytes_(static_cast<size_t>(width) * bytesPerPixel),
        rowsLeft_(height),
        bytesPerPixel_(bytesPerPixel) {}

  uint64_t Remaining() const { return rowsLeft_ == 0 ? 0 : rowsLeft_ * uint64_t{rowBytes_} - column_; }

  void Put(const uint8_t* data, size_t count) {
    while (count > 0 && rowsLeft_ > 0) {
      const size_t take = std::min(count, rowBytes_ - column_);
      if (bytesPerPixel_ == 4) {
        std::memcpy(row_ + column_, data, take);
      } else {
        PutColour(data, take);
      }
      data += take;
      count -= take;
      column_ += take;
      if (column_ == rowBytes_) {
        column_ = 0;
        // The row above; no pointer is formed past the rectangle's top row.
        if (--rowsLeft_ > 0) row_ -= pitch_;
      }
    }
  }

 private:
  // Stream bytes column_ .. column_ + count of a colour-only row: B, G, R of each pixel.
  void PutColour(const uint8_t* data, size_t count) {
    size_t at = column_;
    const size_t end = column_ + count;
    while (at < end && at % 3 != 0) {
      row_[at / 3 * 4 + at % 3] = *data++;
      ++at;
    }
    for (; at + 3 <= end; at += 3, data += 3) {
      uint8_t* pixel = row_ + at / 3 * 4;
      pixel[0] = data[0];
      pixel[1] = data[1];
      pixel[2] = data[2];
    }
    for (; at < end; ++at) row_[at / 3 * 4 + at % 3] = *data++;
  }

  uint8_t* row_;
  intptr_t pitch_;
  size_t rowBytes_;
  size_t column_ = 0;
  uint64_t rowsLeft_;
  uint32_t bytesPerPixel_;
};

// Expands the stream into the writer until the stream ends or the rectangle is full. Never reads
// a byte at or past `size`.
void Expand(const uint8_t* in, size_t size, RowWriter& writer) {
  alignas(16) uint8_t window[kWindowEnd + kGroupRoom];
  std::memset(window, 0, kHistory);
  size_t w = kHistory;                     // write position in the window
  size_t flushed = kHistory;               // window bytes already placed in the rows
  uint32_t ring = kLzssFirstRingPosition;  // ring position of the next byte, for the references
  uint32_t flags = 0;
  size_t s = 0;
  uint64_t wanted = writer.Remaining();

  const auto flush = [&] {
    const size_t count = static_cast<size_t>(std::min<uint64_t>(w - flushed, wanted));
    writer.Put(window + flushed, count);
    wanted -= count;
    flushed = w;
  };
  const auto distance = [&](uint32_t lo, uint32_t hi) {
    return ((ring - (lo | (hi & 0xF0) << 4) - 1) & (kLzssRingSize - 1)) + 1;
  };

  while (wanted > w - flushed) {
    // Whole groups while both the stream and the window have room for one. They start at a
    // group boundary: no flag bit of the current group is left for the next item.
    while ((flags & 0x200) == 0 && size - s >= kGroupSource && w + kGroupRoom <= kWindowEnd && wanted > w - flushed) {
      uint32_t group = in[s++];
      if (group == 0xFF) {
        std::memcpy(window + w, in + s, 8);
        s += 8;
        w += 8;
        ring = (ring + 8) & (kLzssRingSize - 1);
        continue;
      }
      for (int item = 0; item < 8; ++item, group >>= 1) {
        if (group & 1) {
          window[w++] = in[s++];
          ring = (ring + 1) & (kLzssRingSize - 1);
          continue;
        }
        const uint32_t hi = in[s + 1];
        const uint32_t length = (hi & 0x0F) + kLzssMinMatch;
        LzssCopyFast(window + w, distance(in[s], hi), length);
        s += 2;
        w += length;
        ring = (ring + length) & (kLzssRingSize - 1);
      }
    }
    if (wanted <= w - flushed) break;
    if (w + kLzssMaxMatch > kWindowEnd) {
      flush();
      std::memmove(window, window + w - kHistory, kHistory);
      w = flushed = kHistory;
      continue;
    }
    // One item at a time near the end of the stream or of the window.
    if (s >= size) break;
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      flags = in[s++] | 0xFF00u;
      if (s >= size) break;
    }
    if (flags & 1) {
      window[w++] = in[s++];
      ring = (ring + 1) & (kLzssRingSize - 1);
      continue;
    }
    if (size - s < 2) break;
    const uint32_t hi = in[s + 1];
    const uint32_t length = (hi & 0x0F) + kLzssMinMatch;
    const uint8_t* from = window + w - distance(in[s], hi);
    for (uint32_t k = 0; k < length; ++k) window[w + k] = from[k];
    s += 2;
    w += length;
    ring = (ring + length) & (kLzssRingSize - 1);
  }
  flush();
}

// Byte-wise addition of four packed bytes without carries between them.
inline uint32_t AddBytes(uint32_t a, uint32_t b) {
  return ((a & 0x7F7F7F7Fu) + (b & 0x7F7F7F7Fu)) ^ ((a ^ b) & 0x80808080u);
}

// Undoes the delta filter on the w x h rectangle whose top row starts at `top`.
void UndoDeltas(uint8_t* top, intptr_t pitch, uint32_t width, uint32_t height) {
  uint32_t left;
  std::memcpy(&left, top, 4);
  for (uint32_t x = 1; x < width; ++x) {
    uint32_t pixel;
    std::memcpy(&pixel, top + 4 * x, 4);
    left = AddBytes(pixel, left);
    std::memcpy(top + 4 * x, &left, 4);
  }
  // Sixteen bytes at a time: the additions wrap in each byte, as the filter's do.
  using Bytes16 = uint8_t __attribute__((vector_size(16)));
  const size_t rowBytes = size_t{width} * 4;
  const size_t wholeBytes = rowBytes & ~size_t{15};
  const uint8_t* above = top;
  for (uint32_t y = 1; y < height; ++y) {
    uint8_t* row = top + static_cast<intptr_t>(y) * pitch;
    size_t i = 0;
    for (; i < wholeBytes; i += 16) {
      Bytes16 here, up;
      std::memcpy(&here, row + i, 16);
      std::memcpy(&up, above + i, 16);
      here += up;
      std::memcpy(row + i, &here, 16);
    }
    for (; i < rowBytes; ++i) row[i] = static_cast<uint8_t>(row[i] + above[i]);
    above = row;
  }
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

}  // namespace

CAkb::CAkb(const void* data, size_t size)
    : data_(static_cast<const uint8_t*>(data)), size_(size), header_(data && size >= kHeaderSize ? data_ : nullptr) {}

CAkb::~CAkb() = default;

bool CAkb::IsFullPicture() const { return header_ && std::memcmp(header_, "AKB ", 4) == 0; }

bool CAkb::IsDifference() const {
  return header_ && size_ >= kDifferenceHeaderSize && std::memcmp(header_, "AKB+", 4) == 0;
}

uint32_t CAkb::GetCanvasWidth() const { return header_ ? Read16(header_ + 4) : 0; }
uint32_t CAkb::GetCanvasHeight() const { return header_ ? Read16(header_ + 6) : 0; }
uint32_t CAkb::GetFlags() const { return header_ ? Read32(header_ + 8) : 0; }
uint32_t CAkb::GetMarginColour() const { return header_ ? Read32(header_ + 12) : 0; }

platform::Rect CAkb::GetStoredRect() const {
  if (!header_) return {};
  return {static_cast<int32_t>(Read32(header_ + 16)), static_cast<int32_t>(Read32(header_ + 20)),
          static_cast<int32_t>(Read32(header_ + 24)), static_cast<int32_t>(Read32(header_ + 28))};
}

bool CAkb::IsWellFormed() const {
  if (!IsFullPicture() && !IsDifference()) return false;
  const platform::Rect rect = GetStoredRect();
  const int64_t width = GetCanvasWidth(), height = GetCanvasHeight();
  if (rect.left < 0 || rect.top < 0 || rect.right > width || rect.bottom > height || rect.left > rect.right ||
      rect.top > rect.bottom) {
    return false;
  }
  return IsFullPicture() || !GetBaseName().empty();
}

std::string CAkb::GetBaseName() const {
  if (!IsDifference()) return {};
  const char* field = reinterpret_cast<const char*>(header_ + kHeaderSize);
  const std::string stored(field, strnlen(field, kBaseNameSize));
  const size_t dot = stored.find('.');
  if (dot == std::string::npos) return {};
  // A game-data name stays inside the game folder: not absolute, no ".." element.
  const bool drive = stored.size() >= 2 && stored[1] == ':';
  if (IsSeparator(stored[0]) || drive) return {};
  for (size_t start = 0; start <= stored.size();) {
    size_t end = start;
    while (end < stored.size() && !IsSeparator(stored[end])) ++end;
    if (stored.compare(start, end - start, "..") == 0) return {};
    start = end + 1;
  }
  return stored.substr(0, dot) + ".akb";
}

bool CAkb::Decode(ILayer* layer, int32_t x, int32_t y, platform::Rect* rectOut, int32_t mode) {
  if (!layer || !IsWellFormed()) return false;
  const int64_t canvasWidth = GetCanvasWidth(), canvasHeight = GetCanvasHeight();
  if (x < 0 || y < 0 || x + canvasWidth > layer->GetWidth() || y + canvasHeight > layer->GetHeight()) return false;
  const platform::Rect rect = GetStoredRect();
  const uint32_t width = static_cast<uint32_t>(rect.right - rect.left);
  const uint32_t height = static_cast<uint32_t>(rect.bottom - rect.top);
  const uint32_t flags = GetFlags();
  const int32_t dx = x + rect.left, dy = y + rect.top;

  if (width > 0 && height > 0) {
    uint8_t* bits = layer->GetBits();
    if (!bits) return false;
    const intptr_t pitch = layer->GetPitch();
    const size_t start = IsDifference() ? kDifferenceHeaderSize : kHeaderSize;
    RowWriter writer(bits + layer->GetOffset(dx, dy + static_cast<int32_t>(height) - 1), pitch, width, height,
                     flags & kColourOnly ? 3 : 4);
    Expand(data_ + start, size_ - start, writer);
    UndoDeltas(bits + layer->GetOffset(dx, dy), pitch, width, height);
    if (flags & kColourOnly) {
      layer->SetAlphaRect(dx, dy, static_cast<int32_t>(width), static_cast<int32_t>(height), flags & 0xFF);
    }
  }
  if (rectOut) *rectOut = rect;

  const uint32_t colour = GetMarginColour();
  if ((flags & kFillMargins) == 0 || (mode == 1 && colour < 0x01000000u)) return true;
  const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
  const int32_t canvasW = static_cast<int32_t>(canvasWidth), canvasH = static_cast<int32_t>(canvasHeight);
  if (w >= 1 && h >= 1) {
    if (rect.top > 0) layer->FillRect(x, y, canvasW, rect.top, colour, 1);
    if (rect.bottom < canvasH) layer->FillRect(x, y + rect.bottom, canvasW, canvasH - rect.bottom, colour, 1);
    if (rect.left > 0) layer->FillRect(x, y + rect.top, rect.left, h, colour, 1);
    if (rect.right < canvasW) layer->FillRect(x + rect.right, y + rect.top, canvasW - rect.right, h, colour, 1);
  } else {
    layer->FillRect(x, y, canvasW, canvasH, colour, 1);
  }
  return true;
}
