/*
 * Tests keyboard, mouse, touch and the input object that joins them into numbered buttons. Time
 * comes from a counter the tests advance themselves, so clicks, taps and waits are checked to the
 * millisecond without sleeping. The first tests call the device hooks directly; the later ones
 * send messages through a hook list, so that the devices, their registration and the button codes
 * are checked together. Window, capture, cursor and key states live in the host and outlast a
 * test, so the fixtures put them back.
 */
#include "frame/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "frame/app_services.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/window_host.h"

namespace {

using platform::CursorShape;
using platform::Point;
using platform::TouchRecord;

// These four are read from the host's key state rather than from messages, so tests press them
// there and the teardown has to release them there.
constexpr uint32_t kSideKeys[] = {VK_LSHIFT, VK_RSHIFT, VK_LCONTROL, VK_RCONTROL};

// Clock, main window and host input state for one test; leaves the host as it found it.
class InputHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock reads now_ through this fixture, so it must be taken out again in TearDown before
    // the fixture is destroyed.
    platform::SetClockSource([this] { return now_; });
    platform::WindowDescription description;
    // Placed away from the screen's origin so that mixing up client and screen coordinates shows.
    description.x = 200;
    description.y = 100;
    description.width = 640;
    description.height = 480;
    window_ = platform::CreateHostWindow(description);
    ASSERT_NE(window_, 0u);
    platform::ReleaseMouseCapture();
    platform::SetCursorPosition({0, 0});
  }

  void TearDown() override {
    // A capture left by a failed test would make the next one ignore its presses, so it is
    // released at both ends.
    platform::ReleaseMouseCapture();
    for (uint32_t vk : kSideKeys) platform::SetKeyDownNow(vk, false);
    platform::DestroyHostWindow(window_);
    platform::SetClockSource(nullptr);
    // A test may have set a document that is a local of its own body; the global pointer must not
    // outlive it.
    SetAppDocument(nullptr);
  }

  // Starts well above 0, so a test can step back a little without wrapping by accident.
  uint32_t now_ = 50000;
  WindowHandle window_ = 0;
};

// A mouse registered on the test's main window, driven by calling its hook directly.
class MouseTest : public InputHost {
 protected:
  void SetUp() override {
    // The base class goes first because it creates the window that the mouse registers on.
    InputHost::SetUp();
    mouse_.RegisterTouch(window_);
  }

  uint32_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    return mouse_.OnMessage(window_, message, wParam, lParam);
  }

  // One WM_TOUCH with a single contact at a screen point given in hundredths of a pixel.
  void Touch(uint32_t flags, int32_t x, int32_t y) {
    platform::PostTouch(window_, {TouchRecord{x, y, flags}});
    platform::Message message;
    // The touch has to pass through the queue, since the message's lParam is the handle under
    // which its records are read. Other messages found before it are dropped, and the loop stops
    // at the first touch.
    while (platform::PeekAppMessage(&message)) {
      if (message.message == WM_TOUCH) {
        Send(WM_TOUCH, message.wParam, message.lParam);
        return;
      }
    }
    ADD_FAILURE() << "the posted touch message did not arrive";
  }

  // A contact at one point, held for the given time.
  void Tap(uint32_t heldMs) {
    // Down and up at pixel (300, 200), so nothing counts as movement and the holding time alone
    // decides between tap and cancel.
    Touch(TOUCHEVENTF_DOWN, 30000, 20000);
    now_ += heldMs;
    Touch(TOUCHEVENTF_UP, 30000, 20000);
  }

  CApiMouse mouse_;
};

// Ties a button's messages to the member functions that report it, so one test body can run over
// all three buttons.
struct ButtonMessages {
  const char* name;
  uint32_t down;
  uint32_t up;
  uint32_t (CApiMouse::*isDown)();
  uint32_t (CApiMouse::*isClicked)();
};

const ButtonMessages kButtons[] = {
    {"left", WM_LBUTTONDOWN, WM_LBUTTONUP, &CApiMouse::IsLeftDown, &CApiMouse::IsLeftClicked},
    {"right", WM_RBUTTONDOWN, WM_RBUTTONUP, &CApiMouse::IsRightDown, &CApiMouse::IsRightClicked},
    {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP, &CApiMouse::IsMiddleDown, &CApiMouse::IsMiddleClicked},
};

}  // namespace

// --- Keyboard ------------------------------------------------------------------------------------

TEST(Keyboard, ScanCodesReadTheKeysOfTheirVirtualKeyCodes) {
  struct Case {
    uint32_t scanCode;
    uint32_t virtualKey;
  };
  // Scan codes with the high bit set are the extended keys, so 0x1C and 0x9C are the two Enter
  // keys and share a virtual key. 0x2B and 0x56 share one as well. The test presses by virtual key
  // and asks by scan code.
  const Case cases[] = {
      {0x1C, VK_RETURN},   {0x9C, VK_RETURN},    {0x01, VK_ESCAPE},  {0xD3, VK_DELETE},  {0x39, VK_SPACE},
      {0x1E, 'A'},         {0x0B, '0'},          {0x02, '1'},        {0xC8, VK_UP},      {0xD0, VK_DOWN},
      {0x3B, VK_F1},       {0x58, VK_F12},       {0x2B, VK_OEM_102}, {0x56, VK_OEM_102}, {0x4F, VK_NUMPAD0 + 1},
      {0xB7, VK_SNAPSHOT}, {0x0C, VK_OEM_MINUS},
  };
  CApiKeyboard keyboard;
  keyboard.Enable();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scan code 0x" << std::hex << c.scanCode);
    EXPECT_EQ(keyboard.IsKeyDown(c.scanCode), 0u);
    EXPECT_EQ(keyboard.OnMessage(1, WM_KEYDOWN, c.virtualKey, 0), 0u);  // never consumes the message
    EXPECT_EQ(keyboard.IsKeyDown(c.scanCode), 1u);
    EXPECT_EQ(keyboard.OnMessage(1, WM_KEYUP, c.virtualKey, 0), 0u);
    EXPECT_EQ(keyboard.IsKeyDown(c.scanCode), 0u);
  }
}

