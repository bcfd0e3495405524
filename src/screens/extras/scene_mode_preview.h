// The preview of the scene under the pointer: its pictures, side by side in one sheet, shown on the
// scene's cell one after another, each held a while and then cross-faded into the next, with the
// cell's frame under it and the pointed look over it.
//
// Threads: the screen's task steps it (Step) and the main thread starts, moves and hides it; both
// draw into its sprite. Every touch of its state and its layers happens under the render lock
// (while drawing exists) and then its own lock, the order the task thread holds them in, so the
// two take turns and the renderer never shows a half-drawn picture.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "platform/critical_section.h"
#include "platform/geometry.h"

class CSpriteLayer;
class ILayer;
class IScreenHost;

class ScenePreview {
 public:
  // sheet: the parts sheet its frame and overlay come from; frames: the layer the pictures are
  // loaded into (off the draw list); sprite: what is shown on the cell. The preview owns the two.
  ScenePreview(IScreenHost& host, ILayer* sheet, std::unique_ptr<CSpriteLayer> frames,
               std::unique_ptr<CSpriteLayer> sprite);
  ~ScenePreview();
  ScenePreview(const ScenePreview&) = delete;
  ScenePreview& operator=(const ScenePreview&) = delete;

  // Shows the scene's preview on the cell at `at`, from its first picture, as of `now`: load puts
  // the scene's pictures into the frames layer (false: no preview). The preview already showing
  // that scene there goes on as it is.
  void Start(int32_t scene, platform::Point at, uint32_t now, const std::function<bool(CSpriteLayer&)>& load);
  void Hide();
  // The scene the screen has chosen: its cell keeps the plain frame over the picture.
  void SetChosen(int32_t scene);
  // One step at `now`: true when it drew (the picture changed), false while a picture is held or
  // nothing is shown.
  bool Step(uint32_t now);
  // While a picture is held at `now`, the moment its cross-fade begins (the first at which Step
  // draws); none during a cross-fade or with nothing shown. The step need not run before then.
  std::optional<uint32_t> HeldUntil(uint32_t now);

  int32_t GetScene();
  CSpriteLayer* GetSprite() const { return sprite_.get(); }

 private:
  // The render lock (while drawing exists), then the preview's own.
  class Guard {
   public:
    explicit Guard(ScenePreview& preview);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

   private:
    ScenePreview& preview_;
    bool render_;
  };

  // The cell's frame, the current picture, the next one mixed in by level (0-255), the overlay.
  void Compose(int32_t level);

  IScreenHost& host_;
  ILayer* sheet_;
  std::unique_ptr<CSpriteLayer> frames_;
  std::unique_ptr<CSpriteLayer> sprite_;
  CCriticalSection lock_;
  // Under the guard.
  int32_t scene_ = -1;  // -1: none shown
  int32_t frame_ = 0;
  uint32_t frameStart_ = 0;
  int32_t frameCount_ = 0;
  int32_t chosen_ = -1;
  platform::Point at_{};
};
