// The animated characters' stage and the message window's face as journals of what they were
// asked, for the parts of the game that drive them.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "script/emote_parts.h"

// A comma goes in front of a name once something has been joined, so {"a.emo", "b.emo"} gives
// "a.emo,b.emo" and an empty list gives "".
inline std::string Join(const std::vector<std::string>& files) {
  std::string joined;
  for (const std::string& file : files) joined += (joined.empty() ? "" : ",") + file;
  return joined;
}

// The stage as a journal. The character at id 1 shows "girl.emo" at 80 % with face 2, sub
// timeline 0, pose 1; its steps animate for `stepRuns` updates after each restart.
class JournalStage : public IEmoteCharacters {
 public:
  // The journal is borrowed and must outlive this object. A stage and a face may be given the same
  // vector, which then keeps the order of calls across both.
  explicit JournalStage(std::vector<std::string>* journal) : journal_(journal) {}
  void Show(const std::vector<std::string>& files, int32_t id, int32_t scale, int32_t frames, int32_t alpha) override {
    // Files, id, scale, frames, alpha: Show({"a.emo", "b.emo"}, 2, 80, 10, 255) logs "show
    // a.emo,b.emo 2 80 10 255".
    Log("show " + Join(files) + " " + std::to_string(id) + " " + std::to_string(scale) + " " + std::to_string(frames) +
        " " + std::to_string(alpha));
  }
  void HideCharacter(int32_t id, int32_t frames) override {
    Log("hide " + std::to_string(id) + " " + std::to_string(frames));
  }
  // Questions are answered without an entry, and the answer is fixed: a logged Show does not
  // change what counts as the same files.
  bool HasSameFiles(int32_t id, const std::vector<std::string>& files, int32_t scale) override {
    return id == 1 && files == std::vector<std::string>{"girl.emo"} && scale == 80;
  }
  std::optional<EmoteTimelines> GetTimelines(int32_t id) override {
    if (id != 1) return std::nullopt;
    return EmoteTimelines{2, 0, 1};
  }
  void SetFace(int32_t face, int32_t sub, int32_t id) override {
    // The id comes last here, while the sub, pose and queue entries put it first: "face 2 0 1" is
    // face 2, sub timeline 0 of character 1.
    Log("face " + std::to_string(face) + " " + std::to_string(sub) + " " + std::to_string(id));
  }
  void SetSubTimeline(int32_t id, int32_t index) override {
    Log("sub " + std::to_string(id) + " " + std::to_string(index));
  }
  void SetPose(int32_t id, int32_t index) override { Log("pose " + std::to_string(id) + " " + std::to_string(index)); }
  void QueuePose(int32_t id, int32_t index) override {
    Log("queue " + std::to_string(id) + " " + std::to_string(index));
  }
  void RestartSteps(int32_t id) override {
    Log("restart " + std::to_string(id));
    // The count is copied here, so a new stepRuns takes effect only at the next restart. One
    // counter serves all ids.
    left_ = stepRuns;
  }
  // With stepRuns 2 the calls after a restart answer true, true, false. Before any restart the
  // answer is false.
  bool UpdateSteps(int32_t) override { return left_-- > 0; }
  // Only logs: the updates left over from the last restart are still counted down.
  void FinishSteps(int32_t id) override { Log("finish " + std::to_string(id)); }
  void RemoveHidden() override { Log("remove hidden"); }
  void StartLipSync() override { Log("lip sync"); }
  void StopLipSync() override { Log("lip sync stop"); }

  int32_t stepRuns = 0;

 private:
  void Log(const std::string& entry) { journal_->push_back(entry); }
  std::vector<std::string>* journal_;
  int32_t left_ = 0;
};

// The message window's face as a journal: it shows "old.emo" and is ready unless told otherwise.
class JournalFace : public IEmoteFace {
 public:
  // Borrowed like the stage's journal. Entries start with "face", so SetFace gives "face face 2 0"
  // here.
  explicit JournalFace(std::vector<std::string>* journal) : journal_(journal) {}
  void Appear() override { Log("face appear"); }
  void Hide() override { Log("face hide"); }
  void ShowAtOnce() override { Log("face at once"); }
  void StartLipSync() override { Log("face lip sync"); }
  void StopLipSync() override { Log("face lip sync stop"); }
  bool HasFace() override { return true; }
  bool IsReady() override { return ready; }
  bool HasSameFiles(const std::vector<std::string>& files) override {
    return files == std::vector<std::string>{"old.emo"};
  }
  void Show(const std::vector<std::string>& files) override { Log("face show " + Join(files)); }
  void FadeIn() override { Log("face fade in"); }
  void FadeOut() override { Log("face fade out"); }
  // In the stage's order: face 0, sub timeline 3, pose -1.
  std::optional<EmoteTimelines> GetTimelines() override { return EmoteTimelines{0, 3, -1}; }
  void SetFace(int32_t face, int32_t sub) override {
    Log("face face " + std::to_string(face) + " " + std::to_string(sub));
  }
  void SetSubTimeline(int32_t index) override { Log("face sub " + std::to_string(index)); }
  void SetPose(int32_t index) override { Log("face pose " + std::to_string(index)); }
  void QueuePose(int32_t index) override { Log("face queue " + std::to_string(index)); }
  void RestartSteps() override { Log("face restart"); }
  // Steps are over at once, even after RestartSteps; there is no counter as on the stage.
  bool UpdateSteps() override { return false; }
  void FinishSteps() override { Log("face finish"); }
  void Settle() override { Log("face settle"); }
  void TakeLipSyncOf(int32_t characterId) override { Log("face takes lip sync of " + std::to_string(characterId)); }
  // The same list that HasSameFiles accepts, so the two answers must change together.
  std::vector<std::string> GetFiles() override { return {"old.emo"}; }

  bool ready = true;

 private:
  void Log(const std::string& entry) { journal_->push_back(entry); }
  std::vector<std::string>* journal_;
};
