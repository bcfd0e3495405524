// The button bar's shared parts: made once from the parts sheet and the two area files, counted
// by the screens that use them, never left half-made; the buttons drawn in their states, and the
// hover tracker over the bar's areas (which follow the window down to its place).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/win_app.h"
#include "graphics/sprite_layer.h"
#include "meswnd/mes_button.h"
#include "screen_fixture.h"

namespace {

using namespace mes_button;

class PlainBar final : public CMesButton {
 public:
  explicit PlainBar(const ScreenContext& context) : CMesButton(context, true) {}
  void ShowWindowAnimated(bool) override {}
  void ApplyWindowColor() override {}
  void ResetWindow() override {}
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override { return {}; }
};

constexpr platform::Point kOnSave = {kRowX + kRowStep * kSave + 10, kRowY + 10};
constexpr platform::Point kOnWindow = {100, 505 + 100};
constexpr platform::Point kAboveWindow = {100, 100};

std::vector<uint8_t> OpenBarAreas() {
  return MakeAreaFile({{kSave, kRowX + kRowStep * kSave, kRowY, kRowX + kRowStep * kSave + 44, kRowY + 36},
                       {kWindowBody, 0, 0, 1280, 220}});
}

class MesButtonPartsTest : public ScreenFixture {
 protected:
  void StartGame(bool withOpenBarAreas) {
    dataMembers_ = {{"mes_c.area", MakeAreaFile({{kWindowBody, 0, 0, 1280, 220}})}};
    if (withOpenBarAreas) dataMembers_.push_back({"mes_o.area", OpenBarAreas()});
    Start({{"start.mes", "end\n"}}, {{"message_p.akb", MakeRegionSheet(ButtonCuts(), 4, 1280, 720)}});
  }
  std::unique_ptr<PlainBar> MakeBar() { return std::make_unique<PlainBar>(MakeScreenContext()); }
  uint32_t ButtonPixel(int32_t id) {
    return LayerPixel(SharedMesButtonParts().buttons[static_cast<size_t>(id)].get(), 5, 5);
  }
  void PointAt(PlainBar& bar, platform::Point point) {
    Script({InputFrame::At(point)});
    bar.PumpFrame();
  }
};

TEST_F(MesButtonPartsTest, AFailedMakingLeavesNothingAndALaterCallTriesAgain) {
  StartGame(false);
  std::unique_ptr<PlainBar> bar = MakeBar();
  EXPECT_EQ(bar->CreateParts(), 0);
  MesButtonParts& parts = SharedMesButtonParts();
  EXPECT_FALSE(parts.IsMade());
  EXPECT_EQ(parts.sheet, nullptr);
  for (const auto& button : parts.buttons) EXPECT_EQ(button, nullptr);
  EXPECT_EQ(parts.hintFont, nullptr);
  EXPECT_EQ(messages_.size(), 1u) << "the missing file is told";

  // The file turns up: the next call makes everything.
  const std::vector<uint8_t> areas = OpenBarAreas();
  WriteHostFile(GameFile("mes_o.area"), std::string(areas.begin(), areas.end()));
  EXPECT_EQ(bar->CreateParts(), 1);
  EXPECT_TRUE(parts.IsMade());
  for (const auto& button : parts.buttons) EXPECT_NE(button, nullptr);
}

TEST_F(MesButtonPartsTest, EachScreenHoldsOneReference) {
  StartGame(true);
  MesButtonParts& parts = SharedMesButtonParts();
  auto window = MakeBar();
  auto choice = MakeBar();
  ASSERT_EQ(window->CreateParts(), 1);
  CSpriteLayer* sheet = parts.sheet.get();
  ASSERT_EQ(choice->CreateParts(), 1);
  EXPECT_EQ(parts.references, 2);
  EXPECT_EQ(parts.sheet.get(), sheet) << "made once";
  choice.reset();
  EXPECT_TRUE(parts.IsMade());
  window.reset();
  EXPECT_FALSE(parts.IsMade());
  EXPECT_EQ(parts.sheet, nullptr);
}

TEST_F(MesButtonPartsTest, ButtonsAreDrawnInTheirStates) {
  StartGame(true);
  auto bar = MakeBar();
  ASSERT_EQ(bar->CreateParts(), 1);
  SetConfigInt("/Config/AutoRead", 1);
  bar->DrawAllButtons(false);
  EXPECT_EQ(ButtonPixel(kSave), RegionColour(kSave, kNormal));
  EXPECT_EQ(ButtonPixel(kAuto), RegionColour(kAuto, kOn));
  EXPECT_EQ(ButtonPixel(kNotebook), RegionColour(kNotebook, kDisabled)) << "byte flag 899 is not set";
  EXPECT_EQ(ButtonPixel(kHideWindow), RegionColour(kHideWindow, kNormal));
  SetConfigInt("/Config/AutoRead", 0);
  bar->SetSkipLatch(true);
  bar->DrawAllButtons(false);
  EXPECT_EQ(ButtonPixel(kAuto), RegionColour(kAuto, kDisabled));
  EXPECT_EQ(ButtonPixel(kSkip), RegionColour(kSkip, kOn));
  bar->SetSkipLatch(false);
}

TEST_F(MesButtonPartsTest, HoverFollowsThePointerOverTheBarsAreas) {
  StartGame(true);
  auto bar = MakeBar();
  ASSERT_EQ(bar->CreateParts(), 1);
  bar->DrawAllButtons(false);
  const struct {
    platform::Point at;
    int32_t id;
    uint32_t quickLoad;  // button 0's picture afterwards
  } steps[] = {
      {kOnSave, kSave, RegionColour(kSave, kHover)},
      {kOnWindow, kWindowBody, RegionColour(kSave, kNormal)},
      {kAboveWindow, kNoButton, RegionColour(kSave, kNormal)},
      {kOnSave, kSave, RegionColour(kSave, kHover)},
  };
  int32_t hovered = kNoButton;
  for (const auto& step : steps) {
    PointAt(*bar, step.at);
    hovered = bar->TrackHover(hovered, false);
    EXPECT_EQ(hovered, step.id) << step.at.x << "," << step.at.y;
    EXPECT_EQ(ButtonPixel(kSave), step.quickLoad) << step.at.x << "," << step.at.y;
  }
  // The bar closed: only the closed-bar list answers, where the window body reaches down over the
  // bar's row.
  SharedMesButtonParts().barOpen = 0;
  PointAt(*bar, kOnSave);
  EXPECT_EQ(bar->TrackHover(hovered, false), kWindowBody);
  EXPECT_EQ(ButtonPixel(kSave), RegionColour(kSave, kNormal));
}

}  // namespace
