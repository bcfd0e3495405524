// The expression sequence player: plays the records of a sequence file (face_voice_file.h) while
// one message is shown. The message window is the clock: when it opens the message the clock
// starts and the player joins the task list, and the task thread applies each enabled record when
// its time has come; when the message's voice will not be played everything is applied at once;
// when the player advances the final state of every record is applied and the sequence is gone.
//
// Each record passes through steps: start (when the sequence is loaded, or when a predecessor
// enables it), due (on the task thread, once its time has come, until its animation has ended),
// immediate and final (everything at once), and save (the state it produced goes into the save
// data, so that a save made afterwards restores it). A record whose animation ends hands over to
// its "next" record: it is disabled, the next one enabled and started.
//
//   kind 1  a standing character shown, changed or given an expression; the due step advances
//           its sprite's steps. Saved in groups 5, 6 and 7 at the stage position.
//   kind 2  the screen-layer state restored and composed into the transition layer, which fades
//           in over 12 runs (alpha 22, 44, ... 242, 255) and is copied onto the screen. Saved in
//           group 3: the screen image at index 0, then one record per layer item.
//   kind 0  pictures of a holder the game does not have: only its save step acts (groups 90-92).
//   kind 3  an animated character of the stage shown (unless it shows these files already) or
//           hidden; the due step changes the timelines the record names and advances the steps
//           of the character and of the one it replaced. Saved in group 32 (the files) and
//           groups 34-41 (the eight settings after the count) at the character's id.
//   kind 4  the same for the message window's face, which fades in or out; a new face waits,
//           not started, while the face is still in its steps. Saved in groups 90 (the files)
//           and 91-95 (face, sub timeline, face sub, pose, queued pose), 96 removed.
//   Without the game's stage or face, kinds 3 and 4 change nothing and hand over at their first
//   due run, as records whose animation has ended.
//
// Threads: Start, Stop, OnMessageOpen, OnMessageUpdate and Finish run on the main thread and take
// the task off the list before they touch the records; Execute runs on the task thread under the
// list lock and the render lock. Save data written from the task thread is written under the
// table's own lock, so that a save on the main thread never copies a half-written state.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "meswnd/face_voice_file.h"
#include "meswnd/screen_layers.h"
#include "script/cg_registry.h"
#include "script/game_parts.h"
#include "ui/screen_context.h"

class CAppTask;
class CSaveData;

class CFaceVoice final : public IFaceVoice, public IAppTask {
 public:
  // Record states: pending until done; a kind-2 record counts its fade level on the way.
  static constexpr uint32_t kPending = 0;
  static constexpr uint32_t kDone = 255;
  static constexpr uint32_t kFadeStep = 22;
  // Animation ticks of a standing character's show or change.
  static constexpr int32_t kCharacterFrames = 12;
  // Save data groups.
  static constexpr uint16_t kScreenLayerGroup = 3;
  static constexpr uint16_t kCharacterPictureGroup = 5;
  static constexpr uint16_t kCharacterChangeGroup = 6;
  static constexpr uint16_t kCharacterExpressionGroup = 7;
  static constexpr uint16_t kPictureGroup = 90;  // and the two after it
  static constexpr uint16_t kEmoteFilesGroup = 32;
  static constexpr uint16_t kEmoteSettingsGroup = 34;  // to 41
  static constexpr uint16_t kFaceFilesGroup = 90;      // then 91-95 the settings
  static constexpr uint16_t kFaceLastGroup = 96;

  // The records act on the context's document (its layers and save data), on its game parts'
  // characters and window face, and on the screen-layer state given, which outlives the player.
  CFaceVoice(const ScreenContext& context, ScreenLayerState& layerState);
  ~CFaceVoice() override;

  // The task list the player joins while a message shows (null: the host's). 1.
  int Init(CAppTask* tasks = nullptr);

  void Start(const std::string& name) override;
  void Stop() override;
  void OnMessageOpen() override;
  void OnMessageUpdate() override;
  void Finish() override;
  void Execute() override;

  bool IsLoaded() const { return loaded_; }
  const std::string& GetName() const { return name_; }

  // What a record is doing, for those who watch the player (tests).
  struct EntryState {
    uint32_t enabled;
    uint32_t started;
    uint32_t state;
  };
  std::vector<EntryState> GetEntries() const;
  const CCGRegistry& GetCGRegistry() const { return cgRegistry_; }

 private:
  struct Entry {
    face_voice::Record record;
    uint32_t setUp = 0;  // kinds 3 and 4: the E-mote steps were restarted
    uint32_t started = 0;
    uint32_t state = kPending;
  };
  enum class Completion { kImmediate, kFinal };

  CAppTask* TaskList() const;
  void TakeOffTaskList();
  void Unload();
  IScreenHost& Host() const { return *context_.host; }

  void ApplyStartRecords();
  void StartStep(size_t index);
  void DueStep(size_t index);
  // The immediate or final step of a record, and along its chain; `completed` marks the records
  // this pass has completed.
  void CompleteStep(size_t first, Completion how, std::vector<bool>& completed);
  // When a record's animation has ended in its due step: it hands over to its next record.
  void Chain(size_t index);
  void SaveStep(size_t index);
  // The record's animation brought to its end (kind 1: the character's steps and the settle;
  // kind 2: the transition layer onto the screen, hidden).
  void FinishAnimation(size_t index);
  bool HasNext(size_t index) const { return entries_[index].record.next != face_voice::kNoNext; }
  size_t Next(size_t index) const { return static_cast<size_t>(entries_[index].record.next); }

  // Kind 1's character sprite, null when there is none.
  CSprite* CharacterSprite(const face_voice::Record& record) const;
  void StartCharacter(Entry& entry);
  void StartScreenLayers(Entry& entry);
  IEmoteCharacters* EmoteStage() const;
  IEmoteFace* WindowFace() const;
  void StartEmoteCharacter(Entry& entry);
  // False when the face is not ready for a new one: the record stays not started.
  bool StartWindowFace(Entry& entry);
  // Once per record: the steps primed and the timelines the record changes set.
  void SetUpEmote(Entry& entry);
  // One tick of the record's steps; true while they still animate.
  bool UpdateEmoteSteps(const face_voice::Record& record);
  void SaveEmoteCharacter(const face_voice::Record& record, CSaveData& table);
  void SaveWindowFace(const face_voice::Record& record, CSaveData& table);
  void SaveCharacter(const face_voice::Record& record, CSaveData& table);
  void SaveScreenLayers(const face_voice::Record& record, CSaveData& table);
  void SavePictures(const face_voice::Record& record, CSaveData& table);

  ScreenContext context_;
  CScreenLayers layers_;
  // Hears of the screen pictures the records put up, as the screen-picture command's does.
  CCGRegistry cgRegistry_;
  CAppTask* tasks_ = nullptr;
  std::vector<Entry> entries_;
  std::string name_;
  uint32_t clockStart_ = 0;
  bool loaded_ = false;
  bool appliedAtOnce_ = false;  // OnMessageUpdate applied the records since the message opened
};
