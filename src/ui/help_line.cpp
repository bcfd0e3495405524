/*
 * Redraws a help text only when it differs from the remembered one, building it on the canvas and
 * then copying the strip to the target.
 */
#include "ui/help_line.h"

#include "graphics/glyph_font.h"
#include "graphics/layer.h"
#include "ui/select.h"
#include "ui/text_layout.h"

bool HelpLine::Show(ISelect& screen, CGlyphFont* font, ILayer* canvas, ILayer* target, std::string_view text) {
  if (!canvas || !target) return false;
  // An unset shown_ differs from an empty text, so the first Show, or one after Forget, clears the
  // line even for "".
  if (shown_ && *shown_ == text) return false;
  shown_ = std::string(text);
  ScreenRenderLock lock(screen);
  canvas->SetAlphaRect(0, 0, look_.cleared.x, look_.cleared.y, 0);
  if (font && !text.empty()) {
    font->SetSize(look_.textSize, look_.textSize);
    const std::vector<text_layout::Glyph> glyphs =
        look_.wrap == HelpLineLook::Wrap::kToolTip
            ? text_layout::LayoutToolTipText(text, look_.textSize, look_.boxWidth)
            : text_layout::LayoutHelpText(text, look_.textSize, 0, 0, look_.boxWidth, look_.boxHeight);
    text_layout::DrawGlyphs(*font, text, glyphs, *canvas, look_.colour, screen.GetTextStyleFlags());
  }
  // Runs for empty text too, which is how the old line is wiped from the target.
  target->Copy(look_.at.x, look_.at.y, look_.copied.x, look_.copied.y, canvas, 0, 0, 1);
  return true;
}
