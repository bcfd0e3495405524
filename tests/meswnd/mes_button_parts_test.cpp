// The button bar's shared parts: made once from the parts sheet and the two area files, counted
// by the screens that use them, never left half-made; the buttons drawn in their states, and the
// hover tracker over the bar's areas (which follow the window down to its place).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bar_fixture.h"
#include "frame/user_config.h"
#include "graphics/sprite_layer.h"
#include "meswnd/mes_button.h"
#include "script/game_parts.h"
#include "script/read_buffer.h"
#include "script/screen_registry.h"
#include "script/script_engine.h"

namespace {

using namespace mes_button;

// Ten pixels inside the save button's 44 by 36 area. The window body's area covers this point too,
// so the same pointer position answers differently with the bar open and closed.
constexpr platform::Point kOnSave = {kRowX + kRowStep * kSave + 10, kRowY + 10};
// The area file puts the body at y 0 to 220 and the parts move it down by 505, so on screen it
// spans 505 to 725 and this point lies 100 below its top. kAboveWindow, at y 100, would be inside
// the body if the areas were not moved.
constexpr platform::Point kOnWindow = {100, 505 + 100};
constexpr platform::Point kAboveWindow = {100, 100};

// The save area is listed ahead of the window body, which it overlaps once the body is moved down.
// The hover test expects kSave where both contain the pointer.
std::vector<uint8_t> OpenBarAreas() {
  return MakeAreaFile({{kSave, kRowX + kRowStep * kSave, kRowY, kRowX + kRowStep * kSave + 44, kRowY + 36},
                       {kWindowBody, 0, 0, 1280, 220}});
}

// Fixture for the shared parts. The bars are made by the tests themselves, because how many bars
// hold the parts, and when they let go, is part of what is tested.
class MesButtonPartsTest : public BarFixture {
 protected:
  // The closed-bar area file is present in both variants. Passing false leaves out mes_o.area, and
  // that one missing file is what makes CreateParts return 0.
  void StartGame(bool withOpenBarAreas) {
    dataMembers_ = {{"mes_c.area", MakeAreaFile({{kWindowBody, 0, 0, 1280, 220}})}};
    if (withOpenBarAreas) dataMembers_.push_back({"mes_o.area", OpenBarAreas()});
    Start({{"start.mes", "end\n"}}, {{"message_p.akb", MakeRegionSheet(ButtonCuts(), 4, 1280, 720)},
                                     {"skip.akb", MakeRegionSheet(ButtonCuts(), 1, 300, 100)}});
  }
  std::unique_ptr<PlainBar> MakeBar() { return std::make_unique<PlainBar>(MakeScreenContext()); }
  // The pixel at (5, 5) stands for the whole picture: it is compared with the sheet colour for a
  // button and a state, so a match proves both the right button and the right state.
  uint32_t ButtonPixel(int32_t id) {
    return LayerPixel(SharedMesButtonParts().Get().buttons[static_cast<size_t>(id)].get(), 5, 5);
  }
  // Scripts a single frame with the pointer at the point and pumps it, so the bar has read the
  // position. It does not update the hover; the caller must call TrackHover afterwards.
  void PointAt(PlainBar& bar, platform::Point point) {
    Script({InputFrame::At(point)});
    bar.PumpFrame();
  }
};

TEST_F(MesButtonPartsTest, AFailedMakingLeavesNothingAndALaterCallTriesAgain) {
  StartGame(false);
  std::unique_ptr<PlainBar> bar = MakeBar();
  EXPECT_EQ(bar->CreateParts(), 0);
  // A reference to the shared object itself, so the same name shows the emptied parts here and the
  // finished ones after the second call.
  MesButtonParts& parts = SharedMesButtonParts().Get();
  EXPECT_EQ(SharedMesButtonParts().CountHolders(), 0u);
  EXPECT_EQ(parts.sheet, nullptr);
  for (const auto& button : parts.buttons) EXPECT_EQ(button, nullptr);
  EXPECT_EQ(parts.hintFont, nullptr);
  EXPECT_EQ(messages_.size(), 1u) << "the missing file is told";

  // The file turns up: the next call makes everything.
  const std::vector<uint8_t> areas = OpenBarAreas();
  // Written as a host file, not as an archive member, so the running game can pick it up without
  // being started again.
  WriteHostFile(GameFile("mes_o.area"), std::string(areas.begin(), areas.end()));
  EXPECT_EQ(bar->CreateParts(), 1);
  EXPECT_EQ(SharedMesButtonParts().CountHolders(), 1u);
  for (const auto& button : parts.buttons) EXPECT_NE(button, nullptr);
}

TEST_F(MesButtonPartsTest, EachScreenHoldsOneReference) {
  StartGame(true);
  MesButtonParts& parts = SharedMesButtonParts().Get();
  auto window = MakeBar();
  auto choice = MakeBar();
  ASSERT_EQ(window->CreateParts(), 1);
  // Kept to compare addresses: if the second screen's CreateParts rebuilt the sheet, the pointer
  // would differ.
  CSpriteLayer* sheet = parts.sheet.get();
  ASSERT_EQ(choice->CreateParts(), 1);
  ASSERT_EQ(choice->CreateParts(), 1);
  EXPECT_EQ(SharedMesButtonParts().CountHolders(), 2u) << "a screen asking again still holds once";
  EXPECT_EQ(parts.sheet.get(), sheet) << "made once";
  // The count goes from 2 to 1 here, and the sheet must survive because the window still holds it.
  // The next reset takes it to 0 and frees the parts.
  choice.reset();
  EXPECT_EQ(SharedMesButtonParts().CountHolders(), 1u);
  EXPECT_EQ(parts.sheet.get(), sheet);
  window.reset();
  EXPECT_EQ(SharedMesButtonParts().CountHolders(), 0u);
  EXPECT_EQ(parts.sheet, nullptr) << "freed by the last holder";
}

TEST_F(MesButtonPartsTest, ButtonsAreDrawnInTheirStates) {
  StartGame(true);
  auto bar = MakeBar();
  ASSERT_EQ(bar->CreateParts(), 1);
  // Set before drawing, since the pictures are chosen from the settings when DrawAllButtons runs.
  SetConfigInt("/Config/AutoRead", 1);
  bar->DrawAllButtons(false);
  EXPECT_EQ(ButtonPixel(kSave), RegionColour(kSave, ColumnOf(ItemState::kNormal)));
  EXPECT_EQ(ButtonPixel(kAuto), RegionColour(kAuto, ColumnOf(kOn)));
  EXPECT_EQ(ButtonPixel(kNotebook), RegionColour(kNotebook, ColumnOf(ItemState::kOff))) << "byte flag 899 is not set";
  EXPECT_EQ(ButtonPixel(kHideWindow), RegionColour(kHideWindow, ColumnOf(ItemState::kNormal)));
  SetConfigInt("/Config/AutoRead", 0);
  bar->SetSkipLatch(true);
  bar->DrawAllButtons(false);
  // With the skip latch on, the auto button shows kOff. With the latch off and AutoRead at 0 it
  // shows kNormal, as the "auto off" case further down expects.
  EXPECT_EQ(ButtonPixel(kAuto), RegionColour(kAuto, ColumnOf(ItemState::kOff)));
  EXPECT_EQ(ButtonPixel(kSkip), RegionColour(kSkip, ColumnOf(kOn)));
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
      {kOnSave, kSave, RegionColour(kSave, ColumnOf(ItemState::kLit))},
      {kOnWindow, kWindowBody, RegionColour(kSave, ColumnOf(ItemState::kNormal))},
      {kAboveWindow, kNoButton, RegionColour(kSave, ColumnOf(ItemState::kNormal))},
      {kOnSave, kSave, RegionColour(kSave, ColumnOf(ItemState::kLit))},
  };
  // The steps build on each other: leaving the button must bring back its normal picture, coming
  // back must light it again, and the last step leaves the pointer resting on it for the check
  // below.
  for (const auto& step : steps) {
    PointAt(*bar, step.at);
    bar->TrackHover(false);
    EXPECT_EQ(bar->GetHoveredId(), step.id) << step.at.x << "," << step.at.y;
    EXPECT_EQ(ButtonPixel(kSave), step.quickLoad) << step.at.x << "," << step.at.y;
  }
  // The pointer resting on the button draws nothing again.
  constexpr uint32_t kMarker = 0xFF0A0B0C;
  // The marker covers the sampled pixel (5, 5), so any redraw of the button would replace it and
  // show up in the comparison.
  SharedMesButtonParts().Get().buttons[kSave]->FillRect(0, 0, 10, 10, kMarker, 1);
  PointAt(*bar, kOnSave);
  bar->TrackHover(false);
  EXPECT_EQ(ButtonPixel(kSave), kMarker);
  // The bar closed: only the closed-bar list answers, where the window body reaches down over the
  // bar's row.
  SharedMesButtonParts().Get().barOpen = 0;
  // The pointer has not moved since the last check; the changed barOpen alone gives another
  // answer. Leaving the button also redraws it, which wipes the marker.
  PointAt(*bar, kOnSave);
  bar->TrackHover(false);
  EXPECT_EQ(bar->GetHoveredId(), kWindowBody);
  EXPECT_EQ(ButtonPixel(kSave), RegionColour(kSave, ColumnOf(ItemState::kNormal)));
}

