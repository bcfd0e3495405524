// The text reveal: text drawn on screen layer 2 appears pixel by pixel inside a rectangle, in the
// order a transition pattern gives (a byte mask of the rectangle's size, "%02u.bin" in the data
// archive: lower bytes appear first), shown through screen layer 6 over layer 0. A pixel starts
// to appear when the level passes its mask value and reaches its full alpha some 255 levels
// later; over the run's steps the level climbs past 512, so every mask value has appeared by the
// end. At the end the rectangle is copied into layer 0 for good and layer 6 is hidden.
//
// It runs as the sub-animation of a sprite step. It lies with the screens because the key wait
// below the game commands makes one; the game commands' effect sequences use it too. A pattern
// file the archive does not hold reveals everything together (a plain fade in); screen layers
// that are not registered make it do nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/user_anime.h"
#include "platform/geometry.h"

class CSettings;
class CSpriteLayer;
class IScreenDocument;
struct ScreenContext;

class CStringAnime final : public IUserAnime {
 public:
  // The text over the rectangle, in the order of pattern n, over that many steps, on the layers
  // of the context's document at the display-effect speed of its settings.
  CStringAnime(const platform::Rect& rect, uint32_t pattern, int32_t steps, const ScreenContext& context);
  ~CStringAnime() override;

  int Release() override;
  int Begin() override;
  int End() override;
  int Step(int32_t elapsed, int32_t duration) override;

 private:
  struct Reveal;

  IScreenDocument* document_;
  const CSettings* settings_;
  platform::Rect rect_;
  uint32_t pattern_;
  int32_t givenSteps_;
  int32_t steps_;
  CSpriteLayer* screen_ = nullptr;   // layer 0
  CSpriteLayer* source_ = nullptr;   // layer 2
  CSpriteLayer* display_ = nullptr;  // layer 6
  std::unique_ptr<Reveal> reveal_;
};
