/*
 * Drives the main window through a running application: messages are posted to the view's handle,
 * the application pumps them, and the tests read back the input state, the menu marks, the
 * configuration and the screens that were opened. The fixture builds the application on temporary
 * folders, around a document that logs the requests it serves. A command such as quitting takes
 * two steps: a pumped message sets a request bit, and ProcessAppRequests then opens the screen.
 * Two plain tests near the end need no application and check a hook list and a bare window.
 */
#include "frame/view.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frame/event_manager.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/resources.h"
#include "frame/settings.h"
#include "frame/talvir_app.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "support/test_support.h"

namespace {

// Records the screens the requests open; the quit screen ends the program as the game's does.
class RecordingDocument final : public IAppDocument, public IRequestScreens {
 public:
  // The document registers itself as the opener of request screens for as long as it lives; the
  // destructor takes the pointer back so that none is left to a dead object.
  RecordingDocument() { SetRequestScreens(this); }
  ~RecordingDocument() override { SetRequestScreens(nullptr); }
  int Step() override { return 1; }
  bool TestSystemFlags(uint32_t bits) override { return (systemFlags & bits) != 0; }
  CEventManager* GetEventManager() override { return &events; }
  void ConfirmQuit() override {
    // Each of the four screens logs a word and clears its own bit in events, so the order of the
    // log is the order of serving.
    served.push_back("quit");
    events.Clear(CEventManager::kQuit);
  }
  void ConfirmReturnToTitle(int, int) override {
    served.push_back("title");
    events.Clear(CEventManager::kReturnToTitle);
  }
  void RunSystemMenu(int page) override {
    served.push_back("config" + std::to_string(page));
    events.Clear(CEventManager::kConfiguration);
  }
  void ShowWindowSettings() override {
    served.push_back("window");
    events.Clear(CEventManager::kWindowSettings);
  }
  uint32_t GetOpenScreens() override { return openScreens; }

  CEventManager events;
  // 87 is 64 + 16 + 4 + 2 + 1 and lacks bit 8, which is added here. A test that sets plain 87
  // takes just that bit away.
  uint32_t systemFlags = 87 | 8;
  uint32_t openScreens = 0;
  std::vector<std::string> served;
};

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folders and the message box answer must be in place before the application exists, since
    // loading the settings already uses them.
    platform::SetAppDataFolderOverride(temp_ / "appdata");
    platform::SetExecutablePathOverride(temp_ / "game/vorlent");
    platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
      messages_.push_back(text);
      return 1;
    });
    // The factory hands the document over to the application; document_ is a plain pointer for
    // looking inside and must not be used once app_ is reset.
    app_ = std::make_unique<CTalvirApp>([this] {
      auto document = std::make_unique<RecordingDocument>();
      document_ = document.get();
      return document;
    });
    app_->LoadSettings();
    messages_.clear();  // the sample has no FileInfo.xml
    ASSERT_EQ(app_->InitInstance(), 1);
    view_ = FindView();
    // Requests are served only to an active window, so every test starts with the window
    // activated.
    Post(WM_ACTIVATE, WA_ACTIVE, 0);
    Pump();
  }
  void TearDown() override {
    // The application goes first, while the overrides it was built on still hold. The responder
    // captures this fixture and has to be removed before the fixture dies.
    app_.reset();
    platform::SetMessageBoxResponder(nullptr);
    platform::SetExecutablePathOverride(std::nullopt);
    platform::SetAppDataFolderOverride(std::nullopt);
  }

  void Post(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    platform::PostAppMessage(view_->GetHandle(), message, wParam, lParam);
  }
  void Pump() {
    // One pump may stop early, after a paint or a system key or between a press and its release,
    // so a single call need not empty the queue. Eight turns are enough for the few messages a
    // test posts.
    for (int i = 0; i < 8; ++i) app_->PumpMessage();
  }
  void Command(uint32_t id) {
    Post(WM_COMMAND, id, 0);
    Pump();
  }
  // The fallback of -1 keeps a key that was never written apart from a stored 0 or 1.
  int Config(const char* key) { return GetUserConfig()->GetInt(key, -1); }
  uint32_t MenuState(uint32_t id) {
    Post(WM_MOUSEMOVE, 0, 0);  // the handler brings the menu up to date before every message
    Pump();
    return platform::GetMenuItemState(view_->GetMenu(), id);
  }
  // The lParam of a key message: a repeat count of 1 in the low bits, and bit 29, which says that
  // Alt is held down.
  static intptr_t AltKey() { return 1 | (1 << 29); }

  TempFolder temp_;
  std::unique_ptr<CTalvirApp> app_;
  RecordingDocument* document_ = nullptr;
  CTalvirView* view_ = nullptr;
  std::vector<std::string> messages_;
};

}  // namespace

