// The screens and parts that live as long as the game: the message window, the choice menu, the
// letter, the save and load screens, the characters, the settings screens, the backlog, the
// expression sequences, the message fade sprite, the CG registry, the notebook and the
// information pop-up. The document makes them once at start-up; scripts, menu requests and other
// screens reach them through GetGameParts. The game parts also run the in-game system menu: a
// loop of screens in which each screen's result names the next one, and the confirmations for
// quitting and for returning to the title.
//
// The screens come from the subsystems that build them, through the screen registry. The parts
// that are not screens come from makers the subsystems register; a part without a maker is
// absent, and its users do without it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "script/cg_registry.h"
#include "script/emote_parts.h"
#include "script/ifunc.h"
#include "script/screen.h"

class CSprite;

// The message window: the scripts recolour, reset and wait on it; the system menu hides it and
// shows it again.
class IMesWnd : public virtual IScreen {
 public:
  virtual void ShowWindowAnimated(bool animated) = 0;
  virtual void ApplyWindowColor() = 0;
  virtual void ResetWindow() = 0;
  // The click wait after a message; the value that ended it.
  virtual CScriptValue WaitClick(const CScriptValue& messageId, const CScriptValue& argument) = 0;
  // Points the player at the notebook button (the game command library asks for it).
  virtual void ShowNotebookHint() = 0;
  // The animated face beside the text; null when the game has no animated characters.
  virtual IEmoteFace* GetEmoteFace() { return nullptr; }
  // Hides the window, its text and its buttons at once, without animation.
  virtual void HideWindowNow() {}
  // Empties the text shown in the window.
  virtual void ClearTextLayer() {}
  // Scene skip off without a restart: its setting, the skip latch and its indicator. The game
  // parts end it so when the player leaves the game it skipped through.
  virtual void StopSceneSkip() {}
};

// The choice menu: for the system menu it hides its layers and its own message window and
// redraws; Show brings it back.
class IChoiceMenu : public virtual IScreen {
 public:
  virtual void HideForMenu() = 0;
};

// The backlog runs from a scroll position; results 100 and 101 ask to run it again from where it
// stands.
class IBackLog : public virtual IScreen {
 public:
  virtual CScriptValue Run(int32_t scrollPosition) = 0;
  virtual int32_t GetScrollPosition() = 0;
};

// The save screen also runs the save operations that other parts of the game call without it:
// the auto save, the quick save (reload non-zero: the directory is first taken from flag file 0),
// the quick load and continue. A load that happens does not return: it throws the document's
// kRestoreScriptStack. A failure is told through the script-error path and the game goes on.
class ISaveScreen : public virtual IScreen {
 public:
  virtual void AutoSave() = 0;
  virtual void QuickSave(int32_t reload) = 0;
  virtual void QuickLoad() = 0;
  virtual void Continue() = 0;
};

// An auto save that does not run notes why (the reason: "value 54", "switched off", ...) as the
// state "auto-save-skipped" of the program's test record (platform/frame_record.h). The player
// asked for no save and is not told.
void NoteAutoSaveSkipped(std::string_view reason);

// A yes/no confirmation of a dialog kind, made for one question: Create gives 1 when the box is
// ready to run with DoModal (result integer 0: confirmed), 0 when the player switched this kind
// off ("/Config/Dialog/%02u/Enable" 0), -1 when the box cannot be made.
class IConfirmDialog : public virtual IScreen {
 public:
  virtual int32_t Create(int32_t kind, int32_t depth) = 0;
};

// The information pop-up: lines waiting to be shown, shown together.
class IInfoManager {
 public:
  virtual ~IInfoManager() = default;
  virtual void AddLine(const std::string& text) = 0;
  virtual void Show() = 0;
  virtual void Clear() = 0;
  virtual void ClearPending() = 0;
  // 1 while notices are on the screen.
  virtual int32_t GetState() = 0;
};

// The expression sequence player: a sequence of timed records that change the screen while one
// message is shown. The message window is its clock: it opens a message (the clock starts), asks
// for everything at once when the message's voice will not be played, and finishes the sequence
// (every record's final state) when the player advances.
class IFaceVoice {
 public:
  virtual ~IFaceVoice() = default;
  // Loads the sequence (a member of the data archive) in place of the loaded one.
  virtual void Start(const std::string& name) = 0;
  virtual void Stop() = 0;
  virtual void OnMessageOpen() = 0;
  virtual void OnMessageUpdate() = 0;
  virtual void Finish() = 0;
};

