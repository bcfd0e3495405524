#include "emotemaker/picture_stack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace emotemaker {
namespace {

// Premultiplied colour, 0..1 per channel, in the pictures' order B, G, R, then alpha.
struct Premultiplied {
  float b = 0, g = 0, r = 0, a = 0;
};

}  // namespace

std::optional<platform::EmotePicture> LayOver(const std::vector<platform::EmotePicture>& parts) {
  if (parts.empty()) return std::nullopt;
  // In 64 bits: a place may lie anywhere in the 32-bit range.
  int64_t left = parts.front().x, top = parts.front().y, right = left, bottom = top;
  for (const platform::EmotePicture& part : parts) {
    if (part.pixels.size() != size_t{part.width} * part.height * 4) return std::nullopt;
    left = std::min<int64_t>(left, part.x);
    top = std::min<int64_t>(top, part.y);
    right = std::max<int64_t>(right, int64_t{part.x} + part.width);
    bottom = std::max<int64_t>(bottom, int64_t{part.y} + part.height);
  }
  if (right - left > platform::kEmoteMaxSide || bottom - top > platform::kEmoteMaxSide) return std::nullopt;
  const auto width = static_cast<uint32_t>(right - left);
  const auto height = static_cast<uint32_t>(bottom - top);
  // Laid in premultiplied floats and rounded to bytes once, as the sheet tool draws its items, so
  // that a soft edge keeps its colour where it lies over nothing.
  std::vector<Premultiplied> canvas(size_t{width} * height);
  for (const platform::EmotePicture& part : parts) {
    const auto offsetX = static_cast<size_t>(part.x - left);
    const auto offsetY = static_cast<size_t>(part.y - top);
    for (size_t y = 0; y < part.height; ++y) {
      for (size_t x = 0; x < part.width; ++x) {
        const uint8_t* pixel = &part.pixels[(y * part.width + x) * 4];
        const float alpha = pixel[3] / 255.0f;
        if (alpha == 0.0f) continue;
        Premultiplied& target = canvas[(offsetY + y) * width + offsetX + x];
        const float keep = 1.0f - alpha;
        target.b = pixel[0] / 255.0f * alpha + target.b * keep;
        target.g = pixel[1] / 255.0f * alpha + target.g * keep;
        target.r = pixel[2] / 255.0f * alpha + target.r * keep;
        target.a = alpha + target.a * keep;
      }
    }
  }
  platform::EmotePicture picture;
  picture.width = width;
  picture.height = height;
  picture.x = static_cast<int32_t>(left);
  picture.y = static_cast<int32_t>(top);
  picture.pixels.assign(canvas.size() * 4, 0);
  const auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  for (size_t i = 0; i < canvas.size(); ++i) {
    const Premultiplied& p = canvas[i];
    const uint8_t alpha = byte(p.a);
    if (alpha == 0) continue;
    uint8_t* out = &picture.pixels[i * 4];
    out[0] = byte(p.b / p.a);
    out[1] = byte(p.g / p.a);
    out[2] = byte(p.r / p.a);
    out[3] = alpha;
  }
  return picture;
}

}  // namespace emotemaker