TEST_F(MesButtonPartsTest, DecidedButtonsSwitchTheirModes) {
  StartGame(true);
  auto bar = MakeBar();
  ASSERT_EQ(bar->CreateParts(), 1);
  MesButtonParts& parts = SharedMesButtonParts().Get();
  const struct {
    const char* what;
    int32_t id;
    bool skipBefore;
    int32_t barBefore;
    std::vector<std::pair<const char*, int32_t>> configBefore;
    // What HandleButtons leaves in the id passed to it: kAdvance, kDisabledPress or the id
    // unchanged. Auto gives kAdvance both ways, while read-skip and skip give it when switched on
    // and keep their own id when switched off.
    int32_t idAfter;
    std::vector<std::pair<const char*, int32_t>> configAfter;
    bool skipAfter;
    int32_t barAfter;
    ItemState stateAfter;  // the decided button's picture
  } cases[] = {
      {"auto on", kAuto, false, 1, {{"/Config/AutoRead", 0}}, kAdvance, {{"/Config/AutoRead", 1}}, false, 1, kOn},
      {"auto off", kAuto, false, 1, {{"/Config/AutoRead", 1}}, kAdvance, {{"/Config/AutoRead", 0}}, false, 1, ItemState::kNormal},
      {"read-skip on opens the bar",
       kReadSkip,
       false,
       0,
       {{"/Config/OneMes", 0}},
       kAdvance,
       {{"/Config/OneMes", 1}},
       false,
       1,
       kOn},
      {"read-skip off",
       kReadSkip,
       false,
       1,
       {{"/Config/OneMes", 1}},
       kReadSkip,
       {{"/Config/OneMes", 0}},
       false,
       1,
       ItemState::kNormal},
      {"skip on opens the bar", kSkip, false, 0, {}, kAdvance, {}, true, 1, kOn},
      {"skip off", kSkip, true, 1, {}, kSkip, {}, false, 1, ItemState::kNormal},
      {"voice loop on",
       kVoiceLoop,
       false,
       1,
       {{"/Config/Voice/Loop", 0}},
       kVoiceLoop,
       {{"/Config/Voice/Loop", 1}},
       false,
       1,
       kOn},
      {"menu closes the open bar",
       kMenu,
       false,
       1,
       {{"/Config/MesWnd/WndOpen", 1}},
       kMenu,
       {{"/Config/MesWnd/WndOpen", 0}},
       false,
       0,
       ItemState::kNormal},
      {"menu opens the closed bar",
       kMenu,
       false,
       0,
       {{"/Config/MesWnd/WndOpen", 0}},
       kMenu,
       {{"/Config/MesWnd/WndOpen", 1}},
       false,
       1,
       kOn},
      // The menu button shows disabled while skipping, and a disabled button does nothing.
      {"menu while skipping", kMenu, true, 1, {}, kDisabledPress, {}, true, 1, ItemState::kOff},
      {"quick load without a quick save is disabled", kQuickLoad, false, 1, {}, kDisabledPress, {}, false, 1, ItemState::kNormal},
      {"save is left to the screen", kSave, false, 1, {}, kSave, {}, false, 1, ItemState::kNormal},
  };
  for (const auto& c : cases) {
    bar->SetSkipLatch(c.skipBefore);
    parts.barOpen = c.barBefore;
    // Reset along with the latch and barOpen, because the parts are shared by all cases and one
    // case's result would otherwise leak into the next.
    parts.readSkipFlag = 0;
    for (const auto& [key, value] : c.configBefore) SetConfigInt(key, value);
    // Brings the pictures in line with the state just set, so a case does not start from what the
    // previous one drew.
    bar->DrawAllButtons(false);
    // A copy, since HandleButtons writes its answer back through this variable. For "auto on" it
    // goes in as kAuto and comes out as kAdvance, with AutoRead turned from 0 to 1.
    int32_t id = c.id;
    Script({});
    bar->HandleButtons(id, false);
    EXPECT_EQ(id, c.idAfter) << c.what;
    // The default of -1 matches none of the expected values, so a key that was never written fails
    // the check.
    for (const auto& [key, value] : c.configAfter) EXPECT_EQ(GetConfigInt(key, -1), value) << c.what << " " << key;
    EXPECT_EQ(bar->IsSkipLatchOn(), c.skipAfter) << c.what;
    EXPECT_EQ(parts.barOpen, c.barAfter) << c.what;
    if (c.id != kQuickLoad) {
      EXPECT_EQ(ButtonPixel(c.id), RegionColour(c.id, ColumnOf(c.stateAfter))) << c.what;
    }
    // Puts the keys back to 0, not to their earlier values, so the cases that list no settings do
    // not inherit a mode.
    for (const auto& [key, value] : c.configBefore) SetConfigInt(key, 0);
  }
  bar->SetSkipLatch(false);
}

