/*
 * Converts character data between its packed little-endian file image and the structures in
 * memory. Parsing works from the outside in: header, then table bounds, then pictures, layer
 * entries and timelines, each step relying on the limits the earlier ones proved. Encoding writes
 * the same tables in the same order with blank offsets, then appends labels and pixels and patches
 * the offsets. The two directions must change together, since the encoder spells out its fields
 * one by one and does not use the record sizes below.
 */
#include "platform/emote_data.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {
namespace {

constexpr size_t kHeaderSize = 40;
constexpr size_t kPictureSize = 20;
constexpr size_t kTimelineSize = 32;
constexpr char kMagic[4] = {'V', 'E', 'M', 'O'};

// The number readers and At check no bounds: callers prove the range first, through Holds or a
// table check. Reading byte by byte also lets a field lie at an odd address.
class Reader {
 public:
  Reader(const uint8_t* image, size_t size) : image_(image), size_(size) {}
  uint32_t U32(size_t at) const {
    // The top byte is cast before its shift, because a value of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return image_[at] | image_[at + 1] << 8 | image_[at + 2] << 16 | static_cast<uint32_t>(image_[at + 3]) << 24;
  }
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(image_[at] | image_[at + 1] << 8); }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  // Whether [offset, offset + length) lies inside the image; 64-bit sums cannot wrap here.
  bool Holds(uint64_t offset, uint64_t length) const { return offset <= size_ && length <= size_ - offset; }
  const uint8_t* At(size_t at) const { return image_ + at; }

 private:
  const uint8_t* image_;
  size_t size_;
};

// Returns false so that a check can report and leave in one statement; a null error drops the
// reason.
bool Fail(std::string* error, const std::string& reason) {
  if (error) *error = reason;
  return false;
}

bool ValidPicture(uint32_t picture, size_t count) { return picture == kEmoteNoPicture || picture < count; }

