// Draws one Shift-JIS character at a time into any layer: the character's anti-aliased glyph
// becomes 32-bit pixels of one colour whose alpha is the glyph's coverage, rendered into a
// 128 × 128 canvas and composited from there onto the target, optionally with an outline or a
// drop shadow in a second colour. Callers lay out strings themselves, one DrawText per character.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/glyph_rasterizer.h"

class CDIBDC;
class ILayer;

class CGlyphFont {
 public:
  // DrawText flags.
  static constexpr uint32_t kBold = 1;
  static constexpr uint32_t kOutline = 2;     // the shadow flag is then ignored
  static constexpr uint32_t kAlphaBlend = 4;  // blend instead of copying the whole cell
  static constexpr uint32_t kShadow = 8;
  // The canvas is square; cells are limited to it.
  static constexpr int32_t kCanvasSize = 128;

  CGlyphFont();
  ~CGlyphFont();
  CGlyphFont(const CGlyphFont&) = delete;
  CGlyphFont& operator=(const CGlyphFont&) = delete;

  // Makes the canvas and takes the face name (Shift-JIS; an installed family of that name is
  // taken with its installed spelling). Throws CExecException when the canvas cannot be made.
  void Create(const std::string& face);
  // Makes the normal and bold fonts for cells of the given size (each limited to the canvas).
  // A font that cannot be made is reported in the error box and draws nothing. Returns 1.
  int SetSize(int32_t cellWidth, int32_t cellHeight);
  // Draws the first character of text (Shift-JIS) with its cell's top-left at (x, y) of the
  // target. Colours are 0xRRGGBB; the top byte is ignored.
  void DrawText(const char* text, int32_t x, int32_t y, uint32_t colour, uint32_t edgeColour, ILayer* target,
                uint32_t flags);
  // Deletes the fonts and the canvas and forgets the face; Create may be called again.
  void Release();

  const std::string& GetFaceName() const { return faceName_; }
  int32_t GetCellWidth() const { return cellWidth_; }
  int32_t GetCellHeight() const { return cellHeight_; }
  const platform::GlyphRasterFont* GetFont(bool bold) const { return bold ? boldFont_.get() : normalFont_.get(); }

  // The character code of the first character: two bytes after a lead byte (0x81-0x9F,
  // 0xE0-0xEF), one otherwise.
  static uint32_t CharacterCode(const char* text);
  // The canvas pixel of a grey level 0..64 in the given colour.
  static uint32_t GlyphPixel(uint32_t grey, uint32_t colour);

 private:
  std::unique_ptr<platform::GlyphRasterFont> MakeFont(int32_t width, int32_t height, int32_t weight);
  // The character's glyph in the colour on an otherwise clear canvas.
  void RenderGlyph(uint32_t code, uint32_t colour, const platform::GlyphRasterFont* font);

  CDIBDC* canvas_ = nullptr;
  std::unique_ptr<platform::GlyphRasterFont> normalFont_;
  std::unique_ptr<platform::GlyphRasterFont> boldFont_;
  int32_t cellWidth_ = 0;
  int32_t cellHeight_ = 0;
  std::string faceName_;
  platform::GlyphImage glyph_;  // buffer reused from one glyph to the next
};
