// The fade of the message sample's rectangle in the system frame's base picture, run with the
// settings page's work layers as they fade in and out: while the page shows, the rectangle is
// transparent, so that the game's picture shows through the sample of the window's colour.
#pragma once
#include <cstdint>

#include "graphics/user_anime.h"

class CSpriteLayer;

class CConfigAnm final : public IUserAnime {
 public:
  enum Mode : uint32_t {
    kReveal = 0,  // the rectangle goes from opaque to transparent
    kCover = 1,   // and back
  };
  CConfigAnm(CSpriteLayer* basePicture, Mode mode) : basePicture_(basePicture), mode_(mode) {}

  int Release() override { return 0; }
  int Begin() override { return 0; }
  // The rectangle's alpha at the frame: 255 - 255 × frame / total revealing, 255 × frame / total
  // covering.
  int Step(int32_t frame, int32_t total) override;
  // Transparent when revealed, opaque when covered.
  int End() override;

  // The alpha of the step's frame, without a picture.
  static uint32_t AlphaAt(Mode mode, int32_t frame, int32_t total);

 private:
  void SetAlpha(uint32_t alpha);

  CSpriteLayer* basePicture_;
  Mode mode_;
};
