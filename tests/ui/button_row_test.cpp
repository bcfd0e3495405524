// A row of buttons in their states: the state a rule holds a button in wins over the one asked
// for, an unavailable button neither sounds nor draws when decided, and a press waits for the
// decide button's release.
#include "ui/button_row.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/wait_turn.h"
#include "ui/hit_id.h"
#include "widget_fixture.h"

namespace {

// Three buttons 40 x 20 side by side on the target; their four states one below the other in the
// sheet, 20 apart.
constexpr uint32_t kGroup = 2;
constexpr SheetCut kCuts[] = {
    {0, 0, 0, 40, 20, 0, 0, 0, 20},
    {1, 50, 0, 40, 20, 40, 0, 0, 20},
    {2, 100, 0, 40, 20, 80, 0, 0, 20},
};
constexpr uint32_t kBackground = 0xFF102030;

platform::Point Middle(uint32_t index) { return {kCuts[index].x + 20, kCuts[index].y + 10}; }

class ButtonRowTest : public WidgetTest {
 protected:
  std::span<const SheetCut> SheetCuts() const override { return kCuts; }
  platform::Point SheetSize() const override { return {120, 80}; }
  void SetUp() override {
    WidgetTest::SetUp();
    sheet_ = LoadSheet();
    ASSERT_NE(sheet_, nullptr);
    target_ = MakeLayer(140, 20, kBackground);
    row_ = std::make_unique<ButtonRow>(
        ButtonRow::Look{kGroup, kCuts}, [this](uint32_t index) { return held_[index]; },
        [this](uint32_t) { return target_->GetLayer(); });
    row_->SetSheet(sheet_->GetLayer(), {0, 0});
  }
  uint32_t PixelOf(uint32_t index) { return LayerPixel(target_->GetLayer(), Middle(index).x, Middle(index).y); }

  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> target_;
  std::unique_ptr<ButtonRow> row_;
  // Button 1 is held pressed (a tab of the open screen), button 2 unavailable.
  ItemState held_[3] = {ItemState::kNormal, ItemState::kPressed, ItemState::kOff};
};

TEST_F(ButtonRowTest, AButtonIsDrawnInItsHeldStateWhateverIsAsked) {
  struct Case {
    uint32_t index;
    ItemState asked;
    ItemState drawn;
  };
  const Case cases[] = {
      {0, ItemState::kNormal, ItemState::kNormal},       {0, ItemState::kLit, ItemState::kLit},
      {0, ItemState::kPressed, ItemState::kPressed},     {1, ItemState::kLit, ItemState::kPressed},
      {1, ItemState::kNormal, ItemState::kPressed},      {2, ItemState::kLit, ItemState::kOff},
      {2, ItemState::kPressed, ItemState::kOff},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(row_->Draw(*screen_, c.index, c.asked));
    EXPECT_EQ(PixelOf(c.index), RegionColour(static_cast<int32_t>(c.index), ColumnOf(c.drawn))) << c.index << " " << ColumnOf(c.asked);
  }
  EXPECT_FALSE(row_->Draw(*screen_, 3, ItemState::kNormal)) << "no such button";
  // A row drawn whole: each in the state asked for or its own; nothing between the buttons.
  row_->DrawAll(*screen_, ItemState::kLit);
  EXPECT_EQ(PixelOf(0), RegionColour(0, ColumnOf(ItemState::kLit)));
  EXPECT_EQ(PixelOf(1), RegionColour(1, ColumnOf(ItemState::kPressed)));
  EXPECT_EQ(PixelOf(2), RegionColour(2, ColumnOf(ItemState::kOff)));
  EXPECT_EQ(LayerPixel(target_->GetLayer(), 45, 10), kBackground);
}

TEST_F(ButtonRowTest, HitIdsOfTheRowNameItsButtons) {
  EXPECT_EQ(row_->IndexOf(HitId{kGroup, 2}.Value()), 2u);
  EXPECT_EQ(row_->IndexOf(HitId{kGroup, 3}.Value()), std::nullopt) << "an index the row has not";
  EXPECT_EQ(row_->IndexOf(HitId{kGroup + 1, 0}.Value()), std::nullopt) << "another group";
  EXPECT_EQ(row_->IndexOf(HitId::kNone), std::nullopt);
  EXPECT_TRUE(row_->IsUnavailable(2));
  EXPECT_FALSE(row_->IsUnavailable(1));
}

TEST_F(ButtonRowTest, APressSoundsDrawsPressedAndWaitsForTheRelease) {
  const auto sound = [this] { journal_.push_back("sound"); };
  // The decide button held two more frames, then let go; a frame after it is left.
  const std::vector<InputFrame> held = {InputFrame({CInput::kLeftButton}), InputFrame({CInput::kLeftButton}),
                                        InputFrame(), InputFrame()};
  Script(held);
  PumpWaitTurn();  // the press
  EXPECT_TRUE(row_->Press(*screen_, 0, sound));
  EXPECT_EQ(journal_, std::vector<std::string>{"sound"});
  EXPECT_EQ(PixelOf(0), RegionColour(0, ColumnOf(ItemState::kPressed)));
  EXPECT_EQ(FramesLeft(), 1u) << "the press returns with the release";
  EXPECT_EQ(GetInput()->GetButton(CInput::kLeftButton, false), 0u);

  // The unavailable button and one the row has not: no sound, nothing drawn, no wait.
  journal_.clear();
  Script(held);
  PumpWaitTurn();
  target_->GetLayer()->FillRect(0, 0, 140, 20, kBackground, 1);
  EXPECT_FALSE(row_->Press(*screen_, 2, sound));
  EXPECT_FALSE(row_->Press(*screen_, 5, sound));
  EXPECT_TRUE(journal_.empty());
  EXPECT_EQ(PixelOf(2), kBackground);
  EXPECT_EQ(FramesLeft(), 3u);
}

}  // namespace
