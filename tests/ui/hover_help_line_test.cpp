// What lies under the pointer and the line of help shown for it: each draws only when what it
// shows changes, so that a pointer resting anywhere costs no frame.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/glyph_font.h"
#include "platform/text_codec.h"
#include "ui/help_line.h"
#include "ui/hit_id.h"
#include "ui/hover.h"
#include "widget_fixture.h"

namespace {

TEST(HoverTrackerTest, AChangeIsReportedOnceAndOnlyWhenTheIdChanges) {
  HoverTracker hover;
  EXPECT_EQ(hover.Current(), HitId::kNone);
  struct Step {
    int32_t hit;
    std::optional<std::pair<int32_t, int32_t>> change;  // from, to
  };
  const Step steps[] = {
      {HitId::kNone, std::nullopt},  // resting on nothing from the start
      {0x0101, std::pair{HitId::kNone, 0x0101}},
      {0x0101, std::nullopt},
      {0x0102, std::pair{0x0101, 0x0102}},
      {HitId::kNone, std::pair{0x0102, HitId::kNone}},
      {HitId::kNone, std::nullopt},
  };
  for (const Step& step : steps) {
    const std::optional<HoverTracker::Change> change = hover.Track(step.hit);
    ASSERT_EQ(change.has_value(), step.change.has_value()) << step.hit;
    if (change) {
      EXPECT_EQ(change->from, step.change->first);
      EXPECT_EQ(change->to, step.change->second);
    }
    EXPECT_EQ(hover.Current(), step.hit);
  }
  // Set holds an id without a change; Forget makes the next id under the pointer one.
  hover.Set(0x0203);
  EXPECT_FALSE(hover.Track(0x0203));
  hover.Forget();
  EXPECT_TRUE(hover.Track(0x0203));
}

constexpr uint32_t kOpaqueRed = 0xFFFF0000;
constexpr uint32_t kOpaqueBlue = 0xFF0000FF;
constexpr uint32_t kClearedRed = 0x00FF0000;  // the strip keeps its colours, its alpha cleared

// Rows of the layer with any pixel of an alpha above 0, in the strip x from 0 to width.
std::vector<int32_t> InkedRows(ILayer* layer, int32_t width, int32_t height) {
  std::vector<int32_t> rows;
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      if ((LayerPixel(layer, x, y) >> 24) != 0) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

class HelpLineTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    font_ = EngineScreenHost().MakeFont(kCell);
    ASSERT_NE(font_, nullptr);
  }

  static constexpr int32_t kCell = 16;
  std::unique_ptr<CGlyphFont> font_;
};

