// The document: the one object that owns the game state and steps the story. The main loop calls
// Step once per turn; a step serves the pending application requests and runs a batch of the
// current script (CScriptEngine::Run: plain stack, store, arithmetic and jump instructions up to
// the next other instruction, which runs and ends the batch). The document makes the engine's
// objects in a fixed order, keeps the current script, the scripts loaded for it and the return
// stack of script calls, catches the control codes that end or unwind scripts, stores the script
// stack into save data and restores it, runs code blocks that screens hand it (measuring their
// text), formats script errors, and keeps the registries of numbered sprite layers and animations.
//
// What the document starts from the subsystems above it (the sound device, the movie player)
// comes through DocumentParts, which those subsystems register; the game parts (game_parts.h) are
// made after the engine and deleted first.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/app_services.h"
#include "frame/event_manager.h"
#include "frame/program_arguments.h"
#include "script/choice_save.h"
#include "script/save_data.h"
#include "script/screen_document.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "script/slot_saves.h"

class CArchiveFile;
class CArchiveManager;
class CFadeSprite;
class CGlyphFont;
class CScript;
class CSpriteAnime;
class CSpriteLayer;
class CSpriteLayerFile;

// The parts of the document that higher subsystems provide; each may be empty.
struct DocumentParts {
  std::function<void()> startSound;         // the sound device, before any channel exists
  std::function<void()> createMoviePlayer;  // throws CExecException with its message on failure
  std::function<void()> destroy;            // what the two made, at the document's end
};
void SetDocumentParts(DocumentParts parts);
// Test seam: the nth object Create makes counts as not made (0: none), from the next Create on.
void SetDocumentCreateFault(int object);

class CTalvirDoc final : public IAppDocument, public IScriptDocument, public IScreenDocument {
 public:
  // The most instructions one step runs. A script looping over plain instructions alone still
  // hands the main loop its turn after some 15 microseconds (about 1.5 ns an instruction on the
  // engine's fast path), while the step's own cost is spread over enough instructions not to count.
  static constexpr uint64_t kInstructionsPerStep = 10000;
  // The most callers waiting on the return stack. Stories nest a few calls deep; the bound keeps a
  // script that calls itself, or a damaged save's script stack, from piling up loaded copies of
  // scripts until memory runs out.
  static constexpr size_t kMaxCallDepth = 256;
  // The most resident scripts. Resident scripts outlive their end and each call of one loads a
  // fresh copy; a game keeps a few libraries of functions resident, and the bound keeps a script
  // that calls one in a loop from filling memory with copies.
  static constexpr size_t kMaxResidentScripts = 256;

  CTalvirDoc();
  ~CTalvirDoc() override;

  // Makes the engine's objects in order (see document.cpp) and starts the start-up script, or
  // the author's preview start when the program's arguments asked for one (see StartPreview);
  // throws CExecException with the failing step's message.
  void Create();
  // Serves the application requests and runs a batch of the current script, at most
  // kInstructionsPerStep instructions: 1 to go on, 0 to end the program.
  int Step() override;
  bool TestSystemFlags(uint32_t bits) override;
  CEventManager* GetEventManager() override { return events_.get(); }

  // --- Scripts ---
  // The author's preview start: the game's start-up set-up, then the script at the label. The
  // set-up is the start-up script from its top up to its label "preview": when the script
  // reaches it (by running on or by a jump), the engine opens the preview script as library 21
  // function 0 opens one, at the label. A start-up script without that label is not run at all.
  // Label positions come from the scripts' label lists (script_labels.h). Throws
  // CExecException when the script, its label list or the label is missing.
  void StartPreview(const PreviewStart& preview);

  // A script loaded from the script archive (the archive's message when it has no such member).
  std::unique_ptr<CScript> LoadScript(const std::string& name);
  void SetMainScript(std::unique_ptr<CScript> script);
  // False (the script is dropped) when the call stack is full.
  bool CallScriptOwned(std::unique_ptr<CScript> script);
  // Ends the current script: 0 when it had no caller.
  int EndScript();
  void DeleteLoadedScripts();
  // A script loaded as resident: it outlives its end and is never in the loaded list.
  // Null, after a script error naming the bound, when kMaxResidentScripts are resident already.
  CScript* AddResidentScript(std::unique_ptr<CScript> script);

  // Runs a code block as a nested script while measuring its text: the bytes in all, or the
  // bytes of each line.
  uint32_t AttachScript(const std::vector<uint8_t>& code) override;
  // Runs a code block as the nested script "Attach Script" to its end, changing nothing else.
  void RunCodeBlock(const std::vector<uint8_t>& code) override;
  std::vector<uint32_t> AttachScriptValues(const std::vector<uint8_t>& code) override;

