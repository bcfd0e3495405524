/*
 * Plays a parsed sequence of timed records against the stage, the screen layers and the message
 * window's face, and writes what they leave behind into the save data. Start reads the file and
 * starts the enabled records, OnMessageOpen sets the clock and joins the task list, and Execute
 * then pushes due records towards their end. OnMessageUpdate and Finish skip the waiting and walk
 * each chain to its end in one pass. All of these share entries_, so the main-thread calls leave
 * the task list before they change it.
 */
#include "meswnd/face_voice.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/text_util.h"
#include "graphics/sprite.h"
#include "graphics/sprite_layer.h"
#include "meswnd/drawing_lock.h"
#include "meswnd/screen_layers.h"
#include "platform/critical_section.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/save_data.h"
#include "script/screen_document.h"

namespace {

using face_voice::Problem;
using face_voice::Record;

// Why a file was refused, for the script error that names it.
std::string Describe(const Problem& problem) {
  // The number passed to Format is the record field for every text: the count for kCountTooLarge,
  // the record's number in the others that have a %zu. Texts without a placeholder leave the
  // argument unused. A text added here may therefore hold one %zu at most and no other
  // placeholder.
  const char* text = "";
  switch (problem.what) {
    case Problem::kTooLarge:
      text = "ファイルが大きすぎます";
      break;
    case Problem::kNoCount:
      text = "レコード数がありません";
      break;
    case Problem::kCountTooLarge:
      text = "レコード数 (%zu) がファイルの大きさを超えています";
      break;
    case Problem::kTruncated:
      text = "レコード %zu が途中で切れています";
      break;
    case Problem::kUnterminatedName:
      text = "レコード %zu の名前に終端がありません";
      break;
    case Problem::kBadItemCount:
      text = "レコード %zu の項目数が範囲外です";
      break;
    case Problem::kBadPosition:
      text = "レコード %zu の立ち位置が範囲外です";
      break;
    case Problem::kBadNext:
      text = "レコード %zu の次のレコードの番号が範囲外です";
      break;
    case Problem::kChainLoop:
      text = "レコード %zu から続くレコードが元に戻ります";
      break;
    case Problem::kTrailingBytes:
      text = "最後のレコードの後に余分なデータがあります";
      break;
  }
  return Format(platform::Sjis(text).c_str(), problem.record);
}

SaveDataRecord MakeRecord(uint16_t group, uint16_t index, ScriptValues values) {
  SaveDataRecord record;
  record.group = group;
  record.index = index;
  record.values = std::move(values);
  return record;
}

}  // namespace

// layers_ is built from the member context_, not from the parameter, so context_ has to stay
// declared before layers_ in the class: members are initialised in the order of declaration.
CFaceVoice::CFaceVoice(const ScreenContext& context, ScreenLayerState& layerState)
    : context_(context), layers_(context_, layerState) {}

// The list is handed a plain pointer to this player, which must not stay there after the object is
// gone.
CFaceVoice::~CFaceVoice() { TakeOffTaskList(); }

// The list is chosen before a message opens. TaskList() is asked anew at each join and each
// removal, so changing tasks_ between the two would take the player off a list it never joined and
// leave it on the old one.
int CFaceVoice::Init(CAppTask* tasks) {
  tasks_ = tasks;
  return 1;
}

CAppTask* CFaceVoice::TaskList() const { return tasks_ ? tasks_ : Host().GetTaskList(); }

void CFaceVoice::TakeOffTaskList() {
  if (CAppTask* tasks = TaskList()) tasks->RemoveTask(this);
}

std::vector<CFaceVoice::EntryState> CFaceVoice::GetEntries() const {
  std::vector<EntryState> states;
  for (const Entry& entry : entries_) states.push_back({entry.record.enabled, entry.started, entry.state});
  return states;
}

// Drops the records without settling or saving them; Finish does that first when their final state
// matters. name_ is left alone, so GetName still gives the last sequence loaded, and IsLoaded
// tells whether it is still there.
void CFaceVoice::Unload() {
  entries_.clear();
  loaded_ = false;
  appliedAtOnce_ = false;
}

// --- Lifecycle ---------------------------------------------------------------------------------