TEST(Keyboard, UnmappedScanCodesAndSystemKeysNeverReadDown) {
  CApiKeyboard keyboard;
  keyboard.Enable();
  // Virtual key 0 is marked as down on purpose: a scan code without a mapping would read as held
  // if it were looked up as key 0.
  keyboard.OnMessage(1, WM_KEYDOWN, 0, 0);
  keyboard.OnMessage(1, WM_SYSKEYDOWN, VK_MENU, 0);
  // A key pressed together with Alt arrives as a system key message and is not recorded, so A
  // still reads as up.
  keyboard.OnMessage(1, WM_SYSKEYDOWN, 'A', 0);
  for (uint32_t scanCode : {0x00u, 0x28u, 0x54u, 0xFFu, 0x38u /* left Alt */, 0x1Eu /* A */}) {
    EXPECT_EQ(keyboard.IsKeyDown(scanCode), 0u) << std::hex << scanCode;
  }
}

TEST(Keyboard, ShiftReleaseForgetsEveryKeyButTheControlKeys) {
  CApiKeyboard keyboard;
  keyboard.Enable();
  // Holds the generic and the left or right forms together, because each virtual key has a state
  // of its own.
  const uint32_t held[] = {'A',     VK_SPACE,   VK_RETURN,   VK_SHIFT,   VK_LSHIFT,
                           VK_MENU, VK_CONTROL, VK_LCONTROL, VK_RCONTROL};
  for (uint32_t vk : held) keyboard.OnMessage(1, WM_KEYDOWN, vk, 0);

  // Only the generic Shift is released, yet A, Space, Enter, Alt and left Shift are forgotten with
  // it. The three Ctrl entries keep their state.
  keyboard.OnMessage(1, WM_KEYUP, VK_SHIFT, 0);
  for (uint32_t vk : held) {
    const bool control = vk == VK_CONTROL || vk == VK_LCONTROL || vk == VK_RCONTROL;
    EXPECT_EQ(keyboard.GetKeyState(vk), control ? 1u : 0u) << std::hex << vk;
  }
  EXPECT_EQ(keyboard.IsKeyDown(0x1E), 0u);
  EXPECT_EQ(keyboard.IsKeyDown(0x1C), 0u);

  // Any other release clears only its own key, Ctrl included.
  keyboard.OnMessage(1, WM_KEYDOWN, 'A', 0);
  // Releasing the generic Ctrl leaves VK_LCONTROL set: the two are separate entries, and nothing
  // links them here.
  keyboard.OnMessage(1, WM_KEYUP, VK_CONTROL, 0);
  EXPECT_EQ(keyboard.GetKeyState(VK_CONTROL), 0u);
  EXPECT_EQ(keyboard.GetKeyState(VK_LCONTROL), 1u);
  EXPECT_EQ(keyboard.IsKeyDown(0x1E), 1u);
}

TEST(Keyboard, SideSpecificShiftAndCtrlComeFromTheHostState) {
  struct Case {
    uint32_t scanCode;
    uint32_t virtualKey;
  };
  // For these four scan codes the recorded messages play no part. The test sets host state and
  // messages against each other to show which one wins.
  const Case cases[] = {{0x2A, VK_LSHIFT}, {0x36, VK_RSHIFT}, {0x1D, VK_LCONTROL}, {0x9D, VK_RCONTROL}};
  CApiKeyboard keyboard;
  keyboard.Enable();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scan code 0x" << std::hex << c.scanCode);
    // Down on the host without any message: down.
    platform::SetKeyDownNow(c.virtualKey, true);
    EXPECT_EQ(keyboard.IsKeyDown(c.scanCode), 1u);
    // Up on the host: up, even after a key-down message named that very key.
    platform::SetKeyDownNow(c.virtualKey, false);
    keyboard.OnMessage(1, WM_KEYDOWN, c.virtualKey, 0);
    EXPECT_EQ(keyboard.IsKeyDown(c.scanCode), 0u);
  }
}

TEST(Keyboard, DisabledKeyboardIgnoresMessagesAndForgetsHeldKeys) {
  CApiKeyboard keyboard;
  // The press arrives before Enable, so it is lost and not kept for later.
  keyboard.OnMessage(1, WM_KEYDOWN, VK_SPACE, 0);  // a new keyboard starts disabled
  keyboard.Enable();
  EXPECT_EQ(keyboard.IsKeyDown(0x39), 0u);

  keyboard.OnMessage(1, WM_KEYDOWN, VK_SPACE, 0);
  platform::SetKeyDownNow(VK_LSHIFT, true);
  keyboard.Disable();
  EXPECT_EQ(keyboard.IsKeyDown(0x39), 0u);
  EXPECT_EQ(keyboard.IsKeyDown(0x2A), 0u);  // not even the host's Shift
  // Enabling again brings back no recorded key, so Space needs a new press. Shift reads as down at
  // once because it was never stored, only looked up on the host.
  keyboard.Enable();
  EXPECT_EQ(keyboard.IsKeyDown(0x39), 0u);  // forgotten, not just hidden
  EXPECT_EQ(keyboard.IsKeyDown(0x2A), 1u);
  // This test has no fixture to clean up after it, and the host's key state is shared with the
  // tests that follow.
  platform::SetKeyDownNow(VK_LSHIFT, false);
}

// --- Mouse buttons, wheel and cursor -------------------------------------------------------------