  // --- Registries ---
  CSpriteLayer* FindSpriteLayer(int32_t number) override;
  void RegisterSpriteLayer(int32_t number, std::unique_ptr<CSpriteLayer> layer);
  void RemoveSpriteLayer(int32_t number);
  // The lowest free number from 0 to 65534 with a new animation under it; -1 when all are taken.
  int32_t NewAnime();
  CSpriteAnime* FindAnime(int32_t number);
  void RemoveAnime(int32_t number);
  // 0 clears the mask's request bits, 1 sets them, 2 tests them, 3 serves the requests.
  bool EventFlags(int32_t operation, uint32_t mask);

  // --- IScriptDocument ---
  CScriptEngine& GetScriptEngine() override { return *engine_; }
  CScriptEngine* FindScriptEngine() override { return engine_.get(); }
  CScriptFlags& GetFlags() override { return *flags_; }
  CSaveData& GetSaveData() override { return *saveData_; }
  CSaveData& GetSavePointData() override { return *savePointData_; }
  CSlotSaves& GetSlotSaves() override { return slotSaves_; }
  CScript* GetCurrentScript() override { return current_; }
  bool CallScript(CScript* script) override;
  void RunScriptToEnd(CScript* script) override;
  void OpenCurrentScript(const std::string& name) override;
  void PushFrame(ScriptValues frame) override { frames_.push_back(std::move(frame)); }
  ScriptValues* GetLocalFrame() override { return frames_.empty() ? nullptr : &frames_.back(); }
  void StoreScriptStack(CSaveData& table) override;
  void RestoreScriptStack() override;
  void JumpToRestoreLabel() override;
  void TakeChoiceSnapshot() override;
  void DrawTextRun(TextRun& run) override;
  void AddMeasuredBytes(uint32_t bytes) override;
  void BeginMeasuredLine() override { measureCounts_.push_back(0); }

  // --- IScreenDocument (with FindSpriteLayer, the code blocks, DrawTextRun and the stores above) ---
  CChoiceSave* GetChoiceSave() override { return choiceSave_.get(); }
  CArchiveManager* GetDataArchive() override { return dataArchive_.get(); }
  CSpriteLayerFile* GetLayerFile() override { return layerFile_.get(); }
  CFadeSprite* GetEffectSprite() override { return effectSprite_.get(); }
  CGlyphFont* GetFont(int index) override { return fonts_[index & 1].get(); }
  CSpriteLayer* GetScreenLayer() { return screenLayer_.get(); }
  CSpriteLayer* GetCaptureLayer() override { return captureLayer_.get(); }
  const std::vector<CScript*>& GetLoadedScripts() const { return loaded_; }
  size_t GetReturnDepth() const { return returns_.size(); }
  IStoryState& GetStoryState() override { return *this; }
  std::array<int32_t, 2>& GetTitleWords() override { return titleWords_; }

 private:
  uint32_t RunMeasured(const std::vector<uint8_t>& code, uint32_t statusBit);
  // Takes ownership of a script that becomes loaded (or resident).
  CScript* Keep(std::unique_ptr<CScript> script);
  void Forget(CScript* script);
  // The script error of a call or a restored stack beyond kMaxCallDepth.
  void ReportCallDepth();
  // Whether the current script has just ended at the start of a preview; if so, the preview's
  // script becomes the main script.
  bool EnterPreviewScene();

  std::unique_ptr<CEventManager> events_;
  std::unique_ptr<CScriptFlags> flags_;
  std::unique_ptr<CSaveData> saveData_;
  std::unique_ptr<CSaveData> savePointData_;
  std::unique_ptr<CChoiceSave> choiceSave_;
  CSlotSaves slotSaves_;
  std::vector<ScriptValues> frames_;
  std::unique_ptr<CArchiveManager> dataArchive_;
  std::unique_ptr<CSpriteLayerFile> layerFile_;
  std::unique_ptr<CArchiveFile> updateArchive_;
  std::unique_ptr<CFadeSprite> effectSprite_;
  std::unique_ptr<CSpriteLayer> screenLayer_;
  std::unique_ptr<CSpriteLayer> captureLayer_;
  std::unique_ptr<CGlyphFont> fonts_[2];
  std::map<int32_t, std::unique_ptr<CSpriteLayer>> spriteLayers_;
  std::map<int32_t, std::unique_ptr<CSpriteAnime>> animes_;
  std::unique_ptr<CScriptEngine> engine_;
  CScript* current_ = nullptr;
  std::vector<CScript*> loaded_;
  std::vector<CScript*> resident_;
  std::vector<std::pair<uint32_t, CScript*>> returns_;
  std::map<CScript*, std::unique_ptr<CScript>> owned_;  // every loaded or resident script
  std::unique_ptr<CScript> previewScene_;               // at its label, until the start-up set-up is done
  uint32_t measureTotal_ = 0;
  std::vector<uint32_t> measureCounts_;
  bool partsMade_ = false;
  std::array<int32_t, 2> titleWords_{};
};

// The running document (null before it is made, and while another script document is registered).
CTalvirDoc* GetTalvirDoc();
