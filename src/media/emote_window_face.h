// The message window's animated face as the window holds it, seen by the window and the
// expression sequences through IEmoteFace. The face itself is made when first shown, from the
// stage's device: the window is made before the stage.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/emote_face.h"
#include "script/emote_parts.h"

class CAppTask;
class CEmoteCharSprite;

class EmoteWindowFace final : public IEmoteFace {
 public:
  explicit EmoteWindowFace(CAppTask* tasks = nullptr);
  ~EmoteWindowFace() override;

  // The face, made on first use when the game has a stage; null without one.
  EmoteFace* GetFace();
  // The current face's character, null without one.
  CEmoteCharSprite* GetCurrent();

  void Appear() override;
  void Hide() override;
  void ShowAtOnce() override;
  void StartLipSync() override;
  void StopLipSync() override;
  bool HasFace() override;
  bool IsReady() override;
  bool HasSameFiles(const std::vector<std::string>& files) override;
  void Show(const std::vector<std::string>& files) override;
  void FadeIn() override;
  void FadeOut() override;
  std::optional<EmoteTimelines> GetTimelines() override;
  void SetFace(int32_t face, int32_t sub) override;
  void SetSubTimeline(int32_t index) override;
  void SetPose(int32_t index) override;
  void QueuePose(int32_t index) override;
  void RestartSteps() override;
  bool UpdateSteps() override;
  void FinishSteps() override;
  void Settle() override;
  void TakeLipSyncOf(int32_t characterId) override;
  std::vector<std::string> GetFiles() override;

 private:
  CAppTask* tasks_;
  std::unique_ptr<EmoteFace> face_;
};

// The running game's message-window face; null when the game has none.
EmoteWindowFace* FindEmoteWindowFace();
