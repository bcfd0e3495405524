// The system screens' shared frame: built by the first screen that holds it and freed by the last,
// the tab states the game's state gives, the tabs' images and the help bar cut from a screen's
// sheet, the decide on a tab, the slides, and the hide.
#include "screens/system/system_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "script/document.h"
#include "script/history.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"
#include "support/system_frame_view.h"
#include "ui/screen_animation.h"

namespace {

using namespace system_frame;

// A system screen as far as the frame goes.
class FrameScreen final : public ISystemParts {
 public:
  // A tab of -1 stands for a screen that sits on no tab, so GetTabState and DrawTabItem find no
  // current one.
  explicit FrameScreen(const ScreenContext& context, int32_t tab = -1) : ISystemParts(context) { SetOwnTab(tab); }
};

// A screen's sheet: the ten tab columns (item = column number) in four states below their
// origin, and a help bar background.
constexpr int32_t kTabOriginX = 10;
constexpr int32_t kTabOriginY = 20;
// Kept apart from the column numbers 0-9, so that the help bar's colour can't be taken for a
// tab's.
constexpr int32_t kHelpItem = 20;
constexpr int32_t kHelpSheetX = 40;
constexpr int32_t kHelpSheetY = 200;
// The last two numbers of a cut are the step from one state to the next. A tab moves down by
// kTabHeight per state, so column 3 in state 2 lies at x = 10 + 3 * kTabWidth, y = 20 + 2 *
// kTabHeight. The help bar has a step of 0, so its four states are painted on the same place and
// the last one remains.
std::vector<SheetCut> SheetCuts() {
  std::vector<SheetCut> cuts;
  for (int32_t column = 0; column < 10; ++column) {
    cuts.push_back({column, 0, 0, kTabWidth, kTabHeight, kTabOriginX + kTabWidth * column, kTabOriginY, 0, kTabHeight});
  }
  cuts.push_back({kHelpItem, 0, 0, kHelpBarWidth, kHelpBarHeight, kHelpSheetX, kHelpSheetY, 0, 0});
  return cuts;
}
// A single state over the whole screen: a pixel anywhere on the base picture has the colour of
// item 7, state 0.
constexpr SheetCut kBaseCut = {7, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0, 0};

class SystemPartsTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    const std::vector<SheetCut> cuts = SheetCuts();
    Start({{"start.mes", "end\n"}}, {{"system_base.akb", MakeRegionSheet({&kBaseCut, 1}, 1, 1280, 720)},
                                     {"screen_p.akb", MakeRegionSheet(cuts, 4, 600, 240)}});
  }
  // The frame is shared between screens, so a hold that leaked would carry over into the next
  // test. The screens are locals of the test bodies and are gone by now; the count is read before
  // the fixture is taken down.
  void TearDown() override {
    EXPECT_EQ(CountFrameHolders(), 0u) << "every screen of the test let go";
    ScreenFixture::TearDown();
  }
  // Making a screen takes no hold on the frame; that comes with a successful CreateParts.
  std::unique_ptr<FrameScreen> MakeScreen(int32_t tab = -1) {
    return std::make_unique<FrameScreen>(MakeScreenContext(), tab);
  }
  // The context is a temporary, but the flags it points to live on elsewhere, so the reference
  // stays good after the call.
  CScriptFlags& Flags() { return *MakeScreenContext().flags; }
};

