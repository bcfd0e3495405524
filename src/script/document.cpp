/*
 * Builds the engine's objects, then advances the story one batch at a time: Step serves the
 * waiting requests, runs the current script and turns the control codes thrown out of the engine
 * into changes of the script stack. The map owned_ owns the scripts put on that stack, while
 * current_, loaded_, resident_ and returns_ hold plain pointers to them. Saving writes loaded_
 * into a table group; restoring opens those scripts again in the same order, and the restore label
 * is jumped to in a separate call. Code blocks run nested on the same engine, outside these lists.
 * Create must come before scripts are run.
 */
#include "script/document.h"

#include <algorithm>
#include <map>
#include <new>

#include "frame/archive_file.h"
#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/game_archives.h"
#include "frame/scope_exit.h"
#include "frame/screen_sizes.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "frame/xml_document.h"
#include "graphics/fade_sprite.h"
#include "graphics/glyph_font.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "script/game_parts.h"
#include "script/script.h"
#include "script/script_labels.h"
#include "script/text_run.h"

namespace {

// A function-local static is built on first use, so a subsystem can register its parts even during
// static initialisation.
DocumentParts& Parts() {
  static DocumentParts parts;
  return parts;
}

constexpr int32_t kLastAnimeNumber = 65534;

// System values the document starts with.
constexpr struct {
  size_t number;
  int32_t value;
} kInitialSystemValues[] = {{CScriptFlags::kStatus, 87},
                            {CScriptFlags::kGlyphHeight, 0xFFFFFF},
                            {CScriptFlags::kEdgeColour, 0},
                            {CScriptFlags::kNumberFormat, 1}};

// The test seam for failed allocations: the nth object the creation makes fails (0: none).
int g_failingObject = 0;
// Counts the objects made since the last SetDocumentCreateFault. With the fault at 8, Create fails
// at the layer file: flags, two save tables, choice store and events are 1 to 5, the two fonts 6
// and 7.
int g_objectsMade = 0;

// The count moves only for objects really made, and it starts at 1, so a fault number of 0 matches
// none.
bool Allocated(bool made) { return made && ++g_objectsMade != g_failingObject; }

// The non-throwing new turns a lack of memory for the object into the CExecException that carries
// the step's own message. When the fault fires, the object exists already and is freed by the
// pointer as the exception leaves.
template <typename T>
std::unique_ptr<T> Make(const char* failureUtf8) {
  std::unique_ptr<T> made(new (std::nothrow) T());
  if (!Allocated(made != nullptr)) throw CExecException(platform::Sjis(failureUtf8));
  return made;
}

// A code block as a script: no restore points, no choice targets.
std::vector<uint8_t> AsScriptFile(const std::vector<uint8_t>& code) {
  // The zero-filled first eight bytes are the part that declares neither list. A 20-byte block
  // gives a 28-byte file whose code starts at offset 8.
  std::vector<uint8_t> file(8 + code.size(), 0);
  std::copy(code.begin(), code.end(), file.begin() + 8);
  return file;
}

}  // namespace

void SetDocumentParts(DocumentParts parts) { Parts() = std::move(parts); }

void SetDocumentCreateFault(int object) {
  g_failingObject = object;
  g_objectsMade = 0;
}

// Registering in the constructor lets code reached from Create find the document already, although
// its stores and engine stay null until Create makes them.
CTalvirDoc::CTalvirDoc() { SetScriptDocument(this); }

CTalvirDoc::~CTalvirDoc() {
  // A save data that still waits for its flag file is what the script saved last: keep it.
  slotSaves_.CommitPending();
  DeleteGameParts();
  if (partsMade_ && Parts().destroy) Parts().destroy();
  // Scripts first: the engine's function registry points into them.
  current_ = nullptr;
  // The plain pointers are dropped before owned_ destroys the scripts they refer to.
  returns_.clear();
  loaded_.clear();
  resident_.clear();
  owned_.clear();
  engine_.reset();
  events_.reset();
  animes_.clear();
  spriteLayers_.clear();
  captureLayer_.reset();
  screenLayer_.reset();
  effectSprite_.reset();
  for (auto& font : fonts_) font.reset();
  // Another document may have registered itself since; its registration is left alone.
  if (GetScriptDocument() == this) SetScriptDocument(nullptr);
}