TEST_F(MouseTest, ReleaseCountsAsClickForLessThanASecond) {
  struct Case {
    uint32_t releasedAt;
    uint32_t askedAfter;
    uint32_t clicked;
  };
  // A click counts while less than 1000 ms have passed, so 999 is in and 1000 is out. In the
  // wrapping rows, 0xFFFFFE00 + 999 comes round to 487, and the unsigned difference between the
  // two is still 999.
  const Case cases[] = {
      {50000, 0, 1},          {50000, 999, 1},       {50000, 1000, 0},
      {50000, 60000, 0},      {0xFFFFFE00u, 999, 1},  // the clock wraps between release and question
      {0xFFFFFE00u, 1000, 0},
  };
  for (const ButtonMessages& button : kButtons) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << button.name << " released at " << c.releasedAt << ", asked " << c.askedAfter
                                      << " ms later");
      // The press comes 100 ms before the release, so measuring from the press would already fail
      // at 999 ms.
      now_ = c.releasedAt - 100;
      Send(button.down);
      EXPECT_EQ((mouse_.*button.isDown)(), 1u);
      EXPECT_EQ((mouse_.*button.isClicked)(), 0u);  // held is not clicked
      now_ = c.releasedAt;
      Send(button.up);
      EXPECT_EQ((mouse_.*button.isDown)(), 0u);
      now_ = c.releasedAt + c.askedAfter;
      EXPECT_EQ((mouse_.*button.isClicked)(), c.clicked);
    }
  }
}

