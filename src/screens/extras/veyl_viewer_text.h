// The heroine viewer's text: Shift-JIS in square cells of a size, wrapped in a box and aligned to
// its bottom, drawn with the viewer's own glyph font. The font is set to the cell size only when
// it is not at that size already: setting it makes its faces anew, and the action list draws
// fifty-four labels at one size.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/geometry.h"

class CGlyphFont;
class ILayer;

namespace veyl_viewer {

void DrawBoxText(CGlyphFont& font, std::string_view text, ILayer& target, uint32_t colour, int32_t size,
                 const platform::Rect& box, uint32_t styleFlags);

}  // namespace veyl_viewer