void CFaceVoice::Start(const std::string& name) {
  // The task may be running the old records on the task thread: it leaves the list first.
  TakeOffTaskList();
  Unload();
  IScreenDocument* document = context_.document;
  CArchiveManager* data = document ? document->GetDataArchive() : nullptr;
  // Without a document or its data archive the player stays unloaded, and the later calls that
  // check loaded_ return at once.
  if (!data) return;

  std::vector<uint8_t> bytes;
  Problem problem;
  bool tooLarge = false;
  try {
    data->OpenFile(name);
    const uint32_t size = data->GetSize();
    // The size is checked before the buffer is allocated, so an oversized file costs no memory. A
    // file of exactly kMaxFileBytes is still read.
    tooLarge = size > face_voice::kMaxFileBytes;
    if (!tooLarge && size > 0) {
      bytes.resize(size);
      // A failed read is treated like an empty file: the zero-filled buffer is dropped, so the
      // parser never takes its zeros for records.
      if (data->Read(bytes.data()) == 0) bytes.clear();
    }
    data->CloseFile();
  } catch (const CString& missing) {
    // The archive is closed on this path too, because the throw skipped the CloseFile above.
    // Nothing has been loaded yet, so returning leaves the player unloaded.
    data->CloseFile();
    Host().ShowScriptError(missing.GetText());
    return;
  }
  std::optional<std::vector<Record>> records;
  if (tooLarge) {
    problem = Problem{Problem::kTooLarge, 0};
  } else {
    records = face_voice::ParseSequence(bytes, &problem);
  }
  // No value means the parser refused the file and filled in the problem; a value with an empty
  // list is a valid file and raises no error.
  if (!records) {
    Host().ShowScriptError(Format(platform::Sjis("表情ファイル %s を読めません。\n%s").c_str(),
                                  platform::DisplayPath(name).c_str(), Describe(problem).c_str()));
    return;
  }
  if (records->empty()) return;  // a sequence of no records loads nothing
  // From here until Unload the vector keeps its size. The steps rely on that: they hold references
  // to an entry while they start or change another one.
  for (Record& record : *records) entries_.push_back(Entry{std::move(record)});
  name_ = name;
  loaded_ = true;
  ApplyStartRecords();
}

void CFaceVoice::Stop() {
  TakeOffTaskList();
  Unload();
}

// Puts the enabled records on the screen at load time, before any message opens. Their time does
// not matter yet: it only decides when the due step may run. Records that are not enabled wait for
// a predecessor to start them.
void CFaceVoice::ApplyStartRecords() {
  for (Entry& entry : entries_) entry.state = kPending;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].record.enabled != 0) StartStep(i);
  }
}

void CFaceVoice::OnMessageOpen() {
  if (!loaded_) return;
  TakeOffTaskList();
  // Gives a second chance to enabled records that could not start at load, such as a window face
  // that was still in its steps. Records already started are left alone, so nothing is shown
  // twice.
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].record.enabled != 0 && entries_[i].started == 0) StartStep(i);
  }
  // The clock is set before the task joins the list; the other way round a first run could measure
  // against the previous message's start and find records due too early.
  clockStart_ = Host().GetTime();
  appliedAtOnce_ = false;
  if (CAppTask* tasks = TaskList()) tasks->AddTask(this);
}

void CFaceVoice::Execute() {
  if (!loaded_) return;
  // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFFF0 and a time of
  // 0x10 give 0x20, that is 32.
  const uint32_t elapsed = Host().GetTime() - clockStart_;
  bool changed = false;
  // A record enabled by a hand-over is met in the same run when its index is higher, and on the
  // next run when it is lower. If record 2 hands over to 5 and the time of 5 has passed, 5 takes
  // its first due step at once; a hand-over to 0 waits one run.
  for (size_t i = 0; i < entries_.size(); ++i) {
    const Entry& entry = entries_[i];
    if (entry.record.enabled == 0 || entry.state == kDone || elapsed < entry.record.time) continue;
    DueStep(i);
    changed = true;
  }
  if (changed) SetChanged();
  // With every enabled record done nothing is left to time: the task stops waking the thread.
  const bool pending = std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) {
    return entry.record.enabled != 0 && entry.state != kDone;
  });
  if (!pending) TakeOffTaskList();
}

