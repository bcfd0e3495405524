// The animated characters as the parts below their own subsystem reach them: the stage of up to
// four characters, one per position preset 0-3 (the character's id), which the game parts hold,
// and the message window's face. The characters' subsystem makes both (GamePartMakers); a game
// without its makers has no animated characters and its callers do without them.
//
// Everything here runs on the main thread, except the steps of the expression sequences (the
// timeline changes and the step calls), which the sequence's task runs under the task-list lock
// and the render lock.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A character's running timelines, which callers compare before they change one.
struct EmoteTimelines {
  int32_t face = 0;
  int32_t subTimeline = 0;
  int32_t pose = -1;
};

class IEmoteCharacters {
 public:
  virtual ~IEmoteCharacters() = default;

  // Shows the files at the preset at the scale (percent), fading over the frames to the alpha; the
  // same files again only re-place the character, other files replace it.
  virtual void Show(const std::vector<std::string>& files, int32_t id, int32_t scale, int32_t frames,
                    int32_t alpha) = 0;
  virtual void HideCharacter(int32_t id, int32_t frames) = 0;
  // Whether the character at the preset shows exactly these files, in this order, at this scale.
  virtual bool HasSameFiles(int32_t id, const std::vector<std::string>& files, int32_t scale) = 0;
  // None without a character at the preset.
  virtual std::optional<EmoteTimelines> GetTimelines(int32_t id) = 0;
  virtual void SetFace(int32_t face, int32_t sub, int32_t id) = 0;
  virtual void SetSubTimeline(int32_t id, int32_t index) = 0;
  virtual void SetPose(int32_t id, int32_t index) = 0;
  // The pose to start when the running one ends.
  virtual void QueuePose(int32_t id, int32_t index) = 0;

  // The sprite steps of the character and of the one it replaced: primed to play from their first
  // step; advanced one tick (true while either still animates); applied to their ends at once.
  virtual void RestartSteps(int32_t id) = 0;
  virtual bool UpdateSteps(int32_t id) = 0;
  virtual void FinishSteps(int32_t id) = 0;
  // Deletes the hidden characters and the replaced one.
  virtual void RemoveHidden() = 0;

  // Every character's prepared lip sync starts (the voice started) or stops.
  virtual void StartLipSync() = 0;
  virtual void StopLipSync() = 0;
};

// The face beside the message window's text. Nothing here changes anything while scenes are
// skipped ("/Config/SceneSkip" 1).
class IEmoteFace {
 public:
  virtual ~IEmoteFace() = default;

  // With the window's animated opening and its closing: the face shown at once when hidden, and
  // hidden at once when shown.
  virtual void Appear() = 0;
  virtual void Hide() = 0;
  // With the window's opening at once: the face's character at alpha 255, shown.
  virtual void ShowAtOnce() = 0;
  // The current and the previous face's prepared lip sync starts, or stops.
  virtual void StartLipSync() = 0;
  virtual void StopLipSync() = 0;

  // What the expression sequences do with the face.
  virtual bool HasFace() = 0;
  // False while the face is still in the middle of its steps: a new face waits.
  virtual bool IsReady() = 0;
  virtual bool HasSameFiles(const std::vector<std::string>& files) = 0;
  // Makes the face of the files (hidden), the face that showed other files fading out.
  virtual void Show(const std::vector<std::string>& files) = 0;
  virtual void FadeIn() = 0;
  virtual void FadeOut() = 0;
  // None without a face.
  virtual std::optional<EmoteTimelines> GetTimelines() = 0;
  virtual void SetFace(int32_t face, int32_t sub) = 0;
  virtual void SetSubTimeline(int32_t index) = 0;
  virtual void SetPose(int32_t index) = 0;
  virtual void QueuePose(int32_t index) = 0;
  // The steps of the current and the previous face, as IEmoteCharacters has them for a character.
  virtual void RestartSteps() = 0;
  virtual bool UpdateSteps() = 0;
  virtual void FinishSteps() = 0;
  // After the steps: the previous face is gone.
  virtual void Settle() = 0;
  // The face takes the lip-sync state of the stage's character at the preset.
  virtual void TakeLipSyncOf(int32_t characterId) = 0;
  // The current face's files (none without a face).
  virtual std::vector<std::string> GetFiles() = 0;
};
