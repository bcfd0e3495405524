// The full-screen overlay: the screen picture frozen in a sprite of its own, slid in over the
// screen and slid out again, so that a scene can be rebuilt beneath it. Each slide is played to
// its end before the call returns.
#pragma once
#include <cstdint>
#include <memory>

#include "graphics/sprite_step.h"

class CAppTask;
class CSpriteLayer;
class ILayer;

class ScreenOverlay {
 public:
  static constexpr int32_t kWidth = 1280;
  static constexpr int32_t kHeight = 720;
  static constexpr int32_t kSlideTicks = 8;

  // A hidden kWidth x kHeight sprite at (0, 0) of priority 0 holding a copy of the picture's
  // top-left part (whole pixels, clipped to both); null when the sprite cannot be made. Without a
  // picture the overlay is transparent.
  static std::unique_ptr<ScreenOverlay> Make(ILayer* picture);
  ~ScreenOverlay();
  ScreenOverlay(const ScreenOverlay&) = delete;
  ScreenOverlay& operator=(const ScreenOverlay&) = delete;

  // Comes in from the right while its alpha rises, shown from the start.
  static CSpriteStep SlideInStep();
  // Leaves to the left while its alpha falls, hidden at the end.
  static CSpriteStep SlideOutStep();

  // The slides play on an animation of their own on the task list (null: the application's).
  void SlideIn(CAppTask* tasks);
  void SlideOut(CAppTask* tasks);
  // In place at once, opaque, without a slide.
  void Show();

  CSpriteLayer* GetSprite() const { return sprite_.get(); }

 private:
  explicit ScreenOverlay(std::unique_ptr<CSpriteLayer> sprite);
  void Play(const CSpriteStep& step, CAppTask* tasks);

  std::unique_ptr<CSpriteLayer> sprite_;
};

// What the game command library keeps between commands: at most one overlay.
class ScreenOverlayHolder {
 public:
  ScreenOverlay* Get() const { return overlay_.get(); }
  ScreenOverlay& Replace(std::unique_ptr<ScreenOverlay> overlay) {
    overlay_ = std::move(overlay);
    return *overlay_;
  }
  void Clear() { overlay_.reset(); }

 private:
  std::unique_ptr<ScreenOverlay> overlay_;
};
