/*
 * Drives a CDisplay between window, full-screen and minimised states on a fake device, and checks
 * its state, the stored status, the window's place and the order of device calls. Commands and
 * window messages go in through RunCommand, OnMessage and Start; the device logs the requests it
 * gets in one list and can refuse a switch. The status lives in the application's configuration,
 * so the fixture loads the application before it builds the display.
 */
#include "frame/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "frame/exceptions.h"
#include "frame/resources.h"
#include "frame/user_config.h"
#include "frame/window.h"
#include "support/app_fixture.h"

namespace {

// A desktop that can refuse a switch and, like a window manager that counts its frame into a
// window's place, leaves the window elsewhere each time it returns from full screen.
class FakeDisplayDevice final : public IDisplayDevice {
 public:
  int ColourBits() override { return bits; }
  bool ChangeScreenMode(bool fullScreen) override {
    calls.push_back(fullScreen ? "full" : "window");
    // Runs after the call is logged but before the outcome is decided, so whatever it does happens
    // in the middle of the switch.
    if (duringSwitch) duringSwitch();
    if (refuse) return false;
    // The size is kept and only the place drifts: 100, 80, 1380, 822 becomes 104, 107, 1384, 849.
    if (!fullScreen) rect = platform::Rect{rect.left + 4, rect.top + 27, rect.right + 4, rect.bottom + 27};
    return true;
  }
  bool IsExclusiveFullScreen() override { return exclusive; }
  void ShowWindow(int command) override { calls.push_back("show" + std::to_string(command)); }
  platform::Rect GetWindowRect() override { return rect; }
  void PlaceWindow(const platform::Rect& place) override { rect = place; }
  void WaitForDisplayToSettle() override { calls.push_back("settle"); }
  void PumpPendingMessages() override {}
  void RedrawNow() override {}
  void FollowClientSize() override { calls.push_back("follow"); }
  void PostFullScreenCommand() override { calls.push_back("post full"); }

  int bits = 32;
  bool refuse = false;
  bool exclusive = false;
  platform::Rect rect{100, 80, 1380, 822};
  std::function<void()> duringSwitch;
  std::vector<std::string> calls;
};

class DisplayTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    auto device = std::make_unique<FakeDisplayDevice>();
    // Taken before the move, because display_ owns the device from then on; the pointer is good
    // only until display_ is reset.
    device_ = device.get();
    display_ = std::make_unique<CDisplay>(window_, std::move(device));
  }
  void TearDown() override {
    // Left to the member destructors, the display would be destroyed only after
    // AppFixture::TearDown had run.
    display_.reset();
    AppFixture::TearDown();
  }
  int Status() { return GetConfigInt("/Screen/Status", -1); }

  CWindow window_;
  FakeDisplayDevice* device_ = nullptr;
  std::unique_ptr<CDisplay> display_;
};