void CFaceVoice::OnMessageUpdate() {
  // The window asks on every frame while the unplayed voice's state stands; once is all it takes.
  if (!loaded_ || appliedAtOnce_) return;
  appliedAtOnce_ = true;
  TakeOffTaskList();
  // One set of marks serves the whole pass. If records 0 and 3 are both enabled and 0 leads to 3,
  // the walk from 0 completes 3, and the later turn of 3 finds its mark and does nothing.
  std::vector<bool> completed(entries_.size(), false);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].record.enabled != 0) CompleteStep(i, Completion::kImmediate, completed);
  }
  if (Host().IsDrawingReady()) Host().Redraw();
}

// Ends the sequence for good, where OnMessageUpdate keeps the records loaded. It may follow
// OnMessageUpdate: that pass leaves the enabled flags as they are, so this one sets out from the
// same records. The records are needed up to the end of the walk, so Unload comes last.
void CFaceVoice::Finish() {
  if (!loaded_) return;
  TakeOffTaskList();
  std::vector<bool> completed(entries_.size(), false);
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].record.enabled != 0) CompleteStep(i, Completion::kFinal, completed);
  }
  if (Host().IsDrawingReady()) Host().Redraw();
  TakeOffTaskList();
  Unload();
}

// --- Steps -------------------------------------------------------------------------------------

void CFaceVoice::StartStep(size_t index) {
  // Starting only puts the record's picture or character up. It leaves the state untouched and
  // never hands over, so a chain goes on only through DueStep or CompleteStep.
  Entry& entry = entries_[index];
  DrawingLock lock(Host());
  switch (entry.record.kind) {
    case face_voice::kStandingCharacter:
      StartCharacter(entry);
      break;
    case face_voice::kScreenLayers:
      StartScreenLayers(entry);
      break;
    case face_voice::kEmoteCharacter:
      StartEmoteCharacter(entry);
      break;
    case face_voice::kWindowFace:
      // A new face waits while the face is still in the middle of its steps.
      if (!StartWindowFace(entry)) return;
      break;
    case face_voice::kPictures:
      break;
    default:
      return;  // kinds beyond 4 do nothing
  }
  entry.started = 1;
}

void CFaceVoice::DueStep(size_t index) {
  Entry& entry = entries_[index];
  DrawingLock lock(Host());
  switch (entry.record.kind) {
    case face_voice::kStandingCharacter: {
      // Done is assumed first and taken back only while the sprite still animates. With no sprite
      // at the position the record is therefore done on its first due run and the chain does not
      // get stuck.
      entry.state = kDone;
      CSprite* sprite = CharacterSprite(entry.record);
      if (sprite) sprite->Update();
      if (sprite && sprite->IsAnimating()) {
        entry.state = kPending;  // advanced again on the next run
        return;
      }
      Chain(index);
      return;
    }
    case face_voice::kScreenLayers: {
      // The state doubles as the alpha. Eleven runs bring it to 242, and the twelfth would give
      // 264, which is held to 255, the value that also means done.
      entry.state = std::min(entry.state + kFadeStep, kDone);
      CSpriteLayer* transition = layers_.FindLayer(CScreenLayers::kTransitionLayer);
      if (transition) {
        transition->SetAlpha(static_cast<int32_t>(entry.state));
        transition->SetVisible(1);
      }
      if (entry.state < kDone) return;
      // The copy comes before the layer is hidden, so the picture is already on the screen when
      // the layer that showed it goes.
      layers_.CopyTransitionToScreen();
      if (transition) transition->SetVisible(0);
      Chain(index);
      return;
    }
    case face_voice::kEmoteCharacter:
    case face_voice::kWindowFace: {
      // Called on every due run but acts only on the first, as setUp guards it. It has to come
      // before the steps are advanced, because it restarts them.
      SetUpEmote(entry);
      entry.state = kDone;
      // Without a character there are no steps: the record's animation has ended.
      if (UpdateEmoteSteps(entry.record)) {
        entry.state = kPending;
        return;
      }
      Chain(index);
      return;
    }
    case face_voice::kPictures:
      entry.state = kDone;
      Chain(index);
      return;
    default:
      entry.state = kDone;
      return;
  }
}

