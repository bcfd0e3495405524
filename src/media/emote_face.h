// The animated face beside the message window's text: a small character (35 %) that fades in and
// out with the window and talks with the voice. The message window owns it. Nothing but the
// destructor changes anything while "/Config/SceneSkip" is 1.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprite_anime.h"

class CAppTask;
class CEmoteCharSprite;
class EmoteManager;

class EmoteFace {
 public:
  static constexpr int32_t kOrder = 37;
  static constexpr int32_t kPreviousOrder = 36;
  static constexpr int32_t kX = -542;
  static constexpr int32_t kY = 400;
  static constexpr float kScale = 0.35f;
  static constexpr int32_t kFrames = 16;

  // The device comes from the manager when a face is shown; the faces' tasks join the task list
  // (null: the running application's).
  explicit EmoteFace(EmoteManager* manager, CAppTask* tasks = nullptr);
  // Release.
  ~EmoteFace();
  EmoteFace(const EmoteFace&) = delete;
  EmoteFace& operator=(const EmoteFace&) = delete;

  // Shows the files: other files than the current face's turn the current face into the previous
  // one, fading out; the face is set up hidden (FadeIn or Appear show it).
  void Show(const std::vector<std::string>& files);
  void FadeIn();
  void Appear();
  void FadeOut();
  void Hide();
  // Plays the fades to their end (blocking, not skippable), then RemovePrevious.
  void Finish();
  // Without waiting: empties the animation's sprite list and deletes the previous face, for a
  // caller on the task thread, whose passes a blocking play would wait for. Whatever steps the
  // faces still have stay on them.
  void RemovePrevious();
  bool HasSameFiles(const std::vector<std::string>& files);
  void StopLipSync();
  void FinishDeviceReset();
  void Release();

  CEmoteCharSprite* GetCurrent() { return current_.get(); }
  CEmoteCharSprite* GetPrevious() { return previous_.get(); }
  CSpriteAnime& GetAnimation() { return animation_; }

 private:
  // Takes the face off the animation and deletes it.
  void DeleteFace(std::unique_ptr<CEmoteCharSprite> face);
  void ClearAnimationSprites();

  EmoteManager* manager_;  // not owned
  CAppTask* tasks_;        // not owned
  std::unique_ptr<CEmoteCharSprite> current_;
  std::unique_ptr<CEmoteCharSprite> previous_;
  CSpriteAnime animation_;
};
