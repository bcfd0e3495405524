// The picture explored: areas found over a generated map, the highlight layers built from it,
// what the pointer and the highlights show over each kind of place, what a decide and a right
// click give, and a map or part that cannot be read.
#include "game/investigation_area_select.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "frame/scan_codes.h"
#include "frame/user_config.h"
#include "game/investigation_screen_fixture.h"

namespace {

using namespace investigation_test;

constexpr const char* kMapName = "room.map";
constexpr size_t kMapBytes = 1280 * 720;

// A map with known places: area 1 a rectangle, area 3 one beside it, area 0 a strip, area 9 a
// square, area 2 under the back button (which wins there); the rest 255.
struct Place {
  int32_t area;
  platform::Rect rect;
};
constexpr Place kPlaces[] = {
    {1, {100, 100, 300, 250}}, {3, {300, 100, 420, 250}},   {0, {500, 400, 700, 420}},
    {9, {800, 300, 840, 340}}, {2, {1150, 640, 1280, 720}},
};
std::vector<uint8_t> Map() {
  std::vector<uint8_t> map(kMapBytes, area_select::kNoArea);
  for (const Place& place : kPlaces) {
    for (int32_t y = place.rect.top; y < place.rect.bottom; ++y) {
      for (int32_t x = place.rect.left; x < place.rect.right; ++x) {
        map[static_cast<size_t>(y) * 1280 + static_cast<size_t>(x)] = static_cast<uint8_t>(place.area);
      }
    }
  }
  return map;
}

std::vector<uint8_t> AreaSelectAreas() {
  std::vector<std::vector<int32_t>> areas = {{0x100, 1172, 660, 1250, 717}};
  for (const auto& area : SystemRowAreas()) areas.push_back(area);
  return MakeAreaFile(areas);
}

constexpr platform::Point kOnArea1 = {200, 170};
constexpr platform::Point kOnArea3 = {350, 170};
constexpr platform::Point kOnArea0 = {600, 410};
constexpr platform::Point kOnArea9 = {820, 320};
constexpr platform::Point kOnBack = {1211, 688};
constexpr platform::Point kOnArea2OutsideBack = {1160, 650};

TEST(AreaMap, ThePlaceAtAPoint) {
  const std::vector<uint8_t> map = Map();
  const std::vector<uint8_t> shortMap(map.begin(), map.begin() + 1280 * 200);
  struct Case {
    const std::vector<uint8_t>& map;
    platform::Point at;
    std::optional<int32_t> area;
  } const cases[] = {
      {map, {100, 100}, 1},
      {map, {299, 249}, 1},
      {map, {300, 100}, 3},
      {map, {300, 250}, std::nullopt},
      {map, {500, 400}, 0},
      {map, {1279, 719}, 2},
      {map, {1280, 100}, std::nullopt},
      {map, {-1, 100}, std::nullopt},
      {map, {100, 720}, std::nullopt},
      {shortMap, {200, 170}, 1},
      {shortMap, {600, 410}, std::nullopt},  // past its end: none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(area_select::AreaAt(c.map, c.at), c.area) << c.at.x << "," << c.at.y;
  }
}

class AreaSelectTest : public InvestigationScreenTest {
 protected:
  void SetUp() override {
    InvestigationScreenTest::SetUp();
    NewGame(Map());
  }
  void NewGame(std::optional<std::vector<uint8_t>> map, bool withAreas = true) {
    screen_.reset();
    std::vector<ArchiveMember> data;
    if (withAreas) data.push_back({area_select::kAreaName, AreaSelectAreas()});
    if (map) data.push_back({kMapName, *map});
    StartGame(data);
  }
  CAreaSelect& Make() {
    screen_ = std::make_unique<CAreaSelect>(Context());
    EXPECT_EQ(screen_->Create(), 1);
    return *screen_;
  }
  CScriptValue Run(std::vector<InputFrame> frames) {
    Script(AfterOpening(std::move(frames)));
    journal_.clear();
    return screen_->Run(kMapName, 0);
  }
  // The highlight layers shown, as area numbers.
  std::vector<int32_t> LitAreas() {
    std::vector<int32_t> lit;
    for (int32_t k = 0; k < area_select::kHighlightLayers; ++k) {
      if (screen_->HighlightLayer(k)->IsVisible()) lit.push_back(k + 1);
    }
    return lit;
  }
  static int32_t Cursor() {
    return platform::GetMouseCursor() == platform::CursorShape::Resource ? platform::GetMouseCursorResource() : -1;
  }