// The save screen's operations as the bar calls them, with whether the screen was captured then.
class RecordingSaveScreen final : public ISaveScreen {
 public:
  // The list belongs to the test and must outlive the screen, which keeps just the pointer.
  explicit RecordingSaveScreen(std::vector<std::string>* calls) : calls_(calls) {}
  CScriptValue DoModal() override { return CScriptValue(-1); }
  void AutoSave() override { Record("auto save"); }
  void QuickSave(int32_t reload) override { Record("quick save " + std::to_string(reload)); }
  void QuickLoad() override { Record("quick load"); }
  void Continue() override { Record("continue"); }

 private:
  // Reads the status at the moment of the call, so the order is tested as well: a capture made
  // after QuickSave(1) would give "quick save 1" without the " captured" ending.
  void Record(const std::string& call) {
    const bool captured = (GetGameParts()->GetGameStatus() & CGameParts::kCaptured) != 0;
    calls_->push_back(call + (captured ? " captured" : ""));
  }
  std::vector<std::string>* calls_;
};

TEST_F(MesButtonPartsTest, TheQuickButtonsRunTheSaveScreensQuickSaveAndQuickLoad) {
  StartGame(true);
  std::vector<std::string> calls;
  // Registered before CreateParts, so the factory is already in place when the game parts are
  // made.
  RegisterScreen<ScreenId::kSave>([&calls] { return std::make_unique<RecordingSaveScreen>(&calls); });
  GetGameParts()->CreateParts();
  // The test allows capturing but does not set kCaptured; that bit has to be raised later, before
  // the save screen is called.
  GetGameParts()->SetGameStatus(CGameParts::kCaptureAllowed);
  auto bar = MakeBar();
  ASSERT_EQ(bar->CreateParts(), 1);
  ScriptValues& values = MakeScreenContext().flags->values;
  // Makes room for the index written next, which must lie below 80.
  values.resize(80);
  // Without this value quick load counts as disabled and ends as kDisabledPress, as in the mode
  // cases above.
  values[CScriptFlags::kValueQuickSaveExists] = CScriptValue(1);
  bar->DrawAllButtons(false);
  // Drops whatever was reported during the setup, so the check at the end speaks for the two
  // button presses alone.
  messages_.clear();
  for (int32_t id : {kQuickSave, kQuickLoad}) {
    Script({});
    bar->HandleButtons(id, false);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"quick save 1 captured", "quick load captured"}));
  EXPECT_TRUE(messages_.empty());
  DeleteGameParts();
  // The registered factory holds a reference to the local list, so it must not stay in the
  // registry after this test returns.
  ClearScreenRegistry();
}

