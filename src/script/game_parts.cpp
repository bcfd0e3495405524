#include "script/game_parts.h"

#include <new>
#include <optional>
#include <utility>

#include "frame/app_services.h"
#include "frame/event_manager.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/scope_exit.h"
#include "frame/settings.h"
#include "frame/system_dialogs.h"
#include "frame/text_util.h"
#include "frame/view.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "platform/frame_record.h"
#include "platform/text_codec.h"
#include "platform/win_constants.h"
#include "platform/window_host.h"
#include "script/confirmation.h"
#include "script/document.h"
#include "script/func_flag.h"
#include "script/func_onemes.h"
#include "script/screen_registry.h"
#include "script/script.h"
#include "script/script_document.h"
#include "script/script_flags.h"

namespace {

// The menu's pages lie in the system frame, which draws its base picture, its two work layers and
// the page's background over the whole screen.
constexpr size_t kMenuScreenTextures = 4;

GamePartMakers& Makers() {
  static GamePartMakers makers;
  return makers;
}

// The program's shut-down deletes the parts (DeleteGameParts) while the task thread still runs
// safely. The holder itself is never destroyed: a library that ends the process from inside a
// drawing call (the X library when its display goes away) would otherwise delete the parts during
// exit while the task thread waits for the render lock that drawing call holds, and never end.
std::unique_ptr<CGameParts>& Instance() {
  static auto* parts = new std::unique_ptr<CGameParts>();
  return *parts;
}

// The test seam for failed allocations: the nth object CreateParts makes fails (0: none).
int g_failingObject = 0;
int g_objectsMade = 0;

// The part as made, counted by the test seam; CExecException with the step's message when it was
// not made.
template <typename T>
std::unique_ptr<T> Counted(std::unique_ptr<T> part, const char* failureUtf8) {
  if (!part || ++g_objectsMade == g_failingObject) throw CExecException(platform::Sjis(failureUtf8));
  return part;
}

// The part the registered maker gives; absent when no subsystem registered one.
template <typename T, typename Maker>
std::unique_ptr<T> MakePart(const Maker& maker, const char* failureUtf8) {
  return maker ? Counted<T>(maker(), failureUtf8) : nullptr;
}

// The screen the registry makes, counted by the test seam; its step fails when it is not made.
template <ScreenId id>
std::unique_ptr<ScreenOf<id>> MakeScreenPart(const char* failureUtf8) {
  return Counted<ScreenOf<id>>(MakeScreen<id>(), failureUtf8);
}

template <typename T>
std::unique_ptr<T> MakePlain(const char* failureUtf8) {
  return Counted(std::unique_ptr<T>(new (std::nothrow) T()), failureUtf8);
}

// The main view's status bit that asks for the full-screen menu strip to be hidden.
constexpr uint32_t kViewHidePopUp = 8;

// What a confirmed return goes back to.
struct ReturnTarget {
  int32_t kind;
  const char* script;
  const char* wordUtf8;
};
constexpr ReturnTarget kReturnTargets[] = {
    {6, "main.mes", "タイトル"},
    {7, "scmode.mes", "シーン回想選択"},
};

CScriptFlags* DocumentFlags() {
  IScriptDocument* document = GetScriptDocument();
  return document ? &document->GetFlags() : nullptr;
}

void ClearRequest(uint32_t bits) {
  if (CTalvirDoc* document = GetTalvirDoc()) document->EventFlags(0, bits);
}

void ResetWheel() {
  CInput* input = GetInput();
  if (IMouse* mouse = input ? input->GetMouse() : nullptr) mouse->SetWheel(0);
}

void HidePopUpMenu() {
  if (CTalvirView* view = FindView()) view->HidePopUpMenu();
}

// The close box does nothing while a confirmation runs.
void SetCloseEnabled(bool enabled) {
  if (CTalvirView* view = FindView())
    platform::SetSystemCloseState(view->GetHandle(), enabled ? MF_ENABLED : MF_GRAYED);
}

// Before the game ends or returns to the title: what the player has read and the shared flags.
void SaveReadRecordAndSharedFlags() {
  CFuncOneMes().Save();
  CFuncFlag().SaveFlagFile(0);
}

}  // namespace

void SetGamePartMakers(GamePartMakers makers) { Makers() = std::move(makers); }

const GamePartMakers& GetGamePartMakers() { return Makers(); }

void SetGamePartsCreateFault(int object) {
  g_failingObject = object;
  g_objectsMade = 0;
}

CGameParts::CGameParts() = default;

std::unique_ptr<IEmoteFace> CGameParts::MakeEmoteFace() const {
  const auto& make = Makers().emoteFace;
  return make ? make() : nullptr;
}
CGameParts::~CGameParts() = default;