void CFaceVoice::Chain(size_t index) {
  // The last record of a chain is neither settled nor saved here. It stays enabled with its state
  // done, and Finish saves it.
  if (!HasNext(index)) return;
  const Record& record = entries_[index].record;
  // An animated character's record settles after its successor started, unless it asks to settle
  // first; a screen-layer record has put its picture on the screen already.
  const bool emote = record.kind == face_voice::kEmoteCharacter || record.kind == face_voice::kWindowFace;
  const bool settleLater = emote && record.emote.chainMode != face_voice::kSettleFirst;
  if (record.kind != face_voice::kScreenLayers && !settleLater) FinishAnimation(index);
  // Saved before the successor starts, so that when both write the same groups the successor's
  // later save is the one that stays.
  SaveStep(index);
  entries_[index].record.enabled = 0;
  entries_[Next(index)].record.enabled = 1;
  StartStep(Next(index));
  if (!settleLater) return;
  if (record.kind == face_voice::kEmoteCharacter && record.emote.chainMode == face_voice::kFaceTakesLipSync) {
    // The lip sync is taken over before FinishAnimation, which ends the character's steps and
    // removes hidden characters from the stage.
    if (IEmoteFace* face = WindowFace()) face->TakeLipSyncOf(record.emote.id);
  }
  FinishAnimation(index);
}

// Brings an animation to its end state without waiting for its ticks. Chain calls it when the due
// step is over, CompleteStep also in the middle of an animation. Picture records and unknown kinds
// have nothing to end.
void CFaceVoice::FinishAnimation(size_t index) {
  const Record& record = entries_[index].record;
  switch (record.kind) {
    case face_voice::kStandingCharacter:
      if (CSprite* sprite = CharacterSprite(record)) sprite->FinishSteps();
      if (CGameParts* parts = context_.gameParts) {
        if (IStandingCharacters* characters = parts->GetStandingCharacters()) characters->Settle();
      }
      break;
    case face_voice::kScreenLayers: {
      layers_.CopyTransitionToScreen();
      if (CSpriteLayer* transition = layers_.FindLayer(CScreenLayers::kTransitionLayer)) {
        transition->SetVisible(0);
        // The alpha goes back to full because a fade cut short leaves it part way, for example at
        // 66 after three runs.
        transition->SetAlpha(255);
      }
      break;
    }
    case face_voice::kEmoteCharacter:
      if (IEmoteCharacters* stage = EmoteStage()) {
        stage->FinishSteps(record.emote.id);
        stage->RemoveHidden();
      }
      break;
    case face_voice::kWindowFace:
      if (IEmoteFace* face = WindowFace()) {
        face->FinishSteps();
        face->Settle();
      }
      break;
    default:
      break;
  }
}

void CFaceVoice::CompleteStep(size_t first, Completion how, std::vector<bool>& completed) {
  // Held over the whole walk, so that no half-finished chain is drawn in between. StartStep takes
  // the same lock again inside it.
  DrawingLock lock(Host());
  // Along the chain, each record once per pass: a successor two records name is not completed
  // twice, and a long chain is walked, not recursed.
  for (size_t at = first; !completed[at];) {
    completed[at] = true;
    Entry& entry = entries_[at];
    // Read once, as it decides the settling, the saving and whether the walk goes on. The enabled
    // flags are not moved along here, unlike in Chain.
    const bool hasNext = HasNext(at);
    // A record that never fell due changes its character's timelines now.
    if (entry.started != 0 &&
        (entry.record.kind == face_voice::kEmoteCharacter || entry.record.kind == face_voice::kWindowFace)) {
      SetUpEmote(entry);
    }
    // A record without a successor that is done already has reached its end in the due step.
    if (hasNext || entry.state != kDone) FinishAnimation(at);
    entry.state = kDone;
    // Without a successor the final step keeps the state the immediate step did not; with one,
    // the immediate step keeps it before handing over, and so does the final step except for a
    // screen-layer record, whose successor's picture replaces it anyway.
    const bool save =
        how == Completion::kImmediate ? hasNext : !hasNext || entry.record.kind != face_voice::kScreenLayers;
    if (save) SaveStep(at);
    if (!hasNext) break;
    at = Next(at);
    StartStep(at);
  }
}

// --- Kinds -------------------------------------------------------------------------------------