TEST_F(HelpLineTest, TheLineIsDrawnWhereItsLookSaysAndOnlyWhenItsTextChanges) {
  // A box of three rows of 160 pixels; the strip of 200 x 48 cleared, 180 x 40 copied to (20, 30).
  HelpLineLook look;
  look.boxWidth = 160;
  look.boxHeight = 3 * kCell;
  look.textSize = kCell;
  look.cleared = {200, 48};
  look.copied = {180, 40};
  look.at = {20, 30};
  HelpLine line(look);
  std::unique_ptr<CSpriteLayer> canvas = MakeLayer(256, 64, kOpaqueRed);
  std::unique_ptr<CSpriteLayer> target = MakeLayer(256, 128, kOpaqueBlue);
  ILayer* canvasLayer = canvas->GetLayer();
  ILayer* targetLayer = target->GetLayer();

  EXPECT_TRUE(line.Show(*screen_, font_.get(), canvasLayer, targetLayer, "ab"));
  // The cleared strip, the glyphs on the box's bottom row; the canvas beyond the strip untouched.
  EXPECT_EQ(InkedRows(canvasLayer, 200, 48).front() / kCell, 2) << "a short text stands on the bottom row";
  EXPECT_EQ(LayerPixel(canvasLayer, 150, 5), kClearedRed);
  EXPECT_EQ(LayerPixel(canvasLayer, 201, 5), kOpaqueRed);
  EXPECT_EQ(LayerPixel(canvasLayer, 5, 50), kOpaqueRed);
  // The copied strip on the target at its place, and nothing beside it.
  EXPECT_EQ(LayerPixel(targetLayer, 20 + 150, 30 + 5), kClearedRed);
  EXPECT_EQ(LayerPixel(targetLayer, 19, 35), kOpaqueBlue);
  EXPECT_EQ(LayerPixel(targetLayer, 20 + 180, 35), kOpaqueBlue);
  EXPECT_EQ(LayerPixel(targetLayer, 25, 30 + 40), kOpaqueBlue);

  // The same text again draws nothing: the target drawn over meanwhile stays as it is.
  targetLayer->FillRect(0, 0, 256, 128, kOpaqueBlue, 1);
  EXPECT_FALSE(line.Show(*screen_, font_.get(), canvasLayer, targetLayer, "ab"));
  EXPECT_EQ(LayerPixel(targetLayer, 20 + 150, 35), kOpaqueBlue);
  // Forgotten, it draws again; another text draws; none (empty) clears the strip.
  line.Forget();
  EXPECT_TRUE(line.Show(*screen_, font_.get(), canvasLayer, targetLayer, "ab"));
  EXPECT_EQ(LayerPixel(targetLayer, 20 + 150, 35), kClearedRed);
  EXPECT_TRUE(line.Show(*screen_, font_.get(), canvasLayer, targetLayer, "cd"));
  EXPECT_TRUE(line.Show(*screen_, font_.get(), canvasLayer, targetLayer, ""));
  EXPECT_TRUE(InkedRows(canvasLayer, 200, 48).empty());
  EXPECT_FALSE(line.Show(*screen_, font_.get(), canvasLayer, targetLayer, ""));

  // Without a canvas or a target nothing is drawn, and nothing is remembered.
  EXPECT_FALSE(line.Show(*screen_, font_.get(), nullptr, targetLayer, "ef"));
  EXPECT_FALSE(line.Show(*screen_, font_.get(), canvasLayer, nullptr, "ef"));
  EXPECT_TRUE(line.Show(*screen_, font_.get(), canvasLayer, targetLayer, "ef"));
  // Without a font the strip is cleared and copied all the same.
  EXPECT_TRUE(line.Show(*screen_, nullptr, canvasLayer, targetLayer, "gh"));
  EXPECT_TRUE(InkedRows(canvasLayer, 200, 48).empty());
}

TEST_F(HelpLineTest, EachWrapLaysTheTextOutItsOwnWay) {
  struct Case {
    const char* what;
    HelpLineLook::Wrap wrap;
    std::string text;
    std::vector<int32_t> rows;  // the cell rows with ink
  };
  const Case cases[] = {
      {"bottom-aligned: one line on the last of three rows", HelpLineLook::Wrap::kBottomAligned, "ab", {2}},
      {"bottom-aligned: two lines on the last two", HelpLineLook::Wrap::kBottomAligned, "a\nb", {1, 2}},
      {"tool tip: from the top", HelpLineLook::Wrap::kToolTip, "ab", {0}},
      {"tool tip: a line feed goes down a row", HelpLineLook::Wrap::kToolTip, "a\nb", {0, 1}},
      // 378 pixels hold 47 half cells (376): the 48th character starts the second row.
      {"tool tip: wraps past 376 pixels", HelpLineLook::Wrap::kToolTip, std::string(48, 'a'), {0, 1}},
      {"tool tip: 'r' and 'd' alone draw nothing", HelpLineLook::Wrap::kToolTip, "rd\nrd", {}},
  };
  for (const Case& c : cases) {
    HelpLineLook look;
    look.wrap = c.wrap;
    look.boxWidth = c.wrap == HelpLineLook::Wrap::kToolTip ? 378 : 160;
    look.boxHeight = 3 * kCell;
    look.textSize = kCell;
    look.cleared = {400, 3 * kCell};
    look.copied = look.cleared;
    HelpLine line(look);
    std::unique_ptr<CSpriteLayer> canvas = MakeLayer(400, 3 * kCell);
    std::unique_ptr<CSpriteLayer> target = MakeLayer(400, 3 * kCell);
    ASSERT_TRUE(line.Show(*screen_, font_.get(), canvas->GetLayer(), target->GetLayer(), c.text)) << c.what;
    std::vector<int32_t> rows;
    for (int32_t y : InkedRows(target->GetLayer(), 400, 3 * kCell)) {
      if (rows.empty() || rows.back() != y / kCell) rows.push_back(y / kCell);
    }
    EXPECT_EQ(rows, c.rows) << c.what;
  }
}

}  // namespace