void CGameParts::CreateParts() {
  try {
    MakeEachPart();
  } catch (...) {
    // Nothing half-made stays behind: a later call starts afresh.
    DeleteParts();
    throw;
  }
}

void CGameParts::MakeEachPart() {
  const GamePartMakers& makers = Makers();
  gameStatus_ = MakePlain<uint32_t>("ゲームステータスの作成に失敗しました。");
  lockStatus_ = MakePlain<uint32_t>("ロックステータスの作成に失敗しました。");
  letter_ = MakePart<ILetter>(makers.letter, "全画面テキストスプライトの作成に失敗しました。");
  messageWindow_ = MakeScreenPart<ScreenId::kMessageWindow>("メッセージ枠オブジェクトの作成に失敗しました。");
  choiceMenu_ = MakeScreenPart<ScreenId::kChoiceMenu>("選択肢オブジェクトの作成に失敗しました。");
  messageFadeSprite_ = MakePart<IFunc>(makers.messageFadeSprite, "メッセージスプライトの作成に失敗しました。");
  backlog_ = MakeScreenPart<ScreenId::kBacklog>("履歴オブジェクトの作成に失敗しました。");
  configuration_ = MakeScreenPart<ScreenId::kConfiguration>("環境設定オブジェクトの作成に失敗しました。");
  notebook_ = MakeScreenPart<ScreenId::kNotebook>("捜査手帳オブジェクトの作成に失敗しました。");
  soundConfiguration_ = MakeScreenPart<ScreenId::kSoundConfiguration>("音響環境設定オブジェクトの作成に失敗しました。");
  saveScreen_ = MakeScreenPart<ScreenId::kSave>("セーブオブジェクトの作成に失敗しました。");
  loadScreen_ = MakeScreenPart<ScreenId::kLoad>("セーブオブジェクトの作成に失敗しました。");
  standingCharacters_ =
      MakePart<IStandingCharacters>(makers.standingCharacters, "キャラクターオブジェクトの作成に失敗しました。");
  emoteCharacters_ =
      MakePart<IEmoteCharacters>(makers.emoteCharacters, "e-moteキャラクターオブジェクトの作成に失敗しました。");
  infoManager_ = MakePart<IInfoManager>(makers.infoManager, "インフォメーションマネージャーの作成に失敗しました。");
  faceVoice_ = MakePart<IFaceVoice>(makers.faceVoice, "表情オブジェクトの作成に失敗しました。");
  cgRegistry_ = MakePlain<CCGRegistry>("CGFlag オブジェクトの作成に失敗しました。");
  movieVolume_ = MakePlain<MovieVolume>("ムービーボリュームオブジェクトの作成に失敗しました。");
}

void CGameParts::DeleteParts() {
  infoManager_.reset();
  notebook_.reset();
  cgRegistry_.reset();
  movieVolume_.reset();
  messageFadeSprite_.reset();
  faceVoice_.reset();
  backlog_.reset();
  configuration_.reset();
  soundConfiguration_.reset();
  emoteCharacters_.reset();
  standingCharacters_.reset();
  loadScreen_.reset();
  saveScreen_.reset();
  letter_.reset();
  choiceMenu_.reset();
  messageWindow_.reset();
  gameStatus_.reset();
  lockStatus_.reset();
}

// --- Menu frame --------------------------------------------------------------------------------

void CGameParts::NestMenu(int32_t delta) {
  menuNesting_ += delta;
  // While a menu or confirmation is open the configuration request is greyed in the menu bar,
  // which reads this bit before every message.
  if (CScriptFlags* flags = DocumentFlags()) {
    if (menuNesting_ < 0) {
      flags->ClearStatusBits(kSystemFlagNoSystemMenu);
    } else {
      flags->SetStatusBits(kSystemFlagNoSystemMenu);
    }
  }
}

uint32_t CGameParts::HideForMenu() {
  uint32_t hidden = 0;
  if (messageWindow_ && messageWindow_->IsShown()) {
    messageWindow_->Hide();
    hidden |= 1;
  }
  if (choiceMenu_ && choiceMenu_->IsShown()) {
    choiceMenu_->HideForMenu();
    hidden |= 2;
  }
  return hidden;
}

void CGameParts::ShowAfterMenu(uint32_t hidden) {
  if ((hidden & 1) && messageWindow_) {
    CScriptFlags* flags = DocumentFlags();
    const bool instant = flags && flags->values.size() > CScriptFlags::kValueShowWindowAtOnce &&
                         flags->values[CScriptFlags::kValueShowWindowAtOnce].integer == 1;
    messageWindow_->ShowWindowAnimated(!instant);
  }
  if ((hidden & 2) && choiceMenu_) choiceMenu_->Show();
}

