// Where a standing character stands: its kind from its picture's name, the base line its kind and
// scale give, the sprite's x for the 2048-pixel-wide character pictures, and the priorities that
// draw a larger character over a smaller one.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace stand_char {

constexpr int32_t kPositionCount = 4;
constexpr int32_t kPictureWidth = 2048;
constexpr int32_t kNoKind = -1;
// The largest scale a character is shown at, in percent, and how far from the screen's origin a
// character may stand or be moved (and how far a hop or a swing may take it): within these the
// placement's arithmetic cannot overflow. The numbers come from scripts and expression files.
constexpr uint32_t kMaxScalePercent = 1000;
constexpr int32_t kMaxCoordinate = 65536;

constexpr bool IsScalePercent(uint32_t percent) { return percent <= kMaxScalePercent; }
constexpr bool IsCoordinate(int64_t value) { return value >= -kMaxCoordinate && value <= kMaxCoordinate; }

// 0-4 for a name starting with "a" to "e"; kNoKind for any other first character.
int32_t KindOf(const std::string& pictureName);

// The scale factor of a scale given in percent, as the characters keep it (IsScalePercent).
float ScaleFactor(int32_t percent);

// The sprite's y: the base line of kinds 0-4 at scale factor s, or the position's own y for a
// character without a kind.
int32_t BaseLine(int32_t kind, float scale, int32_t presetY);

// The sprite's x for a position whose preset puts the picture's centre at presetX on a screen
// screenWidth wide.
int32_t SpriteX(int32_t presetX, int32_t screenWidth);

// One stage position as the re-ordering reads it: the sprite's scale in whole percent and its
// priority; position -1 when no character stands there.
struct PriorityRecord {
  int32_t position = -1;
  int32_t scalePercent = -1;
  int32_t priority = -1;
};

// The priority each position's sprite gets, indexed by position (-1 where no character stands),
// so that a larger character is drawn over a smaller one and equal ones keep their order.
std::array<int32_t, kPositionCount> ReorderPriorities(const std::array<PriorityRecord, kPositionCount>& records);

}  // namespace stand_char