IEmoteCharacters* CFaceVoice::EmoteStage() const {
  CGameParts* parts = context_.gameParts;
  return parts ? parts->GetEmoteCharacters() : nullptr;
}

// Null when the game parts, the window or its face are absent; every caller checks for it and goes
// on without a face.
IEmoteFace* CFaceVoice::WindowFace() const {
  CGameParts* parts = context_.gameParts;
  IMesWnd* window = parts ? parts->GetMessageWindow() : nullptr;
  return window ? window->GetEmoteFace() : nullptr;
}

void CFaceVoice::StartEmoteCharacter(Entry& entry) {
  const Record& record = entry.record;
  // Cleared at each start, so that the next due or completing step sets the timelines for the
  // character now shown.
  entry.setUp = 0;
  IEmoteCharacters* stage = EmoteStage();
  if (!stage) return;
  if (record.emote.count == face_voice::kHide) {
    stage->HideCharacter(record.emote.id, kCharacterFrames);
  } else if (!stage->HasSameFiles(record.emote.id, record.files, record.emote.scale)) {
    stage->Show(record.files, record.emote.id, record.emote.scale, kCharacterFrames, 255);
  }
}

bool CFaceVoice::StartWindowFace(Entry& entry) {
  const Record& record = entry.record;
  entry.setUp = 0;
  IEmoteFace* face = WindowFace();
  // True although nothing was shown: the record counts as started, so a game without a face does
  // not keep retrying it.
  if (!face) return true;
  if (record.emote.count == face_voice::kHide) {
    face->FadeOut();
    return true;
  }
  // Only a new face has to wait. Hiding is dealt with above and goes ahead even in the middle of
  // the steps.
  if (face->HasFace() && !face->IsReady()) return false;
  if (!face->HasSameFiles(record.files)) {
    face->Show(record.files);
    face->FadeIn();
  }
  return true;
}

void CFaceVoice::SetUpEmote(Entry& entry) {
  if (entry.setUp != 0) return;
  entry.setUp = 1;
  const face_voice::EmoteSettings& wanted = entry.record.emote;
  // -1 means that the record names no value. For the sub number of a face that becomes 0, since
  // SetFace needs one. A sub number alone changes nothing: it is passed on only when the face
  // itself differs from the running one.
  const int32_t faceSub = wanted.faceSub == -1 ? 0 : wanted.faceSub;
  // Only what the record changes is set: setting a running timeline again would restart it.
  auto apply = [&](std::optional<EmoteTimelines> now, auto setFace, auto setSub, auto setPose, auto queuePose) {
    if (!now) return;
    if (wanted.face != -1 && wanted.face != now->face) setFace(wanted.face, faceSub);
    if (wanted.subTimeline != -1 && wanted.subTimeline != now->subTimeline) setSub(wanted.subTimeline);
    if (wanted.pose != -1 && wanted.pose != now->pose) setPose(wanted.pose);
    // A queued pose is not compared with the running one, so the same pose can be queued behind
    // itself.
    if (wanted.queuedPose != -1) queuePose(wanted.queuedPose);
  };
  if (entry.record.kind == face_voice::kEmoteCharacter) {
    IEmoteCharacters* stage = EmoteStage();
    if (!stage) return;
    const int32_t id = wanted.id;
    stage->RestartSteps(id);
    apply(
        stage->GetTimelines(id), [&](int32_t face, int32_t sub) { stage->SetFace(face, sub, id); },
        [&](int32_t index) { stage->SetSubTimeline(id, index); }, [&](int32_t index) { stage->SetPose(id, index); },
        [&](int32_t index) { stage->QueuePose(id, index); });
  } else {
    IEmoteFace* face = WindowFace();
    if (!face) return;
    face->RestartSteps();
    apply(
        face->GetTimelines(), [&](int32_t number, int32_t sub) { face->SetFace(number, sub); },
        [&](int32_t index) { face->SetSubTimeline(index); }, [&](int32_t index) { face->SetPose(index); },
        [&](int32_t index) { face->QueuePose(index); });
  }
}