void CGameParts::CaptureScreen() {
  if (!(GetGameStatus() & kCaptureAllowed) || (GetGameStatus() & kCaptured)) return;
  CTalvirDoc* document = GetTalvirDoc();
  CDirect3DApp* direct3d = FindDirect3DApp();
  if (document && direct3d && document->GetCaptureLayer()) direct3d->CaptureScreen(document->GetCaptureLayer());
  SetGameStatus(kCaptured);
}

// --- System menu -------------------------------------------------------------------------------

IScreen* CGameParts::PageScreen(int32_t page) const {
  switch (page) {
    case kPageConfiguration:
      return configuration_.get();
    case kPageSoundConfiguration:
      return soundConfiguration_.get();
    case kPageBacklog:
      return backlog_.get();
    case kPageSave:
      return saveScreen_.get();
    case kPageLoad:
      return loadScreen_.get();
    case kPageNotebook:
      return notebook_.get();
    default:
      return nullptr;
  }
}

int32_t CGameParts::RunPages(int32_t page) {
  int32_t state = page;
  while (state != kPageClose) {
    // When the program ends, a screen's loop ends with whatever result it held: no page follows.
    if (CWinApp* app = GetApp(); app && app->IsEndSeen()) return kPageClose;
    switch (state) {
      case kPageConfiguration:
        state = configuration_->DoModal().integer;
        messageWindow_->ApplyWindowColor();
        break;
      case kPageSoundConfiguration:
        state = soundConfiguration_->DoModal().integer;
        break;
      case kPageBacklog: {
        CScriptValue result = backlog_->Run(0);
        while (result.integer == 100 || result.integer == 101) result = backlog_->Run(backlog_->GetScrollPosition());
        state = result.integer;
        break;
      }
      case kPageSave:
        state = saveScreen_->DoModal().integer;
        break;
      case kPageLoad:
        state = loadScreen_->DoModal().integer;
        break;
      case kPageNotebook:
        state = notebook_->DoModal().integer;
        break;
      case kPageReturnToTitle:
      case kPageQuit:
        return state;
      default:
        // A page no screen gives: the menu closes rather than loop on it.
        state = kPageClose;
        break;
    }
  }
  return kPageClose;
}

void CGameParts::RunSystemMenu(int32_t page) {
  if (!lockStatus_) return;  // before CreateParts there is no screen to run
  CaptureScreen();
  *lockStatus_ |= kLockSystemMenu;
  ClearRequest(CEventManager::kConfiguration);
  // The menu's pages draw whole-screen pictures from their first frame on: their textures are
  // made while the message window's closing plays, between its frames.
  if (CDirect3DApp* direct3d = FindDirect3DApp()) direct3d->ReserveScreenTextures(kMenuScreenTextures);
  // The page's first frame needs only what the closing's last frame leaves: it is made while
  // the message window closes, between the closing's frames.
  // A control code thrown out of the closing (a load, the quit) ends the work with it.
  uint32_t hidden = 0;
  {
    if (IScreen* next = PageScreen(page)) SetWorkBetweenFrames([next] { return next->PrepareStep(); });
    ScopeExit endWork([] { ClearWorkBetweenFrames(); });
    hidden = HideForMenu();
  }
  if (CTalvirView* view = FindView()) {
    view->ClearStatusBits(kViewHidePopUp);
    view->HidePopUpMenu();
  }
  NestMenu(-1);

  std::optional<tagDOCUMENT_CODE> thrown;
  int32_t pending = kPageClose;
  try {
    pending = RunPages(page);
  } catch (const tagDOCUMENT_CODE& code) {
    thrown = code;
  }

  NestMenu(+1);
  ResetWheel();
  *lockStatus_ &= ~kLockSystemMenu;
  try {
    if (pending == kPageQuit) ConfirmQuit();
    if (pending == kPageReturnToTitle) ConfirmReturnToTitle(0, 1);
  } catch (const tagDOCUMENT_CODE& code) {
    thrown = code;
  }
  if (thrown) {
    // A load, a return to the title or the quit: the story goes on elsewhere, so nothing that was
    // hidden comes back.
    ClearGameStatus(kCaptured);
    throw *thrown;
  }
  if (hidden) {
    ClearGameStatus(kCaptured);
    CDirect3DApp* direct3d = FindDirect3DApp();
    if (direct3d && direct3d->HasDrawingControl()) Redraw();
    ShowAfterMenu(hidden);
    ClearGameStatus(kCaptured);
  }
}

void CGameParts::OpenTopMenu() { RunSystemMenu(UserSettings().GetTopPage()); }

