// The bar's hint balloon: pieced from the sheet's corner, edge and tail pieces, placed next to its
// button (the hide button's to the left, above or below), hidden where hints do not apply, its
// text kept inside the strip and the balloon; and the notebook's blinking hint.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "frame/input.h"
#include "frame/user_config.h"
#include "graphics/glyph_font.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/hint_balloon.h"
#include "meswnd/mes_button.h"
#include "script/script_flags.h"

namespace {

using namespace mes_button;

// The balloon's pieces in the test sheet, each a flat colour of its own.
enum Piece : int32_t {
  kTopLeft,
  kTopCentre,
  kTopRight,
  kMiddleLeft,
  kMiddleCentre,
  kMiddleRight,
  kBottomLeft,
  kBottomCentre,
  kBottomRight,
  kTailUp,
  kTailDown,
};
// Drawn in every state at the same place: the last state's colour stays.
constexpr SheetCut Cut(Piece piece, int32_t x, int32_t y) { return {piece, 0, 0, 30, 30, x, y, 0, 0}; }
constexpr int32_t kPieceState = 3;
uint32_t Colour(Piece piece) { return RegionColour(piece, kPieceState); }

constexpr platform::Point kPieceAt[] = {{0, 680}, {30, 680}, {60, 680}, {0, 710},  {30, 710}, {60, 710},
                                        {0, 740}, {30, 740}, {60, 740}, {30, 770}, {30, 830}};

constexpr int32_t kHideAreaTop = 46;  // in the area file: the window at y 0
constexpr int32_t kWindowTop = 505;
constexpr uint32_t kPageMark = 0xFF112233;

std::vector<SheetCut> SheetCuts() {
  std::vector<SheetCut> cuts(ButtonCuts().begin(), ButtonCuts().end());
  for (int32_t piece = kTopLeft; piece <= kTailDown; ++piece) {
    cuts.push_back(Cut(static_cast<Piece>(piece), kPieceAt[piece].x, kPieceAt[piece].y));
  }
  return cuts;
}

std::vector<uint8_t> Areas(bool barOpen) {
  std::vector<std::vector<int32_t>> areas;
  if (barOpen) {
    for (int32_t id = 0; id < kMenu; ++id)
      areas.push_back({id, kRowX + kRowStep * id, kRowY, kRowX + kRowStep * id + 44, kRowY + 36});
  }
  areas.push_back({kMenu, kMenuX, kRowY, kMenuX + 44, kRowY + 36});
  areas.push_back({kHideWindow, kHideX, kHideAreaTop, kHideX + 33, kHideAreaTop + 33});
  areas.push_back({kWindowBody, 0, 0, 1280, 220});
  return MakeAreaFile(areas);
}

class MesButtonHintTest : public BarFixture {
 protected:
  void SetUp() override {
    BarFixture::SetUp();
    dataMembers_ = {{"mes_o.area", Areas(true)}, {"mes_c.area", Areas(false)}};
    Start({{"start.mes", "end\n"}}, {{"message_p.akb", MakeRegionSheet(SheetCuts(), 4, 1449, 860)}});
    page_ = AddPageLayer(1, 720);
    bar_ = std::make_unique<PlainBar>(MakeScreenContext());
    ASSERT_EQ(bar_->CreateParts(), 1);
    Parts().buttons[kMenu]->SetVisible(1);
    Parts().buttons[kHideWindow]->SetVisible(1);
  }
  void TearDown() override {
    bar_.reset();
    SetConfigInt("/Config/MesHelp/Enable", 1);
    ScreenFixture::TearDown();
  }
  MesButtonParts& Parts() { return SharedMesButtonParts().Get(); }
  CSpriteLayer* Balloon() { return Parts().balloon.get(); }
  uint32_t ButtonPixel(int32_t id) { return LayerPixel(Parts().buttons[static_cast<size_t>(id)].get(), 5, 5); }