// The standing characters, as the expression sequences drive them: a character per stage
// position 0-3, its picture at a scale in percent, cross-faded over `frames` animation ticks.
class IStandingCharacters {
 public:
  virtual ~IStandingCharacters() = default;
  // Whether the character at the position already shows that picture at that scale.
  virtual bool IsShown(const std::string& picture, uint32_t position, uint32_t scale) = 0;
  virtual void Show(const std::string& picture, uint32_t position, uint32_t scale, int32_t frames, int32_t alpha) = 0;
  virtual void ChangeImage(const std::string& picture, uint32_t position, int32_t frames) = 0;
  virtual void SetExpression(const std::string& picture, uint32_t position) = 0;
  // The sprite of the character at the position (its animation steps queued), null when none.
  virtual CSprite* GetSprite(uint32_t position) = 0;
  // After an animation: the shown characters keep their picture alone, the others go.
  virtual void Settle() = 0;
};

// One piece of the letter: the rectangle of the letter's picture at (sourceX, sourceY), width by
// height, shown at (x, y), coming into view through transition pattern `pattern` over `ticks`.
struct LetterPiece {
  int32_t x = 0;
  int32_t y = 0;
  int32_t sourceX = 0;
  int32_t sourceY = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t ticks = 0;
  int32_t pattern = 0;
};

// The letter: a picture built on the screen piece by piece, each piece staying until the letter is
// hidden or cleared. The script puts the picture into sprite layer 5 before Create.
class ILetter {
 public:
  virtual ~ILetter() = default;
  // Takes the picture and makes the empty letter: 1, or 0 once the player has been told.
  virtual int32_t Create() = 0;
  virtual void Show() = 0;
  // Fades a shown letter out; a hidden one stays as it is.
  virtual void Hide() = 0;
  // Blocks until the piece has come into view and the decide and cancel keys are up.
  virtual void ShowPiece(const LetterPiece& piece) = 0;
  // Takes every piece away (animated), leaving the letter empty and shown.
  virtual void Clear() = 0;
};

// A part the game keeps whose owner knows it only to destroy it.
class IGamePart {
 public:
  virtual ~IGamePart() = default;
};

// The movie volume override: kind 0 and value -1 mean none.
struct MovieVolume {
  enum : int32_t { kNone = 0, kMusic = 1, kEffect = 2, kOwn = 3 };
  int32_t kind = 0;
  int32_t value = -1;

  // Stores both; a movie that follows the music or the effects takes that category's volume now.
  void Set(int32_t newKind, int32_t newValue);
  // After a settings change of the sound page: a movie that follows a category takes its new
  // volume (silent while the category is off); one with its own volume only when that is 0.
  void Apply(bool enabled, int32_t volume) const;
};

// Makers for the game parts that are not screens; an empty maker leaves its part absent. A maker
// returns null when its object cannot be made. The screens come from the screen registry
// (screen_registry.h).
struct GamePartMakers {
  std::function<std::unique_ptr<IInfoManager>()> infoManager;
  // The message fade sprite: a library object the game command library hands its arguments to.
  std::function<std::unique_ptr<IFunc>()> messageFadeSprite;
  std::function<std::unique_ptr<IFaceVoice>()> faceVoice;
  std::function<std::unique_ptr<IStandingCharacters>()> standingCharacters;
  // The stage of animated characters with its drawing device: null when either cannot be made.
  std::function<std::unique_ptr<IEmoteCharacters>()> emoteCharacters;
  // The message window's animated face, which the window makes and owns.
  std::function<std::unique_ptr<IEmoteFace>()> emoteFace;
  std::function<void()> windowSettings;  // runs the window-settings dialog
  std::function<std::unique_ptr<ILetter>()> letter;
};
void SetGamePartMakers(GamePartMakers makers);
const GamePartMakers& GetGamePartMakers();
// Test seam: the nth object CreateParts makes counts as not made (0: none), from the next call on.
void SetGamePartsCreateFault(int object);

class CGameParts {
 public:
  // Game status bits.
  static constexpr uint32_t kCaptureAllowed = 1;
  static constexpr uint32_t kCaptured = 2;  // the capture layer holds the current capture
  // Lock status bits: which system dialog is open (the same bits as the application's requests).
  static constexpr uint32_t kLockSystemMenu = 2;
  static constexpr uint32_t kLockReturnToTitle = 4;
  static constexpr uint32_t kLockWindowSettings = 8;
  // System-menu pages.
  enum Page : int32_t {
    kPageClose = -1,
    kPageConfiguration = 0,
    kPageSoundConfiguration = 1,
    kPageBacklog = 2,
    kPageSave = 3,
    kPageLoad = 4,
    kPageNotebook = 5,
    kPageReturnToTitle = 8,
    kPageQuit = 9,
  };

