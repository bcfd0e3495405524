// Expression sequence files: timed records that change the screen while one message is shown.
// A member of the data archive, little-endian throughout:
//
//   u32 record count N, then N records, each a 16-byte header {u32 kind, u32 enabled, i32 next,
//   u32 time in ms} and a payload whose size depends on the kind:
//     0 pictures               three names
//     1 standing character     u32 position (0-3), u32 scale percent, three names (picture,
//                              picture to change to, expression picture)
//     2 screen-layer state     u32 (not read), u32 n, the screen image's name, then n items of
//                              {i32 layer entry (-1: none), u8 mode flag, layer image name}
//     3 E-mote character       nine i32 (n first, -1 hides), then n E-mote file names
//     4 message-window face    the same as 3
//   Any other kind has no payload and does nothing. Names are NUL-terminated Shift-JIS in fixed
//   260-byte fields. Records follow each other without padding.
//
// The reader takes nothing on trust: a file whose counts run past its end, whose names lack their
// terminator, whose "next" indices leave the file or run round in a circle, or which carries bytes
// after its last record is refused whole, with the reason.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace face_voice {

enum Kind : uint32_t {
  kPictures = 0,
  kStandingCharacter = 1,
  kScreenLayers = 2,
  kEmoteCharacter = 3,
  kWindowFace = 4,
};

constexpr size_t kHeaderSize = 16;
constexpr size_t kNameSize = 260;
constexpr size_t kPicturesSize = 3 * kNameSize;
constexpr size_t kStandingCharacterSize = 8 + 3 * kNameSize;
constexpr size_t kScreenLayersSize = 8 + kNameSize;  // before the items
constexpr size_t kLayerItemSize = 4 + 1 + kNameSize;
constexpr size_t kEmoteSize = 9 * 4;  // before the names
// The most a sequence file may hold: far beyond any scene's records, small enough to read whole.
constexpr size_t kMaxFileBytes = size_t{16} << 20;
// The standing characters' stage positions.
constexpr uint32_t kPositions = 4;
// "next" of a record that enables nothing.
constexpr int32_t kNoNext = -1;
// n of an E-mote record that hides its character or the face.
constexpr int32_t kHide = -1;
// Chaining modes of an E-mote record: settle before the next record starts; the window's face
// takes the character's lip sync (any mode but the first settles after the next record started).
constexpr int32_t kSettleFirst = -1;
constexpr int32_t kFaceTakesLipSync = 4;

struct LayerItem {
  int32_t entry = -1;  // the screen-layer entry, -1 for none
  uint8_t mode = 0;    // non-zero: alpha blend, 0: colour-keyed copy
  std::string image;   // empty: the item is skipped
};

// The nine integers of kinds 3 and 4.
struct EmoteSettings {
  int32_t count = 0;    // file names that follow; kHide hides (the writer takes the names' count)
  int32_t id = 0;       // the character's position preset
  int32_t scale = 100;  // percent
  int32_t face = -1;    // -1 keeps it
  int32_t subTimeline = -1;
  int32_t faceSub = -1;  // -1 means 0
  int32_t pose = -1;
  int32_t queuedPose = -1;  // -1 queues none
  int32_t chainMode = -1;   // -1: settle before the next record starts; 4: the face takes the lip sync
};

struct Record {
  uint32_t kind = kPictures;
  uint32_t enabled = 1;
  int32_t next = kNoNext;
  uint32_t time = 0;  // ms after the sequence's clock starts
  // Kind 0: background, first and second overlay.
  std::array<std::string, 3> pictures;
  // Kind 1.
  uint32_t position = 0;
  uint32_t scale = 100;
  std::string picture;
  std::string changeTo;
  std::string expression;
  // Kind 2.
  std::string screenImage;
  std::vector<LayerItem> items;
  // Kinds 3 and 4.
  EmoteSettings emote;
  std::vector<std::string> files;
};

// Why a file was refused, and at which record (the count when it concerns the whole file).
struct Problem {
  enum What {
    kTooLarge,          // more bytes than kMaxFileBytes
    kNoCount,           // shorter than the count
    kCountTooLarge,     // more records than the bytes could hold
    kTruncated,         // a record runs past the end
    kUnterminatedName,  // a name field without its NUL
    kBadItemCount,      // kind 2's n, or kinds 3 and 4's n below -1
    kBadPosition,       // kind 1's position beyond the four stage positions
    kBadNext,           // a next index neither -1 nor a record of the file
    kChainLoop,         // following next comes back to a record already passed
    kTrailingBytes,     // bytes after the last record
  };
  What what = kTruncated;
  size_t record = 0;
};

// The records of a file in file order, or nothing when the file is refused; *problem (when
// given) then says why.
std::optional<std::vector<Record>> ParseSequence(std::span<const uint8_t> bytes, Problem* problem);

// The file bytes of the records (names longer than 259 bytes are cut); what the data tools and
// the tests write. Fields a kind does not carry are not written.
std::vector<uint8_t> WriteSequence(const std::vector<Record>& records);

}  // namespace face_voice