// Meant for kinds 3 and 4 alone: whatever is not kind 3 is taken to be the window's face.
bool CFaceVoice::UpdateEmoteSteps(const Record& record) {
  if (record.kind == face_voice::kEmoteCharacter) {
    IEmoteCharacters* stage = EmoteStage();
    return stage && stage->UpdateSteps(record.emote.id);
  }
  IEmoteFace* face = WindowFace();
  return face && face->UpdateSteps();
}

CSprite* CFaceVoice::CharacterSprite(const Record& record) const {
  CGameParts* parts = context_.gameParts;
  IStandingCharacters* characters = parts ? parts->GetStandingCharacters() : nullptr;
  return characters ? characters->GetSprite(record.position) : nullptr;
}

void CFaceVoice::StartCharacter(Entry& entry) {
  const Record& record = entry.record;
  CGameParts* parts = context_.gameParts;
  IStandingCharacters* characters = parts ? parts->GetStandingCharacters() : nullptr;
  if (!characters) return;
  // The character is shown first, since the image change, the expression and the sprite below all
  // address it by its position. One that is already shown with this picture and scale is not shown
  // again, and an empty name skips its change.
  if (!characters->IsShown(record.picture, record.position, record.scale)) {
    characters->Show(record.picture, record.position, record.scale, kCharacterFrames, 255);
  }
  if (!record.changeTo.empty()) characters->ChangeImage(record.changeTo, record.position, kCharacterFrames);
  if (!record.expression.empty()) characters->SetExpression(record.expression, record.position);
  if (CSprite* sprite = characters->GetSprite(record.position)) {
    // The player advances the steps itself, one per due run, at the display-effect speed.
    sprite->SetSpeedSetting(1);
    sprite->SetStepIndex(0);
    sprite->NextStep(0);
  }
}

void CFaceVoice::StartScreenLayers(Entry& entry) {
  const Record& record = entry.record;
  CScreenLayers& layers = layers_;
  cgRegistry_.SetBasePicture(record.screenImage);
  layers.SetScreenImage(record.screenImage);
  layers.ResetLayers();
  for (const face_voice::LayerItem& item : record.items) {
    if (item.image.empty()) continue;
    // The name is registered for every item that has an image, but only an entry of 0 or more is
    // put into a layer.
    CCGRegistry::SetLayerName(item.image, item.entry);
    if (item.entry >= 0) layers.SetLayerImage(item.image, item.mode != 0 ? 1 : 0, item.entry);
  }
  const int32_t number = layers.RecomposeTarget();
  CSpriteLayer* target = layers.FindLayer(number);
  CSpriteLayer* transition = layers.FindLayer(CScreenLayers::kTransitionLayer);
  if (target) layers.Compose(target, 0, 0, CScreenLayers::kWidth, CScreenLayers::kHeight, 0, 0);
  if (number == CScreenLayers::kScreenLayer && target) {
    // Composed straight onto the covered screen: the transition layer gets the same picture, so
    // that the record's fade and its copy onto the screen keep it.
    if (transition) transition->Copy(0, 0, CScreenLayers::kWidth, CScreenLayers::kHeight, target, 0, 0, 1);
    target->Refresh();
  }
  // The fade starts from nothing: the first due run raises the alpha to 22. Until then the new
  // picture is composed but not seen.
  if (transition) transition->SetAlpha(0);
}

void CFaceVoice::SaveStep(size_t index) {
  IScreenDocument* document = context_.document;
  if (!document) return;
  CSaveData& table = document->GetSaveData();
  // Removed and written again as one: a save copying the table sees the old state or the new.
  CSectionLock hold(table.GetLock());
  const Record& record = entries_[index].record;
  switch (record.kind) {
    case face_voice::kPictures:
      SavePictures(record, table);
      break;
    case face_voice::kStandingCharacter:
      SaveCharacter(record, table);
      break;
    case face_voice::kScreenLayers:
      SaveScreenLayers(record, table);
      break;
    case face_voice::kEmoteCharacter:
      SaveEmoteCharacter(record, table);
      break;
    case face_voice::kWindowFace:
      SaveWindowFace(record, table);
      break;
    default:
      break;
  }
}

void CFaceVoice::SavePictures(const Record& record, CSaveData& table) {
  // The three pictures go to groups 90, 91 and 92, each at index 0.
  for (uint16_t k = 0; k < 3; ++k) {
    const uint16_t group = static_cast<uint16_t>(kPictureGroup + k);
    table.Remove(group, 0);
    table.Set(MakeRecord(group, 0, {CScriptValue(record.pictures[k])}));
  }
}

