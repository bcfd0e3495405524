// Command 47, the large evidence pictures: which pictures come up where, that the command waits
// while they fade in and stay and then takes them away, a piece the sheet does not hold, and an
// evidence sheet the archive does not hold.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "game/evidence_pictures.h"
#include "graphics/sprite_manager.h"
#include "stage_command_fixture.h"
#include "support/screen_fixture.h"

namespace {

constexpr int32_t kShowItem = 47;
constexpr uint32_t kPicturePriority = evidence_pictures::kPicturePriority;

// Item i's large picture is one flat colour: region item 5 + i of the sheet.
std::vector<uint8_t> EvidenceSheet() {
  std::vector<SheetCut> regions;
  for (int32_t i = 0; i < evidence_pictures::kItems; ++i) {
    const platform::Point origin = evidence_pictures::PictureOrigin(i);
    regions.push_back({5 + i, 0, 0, 410, 410, origin.x, origin.y, 0, 0});
  }
  return MakeRegionSheet(regions, 1, 1230, 1444);
}

// What one picture showed while the command ran.
struct Seen {
  int32_t x = 0;
  int32_t y = 0;
  int32_t item = -1;  // by its colour; -1 empty
  bool reachedFullAlpha = false;
};

class ShowItemTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    StartStage({{evidence_pictures::kSheetName, EvidenceSheet()}});
  }
  static std::vector<CSprite*> Pictures() {
    std::vector<CSprite*> pictures;
    for (CSprite* sprite : GetSpriteManager()->GetSprites()) {
      if (sprite->GetPriority() == kPicturePriority) pictures.push_back(sprite);
    }
    return pictures;
  }
  static int32_t ItemShown(CSprite* sprite) {
    auto* layer = dynamic_cast<CSpriteLayer*>(sprite);
    const uint32_t pixel = layer ? LayerPixel(layer, 205, 205) : 0;
    for (int32_t i = 0; i < evidence_pictures::kItems; ++i) {
      if (pixel == RegionColour(5 + i, 0)) return i;
    }
    return -1;
  }
  // Runs the command, keeping what each picture showed (by its left edge) and how many ticks the
  // command blocked for.
  std::map<int32_t, Seen> Show(const std::vector<CScriptValue>& popped) {
    std::map<int32_t, Seen> seen;
    app_->onTick = [&seen] {
      for (CSprite* sprite : Pictures()) {
        Seen& one = seen[sprite->GetRect()->left];
        one.x = sprite->GetRect()->left;
        one.y = sprite->GetRect()->top;
        one.item = ItemShown(sprite);
        one.reachedFullAlpha = one.reachedFullAlpha || (sprite->IsVisible() && sprite->GetAlpha() == 255);
      }
    };
    const int pumpsBefore = app_->pumps;
    Run(kShowItem, popped, false);
    ticksBlocked_ = app_->pumps - pumpsBefore;
    app_->onTick = nullptr;
    return seen;
  }

  int ticksBlocked_ = 0;
};

TEST_F(ShowItemTest, OnePieceStandsInTheMiddleAndTwoSideBySideUntilTheyHaveStayedTheirWhile) {
  struct Case {
    const char* what;
    std::vector<CScriptValue> popped;
    std::vector<Seen> seen;
    size_t reports;
  } const cases[] = {
      {"one piece", {Int(0), Int(1)}, {{435, 80, 1, true}}, 0},
      {"two pieces", {Int(1), Int(0), Int(4)}, {{210, 80, 0, true}, {640, 80, 4, true}}, 0},
      {"a second piece of -1", {Int(1), Int(2), Int(-1)}, {{435, 80, 2, true}}, 0},
      // The sheet holds pieces 0-4: any other shows an empty picture, and is told once.
      {"a piece the sheet does not hold", {Int(0), Int(5)}, {{435, 80, -1, true}}, 1},
      {"two pieces it does not hold", {Int(1), Int(-3), Int(9)}, {{210, 80, -1, true}, {640, 80, -1, true}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetStack();
    messages_.clear();
    const std::map<int32_t, Seen> seen = Show(c.popped);
    ASSERT_EQ(seen.size(), c.seen.size());
    for (const Seen& expected : c.seen) {
      const Seen& one = seen.at(expected.x);
      EXPECT_EQ(one.y, expected.y);
      EXPECT_EQ(one.item, expected.item) << "at " << expected.x;
      EXPECT_TRUE(one.reachedFullAlpha) << "at " << expected.x;
    }
    EXPECT_GE(ticksBlocked_, evidence_pictures::kFadeTicks + evidence_pictures::kStayTicks);
    EXPECT_TRUE(Pictures().empty()) << "the pictures are taken away";
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow}) << "the command took exactly its arguments";
    EXPECT_EQ(messages_.size(), c.reports);
  }
}

TEST_F(ShowItemTest, AnEvidenceSheetTheArchiveDoesNotHoldIsAScriptErrorNamingIt) {
  StartStage({});
  messages_.clear();
  const std::map<int32_t, Seen> seen = Show({Int(1), Int(0), Int(1)});
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(Pictures().empty());
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("アイテムの作成に失敗しました。"), std::string::npos) << messages_[0];
  EXPECT_NE(messages_[0].find(evidence_pictures::kSheetName), std::string::npos) << messages_[0];
}

}  // namespace