TEST_F(MesButtonPartsTest, TheBarSlidesInAndOut) {
  StartGame(true);
  auto bar = MakeBar();
  ASSERT_EQ(bar->CreateParts(), 1);
  MesButtonParts& parts = SharedMesButtonParts().Get();
  // Starts from a closed bar, so that OpenBar has to bring the row in and switch the current area
  // list.
  parts.barOpen = 0;
  Script({});
  bar->OpenBar(false);
  for (int32_t id = 0; id < kMenu; ++id) {
    CSpriteLayer* button = parts.buttons[static_cast<size_t>(id)].get();
    EXPECT_EQ(button->IsVisible(), 1) << id;
    EXPECT_EQ(button->GetPosition().x, kRowX + kRowStep * id) << id;
    EXPECT_EQ(button->GetPosition().y, kRowY) << id;
  }
  EXPECT_EQ(parts.current, parts.OpenBarList());
  bar->CloseBar(false, true);
  // This loop includes kMenu, unlike the one after opening: with these arguments the menu button
  // leaves the screen together with the row.
  for (int32_t id = 0; id <= kMenu; ++id) {
    CSpriteLayer* button = parts.buttons[static_cast<size_t>(id)].get();
    EXPECT_EQ(button->IsVisible(), 0) << id;
    EXPECT_EQ(button->GetPosition().y, kClosedY) << id;
  }
  EXPECT_EQ(parts.current, parts.ClosedBarList());
  // Closing for the choice menu while skipping leaves the row where it is.
  bar->OpenBar(true);
  bar->SetSkipLatch(true);
  bar->CloseBar(true, false);
  EXPECT_EQ(parts.buttons[kSave]->IsVisible(), 1);
  EXPECT_EQ(parts.buttons[kSave]->GetPosition().y, kRowY);
  bar->SetSkipLatch(false);
}