namespace {

// The menu opened at one page, framed by a fresh capture for the save thumbnails.
void RunCapturedMenu(CGameParts& parts, int32_t page) {
  // The menu opens from a wait: what the wait changed last (the button let go, the hint put
  // away) is shown first, as the wait would show it, and the picture kept is the one on screen.
  ServePendingRedraw();
  parts.ClearGameStatus(CGameParts::kCaptured);
  parts.CaptureScreen();
  ScopeExit forget([&parts] { parts.ClearGameStatus(CGameParts::kCaptured); });
  parts.RunSystemMenu(page);
}

}  // namespace

void CGameParts::OpenSave() { RunCapturedMenu(*this, kPageSave); }
void CGameParts::OpenLoad() { RunCapturedMenu(*this, kPageLoad); }
void CGameParts::OpenBacklog() { RunCapturedMenu(*this, kPageBacklog); }

// --- Confirmations -----------------------------------------------------------------------------

bool CGameParts::Confirm(int32_t kind, int32_t depth, const std::string& failureText) {
  // While the question is open the menu bar is nested and the close box does nothing; both come
  // back however the question ends.
  NestMenu(-1);
  SetCloseEnabled(false);
  ScopeExit restore([this] {
    SetCloseEnabled(true);
    NestMenu(+1);
    ResetWheel();
  });

  const ConfirmAnswer answer = AskConfirmation(kind, depth);
  if (answer == ConfirmAnswer::kNotMade) ShowAppError(failureText, 0);
  return answer == ConfirmAnswer::kYes;
}

void CGameParts::ConfirmQuit() {
  ClearRequest(CEventManager::kQuit);
  HidePopUpMenu();
  if (!Confirm(4, 200, platform::Sjis("終了ダイアログの作成に失敗しました。\nゲームを終了せずに続けます。"))) return;
  SaveReadRecordAndSharedFlags();
  throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kEndProgram};
}

void CGameParts::ConfirmReturnToTitle(int32_t target, int32_t proceed) {
  if (!lockStatus_) return;
  const ReturnTarget& where = kReturnTargets[target == 1 ? 1 : 0];
  ClearRequest(CEventManager::kReturnToTitle);
  HidePopUpMenu();
  bool go = false;
  {
    *lockStatus_ |= kLockReturnToTitle;
    ScopeExit unlock([this] { *lockStatus_ &= ~kLockReturnToTitle; });
    go = Confirm(where.kind, 105,
                 Format(platform::Sjis("ダイアログの作成に失敗しました。\n%sには戻らずに続けます。").c_str(),
                        platform::Sjis(where.wordUtf8).c_str()));
    if (CScriptFlags* flags = DocumentFlags()) flags->SetStatusBits(kSystemFlagReturnToTitle);
  }
  CScriptFlags* flags = DocumentFlags();
  if (!go || !proceed) return;

  if (flags) flags->SetStatusBits(kSystemFlagNoSystemMenu);
  SaveReadRecordAndSharedFlags();
  if (flags && flags->systemValues.size() > 2) flags->systemValues[2] = CScriptValue(0);
  if (CTalvirDoc* document = GetTalvirDoc()) {
    try {
      document->SetMainScript(document->LoadScript(where.script));
    } catch (const CString& missing) {
      // A game without the target script keeps its story where it is.
      ShowScriptError(missing.GetText());
      return;
    }
  }
  // The title and the scene replay are drawn by the script, which draws nothing while scenes are
  // skipped; a skip belonged to the game left here.
  if (UserSettings().IsSceneSkip()) {
    if (messageWindow_) messageWindow_->StopSceneSkip();
    UserSettings().SetSceneSkip(false);
  }
  throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kNewMainScript};
}

void CGameParts::ShowWindowSettings() {
  if (!lockStatus_) return;
  if (CTalvirView* view = FindView()) {
    view->ClearStatusBits(kViewHidePopUp);
    view->HidePopUpMenu();
  }
  *lockStatus_ |= kLockWindowSettings;
  ClearRequest(CEventManager::kWindowSettings);
  const GamePartMakers& makers = Makers();
  if (makers.windowSettings) {
    makers.windowSettings();
  } else {
    RunWindowSettings();
  }
  ResetWheel();
  *lockStatus_ &= ~kLockWindowSettings;
}

// --- The one object ----------------------------------------------------------------------------

CGameParts* GetGameParts() {
  std::unique_ptr<CGameParts>& parts = Instance();
  if (!parts) {
    parts.reset(new (std::nothrow) CGameParts());
    if (!parts) throw CExecException(platform::Sjis("Document Class の作成に失敗しました"));
  }
  return parts.get();
}

CGameParts* FindGameParts() { return Instance().get(); }

void DeleteGameParts() { Instance().reset(); }

void NoteAutoSaveSkipped(std::string_view reason) { platform::NoteTestState("auto-save-skipped", reason); }
