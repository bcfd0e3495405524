// The extras screens' frame: the font they share, which section may be entered, the scene
// replay's completion, the percentage in large digits and the help line.
#include "screens/extras/omake_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/glyph_font.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/cg_table.h"
#include "script/script_flags.h"
#include "support/counting_screen_host.h"
#include "support/screen_fixture.h"

namespace {

// Makes Font callable from the tests and inherits the base's constructors, so a screen is built
// straight from a ScreenContext. It overrides nothing: what the tests see is the base's own
// behaviour.
class ExtrasScreen final : public IOmakeParts {
 public:
  using IOmakeParts::Font;
  using IOmakeParts::IOmakeParts;
};

class OmakePartsTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Start({{"start.mes", "end\n"}});
    // SetFlag indexes this vector without a check and the tests write up to flag 3109, so it has
    // to be long enough before a test body runs.
    document_->GetFlags().byteFlags.resize(3200);
  }
  void TearDown() override {
    // The running mode is set through a free function and outlives the fixture, so a value left by
    // one test would be seen by the next.
    extras_mode::SetCurrent(omake_parts::kNoMode);
    ScreenFixture::TearDown();
  }

  // Each call gives a separate screen, but all of them ask the fixture's one host_, so its
  // fontsAsked counts the requests of every screen together.
  std::unique_ptr<ExtrasScreen> MakeScreen() {
    ScreenContext context = MakeScreenContext();
    context.host = &host_;
    return std::make_unique<ExtrasScreen>(context);
  }
  // A layer of the size filled with one colour.
  static std::unique_ptr<CSpriteLayer> Filled(int32_t width, int32_t height, uint32_t colour) {
    std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
    // EXPECT rather than ASSERT, because a fatal gtest assertion can only stand in a function that
    // returns void.
    EXPECT_EQ(layer->Create(0, 0, width, height, CSprite::kNoPriority), 1);
    layer->FillRect(0, 0, width, height, colour, 1);
    return layer;
  }
  void SetFlag(int32_t n, uint8_t value) { document_->GetFlags().byteFlags[static_cast<size_t>(n)] = value; }

  CountingScreenHost host_;
};

// Follows the number of holders: gallery and replay share one font, which must last until both
// have let go. fontsAsked rises only when a font has to be built anew, so it tells a shared font
// from a rebuilt one.
TEST_F(OmakePartsTest, TheFontIsBuiltOnceSharedAndFreedByItsLastHolder) {
  std::unique_ptr<ExtrasScreen> gallery = MakeScreen();
  std::unique_ptr<ExtrasScreen> replay = MakeScreen();
  ASSERT_EQ(gallery->CreateParts(), 1);
  ASSERT_EQ(replay->CreateParts(), 1);
  // Had this repeat taken a second hold, the single ReleaseParts below would not be enough to let
  // gallery go.
  EXPECT_EQ(gallery->CreateParts(), 1) << "a screen holds once however often it asks";
  EXPECT_EQ(host_.fontsAsked, 1u);
  ASSERT_NE(gallery->Font(), nullptr);
  EXPECT_EQ(replay->Font(), gallery->Font());
  EXPECT_EQ(gallery->Font()->GetCellWidth(), omake_parts::kFontCell);

  gallery->ReleaseParts();
  EXPECT_EQ(gallery->Font(), nullptr);
  EXPECT_NE(replay->Font(), nullptr) << "the screen opened over the other keeps the font";
  replay->ReleaseParts();
  replay->ReleaseParts();  // a second let-go counts nothing

  std::unique_ptr<ExtrasScreen> music = MakeScreen();
  ASSERT_EQ(music->CreateParts(), 1);
  EXPECT_EQ(host_.fontsAsked, 2u) << "freed by the last holder, built again by the next";
  // No ReleaseParts comes first, so the destructor has to give the hold back. Otherwise gallery
  // would find the font still there and fontsAsked would stay at 2.
  music.reset();  // destroyed while holding
  ASSERT_EQ(gallery->CreateParts(), 1);
  EXPECT_EQ(host_.fontsAsked, 3u);
}

TEST_F(OmakePartsTest, AFontThatCannotBeMadeIsTriedAgainByTheNextScreen) {
  for (const CountingScreenHost::Fonts failure :
       {CountingScreenHost::Fonts::kRefused, CountingScreenHost::Fonts::kFailing}) {
    // Set back for each kind of failure, so that the 2 expected below is one failed request by
    // first and one successful request by second.
    host_.fontsAsked = 0;
    host_.fonts = failure;
    std::unique_ptr<ExtrasScreen> first = MakeScreen();
    EXPECT_EQ(first->CreateParts(), 0);
    EXPECT_EQ(first->Font(), nullptr);
    // first is still alive when second asks, so its failed attempt must not pass for a font
    // already built. Both screens go at the end of the pass, which leaves no font to spare the
    // next pass its request.
    host_.fonts = CountingScreenHost::Fonts::kMade;
    std::unique_ptr<ExtrasScreen> second = MakeScreen();
    EXPECT_EQ(second->CreateParts(), 1);
    EXPECT_NE(second->Font(), nullptr);
    EXPECT_EQ(host_.fontsAsked, 2u);
  }
}