TEST_F(SystemPartsTest, TheFrameIsBuiltOnceSharedAndFreedByTheLastHolder) {
  auto first = MakeScreen();
  auto second = MakeScreen();
  // The same object serves before the build, while built and after the last release, so this
  // reference can be kept throughout; what changes is the parts it owns.
  Parts& parts = SharedSystemFrame();
  ASSERT_EQ(first->CreateParts(), 1);
  CSpriteLayer* base = parts.basePicture.get();
  ASSERT_NE(base, nullptr);
  ASSERT_NE(parts.font, nullptr);
  ASSERT_EQ(second->CreateParts(), 1);
  // The first screen asks a second time: the count below must be 2, not 3.
  ASSERT_EQ(first->CreateParts(), 1);
  EXPECT_EQ(CountFrameHolders(), 2u) << "each screen holds once however often it asks";
  EXPECT_EQ(parts.basePicture.get(), base) << "a second screen builds nothing";

  // The frame's places: tabs 0-5 and 7-9 on the bar's row, the help bar, and a copy of the base.
  for (const TabPlace& place : kTabPlaces) {
    EXPECT_EQ(parts.tabs[static_cast<size_t>(place.tab)]->GetPosition().x, place.x) << "tab " << place.tab;
    EXPECT_EQ(parts.tabs[static_cast<size_t>(place.tab)]->GetPosition().y, 679) << "tab " << place.tab;
  }
  EXPECT_EQ(parts.helpBar->GetPosition().x, 380);
  EXPECT_EQ(parts.helpBar->GetPosition().y, 687);
  EXPECT_EQ(LayerPixel(parts.baseCopy.get(), 640, 360), RegionColour(kBaseCut.item, 0));
  EXPECT_EQ(parts.baseCopy->GetPriority(), CSprite::kNoPriority);

  // A screen releases once per level of its destructor: only its first release counts.
  const struct {
    FrameScreen* screen;
    uint32_t holdersAfter;
    // From two holders, the first screen's release leaves 1 and its repeat changes nothing. If the
    // repeat counted, it would reach 0 and free the frame while the second screen still holds it.
    // The second screen's release then frees the frame, and its repeat must not take the count
    // below 0.
    bool built;
  } releases[] = {{first.get(), 1, true}, {first.get(), 1, true}, {second.get(), 0, false}, {second.get(), 0, false}};
  for (const auto& release : releases) {
    release.screen->ReleaseParts();
    EXPECT_EQ(CountFrameHolders(), release.holdersAfter);
    EXPECT_EQ(parts.IsBuilt(), release.built) << "after the release to " << release.holdersAfter;
  }
  EXPECT_EQ(parts.font, nullptr);

  // A screen destroyed while it holds the frame lets go as well.
  ASSERT_EQ(first->CreateParts(), 1);
  first.reset();
  EXPECT_EQ(CountFrameHolders(), 0u);
  EXPECT_FALSE(parts.IsBuilt());
}

TEST_F(SystemPartsTest, AFailedBuildLeavesNothingAndTheNextScreenTriesAgain) {
  // Starting again without pictures replaces what SetUp provided, so the build fails at the base
  // picture.
  Start({{"start.mes", "end\n"}});  // no base picture
  auto screen = MakeScreen();
  EXPECT_EQ(screen->CreateParts(), 0);
  EXPECT_EQ(CountFrameHolders(), 0u);
  EXPECT_FALSE(SharedSystemFrame().IsBuilt());
  EXPECT_EQ(SharedSystemFrame().font, nullptr);
  EXPECT_EQ(SharedSystemFrame().baseCopy, nullptr) << "what was made before the failing step is freed";
  // Checked with ASSERT because back() on an empty vector is undefined.
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("system_base.akb"), std::string::npos) << messages_.back();

  // The picture is there now: the next asking builds the frame.
  screen.reset();
  Start({{"start.mes", "end\n"}}, {{"system_base.akb", MakeRegionSheet({&kBaseCut, 1}, 1, 1280, 720)}});
  auto next = MakeScreen();
  EXPECT_EQ(next->CreateParts(), 1);
  EXPECT_TRUE(SharedSystemFrame().IsBuilt());
  // Exactly 1 also shows that the failed attempt left no hold behind.
  EXPECT_EQ(CountFrameHolders(), 1u);
}

