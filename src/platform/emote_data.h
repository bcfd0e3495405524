// The character data files of the animated-character stand-in: layered pictures of each pose and
// each face, the labels of the timelines with their lengths, the canvas size and anchor.
//
// The file, all numbers little-endian, offsets from the file's start:
//   header (40 bytes): magic "VEMO", u16 version (1), u16 0, u32 canvas width, u32 canvas height,
//     i32 anchor x, i32 anchor y (the character's origin on the canvas), u32 picture count,
//     u32 timeline count, u32 layer entry count, u32 0
//   pictures, 20 bytes each: u32 width, u32 height, i32 x, i32 y (the top-left corner on the
//     canvas), u32 offset of width × height × 4 bytes of B, G, R, A pixels (straight alpha)
//   timelines, 32 bytes each: u8 kind (0 main timeline: a pose, 1 face, 2 sub-timeline), u8 loop
//     (1: starts again at its end), u16 label length, u32 label offset (bytes without a 0),
//     u32 length in frames (of 60 a second, or for a pose of the rate it is started with), u32 first layer entry, u32 layer count, then picture numbers of the
//     mouth closed, the mouth open and the eyes closed (0xFFFFFFFF: none)
//   layer entries, 4 bytes each: u32 picture number; a timeline's layers are drawn in order
//   labels and pixels anywhere after, where the offsets say.
// Reading refuses anything out of range rather than reading past the file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

constexpr uint32_t kEmoteDataVersion = 1;
constexpr uint32_t kEmoteNoPicture = 0xFFFFFFFF;
// Sides of the canvas and of each picture; larger files are refused.
constexpr uint32_t kEmoteMaxSide = 4096;

enum class EmoteTimelineKind : uint8_t { kPose = 0, kFace = 1, kSub = 2 };

struct EmotePicture {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t x = 0;
  int32_t y = 0;
  std::vector<uint8_t> pixels;  // B, G, R, A, rows top-down
};

struct EmoteTimeline {
  EmoteTimelineKind kind = EmoteTimelineKind::kPose;
  bool loop = false;
  std::string label;
  uint32_t lengthFrames = 0;
  std::vector<uint32_t> layers;  // picture numbers, drawn in order
  uint32_t mouthClosed = kEmoteNoPicture;
  uint32_t mouthOpen = kEmoteNoPicture;
  uint32_t eyesClosed = kEmoteNoPicture;
};

struct EmoteData {
  uint32_t version = kEmoteDataVersion;
  uint32_t canvasWidth = 0;
  uint32_t canvasHeight = 0;
  int32_t anchorX = 0;
  int32_t anchorY = 0;
  std::vector<EmotePicture> pictures;
  std::vector<EmoteTimeline> timelines;
};

// Reads a file image; false with the reason in *error when anything is out of range.
bool ParseEmoteData(const uint8_t* image, size_t size, EmoteData* data, std::string* error);

// The file image of data (the data tool and tests); data must pass ParseEmoteData's checks.
std::vector<uint8_t> EncodeEmoteData(const EmoteData& data);

}  // namespace platform