// With these two flags set, modes 0 and 2 are open and mode 1 is shut. A running mode also shuts
// itself: mode 0 in the second case, mode 2 in the last. The third case equals the first because
// mode 1 is shut already, and 3 and -1, outside the three sections, are available whatever runs.
TEST_F(OmakePartsTest, ASectionMayBeEnteredWhenOpenAndNotRunning) {
  std::unique_ptr<ExtrasScreen> screen = MakeScreen();
  SetFlag(3002, 1);
  SetFlag(3004, 1);
  struct Case {
    int32_t running;
    std::vector<bool> available;  // modes 0, 1, 2, then 3 and -1
  } const cases[] = {
      {omake_parts::kNoMode, {true, false, true, true, true}},
      {omake_parts::kCGGallery, {false, false, true, true, true}},
      {omake_parts::kSceneReplay, {true, false, true, true, true}},
      {omake_parts::kMusicRoom, {true, false, false, true, true}},
  };
  // One screen answers all the cases, so the running mode has to be read at each call and not kept
  // from construction.
  for (const Case& c : cases) {
    extras_mode::SetCurrent(c.running);
    std::vector<bool> available;
    for (int32_t mode : {0, 1, 2, 3, -1}) available.push_back(screen->IsModeAvailable(mode));
    EXPECT_EQ(available, c.available) << "running " << c.running;
  }
}

TEST_F(OmakePartsTest, SceneCompletionIsTheShareSeenTruncated) {
  std::unique_ptr<ExtrasScreen> screen = MakeScreen();
  // 100 * seen / 8 rounded down: 3 of 8 is 37.5 and gives 37, 7 of 8 is 87.5 and gives 87.
  const int32_t expected[] = {0, 12, 25, 37, 50, 62, 75, 87, 100};
  // Each pass writes all eight flags, 3101 to 3108, so nothing is left from the pass before; with
  // seen at 3, flags 3106 to 3108 are set.
  for (int32_t seen = 0; seen <= 8; ++seen) {
    // The last scenes seen first, so that no particular flag decides.
    for (int32_t n = 0; n < 8; ++n) SetFlag(3101 + n, n >= 8 - seen ? 1 : 0);
    EXPECT_EQ(screen->GetSceneCompletion(), expected[seen]) << seen << " seen";
  }
  // The flag just past the eighth scene, set alone: a range one too long would give more than 0.
  SetFlag(3109, 1);
  for (int32_t n = 0; n < 8; ++n) SetFlag(3101 + n, 0);
  EXPECT_EQ(screen->GetSceneCompletion(), 0) << "only the eight scenes count";
}

TEST(OmakeCGCompletion, TheShareOfEveryCGSeenTruncatedButNeverNothingForSomething) {
  CScriptFlags flags;
  flags.byteFlags.assign(3400, 0);
  EXPECT_EQ(IOmakeParts::GetCGCompletion(flags), 0);
  // CGs are numbered from 0, so 260 is the last of the 261 and a count that stops one short would
  // miss it.
  cg_table::SetSeen(flags, 260);
  EXPECT_EQ(IOmakeParts::GetCGCompletion(flags), 1) << "1 of 261 is 0.38%";
  // Numbers 0 to 130 are 131 CGs, and 260 from above makes 132: 50.57% is cut to 50.
  for (uint32_t n = 0; n < 131; ++n) cg_table::SetSeen(flags, n);
  EXPECT_EQ(IOmakeParts::GetCGCompletion(flags), 50) << "132 of 261";
  // Marks 0 to 130 a second time, which must not count twice; with 260 still set, all 261 are
  // seen.
  for (uint32_t n = 0; n < 260; ++n) cg_table::SetSeen(flags, n);
  EXPECT_EQ(IOmakeParts::GetCGCompletion(flags), 100);
}