// The order carries dependencies: the flags exist before their system values are set, the data
// archive before it is handed on for patterns, and the engine before the game parts and the first
// script. If a step throws, what was already made stays in the members for the destructor. No
// script instruction runs here; the first Step does that.
void CTalvirDoc::Create() {
  if (Parts().startSound) Parts().startSound();
  flags_ = Make<CScriptFlags>("フラグの作成に失敗しました");
  saveData_ = Make<CSaveData>("セーブデータの作成に失敗しました");
  savePointData_ = Make<CSaveData>("セーブデータの作成に失敗しました");
  choiceSave_ = Make<CChoiceSave>("選択肢保存の作成に失敗しました");
  events_ = Make<CEventManager>("イベントマネージャーの作成に失敗しました");
  {
    // The update archive is optional: one that does not open is simply not there.
    auto update = std::make_unique<CArchiveFile>();
    if (update->OpenArchive(GetUpdateArchiveName(), 0, 0)) updateArchive_ = std::move(update);
  }
  for (auto& font : fonts_) {
    font = Make<CGlyphFont>("フォントの作成に失敗しました");
    font->Create(GetFontFace());
  }
  layerFile_.reset(new (std::nothrow) CSpriteLayerFile(GetLayerArchiveName()));
  if (!Allocated(layerFile_ != nullptr)) throw CExecException(platform::Sjis("Sprite Archive の作成に失敗しました"));
  effectSprite_ = Make<CFadeSprite>("演出スプライトの作成に失敗しました");
  effectSprite_->Create(0);
  const ScreenSize screen = GetOriginalScreenSize();
  screenLayer_.reset(CreateSpriteLayer(0));
  captureLayer_.reset(CreateSpriteLayer(1));
  if (!screenLayer_ || !captureLayer_) throw CExecException(platform::Sjis("スプライトレイヤーの作成に失敗しました"));
  screenLayer_->Create(0, 0, screen.width, screen.height, CSprite::kNoPriority);
  captureLayer_->Create(0, 0, screen.width, screen.height, CSprite::kNoPriority);
  if (Parts().createMoviePlayer) Parts().createMoviePlayer();
  for (const auto& initial : kInitialSystemValues) flags_->systemValues[initial.number] = CScriptValue(initial.value);
  CXMLDocument* fileInfo = GetApp() ? GetApp()->GetGameFileInfo() : nullptr;
  // Encoding is the assumption: without an application, without game file information or without
  // the entry, the archive opens as encoded. Only an entry with a value other than 1 turns it off.
  const bool encoded = !fileInfo || fileInfo->GetInt("/GameFile/DataArchive/Encode", 1) == 1;
  dataArchive_.reset(new (std::nothrow) CArchiveManager(GetDataArchiveName(), encoded ? 1 : 0, 1));
  if (!Allocated(dataArchive_ != nullptr)) throw CExecException(platform::Sjis("Data Archive の作成に失敗しました"));
  SetPatternArchive(dataArchive_.get());
  engine_ = Make<CScriptEngine>("スクリプトオブジェクトの作成に失敗しました");
  engine_->Init();
  // Set before CreateParts, so that when it throws the destructor still calls the destroy part.
  partsMade_ = true;
  GetGameParts()->CreateParts();
  CWinApp* app = GetApp();
  if (app && app->GetPreviewStart()) {
    StartPreview(*app->GetPreviewStart());
  } else {
    SetMainScript(LoadScript(GetStartUpScriptName()));
  }
}

