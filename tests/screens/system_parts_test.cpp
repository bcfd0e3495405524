// The system screens' shared frame: its reference count, the tab states the game's state gives,
// the tabs' images and the help bar cut from a screen's sheet, the slides, and the hide.
#include "screens/system_parts.h"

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

namespace {

using namespace system_frame;

// A system screen as far as the frame goes.
class FrameScreen final : public ISystemParts {
 public:
  explicit FrameScreen(const ScreenContext& context, int32_t tab = -1) : ISystemParts(context) { SetOwnTab(tab); }
};

// A screen's sheet: the ten tab columns (item = column number) in four states below their
// origin, and a help bar background.
constexpr int32_t kTabOriginX = 10;
constexpr int32_t kTabOriginY = 20;
constexpr int32_t kHelpItem = 20;
constexpr int32_t kHelpSheetX = 40;
constexpr int32_t kHelpSheetY = 200;
std::vector<SheetCut> SheetCuts() {
  std::vector<SheetCut> cuts;
  for (int32_t column = 0; column < 10; ++column) {
    cuts.push_back({column, 0, 0, kTabWidth, kTabHeight, kTabOriginX + kTabWidth * column, kTabOriginY, 0, kTabHeight});
  }
  cuts.push_back({kHelpItem, 0, 0, kHelpBarWidth, kHelpBarHeight, kHelpSheetX, kHelpSheetY, 0, 0});
  return cuts;
}
constexpr SheetCut kBaseCut = {7, 0, 0, kScreenWidth, kScreenHeight, 0, 0, 0, 0};

class SystemPartsTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    const std::vector<SheetCut> cuts = SheetCuts();
    Start({{"start.mes", "end\n"}}, {{"system_base.akb", MakeRegionSheet({&kBaseCut, 1}, 1, 1280, 720)},
                                     {"screen_p.akb", MakeRegionSheet(cuts, 4, 600, 240)}});
  }
  void TearDown() override {
    SharedParts().Free();
    SharedParts().references = 0;
    ScreenFixture::TearDown();
  }
  std::unique_ptr<FrameScreen> MakeScreen(int32_t tab = -1) {
    return std::make_unique<FrameScreen>(MakeScreenContext(), tab);
  }
  CScriptFlags& Flags() { return *MakeScreenContext().flags; }
};

TEST_F(SystemPartsTest, TheFrameIsBuiltOnceAndFreedOnceWhenTheCountReachesOne) {
  auto first = MakeScreen();
  auto second = MakeScreen();
  Parts& parts = SharedParts();
  ASSERT_EQ(first->CreateParts(), 1);
  EXPECT_EQ(parts.references, 2u);
  CSpriteLayer* base = parts.basePicture.get();
  ASSERT_NE(base, nullptr);
  ASSERT_EQ(second->CreateParts(), 1);
  EXPECT_EQ(parts.references, 3u);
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

  const struct {
    uint32_t countAfter;
    bool built;
  } releases[] = {{2, true}, {1, true}, {0, false}, {0, false}};
  for (const auto& release : releases) {
    first->ReleaseParts();
    EXPECT_EQ(parts.references, release.countAfter);
    EXPECT_EQ(parts.IsBuilt(), release.built) << "after the release to " << release.countAfter;
  }
}

TEST_F(SystemPartsTest, AFailedBuildLeavesNothingAndTheNextScreenTriesAgain) {
  Start({{"start.mes", "end\n"}});  // no base picture
  auto screen = MakeScreen();
  EXPECT_EQ(screen->CreateParts(), 0);
  EXPECT_EQ(SharedParts().references, 0u);
  EXPECT_FALSE(SharedParts().IsBuilt());
  EXPECT_EQ(SharedParts().font, nullptr);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("system_base.akb"), std::string::npos) << messages_.back();
}

