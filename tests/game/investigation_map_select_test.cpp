// The room movement screen: the floor plan and the rooms as the flag bytes make them, the rows a
// marked and an unmarked room light with, what the pointer, a decide and a right click do with
// and without the way back, the auto save as the screen opens, the arrows as a table, and a
// hit-area file that names a room the plan does not have, refused.
#include "game/investigation_map_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/scan_codes.h"
#include "frame/user_config.h"
#include "game/investigation_screen_fixture.h"
#include "support/noted_states.h"

namespace {

using namespace investigation_test;

// --- The floor-plan sheet and the hit areas, written from the screen's layout ------------------

constexpr int32_t kRooms = 6;
constexpr int32_t kRoomRows = 6;
constexpr int32_t kRoomWidth = 166;
constexpr int32_t kRoomHeight = 298;
constexpr platform::Point kRoomAt[kRooms] = {{131, 259}, {301, 259}, {471, 259}, {689, 259}, {859, 259}, {1029, 259}};

// Sheet items: the rooms are items 0-5, the plan this one.
constexpr int32_t kPlanItem = 6;
constexpr platform::Point kPlanAt = {0, 554};
constexpr platform::Point kPlanSize = {1143, 421};

// The plan sheet by region: room r's column in its six rows, laid over the plan where they share
// pixels (as the game's sheet shares them), so the plan shows its own colour only right of the
// room columns. The plan's step leads off the sheet: only its state 0 is drawn.
std::vector<uint8_t> PlanSheet() {
  std::vector<SheetCut> regions = {{kPlanItem, 0, 0, kPlanSize.x, kPlanSize.y, kPlanAt.x, kPlanAt.y, 0, 4000}};
  for (int32_t r = 0; r < kRooms; ++r) {
    regions.push_back({r, 0, 0, kRoomWidth, kRoomHeight, kRoomWidth * r, 0, 0, kRoomHeight});
  }
  return MakeRegionSheet(regions, kRoomRows, 1143, 1788);
}

// What the plan sheet holds at a point.
uint32_t PlanSheetColour(int32_t x, int32_t y) {
  if (x < kRooms * kRoomWidth) return RegionColour(x / kRoomWidth, y / kRoomHeight);
  const bool inPlan = x < kPlanAt.x + kPlanSize.x && y >= kPlanAt.y && y < kPlanAt.y + kPlanSize.y;
  return inPlan ? RegionColour(kPlanItem, 0) : 0u;
}

std::vector<uint8_t> MapSelectAreas(std::vector<std::vector<int32_t>> before = {}) {
  std::vector<std::vector<int32_t>> areas = std::move(before);
  for (int32_t r = 0; r < kRooms; ++r) {
    areas.push_back({r, kRoomAt[r].x, kRoomAt[r].y, kRoomAt[r].x + kRoomWidth, kRoomAt[r].y + kRoomHeight});
  }
  areas.push_back({0x100, 1172, 660, 1250, 717});
  for (const auto& area : SystemRowAreas()) areas.push_back(area);
  return MakeAreaFile(areas);
}

platform::Point OnRoom(int32_t r) { return {kRoomAt[r].x + 83, kRoomAt[r].y + 149}; }
constexpr platform::Point kOnBack = {1211, 688};

// The save screen's auto save, noted with the guard's value and whether the screen was open.
class AutoSaveJournal final : public ISaveScreen {
 public:
  AutoSaveJournal(Journal* journal, std::function<std::string()> state) : journal_(journal), state_(std::move(state)) {}
  CScriptValue DoModal() override { return CScriptValue(-1); }
  void AutoSave() override { journal_->push_back("auto save, " + state_()); }
  void QuickSave(int32_t) override {}
  void QuickLoad() override {}
  void Continue() override {}

 private:
  Journal* journal_;
  std::function<std::string()> state_;
};

class MapSelectTest : public InvestigationScreenTest {
 protected:
  void SetUp() override {
    InvestigationScreenTest::SetUp();
    RegisterScreen<ScreenId::kSave>([this] {
      return std::make_unique<AutoSaveJournal>(&journal_, [this] {
        return "value 54 = " + std::to_string(document_->GetFlags().values[54].integer) +
               (screen_ && screen_->IsShown() ? ", shown" : ", not shown");
      });
    });
    NewGame();
  }
  void TearDown() override {
    screen_.reset();
    SetConfigInt("/Config/AutoSave/Enable", 1);
    InvestigationScreenTest::TearDown();
  }

