// One queued animation step of a sprite: a value record copied into the sprite's queue. The kind
// is a bit set; the caller fills the fields of the kinds it sets and leaves the others alone.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

class CSprite;
class IUserAnime;

class CSpriteStep {
 public:
  enum Kind : uint32_t {
    kDelay = 0x1,
    kVisible = 0x2,
    kMove = 0x4,
    kAlpha = 0x8,
    kPattern = 0x100,
    kRotation = 0x100000,
    kScale = 0x200000,
    kCrossFade = 0x800000,
    kLink = 0x1000000,
    kSubAnime = 0x2000000,
    kJump = 0x10000000,
    kMarker = 0x20000000,
  };
  // The jump condition of a jump that is always taken.
  static constexpr uint32_t kJumpAlways = 0xFFFFFFFF;

  // Kind 0, the duration at least 1 tick.
  explicit CSpriteStep(int32_t ticks) : duration(static_cast<uint32_t>(std::max<int32_t>(ticks, 1))) {}

  // The steps screens open and close with: a fade that shows the sprite and brings its alpha
  // from 0 to 255 (in), or takes it to 0 and hides the sprite (out); and a move along a column
  // from y `from` to y `to` that shows the sprite at its start or hides it at its end.
  static CSpriteStep Fade(int32_t ticks, bool in) {
    CSpriteStep step(ticks);
    step.kind = kVisible | kAlpha;
    step.visible = in ? 1 : 0;
    step.alphaFrom = in ? 0 : 255;
    step.alphaTo = in ? 255 : 0;
    return step;
  }
  static CSpriteStep Slide(int32_t ticks, int32_t x, int32_t from, int32_t to, bool show) {
    CSpriteStep step(ticks);
    step.kind = kVisible | kMove;
    step.visible = show ? 1 : 0;
    step.moveFromX = x;
    step.moveFromY = from;
    step.moveToX = x;
    step.moveToY = to;
    return step;
  }

  // A picture that comes into view through transition pattern n (in), or goes out of view through
  // it and is then shown or hidden as `visible` says (out).
  static CSpriteStep PatternIn(int32_t ticks, int32_t n) { return PatternStep(ticks, n, 1, true); }
  static CSpriteStep PatternOut(int32_t ticks, int32_t n, bool visible) { return PatternStep(ticks, n, 0, visible); }
  // A one-tick step that goes back to the first step of the queue, so that the queue repeats.
  static CSpriteStep JumpToStart() {
    CSpriteStep step(1);
    step.kind = kJump;
    step.jumpCondition = kJumpAlways;
    step.jumpTarget = -1;
    return step;
  }
  // A one-tick step of the kind alone (a marker, or nothing at all).
  static CSpriteStep Plain(uint32_t kind) {
    CSpriteStep step(1);
    step.kind = kind;
    return step;
  }

  // A step that runs the sub-animation for its ticks.
  static CSpriteStep SubAnime(int32_t ticks, IUserAnime* anime) {
    CSpriteStep step(ticks);
    step.kind = kSubAnime;
    step.subAnime = anime;
    return step;
  }

  // Turns the step into a scaling step around (centerX, centerY).
  void SetScale(int32_t centerX, int32_t centerY, float a, float b, float c, float d) {
    kind |= kScale;
    scale[0] = a;
    scale[1] = b;
    scale[2] = c;
    scale[3] = d;
    scaleCenterX = centerX;
    scaleCenterY = centerY;
  }

  uint32_t kind = 0;
  uint32_t duration = 1;  // ticks
  uint32_t delay = 0;     // ticks to wait before the step runs (kDelay)
  uint8_t visible = 0;    // 1 show, 0 hide (kVisible)
  int32_t moveFromX = 0;  // logical-screen pixels (kMove)
  int32_t moveFromY = 0;
  int32_t moveToX = 0;
  int32_t moveToY = 0;
  uint8_t alphaFrom = 0;  // 0-255 (kAlpha)
  uint8_t alphaTo = 0;
  int32_t patternMode = 0;  // kPattern
  int32_t patternDirection = 0;
  int32_t patternNumber = 0;
  std::vector<uint32_t> list;  // kept empty
  float angleFrom = 0.0f;      // kRotation
  float angleTo = 0.0f;
  int32_t rotationCenterX = 0;
  int32_t rotationCenterY = 0;
  float scale[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // kScale
  int32_t scaleCenterX = 0;
  int32_t scaleCenterY = 0;
  CSprite* crossFadeSprite = nullptr;  // kCrossFade
  uint8_t crossFadeFrom = 0;
  uint8_t crossFadeTo = 0;
  platform::Rect crossFadeRect;
  CSprite* linkSprite = nullptr;  // kLink
  int32_t linkValue = 0;
  IUserAnime* subAnime = nullptr;  // kSubAnime, not owned
  uint32_t jumpCondition = 0;      // kJump: taken when kJumpAlways
  int32_t jumpTarget = 0;          // index in the queue; negative restarts at the first step

 private:
  static CSpriteStep PatternStep(int32_t ticks, int32_t n, int32_t mode, bool visible) {
    CSpriteStep step(ticks);
    step.kind = kVisible | kPattern;
    step.visible = visible ? 1 : 0;
    step.patternMode = mode;
    step.patternNumber = n;
    return step;
  }
};