  CSpriteLayer* page_ = nullptr;
  std::unique_ptr<PlainBar> bar_;
};

TEST_F(MesButtonHintTest, TheBalloonIsPiecedAndPlacedByItsButton) {
  struct PixelCheck {
    int32_t x;
    int32_t y;
    uint32_t colour;
  };
  const struct {
    const char* what;
    int32_t id;
    int32_t moveWindow;  // the window, and so the hide button's area, moved by this
    platform::Point at;
    std::vector<PixelCheck> pixels;
  } cases[] = {
      // Save: 10 characters (inner 180 by 16) centred over (591, 682)-(635, 718); no middle row,
      // the tail in the bottom row under the area's middle (x 613).
      {"save, centred above",
       kSave,
       0,
       {613 - 90 - 30, 682 - 16 - 45},
       {{0, 0, Colour(kTopLeft)},
        {30, 0, Colour(kTopCentre)},
        {209, 29, Colour(kTopCentre)},
        {210, 0, Colour(kTopRight)},
        {0, 30, Colour(kBottomLeft)},
        {40, 59, Colour(kBottomCentre)},
        {239, 59, Colour(kBottomRight)},
        {613 - 493, 50, Colour(kTailDown)},
        {240, 10, 0}}},
      // Menu: 11 characters (inner 198 by 16) centred over (1167, 682)-(1211, 718) would end at
      // 1318, past the screen's right edge: the balloon ends at the edge instead (1280 - 258),
      // its tail still under the area's middle (x 1189).
      {"menu, moved in from the screen's right edge",
       kMenu,
       0,
       {1280 - 258, 682 - 16 - 45},
       {{0, 0, Colour(kTopLeft)}, {257, 0, Colour(kTopRight)}, {1189 - 1022, 50, Colour(kTailDown)}}},
      // Hide: two lines (inner 198 by 34) ending at the area's left edge (1227) above its top
      // (551); one middle row; the tail under the area's middle (x 1243).
      {"hide, to the left above",
       kHideWindow,
       0,
       {1227 - 198, 551 - 34 - 45},
       {{0, 0, Colour(kTopLeft)},
        {0, 30, Colour(kMiddleLeft)},
        {100, 47, Colour(kMiddleCentre)},
        {228, 30, Colour(kMiddleRight)},
        {0, 48, Colour(kBottomLeft)},
        {1243 - 1029, 60, Colour(kTailDown)},
        {1243 - 1029, 10, Colour(kTopCentre)}}},
      // The window dragged to the top: above would leave the screen, so the balloon hangs below
      // the area (bottom 73) with the tail in its top row.
      {"hide, to the left below",
       kHideWindow,
       40 - (kWindowTop + kHideAreaTop),
       {1227 - 198, 73},
       {{1243 - 1029, 10, Colour(kTailUp)}, {1243 - 1029, 60, Colour(kBottomCentre)}, {0, 0, Colour(kTopLeft)}}},
  };
  for (const auto& c : cases) {
    Parts().MoveWindowAreas(c.moveWindow);
    bar_->ShowHint(c.id, 1);
    Parts().MoveWindowAreas(-c.moveWindow);
    CSpriteLayer* balloon = Balloon();
    EXPECT_EQ(balloon->IsVisible(), 1) << c.what;
    EXPECT_EQ(balloon->GetAlpha(), 255) << c.what;
    EXPECT_EQ(balloon->GetPosition().x, c.at.x) << c.what;
    EXPECT_EQ(balloon->GetPosition().y, c.at.y) << c.what;
    // Each pixel checked lies where no glyph cell of the text covers the pieces.
    for (const PixelCheck& pixel : c.pixels) {
      EXPECT_EQ(LayerPixel(balloon, pixel.x, pixel.y), pixel.colour) << c.what << " at " << pixel.x << "," << pixel.y;
    }
  }
}

TEST_F(MesButtonHintTest, HintsHideWhereTheyDoNotApply) {
  const struct {
    const char* what;
    int32_t id;
    bool helpOn;
    bool menuShown;
    bool hideShown;
  } cases[] = {
      {"hints switched off", kSave, false, true, true},
      {"the menu button hidden", kSave, true, false, true},
      {"no button", kNoButton, true, true, true},
      {"the window body", kWindowBody, true, true, true},
      {"a disabled press", kDisabledPress, true, true, true},
      {"the hide button hidden", kHideWindow, true, true, false},
  };
  for (const auto& c : cases) {
    bar_->ShowHint(kLoad, 1);
    ASSERT_EQ(Balloon()->IsVisible(), 1) << c.what;
    SetConfigInt("/Config/MesHelp/Enable", c.helpOn ? 1 : 0);
    Parts().buttons[kMenu]->SetVisible(c.menuShown ? 1 : 0);
    Parts().buttons[kHideWindow]->SetVisible(c.hideShown ? 1 : 0);
    bar_->ShowHint(c.id, 1);
    EXPECT_EQ(Balloon()->IsVisible(), 0) << c.what;
    EXPECT_EQ(LayerPixel(Balloon(), 0, 0), 0u) << c.what << ": the picture is cleared";
    SetConfigInt("/Config/MesHelp/Enable", 1);
    Parts().buttons[kMenu]->SetVisible(1);
    Parts().buttons[kHideWindow]->SetVisible(1);
  }
  // Look 0 only marks the balloon shown.
  bar_->ShowHint(kLoad, 0);
  EXPECT_EQ(Balloon()->IsVisible(), 1);
}

TEST_F(MesButtonHintTest, HoverShowsTheHintAndTheHintOffAreaHidesIt) {
  const platform::Point onSave = {kRowX + 10, kRowY + 10};
  Script({InputFrame::At(onSave)});
  bar_->PumpFrame();
  bar_->TrackHover(false);
  EXPECT_EQ(bar_->GetHoveredId(), kSave);
  EXPECT_EQ(Balloon()->IsVisible(), 1);
  EXPECT_EQ(Balloon()->GetPosition().x, 613 - 90 - 30);
  Script({InputFrame::At({10, 10})});
  bar_->PumpFrame();
  bar_->TrackHover(false);
  EXPECT_EQ(bar_->GetHoveredId(), kNoButton);
  EXPECT_EQ(Balloon()->IsVisible(), 0);
}

TEST_F(MesButtonHintTest, TheTextStaysInItsStripAndTheBalloonInItsSprite) {
  // Through the bar: the text is drawn in white into the strip and laid on the balloon; the page
  // outside the strip is untouched, the strip cleared around the text.
  page_->FillRect(0, 0, 1280, 720, kPageMark, 1);
  bar_->ShowHint(kSceneSkip, 1);  // two lines: 14 and 12 characters
  const hint_balloon::InnerSize inner = {14 * 18, 16 + 18};
  int white = 0;
  for (int32_t y = 640; y < 720; ++y) {
    for (int32_t x = 0; x < 1280; x += 3) {
      const uint32_t pixel = LayerPixel(page_, x, y);
      if (y < 660) {
        ASSERT_EQ(pixel, kPageMark) << x << "," << y;
      } else if (x >= inner.width || y >= 660 + inner.height) {
        ASSERT_EQ(pixel, 0u) << x << "," << y;
      } else if (pixel != 0) {
        ASSERT_EQ(pixel & 0xFFFFFF, 0xFFFFFFu) << x << "," << y;
        ++white;
      }
    }
  }
  EXPECT_GT(white, 20) << "the hint's glyphs";
  int laid = 0;
  for (int32_t y = 30; y < 30 + inner.height; ++y) {
    for (int32_t x = 30; x < 30 + inner.width; ++x) laid += (LayerPixel(Balloon(), x, y) & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(laid, 20) << "the glyphs laid on the balloon";

  // Directly: a text far longer and taller than the strip, and a balloon far larger than the
  // sprite's cleared part, on layers with room around them.
  std::unique_ptr<CSpriteLayer> tall(CreateSpriteLayer(0));
  ASSERT_EQ(tall->Create(0, 0, 1400, 800, CSprite::kNoPriority), 1);
  tall->FillRect(0, 0, 1400, 800, kPageMark, 1);
  std::string text;
  for (int line = 0; line < 6; ++line) text += std::string(200, 'W') + "\n";
  ASSERT_NE(Parts().hintFont, nullptr);
  hint_balloon::DrawText(*Parts().hintFont, *tall, text);
  for (int32_t y = 0; y < 800; y += 2) {
    for (int32_t x = 0; x < 1400; x += 2) {
      const bool inStrip = x < 1280 && y >= 660 && y < 720;
      if (!inStrip) {
        ASSERT_EQ(LayerPixel(tall.get(), x, y), kPageMark) << x << "," << y;
      }
    }
  }
  std::unique_ptr<CSpriteLayer> roomy(CreateSpriteLayer(0));
  ASSERT_EQ(roomy->Create(0, 0, 700, 300, CSprite::kNoPriority), 1);
  const hint_balloon::InnerSize huge = hint_balloon::Measure(text);
  hint_balloon::Build(*roomy, *Parts().sheet, huge, hint_balloon::Place({kSave, 0, 400, 40, 430}, huge, false));
  for (int32_t y = 0; y < 300; y += 2) {
    for (int32_t x = 0; x < 700; x += 2) {
      if (x >= 512 || y >= 120) {
        ASSERT_EQ(LayerPixel(roomy.get(), x, y), 0u) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(LayerPixel(roomy.get(), 511, 0), Colour(kTopRight));
}

TEST_F(MesButtonHintTest, TheNotebookBlinksUnderItsHintUntilASkipInput) {
  std::vector<InputFrame> ctrlLater(40);
  for (size_t i = 30; i < ctrlLater.size(); ++i) ctrlLater[i] = InputFrame({0x1D});
  const struct {
    const char* what;
    std::vector<InputFrame> frames;
    std::vector<ItemState> states;  // button 11's pictures one after the other, the last one kept
    uint32_t atLeastMs;
    uint32_t belowMs;
  } cases[] = {
      // Five rounds, each a turn of the pump and 400 ms.
      {"five rounds",
       std::vector<InputFrame>(200),
       {kOn, ItemState::kNormal, kOn, ItemState::kNormal, kOn, ItemState::kNormal},
       2000,
       2000 + 6 * kFrameMs},
      // Ctrl ends the second round's wait, and the third round does not start.
      {"Ctrl cuts it short", ctrlLater, {kOn, ItemState::kNormal}, 400, 800},
  };
  for (const auto& c : cases) {
    bar_->DrawButton(kNotebook, ItemState::kOff);
    std::vector<uint32_t> seen;
    const auto see = [&seen](uint32_t pixel) {
      if (seen.empty() || seen.back() != pixel) seen.push_back(pixel);
    };
    bool balloonStayed = true;
    onPump_ = [&] {
      if (ButtonPixel(kNotebook) != RegionColour(kNotebook, ColumnOf(ItemState::kOff))) see(ButtonPixel(kNotebook));
      balloonStayed = balloonStayed && Balloon()->IsVisible() == 1;
    };
    Script(c.frames);
    const uint32_t start = now_;
    bar_->ShowNotebookHint();
    onPump_ = nullptr;
    see(ButtonPixel(kNotebook));
    std::vector<uint32_t> expected;
    for (ItemState state : c.states) expected.push_back(RegionColour(kNotebook, ColumnOf(state)));
    EXPECT_EQ(seen, expected) << c.what;
    EXPECT_TRUE(balloonStayed) << c.what << ": the hint stays up while the button blinks";
    EXPECT_EQ(Balloon()->IsVisible(), 0) << c.what << ": and goes after";
    EXPECT_GE(now_ - start, c.atLeastMs) << c.what;
    EXPECT_LT(now_ - start, c.belowMs) << c.what;
  }
}

}  // namespace