// Script and label are checked before any script becomes current, so a wrong preview argument
// fails during Create with a message naming it, not later as a script error.
void CTalvirDoc::StartPreview(const PreviewStart& preview) {
  std::unique_ptr<CScript> scene;
  try {
    scene = LoadScript(preview.script);
  } catch (const CString&) {
    throw CExecException("Preview start: the script archive has no script " + preview.script);
  }
  const std::map<std::string, uint32_t> labels = ReadScriptLabels(preview.script);
  const auto label = labels.find(preview.label);
  if (label == labels.end()) {
    throw CExecException("Preview start: " + preview.script + " has no label " + preview.label);
  }
  if (!scene->SetPos(label->second)) {
    throw CExecException(Format("Preview start: the label %s lies past the end of %s (position %u)",
                                preview.label.c_str(), preview.script.c_str(), label->second));
  }
  const std::string startName = GetStartUpScriptName();
  const std::map<std::string, uint32_t> startLabels = ReadScriptLabels(startName);
  const auto setUpEnd = startLabels.find("preview");
  // With no set-up to run first, the scene becomes the main script at once, already standing at
  // its label.
  if (setUpEnd == startLabels.end()) {
    SetMainScript(std::move(scene));
    return;
  }
  std::unique_ptr<CScript> start = LoadScript(startName);
  if (!start->PlaceStop(setUpEnd->second)) {
    throw CExecException(Format("Preview start: the label preview lies past the end of %s (position %u)",
                                startName.c_str(), setUpEnd->second));
  }
  // The scene waits outside the script lists while the set-up runs. Reaching the placed stop ends
  // the start-up script, and Step then lets EnterPreviewScene swap the scene in.
  previewScene_ = std::move(scene);
  SetMainScript(std::move(start));
}

// The placed stop tells the end of the set-up from an ordinary end: a script called during the
// set-up has no such stop and returns to its caller as usual. Moving previewScene_ out empties it,
// so the swap happens once.
bool CTalvirDoc::EnterPreviewScene() {
  if (!previewScene_ || !current_ || !current_->IsAtPlacedStop()) return false;
  SetMainScript(std::move(previewScene_));
  // As a script opened by library 21 function 0: nothing of the old script's values is left.
  while (engine_->GetStackSize() > 0) engine_->Pop();
  return true;
}

bool CTalvirDoc::TestSystemFlags(uint32_t bits) { return flags_ && flags_->TestStatus(bits); }

// --- Steps -------------------------------------------------------------------------------------

int CTalvirDoc::Step() {
  if (!engine_) return 0;
  // The requests are served inside the step's catch: a confirmed quit or return to the title ends
  // with a control code as a script does.
  try {
    if (events_) events_->Process();
    // Requests were served even without a script; with none left to run, the program ends.
    if (!current_) return 0;
    engine_->Run(current_, kInstructionsPerStep);
  } catch (const tagDOCUMENT_CODE& code) {
    switch (code.code) {
      case tagDOCUMENT_CODE::kEndProgram:
        return 0;
      case tagDOCUMENT_CODE::kReturnFromFunction:
        // A function's local frame goes together with its call, so that GetLocalFrame gives the
        // caller's frame again when EndScript resumes it.
        if (!frames_.empty()) frames_.pop_back();
        return EndScript();
      case tagDOCUMENT_CODE::kEndScript:
        // Tried before EndScript, because the start-up script has no caller and its end would
        // otherwise end the program.
        if (EnterPreviewScene()) return 1;
        return EndScript();
      case tagDOCUMENT_CODE::kRestoreScriptStack:
        RestoreScriptStack();
        return 1;
      case tagDOCUMENT_CODE::kNewMainScript:  // it is current already
      default:
        return 1;
    }
  } catch (const CString& failure) {
    // A member the archive does not hold (a script, a picture, a sound): the script goes on.
    ShowScriptError(failure.GetText());
  }
  return 1;
}

// Loops here until the script ends, one instruction at a time, with its own wait turns because the
// main loop does not get control back meanwhile. A false from PumpWaitTurn abandons the script
// unfinished. Only the end-of-script code stops here; other codes and failures pass on to the
// caller.
void CTalvirDoc::RunScriptToEnd(CScript* script) {
  for (;;) {
    if (!PumpWaitTurn(AppRequests::kLeave)) return;
    if (events_) events_->Process();
    try {
      engine_->Step(script);
    } catch (const tagDOCUMENT_CODE& code) {
      if (code.code == tagDOCUMENT_CODE::kEndScript) return;
      throw;
    }
  }
}

// --- The script stack --------------------------------------------------------------------------

std::unique_ptr<CScript> CTalvirDoc::LoadScript(const std::string& name) {
  std::unique_ptr<CScript> script(new (std::nothrow) CScript());
  if (!script) throw CExecException(platform::Sjis("スクリプトオブジェクトの作成に失敗しました"));
  // A failing load throws before the script enters any list, and the pointer frees it.
  script->Load(name);
  return script;
}

// From here on owned_ is the only owner: erasing the entry destroys the script, so the returned
// pointer is good only as long as the entry stays.
CScript* CTalvirDoc::Keep(std::unique_ptr<CScript> script) {
  CScript* raw = script.get();
  owned_[raw] = std::move(script);
  return raw;
}

