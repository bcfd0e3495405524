/*
 * Drives a character's colour through a step: Begin sets the start colour, Step blends, and End
 * sets the exact end colour.
 */
#include "media/emote_white_out.h"

#include "media/emote_char_sprite.h"

uint32_t CEmoteWhiteOut::Interpolate(uint32_t from, uint32_t to, int32_t elapsed, int32_t duration) {
  // A step without length goes straight to the end colour, which also keeps the division below
  // from meeting zero.
  if (duration < 1) return to;
  uint32_t colour = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Halfway from 0xFF to 0x80 a byte is 255 - 63 = 192.
    const int64_t a = from >> shift & 0xFF;
    const int64_t b = to >> shift & 0xFF;
    // Signed, truncating toward zero: a falling channel moves as evenly as a rising one.
    const int64_t channel = a + (b - a) * elapsed / duration;
    colour |= static_cast<uint32_t>(channel & 0xFF) << shift;
  }
  return colour;
}

int CEmoteWhiteOut::Begin() {
  if (target_) target_->SetColor(from_);
  return 0;
}

int CEmoteWhiteOut::End() {
  if (target_) target_->SetColor(to_);
  return 0;
}

int CEmoteWhiteOut::Step(int32_t elapsed, int32_t duration) {
  if (target_) target_->SetColor(Interpolate(from_, to_, elapsed, duration));
  return 0;
}