TEST_F(SystemPartsTest, TabStatesFollowTheGameState) {
  struct Case {
    const char* what;
    int32_t ownTab;
    bool storyRunning;  // status bit 0x4
    int32_t noSave, noSaveOrLoad, saveExists, notebookFlag;
    bool historyText;
    // One digit per tab, the sheet state ColumnOf gives: 0 is normal, 2 is pressed (the current
    // tab) and 3 is off (unavailable).
    const char* states;  // tabs 0-9
  };
  // In the first row tabs 2, 3, 4, 5 and 8 are off: no history text, no story, no save, no
  // notebook flag, and no story for the title. Being unavailable outranks being current: the load
  // screen without a save shows 3 at tab 4, not 2, and so does the backlog with an empty history
  // at tab 2. Both passage rows turn save and load off together.
  const Case cases[] = {
      {"nothing open", -1, false, 0, 0, 0, 0, false, "0033330030"},
      {"a story running with saves, history and the notebook", -1, true, 0, 0, 1, 1, true, "0000000000"},
      {"on the load screen", 4, true, 0, 0, 1, 1, true, "0000200000"},
      {"on the load screen with no save", 4, true, 0, 0, 0, 1, true, "0000300000"},
      {"a passage without saving", 3, true, 1, 0, 1, 1, true, "0003300000"},
      {"a passage without save or load", -1, true, 0, 1, 1, 1, true, "0003300000"},
      {"on the backlog with an empty history", 2, true, 0, 0, 1, 1, false, "0030000000"},
      {"own tabs 0, 1, 7 and 9 are current", 7, true, 0, 0, 1, 1, true, "0000000200"},
      {"the title tab is never current", 8, true, 0, 0, 1, 1, true, "0000000000"},
      {"the notebook screen itself", 5, true, 0, 0, 1, 1, true, "0000020000"},
  };
  CScriptFlags& flags = Flags();
  // The arrays are grown but never shrunk; 71 and 900 entries make the indices 70 and 899 valid.
  if (flags.values.size() <= 70) flags.values.resize(71);
  if (flags.byteFlags.size() <= 899) flags.byteFlags.resize(900);
  CHistoryBuffer* history = MakeScreenContext().engine->GetHistory();
  ASSERT_NE(history, nullptr);
  // The loop below writes entry 1, so an empty buffer first gets two entries.
  if (history->GetEntryCount() == 0) history->Create(2);
  for (const Case& c : cases) {
    // The flags and the history outlive a case, so each value is set again, cleared or not;
    // otherwise a row would inherit the state of the one before it.
    flags.ClearStatusBits(0x4);
    if (c.storyRunning) flags.SetStatusBits(0x4);
    flags.values[CScriptFlags::kValueNoSave] = CScriptValue(c.noSave);
    flags.values[CScriptFlags::kValueNoSaveOrLoad] = CScriptValue(c.noSaveOrLoad);
    flags.values[CScriptFlags::kValueSaveExists] = CScriptValue(c.saveExists);
    history->Clear();
    if (c.historyText) history->GetEntry(1)->text = {'a', 0};
    // No CreateParts here: the states are worked out from the game's state and the own tab,
    // without the frame being built.
    auto screen = MakeScreen(c.ownTab);
    screen->SetFlagByte(899, static_cast<int8_t>(c.notebookFlag));
    std::string states;
    // An item id holds its group in the high byte and the tab in the low one: 0xF03 is group 15,
    // tab 3.
    for (int32_t tab = 0; tab < 10; ++tab) states += std::to_string(ColumnOf(screen->GetTabState(0xF00 + tab)));
    EXPECT_EQ(states, c.states) << c.what;
  }
}

TEST_F(SystemPartsTest, TabsAreCutFromTheirColumnsAndOtherIdsDrawNothing) {
  auto screen = MakeScreen();
  ASSERT_EQ(screen->CreateParts(), 1);
  CSpriteLayer* sheet = screen->LoadPictureSprite("screen_p.akb", nullptr, 0, CSprite::kNoPriority, nullptr, 0, 0);
  // The loaded sheet belongs to the caller. AttachSheet takes a plain pointer and no ownership, so
  // the holder frees it at the end.
  std::unique_ptr<CSpriteLayer> holder(sheet);
  ASSERT_EQ(screen->AttachSheet(sheet, kTabOriginX, kTabOriginY, 0, 0, kHelpSheetX, kHelpSheetY), 1);
  Parts& parts = SharedSystemFrame();
  // Read before any DrawTab: attaching the sheet is enough to fill the help bar.
  EXPECT_EQ(LayerPixel(parts.helpBar.get(), 256, 15), RegionColour(kHelpItem, 3))
      << "single cells end in the sheet's last state";

  const auto tabPixel = [&](int32_t sprite) {
    return LayerPixel(parts.tabs[static_cast<size_t>(sprite)].get(), 26, 19);
  };
  // Ids that draw nothing: outside group 15, none, and tab 6, which the settings screens draw.
  for (int32_t id : {0x306, 0x003, -1, 0xF06, 0xF0A}) screen->DrawTab(id, ItemState::kLit);
  // All sprites are checked, not just the one an id might suggest: 0x003 has 3 in its low byte,
  // yet sprite 3 must stay empty. This has to come before the cases below, which draw on these
  // same sprites.
  for (int32_t sprite = 0; sprite < kTabSprites; ++sprite) EXPECT_EQ(tabPixel(sprite), 0u) << "sprite " << sprite;

  struct Case {
    int32_t tab;
    ItemState state;
    int32_t column;
  };
  using S = ItemState;
  // Tabs 7 and 8 are swapped in the sheet: tab 7 is cut from column 8 and tab 8 from column 7. The
  // others use the column of their own number.
  const Case cases[] = {{0, S::kNormal, 0},  {1, S::kLit, 1},    {2, S::kPressed, 2},
                        {3, S::kOff, 3},     {4, S::kNormal, 4}, {5, S::kLit, 5},
                        {7, S::kPressed, 8}, {8, S::kOff, 7},    {9, S::kLit, 9}};
  for (const Case& c : cases) {
    screen->DrawTab(0xF00 + c.tab, c.state);
    EXPECT_EQ(tabPixel(c.tab), RegionColour(c.column, ColumnOf(c.state))) << "tab " << c.tab;
  }
}