  std::unique_ptr<CAreaSelect> screen_;
};

TEST_F(AreaSelectTest, EachAreaFrom1To7IsLitOnItsOwnLayerWhereTheMapSaysSo) {
  Make();
  Run({});
  const uint32_t lit = area_select::kHighlightColour;
  struct Case {
    int32_t layer;
    platform::Point at;
    uint32_t pixel;
  } const cases[] = {
      {0, {100, 100}, lit},
      {0, {299, 249}, lit},
      {0, {300, 100}, 0},
      {0, {99, 100}, 0},
      {2, {300, 100}, lit},
      {2, {200, 170}, 0},
      {1, {1279, 719}, lit},
      // Areas 0 and 9 have no layer: nothing of them is lit anywhere.
      {0, {600, 410}, 0},
      {6, {820, 320}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayerPixel(screen_->HighlightLayer(c.layer), c.at.x, c.at.y), c.pixel)
        << "layer " << c.layer << " at " << c.at.x << "," << c.at.y;
  }
}

TEST_F(AreaSelectTest, ThePointerAndTheHighlightFollowThePlaceUnderIt) {
  struct Case {
    const char* what;
    platform::Point at;
    int32_t id;
    std::vector<int32_t> lit;
    int32_t cursor;
  } const cases[] = {
      {"area 1", kOnArea1, 1, {1}, 140},
      {"area 3", kOnArea3, 3, {3}, 140},
      {"area 0: the arrow, nothing lit", kOnArea0, 0, {}, -1},
      {"area 9: the examining pointer, nothing lit", kOnArea9, 9, {}, 140},
      {"the back button over area 2", kOnBack, 0x100, {}, -1},
      {"area 2 beside the back button", kOnArea2OutsideBack, 2, {2}, 140},
      {"nowhere", kAway, HitId::kNone, {}, -1},
  };
  for (const Case& c : cases) {
    Make();
    // Seen while the screen runs, before its end puts the pointer back.
    int32_t id = HitId::kNone;
    std::vector<int32_t> lit;
    int32_t cursor = 0;
    onPump_ = [&] {
      if (FramesLeft() == 0) return;
      id = screen_->CurrentId();
      lit = LitAreas();
      cursor = Cursor();
    };
    // From area 1, so that each case also shows what leaving it puts back.
    Run({InputFrame::At(kOnArea1), InputFrame::At(kOnArea1), InputFrame::At(c.at), InputFrame::At(c.at),
         InputFrame::At(c.at)});
    onPump_ = nullptr;
    EXPECT_EQ(id, c.id) << c.what;
    EXPECT_EQ(lit, c.lit) << c.what;
    EXPECT_EQ(cursor, c.cursor) << c.what;
  }
}

TEST_F(AreaSelectTest, ADecideGivesTheAreaAndGoingBackGives100) {
  struct Case {
    const char* what;
    std::vector<InputFrame> input;
    int32_t result;  // 0 also when the screen went on until the frames ran out
    Journal journal;
    bool ended;
  } const cases[] = {
      {"area 1", Click(kOnArea1), 1, {}, true},
      {"area 9", Click(kOnArea9), 9, {}, true},
      {"area 0", Click(kOnArea0), 0, {}, true},
      {"nowhere", Click(kAway), 0, {}, false},
      {"the back button", Click(kOnBack), 100, {"sound ses_001.wav"}, true},
      {"a right click", Click(kOnArea1, CInput::kRightButton), 100, {"sound ses_002.wav"}, true},
  };
  for (const Case& c : cases) {
    Make();
    // Frames enough for the closing fade after the input.
    std::vector<InputFrame> frames = c.input;
    frames.resize(frames.size() + 30, InputFrame::At(kAway));
    const CScriptValue result = Run(frames);
    EXPECT_EQ(result.integer, c.result) << c.what;
    EXPECT_EQ(journal_, c.journal) << c.what;
    EXPECT_EQ(FramesLeft() > 0, c.ended) << c.what;
    EXPECT_EQ(LitAreas(), std::vector<int32_t>{}) << c.what << ": nothing stays lit";
    EXPECT_EQ(Cursor(), -1) << c.what << ": the arrow once the screen has gone";
  }
}

TEST_F(AreaSelectTest, TheRightClickGoesBackWhateverThePlayersRule) {
  SetConfigInt("/Config/System", 1);  // would switch auto advance on elsewhere
  Make();
  EXPECT_EQ(Run(Click(kAway, CInput::kRightButton)).integer, 100);
  EXPECT_FALSE(UserSettings().IsAutoRead());
}

TEST_F(AreaSelectTest, OnlyTheSystemRowAndTheBackButtonAnswerTheKeys) {
  struct Case {
    platform::Point from;
    uint32_t key;
    int32_t to;
  } const cases[] = {
      {kOnArea1, kScanRight, 1},
      {kOnArea1, kScanUp, 1},
      {OnSystemButton(7), kScanRight, 0x100},
      {kOnBack, kScanLeft, 0xF07},
      {OnSystemButton(3), kScanUp, 0xF03},
      {OnSystemButton(3), kScanLeft, 0xF02},
      // From nothing every key starts at the system row: the places are the map's, no hit area.
      {kAway, kScanRight, 0xF00},
      {kAway, kScanLeft, 0xF00},
      {kAway, kScanUp, 0xF00},
      {kAway, kScanDown, 0xF00},
  };
  for (const Case& c : cases) {
    Make();
    Run({InputFrame::At(c.from), InputFrame::At(c.from), InputFrame({c.key}), InputFrame(), InputFrame()});
    EXPECT_EQ(screen_->CurrentId(), c.to) << c.from.x << "," << c.from.y << " key " << c.key;
  }
}

TEST_F(AreaSelectTest, AMissingMapOrAreaFileIsToldAndNothingRuns) {
  NewGame(std::nullopt);
  Make();
  Script(AfterOpening({}));
  EXPECT_EQ(screen_->Run(kMapName, 0).integer, -1);
  EXPECT_EQ(FramesLeft(), AfterOpening({}).size()) << "the screen did not run";
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("探索選択モードの作成に失敗しました。", 0), 0u) << messages_[0];
  EXPECT_NE(messages_[0].find(kMapName), std::string::npos) << messages_[0];

  NewGame(Map(), false);
  CAreaSelect screen(Context());
  EXPECT_EQ(screen.Create(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(area_select::kAreaName), std::string::npos) << messages_[0];
}

}  // namespace