void CFaceVoice::SaveCharacter(const Record& record, CSaveData& table) {
  const uint16_t position = static_cast<uint16_t>(record.position);
  const std::pair<uint16_t, const std::string*> names[] = {
      {kCharacterPictureGroup, &record.picture},
      {kCharacterChangeGroup, &record.changeTo},
      {kCharacterExpressionGroup, &record.expression},
  };
  // All three names are written even when empty. Otherwise an expression saved by an earlier
  // record at this position would come back on loading together with the new picture.
  for (const auto& [group, name] : names) {
    table.Remove(group, position);
    table.Set(MakeRecord(group, position, {CScriptValue(*name)}));
  }
}

namespace {

// The file names of an animated character's record as one save record.
SaveDataRecord FilesRecord(uint16_t group, uint16_t index, const std::vector<std::string>& files) {
  ScriptValues names;
  for (const std::string& file : files) names.push_back(CScriptValue(file));
  return MakeRecord(group, index, std::move(names));
}

}  // namespace

void CFaceVoice::SaveEmoteCharacter(const Record& record, CSaveData& table) {
  const face_voice::EmoteSettings& settings = record.emote;
  // The id becomes the save index. Without this check an id of -1 would turn into 65535 in the
  // cast below.
  if (settings.id < 0 || settings.id >= static_cast<int32_t>(face_voice::kPositions)) return;
  const uint16_t id = static_cast<uint16_t>(settings.id);
  table.Remove(kEmoteFilesGroup, id);
  table.Set(FilesRecord(kEmoteFilesGroup, id, record.files));
  // The order of this list is the save format: group 34 takes the id, 35 the scale, 36 the face,
  // and so on to 41 for the chain mode. Moving an entry would make older saves restore the wrong
  // setting.
  const int32_t values[] = {settings.id,      settings.scale, settings.face,       settings.subTimeline,
                            settings.faceSub, settings.pose,  settings.queuedPose, settings.chainMode};
  for (uint16_t k = 0; k < std::size(values); ++k) {
    const uint16_t group = static_cast<uint16_t>(kEmoteSettingsGroup + k);
    table.Remove(group, id);
    table.Set(MakeRecord(group, id, {CScriptValue(values[k])}));
  }
}

void CFaceVoice::SaveWindowFace(const Record& record, CSaveData& table) {
  // Whole groups are cleared, as there is a single window face and everything about it is kept at
  // index 0. This has to come before the new values are written, since it covers their groups too.
  for (uint16_t group = kFaceFilesGroup; group <= kFaceLastGroup; ++group) table.RemoveGroup(group);
  table.Set(FilesRecord(kFaceFilesGroup, 0, record.files));
  const face_voice::EmoteSettings& settings = record.emote;
  const int32_t values[] = {settings.face, settings.subTimeline, settings.faceSub, settings.pose, settings.queuedPose};
  for (uint16_t k = 0; k < std::size(values); ++k) {
    table.Set(MakeRecord(static_cast<uint16_t>(kFaceFilesGroup + 1 + k), 0, {CScriptValue(values[k])}));
  }
}

void CFaceVoice::SaveScreenLayers(const Record& record, CSaveData& table) {
  // The screen image at index 0; each layer item that names a picture after it as {image, mode,
  // entry}, what the screen command takes to set it again.
  table.RemoveGroup(kScreenLayerGroup);
  table.Set(MakeRecord(kScreenLayerGroup, 0, {CScriptValue(record.screenImage)}));
  uint16_t index = 1;
  for (const face_voice::LayerItem& item : record.items) {
    // The index moves on only for items that are saved, so the numbers have no gaps: of three
    // items with the second one empty, the first goes to 1 and the third to 2.
    if (item.image.empty()) continue;
    SaveDataRecord saved = MakeRecord(kScreenLayerGroup, index++, {CScriptValue(item.image)});
    saved.values.push_back(CScriptValue(item.mode != 0 ? 1 : 0));
    saved.values.push_back(CScriptValue(item.entry));
    table.Set(saved);
  }
}