TEST_F(ViewTest, PumpStopsAfterAPaintOrASystemKey) {
  for (uint32_t stopper : {static_cast<uint32_t>(WM_PAINT), static_cast<uint32_t>(WM_SYSKEYDOWN)}) {
    Post(WM_KEYDOWN, 'A', 1);
    // Only the system key carries a virtual key and the Alt bit; a paint message has neither.
    Post(stopper, stopper == WM_PAINT ? 0 : 'X', stopper == WM_PAINT ? 0 : AltKey());
    Post(WM_KEYDOWN, 'B', 1);
    app_->PumpMessage();
    auto* keyboard = static_cast<CApiKeyboard*>(GetInput()->GetKeyboard());
    EXPECT_EQ(keyboard->GetKeyState('A'), 1u);
    EXPECT_EQ(keyboard->GetKeyState('B'), 0u) << "the message after the stopper waits for the next pump";
    app_->PumpMessage();
    EXPECT_EQ(keyboard->GetKeyState('B'), 1u);
    // Both keys are released again so that the second stopper starts from a keyboard at rest.
    Post(WM_KEYUP, 'A', 1);
    Post(WM_KEYUP, 'B', 1);
    Pump();
  }
}

// A quick click or a touchpad tap brings its press and release in one pump. Whoever reads the
// input between two pumps (a click wait, a button, a screen) must see the press once, as if a
// frame had come between the two.
TEST_F(ViewTest, PressAndReleaseArrivingTogetherAreSeenAsAClick) {
  struct Case {
    const char* what;
    uint32_t down, up;
    uintptr_t key;    // the key messages' virtual key
    uint32_t button;  // the input's button that must read as on
  };
  const Case cases[] = {
      {"left button", WM_LBUTTONDOWN, WM_LBUTTONUP, 0, CInput::kDecide},
      {"right button", WM_RBUTTONDOWN, WM_RBUTTONUP, 0, CInput::kCancel},
      {"middle button", WM_MBUTTONDOWN, WM_MBUTTONUP, 0, CInput::kMiddleButton},
      {"Enter", WM_KEYDOWN, WM_KEYUP, VK_RETURN, CInput::kDecide},
      {"Escape", WM_KEYDOWN, WM_KEYUP, VK_ESCAPE, CInput::kCancel},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const intptr_t at = MakeLParam(100, 100);
    // A key of 0 marks a mouse row, whose lParam is the pointer's place; the keyboard rows send a
    // repeat count of 1 instead.
    Post(c.down, c.key, c.key ? 1 : at);
    // 0xC0000001 is a key release: repeat count 1, bit 30 for a key that was down before and bit
    // 31 for the key going up.
    Post(c.up, c.key, c.key ? static_cast<intptr_t>(0xC0000001u) : at);
    Post(c.down, c.key, c.key ? 1 : at);  // a second press in the same pump: a click of its own
    Post(c.up, c.key, c.key ? static_cast<intptr_t>(0xC0000001u) : at);
    // The four queued messages need four pumps, and the button reads 1, 0, 1, 0 after them.
    for (int click = 0; click < 2; ++click) {
      app_->PumpMessage();
      EXPECT_EQ(GetInput()->GetButton(c.button, false), 1u) << "press " << click;
      app_->PumpMessage();
      EXPECT_EQ(GetInput()->GetButton(c.button, false), 0u) << "release " << click;
    }
  }
  // A release whose press a pump before has passed on goes in the same pump as what precedes it.
  Post(WM_KEYDOWN, 'A', 1);
  app_->PumpMessage();
  Post(WM_KEYDOWN, 'B', 1);
  Post(WM_KEYUP, 'A', static_cast<intptr_t>(0xC0000001u));
  app_->PumpMessage();
  auto* keyboard = static_cast<CApiKeyboard*>(GetInput()->GetKeyboard());
  // One pump took both messages: B went down and A came up, because A's press had already been
  // visible after the pump before.
  EXPECT_EQ(keyboard->GetKeyState('A'), 0u);
  EXPECT_EQ(keyboard->GetKeyState('B'), 1u);
  Post(WM_KEYUP, 'B', static_cast<intptr_t>(0xC0000001u));
  Pump();
}