TEST_F(DisplayTest, StateAndStatusFollowOnlySwitchesTheDeviceMade) {
  struct Case {
    const char* name;
    std::vector<uint32_t> before;  // commands that succeed first
    uint32_t command;
    bool refuse;
    uint32_t state;
    int status;
  };
  // The last two rows show that a minimised display remembers where it came from: after
  // ID_MAXIMIZE and ID_MINIMIZE a restore gives full screen and status 2, after ID_MINIMIZE alone
  // it gives the window and status 1.
  const Case cases[] = {
      {"to full screen", {}, ID_TOGGLE_SCREEN, false, CDisplay::kFullScreen, 2},
      {"full screen refused", {}, ID_TOGGLE_SCREEN, true, CDisplay::kWindow, 1},
      {"back to the window", {ID_MAXIMIZE}, ID_TOGGLE_SCREEN, false, CDisplay::kWindow, 1},
      {"back to the window refused", {ID_MAXIMIZE}, ID_TOGGLE_SCREEN, true, CDisplay::kFullScreen, 2},
      {"minimised from full screen", {ID_MAXIMIZE}, ID_MINIMIZE, false, CDisplay::kMinimized, 3},
      {"minimising refused by the full screen", {ID_MAXIMIZE}, ID_MINIMIZE, true, CDisplay::kFullScreen, 2},
      {"restored to full screen", {ID_MAXIMIZE, ID_MINIMIZE}, ID_RESTORE, false, CDisplay::kFullScreen, 2},
      {"restored from a window's minimising", {ID_MINIMIZE}, ID_RESTORE, false, CDisplay::kWindow, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The framework has already run SetUp once and will run TearDown once more, so tearing down
    // first keeps the two paired.
    TearDown();
    SetUp();
    // Gives a refused first switch a known value to leave untouched.
    SetConfigInt("/Screen/Status", 1);
    for (uint32_t command : c.before) display_->RunCommand(command);
    device_->refuse = c.refuse;
    display_->RunCommand(c.command);
    EXPECT_EQ(display_->GetState(), c.state);
    EXPECT_EQ(Status(), c.status);
    EXPECT_FALSE(display_->IsBusy());
  }
}

TEST_F(DisplayTest, ExclusiveFullScreenSettlesBeforeTheWindowFollows) {
  device_->exclusive = true;
  display_->RunCommand(ID_MAXIMIZE);
  EXPECT_EQ(device_->calls, (std::vector<std::string>{"full", "settle", "show" + std::to_string(SW_MAXIMIZE)}));
}

// A switch asked for while one runs (the window's own size messages during the change) is
// dropped rather than nested.
TEST_F(DisplayTest, SwitchesAskedForDuringASwitchAreDropped) {
  // Called from inside ChangeScreenMode; a request that was not dropped would reach the device
  // again and add entries to the list compared below.
  device_->duringSwitch = [this] {
    display_->RunCommand(ID_MINIMIZE);
    EXPECT_EQ(display_->OnMessage(0, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0u);
    EXPECT_EQ(display_->OnMessage(0, WM_SIZE, SIZE_MINIMIZED, 0), 1u);
  };
  display_->RunCommand(ID_MAXIMIZE);
  EXPECT_EQ(display_->GetState(), CDisplay::kFullScreen);
  EXPECT_EQ(device_->calls, (std::vector<std::string>{"full", "show" + std::to_string(SW_MAXIMIZE)}));
}

TEST_F(DisplayTest, WindowComesBackWhereItWasAfterFullScreenRoundTrips) {
  const platform::Rect start = device_->rect;
  // Uncorrected, three returns from full screen would leave the window at 112, 161 instead of 100,
  // 80.
  for (int i = 0; i < 3; ++i) {
    display_->RunCommand(ID_TOGGLE_SCREEN);
    display_->RunCommand(ID_TOGGLE_SCREEN);
  }
  display_->RunCommand(ID_MAXIMIZE);
  display_->RunCommand(ID_MINIMIZE);
  display_->RunCommand(ID_RESTORE);
  display_->RunCommand(ID_TOGGLE_SCREEN);
  EXPECT_EQ(display_->GetState(), CDisplay::kWindow);
  EXPECT_EQ(device_->rect.left, start.left);
  EXPECT_EQ(device_->rect.top, start.top);
  EXPECT_EQ(device_->rect.Width(), start.Width());
  EXPECT_EQ(device_->rect.Height(), start.Height());
}

// A window sized from outside has its picture follow the new client area; in full screen the
// device owns the size, and a window minimised from full screen goes back to full screen.
TEST_F(DisplayTest, RestoredSizeMessageMakesThePictureFollowOnlyAWindow) {
  // WM_SIZE packs the client height, 600, in the high word and the width, 1000, in the low word.
  EXPECT_EQ(display_->OnMessage(0, WM_SIZE, SIZE_RESTORED, (600 << 16) | 1000), 1u);
  EXPECT_EQ(device_->calls, std::vector<std::string>{"follow"});
  display_->RunCommand(ID_MAXIMIZE);
  display_->RunCommand(ID_MINIMIZE);
  device_->calls.clear();
  display_->OnMessage(0, WM_SIZE, SIZE_RESTORED, 0);
  EXPECT_EQ(display_->GetState(), CDisplay::kFullScreen);
  // Counted rather than compared whole, since the return to full screen may make device calls of
  // its own.
  EXPECT_EQ(std::count(device_->calls.begin(), device_->calls.end(), "follow"), 0);
}

TEST_F(DisplayTest, StartChecksTheColourDepthAndResumesFullScreen) {
  device_->bits = 16;
  EXPECT_THROW(display_->Start(), CExecException);
  EXPECT_TRUE(device_->calls.empty());
  device_->bits = 24;
  SetConfigInt("/Screen/Status", 3);
  display_->Start();
  EXPECT_TRUE(device_->calls.empty()) << "a minimised game starts as a window";
  SetConfigInt("/Screen/Status", 2);
  display_->Start();
  // Start only posts the command; had it switched by itself, "full" would be in the list.
  EXPECT_EQ(device_->calls, std::vector<std::string>{"post full"});
}

}  // namespace