TEST_F(SystemPartsTest, TabStatesFollowTheGameState) {
  struct Case {
    const char* what;
    int32_t ownTab;
    bool storyRunning;  // status bit 0x4
    int32_t noSave, noSaveOrLoad, saveExists, notebookFlag;
    bool historyText;
    const char* states;  // tabs 0-9
  };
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
  if (flags.values.size() <= 70) flags.values.resize(71);
  if (flags.byteFlags.size() <= 899) flags.byteFlags.resize(900);
  CHistoryBuffer* history = MakeScreenContext().engine->GetHistory();
  ASSERT_NE(history, nullptr);
  if (history->GetEntryCount() == 0) history->Create(2);
  for (const Case& c : cases) {
    flags.ClearStatusBits(0x4);
    if (c.storyRunning) flags.SetStatusBits(0x4);
    flags.values[CScriptFlags::kValueNoSave] = CScriptValue(c.noSave);
    flags.values[CScriptFlags::kValueNoSaveOrLoad] = CScriptValue(c.noSaveOrLoad);
    flags.values[CScriptFlags::kValueSaveExists] = CScriptValue(c.saveExists);
    history->Clear();
    if (c.historyText) history->GetEntry(1)->text = {'a', 0};
    auto screen = MakeScreen(c.ownTab);
    screen->SetFlagByte(899, static_cast<int8_t>(c.notebookFlag));
    std::string states;
    for (int32_t tab = 0; tab < 10; ++tab) states += std::to_string(screen->GetTabState(0xF00 + tab));
    EXPECT_EQ(states, c.states) << c.what;
  }
}

TEST_F(SystemPartsTest, TabsAreCutFromTheirColumnsAndOtherIdsDrawNothing) {
  auto screen = MakeScreen();
  ASSERT_EQ(screen->CreateParts(), 1);
  CSpriteLayer* sheet = screen->LoadPictureSprite("screen_p.akb", nullptr, 0, CSprite::kNoPriority, nullptr, 0, 0);
  std::unique_ptr<CSpriteLayer> holder(sheet);
  ASSERT_EQ(screen->AttachSheet(sheet, kTabOriginX, kTabOriginY, 0, 0, kHelpSheetX, kHelpSheetY), 1);
  Parts& parts = SharedParts();
  EXPECT_EQ(LayerPixel(parts.helpBar.get(), 256, 15), RegionColour(kHelpItem, 3))
      << "single cells end in the sheet's last state";

  const auto tabPixel = [&](int32_t sprite) {
    return LayerPixel(parts.tabs[static_cast<size_t>(sprite)].get(), 26, 19);
  };
  // Ids that draw nothing: outside group 15, none, and tab 6, which the settings screens draw.
  for (int32_t id : {0x306, 0x003, -1, 0xF06, 0xF0A}) screen->DrawTab(id, 1);
  for (int32_t sprite = 0; sprite < kTabSprites; ++sprite) EXPECT_EQ(tabPixel(sprite), 0u) << "sprite " << sprite;

  struct Case {
    int32_t tab;
    int32_t state;
    int32_t column;
  };
  const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 0, 4},
                        {5, 1, 5}, {7, 2, 8}, {8, 3, 7}, {9, 1, 9}};
  for (const Case& c : cases) {
    screen->DrawTab(0xF00 + c.tab, c.state);
    EXPECT_EQ(tabPixel(c.tab), RegionColour(c.column, c.state)) << "tab " << c.tab;
  }
}

TEST_F(SystemPartsTest, TheFrameSlidesInAndOutAndHidesByTheCloseMode) {
  auto screen = MakeScreen();
  ASSERT_EQ(screen->CreateParts(), 1);
  Parts& parts = SharedParts();
  screen->Hide();
  CAppTask tasks;
  // Each slide started and brought to its end at once.
  const auto playToEnd = [&tasks](CSpriteAnime& anime) {
    anime.SetTaskList(&tasks);
    anime.Play(0, 0, 15, 0);
    anime.Finish();
  };
  {
    CSpriteAnime anime;
    screen->AnimateOpen(anime);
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
    CSpriteAnime anime;
    screen->AnimateOpen(anime);
    EXPECT_TRUE(anime.GetSprites().empty()) << "what is shown already is left alone";
  }
  {
    CSpriteAnime anime;
    screen->AnimateClose(anime);
    EXPECT_EQ(anime.GetSprites().size(), 11u);
    playToEnd(anime);
  }
  for (const TabPlace& place : kTabPlaces) {
    CSpriteLayer* tab = parts.tabs[static_cast<size_t>(place.tab)].get();
    EXPECT_EQ(tab->IsVisible(), 0) << place.tab;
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
