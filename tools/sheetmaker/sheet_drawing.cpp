#include "sheetmaker/sheet_drawing.h"

#include <algorithm>
#include <cmath>

#include "sheetmaker/sheet_text.h"

namespace sheetmaker {
namespace {

// Premultiplied colour, 0..1 per channel.
struct Premultiplied {
  float r = 0, g = 0, b = 0, a = 0;

  Premultiplied operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
  Premultiplied operator+(const Premultiplied& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
};

Premultiplied Premultiply(const Colour& c) {
  const float a = c.a / 255.0f;
  return {c.r / 255.0f * a, c.g / 255.0f * a, c.b / 255.0f * a, a};
}

// Drawing happens in premultiplied floats, so that layers of soft edges and translucent colours
// meet without rounding at every step; the sheet is rounded to bytes once, at the end.
class Canvas {
 public:
  Canvas(int32_t width, int32_t height)
      : width_(width), height_(height), pixels_(static_cast<size_t>(width) * static_cast<size_t>(height)) {}

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  void Over(int32_t x, int32_t y, const Premultiplied& source) {
    Premultiplied& target = pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + x];
    target = source + target * (1.0f - source.a);
  }

  Sheet ToSheet() const {
    Sheet sheet{width_, height_, std::vector<uint32_t>(pixels_.size())};
    const auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    for (size_t i = 0; i < pixels_.size(); ++i) {
      const Premultiplied& p = pixels_[i];
      const uint32_t alpha = byte(p.a);
      if (alpha == 0) continue;
      sheet.pixels[i] = alpha << 24 | byte(p.r / p.a) << 16 | byte(p.g / p.a) << 8 | byte(p.b / p.a);
    }
    return sheet;
  }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<Premultiplied> pixels_;
};

// The paint's colour at (x, y) of the rectangle it fills: a gradient's end colours lie exactly on
// its first and last row or column.
Premultiplied PaintAt(const Paint& paint, const Rect& rect, int32_t x, int32_t y) {
  if (!paint.gradient) return Premultiply(paint.from);
  const bool vertical = *paint.gradient == Direction::Vertical;
  const int32_t span = (vertical ? rect.height : rect.width) - 1;
  const int32_t along = vertical ? y - rect.y : x - rect.x;
  const float t = span > 0 ? static_cast<float>(along) / static_cast<float>(span) : 0.0f;
  return Premultiply(paint.from) * (1.0f - t) + Premultiply(paint.to) * t;
}

// How much of the pixel (x, y) the item's outline covers when drawn `inset` pixels inside its
// rectangle: 1 inside, 0 outside, the signed distance of the pixel's centre from the outline
// in between, which smooths curves and leaves straight edges on whole pixels exact.
// The signed distance of (px, py) from a triangle's outline, negative inside: the farthest of its
// sides' lines, which is exact along the sides and errs outwards only beyond the tips, where an
// anti-aliased edge does not reach.
float TriangleDistance(const Item& item, const Rect& rect, float px, float py) {
  struct Point {
    float x, y;
  };
  const float left = static_cast<float>(rect.x), top = static_cast<float>(rect.y);
  const float right = left + rect.width, bottom = top + rect.height;
  const float middleX = left + rect.width / 2.0f, middleY = top + rect.height / 2.0f;
  Point corners[3] = {{middleX, top}, {right, bottom}, {left, bottom}};  // pointing up
  if (item.pointing == Pointing::Down) {
    corners[0] = {middleX, bottom}, corners[1] = {left, top}, corners[2] = {right, top};
  } else if (item.pointing == Pointing::Left) {
    corners[0] = {left, middleY}, corners[1] = {right, top}, corners[2] = {right, bottom};
  } else if (item.pointing == Pointing::Right) {
    corners[0] = {right, middleY}, corners[1] = {left, bottom}, corners[2] = {left, top};
  }
  float distance = -1e9f;
  for (int i = 0; i < 3; ++i) {
    // The corners run clockwise on the screen (y grows downwards), so each side's outward normal
    // is its direction turned a quarter to the left.
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % 3];
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    distance = std::max(distance, ((px - a.x) * dy - (py - a.y) * dx) / length);
  }
  return distance;
}

float Coverage(const Item& item, const Rect& rect, float inset, int32_t x, int32_t y) {
  if (item.shape == Shape::Triangle) {
    return std::clamp(0.5f - (TriangleDistance(item, rect, x + 0.5f, y + 0.5f) + inset), 0.0f, 1.0f);
  }
  const float halfWidth = rect.width / 2.0f - inset;
  const float halfHeight = rect.height / 2.0f - inset;
  if (halfWidth <= 0 || halfHeight <= 0) return 0;
  const float px = x + 0.5f - (rect.x + rect.width / 2.0f);
  const float py = y + 0.5f - (rect.y + rect.height / 2.0f);
  float distance;
  if (item.shape == Shape::Cell) {
    const float radius = std::max(0.0f, item.radius - inset);
    const float qx = std::abs(px) - (halfWidth - radius);
    const float qy = std::abs(py) - (halfHeight - radius);
    distance = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
  } else {
    // The ellipse's implicit function over the length of its gradient: the distance near the
    // outline, where it matters, with the right sign everywhere.
    const float a2 = halfWidth * halfWidth, b2 = halfHeight * halfHeight;
    const float value = px * px / a2 + py * py / b2 - 1.0f;
    const float slope = 2.0f * std::hypot(px / a2, py / b2);
    distance = slope > 0 ? value / slope : -halfWidth;
  }
  return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

// The part of rect on the canvas.
Rect Clip(const Rect& rect, const Canvas& canvas) {
  const int32_t left = std::max(rect.x, 0), top = std::max(rect.y, 0);
  const int32_t right = std::min(rect.x + rect.width, canvas.Width());
  const int32_t bottom = std::min(rect.y + rect.height, canvas.Height());
  return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

void DrawShape(Canvas& canvas, const Item& item, const Look& look, const Rect& rect) {
  if (!look.paint && !look.border) return;
  const Rect area = Clip(rect, canvas);
  for (int32_t y = area.y; y < area.y + area.height; ++y) {
    for (int32_t x = area.x; x < area.x + area.width; ++x) {
      const float outer = Coverage(item, rect, 0, x, y);
      if (outer == 0) continue;
      // The border and the paint share the outline's coverage, so no seam opens between them.
      const float inner = look.border ? Coverage(item, rect, static_cast<float>(look.border->width), x, y) : outer;
      Premultiplied colour;
      if (look.paint) colour = PaintAt(*look.paint, rect, x, y) * inner;
      if (look.border) colour = colour + Premultiply(look.border->colour) * (outer - inner);
      canvas.Over(x, y, colour);
    }
  }
}

void DrawMask(Canvas& canvas, const CoverageMask& mask, const Rect& rect, const Colour& colour) {
  const Premultiplied premultiplied = Premultiply(colour);
  const Rect area = Clip(rect, canvas);
  for (int32_t y = area.y; y < area.y + area.height; ++y) {
    for (int32_t x = area.x; x < area.x + area.width; ++x) {
      const float cover = mask.At(x - rect.x, y - rect.y);
      if (cover > 0) canvas.Over(x, y, premultiplied * cover);
    }
  }
}

bool DrawText(Canvas& canvas, FontShelf& fonts, const Text& text, const Rect& rect, std::string* error) {
  const platform::GlyphRasterFont* font = fonts.Get(text.size, text.bold);
  if (!font) {
    *error = "no font can be opened for text of size " + std::to_string(text.size);
    return false;
  }
  const CoverageMask glyphs = LayOutText(text, *font, rect.width, rect.height);
  if (text.edge) DrawMask(canvas, Grow(glyphs, text.edgeWidth), rect, *text.edge);
  DrawMask(canvas, glyphs, rect, text.colour);
  return true;
}

}  // namespace

bool DrawSheet(const Recipe& recipe, Sheet* sheet, std::string* error) {
  Canvas canvas(recipe.width, recipe.height);
  if (recipe.background) {
    const Rect all{0, 0, recipe.width, recipe.height};
    for (int32_t y = 0; y < recipe.height; ++y) {
      for (int32_t x = 0; x < recipe.width; ++x) canvas.Over(x, y, PaintAt(*recipe.background, all, x, y));
    }
  }
  FontShelf fonts(recipe.faceUtf8);
  for (const Item& item : recipe.items) {
    for (size_t i = 0; i < item.states.size(); ++i) {
      const Rect rect = item.StateRect(i);
      const Look& look = item.states[i].look;
      DrawShape(canvas, item, look, rect);
      if (look.text && !DrawText(canvas, fonts, *look.text, rect, error)) return false;
    }
  }
  *sheet = canvas.ToSheet();
  return true;
}

std::optional<Sheet> MakeSheet(std::string_view recipeText, std::string* error) {
  Recipe recipe;
  if (!ParseRecipe(recipeText, &recipe, error)) return std::nullopt;
  Sheet sheet;
  if (!DrawSheet(recipe, &sheet, error)) return std::nullopt;
  return sheet;
}

}  // namespace sheetmaker