TEST_F(ViewTest, AcceleratorsGiveTheirCommandsOnly) {
  // Alt+Enter switches to full screen and back; the Enter key itself never reaches the keyboard.
  Post(WM_SYSKEYDOWN, VK_RETURN, AltKey());
  Pump();
  EXPECT_EQ(view_->GetDisplay()->GetState(), CDisplay::kFullScreen);
  // Enter alone reads as kDecide, as the click test shows, so a 0 here proves that the accelerator
  // consumed the key.
  EXPECT_EQ(GetInput()->GetButton(CInput::kDecide, false), 0u);
  Post(WM_SYSKEYDOWN, VK_RETURN, AltKey());
  Pump();
  EXPECT_EQ(view_->GetDisplay()->GetState(), CDisplay::kWindow);
  EXPECT_EQ(Config("/Screen/Status"), 1);
  // F1 toggles automatic reading; Alt+F4 asks to quit.
  Post(WM_KEYDOWN, VK_F1, 1);
  Pump();
  EXPECT_EQ(Config("/Config/AutoRead"), 1);
  Post(WM_SYSKEYDOWN, VK_F4, AltKey());
  Pump();
  // Alt+F4 has only raised the request so far; the quit screen is opened by this call.
  ProcessAppRequests();
  EXPECT_EQ(document_->served, (std::vector<std::string>{"quit"}));
}

TEST_F(ViewTest, MenuCommandsToggleSettingsAndKeepCheckMarksCurrent) {
  struct Case {
    uint32_t command;
    const char* key;
  } cases[] = {{ID_READ_SKIP, "/Config/OneMes"}, {ID_AUTO_READ, "/Config/AutoRead"}};
  for (const Case& c : cases) {
    // The state word holds several flags, so the mask picks out the check mark alone.
    EXPECT_EQ(MenuState(c.command) & MF_CHECKED, 0u);
    Command(c.command);
    EXPECT_EQ(Config(c.key), 1);
    EXPECT_EQ(MenuState(c.command) & MF_CHECKED, static_cast<uint32_t>(MF_CHECKED));
    Command(c.command);
    EXPECT_EQ(Config(c.key), 0);
    EXPECT_EQ(MenuState(c.command) & MF_CHECKED, 0u);
  }
  Command(ID_TOGGLE_WINDOW_MOVE);  // "/Config/MesWnd/IsMove" from its default 1 to 0
  EXPECT_EQ(Config("/Config/MesWnd/IsMove"), 0);
  // This mark has the opposite sense to the two above: it is set while the stored value is 0.
  EXPECT_EQ(MenuState(ID_TOGGLE_WINDOW_MOVE) & MF_CHECKED, static_cast<uint32_t>(MF_CHECKED));

  // Restore, minimise and full screen behave as one choice: the mark sits on the window's present
  // state and moves from restore to minimise with the command.
  EXPECT_EQ(MenuState(ID_RESTORE) & MF_CHECKED, static_cast<uint32_t>(MF_CHECKED));
  Command(ID_MINIMIZE);
  EXPECT_EQ(MenuState(ID_MINIMIZE) & MF_CHECKED, static_cast<uint32_t>(MF_CHECKED));
  EXPECT_EQ(MenuState(ID_RESTORE) & MF_CHECKED, 0u);
  Command(ID_RESTORE);
  Command(ID_MAXIMIZE);
  EXPECT_EQ(view_->GetDisplay()->GetState(), CDisplay::kFullScreen);
  // Minimised from full screen, "restore" goes back to full screen.
  Command(ID_MINIMIZE);
  Command(ID_RESTORE);
  EXPECT_EQ(view_->GetDisplay()->GetState(), CDisplay::kFullScreen);
  // "/Screen/Status" is 1 for the window and 2 for full screen, and minimising in between has not
  // changed what is kept.
  EXPECT_EQ(Config("/Screen/Status"), 2);

  // Grey states follow the document's flags and the open screens.
  document_->systemFlags = 87;
  // Without bit 8 the configuration entry turns grey, while the return to the title does not
  // depend on that bit.
  EXPECT_EQ(MenuState(ID_CONFIGURATION) & MF_GRAYED, static_cast<uint32_t>(MF_GRAYED));
  EXPECT_EQ(MenuState(ID_RETURN_TO_TITLE) & MF_GRAYED, 0u);
  document_->openScreens = CEventManager::kWindowSettings;
  // An open settings screen greys its own entry and also the quit entry, which the close box test
  // below relies on.
  EXPECT_EQ(MenuState(ID_QUIT) & MF_GRAYED, static_cast<uint32_t>(MF_GRAYED));
  EXPECT_EQ(MenuState(ID_WINDOW_SETTINGS) & MF_GRAYED, static_cast<uint32_t>(MF_GRAYED));
}

