/*
 * Converts sequence bytes to records and back. ParseSequence moves one Reader forward through the
 * bytes, handing each payload to ReadPayload, and looks at leftover bytes and chains once the
 * records are in. The first problem met ends the parse and drops the records read so far. The
 * Reader's field reads do not test bounds, so callers first ask Has or divide Left by an item
 * size. WriteSequence repeats the reader's field order, so a layout change belongs in both.
 */
#include "meswnd/face_voice_file.h"

#include <algorithm>
#include <cstring>

namespace face_voice {

namespace {

// Reads fields from the file's bytes; every read checks that the bytes are there.
class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  size_t Left() const { return bytes_.size() - offset_; }
  // Compares with what is left instead of adding to the offset, so a huge count cannot wrap around
  // and pass.
  bool Has(size_t count) const { return count <= Left(); }

  uint32_t U32() {
    uint32_t value = 0;
    // Lowest byte first whatever the host's byte order: 10 01 00 00 gives 0x110, or 272. The cast
    // comes before the shift so that a high top byte never lands in a signed int's sign bit.
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(bytes_[offset_ + i]) << (8 * i);
    offset_ += 4;
    return value;
  }
  int32_t I32() { return static_cast<int32_t>(U32()); }
  uint8_t U8() { return bytes_[offset_++]; }
  // A fixed name field; false when it holds no terminator.
  bool Name(std::string* name) {
    const uint8_t* field = bytes_.data() + offset_;
    const void* end = std::memchr(field, 0, kNameSize);
    // Moves by the whole field, not by the name's length, so the next field is found however short
    // the name is.
    offset_ += kNameSize;
    if (!end) return false;
    name->assign(reinterpret_cast<const char*>(field), static_cast<const uint8_t*>(end) - field);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t offset_ = 0;
};

// The payload of one record, the header read already. Returns the problem, if any.
std::optional<Problem::What> ReadPayload(Reader& in, Record& record) {
  auto names = [&in](std::initializer_list<std::string*> fields) -> std::optional<Problem::What> {
    for (std::string* field : fields) {
      if (!in.Name(field)) return Problem::kUnterminatedName;
    }
    return std::nullopt;
  };
  switch (record.kind) {
    case kPictures:
      if (!in.Has(kPicturesSize)) return Problem::kTruncated;
      return names({&record.pictures[0], &record.pictures[1], &record.pictures[2]});
    case kStandingCharacter:
      if (!in.Has(kStandingCharacterSize)) return Problem::kTruncated;
      record.position = in.U32();
      record.scale = in.U32();
      // Tested before the names are read, so a bad position is reported ahead of an unterminated
      // name.
      if (record.position >= kPositions) return Problem::kBadPosition;
      return names({&record.picture, &record.changeTo, &record.expression});
    case kScreenLayers: {
      if (!in.Has(kScreenLayersSize)) return Problem::kTruncated;
      in.U32();  // not read by the player
      const uint32_t count = in.U32();
      if (auto problem = names({&record.screenImage})) return problem;
      // The count is checked against the bytes before anything is made for it.
      if (count > in.Left() / kLayerItemSize) return Problem::kBadItemCount;
      record.items.resize(count);
      for (LayerItem& item : record.items) {
        item.entry = in.I32();
        item.mode = in.U8();
        if (auto problem = names({&item.image})) return problem;
      }
      return std::nullopt;
    }
    case kEmoteCharacter:
    case kWindowFace: {
      if (!in.Has(kEmoteSize)) return Problem::kTruncated;
      EmoteSettings& e = record.emote;
      for (int32_t* field :
           {&e.count, &e.id, &e.scale, &e.face, &e.subTimeline, &e.faceSub, &e.pose, &e.queuedPose, &e.chainMode}) {
        *field = in.I32();
      }
      // -1 hides and is followed by no names; nothing is read for it.
      if (e.count == kHide) return std::nullopt;
      // Zero passes and leaves the list empty; -2 and below are refused, since -1 has already
      // returned.
      if (e.count < 0 || static_cast<size_t>(e.count) > in.Left() / kNameSize) return Problem::kBadItemCount;
      record.files.resize(static_cast<size_t>(e.count));
      for (std::string& file : record.files) {
        if (!in.Name(&file)) return Problem::kUnterminatedName;
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;  // no payload
  }
}

// The record whose chain of next indices comes back to a record it passed, if any. Each record
// is walked once: a chain that runs into one already cleared stops there.
std::optional<size_t> FindChainLoop(const std::vector<Record>& records) {
  // kOnPath marks the walk in progress, kCleared a record whose chain is known to end.
  enum Mark : uint8_t { kUnvisited, kOnPath, kCleared };
  std::vector<Mark> marks(records.size(), kUnvisited);
  for (size_t first = 0; first < records.size(); ++first) {
    size_t at = first;
    while (marks[at] == kUnvisited) {
      marks[at] = kOnPath;
      if (records[at].next == kNoNext) break;
      // Indexes without a check: the caller must have range-checked every next value first.
      at = static_cast<size_t>(records[at].next);
      // Returns where the walk began, which may lie outside the loop: with 0 to 1, 1 to 2 and 2 to
      // 1, the answer is 0.
      if (marks[at] == kOnPath) return first;
    }
    // Walks the same path again to clear it. Otherwise, with 0 and 1 both leading to 2, the walk
    // from 1 would find 2 still on the path and report a loop that isn't there.
    for (at = first; marks[at] == kOnPath; at = static_cast<size_t>(records[at].next)) {
      marks[at] = kCleared;
      if (records[at].next == kNoNext) break;
    }
  }
  return std::nullopt;
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutName(std::vector<uint8_t>& out, const std::string& name) {
  const size_t length = std::min(name.size(), kNameSize - 1);
  out.insert(out.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(length));
  // At least one zero always follows, as the length stops at 259: "abc" is followed by 257 zeros,
  // a 300-byte name by one.
  out.insert(out.end(), kNameSize - length, 0);
}

}  // namespace

std::optional<std::vector<Record>> ParseSequence(std::span<const uint8_t> bytes, Problem* problem) {
  auto refuse = [problem](Problem::What what, size_t record) -> std::optional<std::vector<Record>> {
    if (problem) *problem = Problem{what, record};
    return std::nullopt;
  };
  if (bytes.size() > kMaxFileBytes) return refuse(Problem::kTooLarge, 0);
  Reader in(bytes);
  if (!in.Has(4)) return refuse(Problem::kNoCount, 0);
  const uint32_t count = in.U32();
  // Bounds the allocation below by the file's size, counting headers only: 40 bytes left allow 2
  // records. Payloads may still use up the bytes, hence the check for each header in the loop.
  if (count > in.Left() / kHeaderSize) return refuse(Problem::kCountTooLarge, count);

  std::vector<Record> records(count);
  for (size_t i = 0; i < records.size(); ++i) {
    Record& record = records[i];
    if (!in.Has(kHeaderSize)) return refuse(Problem::kTruncated, i);
    record.kind = in.U32();
    record.enabled = in.U32();
    record.next = in.I32();
    record.time = in.U32();
    if (auto what = ReadPayload(in, record)) return refuse(*what, i);
    // With 3 records, -1 to 2 pass. A record naming itself passes too and is caught later as a
    // loop.
    if (record.next != kNoNext && (record.next < 0 || static_cast<uint32_t>(record.next) >= count)) {
      return refuse(Problem::kBadNext, i);
    }
  }
  if (in.Left() != 0) return refuse(Problem::kTrailingBytes, count);
  // Has to wait until the loop has accepted every next index, because a chain may lead forward to
  // later records.
  if (auto loop = FindChainLoop(records)) return refuse(Problem::kChainLoop, *loop);
  return records;
}

// Checks nothing: a record with position 5 is written as it is, and ParseSequence would refuse the
// result.
std::vector<uint8_t> WriteSequence(const std::vector<Record>& records) {
  std::vector<uint8_t> out;
  PutU32(out, static_cast<uint32_t>(records.size()));
  for (const Record& record : records) {
    PutU32(out, record.kind);
    PutU32(out, record.enabled);
    PutU32(out, static_cast<uint32_t>(record.next));
    PutU32(out, record.time);
    switch (record.kind) {
      case kPictures:
        for (const std::string& name : record.pictures) PutName(out, name);
        break;
      case kStandingCharacter:
        PutU32(out, record.position);
        PutU32(out, record.scale);
        PutName(out, record.picture);
        PutName(out, record.changeTo);
        PutName(out, record.expression);
        break;
      case kScreenLayers:
        // Fills the slot the reader skips, so a value read there does not survive a round trip.
        PutU32(out, 0);
        PutU32(out, static_cast<uint32_t>(record.items.size()));
        PutName(out, record.screenImage);
        for (const LayerItem& item : record.items) {
          PutU32(out, static_cast<uint32_t>(item.entry));
          out.push_back(item.mode);
          PutName(out, item.image);
        }
        break;
      case kEmoteCharacter:
      case kWindowFace: {
        // The count is the names' own unless the record hides.
        const EmoteSettings& e = record.emote;
        const bool hides = e.count == kHide;
        const int32_t count = hides ? kHide : static_cast<int32_t>(record.files.size());
        for (int32_t field :
             {count, e.id, e.scale, e.face, e.subTimeline, e.faceSub, e.pose, e.queuedPose, e.chainMode}) {
          PutU32(out, static_cast<uint32_t>(field));
        }
        // Names held by a hiding record are left out, because the reader expects the next header
        // right after the nine integers.
        if (!hides) {
          for (const std::string& file : record.files) PutName(out, file);
        }
        break;
      }
      default:
        break;
    }
  }
  return out;
}

}  // namespace face_voice