// A click or a tap stops counting a second after its release without any message: a wait that
// blocks between its turns must come back then to see it lapse.
TEST_F(MouseTest, ClicksAndTapsEndABlockWhenTheyLapse) {
  // Records the timeout it is asked to block for and returns at once, so only now_ moves time on.
  class BlockingApp : public CWinApp {
   public:
    void WaitMessage(uint32_t timeoutMs) override { timeouts.push_back(timeoutMs); }
    std::vector<uint32_t> timeouts;
  } app;
  struct Case {
    const char* what;
    uint32_t down, up;  // mouse messages, or 0 for a touch
    uint32_t heldMs;    // of a touch
  };
  const Case cases[] = {
      {"left click", WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
      {"right click", WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
      {"tap", 0, 0, 0},
      {"long touch", 0, 0, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.down != 0) {
      Send(c.down);
      Send(c.up);
    } else {
      Tap(c.heldMs);
    }
    // At 300 ms after the release 700 ms of the click remain, and that is the first timeout. The
    // second wait comes at exactly 1000 ms and does not block. One millisecond later nothing is
    // pending, so the wait has no deadline. Three waits therefore leave two entries.
    now_ += 300;
    app.timeouts.clear();
    WaitForChange(kNoDeadline);
    now_ += 700;
    WaitForChange(kNoDeadline);  // the moment has come: one more look, no block
    now_ += 1;
    WaitForChange(kNoDeadline);
    EXPECT_EQ(app.timeouts, (std::vector<uint32_t>{700, kNoDeadline}));
  }
  app.timeouts.clear();
  // If the release were stored without checking for a press, this wait would ask for 1000 ms
  // instead of none.
  Send(WM_LBUTTONUP);  // a release without its press is no click: nothing lapses
  WaitForChange(kNoDeadline);
  EXPECT_EQ(app.timeouts, std::vector<uint32_t>{kNoDeadline});
}

TEST_F(MouseTest, OnlyOneButtonIsDownAtATime) {
  // Runs through each ordered pair of different buttons. The first press takes the mouse capture,
  // and until its own release the other buttons neither press, click nor free it.
  for (const ButtonMessages& held : kButtons) {
    for (const ButtonMessages& other : kButtons) {
      if (&held == &other) continue;
      SCOPED_TRACE(testing::Message() << held.name << " held, " << other.name << " pressed");
      // The clock stands still in this test, so clicks of the previous pair would still count
      // without this.
      mouse_.ClearClicks();
      Send(held.down);
      EXPECT_EQ(platform::GetMouseCapture(), window_);
      Send(other.down);
      Send(other.up);
      EXPECT_EQ((mouse_.*other.isDown)(), 0u);
      EXPECT_EQ((mouse_.*other.isClicked)(), 0u);
      EXPECT_EQ((mouse_.*held.isDown)(), 1u);
      EXPECT_EQ(platform::GetMouseCapture(), window_);  // the ignored release left the capture alone

      // After the ignored pair the held button must still finish normally, with its click and with
      // the capture given back.
      Send(held.up);
      EXPECT_EQ((mouse_.*held.isClicked)(), 1u);
      EXPECT_EQ(platform::GetMouseCapture(), 0u);
    }
  }
}

TEST_F(MouseTest, PressIsIgnoredWhileAnotherWindowHoldsTheCapture) {
  // Any value other than window_ will do: it stands for a window that already has the capture.
  platform::SetMouseCapture(window_ + 100);
  Send(WM_LBUTTONDOWN);
  EXPECT_EQ(mouse_.IsLeftDown(), 0u);
  // Its release then records no click.
  Send(WM_LBUTTONUP);
  EXPECT_EQ(mouse_.IsLeftClicked(), 0u);
}

TEST_F(MouseTest, ClearClicksForgetsReleasesAndTheTap) {
  for (const ButtonMessages& button : kButtons) {
    // These releases are only 100 ms old when they are checked below, so the zeros come from
    // ClearClicks and not from time running out.
    Send(button.down);
    Send(button.up);
  }
  Tap(100);
  ASSERT_EQ(mouse_.IsTapped(), 1u);
  mouse_.ClearClicks();
  for (const ButtonMessages& button : kButtons) EXPECT_EQ((mouse_.*button.isClicked)(), 0u) << button.name;
  EXPECT_EQ(mouse_.IsTapped(), 0u);
}

TEST_F(MouseTest, WheelCountsOneStepPerMessageAndZeroResets) {
  struct Step {
    int16_t delta;
    int32_t wheel;
  };
  // The sign of the delta counts, not its size: 360 adds one step and -240 takes one away. A delta
  // of 0 sets the count from 2 to 0, so the next step gives -1 and not 1.
  const Step steps[] = {{120, 1}, {360, 2}, {1, 3}, {-120, 2}, {0, 0}, {-240, -1}, {-1, -2}};
  for (const Step& step : steps) {
    // The low word carries the key flags and must not count.
    const uintptr_t wParam = static_cast<uintptr_t>(static_cast<uint16_t>(step.delta)) << 16 | 0x0008;
    EXPECT_EQ(Send(WM_MOUSEWHEEL, wParam), 0u);
    EXPECT_EQ(mouse_.GetWheel(), step.wheel) << "after delta " << step.delta;
  }
  mouse_.SetWheel(0);
  EXPECT_EQ(mouse_.GetWheel(), 0);
}

TEST_F(MouseTest, SetCursorChoosesTheShapeByHitTest) {
  struct Case {
    uint32_t hitTest;
    CursorShape plain;    // no shape of the program's own set
    CursorShape withOwn;  // with cursor 136 set
  };
  // Only the client area shows the program's own shape. Borders and corners keep their sizing
  // arrows, and the remaining codes fall back to the plain arrow even with a shape set.
  const Case cases[] = {
      {HTCLIENT, CursorShape::Arrow, CursorShape::Resource},
      {HTLEFT, CursorShape::SizeWE, CursorShape::SizeWE},
      {HTRIGHT, CursorShape::SizeWE, CursorShape::SizeWE},
      {HTTOP, CursorShape::SizeNS, CursorShape::SizeNS},
      {HTBOTTOM, CursorShape::SizeNS, CursorShape::SizeNS},
      {HTTOPLEFT, CursorShape::SizeNWSE, CursorShape::SizeNWSE},
      {HTBOTTOMRIGHT, CursorShape::SizeNWSE, CursorShape::SizeNWSE},
      {HTTOPRIGHT, CursorShape::SizeNESW, CursorShape::SizeNESW},
      {HTBOTTOMLEFT, CursorShape::SizeNESW, CursorShape::SizeNESW},
      {HTSYSMENU, CursorShape::Arrow, CursorShape::Arrow},
      {0, CursorShape::Arrow, CursorShape::Arrow},
  };
  // -1 stands for no shape of its own; 136 is a resource number.
  for (int32_t shape : {-1, 136}) {
    mouse_.SetCursorShape(shape);
    for (const Case& c : cases) {
      // Start from a shape that no case gives, so that each case shows its own choice.
      platform::SetMouseCursor(c.plain == CursorShape::SizeNS ? CursorShape::SizeWE : CursorShape::SizeNS);
      // The low word of lParam is the hit test and the high word the mouse message. The answer 1
      // tells the window that the cursor has been set, so the default handling must not replace
      // it.
      EXPECT_EQ(Send(WM_SETCURSOR, window_, MakeLParam(static_cast<int32_t>(c.hitTest), WM_MOUSEMOVE)), 1u);
      EXPECT_EQ(platform::GetMouseCursor(), shape == -1 ? c.plain : c.withOwn)
          << "hit test " << c.hitTest << ", shape " << shape;
    }
  }
}

TEST_F(MouseTest, SetCursorShapeAppliesAtOnceAndKeepsThePosition) {
  EXPECT_EQ(mouse_.GetCursorShape(), -1);
  platform::SetCursorPosition({321, 234});
  // Takes effect without waiting for the next WM_SETCURSOR.
  EXPECT_EQ(mouse_.SetCursorShape(136), 1u);
  EXPECT_EQ(mouse_.GetCursorShape(), 136);
  EXPECT_EQ(platform::GetMouseCursor(), CursorShape::Resource);
  EXPECT_EQ(platform::GetCursorPosition().x, 321);
  EXPECT_EQ(platform::GetCursorPosition().y, 234);

  // An unchanged shape is not set again.
  platform::SetMouseCursor(CursorShape::SizeNS);
  // The host's cursor was changed behind the mouse's back, so a second application of 136 would
  // show as Resource. It stays SizeNS because the call compares with the remembered shape, not
  // with the host's.
  mouse_.SetCursorShape(136);
  EXPECT_EQ(platform::GetMouseCursor(), CursorShape::SizeNS);

  mouse_.SetCursorShape(-1);
  EXPECT_EQ(platform::GetMouseCursor(), CursorShape::Arrow);
}

TEST_F(MouseTest, ShowCursorDrivesTheDisplayCounterAcrossZero) {
  // The host's counter after a change, read without changing it.
  auto counter = [] {
    // Showing and then hiding cancel out, so the second call returns the count as it stood.
    platform::ShowMouseCursor(true);
    return platform::ShowMouseCursor(false);
  };
  const int start = counter();

  EXPECT_EQ(mouse_.IsCursorShown(), 1u);
  mouse_.ShowCursor(1);  // already shown: the counter is left alone
  EXPECT_EQ(counter(), start);

  // Someone else already hid it twice over: hiding goes on from there, showing comes back to 0.
  for (int i = start; i >= -2; --i) platform::ShowMouseCursor(false);
  // The loop ran start + 3 times and left the counter at -3. Hiding moves it one step to -4, but
  // showing climbs as far as 0, since the cursor is visible only from 0 upwards.
  mouse_.ShowCursor(0);
  EXPECT_EQ(mouse_.IsCursorShown(), 0u);
  EXPECT_EQ(counter(), -4);
  mouse_.ShowCursor(1);
  EXPECT_EQ(mouse_.IsCursorShown(), 1u);
  EXPECT_EQ(counter(), 0);
  // From 0 a single step is enough to hide it.
  mouse_.ShowCursor(0);
  EXPECT_EQ(counter(), -1);
  // The counter belongs to the host and not to this mouse, so the loops below bring it back to its
  // starting value for later tests.
  mouse_.ShowCursor(1);

  while (counter() < start) platform::ShowMouseCursor(true);
  while (counter() > start) platform::ShowMouseCursor(false);
}

TEST_F(MouseTest, PositionIsInClientCoordinatesOfTheMainWindow) {
  // SetPos takes client coordinates and the host keeps screen coordinates. GetPos must undo
  // exactly the same conversion.
  mouse_.SetPos(10, 20);
  const Point screen = platform::GetCursorPosition();
  const Point expected = platform::ClientToScreen(window_, {10, 20});
  EXPECT_EQ(screen.x, expected.x);
  EXPECT_EQ(screen.y, expected.y);
  EXPECT_NE(screen.x, 10);  // the window is not at the screen's origin
  EXPECT_EQ(mouse_.GetPos().x, 10);
  EXPECT_EQ(mouse_.GetPos().y, 20);
}

// --- Touch ---------------------------------------------------------------------------------------

TEST_F(MouseTest, ShortTouchTapsAndLongTouchCancels) {
  struct Case {
    uint32_t heldMs;
    uint32_t tapped;
    uint32_t cancel;
  };
  // The border lies at 500 ms: 499 is still a tap, and 500 is already a cancel.
  const Case cases[] = {{0, 1, 0}, {499, 1, 0}, {500, 0, 1}, {3000, 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "held " << c.heldMs << " ms");
    // The two calls together forget both outcomes of the round before.
    mouse_.ClearTouch(0);
    mouse_.ClearTouch(1);
    Tap(c.heldMs);
    EXPECT_EQ(mouse_.IsTapped(), c.tapped);
    EXPECT_EQ(mouse_.IsTouchCancel(), c.cancel);
    EXPECT_EQ(mouse_.GetTouchState(), 0u);
    EXPECT_EQ(mouse_.IsLeftDown(), 0u);  // a touch is no mouse press
    now_ += 999;
    // Checking the sum shows that exactly one of the two is on, whichever the case produced.
    EXPECT_EQ(mouse_.IsTapped() + mouse_.IsTouchCancel(), 1u);
    now_ += 1;  // a second after the release both are over
    EXPECT_EQ(mouse_.IsTapped() + mouse_.IsTouchCancel(), 0u);
  }
}

TEST_F(MouseTest, TouchMovesTheCursorAndHoldsTheCaptureUntilRelease) {
  // Hundredths of a screen pixel, truncated.
  Touch(TOUCHEVENTF_DOWN, 40099, 30050);
  // 40099 / 100 gives 400, where rounding would give 401.
  EXPECT_EQ(platform::GetCursorPosition().x, 400);
  EXPECT_EQ(platform::GetCursorPosition().y, 300);
  EXPECT_EQ(platform::GetMouseCapture(), window_);
  // Five pixels are too few for a drag, yet the cursor follows to 405 and 301, and the capture
  // stays until the contact ends.
  Touch(TOUCHEVENTF_MOVE, 40599, 30199);
  EXPECT_EQ(platform::GetCursorPosition().x, 405);
  EXPECT_EQ(platform::GetCursorPosition().y, 301);
  Touch(TOUCHEVENTF_UP, 40599, 30199);
  EXPECT_EQ(platform::GetMouseCapture(), 0u);
}

TEST_F(MouseTest, TouchMovingElevenPixelsDragsAndEndsWithoutTapOrCancel) {
  struct Case {
    int32_t dx;  // hundredths of a pixel
    int32_t dy;
    uint32_t drags;
  };
  // Each axis is judged on its own. (1099, 1099) is more than 15 pixels along the diagonal but
  // only 10 whole pixels each way, so it is no drag; 1100 on one axis is enough.
  const Case cases[] = {
      {1000, 0, 0}, {0, 1000, 0}, {-1000, -1000, 0}, {1099, 1099, 0},  // 10.99 px is 10 px
      {1100, 0, 1}, {0, 1100, 1}, {-1100, 0, 1},     {0, -1100, 1},   {2000, 2000, 1},
  };
  for (const Case& c : cases) {
    // One time on each side of the 500 ms border, so a drag is seen to suppress both the tap and
    // the cancel.
    for (uint32_t heldMs : {100u, 600u}) {
      SCOPED_TRACE(testing::Message() << "moved by (" << c.dx << ", " << c.dy << ")/100, held " << heldMs << " ms");
      // A tap from the 100 ms round would be just 600 ms old at the end of the next round, and so
      // still inside its second.
      mouse_.ClearTouch(0);
      mouse_.ClearTouch(1);
      Touch(TOUCHEVENTF_DOWN, 30000, 20000);
      Touch(TOUCHEVENTF_MOVE, 30000 + c.dx, 20000 + c.dy);
      EXPECT_EQ(mouse_.GetTouchState(), c.drags);
      // Moving back does not end a drag.
      Touch(TOUCHEVENTF_MOVE, 30000, 20000);
      EXPECT_EQ(mouse_.GetTouchState(), c.drags);
      now_ += heldMs;
      Touch(TOUCHEVENTF_UP, 30000, 20000);
      // The contact's end resets the drag, so state 0 alone does not tell whether there was one.
      EXPECT_EQ(mouse_.GetTouchState(), 0u);
      EXPECT_EQ(mouse_.IsTapped(), !c.drags && heldMs < 500 ? 1u : 0u);
      EXPECT_EQ(mouse_.IsTouchCancel(), !c.drags && heldMs >= 500 ? 1u : 0u);
    }
  }
}

TEST_F(MouseTest, DragClearsAnEarlierTap) {
  Tap(100);
  ASSERT_EQ(mouse_.IsTapped(), 1u);
  Touch(TOUCHEVENTF_DOWN, 30000, 20000);
  // A new contact does not yet cancel the earlier tap, because it may turn out to be a tap as
  // well. The tap goes once the contact has moved 11 pixels, from 30000 to 31100.
  EXPECT_EQ(mouse_.IsTapped(), 1u);
  Touch(TOUCHEVENTF_MOVE, 31100, 20000);
  EXPECT_EQ(mouse_.IsTapped(), 0u);
}

TEST_F(MouseTest, TouchIsIgnoredWhileAButtonIsDownOrWhenItsRecordsCannotBeRead) {
  Send(WM_LBUTTONDOWN);
  // Held for 100 ms this would normally tap. The pressed button shuts out the whole touch, and the
  // touch's end must not free the capture the button took.
  Tap(100);
  EXPECT_EQ(mouse_.IsTapped(), 0u);
  EXPECT_EQ(platform::GetMouseCapture(), window_);  // still the button's
  Send(WM_LBUTTONUP);

  // A handle the host does not know.
  EXPECT_EQ(Send(WM_TOUCH, 1, 987654), 0u);
  EXPECT_EQ(platform::GetMouseCapture(), 0u);
  // A message without records.
  platform::PostTouch(window_, {});
  platform::Message message;
  while (platform::PeekAppMessage(&message)) Send(message.message, message.wParam, message.lParam);
  EXPECT_EQ(platform::GetMouseCapture(), 0u);
  EXPECT_EQ(mouse_.IsTapped() + mouse_.IsTouchCancel(), 0u);
}

// --- The input object ----------------------------------------------------------------------------

namespace {

// A document whose only working part is its flag word. TestSystemFlags is true when at least one
// of the asked bits is set.
class FakeDocument : public IAppDocument {
 public:
  int Step() override { return 1; }
  bool TestSystemFlags(uint32_t bits) override { return (flags & bits) != 0; }
  CEventManager* GetEventManager() override { return nullptr; }
  uint32_t flags = 0;
};

// An input object hooked to a hook list of its own, driven through the list as the main
// window drives it.
class InputTest : public InputHost {
 protected:
  void SetUp() override {
    InputHost::SetUp();
    // Asserted because the tests below use the devices without checking for null.
    ASSERT_EQ(input_.Create(window_, hooks_), 1u);
  }
  void TearDown() override {
    // The devices leave the hook list before the base class destroys the window they work on.
    input_.Destroy(hooks_);
    InputHost::TearDown();
  }

  void Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0) {
    hooks_.Dispatch(window_, message, wParam, lParam);
  }
  // Unlike the mouse fixture, this one empties the queue and sends every message through the
  // hooks, as a real message loop would. The point is fixed, so a drag has to be posted by hand.
  void Touch(uint32_t flags) {
    platform::PostTouch(window_, {TouchRecord{30000, 20000, flags}});
    platform::Message message;
    while (platform::PeekAppMessage(&message)) Send(message.message, message.wParam, message.lParam);
  }
  void Tap(uint32_t heldMs) {
    Touch(TOUCHEVENTF_DOWN);
    now_ += heldMs;
    Touch(TOUCHEVENTF_UP);
  }

  // Declared before input_ and therefore destroyed after it.
  CWinHookList hooks_;
  CInput input_;
};

}  // namespace

TEST_F(InputTest, CreateHooksBothDevicesOnceAndDestroyUnhooksThem) {
  ASSERT_NE(input_.GetMouse(), nullptr);
  ASSERT_NE(input_.GetKeyboard(), nullptr);
  EXPECT_EQ(hooks_.GetCount(), 2u);
  IMouse* mouse = input_.GetMouse();
  // A second Create must not hook the devices again, or each message would be handled twice and
  // one wheel turn would count as two.
  input_.Create(window_, hooks_);  // devices that exist are kept
  EXPECT_EQ(hooks_.GetCount(), 2u);
  EXPECT_EQ(input_.GetMouse(), mouse);

  // The keyboard starts enabled and hears the list's key messages.
  Send(WM_KEYDOWN, VK_SPACE);
  // 0x39 is the scan code of Space. Codes in this range are passed to the keyboard as they are.
  EXPECT_EQ(input_.GetButton(0x39, false), 1u);
  // WM_SETCURSOR is the one message the devices consume.
  EXPECT_EQ(hooks_.Dispatch(window_, WM_SETCURSOR, window_, MakeLParam(HTLEFT, WM_MOUSEMOVE)), 1u);
  EXPECT_EQ(platform::GetMouseCursor(), CursorShape::SizeWE);

  input_.Destroy(hooks_);
  EXPECT_EQ(hooks_.GetCount(), 0u);
  EXPECT_EQ(input_.GetMouse(), nullptr);
  EXPECT_EQ(input_.GetKeyboard(), nullptr);
  // Space was never released, so this 0 comes from the missing keyboard. GetButton has to cope
  // with both devices being null.
  EXPECT_EQ(input_.GetButton(0x39, false), 0u);
  EXPECT_EQ(input_.GetButton(CInput::kDecide, false), 0u);
  input_.Create(window_, hooks_);  // for TearDown, and to show it can be made again
  EXPECT_EQ(hooks_.GetCount(), 2u);
}

TEST_F(InputTest, KeysBehindTheVirtualButtons) {
  struct Case {
    uint32_t code;
    uint32_t messageKey;  // sent as WM_KEYDOWN, or 0
    uint32_t hostKey;     // held on the host, or 0
  };
  // Cancel has two keys. Shift and Ctrl accept either side and are pressed on the host, since that
  // is where the keyboard reads them.
  const Case cases[] = {
      {CInput::kDecide, VK_RETURN, 0}, {CInput::kCancel, VK_ESCAPE, 0}, {CInput::kCancel, VK_DELETE, 0},
      {CInput::kShift, 0, VK_LSHIFT},  {CInput::kShift, 0, VK_RSHIFT},  {CInput::kCtrl, 0, VK_LCONTROL},
      {CInput::kCtrl, 0, VK_RCONTROL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << ", key 0x" << std::hex << (c.messageKey | c.hostKey));
    // Asked both ways because the clicked argument makes no difference to keys: a held key answers
    // 1 either way.
    for (bool clicked : {false, true}) EXPECT_EQ(input_.GetButton(c.code, clicked), 0u);
    if (c.messageKey) Send(WM_KEYDOWN, c.messageKey);
    if (c.hostKey) platform::SetKeyDownNow(c.hostKey, true);
    for (bool clicked : {false, true}) EXPECT_EQ(input_.GetButton(c.code, clicked), 1u);
    if (c.messageKey) Send(WM_KEYUP, c.messageKey);
    if (c.hostKey) platform::SetKeyDownNow(c.hostKey, false);
    EXPECT_EQ(input_.GetButton(c.code, false), 0u);
  }
  // The Shift key itself is no decide, Enter no Shift.
  platform::SetKeyDownNow(VK_LSHIFT, true);
  // Guards against the codes running into each other: the same held Shift is seen through its scan
  // code 0x2A and not through decide.
  EXPECT_EQ(input_.GetButton(CInput::kDecide, false), 0u);
  EXPECT_EQ(input_.GetButton(0x2A, false), 1u);
}

TEST_F(InputTest, MouseButtonsBehindTheVirtualButtons) {
  struct Case {
    uint32_t code;
    uint32_t down;
    uint32_t up;
  };
  // Decide and cancel share the left and right buttons with their direct codes. With clicked false
  // the question is whether the button is down, with true whether it was released within the last
  // second.
  const Case cases[] = {
      {CInput::kDecide, WM_LBUTTONDOWN, WM_LBUTTONUP},
      {CInput::kCancel, WM_RBUTTONDOWN, WM_RBUTTONUP},
      {CInput::kLeftButton, WM_LBUTTONDOWN, WM_LBUTTONUP},
      {CInput::kRightButton, WM_RBUTTONDOWN, WM_RBUTTONUP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    Send(c.down);
    EXPECT_EQ(input_.GetButton(c.code, false), 1u);
    EXPECT_EQ(input_.GetButton(c.code, true), 0u);  // held, not yet released
    Send(c.up);
    EXPECT_EQ(input_.GetButton(c.code, false), 0u);
    EXPECT_EQ(input_.GetButton(c.code, true), 1u);
    EXPECT_EQ(input_.GetButton(c.code, true), 1u);  // a click is not consumed by asking
    now_ += 1000;
    EXPECT_EQ(input_.GetButton(c.code, true), 0u);
  }
  // The middle button answers only while held, whatever is asked.
  Send(WM_MBUTTONDOWN);
  EXPECT_EQ(input_.GetButton(CInput::kMiddleButton, false), 1u);
  EXPECT_EQ(input_.GetButton(CInput::kMiddleButton, true), 1u);
  Send(WM_MBUTTONUP);
  EXPECT_EQ(input_.GetButton(CInput::kMiddleButton, true), 0u);
}

TEST_F(InputTest, TapDecidesAndIsConsumedByTheLeftButtonQuestion) {
  // Asked both ways because a tap has no held phase, so it answers the held question as well as
  // the clicked one.
  for (bool clicked : {false, true}) {
    SCOPED_TRACE(testing::Message() << "clicked " << clicked);
    Tap(100);
    // Decide sees the tap as often as it is asked.
    EXPECT_EQ(input_.GetButton(CInput::kDecide, clicked), 1u);
    EXPECT_EQ(input_.GetButton(CInput::kDecide, clicked), 1u);
    EXPECT_EQ(input_.GetButton(CInput::kCancel, clicked), 0u);
    // Button 512 sees it once.
    EXPECT_EQ(input_.GetButton(CInput::kLeftButton, clicked), 1u);
    EXPECT_EQ(input_.GetButton(CInput::kLeftButton, clicked), 0u);
    // Decide and the left button read the same tap. Asking for the left button first would
    // therefore take it away from decide, so a caller that needs both must ask decide first. The
    // clock has not moved since the tap, so this is not a lapse.
    EXPECT_EQ(input_.GetButton(CInput::kDecide, clicked), 0u);
  }
}

TEST_F(InputTest, LongTouchCancelsAndIsConsumedByTheRightButtonQuestion) {
  for (bool clicked : {false, true}) {
    SCOPED_TRACE(testing::Message() << "clicked " << clicked);
    // 500 ms is the shortest contact that cancels. The rest mirrors the tap, with the right button
    // as the question that uses it up.
    Tap(500);
    EXPECT_EQ(input_.GetButton(CInput::kDecide, clicked), 0u);
    EXPECT_EQ(input_.GetButton(CInput::kCancel, clicked), 1u);
    EXPECT_EQ(input_.GetButton(CInput::kCancel, clicked), 1u);
    EXPECT_EQ(input_.GetButton(CInput::kRightButton, clicked), 1u);
    EXPECT_EQ(input_.GetButton(CInput::kRightButton, clicked), 0u);
    EXPECT_EQ(input_.GetButton(CInput::kCancel, clicked), 0u);
  }
}

TEST_F(InputTest, TouchDragIsButton1024) {
  Touch(TOUCHEVENTF_DOWN);
  EXPECT_EQ(input_.GetButton(CInput::kTouchDrag, false), 0u);
  // Moves 1100 hundredths downwards, which is 11 pixels and just enough to drag.
  platform::PostTouch(window_, {TouchRecord{30000, 21100, TOUCHEVENTF_MOVE}});
  platform::Message message;
  while (platform::PeekAppMessage(&message)) Send(message.message, message.wParam, message.lParam);
  EXPECT_EQ(input_.GetButton(CInput::kTouchDrag, false), 1u);
  Touch(TOUCHEVENTF_UP);
  EXPECT_EQ(input_.GetButton(CInput::kTouchDrag, false), 0u);
  // The contact ended where it began and took no time at all, so without the drag in between it
  // would have been a tap and decide would answer 1.
  EXPECT_EQ(input_.GetButton(CInput::kDecide, false), 0u);
}

TEST_F(InputTest, LatchesAndModifiersAreOffWhileSystemFlag4000IsSet) {
  FakeDocument document;
  SetAppDocument(&document);
  platform::SetKeyDownNow(VK_LSHIFT, true);
  platform::SetKeyDownNow(VK_RCONTROL, true);
  Send(WM_KEYDOWN, VK_RETURN);
  // A value other than 1 shows which codes pass the latch on and which reduce it to on or off.
  input_.SetSkipLatch(7);

  struct Case {
    uint32_t code;
    uint32_t on;  // the answer without the flag
  };
  // 0x2A and 0x9D are the same two keys as the virtual Shift and Ctrl, asked for by scan code.
  // They still answer under the flag, so only the virtual codes are switched off.
  const Case cases[] = {
      {CInput::kShift, 1},  {CInput::kCtrl, 1}, {CInput::kLatch, 1}, {CInput::kSkipLatch, 7},
      {CInput::kDecide, 1}, {0x2A, 1},          {0x9D, 1},  // keys and decide stay
  };
  // No flag, the flag alone, and every bit but the flag. The last shows that the other bits have
  // no effect.
  for (uint32_t flags : {0u, 0x4000u, 0xFFFFBFFFu}) {
    document.flags = flags;
    for (const Case& c : cases) {
      // The silenced codes form one unbroken range from kShift to kSkipLatch, so a new code placed
      // between them would be expected to go quiet too.
      const bool silenced = (flags & 0x4000) && c.code >= CInput::kShift && c.code <= CInput::kSkipLatch;
      EXPECT_EQ(input_.GetButton(c.code, false), silenced ? 0u : c.on) << "code " << c.code << ", flags " << flags;
    }
  }
}

TEST_F(InputTest, LatchButtons) {
  struct Case {
    uint32_t skip;
    uint32_t readSkip;
    uint32_t latch;  // 260
  };
  // kLatch is on when either latch is not 0 and answers a plain 1, so 5 and 9 together still give
  // 1. kSkipLatch returns its stored value unchanged, 5 in that row.
  const Case cases[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}, {5, 9, 1}};
  for (const Case& c : cases) {
    input_.SetSkipLatch(c.skip);
    input_.SetReadSkipLatch(c.readSkip);
    EXPECT_EQ(input_.GetSkipLatch(), c.skip);
    EXPECT_EQ(input_.GetReadSkipLatch(), c.readSkip);
    EXPECT_EQ(input_.GetButton(CInput::kLatch, false), c.latch) << c.skip << "/" << c.readSkip;
    EXPECT_EQ(input_.GetButton(CInput::kSkipLatch, false), c.skip);
  }
}

TEST_F(InputTest, CodesWithoutMeaningAnswerZero) {
  // Everything held that can be: keys (virtual key 0 included), buttons, a drag, the latches.
  Send(WM_KEYDOWN, 0);
  // Marks each remaining virtual key as down by message, so a stray code that reached the keyboard
  // would very likely be seen as held.
  for (uint32_t vk = 1; vk < 256; ++vk) Send(WM_KEYDOWN, vk);
  for (uint32_t vk : kSideKeys) platform::SetKeyDownNow(vk, true);
  Send(WM_LBUTTONDOWN);
  input_.SetSkipLatch(1);
  input_.SetReadSkipLatch(1);
  // Shows that the setup worked; otherwise the zeros below would prove nothing.
  ASSERT_EQ(input_.GetButton(0x1C, false), 1u);
  // Chosen from the gaps and edges around the used codes, such as 511 just below button 512 and
  // 1023 and 1025 on either side of the drag. The largest value checks that high codes do not wrap
  // into a valid one.
  for (uint32_t code : {255u, 261u, 262u, 263u, 265u, 511u, 515u, 1023u, 1025u, 2048u, 0xFFFFFFFFu}) {
    EXPECT_EQ(input_.GetButton(code, false), 0u) << code;
    EXPECT_EQ(input_.GetButton(code, true), 0u) << code;
  }
}

// GetInput creates the object on first use and then returns the same one, but its devices come
// only with Create.
TEST(Input, GetInputMakesOneEmptyObjectUntilDestroyed) {
  CInput* input = GetInput();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(GetInput(), input);
  EXPECT_EQ(input->GetMouse(), nullptr);
  EXPECT_EQ(input->GetKeyboard(), nullptr);
  EXPECT_EQ(input->GetSkipLatch(), 0u);
  EXPECT_EQ(input->GetReadSkipLatch(), 0u);
  EXPECT_EQ(input->GetButton(CInput::kDecide, true), 0u);  // no devices yet: nothing is on
  input->SetSkipLatch(3);
  // The next GetInput has to build a fresh object, so the latch of 3 is gone. That call also
  // leaves an object behind, which is why the test destroys once more at its end.
  DestroyInput();
  EXPECT_EQ(GetInput()->GetSkipLatch(), 0u);
  DestroyInput();
}