TEST_F(SystemPartsTest, ATabShowsItsOwnStateAndItsDecideHandsOverByTheScreenPair) {
  CScriptFlags& flags = Flags();
  if (flags.values.size() <= 70) flags.values.resize(71);
  const auto setGame = [&](bool storyRunning, int32_t saveExists) {
    flags.ClearStatusBits(0x4);
    if (storyRunning) flags.SetStatusBits(0x4);
    flags.values[CScriptFlags::kValueSaveExists] = CScriptValue(saveExists);
  };
  // Loaded by the first screen and attached to each later one, so it's declared out here to
  // outlive them.
  std::unique_ptr<CSpriteLayer> sheet;
  const auto tabPixel = [](int32_t tab) {
    return LayerPixel(SharedSystemFrame().tabs[static_cast<size_t>(tab)].get(), 26, 19);
  };

  {
    // Drawn as a screen shows it: a current or unavailable tab whatever is asked.
    setGame(false, 1);
    auto load = MakeScreen(kTabLoad);
    ASSERT_EQ(load->CreateParts(), 1);
    sheet.reset(load->LoadPictureSprite("screen_p.akb", nullptr, 0, CSprite::kNoPriority, nullptr, 0, 0));
    load->AttachSheet(sheet.get(), kTabOriginX, kTabOriginY, 0, 0, kHelpSheetX, kHelpSheetY);
    // Unlike DrawTab, DrawTabItem lets the tab's own state override the one asked for: lit is
    // asked of the current tab and pressed is drawn.
    load->DrawTabItem(0xF04, ItemState::kLit);
    load->DrawTabItem(0xF03, ItemState::kNormal);
    load->DrawTabItem(0xF00, ItemState::kLit);
    load->DrawTabItem(0x304, ItemState::kLit);
    EXPECT_EQ(tabPixel(kTabLoad), RegionColour(4, ColumnOf(ItemState::kPressed)));
    EXPECT_EQ(tabPixel(kTabSave), RegionColour(3, ColumnOf(ItemState::kOff))) << "no story runs";
    EXPECT_EQ(tabPixel(kTabSettings), RegionColour(0, ColumnOf(ItemState::kLit)));
    load->ReleaseParts();
  }

  struct Case {
    const char* what;
    int32_t ownTab;
    uint32_t tab;
    bool storyRunning;
    bool decided;
    uint32_t closeMode;
    int32_t result;
  };
  // The result is the number of the chosen tab, or -1 for leave. The close mode is 1 for the other
  // tab of the same pair (settings and sound, save and load), 2 for a screen outside the pair and
  // 0 when the menu is left. So save to load gives 1 and 4, while settings to save gives 2 and 3.
  // A refused tab leaves the mode at 0.
  const Case cases[] = {
      {"the own tab", kTabSettings, kTabSettings, true, false, 0, 0},
      {"the other settings page", kTabSettings, kTabSoundSettings, true, true, 1, 1},
      {"save from the settings", kTabSettings, kTabSave, true, true, 2, 3},
      {"save while no story runs", kTabSettings, kTabSave, false, false, 0, 0},
      {"the other of save and load", kTabSave, kTabLoad, true, true, 1, 4},
      {"the settings from the save screen", kTabSave, kTabSettings, true, true, 2, 0},
      {"the sound page from the backlog", kTabBacklog, kTabSoundSettings, true, true, 2, 1},
      {"the title", kTabSettings, kTabTitle, true, true, 0, 8},
      {"the title while no story runs", kTabSettings, kTabTitle, false, false, 0, 0},
      {"leave", kTabLoad, kTabLeave, false, true, 0, -1},
      {"quit", kTabLoad, kTabQuit, false, true, 0, 9},
      {"the defaults button is no tab of the bar", kTabSettings, kTabDefaults, true, false, 0, 0},
  };
  for (const Case& c : cases) {
    setGame(c.storyRunning, 1);
    // The previous case's screen was the last holder, so each case builds a new frame and no drawn
    // tab carries over.
    auto screen = MakeScreen(c.ownTab);
    ASSERT_EQ(screen->CreateParts(), 1);
    screen->AttachSheet(sheet.get(), kTabOriginX, kTabOriginY, 0, 0, kHelpSheetX, kHelpSheetY);
    // A tab that can be decided is drawn normal here, so the pressed picture found afterwards must
    // come from DecideTab.
    for (const TabPlace& place : kTabPlaces) screen->DrawTabItem(0xF00 + place.tab, ItemState::kNormal);
    int sounds = 0;
    // DecideTab takes the bare tab number, not the 0xF00 id that the drawing calls use.
    EXPECT_EQ(screen->DecideTab(c.tab, [&] { ++sounds; }), c.decided) << c.what;
    EXPECT_EQ(sounds, c.decided ? 1 : 0) << c.what;
    EXPECT_EQ(screen->IsRunning(), c.decided ? 0u : 1u) << c.what;
    EXPECT_EQ(screen->GetCloseMode(), c.closeMode) << c.what;
    if (c.decided) {
      EXPECT_EQ(screen->GetResult().integer, c.result) << c.what;
      // The place's column is an offset in pixels, so dividing by kTabWidth gives the column
      // number that RegionColour needs.
      EXPECT_EQ(
          tabPixel(static_cast<int32_t>(c.tab)),
          RegionColour(FindTabPlace(static_cast<int32_t>(c.tab))->column / kTabWidth, ColumnOf(ItemState::kPressed)))
          << c.what << ": drawn pressed";
    }
  }
}

