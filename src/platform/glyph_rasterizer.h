// Anti-aliased glyphs of one character at a time, from the font file that fontconfig finds for a
// face name: the engine's form of a GDI font with GetGlyphOutline (8-bit grey) and
// GetTextMetrics. Sizes follow the Windows font description: the height is the em height in
// pixels, the width the half-width advance (0: square em), weight 700 and above is emboldened.
//
// Face names are matched to files once; font files are opened once per file and pixel size and
// shared by every font of that size; rendered glyphs are kept per face, so a repeated character
// costs a copy. All of it may be used from any thread (one lock guards the font library).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One glyph's coverage, what GetGlyphOutline(GGO_GRAY8_BITMAP) and GetTextMetrics report.
struct GlyphImage {
  int32_t blackBoxX = 0;        // columns
  int32_t blackBoxY = 0;        // rows
  int32_t originX = 0;          // from the pen position to the left column
  int32_t originY = 0;          // from the baseline up to the top row
  int32_t ascent = 0;           // the font's ascent: from the top of the cell down to the baseline
  std::vector<uint8_t> levels;  // blackBoxY rows of blackBoxX levels 0..64, top row first
};

class GlyphRasterFont {
 public:
  // Null when no font file can be found or opened or the size is unusable. The face name is
  // UTF-8; a name without a match falls back to IPAGothic.
  static std::unique_ptr<GlyphRasterFont> Open(const std::string& faceUtf8, int32_t width, int32_t height,
                                               int32_t weight);
  ~GlyphRasterFont();
  GlyphRasterFont(const GlyphRasterFont&) = delete;
  GlyphRasterFont& operator=(const GlyphRasterFont&) = delete;

  // The glyph of a Unicode code point into image (its buffer is reused). False, with an empty
  // image, for a character the font lacks or one without any coverage (a space).
  bool Render(char32_t codePoint, GlyphImage& image) const;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t Weight() const { return weight_; }
  // The family of the font file in use, as the file names it (UTF-8).
  std::string FamilyName() const;

  struct Face;

 private:
  GlyphRasterFont(std::shared_ptr<Face> face, int32_t width, int32_t height, int32_t weight);

  std::shared_ptr<Face> face_;
  int32_t width_;
  int32_t height_;
  int32_t weight_;
};

// The installed family whose name matches (ignoring case and blanks), spelt as installed; empty
// when no installed family has that name. What enumerating font families by name gives.
std::optional<std::string> FindInstalledFamily(const std::string& familyUtf8);

// Whether rendered glyphs are kept for reuse (on by default). Switching it off drops the glyphs
// kept so far; the output is the same either way.
void SetGlyphCaching(bool enabled);

}  // namespace platform
