// The click prompt's frame animation: the small looping picture at the end of a message while the
// window waits for the player. It runs as the sub-animation of a step on the prompt sprite, so the
// animation task draws its frames on the task thread under the render lock.
//
// The frames of a look lie one under the other in the parts sheet, each kFrameSize square; look 0
// is shown while the message's voice plays, look 1 otherwise. Begin draws the current frame, and
// the picture then changes on every tenth tick of the step (ticks 9, 19, 29 ...), so a 39-tick
// step shows four frames before the step is started again.
#pragma once
#include <cstdint>

#include "graphics/user_anime.h"

class CSprite;
class IScreenHost;

class CPronptAnm : public IUserAnime {
 public:
  static constexpr int32_t kFrameSize = 84;
  static constexpr int32_t kFrameCount = 4;
  // Ticks of the prompt's step; the step is followed by a jump back to it.
  static constexpr int32_t kStepTicks = 39;
  // Where each look's column of frames starts in the sheet.
  static constexpr int32_t kVoiceColumnX = 1365;
  static constexpr int32_t kPlainColumnX = 1281;
  static constexpr int32_t kColumnY = 0;

  // The frames are timed by the host's clock.
  explicit CPronptAnm(IScreenHost& host) : host_(host) {}

  int Release() override { return 0; }
  int Begin() override;
  int End() override;
  int Step(int32_t elapsed, int32_t duration) override;

  // The sheet the frames come from and the sprite they are drawn into; neither is owned.
  void SetSprites(CSprite* source, CSprite* target) {
    source_ = source;
    target_ = target;
  }
  // A new start: the look's first frame comes next.
  void Restart(int32_t look, int32_t frameCount = kFrameCount);
  int32_t GetLook() const { return look_; }
  int32_t GetFrame() const { return frame_; }
  // Set by Restart, cleared by the next frame drawn in a step.
  bool IsChanged() const { return changed_ != 0; }
  // The engine-clock moment the last frame was drawn.
  uint32_t GetLastFrameTime() const { return lastFrameTime_; }

 private:
  void DrawFrame();

  IScreenHost& host_;
  CSprite* source_ = nullptr;
  CSprite* target_ = nullptr;
  int32_t frame_ = 0;
  int32_t look_ = 1;
  int32_t changed_ = 0;
  int32_t frameCount_ = kFrameCount;
  uint32_t lastFrameTime_ = 0;
};