void CTalvirDoc::Forget(CScript* script) {
  // A script still waiting on the return stack (a function of the caller's own script) stays.
  for (const auto& [position, caller] : returns_) {
    if (caller == script) return;
  }
  // A script that called a function of its own is current again when the inner call ends, and must
  // survive it.
  if (script == current_) return;
  // The function registry points into the script, so its entries go before the script does.
  engine_->ForgetFunctionsOf(script);
  owned_.erase(script);
}

void CTalvirDoc::DeleteLoadedScripts() {
  std::vector<CScript*> kept;
  for (CScript* script : loaded_) {
    if (script->IsResident()) {
      kept.push_back(script);
    } else if (script != current_) {
      engine_->ForgetFunctionsOf(script);
      owned_.erase(script);
    }
  }
  loaded_ = kept;
}

void CTalvirDoc::SetMainScript(std::unique_ptr<CScript> script) {
  returns_.clear();
  // Cleared first, because DeleteLoadedScripts spares whichever script is current.
  current_ = nullptr;
  DeleteLoadedScripts();
  current_ = Keep(std::move(script));
  flags_->name = current_->GetName();
  loaded_.push_back(current_);
}

bool CTalvirDoc::CallScript(CScript* script) {
  if (!script) return false;
  if (returns_.size() >= kMaxCallDepth) {
    ReportCallDepth();
    return false;
  }
  // The position is saved before SetPos(0): when a script calls a function of its own, caller and
  // callee are one object and the reset would wipe out the place to return to.
  if (current_) returns_.emplace_back(current_->GetPos(), current_);
  current_ = script;
  script->SetPos(0);
  // Resident scripts stay out of loaded_ and therefore out of saved script stacks. EndScript makes
  // the same test before it pops, which keeps the two in step.
  if (!script->IsResident()) {
    flags_->name = script->GetName();
    loaded_.push_back(script);
  }
  return true;
}

bool CTalvirDoc::CallScriptOwned(std::unique_ptr<CScript> script) {
  // Tested before Keep, so that a refused script dies with its pointer instead of staying in
  // owned_ with nobody to remove it.
  if (returns_.size() >= kMaxCallDepth) {
    ReportCallDepth();
    return false;
  }
  return CallScript(Keep(std::move(script)));
}

CScript* CTalvirDoc::AddResidentScript(std::unique_ptr<CScript> script) {
  // Only the destructor empties resident_, so the count grows for the life of the document. A
  // refused script is freed on return.
  if (resident_.size() >= kMaxResidentScripts) {
    ShowScriptError(Format(platform::Sjis("常駐スクリプトの数が上限 (%u) を超えています").c_str(),
                           static_cast<uint32_t>(kMaxResidentScripts)));
    return nullptr;
  }
  script->SetResident();
  CScript* raw = Keep(std::move(script));
  resident_.push_back(raw);
  return raw;
}

int CTalvirDoc::EndScript() {
  CScript* ended = current_;
  if (ended && !ended->IsResident() && !loaded_.empty()) loaded_.pop_back();
  if (returns_.empty()) {
    current_ = nullptr;
    if (ended && !ended->IsResident()) Forget(ended);
    return 0;
  }
  // A copy, since pop_back destroys the entry.
  const auto [position, caller] = returns_.back();
  returns_.pop_back();
  current_ = caller;
  caller->SetPos(position);
  // Done only once the caller is current and off the return stack, because Forget decides by these
  // two whether the script is still in use.
  if (ended && !ended->IsResident()) Forget(ended);
  return 1;
}

// The load comes first: when it throws, the old main script and its stack are still whole.
void CTalvirDoc::OpenCurrentScript(const std::string& name) { SetMainScript(LoadScript(name)); }

