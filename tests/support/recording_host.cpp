/*
 * Counts both kinds of frame request in one counter, then lets the engine's host carry them out.
 */
#include "support/recording_host.h"

#include "graphics/glyph_font.h"

void RecordingScreenHost::Redraw() {
  ++redraws_;
  Engine().Redraw();
}

void RecordingScreenHost::RedrawAtOnce() {
  ++redraws_;
  Engine().RedrawAtOnce();
}

std::unique_ptr<CGlyphFont> RecordingScreenHost::MakeFont(int32_t cell) { return Engine().MakeFont(cell); }