  // A new game with the floor plan (unless left out) beside the frame's sheet, the hit areas
  // given in its data archive.
  void NewGame(std::vector<uint8_t> areas = MapSelectAreas(), bool withPlan = true) {
    screen_.reset();
    std::vector<ArchiveMember> pictures;
    if (withPlan) pictures.push_back({map_select::kPlanSheetName, PlanSheet()});
    StartGame({{map_select::kAreaName, std::move(areas)}}, true, std::move(pictures));
  }
  void Offer(std::initializer_list<int32_t> rooms) {
    for (int32_t r : rooms) SetFlagByte(static_cast<size_t>(r), 1);
  }
  void Mark(std::initializer_list<int32_t> rooms) {
    for (int32_t r : rooms) SetFlagByte(static_cast<size_t>(810 + r), 1);
  }
  CMapSelect& Make() {
    screen_ = std::make_unique<CMapSelect>(Context());
    EXPECT_EQ(screen_->Create(), 1);
    return *screen_;
  }
  CScriptValue Run(std::vector<InputFrame> frames, int32_t backSwitch) {
    Script(AfterOpening(std::move(frames)));
    journal_.clear();
    return screen_->Run(backSwitch);
  }

  uint32_t ButtonPixel(platform::Point at) { return LayerPixel(screen_->GetButtonLayer(), at.x, at.y); }
  uint32_t BasePixel(platform::Point at) { return LayerPixel(screen_->GetBaseLayer(), at.x, at.y); }
  // The row room r shows on the button layer, read from its colour; -1 for none.
  int32_t RoomRowShown(int32_t r) {
    const uint32_t pixel = ButtonPixel(OnRoom(r));
    for (int32_t row = 0; row < kRoomRows; ++row) {
      if (pixel == RegionColour(r, row)) return row;
    }
    return -1;
  }
  // Anything drawn on the tool-tip line.
  bool ToolTipShown() {
    for (int32_t y = 695; y < 713; ++y) {
      for (int32_t x = 716; x < 1094; ++x) {
        if (ButtonPixel({x, y}) >> 24 != 0) return true;
      }
    }
    return false;
  }

