// The definition of a floating sprite: a member of the data archive of exactly kBytes bytes,
// little-endian: x, y, cx, cy (each an i32), then the picture's name, Shift-JIS, NUL-terminated,
// in kNameBytes bytes. (x, y) is where the sprite starts its float; (cx, cy) is the centre its
// steps scale about.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

struct FloatSpriteDefinition {
  static constexpr size_t kBytes = 276;
  static constexpr size_t kNameOffset = 16;
  static constexpr size_t kNameBytes = kBytes - kNameOffset;
  // Positions and centres further from the screen than this are damage, not layout: the float
  // moves a sprite 80 pixels up from its y, which must stay a number.
  static constexpr int32_t kMaxCoordinate = 1 << 16;

  enum class Problem { kNone, kWrongSize, kNameNotEnded, kEmptyName, kOutOfRange };

  int32_t x = 0;
  int32_t y = 0;
  int32_t cx = 0;
  int32_t cy = 0;
  std::string picture;  // Shift-JIS
};

// The definition the bytes hold, or nothing with the problem that refuses them.
std::optional<FloatSpriteDefinition> ParseFloatSpriteDefinition(std::span<const uint8_t> bytes,
                                                                FloatSpriteDefinition::Problem* problem);
