#include "frame/talvir_app.h"

#include <new>
#include <optional>

#include "frame/event_manager.h"
#include "frame/exceptions.h"
#include "frame/file.h"
#include "frame/input.h"
#include "frame/interrupted_writes.h"
#include "frame/pump_presses.h"
#include "frame/render_lock.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "frame/update_check.h"
#include "frame/user_config.h"
#include "frame/view.h"
#include "frame/wait_turn.h"
#include "platform/clock.h"
#include "platform/dialog_ui.h"
#include "platform/display_info.h"
#include "platform/exit_guard.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/process_window.h"
#include "platform/sdl_thread_storage.h"
#include "platform/text_codec.h"

namespace {
constexpr int kTurnsPerSleep = 20;
}  // namespace

CTalvirApp::CTalvirApp(DocumentFactory makeDocument) : makeDocument_(std::move(makeDocument)) {}

CTalvirApp::~CTalvirApp() { ExitInstance(); }

int CTalvirApp::ShowError(const std::string& text, uint32_t flags) {
  if (CTalvirView* view = FindView(); view && view->GetHandle()) view->SetForeground();
  return CWinApp::ShowError(text, flags);
}

int CTalvirApp::LockSingleInstance(const std::string& name) {
  // The lock guards the save folder itself: two copies never write into one folder, whatever
  // else of their surroundings differs. Its file has a dot name, out of the way of the player's own.
  const std::optional<std::string> folder = platform::HostPath(saveFolder_);
  if (folder) {
    const std::string lockFile = "." + platform::ToDisplayUtf8(name) + ".lock";
    switch (instanceLock_.Acquire(*folder, lockFile)) {
      case platform::InstanceLock::Result::kHeld:
        return 1;
      case platform::InstanceLock::Result::kTaken:
        // The player started the game again, most likely not seeing the running one: it is
        // shown to them in this copy's place.
        if (const std::optional<int> running = platform::InstanceLock::HolderOf(*folder, lockFile)) {
          platform::BringProcessWindowForward(*running);
        }
        return 0;
      case platform::InstanceLock::Result::kFailed:
        break;
    }
  }
  // Not a second copy: a save folder that cannot be made or locked could take the player's saves
  // with it, so the start ends and says why.
  const uint32_t error = folder ? platform::LastFileError() : platform::kErrorPathNotFound;
  throw CExecException(Format(platform::Sjis("セーブフォルダーを使えません。\n%s\n%s").c_str(),
                              platform::DisplayPath(saveFolder_).c_str(), FileErrorText(error).c_str()));
}

void CTalvirApp::UnlockSingleInstance() { instanceLock_.Release(); }

void CTalvirApp::DisableScreenSaver() {
  platform::DisableScreenSaver();
  screenSaverOff_ = true;
}

void CTalvirApp::RestoreScreenSaver() {
  if (screenSaverOff_) platform::EnableScreenSaver();
  screenSaverOff_ = false;
}

int CTalvirApp::InitInstance() {
  if (!IsNoUpdate() && !CheckForUpdate(*this)) return 0;  // the updater runs in the program's place
  try {
    std::string mutexName;
    LoadResString(mutexName, 110);
    if (!LockSingleInstance(mutexName)) {
      // A second copy ends silently, and writes nothing into the running copy's folder: the
      // configuration it read is let go unwritten.
      userConfig_.reset();
      return 0;
    }
    RecoverInterruptedWrites();  // only now: no other copy is writing
    SetAsideDamagedUserConfig();
    SetMainThread();
    DisableScreenSaver();
    tasks_.reset(new (std::nothrow) CAppTask());
    if (!tasks_) throw CExecException(platform::Sjis("アプリケーションタスクリストの構築に失敗しました"));
    CTalvirView* view = GetView();
    view->Create();
    if (makeDrawing_) {
      // Without its drawing device the game would run in a window that stays empty.
      if (IDrawingDevice* drawing = makeDrawing_()) {
        const int32_t created = drawing->Create();
        if (created < 0) throw CExecException(drawing->GetFailureText(created));
      }
    }
    GetInput()->Create(view->GetHandle(), view->GetHooks());
    if (makeDocument_) {
      document_ = makeDocument_();
      SetAppDocument(document_.get());
    }
    stop_.Reset();
    taskThread_ = std::thread([this] {
      platform::SdlThreadStorage storage;
      RunTaskThread(tasks_.get(), stop_);
    });
    return 1;
  } catch (const CExecException& failure) {
    startFailed_ = true;
    ShowError(failure.GetMessage(), 0);
    startFailed_ = true;
    return 0;
  }
}