TEST_F(OmakePartsTest, APercentageIsDrawnInTheSheetsDigitsRightToLeft) {
  constexpr uint32_t kBackground = 0xFF101010;
  constexpr uint32_t kPercentSign = 0xFFEE0000;
  // Blue runs from 10 for digit 0 to 190 for digit 9 in steps of 20, so each digit has its own
  // colour, unlike the background and the percent sign.
  const auto digitColour = [](int32_t d) { return 0xFF000000u | static_cast<uint32_t>(d * 20 + 10); };
  // The sheet: each digit and the percent sign a flat colour at their places.
  std::unique_ptr<CSpriteLayer> sheet = Filled(480, 740, 0);
  for (int32_t d = 0; d < 10; ++d) sheet->FillRect(43 * d, 686, 43, 48, digitColour(d), 1);
  sheet->FillRect(430, 686, 43, 48, kPercentSign, 1);

  struct Case {
    uint32_t value;
    std::vector<int32_t> digits;  // from the left
  } const cases[] = {{0, {0}}, {7, {7}}, {42, {4, 2}}, {100, {1, 0, 0}}};
  for (const Case& c : cases) {
    // A fresh background for each value, or the digits of a longer number would still stand under
    // a shorter one. It is registered before the call because DrawPercent is given no target and
    // draws on the document's layer 0.
    document_->RegisterSpriteLayer(0, Filled(1280, 720, kBackground));
    std::unique_ptr<ExtrasScreen> screen = MakeScreen();
    screen->DrawPercent(sheet.get(), c.value);
    ILayer* background = document_->FindSpriteLayer(0);
    EXPECT_EQ(LayerPixel(background, 1169, 97), kPercentSign) << c.value;
    EXPECT_EQ(LayerPixel(background, 1169 + 42, 97 + 47), kPercentSign) << c.value;
    const auto count = static_cast<int32_t>(c.digits.size());
    for (int32_t i = 0; i < count; ++i) {
      // The last digit stands one cell left of the sign, at 1169 - 43 = 1126, and each digit
      // before it 43 further left: 100 has its digits at 1040, 1083 and 1126.
      const int32_t x = 1126 - 43 * (count - 1 - i);
      EXPECT_EQ(LayerPixel(background, x, 97), digitColour(c.digits[static_cast<size_t>(i)])) << c.value << " " << i;
      EXPECT_EQ(LayerPixel(background, x + 42, 144), digitColour(c.digits[static_cast<size_t>(i)])) << c.value;
    }
    // The last column of the cell left of the first digit, where a leading zero would show. For 42
    // that is x 1082, as the 4 starts at 1083.
    EXPECT_EQ(LayerPixel(background, 1126 - 43 * count + 42, 120), kBackground) << c.value << ": one digit too many";
    EXPECT_EQ(LayerPixel(background, 1169, 96), kBackground) << c.value;
  }

  // Without a sheet nothing is drawn.
  document_->RegisterSpriteLayer(0, Filled(1280, 720, kBackground));
  MakeScreen()->DrawPercent(nullptr, 50);
  EXPECT_EQ(LayerPixel(document_->FindSpriteLayer(0), 1169, 97), kBackground);
}

TEST_F(OmakePartsTest, TheHelpLineIsClearedAndItsTextAlignedToTheBoxsBottom) {
  constexpr uint32_t kMarker = 0xFF224466;
  std::unique_ptr<ExtrasScreen> screen = MakeScreen();
  ASSERT_EQ(screen->CreateParts(), 1);
  // Taller than the box's bottom at 764, so that there are rows below it in which to catch drawing
  // that spills over.
  std::unique_ptr<CSpriteLayer> target = Filled(1280, 800, kMarker);
  // 384 by 64 pixels: 24 squares of 16 to a row.
  const platform::Rect box = {782, 700, 1166, 764};  // four rows
  // Samples the middle of a 16x16 cell. The colour must be pure white, but any alpha above zero
  // will do, so a partly covered pixel still counts as a glyph.
  const auto glyphAt = [&](int32_t x, int32_t y) {
    const uint32_t pixel = LayerPixel(target.get(), x + 8, y + 8);
    return (pixel & 0xFFFFFF) == 0xFFFFFF && (pixel >> 24) != 0;
  };

  // Two lines: the third and fourth rows.
  ASSERT_TRUE(screen->DrawHelpText(platform::Sjis("■\n■"), target.get(), box));
  EXPECT_EQ(LayerPixel(target.get(), 790, 708), 0u) << "the first row cleared";
  EXPECT_EQ(LayerPixel(target.get(), 790, 724), 0u);
  EXPECT_TRUE(glyphAt(782, 732));
  EXPECT_TRUE(glyphAt(782, 748));
  // The right and bottom edges are exclusive: x 1166 and y 764 lie just outside the box and, like
  // x 781, keep the marker.
  EXPECT_EQ(LayerPixel(target.get(), 781, 740), kMarker);
  EXPECT_EQ(LayerPixel(target.get(), 1166, 740), kMarker);
  EXPECT_EQ(LayerPixel(target.get(), 900, 764), kMarker);

  // The same text again draws nothing, until the line is told its box was drawn over.
  EXPECT_FALSE(screen->DrawHelpText(platform::Sjis("■\n■"), target.get(), box));
  screen->ForgetHelpText();
  EXPECT_TRUE(screen->DrawHelpText(platform::Sjis("■\n■"), target.get(), box));

  // A line as wide as the box wraps onto a second row.
  std::string wide;
  // 25 squares need 400 pixels and the box has 384, so 24 fit and one goes to the next row.
  for (int i = 0; i < 25; ++i) wide += "■";
  ASSERT_TRUE(screen->DrawHelpText(platform::Sjis(wide), target.get(), box));
  EXPECT_TRUE(glyphAt(782 + 16 * 23, 732));
  EXPECT_TRUE(glyphAt(782, 748)) << "the 25th square passes the 384 pixels";
  // The second cell of the last row stays empty: only one square wrapped.
  EXPECT_EQ(LayerPixel(target.get(), 782 + 24, 756), 0u);

  // Nothing to say: the box cleared.
  ASSERT_TRUE(screen->DrawHelpText("", target.get(), box));
  EXPECT_FALSE(glyphAt(782, 748));
  EXPECT_EQ(LayerPixel(target.get(), 781, 740), kMarker);
}

}  // namespace