TEST_F(MesButtonPartsTest, SceneSkipStartsOnAReadMessageAndStops) {
  StartGame(true);
  auto bar = MakeBar();
  ASSERT_EQ(bar->CreateParts(), 1);
  MesButtonParts& parts = SharedMesButtonParts().Get();
  // An unread message: the button is disabled.
  MakeScreenContext().engine->GetReadBuffer()->Resize(64);
  // Message 6 lies inside the 64 entries of the read buffer and nothing has marked it as read.
  bar->SetCurrentMessageId(6);
  int32_t id = kSceneSkip;
  Script({});
  bar->HandleButtons(id, false);
  EXPECT_EQ(id, kDisabledPress);
  EXPECT_EQ(GetConfigInt("/Config/SceneSkip", 0), 0);
  // A message without an id counts as read.
  bar->SetCurrentMessageId(-1);
  // Set again because the refused press replaced it with kDisabledPress.
  id = kSceneSkip;
  bar->HandleButtons(id, false);
  EXPECT_EQ(id, kAdvance);
  EXPECT_EQ(GetConfigInt("/Config/SceneSkip", 0), 1);
  EXPECT_TRUE(bar->IsSkipLatchOn());
  ASSERT_NE(parts.skipIndicator, nullptr);
  EXPECT_EQ(parts.skipIndicator->IsVisible(), 1);
  EXPECT_EQ(parts.skipIndicator->GetPriority(), 75u);
  // Must undo all that the press switched on: the setting, the skip latch and the indicator, which
  // is freed and not just hidden.
  bar->StopSceneSkip();
  // The default of 1 makes the check fail if the key is missing, so the 0 must really have been
  // written.
  EXPECT_EQ(GetConfigInt("/Config/SceneSkip", 1), 0);
  EXPECT_FALSE(bar->IsSkipLatchOn());
  EXPECT_EQ(parts.skipIndicator, nullptr);
}

}  // namespace
