/*
 * Brings the font to the asked cell size, lays the text out as glyphs in cells of that size within
 * the box, then draws those glyphs on the target layer.
 */
#include "screens/extras/veyl_viewer_text.h"

#include "graphics/glyph_font.h"
#include "ui/text_layout.h"

namespace veyl_viewer {

void DrawBoxText(CGlyphFont& font, std::string_view text, ILayer& target, uint32_t colour, int32_t size,
                 const platform::Rect& box, uint32_t styleFlags) {
  if (font.GetCellWidth() != size || font.GetCellHeight() != size) font.SetSize(size, size);
  const std::vector<text_layout::Glyph> glyphs =
      text_layout::LayoutHelpText(text, size, box.left, box.top, box.right, box.bottom);
  text_layout::DrawGlyphs(font, text, glyphs, target, colour, styleFlags);
}

}  // namespace veyl_viewer