  std::unique_ptr<CMapSelect> screen_;
};

// --- Layout ------------------------------------------------------------------------------------

TEST_F(MapSelectTest, ThePlansHalvesLieOnTheBase) {
  Make();
  Run({}, 1);
  struct Case {
    platform::Point at;
    uint32_t pixel;
  } const cases[] = {
      // The west half: (0, 554) of the sheet at (50, 156), 604 by 421.
      {{50, 156}, PlanSheetColour(0, 554)},
      {{120, 400}, PlanSheetColour(70, 798)},
      {{653, 576}, PlanSheetColour(603, 974)},
      {{49, 300}, 0},
      {{100, 155}, 0},
      {{100, 577}, 0},
      // The east half: (604, 554) at (672, 156), 539 by 421.
      {{1100, 170}, PlanSheetColour(1032, 568)},
      {{1210, 576}, PlanSheetColour(1142, 974)},
      {{680, 200}, PlanSheetColour(612, 598)},
      {{660, 300}, 0},
      {{1211, 300}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BasePixel(c.at), c.pixel) << c.at.x << "," << c.at.y;
  }
  EXPECT_EQ(PlanSheetColour(1032, 568), RegionColour(kPlanItem, 0)) << "the plan's own colour shows there";
}

TEST_F(MapSelectTest, TheFlagBytesMakeRoomsButtonsOrGreyPartsOfThePlan) {
  const std::vector<int32_t> none, all = {0, 1, 2, 3, 4, 5}, some = {0, 2, 5};
  for (const std::vector<int32_t>* offered : {&none, &all, &some}) {
    NewGame();
    for (int32_t r : *offered) SetFlagByte(static_cast<size_t>(r), 1);
    Mark({1, 2});  // a mark alone makes no room available
    Make();
    Run({}, 1);
    for (int32_t r = 0; r < kRooms; ++r) {
      SCOPED_TRACE("room " + std::to_string(r) + " of " + std::to_string(offered->size()));
      const bool available = std::find(offered->begin(), offered->end(), r) != offered->end();
      EXPECT_EQ(screen_->RoomEnabled(r), available);
      EXPECT_EQ(screen_->RoomMarked(r), available && (r == 1 || r == 2));
      const platform::Point corners[] = {
          kRoomAt[r], OnRoom(r), {kRoomAt[r].x + kRoomWidth - 1, kRoomAt[r].y + kRoomHeight - 1}};
      for (const platform::Point at : corners) {
        // An available room is a button at rest; another is the plan's greyed room, not a button.
        EXPECT_EQ(ButtonPixel(at), available ? RegionColour(r, 0) : 0u) << at.x << "," << at.y;
        if (!available) {
          EXPECT_EQ(BasePixel(at), RegionColour(r, 3)) << at.x << "," << at.y;
        }
      }
      EXPECT_EQ(ButtonPixel({kRoomAt[r].x + kRoomWidth, kRoomAt[r].y + 100}), 0u) << "past the room's right edge";
    }
  }
}

TEST_F(MapSelectTest, AMarkedRoomLightsWithRows1And2AnUnmarkedOneWith4And5) {
  struct Case {
    bool marked;
    std::vector<int32_t> rows;
  } const cases[] = {{true, {0, 1, 2, 0}}, {false, {0, 4, 5, 0}}};
  for (const Case& c : cases) {
    NewGame();
    Offer({2});
    if (c.marked) Mark({2});
    Make();
    std::vector<int32_t> rows;
    onPump_ = [&] {
      const int32_t row = RoomRowShown(2);
      if (rows.empty() || rows.back() != row) rows.push_back(row);
    };
    EXPECT_EQ(Run(Click(OnRoom(2)), 1).integer, 3);
    onPump_ = nullptr;
    EXPECT_EQ(rows, c.rows) << (c.marked ? "marked" : "unmarked");
  }
}

// --- The pointer, a decide and a right click ---------------------------------------------------

TEST_F(MapSelectTest, ThePointerLightsAndNamesOnlyWhatTheScreenOffers) {
  struct Case {
    const char* what;
    int32_t backSwitch;
    platform::Point at;
    int32_t id;
    uint32_t pixel;
    bool toolTip;
  } const cases[] = {
      {"an available room", 1, OnRoom(3), 3, RegionColour(3, 4), true},
      {"a room not available", 1, OnRoom(1), 1, 0, false},
      {"the back button", 1, kOnBack, 0x100, RegionColour(kBackItem, 1), true},
      {"no back button", 0, kOnBack, HitId::kNone, 0, false},
  };
  for (const Case& c : cases) {
    NewGame();
    Offer({0, 3});
    Make();
    Run({InputFrame::At(c.at), InputFrame::At(c.at), InputFrame::At(c.at)}, c.backSwitch);
    EXPECT_EQ(screen_->CurrentId(), c.id) << c.what;
    EXPECT_EQ(ButtonPixel(c.at), c.pixel) << c.what;
    EXPECT_EQ(ToolTipShown(), c.toolTip) << c.what;
  }
}

TEST_F(MapSelectTest, ADecideEntersAnAvailableRoomOrGoesBackWhereTheSceneAllows) {
  struct Case {
    const char* what;
    int32_t backSwitch;
    platform::Point at;
    int32_t result;  // 0: the screen went on until the frames ran out
    Journal journal;
  } const cases[] = {
      {"the first room", 1, OnRoom(0), 1, {"sound ses_001.wav"}},
      {"the last room", 0, OnRoom(5), 6, {"sound ses_001.wav"}},
      {"a room not available", 1, OnRoom(4), 0, {}},
      {"back", 1, kOnBack, 100, {"sound ses_001.wav"}},
      {"back, not offered", 0, kOnBack, 0, {}},
  };
  for (const Case& c : cases) {
    NewGame();
    SetConfigInt("/Config/AutoSave/Enable", 0);  // the save as the screen opens is told below
    Offer({0, 2, 3, 5});
    Make();
    EXPECT_EQ(Run(Click(c.at), c.backSwitch).integer, c.result) << c.what;
    EXPECT_EQ(journal_, c.journal) << c.what;
  }
  // Without the way back the button is not even drawn.
  EXPECT_EQ(ButtonPixel(kOnBack), 0u);
}

TEST_F(MapSelectTest, TheKeysReachRoomsNotAvailableWhereADecideDoesNothing) {
  Offer({1});
  Make();
  const CScriptValue result =
      Run({InputFrame({kScanRight}), InputFrame(), InputFrame({kScanEnter}), InputFrame(), InputFrame({kScanRight}),
           InputFrame(), InputFrame({kScanEnter}), InputFrame(), InputFrame()},
          1);
  // Right from nothing to room 0, whose decide does nothing; right again to room 1, entered.
  EXPECT_EQ(result.integer, 2);
  EXPECT_EQ(journal_, (Journal{"sound ses_001.wav"}));
}

TEST_F(MapSelectTest, ARightClickGoesBackOnlyWhereTheSceneAllows) {
  struct Case {
    int32_t backSwitch;
    int32_t result;
    bool autoReadAfter;  // the player's right-click rule 1 toggles it
    Journal journal;
  } const cases[] = {{1, 100, false, {"sound ses_002.wav"}}, {0, 0, true, {}}};
  for (const Case& c : cases) {
    NewGame();
    SetConfigInt("/Config/AutoSave/Enable", 0);
    SetConfigInt("/Config/System", 1);
    SetConfigInt("/Config/AutoRead", 0);
    Offer({0});
    Make();
    EXPECT_EQ(Run(Click(OnRoom(3), CInput::kRightButton), c.backSwitch).integer, c.result) << c.backSwitch;
    EXPECT_EQ(UserSettings().IsAutoRead(), c.autoReadAfter) << c.backSwitch;
    EXPECT_EQ(journal_, c.journal) << c.backSwitch;
  }
}

TEST_F(MapSelectTest, OnlyTheSwitchOneOffersTheWayBackAndOnlyZeroSavesAsTheScreenOpens) {
  struct Case {
    int32_t backSwitch;
    bool offered;
    bool saved;
  } const cases[] = {{0, false, true}, {1, true, false}, {2, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    NewGame();
    SetConfigInt("/Config/AutoSave/Enable", 1);
    document_->GetFlags().SetStatusBits(4);
    Offer({0});
    Make();
    const int32_t result = Run(Click(kOnBack), c.backSwitch).integer;
    EXPECT_EQ(result == 100, c.offered) << c.backSwitch;
    EXPECT_EQ(ButtonPixel(kOnBack) != 0, c.offered) << c.backSwitch << ": the button drawn";
    const bool saved = std::any_of(journal_.begin(), journal_.end(),
                                   [](const std::string& entry) { return entry.rfind("auto save", 0) == 0; });
    EXPECT_EQ(saved, c.saved) << c.backSwitch;
  }
}

TEST_F(MapSelectTest, RightFromTheLastSystemButtonLeavesTheRowWithoutTheWayBack) {
  // Right from button 7 goes to the back button's place, empty here; the next key starts again
  // from room 0, which Enter enters.
  constexpr platform::Point kOnNotebook = {486, 698};
  SetConfigInt("/Config/AutoSave/Enable", 0);
  Offer({0});
  Make();
  const CScriptValue result =
      Run({InputFrame::At(kOnNotebook), InputFrame({kScanRight}), InputFrame(), InputFrame({kScanLeft}), InputFrame(),
           InputFrame({kScanEnter}), InputFrame(), InputFrame()},
          0);
  EXPECT_EQ(result.integer, 1);
}

// --- The auto save -----------------------------------------------------------------------------

TEST_F(MapSelectTest, WithoutTheWayBackTheScreenSavesOnceOpenUnlessSomethingStopsIt) {
  struct Case {
    const char* what;
    int32_t backSwitch;
    size_t value;  // set to 1 (0: none)
    bool storyRunning;
    Journal journal;
    std::vector<std::string> skipped;
    int32_t value54After;
  } const cases[] = {
      {"saved", 0, 0, true, {"auto save, value 54 = 1, shown"}, {}, 0},
      {"a passage without saving", 0, 69, true, {}, {"value 69"}, 0},
      {"a save already running", 0, 54, true, {}, {"value 54"}, 0},
      {"before the story", 0, 0, false, {}, {"status bit 4 clear"}, 0},
      // With the way back no save is made, and the guard of one is not touched.
      {"the way back", 1, 0, true, {}, {}, 0},
      {"the way back, value 54 set", 1, 54, true, {}, {}, 1},
  };
  for (const Case& c : cases) {
    NewGame();
    SetConfigInt("/Config/AutoSave/Enable", 1);
    CScriptFlags& flags = document_->GetFlags();
    if (c.value != 0) flags.values[c.value] = CScriptValue(1);
    if (c.storyRunning) {
      flags.SetStatusBits(4);
    } else {
      flags.ClearStatusBits(4);
    }
    Offer({0});
    Make();
    NotedStates noted;
    Run({}, c.backSwitch);
    EXPECT_EQ(journal_, c.journal) << c.what;
    EXPECT_EQ(noted.Details("auto-save-skipped"), c.skipped) << c.what;
    EXPECT_EQ(flags.values[54].integer, c.value54After) << c.what;
  }
}

// --- Arrows ------------------------------------------------------------------------------------

TEST(MapSelectArrows, TheArrowsFollowTheTable) {
  struct Case {
    const char* what;
    Arrow arrow;
    int32_t from;
    std::optional<int32_t> to;
  } const cases[] = {
      {"up from a room", Arrow::kUp, 3, std::nullopt},
      {"down from a room", Arrow::kDown, 4, 0xF00},
      {"left along the rooms", Arrow::kLeft, 3, 2},
      {"left from the first room", Arrow::kLeft, 0, std::nullopt},
      {"right along the rooms", Arrow::kRight, 2, 3},
      {"right from the last room", Arrow::kRight, 5, std::nullopt},
      {"up from the back button", Arrow::kUp, 0x100, 0},
      {"down from the back button", Arrow::kDown, 0x100, std::nullopt},
      {"left from the back button", Arrow::kLeft, 0x100, 0xF07},
      {"right from the back button", Arrow::kRight, 0x100, std::nullopt},
      {"up from the system row", Arrow::kUp, 0xF05, 0},
      {"down from the system row", Arrow::kDown, 0xF05, std::nullopt},
      {"left along the system row", Arrow::kLeft, 0xF05, 0xF04},
      {"left from the first button", Arrow::kLeft, 0xF00, std::nullopt},
      {"right along the system row", Arrow::kRight, 0xF05, 0xF06},
      {"right from the last button to the back button", Arrow::kRight, 0xF07, 0x100},
      {"a room past the plan's six", Arrow::kLeft, 6, std::nullopt},
      {"nothing", Arrow::kUp, HitId::kNone, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(map_select::ArrowTarget(c.arrow, c.from), c.to) << c.what;
  }
}

// --- Parts and hit areas -----------------------------------------------------------------------

TEST_F(MapSelectTest, AFileNamingRoomsPastThePlansSixIsRefused) {
  NewGame(MapSelectAreas({{6, 500, 590, 600, 650}}));
  Offer({0, 1, 2, 3, 4, 5});
  CMapSelect screen(Context());
  EXPECT_EQ(screen.Create(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(map_select::kAreaName), std::string::npos) << messages_[0];
}

TEST_F(MapSelectTest, WithoutItsFloorPlanTheScreenIsNotMadeAndThePlayerIsToldWhy) {
  NewGame(MapSelectAreas(), false);
  messages_.clear();
  CMapSelect screen(Context());
  EXPECT_EQ(screen.Create(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("行動選択モードの作成に失敗しました。", 0), 0u) << messages_[0];
  EXPECT_NE(messages_[0].find(map_select::kPlanSheetName), std::string::npos) << messages_[0];
}

}  // namespace
