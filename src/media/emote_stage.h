// The animated characters' stage as the game parts hold it: the stage manager with its device,
// seen by the message window and the expression sequences through IEmoteCharacters. It also takes the characters' part
// in the drawing object's life (the capture swap and the lost device) for as long as it lives, and the data files go
// with it when the document ends.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "media/emote_manager.h"
#include "script/emote_parts.h"

class CAppTask;
struct GamePartMakers;
class CEmoteCharSprite;

class EmoteStage final : public IEmoteCharacters {
 public:
  // The characters' tasks join the task list (null: the running application's).
  explicit EmoteStage(CAppTask* tasks = nullptr);
  // The drawing object forgets the characters before the manager releases them.
  ~EmoteStage() override;

  // The device on the drawing device; false when it cannot be made. Afterwards the drawing object
  // tells the characters of captures and of a lost device.
  bool CreateDevice(platform::IRenderDevice* renderDevice);
  EmoteManager& GetManager() { return manager_; }

  void Show(const std::vector<std::string>& files, int32_t id, int32_t scale, int32_t frames, int32_t alpha) override;
  void HideCharacter(int32_t id, int32_t frames) override;
  bool HasSameFiles(int32_t id, const std::vector<std::string>& files, int32_t scale) override;
  std::optional<EmoteTimelines> GetTimelines(int32_t id) override;
  void SetFace(int32_t face, int32_t sub, int32_t id) override;
  void SetSubTimeline(int32_t id, int32_t index) override;
  void SetPose(int32_t id, int32_t index) override;
  void QueuePose(int32_t id, int32_t index) override;
  void RestartSteps(int32_t id) override;
  bool UpdateSteps(int32_t id) override;
  void FinishSteps(int32_t id) override;
  void RemoveHidden() override;
  void StartLipSync() override;
  void StopLipSync() override;

 private:
  // Around a capture: the characters on stage and the window's face, when shown, draw into a
  // stand-by target.
  void PrepareCapture();
  void FinishCapture();

  EmoteManager manager_;
  bool faceInCapture_ = false;
};

// The running game's stage; null when the game has none.
EmoteStage* FindEmoteStage();

// Gives the game parts' makers the stage and the face (the stage made on the drawing object's
// device).
void AddEmoteParts(GamePartMakers& makers);