void CTalvirDoc::StoreScriptStack(CSaveData& table) {
  // Records of a deeper, older stack would otherwise remain behind the new ones and be restored as
  // part of it.
  table.RemoveGroup(CSaveData::kScriptStackGroup);
  for (size_t i = 0; i < loaded_.size(); ++i) {
    const bool last = i + 1 == loaded_.size();
    SaveDataRecord record;
    record.index = static_cast<uint16_t>(i);
    record.group = CSaveData::kScriptStackGroup;
    record.values.emplace_back(loaded_[i]->GetName());
    // Callers store the position to resume at, the innermost script its restore label. With A at
    // position 120 calling B and restore label 3, the records are (A, 120, 0) and (B, 3, 1).
    record.values.emplace_back(last ? flags_->systemValues[CScriptFlags::kRestoreLabel].integer
                                    : static_cast<int32_t>(loaded_[i]->GetPos()));
    record.values.emplace_back(last ? 1 : 0);
    table.Set(record);
  }
}

void CTalvirDoc::RestoreScriptStack() {
  // The records run from index 0 up to the first one missing. A save holding more than a script
  // can call is refused whole, before anything changes: the stack it names was never the engine's.
  size_t depth = 0;
  // 257 records are the most allowed: one main script and 256 calls, which leaves 256 callers on
  // the return stack. The loop counts at most one further, to 258, enough to know that the save is
  // too deep.
  while (depth <= kMaxCallDepth + 1 && saveData_->Find(CSaveData::kScriptStackGroup, static_cast<uint16_t>(depth))) {
    ++depth;
  }
  if (depth > kMaxCallDepth + 1) {
    ReportCallDepth();
    return;
  }
  for (size_t i = 0; i < depth; ++i) {
    ScriptValues values;  // a copy: the table may change under the loads
    {
      // The lock covers only the lookup and the copy, so it is not held while scripts load.
      CSectionLock hold(saveData_->GetLock());
      const SaveDataRecord* record = saveData_->Find(CSaveData::kScriptStackGroup, static_cast<uint16_t>(i));
      if (!record || record->values.size() < 3) return;
      values = record->values;
    }
    std::unique_ptr<CScript> script;
    try {
      // A script that cannot be loaded stops the restore at this depth; those opened before it
      // stay on the stack.
      script = LoadScript(values[0].text);
    } catch (const CString& failure) {
      ShowScriptError(failure.GetText());
      return;
    }
    CScript* raw = script.get();
    if (i == 0) {
      SetMainScript(std::move(script));
    } else {
      CallScriptOwned(std::move(script));
    }
    // The position has to be set before the next record is opened, as that call pushes it as the
    // return position. A record marked as innermost holds a label number instead, which
    // JumpToRestoreLabel uses later. A position outside the script is reported and the restore
    // goes on.
    if (values[2].integer == 0 && !raw->SetPos(static_cast<uint32_t>(values[1].integer))) {
      ShowScriptError(Format(platform::Sjis("保存された位置がスクリプトの外です (%d)").c_str(), values[1].integer));
    }
  }
}

void CTalvirDoc::ReportCallDepth() {
  ShowScriptError(
      Format(platform::Sjis("スクリプトの呼び出しの深さが上限 (%zu) を超えています").c_str(), kMaxCallDepth));
}

void CTalvirDoc::TakeChoiceSnapshot() {
  if (choiceSave_ && flags_ && saveData_) choiceSave_->Take(*flags_, *saveData_, *this);
}

void CTalvirDoc::JumpToRestoreLabel() {
  if (!current_) return;
  // Held for the whole loop, because the collected records are pointers into the table.
  CSectionLock hold(saveData_->GetLock());
  for (const SaveDataRecord* record : saveData_->CollectGroup(CSaveData::kScriptStackGroup)) {
    if (record->values.size() < 3 || record->values[2].integer == 0) continue;
    if (!current_->JumpLabel(static_cast<uint32_t>(record->values[1].integer))) {
      ShowScriptError(Format(platform::Sjis("復帰ラベルの番号が範囲外です (%d)").c_str(), record->values[1].integer));
    }
  }
}

// --- Measured runs -----------------------------------------------------------------------------

void CTalvirDoc::RunCodeBlock(const std::vector<uint8_t>& code) {
  // The block lives on this stack frame and enters neither owned_ nor loaded_, so it never appears
  // in a stored script stack.
  CScript block;
  block.LoadBytes(AsScriptFile(code), "Attach Script");
  // Script errors inside the block name it.
  CScript* caller = current_;
  current_ = &block;
  // Also runs when a control code or failure leaves the block; otherwise current_ would point to a
  // destroyed local.
  ScopeExit back([this, caller] { current_ = caller; });
  RunScriptToEnd(&block);
}

