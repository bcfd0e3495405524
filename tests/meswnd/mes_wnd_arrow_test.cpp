// The arrow keys in the message window: each puts the mouse cursor on a button's area or on the
// window point (the window body's origin + (1196, 145)), through the display's scale and offset,
// and waits for its key's release.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "bar_fixture.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/screen_mapping.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/mes_wnd.h"
#include "script/script_flags.h"

namespace {

using namespace mes_button;

// Opens up the arrow handler and the hovered id, so a test can start from any button without first
// moving the pointer there.
class ArrowWindow final : public CMesWnd {
 public:
  explicit ArrowWindow(const ScreenContext& context) : CMesWnd(context) {}
  void Press(Arrow arrow) { OnArrow(arrow); }
  void SetHovered(int32_t id) { hover_.Set(id); }
};

constexpr int32_t kWindowTop = 505;
constexpr int32_t kHideAreaTop = 46;  // in the area file: the window at y 0
// The display shows the logical screen at twice its size, 20 and 10 pixels into the window.
constexpr ScreenMapping kDoubleSize = {0.5f, 0.5f, 20.0f, 10.0f};
constexpr platform::Point kAway = {10, 10};  // on no area

// With the bar open the list has the row buttons before the menu button. With it closed only the
// menu button, the hide button and the window body remain.
std::vector<uint8_t> Areas(bool barOpen) {
  std::vector<std::vector<int32_t>> areas;
  if (barOpen) {
    for (int32_t id = 0; id < kMenu; ++id) {
      areas.push_back({id, kRowX + kRowStep * id, kRowY, kRowX + kRowStep * id + 44, kRowY + 36});
    }
  }
  areas.push_back({kMenu, kMenuX, kRowY, kMenuX + 44, kRowY + 36});
  // The hide button and the body are given relative to the window's top, the row and the menu
  // button in screen coordinates. Centre() adds the window's top for the hide button for the same
  // reason.
  areas.push_back({kHideWindow, kHideX, kHideAreaTop, kHideX + 33, kHideAreaTop + 33});
  areas.push_back({kWindowBody, 0, 0, 1280, 220});
  return MakeAreaFile(areas);
}

// Half the size is added with the fraction dropped, so the 33-pixel hide button gives 16. Its
// centre row is 505 + 46 + 16 = 567.
platform::Point Centre(int32_t id) {
  if (id == kMenu) return {kMenuX + 22, kRowY + 18};
  if (id == kHideWindow) return {kHideX + 16, kWindowTop + kHideAreaTop + 16};
  return {kRowX + kRowStep * id + 22, kRowY + 18};
}

class MesWndArrowTest : public BarFixture {
 protected:
  void SetUp() override {
    BarFixture::SetUp();
    dataMembers_ = {{"mes_o.area", Areas(true)}, {"mes_c.area", Areas(false)}};
    Start({{"start.mes", "end\n"}}, {{"message_p.akb", MakeRegionSheet(ButtonCuts(), 4, 1449, 720)}});
    AddPageLayer(CMesWnd::kPageLayer, 720);
    window_ = std::make_unique<ArrowWindow>(MakeScreenContext());
    ASSERT_EQ(window_->CreateParts(), 1);
    SetScreenMapping(kDoubleSize);
  }
  void TearDown() override {
    // The screen mapping outlives the window, so the default is put back for the tests that
    // follow.
    SetScreenMapping({});
    window_.reset();
    ScreenFixture::TearDown();
  }
  void PutCursor(platform::Point logical) {
    // At double size the logical point (10, 10) becomes 10 x 2 + 20 = 40 across and 10 x 2 + 10 =
    // 30 down. Cursor() goes the opposite way, so the expectations can stay in logical
    // coordinates.
    const platform::Point client = LogicalToWindow(logical);
    GetInput()->GetMouse()->SetPos(client.x, client.y);
  }
  platform::Point Cursor() { return WindowToLogical(GetInput()->GetMouse()->GetPos()); }