TEST_F(SystemPartsTest, TheFrameSlidesInAndOutAndHidesByTheCloseMode) {
  auto screen = MakeScreen();
  ASSERT_EQ(screen->CreateParts(), 1);
  Parts& parts = SharedSystemFrame();
  // AnimateOpen skips what is already shown, so the frame is hidden first.
  screen->Hide();
  // Declared before the animations, which keep to its address, so that it outlives them.
  CAppTask tasks;
  // Each slide started and brought to its end at once.
  const auto playToEnd = [](CSpriteAnime& anime) {
    anime.Play(0, 0, 15, 0);
    anime.Finish();
  };
  {
    ScreenAnimation animation(&tasks);
    CSpriteAnime& anime = animation.GetAnime();
    screen->AnimateOpen(animation);
    EXPECT_EQ(anime.GetSprites().size(), 11u) << "the base, nine tabs and the help bar";
    playToEnd(anime);
  }
  EXPECT_EQ(parts.basePicture->IsVisible(), 1);
  EXPECT_EQ(parts.basePicture->GetAlpha(), 255);
  EXPECT_EQ(parts.helpBar->IsVisible(), 1);
  for (const TabPlace& place : kTabPlaces) {
    CSpriteLayer* tab = parts.tabs[static_cast<size_t>(place.tab)].get();
    EXPECT_EQ(tab->IsVisible(), 1) << place.tab;
    EXPECT_EQ(tab->GetPosition().y, 679) << place.tab;
  }
  EXPECT_EQ(parts.tabs[kTabDefaults]->IsVisible(), 0);
  {
    // A new animation starts with an empty sprite list, so the count shows what this call added.
    ScreenAnimation animation(&tasks);
    CSpriteAnime& anime = animation.GetAnime();
    screen->AnimateOpen(animation);
    EXPECT_TRUE(anime.GetSprites().empty()) << "what is shown already is left alone";
  }
  {
    ScreenAnimation animation(&tasks);
    CSpriteAnime& anime = animation.GetAnime();
    screen->AnimateClose(animation);
    EXPECT_EQ(anime.GetSprites().size(), 11u);
    playToEnd(anime);
  }
  for (const TabPlace& place : kTabPlaces) {
    CSpriteLayer* tab = parts.tabs[static_cast<size_t>(place.tab)].get();
    EXPECT_EQ(tab->IsVisible(), 0) << place.tab;
    // The tabs slide down from 679 to 720, the first row below the 720-row screen.
    EXPECT_EQ(tab->GetPosition().y, 720) << place.tab;
  }
  EXPECT_EQ(parts.helpBar->IsVisible(), 0);

  // A screen handing over keeps the frame shown; one leaving the menu hides it.
  parts.basePicture->Show();
  screen->SetCloseMode(2);
  screen->Hide();
  EXPECT_EQ(parts.basePicture->IsVisible(), 1);
  screen->SetCloseMode(0);
  screen->Hide();
  EXPECT_EQ(parts.basePicture->IsVisible(), 0);
}

}  // namespace