  CGameParts();
  ~CGameParts();

  // Makes every part in order; throws CExecException with the failing step's message, having
  // deleted the parts made before it.
  void CreateParts();
  // Deletes every part (the parts object itself stays).
  void DeleteParts();

  void RunSystemMenu(int32_t page);
  void OpenTopMenu();  // the page "/Config/TopPage"
  void OpenSave();
  void OpenLoad();
  void OpenBacklog();
  void CaptureScreen();
  void ConfirmQuit();
  // Target 0 returns to the title ("main.mes"), 1 to the scene-replay selection ("scmode.mes");
  // with proceed set, a confirmed return loads that script as the main script.
  void ConfirmReturnToTitle(int32_t target, int32_t proceed);
  void ShowWindowSettings();

  uint32_t GetGameStatus() const { return gameStatus_ ? *gameStatus_ : 0; }
  void SetGameStatus(uint32_t bits) {
    if (gameStatus_) *gameStatus_ |= bits;
  }
  void ClearGameStatus(uint32_t bits) {
    if (gameStatus_) *gameStatus_ &= ~bits;
  }
  uint32_t GetLockStatus() const { return lockStatus_ ? *lockStatus_ : 0; }
  int32_t GetMenuNesting() const { return menuNesting_; }

  IMesWnd* GetMessageWindow() { return messageWindow_.get(); }
  IChoiceMenu* GetChoiceMenu() { return choiceMenu_.get(); }
  ISaveScreen* GetSaveScreen() { return saveScreen_.get(); }
  IInfoManager* GetInfoManager() { return infoManager_.get(); }
  IFunc* GetMessageFadeSprite() { return messageFadeSprite_.get(); }
  IFaceVoice* GetFaceVoice() { return faceVoice_.get(); }
  IStandingCharacters* GetStandingCharacters() { return standingCharacters_.get(); }
  IEmoteCharacters* GetEmoteCharacters() { return emoteCharacters_.get(); }
  MovieVolume* GetMovieVolume() { return movieVolume_.get(); }
  ILetter* GetLetter() { return letter_.get(); }
  CCGRegistry* GetCGRegistry() { return cgRegistry_.get(); }
  // The message window's animated face, for the window that owns it; null when the game has none.
  std::unique_ptr<IEmoteFace> MakeEmoteFace() const;

 private:
  void MakeEachPart();
  // Menu-bar nesting: -1 on entry to a menu or confirmation, +1 on leaving it.
  void NestMenu(int32_t delta);
  // Hides the message window and the choice menu when shown; bit 1 and 2 record which were.
  uint32_t HideForMenu();
  void ShowAfterMenu(uint32_t hidden);
  // The system-menu loop from the page until a screen closes it; the pending 8 or 9, else -1.
  int32_t RunPages(int32_t page);
  // The screen that runs the page, or null.
  IScreen* PageScreen(int32_t page) const;
  // Asks a confirmation of the dialog kind (the menu bar nested, the close box off meanwhile);
  // true when the action goes ahead. A box that cannot be made shows the failure text and the
  // action does not go ahead.
  bool Confirm(int32_t kind, int32_t depth, const std::string& failureText);

  int32_t menuNesting_ = 0;
  std::unique_ptr<uint32_t> lockStatus_;
  std::unique_ptr<uint32_t> gameStatus_;
  std::unique_ptr<IMesWnd> messageWindow_;
  std::unique_ptr<IChoiceMenu> choiceMenu_;
  std::unique_ptr<ILetter> letter_;
  std::unique_ptr<ISaveScreen> saveScreen_;
  std::unique_ptr<IScreen> loadScreen_;
  std::unique_ptr<IStandingCharacters> standingCharacters_;
  std::unique_ptr<IEmoteCharacters> emoteCharacters_;
  std::unique_ptr<IScreen> soundConfiguration_;
  std::unique_ptr<IScreen> configuration_;
  std::unique_ptr<IBackLog> backlog_;
  std::unique_ptr<IFaceVoice> faceVoice_;
  std::unique_ptr<IFunc> messageFadeSprite_;
  std::unique_ptr<MovieVolume> movieVolume_;
  std::unique_ptr<CCGRegistry> cgRegistry_;
  std::unique_ptr<IScreen> notebook_;
  std::unique_ptr<IInfoManager> infoManager_;
};

// The game parts, made empty on first use (CExecException when they cannot be made).
CGameParts* GetGameParts();
// The game parts when they exist, else null.
CGameParts* FindGameParts();
// Deletes the game parts object.
void DeleteGameParts();