void PutU32(std::vector<uint8_t>* out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void PutU16(std::vector<uint8_t>* out, uint16_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}
// Overwrites four bytes already in the vector; at is an index, which stays good when the vector
// grows and moves.
void SetU32(std::vector<uint8_t>* out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*out)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

bool ParseEmoteData(const uint8_t* image, size_t size, EmoteData* data, std::string* error) {
  Reader in(image, size);
  if (!image || size < kHeaderSize) return Fail(error, "shorter than the header");
  if (std::memcmp(image, kMagic, 4) != 0) return Fail(error, "not a character data file");
  // Filled apart from *data and moved there only after the last check, so a refused file leaves
  // the caller's structure as it was.
  EmoteData out;
  out.version = in.U16(4);
  if (out.version != kEmoteDataVersion) return Fail(error, "unknown version " + std::to_string(out.version));
  out.canvasWidth = in.U32(8);
  out.canvasHeight = in.U32(12);
  out.anchorX = in.I32(16);
  out.anchorY = in.I32(20);
  const uint32_t pictureCount = in.U32(24);
  const uint32_t timelineCount = in.U32(28);
  const uint32_t layerCount = in.U32(32);
  if (out.canvasWidth == 0 || out.canvasHeight == 0 || out.canvasWidth > kEmoteMaxSide ||
      out.canvasHeight > kEmoteMaxSide)
    return Fail(error, "canvas size out of range");
  // The tables follow each other without gaps: with 2 pictures and 3 timelines they start at 40,
  // 80 and 176.
  const uint64_t picturesAt = kHeaderSize;
  const uint64_t timelinesAt = picturesAt + uint64_t{pictureCount} * kPictureSize;
  const uint64_t layersAt = timelinesAt + uint64_t{timelineCount} * kTimelineSize;
  // This must pass before anything is sized by the counts: it ties them to the file's real length,
  // so a made-up count cannot cause a huge allocation.
  if (!in.Holds(picturesAt, uint64_t{pictureCount} * kPictureSize + uint64_t{timelineCount} * kTimelineSize +
                                uint64_t{layerCount} * 4))
    return Fail(error, "tables run past the end of the file");

  // Pixel ranges may not overlap, nor timelines share layer entries: a small damaged file then
  // cannot make the reader hold many times its own size.
  std::vector<std::pair<uint64_t, uint64_t>> pixelRanges;
  out.pictures.resize(pictureCount);
  for (uint32_t i = 0; i < pictureCount; ++i) {
    const size_t at = static_cast<size_t>(picturesAt) + i * kPictureSize;
    EmotePicture& picture = out.pictures[i];
    picture.width = in.U32(at);
    picture.height = in.U32(at + 4);
    picture.x = in.I32(at + 8);
    picture.y = in.I32(at + 12);
    const uint32_t offset = in.U32(at + 16);
    if (picture.width == 0 || picture.height == 0 || picture.width > kEmoteMaxSide || picture.height > kEmoteMaxSide)
      return Fail(error, "picture " + std::to_string(i) + ": size out of range");
    // Widened before multiplying; the side limit keeps the largest picture at 4096 × 4096 × 4 =
    // 67108864 bytes.
    const uint64_t bytes = uint64_t{picture.width} * picture.height * 4;
    if (!in.Holds(offset, bytes)) return Fail(error, "picture " + std::to_string(i) + ": pixels past the end");
    pixelRanges.emplace_back(offset, bytes);
  }
  // A sorted copy, because pixelRanges must stay in picture order for the copying below.
  std::vector<std::pair<uint64_t, uint64_t>> sorted = pixelRanges;
  std::sort(sorted.begin(), sorted.end());
  // Once sorted by start, comparing neighbours is enough, as no range is empty. Ranges may touch:
  // 16 bytes at 100 and the next at 116 pass, a next one at 115 fails.
  for (size_t i = 1; i < sorted.size(); ++i)
    if (sorted[i - 1].first + sorted[i - 1].second > sorted[i].first) return Fail(error, "pictures share pixels");
  // Pixels are copied in a second pass, after the overlap check has limited their total to the
  // file's size.
  for (uint32_t i = 0; i < pictureCount; ++i) {
    const uint8_t* pixels = in.At(static_cast<size_t>(pixelRanges[i].first));
    out.pictures[i].pixels.assign(pixels, pixels + pixelRanges[i].second);
  }

  std::vector<uint32_t> entries(layerCount);
  for (uint32_t i = 0; i < layerCount; ++i) {
    entries[i] = in.U32(static_cast<size_t>(layersAt) + i * 4);
    // Checked once here, so the timelines can copy their entries without looking at the picture
    // numbers again.
    if (entries[i] >= pictureCount) return Fail(error, "layer entry " + std::to_string(i) + ": no such picture");
  }

  uint64_t layersUsed = 0;
  out.timelines.resize(timelineCount);
  for (uint32_t i = 0; i < timelineCount; ++i) {
    const size_t at = static_cast<size_t>(timelinesAt) + i * kTimelineSize;
    EmoteTimeline& timeline = out.timelines[i];
    const std::string name = "timeline " + std::to_string(i);
    const uint8_t kind = image[at];
    // Checked on the raw byte, before the cast could make an enum value that has no name.
    if (kind > static_cast<uint8_t>(EmoteTimelineKind::kSub)) return Fail(error, name + ": unknown kind");
    timeline.kind = static_cast<EmoteTimelineKind>(kind);
    if (image[at + 1] > 1) return Fail(error, name + ": bad loop flag");
    timeline.loop = image[at + 1] == 1;
    const uint16_t labelLength = in.U16(at + 2);
    const uint32_t labelOffset = in.U32(at + 4);
    if (labelLength == 0 || !in.Holds(labelOffset, labelLength)) return Fail(error, name + ": label out of range");
    timeline.label.assign(reinterpret_cast<const char*>(in.At(labelOffset)), labelLength);
    // A label with a 0 inside would be cut short wherever it is used as a C string.
    if (timeline.label.find('\0') != std::string::npos) return Fail(error, name + ": label holds a 0");
    timeline.lengthFrames = in.U32(at + 8);
    const uint32_t first = in.U32(at + 12);
    const uint32_t count = in.U32(at + 16);
    // The running total limits what all timelines copy together: with 5 entries, two timelines of
    // 3 fail at the second, though each range alone may fit.
    layersUsed += count;
    if (uint64_t{first} + count > layerCount || layersUsed > layerCount)
      return Fail(error, name + ": layers out of range");
    // first may equal layerCount when count is 0; the layers are then empty.
    timeline.layers.assign(entries.begin() + first, entries.begin() + first + count);
    timeline.mouthClosed = in.U32(at + 20);
    timeline.mouthOpen = in.U32(at + 24);
    timeline.eyesClosed = in.U32(at + 28);
    if (!ValidPicture(timeline.mouthClosed, pictureCount) || !ValidPicture(timeline.mouthOpen, pictureCount) ||
        !ValidPicture(timeline.eyesClosed, pictureCount))
      return Fail(error, name + ": no such mouth or eyes picture");
  }
  *data = std::move(out);
  return true;
}

// Checks nothing itself: sizes and counts are narrowed to their field widths, so a label over
// 65535 bytes would get a wrong length.
std::vector<uint8_t> EncodeEmoteData(const EmoteData& data) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  PutU16(&out, static_cast<uint16_t>(data.version));
  PutU16(&out, 0);
  PutU32(&out, data.canvasWidth);
  PutU32(&out, data.canvasHeight);
  PutU32(&out, static_cast<uint32_t>(data.anchorX));
  PutU32(&out, static_cast<uint32_t>(data.anchorY));
  PutU32(&out, static_cast<uint32_t>(data.pictures.size()));
  PutU32(&out, static_cast<uint32_t>(data.timelines.size()));
  size_t layerCount = 0;
  for (const EmoteTimeline& timeline : data.timelines) layerCount += timeline.layers.size();
  PutU32(&out, static_cast<uint32_t>(layerCount));
  // Completes the 40 header bytes, after which the picture table has to start.
  PutU32(&out, 0);

  // Offsets are filled in once the labels and pixels have their places after the tables.
  std::vector<size_t> pixelOffsetAt;
  for (const EmotePicture& picture : data.pictures) {
    PutU32(&out, picture.width);
    PutU32(&out, picture.height);
    PutU32(&out, static_cast<uint32_t>(picture.x));
    PutU32(&out, static_cast<uint32_t>(picture.y));
    // Remembers where the blank offset lies, 16 bytes into the record: 56 for the first picture.
    pixelOffsetAt.push_back(out.size());
    PutU32(&out, 0);
  }
  std::vector<size_t> labelOffsetAt;
  uint32_t firstLayer = 0;
  for (const EmoteTimeline& timeline : data.timelines) {
    out.push_back(static_cast<uint8_t>(timeline.kind));
    out.push_back(timeline.loop ? 1 : 0);
    PutU16(&out, static_cast<uint16_t>(timeline.label.size()));
    labelOffsetAt.push_back(out.size());
    PutU32(&out, 0);
    PutU32(&out, timeline.lengthFrames);
    // Each timeline's entries start where the previous one's end: layer counts of 2, 3 and 1 give
    // first entries 0, 2 and 5. The loop that writes the entries must keep this timeline order.
    PutU32(&out, firstLayer);
    PutU32(&out, static_cast<uint32_t>(timeline.layers.size()));
    PutU32(&out, timeline.mouthClosed);
    PutU32(&out, timeline.mouthOpen);
    PutU32(&out, timeline.eyesClosed);
    firstLayer += static_cast<uint32_t>(timeline.layers.size());
  }
  for (const EmoteTimeline& timeline : data.timelines)
    for (uint32_t picture : timeline.layers) PutU32(&out, picture);
  for (size_t i = 0; i < data.timelines.size(); ++i) {
    // The current size is where the label is about to land, so the offset is set before the
    // insert. One picture, one timeline and two layers put the first label at 40 + 20 + 32 + 8 =
    // 100.
    SetU32(&out, labelOffsetAt[i], static_cast<uint32_t>(out.size()));
    out.insert(out.end(), data.timelines[i].label.begin(), data.timelines[i].label.end());
  }
  for (size_t i = 0; i < data.pictures.size(); ++i) {
    // Pixels follow the last label without padding, so they may start at any byte; each picture
    // gets its own copy, which keeps the ranges apart as the parser demands.
    SetU32(&out, pixelOffsetAt[i], static_cast<uint32_t>(out.size()));
    out.insert(out.end(), data.pictures[i].pixels.begin(), data.pictures[i].pixels.end());
  }
  return out;
}

}  // namespace platform