  std::unique_ptr<ArrowWindow> window_;
};

TEST_F(MesWndArrowTest, EachArrowPutsTheCursorWhereItsTableSays) {
  // The row is 505 + 145 = 650 on the logical screen.
  const platform::Point windowPoint = {1196, kWindowTop + 145};
  const struct {
    Arrow arrow;
    int32_t from;
    bool barOpen;
    platform::Point to;  // kAway: the cursor stays
  } cases[] = {
      {Arrow::kUp, kNoButton, true, Centre(kMenu)},
      {Arrow::kDown, kNoButton, false, Centre(kMenu)},
      {Arrow::kUp, kWindowBody, true, Centre(kHideWindow)},
      {Arrow::kDown, kWindowBody, true, Centre(kMenu)},
      {Arrow::kRight, kWindowBody, true, Centre(kHideWindow)},
      {Arrow::kLeft, kHideWindow, true, windowPoint},
      {Arrow::kDown, kHideWindow, true, windowPoint},
      {Arrow::kUp, kMenu, true, windowPoint},
      {Arrow::kDown, kMenu, true, kAway},
      {Arrow::kLeft, kMenu, true, Centre(kNotebook)},
      {Arrow::kLeft, kMenu, false, kAway},
      {Arrow::kUp, kQuickLoad, true, windowPoint},
      {Arrow::kDown, kQuickLoad, true, kAway},
      {Arrow::kLeft, kQuickLoad, true, Centre(kQuickSave)},
      {Arrow::kLeft, kSave, true, kAway},
      {Arrow::kRight, kQuickLoad, true, Centre(kVoiceLoop)},
      {Arrow::kRight, kNotebook, true, Centre(kMenu)},
      // A button left over from before the bar closed: the closed bar's column.
      {Arrow::kLeft, kQuickLoad, false, Centre(kMenu)},
      {Arrow::kUp, kQuickLoad, false, windowPoint},
      {Arrow::kDown, kQuickLoad, false, kAway},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("arrow " + std::to_string(static_cast<int>(c.arrow)) + " from " + std::to_string(c.from) +
                 (c.barOpen ? " bar open" : " bar closed"));
    // Set directly, without the slide of the bar, because the flag alone has to choose which
    // column of the arrow table is used.
    SharedMesButtonParts().Get().barOpen = c.barOpen ? 1 : 0;
    // Each case starts from the same spot, so a cursor still at kAway afterwards means that the
    // arrow did not move it.
    PutCursor(kAway);
    // The hovered id is forced and does not match the pointer, which is on no area. This is how a
    // button of the open bar can still be hovered while the bar is closed.
    window_->SetHovered(c.from);
    // No frames are scripted, so no key is held and the wait for the release has nothing to wait
    // for.
    Script({});
    window_->Press(c.arrow);
    EXPECT_EQ(Cursor().x, c.to.x);
    EXPECT_EQ(Cursor().y, c.to.y);
  }
}

TEST_F(MesWndArrowTest, AnArrowWaitsForItsReleaseUnlessSkipping) {
  for (const bool skipping : {false, true}) {
    SCOPED_TRACE(skipping ? "skipping" : "not skipping");
    window_->SetSkipLatch(skipping);
    PutCursor(kAway);
    window_->SetHovered(kNoButton);
    // Six frames hold the key and a seventh releases it. PumpFrame below uses up the first, so six
    // are left when the arrow is handled: a wait for the release takes them all, and skipping
    // leaves all six.
    std::vector<InputFrame> frames(6, InputFrame({kScanUp}));
    frames.push_back(InputFrame());
    Script(frames);
    window_->PumpFrame();  // the key goes down
    window_->Press(Arrow::kUp);
    EXPECT_EQ(FramesLeft(), skipping ? 6u : 0u);
    EXPECT_EQ(Cursor().x, Centre(kMenu).x);
    EXPECT_EQ(Cursor().y, Centre(kMenu).y);
    EXPECT_EQ(window_->GetHoveredId(), kMenu) << "the frame after the move finds the pointer on the menu";
  }
  // The last pass leaves the latch on, so it is turned off for whatever runs next.
  window_->SetSkipLatch(false);
}

}  // namespace