int CTalvirApp::PumpMessage() {
  CTalvirView* view = FindView();
  if (!view) return 1;
  platform::Message message;
  CPumpPresses presses;
  while (platform::PeekAppMessage(&message, false)) {
    if (presses.ChangesAgain(message)) break;
    platform::PeekAppMessage(&message);
    presses.Note(message);
    if (message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP) {
      platform::TranslateAccelerator(view->GetHandle(), view->GetAccelerators(), message);
      break;
    }
    if (message.message == WM_PAINT) {
      platform::DispatchAppMessage(message);
      break;
    }
    if (!platform::TranslateAccelerator(view->GetHandle(), view->GetAccelerators(), message)) {
      platform::DispatchAppMessage(message);
    }
  }
  return (view->GetStatus() & CTalvirView::kQuit) ? 0 : 1;
}

void CTalvirApp::WaitMessage(uint32_t timeoutMs) {
  if (!FindView()) return;  // no window yet or any more: nothing would end the wait
  platform::WaitAppMessage(timeoutMs);
}

uint32_t CTalvirApp::CountArrivals() { return platform::CountArrivals(); }

int CTalvirApp::Run() {
  // Everything long-lived exists now: an end the program does not plan must not run its destructors.
  platform::ArmExitGuard();
  IAppDocument* document = GetDocument();
  for (;;) {
    for (int turn = 0; turn < kTurnsPerSleep; ++turn) {
      if (!OnIdle()) return 1;
      if (!document) continue;
      try {
        if (!document->Step()) return 1;
      } catch (const CExecException& failure) {
        ShowError(failure.GetMessage(), 0);
        return 0;
      }
    }
    if (!UserSettings().IsSceneSkip()) WaitNextFrame();
  }
}

int CTalvirApp::ExitInstance() {
  CTalvirView* view = FindView();
  if (view && view->GetHandle()) view->Show(SW_HIDE);
  if (taskThread_.joinable()) {
    stop_.Set();
    taskThread_.join();
  }
  SetAppDocument(nullptr);
  document_.reset();
  if (view) GetInput()->Destroy(view->GetHooks());
  DeleteView();
  DestroyInput();
  if (removeDrawing_) removeDrawing_();
  tasks_.reset();
  ForgetMainThread();
  RestoreScreenSaver();
  // The configuration is written while the save folder is still this copy's, so that a copy
  // started as this one ends reads it whole; nothing is left for the destructor to write.
  if (instanceLock_.IsHeld()) {
    // A scene skip still running ends with the program: the next start shows its game.
    if (UserSettings().IsSceneSkip()) UserSettings().SetSceneSkip(false);
    SaveUserConfig();
    userConfig_.reset();
  }
  UnlockSingleInstance();
  return 1;
}

CAppTask* GetAppTaskList() {
  auto* app = dynamic_cast<CTalvirApp*>(GetApp());
  return app ? app->GetTaskList() : nullptr;
}

int RunApplication(CTalvirApp& app, const std::string& commandLine) {
  app.SetCommandLine(commandLine);
  app.LoadSettings();
  platform::SetDialogFace(platform::ToDisplayUtf8(GetFontFace()));
  int status = 0;
  if (app.InitInstance() == 1) {
    if (app.Run() == 0) status = 1;
  } else if (app.IsStartFailed()) {
    status = 1;
  }
  app.ExitInstance();
  return status;
}
