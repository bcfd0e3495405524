/*
 * Turns an animation frame into the alpha of the base picture's sample rectangle; End sets the
 * final value itself, so the result does not hang on the last frame stepped.
 */
#include "screens/system/config_anime.h"

#include <algorithm>

#include "graphics/sprite_layer.h"
#include "screens/system/config_layout.h"

uint32_t CConfigAnm::AlphaAt(Mode mode, int32_t frame, int32_t total) {
  if (total <= 0) return mode == kReveal ? 0 : 255;
  // Clamped so that a late frame stays in range: frame 15 of 30 gives 127, hence 128 when
  // revealing.
  const int32_t part = 255 * std::clamp(frame, 0, total) / total;
  return static_cast<uint32_t>(mode == kReveal ? 255 - part : part);
}

int CConfigAnm::Step(int32_t frame, int32_t total) {
  SetAlpha(AlphaAt(mode_, frame, total));
  return 0;
}

int CConfigAnm::End() {
  SetAlpha(mode_ == kReveal ? 0 : 255);
  return 0;
}

void CConfigAnm::SetAlpha(uint32_t alpha) {
  if (!basePicture_) return;
  const platform::Rect& r = config_page::kSampleRect;
  basePicture_->SetAlphaRect(r.left, r.top, r.right - r.left, r.bottom - r.top, alpha);
}