TEST_F(ViewTest, CloseBoxRaisesTheQuitRequestUnlessExitIsGreyed) {
  // With this screen open the quit entry is grey, so the close box must raise nothing.
  document_->openScreens = CEventManager::kWindowSettings;
  Post(WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  EXPECT_FALSE(document_->events.Test(CEventManager::kQuit));
  EXPECT_TRUE(platform::IsWindowAlive(view_->GetHandle())) << "the close box never destroys the window itself";
  document_->openScreens = 0;
  Post(WM_SYSCOMMAND, SC_CLOSE, 0);
  Pump();
  // The bit is still set because ProcessAppRequests has not run; the close box does no more than
  // ask.
  EXPECT_TRUE(document_->events.Test(CEventManager::kQuit));
}

TEST_F(ViewTest, RequestsAreServedInOrderOnlyWhileTheWindowIsActive) {
  Post(WM_ACTIVATE, WA_INACTIVE, 0);
  Pump();
  // All four bits are set together, so the order in which they are served comes from
  // ProcessAppRequests and not from the order of the calls.
  document_->events.Set(CEventManager::kWindowSettings | CEventManager::kConfiguration | CEventManager::kReturnToTitle |
                        CEventManager::kQuit);
  ProcessAppRequests();
  // Requests made while the window is inactive are kept, not dropped: after the activation the
  // same bits are served without being set again.
  EXPECT_TRUE(document_->served.empty());
  Post(WM_ACTIVATE, WA_ACTIVE, 0);
  Pump();
  ProcessAppRequests();
  EXPECT_EQ(document_->served, (std::vector<std::string>{"quit", "title", "config0", "window"}));

  // A request whose screen is open stays pending.
  document_->served.clear();
  document_->openScreens = CEventManager::kReturnToTitle;
  document_->events.Set(CEventManager::kReturnToTitle);
  ProcessAppRequests();
  EXPECT_TRUE(document_->served.empty());
  EXPECT_TRUE(document_->events.Test(CEventManager::kReturnToTitle));

  // "/Config/TopPage" picks the configuration page; another value opens nothing.
  document_->openScreens = 0;
  document_->events.Clear(CEventManager::kReturnToTitle);
  // Page 1 opens and is logged. Page 2 opens nothing, yet its request bit is cleared all the same,
  // so it cannot stay pending for ever.
  for (int page : {1, 2}) {
    GetUserConfig()->SetInt("/Config/TopPage", page);
    document_->events.Set(CEventManager::kConfiguration);
    ProcessAppRequests();
    EXPECT_FALSE(document_->events.Test(CEventManager::kConfiguration));
  }
  EXPECT_EQ(document_->served, (std::vector<std::string>{"config1"}));
}

TEST_F(ViewTest, FullScreenMenuStripFollowsThePointer) {
  Command(ID_MAXIMIZE);
  ASSERT_EQ(view_->GetDisplay()->GetState(), CDisplay::kFullScreen);
  CPopUpMenu* strip = view_->GetPopUpMenu();
  Post(WM_MOUSEMOVE, 0, MakeLParam(100, 0));  // the top line of the picture
  Pump();
  ProcessAppRequests();
  EXPECT_TRUE(strip->IsVisible());
  // While the strip shows, the view's menu is the strip's, so reading an entry's state through the
  // view reaches the menu the player sees.
  EXPECT_EQ(view_->GetMenu(), strip->GetMenu());
  Post(WM_MOUSEMOVE, 0, MakeLParam(100, platform::GetMenuBarHeight()));  // below the band
  Pump();
  ProcessAppRequests();
  EXPECT_FALSE(strip->IsVisible());
  // A command chosen on the strip reaches the main window.
  platform::PostAppMessage(strip->GetHandle(), WM_COMMAND, ID_READ_SKIP, 0);
  Pump();
  EXPECT_EQ(Config("/Config/OneMes"), 1);
}

// The manual opens with the desktop's opener; without one, or without the manual's file, the
// player is told why nothing opened, with the path in the host's form.
TEST_F(ViewTest, ManualCommandTellsThePlayerWhyNothingOpened) {
  const char* oldPath = std::getenv("PATH");
  // The value is copied at once, as the setenv calls below may invalidate the pointer that getenv
  // gave.
  const std::string savedPath = oldPath ? oldPath : "";
  std::filesystem::create_directories(temp_ / "bin");
  WriteHostFile(temp_ / "bin/xdg-open", "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(temp_ / "bin/xdg-open", std::filesystem::perms::owner_all);
  const std::string manual = temp_ / "game/manual/man_01.html";
  struct Case {
    bool manualThere;
    std::string path;
    const char* told;  // none: the manual opened
  };
  // With both the file and the opener missing, the player hears about the file: the last two cases
  // expect the same message whatever PATH holds.
  for (const Case& c : {Case{true, temp_ / "bin", nullptr}, Case{true, temp_ / "nothing", "開くプログラムが見つかりません"},
                        Case{false, temp_ / "bin", "マニュアルのファイルがありません"},
                        Case{false, temp_ / "nothing", "マニュアルのファイルがありません"}}) {
    // Each case starts without the manual; removing a file that is not there is no error, which
    // the first round needs.
    std::filesystem::remove(manual);
    if (c.manualThere) {
      std::filesystem::create_directories(temp_ / "game/manual");
      WriteHostFile(manual, "<html></html>\n");
    }
    messages_.clear();
    setenv("PATH", c.path.c_str(), 1);
    Command(ID_MANUAL);
    const std::string where = c.path + (c.manualThere ? " with the manual" : " without the manual");
    if (!c.told) {
      EXPECT_TRUE(messages_.empty()) << where << ": " << (messages_.empty() ? "" : messages_[0]);
      continue;
    }
    // A fatal check, because the lines below index the first message.
    ASSERT_EQ(messages_.size(), 1u) << where;
    EXPECT_NE(messages_[0].find(c.told), std::string::npos) << where << ": " << messages_[0];
    EXPECT_NE(messages_[0].find(manual), std::string::npos) << where << ": " << messages_[0];
    EXPECT_EQ(messages_[0].find('\\'), std::string::npos) << where << ": " << messages_[0];
  }
  setenv("PATH", savedPath.c_str(), 1);
}

TEST_F(ViewTest, DestroyingTheWindowEndsTheLoop) {
  EXPECT_EQ(app_->PumpMessage(), 1);
  // Destroying the window makes the next pump answer 0 where it answered 1 before; Run, entered
  // after that, returns at once with 1.
  view_->Destroy();
  EXPECT_EQ(app_->PumpMessage(), 0);
  EXPECT_EQ(app_->Run(), 1);
}

// Handlers are asked in the order they were added until one gives a non-zero answer, and that
// answer is the result of Dispatch.
TEST(WinHookList, FirstHandlerWinsAndRemoveTakesEveryNode) {
  struct Hook : IWinHook {
    Hook(uint32_t answer, std::vector<int>* calls, int name) : answer(answer), calls(calls), name(name) {}
    uint32_t OnMessage(WindowHandle, uint32_t, uintptr_t, intptr_t) override {
      calls->push_back(name);
      return answer;
    }
    uint32_t answer;
    std::vector<int>* calls;
    int name;
  };
  std::vector<int> calls;
  Hook first(0, &calls, 1), second(7, &calls, 2), third(9, &calls, 3);
  CWinHookList hooks;
  hooks.Add(&first);
  hooks.Add(&second);
  hooks.Add(&third);
  // The same hook may be added twice and then has two nodes, giving the list first, second, third,
  // first.
  hooks.Add(&first);
  // The first answers 0 and lets the message through, the second answers 7, and the third is not
  // asked.
  EXPECT_EQ(hooks.Dispatch(0, WM_MOUSEMOVE, 0, 0), 7u);
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
  hooks.Remove(&second);
  calls.clear();
  EXPECT_EQ(hooks.Dispatch(0, WM_MOUSEMOVE, 0, 0), 9u);
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
  hooks.Remove(&first);
  // Four nodes less one for the second and two for the first leave the third alone.
  EXPECT_EQ(hooks.GetCount(), 1u);
}

TEST(Window, ResizeClientCentresOnTheDesktopAndStaysOnIt) {
  struct Case {
    // The numbers fit a 1280 x 720 desktop: (1280 - 640) / 2 = 320, and half of 720 - 480 is 120,
    // less 11 for half the menu band. A client larger than the desktop would get negative places
    // and is held at 0, 0.
    int32_t width, height, x, y;
  } cases[] = {{640, 480, 320, 120 - 11}, {3000, 2000, 0, 0}};
  for (const Case& c : cases) {
    CWindow window;
    WindowCreateInfo info;
    info.width = c.width;
    info.height = c.height;
    info.menu = platform::CreateHostMenu({platform::MenuItemSpec{"x", 1, {}}});
    window.Create(info);
    window.ResizeClient();
    const Rect rect = window.GetWindowRect();
    EXPECT_EQ(rect.left, c.x);
    EXPECT_EQ(rect.top, c.y);
    EXPECT_EQ(rect.Height(), c.height + platform::GetMenuBarHeight());
    window.Destroy();
    // The menu was made by the test and is destroyed by it, after the window that used it.
    platform::DestroyHostMenu(info.menu);
  }
}

TEST_F(ViewTest, TheMainLoopDrawsAnotherThreadsFrameAtOnceAndTheScriptsWhenItWaits) {
  // Read by the application's task thread too.
  std::atomic<uint32_t> now{1000};
  // The clock stands still unless the test moves it, so a slow run cannot let the hold lapse by
  // itself.
  platform::SetClockSource([&now] { return now.load(); });
  std::vector<std::thread::id> drawnOn;
  SetRedrawHandler([&] { drawnOn.push_back(std::this_thread::get_id()); });
  // The call succeeds on the worker but only leaves the drawing to be done. Joining first makes
  // the reading of drawnOn below free of races.
  std::thread worker([] { EXPECT_TRUE(CallRedrawHandler()); });
  worker.join();
  EXPECT_TRUE(drawnOn.empty()) << "no other thread draws";
  // Two idle turns follow one request, to show that the first serves it and the second has nothing
  // left to draw.
  ASSERT_EQ(app_->OnIdle(), 1);
  ASSERT_EQ(app_->OnIdle(), 1);
  ASSERT_EQ(drawnOn.size(), 1u) << "the main loop's next turn draws it, once";
  EXPECT_EQ(drawnOn[0], std::this_thread::get_id());

  CallRedrawHandler();  // on the main thread: a change the script is setting up
  ASSERT_EQ(app_->OnIdle(), 1);
  EXPECT_EQ(drawnOn.size(), 1u) << "the main loop's turn between two steps holds it";
  EXPECT_TRUE(PumpWaitTurn());
  EXPECT_EQ(drawnOn.size(), 2u) << "the wait shows it";
  CallRedrawHandler();
  // The clock moves by exactly the hold, so reaching the limit is enough and it need not be
  // passed.
  now += kSetUpHoldMs;
  ASSERT_EQ(app_->OnIdle(), 1);
  EXPECT_EQ(drawnOn.size(), 3u) << "a script that runs on without waiting shows its changes after the hold";
  // The handler and the clock refer to locals of this test and must be removed before those go out
  // of scope.
  SetRedrawHandler(nullptr);
  platform::SetClockSource(nullptr);
}
