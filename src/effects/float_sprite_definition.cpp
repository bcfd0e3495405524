/*
 * Turns the raw bytes of a definition into a checked structure, or reports the first check that
 * fails. The size is tested before anything is read, because the fixed offsets rely on it.
 */
#include "effects/float_sprite_definition.h"

#include <algorithm>

namespace {

// Builds the value from the highest byte down, whatever the machine's byte order: 01 02 00 00
// gives 513, and FF FF FF FF gives -1. The caller must have four bytes at the offset.
int32_t ReadI32(std::span<const uint8_t> bytes, size_t offset) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | bytes[offset + static_cast<size_t>(i)];
  return static_cast<int32_t>(value);
}

bool InRange(int32_t value) {
  return value >= -FloatSpriteDefinition::kMaxCoordinate && value <= FloatSpriteDefinition::kMaxCoordinate;
}

}  // namespace

std::optional<FloatSpriteDefinition> ParseFloatSpriteDefinition(std::span<const uint8_t> bytes,
                                                                FloatSpriteDefinition::Problem* problem) {
  using Problem = FloatSpriteDefinition::Problem;
  auto refuse = [problem](Problem why) {
    // The caller may pass null when it doesn't need the reason.
    if (problem) *problem = why;
    return std::nullopt;
  };
  if (bytes.size() != FloatSpriteDefinition::kBytes) return refuse(Problem::kWrongSize);
  FloatSpriteDefinition definition;
  definition.x = ReadI32(bytes, 0);
  definition.y = ReadI32(bytes, 4);
  definition.cx = ReadI32(bytes, 8);
  definition.cy = ReadI32(bytes, 12);
  const std::span<const uint8_t> name = bytes.subspan(FloatSpriteDefinition::kNameOffset);
  // Bytes after the first NUL are ignored.
  const auto end = std::find(name.begin(), name.end(), uint8_t{0});
  if (end == name.end()) return refuse(Problem::kNameNotEnded);
  if (end == name.begin()) return refuse(Problem::kEmptyName);
  for (int32_t value : {definition.x, definition.y, definition.cx, definition.cy}) {
    if (!InRange(value)) return refuse(Problem::kOutOfRange);
  }
  definition.picture.assign(name.begin(), end);
  if (problem) *problem = Problem::kNone;
  return definition;
}