uint32_t CTalvirDoc::RunMeasured(const std::vector<uint8_t>& code, uint32_t statusBit) {
  const bool sceneSkip = UserSettings().IsSceneSkip();
  UserSettings().SetSceneSkip(false);
  flags_->SetStatusBits(statusBit);
  // Puts the skip setting back and clears the status bit on every way out, including an exception
  // thrown by the block.
  ScopeExit restore([this, statusBit, sceneSkip] {
    flags_->ClearStatusBits(statusBit);
    UserSettings().SetSceneSkip(sceneSkip);
  });
  measureTotal_ = 0;
  RunCodeBlock(code);
  return measureTotal_;
}

uint32_t CTalvirDoc::AttachScript(const std::vector<uint8_t>& code) {
  return RunMeasured(code, CScriptFlags::kStatusMeasure);
}

std::vector<uint32_t> CTalvirDoc::AttachScriptValues(const std::vector<uint8_t>& code) {
  // AddMeasuredBytes fills the line counts during total runs too, so leftovers of an earlier
  // AttachScript are thrown away first.
  measureCounts_.clear();
  RunMeasured(code, CScriptFlags::kStatusMeasureLines);
  return measureCounts_;
}

void CTalvirDoc::AddMeasuredBytes(uint32_t bytes) {
  // Text arriving before any BeginMeasuredLine gets a line of its own. Adding 10, beginning a
  // line, then adding 4 and 6 gives the counts 10 and 10 and the total 20.
  if (measureCounts_.empty()) measureCounts_.push_back(0);
  measureCounts_.back() += bytes;
  measureTotal_ += bytes;
}

void CTalvirDoc::DrawTextRun(TextRun& run) {
  // A target given by the caller wins over the layer number. The one found here is written into
  // the caller's run, and is null when no such layer is registered.
  if (!run.target) run.target = FindSpriteLayer(run.layerNumber);
  ::DrawTextRun(run, GetFont(0), engine_ ? engine_->LineStartFlag() : nullptr);
}

// --- Registries --------------------------------------------------------------------------------

CSpriteLayer* CTalvirDoc::FindSpriteLayer(int32_t number) {
  const auto found = spriteLayers_.find(number);
  return found == spriteLayers_.end() ? nullptr : found->second.get();
}

void CTalvirDoc::RegisterSpriteLayer(int32_t number, std::unique_ptr<CSpriteLayer> layer) {
  auto& slot = spriteLayers_[number];
  // Noted before the move, since the new layer replaces and destroys the old one either way; the
  // error only reports it afterwards.
  const bool taken = slot != nullptr;
  slot = std::move(layer);
  if (taken) {
    ShowScriptError(Format(platform::Sjis("既に%u番のスプライトレイヤーは登録されています。").c_str(),
                           static_cast<uint32_t>(number)));
  }
}

void CTalvirDoc::RemoveSpriteLayer(int32_t number) { spriteLayers_.erase(number); }

// The search starts at 0 each time, so with 0, 1 and 3 in use the result is 2. A removed number is
// handed out again, and one kept after RemoveAnime may then name a different animation.
int32_t CTalvirDoc::NewAnime() {
  for (int32_t number = 0; number <= kLastAnimeNumber; ++number) {
    if (animes_.count(number)) continue;
    animes_[number] = std::make_unique<CSpriteAnime>();
    return number;
  }
  return -1;
}

CSpriteAnime* CTalvirDoc::FindAnime(int32_t number) {
  const auto found = animes_.find(number);
  return found == animes_.end() ? nullptr : found->second.get();
}

void CTalvirDoc::RemoveAnime(int32_t number) { animes_.erase(number); }

bool CTalvirDoc::EventFlags(int32_t operation, uint32_t mask) {
  // With the range tested here, the default case below stands for operation 3 alone. Only
  // operation 2 gives a meaningful result; false from the others says nothing about success.
  if (!events_ || operation < 0 || operation >= 4) return false;
  switch (operation) {
    case 0:
      events_->Clear(mask);
      return false;
    case 1:
      events_->Set(mask);
      return false;
    case 2:
      return events_->Test(mask);
    default:
      events_->Process();
      return false;
  }
}

CTalvirDoc* GetTalvirDoc() { return dynamic_cast<CTalvirDoc*>(GetScriptDocument()); }
