/*
 * Checks with GoogleTest how a CSpriteLayer creates and exposes its layer, draws itself onto
 * another one, and plays pattern, cross-fade and linked-scroll steps. The animation tests share
 * one path: build a sprite, fill its layer with pixels that identify their position, queue a step,
 * call Start, then call Update once per tick and compare pixels. A step of duration n gives n - 1
 * intermediate frames, and update n ends it. Expected pixels come from the small models here or
 * from the rule functions, not from the sprite's own results. PatternArchive supplies the pattern
 * files from memory and records which were opened and which messages were shown, so it has to be
 * set up before a pattern is loaded.
 */
#include "graphics/sprite_layer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "layer_test_layers.h"
#include "pattern_archive.h"

namespace {

using namespace patterntest;

// Returns the four edges as one vector, so that a single EXPECT_EQ compares them all and prints
// them on failure.
std::vector<int32_t> RectOf(CSprite& sprite) {
  const platform::Rect* r = sprite.GetRect();
  return {r->left, r->top, r->right, r->bottom};
}

// Starts the queue as the animation task does.
void Start(CSprite& sprite) {
  sprite.SetStepIndex(0);
  sprite.NextStep(0);
}

// Uses EXPECT_EQ because the ASSERT macros return without a value, which does not compile in a
// function that returns a pointer. A failed Create is therefore reported, but the caller still
// receives the sprite.
std::unique_ptr<CSpriteLayer> MakeSprite(int32_t width, int32_t height, int32_t x = 0, int32_t y = 0) {
  auto sprite = std::make_unique<CSpriteLayer>();
  EXPECT_EQ(sprite->Create(x, y, width, height, CSprite::kNoPriority), 1);
  return sprite;
}

uint32_t AlphaOf(ILayer& layer, int32_t x, int32_t y) { return Get(layer, x, y) >> 24; }

// --- The layer ---

TEST(SpriteLayerTest, CreateMakesALayerOfTheSpritesTypeAndKeepsTheOldOneOnFailure) {
  // Pairs a layer type with whether a sprite of that type is expected to hand out a device
  // context.
  struct Case {
    int type;
    bool hasDc;
  };
  for (const Case& c : {Case{ILayer::kDib, false}, Case{ILayer::kDibDc, true}}) {
    CSpriteLayer sprite(c.type);
    ASSERT_EQ(sprite.Create(3, 4, 5, 6, CSprite::kNoPriority), 1) << c.type;
    ASSERT_NE(sprite.GetLayer(), nullptr);
    EXPECT_EQ(sprite.GetLayer()->GetType(), c.type);
    EXPECT_EQ(sprite.GetLayerType(), c.type);
    EXPECT_EQ(sprite.GetDC() != nullptr, c.hasDc) << c.type;
    // The right and bottom edges are exclusive: left 3 plus width 5 gives 8, top 4 plus height 6
    // gives 10.
    EXPECT_EQ(RectOf(sprite), (std::vector<int32_t>{3, 4, 8, 10}));
    EXPECT_EQ(sprite.GetLayer()->GetWidth(), 5);
    EXPECT_EQ(sprite.GetLayer()->GetHeight(), 6);

    // The refused call passes another position and priority 7, so the checks after it show that
    // layer, rectangle and priority all stay as they were, not just the layer pointer.
    ILayer* before = sprite.GetLayer();
    EXPECT_EQ(sprite.Create(0, 0, -1, 2, 7), 0) << "a size the layer refuses";
    EXPECT_EQ(sprite.GetLayer(), before);
    EXPECT_EQ(RectOf(sprite), (std::vector<int32_t>{3, 4, 8, 10}));
    EXPECT_EQ(sprite.GetPriority(), CSprite::kNoPriority);
  }
  CSpriteLayer unknown(7);
  EXPECT_EQ(unknown.Create(0, 0, 2, 2, CSprite::kNoPriority), 0) << "a type no layer has";
  EXPECT_EQ(unknown.GetLayer(), nullptr);
}

TEST(SpriteLayerTest, TheSpriteIsALayerViewOfItsOwnedLayer) {
  CSpriteLayer sprite;
  auto* owned = new TopDownLayer(640, 480, "owned");
  // Takes the size from the attached layer: 100 + 640 = 740 and 50 + 480 = 530 in the rectangle
  // checked next.
  sprite.AttachLayer(owned, 100, 50, 9);
  EXPECT_EQ(RectOf(sprite), (std::vector<int32_t>{100, 50, 740, 530}));
  EXPECT_EQ(sprite.GetPriority(), 9u);
  EXPECT_EQ(sprite.GetLayer(), owned);

  EXPECT_EQ(sprite.GetWidth(), 640);
  EXPECT_EQ(sprite.GetHeight(), 480);
  EXPECT_EQ(sprite.GetType(), ILayer::kTexture);
  EXPECT_EQ(sprite.GetBits(), owned->GetBits());
  EXPECT_EQ(sprite.GetPitch(), owned->GetPitch());
  EXPECT_EQ(sprite.GetOffset(3, 2), owned->GetOffset(3, 2));

  // The blitter applied to the sprite works on the owned layer's pixels, under its lock.
  sprite.FillRect(638, 478, 5, 5, 0x80123456, 1);
  // The 5 x 5 fill starts at (638, 478) in a 640 x 480 layer, so clipping leaves columns 638 to
  // 639 and rows 478 to 479. This is the last pixel inside; (637, 479) lies just left of the fill
  // and must stay 0.
  EXPECT_EQ(owned->At(639, 479), 0x80123456u);
  EXPECT_EQ(owned->At(637, 479), 0u);
  // At least one lock was taken during the fill, and a held count of 0 means each was released
  // again.
  EXPECT_GT(owned->locks, 0);
  EXPECT_EQ(owned->held, 0);
  EXPECT_TRUE(owned->PaddingIntact());

  CSpriteLayer empty;
  EXPECT_EQ(empty.GetBits(), nullptr);
  empty.FillRect(0, 0, 1, 1, 0, 1);  // nothing to draw on: nothing happens
}

TEST(SpriteLayerTest, EditStepIsFilledAndCommittedToAFreshQueue) {
  auto sprite = MakeSprite(2, 2);
  // Puts a step in the queue first, so that the count of 0 after BeginEditStep proves the queue
  // was emptied.
  sprite->AddStep(CSpriteStep(3));
  CSpriteStep* step = sprite->BeginEditStep();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(sprite->GetEditStep(), step);
  EXPECT_EQ(sprite->GetStepCount(), 0) << "the old queue is emptied";
  // The edit step starts with no kind set, so only what is assigned below takes effect.
  EXPECT_EQ(step->kind, 0u);
  step->kind = CSpriteStep::kAlpha;
  step->alphaTo = 40;
  sprite->CommitEditStep();
  EXPECT_EQ(sprite->GetEditStep(), nullptr);
  ASSERT_EQ(sprite->GetStepCount(), 1);
  Start(*sprite);
  // Finishing jumps to the end state without any Update, so the alpha must be the step's target of
  // 40 at once.
  sprite->FinishSteps();
  EXPECT_EQ(sprite->GetAlpha(), 40);
}

// --- Drawing ---

TEST(SpriteLayerTest, DrawBlendsTheOverlapAtTheSpritesAlphaAndNothingElse) {
  constexpr int32_t kW = 4, kH = 3;
  // Adding 1 to x and y gives every source pixel its own colour with no zero in red or green, so a
  // picture drawn one row or column off fails the comparison.
  const auto source = [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x + 1) << 16 | uint32_t(y + 1) << 8 | 0x55u;
  };
  // An alpha of 0x7F rather than 0xFF makes the comparison also cover how blending treats a target
  // that is not opaque.
  const uint32_t background = 0x7F102030;
  struct Case {
    const char* what;
    int32_t x, y;
    int32_t alpha;
    int32_t visible;
  };
  // The target is 8 x 6 and the sprite 4 x 3. At (-2, -1) only target columns 0 to 1 and rows 0 to
  // 1 are covered; at (6, 4) only columns 6 to 7 and rows 4 to 5. The positions (8, 0) and (0, -3)
  // touch the target's edge without overlapping it, where a clip that is off by one would show.
  const Case cases[] = {
      {"inside", 2, 1, 255, 1},
      {"over the top-left corner", -2, -1, 255, 1},
      {"over the bottom-right corner", 6, 4, 255, 1},
      {"at half alpha", -1, 2, 128, 1},
      {"right of the target", 8, 0, 255, 1},
      {"above the target", 0, -3, 255, 1},
      {"hidden", 2, 1, 255, 0},
      {"alpha 0", 2, 1, 0, 1},
  };
  for (const Case& c : cases) {
    auto sprite = MakeSprite(kW, kH, c.x, c.y);
    Fill(*sprite->GetLayer(), source);
    sprite->SetVisible(c.visible);
    sprite->SetAlpha(c.alpha);
    TopDownLayer target(8, 6, "target");
    Fill(target, [&](int32_t, int32_t) { return background; });
    sprite->Draw(&target);
    for (int32_t ty = 0; ty < 6; ++ty) {
      for (int32_t tx = 0; tx < 8; ++tx) {
        // Maps the target pixel back into the sprite: with the sprite at x = -2, target column 0
        // shows source column 2.
        const int32_t sx = tx - c.x, sy = ty - c.y;
        const bool covered = sx >= 0 && sx < kW && sy >= 0 && sy < kH && c.visible && c.alpha > 0;
        const uint32_t expected =
            covered ? rule::AlphaBlendOpacity(background, source(sx, sy), uint32_t(c.alpha)) : background;
        ASSERT_EQ(target.At(tx, ty), expected) << c.what << " at " << tx << "," << ty;
      }
    }
    // Pixel comparison cannot see writes beyond the end of a row, so the padding is checked
    // separately.
    EXPECT_TRUE(target.PaddingIntact()) << c.what;
    EXPECT_EQ(target.held, 0) << c.what;
  }
}

// --- Pattern transitions ---

// A 16 x 16 picture whose pixel ranks run 0..255 row by row, with alphas of 128..255 that differ
// from pixel to pixel and colours that name the pixel.
constexpr int32_t kSide = 16;
uint32_t Rank(int32_t x, int32_t y) { return uint32_t(y * kSide + x); }
// The mask keeps 0 to 127, so the result never drops below 128. Pixel (0, 8) gives 104 and so an
// alpha of 151.
uint32_t SavedAlpha(int32_t x, int32_t y) { return 255u - uint32_t((x * 7 + y * 13) & 0x7F); }
uint32_t Colour(int32_t x, int32_t y) { return uint32_t(x) << 16 | uint32_t(y) << 8 | 0x33u; }

// Mode 1 makes the picture appear and mode 0 makes it vanish. The hardEdge argument goes into
// patternDirection, where a non-zero value switches pixels at once instead of ramping them.
CSpriteStep PatternStep(int32_t mode, int32_t hardEdge, int32_t number, int32_t ticks) {
  CSpriteStep step(ticks);
  step.kind = CSpriteStep::kPattern;
  step.patternMode = mode;
  step.patternDirection = hardEdge;
  step.patternNumber = number;
  return step;
}

// With visible 0 the sprite alpha is 0 too, which is the starting state for a picture that is
// about to appear; the pixels keep their own alphas either way.
std::unique_ptr<CSpriteLayer> RankedSprite(int32_t visible) {
  auto sprite = MakeSprite(kSide, kSide);
  Fill(*sprite->GetLayer(), [](int32_t x, int32_t y) { return SavedAlpha(x, y) << 24 | Colour(x, y); });
  sprite->SetVisible(visible);
  sprite->SetAlpha(visible ? 255 : 0);
  return sprite;
}

// The alpha of a pixel of rank p and saved alpha s once the threshold has reached pos.
uint32_t TransitionAlpha(int32_t mode, int32_t hard, uint32_t pos, uint32_t p, uint32_t s) {
  // A rank equal to the threshold counts as not reached. With a hard edge, rank 255 is therefore
  // still unchanged at the top threshold of 255, and only the ending tick settles it.
  if (p >= pos) return mode ? 0 : s;  // not reached yet
  if (hard) return mode ? s : 0;
  // The ramp moves one alpha unit per unit of threshold and stops at the saved alpha. With s =
  // 200, p = 10 and pos = 60 it is 50, so an appearing pixel has alpha 50 and a vanishing one 150.
  const uint32_t ramp = std::min(s, pos - p);
  return mode ? ramp : s - ramp;
}

TEST(SpriteLayerTest, PatternTransitionsFollowTheThresholdOfEachTick) {
  PatternArchive archive({{"01.bin", Pattern(kSide, kSide, Rank)}});
  struct Case {
    const char* what;
    int32_t mode, hard, duration;
    std::vector<uint32_t> thresholds;  // of ticks 1 .. duration - 1
  };
  // Thresholds split a span of 255 (hard) or 512 (soft) into duration - 1 equal parts and
  // truncate: 255 / 4 = 63.75 gives 63, 127, 191, 255. The soft span is longer because the last
  // rank, 255, needs up to 255 more units to finish its ramp.
  const Case cases[] = {
      {"hard edge, vanishing, 5 ticks", 0, 1, 5, {63, 127, 191, 255}},
      {"hard edge, appearing, 5 ticks", 1, 1, 5, {63, 127, 191, 255}},
      {"hard edge, appearing, 2 ticks", 1, 1, 2, {255}},
      {"soft edge, appearing, 3 ticks", 1, 0, 3, {256, 512}},
      {"soft edge, vanishing, 3 ticks", 0, 0, 3, {256, 512}},
      {"soft edge, appearing, 5 ticks (the band moves on)", 1, 0, 5, {128, 256, 384, 512}},
      {"soft edge, vanishing, 5 ticks", 0, 0, 5, {128, 256, 384, 512}},
      {"soft edge, appearing, 9 ticks", 1, 0, 9, {64, 128, 192, 256, 320, 384, 448, 512}},
  };
  for (const Case& c : cases) {
    auto sprite = RankedSprite(c.mode ? 0 : 1);
    sprite->AddStep(PatternStep(c.mode, c.hard, 1, c.duration));
    Start(*sprite);
    // Starting the step already makes the sprite visible at full alpha, even when it began hidden.
    // From then on the transition lives in the pixel alphas alone.
    EXPECT_EQ(sprite->IsVisible(), 1) << c.what;
    EXPECT_EQ(sprite->GetAlpha(), 255) << c.what;
    for (size_t tick = 0; tick < c.thresholds.size(); ++tick) {
      sprite->Update();
      for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
          const uint32_t alpha = TransitionAlpha(c.mode, c.hard, c.thresholds[tick], Rank(x, y), SavedAlpha(x, y));
          // The colour bits are compared as well, since a transition may change nothing but the
          // alpha byte.
          ASSERT_EQ(Get(*sprite->GetLayer(), x, y), alpha << 24 | Colour(x, y))
              << c.what << ", tick " << tick + 1 << " at " << x << "," << y;
        }
      }
    }
    sprite->Update();  // the tick that ends the step
    EXPECT_FALSE(sprite->IsAnimating()) << c.what;
    EXPECT_FALSE(sprite->HasSavedAlpha()) << c.what;
    // A vanished sprite ends hidden by its visible flag, not by its pixels: the loop below expects
    // the saved alphas back in both modes, so the picture can be shown again.
    EXPECT_EQ(sprite->IsVisible(), c.mode) << c.what;
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        ASSERT_EQ(Get(*sprite->GetLayer(), x, y), SavedAlpha(x, y) << 24 | Colour(x, y)) << c.what << " restored";
      }
    }
  }
  EXPECT_TRUE(archive.shown.empty());
}

// The threshold of frame k (from 1) of a step of the given duration: a single-precision sum that
// starts at the increment and adds it once per frame, truncated.
uint32_t RunningSumThreshold(int32_t hard, int32_t duration, int32_t frame) {
  // The division is done in double and then narrowed to float. Keeping the sum in double, or
  // multiplying by the frame number, would round differently and lose the cases tested below. The
  // duration must be above 1.
  const float increment = (hard ? 255.0 : 512.0) / (duration - 1);
  float position = increment;
  for (int32_t k = 1; k < frame; ++k) position += increment;
  return static_cast<uint16_t>(static_cast<int32_t>(position));
}

TEST(SpriteLayerTest, PatternThresholdsAreARunningSingleFloatSum) {
  PatternArchive archive({{"01.bin", Pattern(kSide, kSide, Rank)}});
  // Frames on which the running sum falls below the exact span x frame / (duration - 1).
  const struct {
    int32_t mode, hard, duration, frame;
  } cases[] = {
      {0, 1, 10, 9}, {1, 1, 15, 14}, {0, 1, 26, 10}, {1, 1, 26, 15}, {0, 1, 28, 18},
      {1, 0, 13, 9}, {1, 0, 25, 12}, {0, 0, 25, 9},  {1, 0, 29, 21},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.hard ? "hard" : "soft") + " edge, duration " + std::to_string(c.duration) +
                             ", frame " + std::to_string(c.frame);
    const uint32_t threshold = RunningSumThreshold(c.hard, c.duration, c.frame);
    // Guards the table: a frame on which both methods agree would prove nothing. For a hard edge
    // of duration 10, frame 9 is exactly 255 x 9 / 9 = 255, while the running sum ends just below
    // and truncates to 254.
    ASSERT_NE(threshold, uint32_t((c.hard ? 255 : 512) * c.frame / (c.duration - 1))) << what << ": not a case";
    auto sprite = RankedSprite(c.mode ? 0 : 1);
    sprite->AddStep(PatternStep(c.mode, c.hard, 1, c.duration));
    Start(*sprite);
    for (int32_t tick = 0; tick < c.frame; ++tick) sprite->Update();
    // The frame draws every rank less than a ramp behind the threshold; those further behind
    // finished on earlier frames.
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) {
        if (Rank(x, y) + CSpriteLayer::kSoftRamp < threshold) continue;
        const uint32_t alpha = TransitionAlpha(c.mode, c.hard, threshold, Rank(x, y), SavedAlpha(x, y));
        ASSERT_EQ(AlphaOf(*sprite->GetLayer(), x, y), alpha) << what << " at " << x << "," << y;
      }
    }
  }
}

TEST(SpriteLayerTest, PixelsBehindTheSoftBandAreLeftAlone) {
  PatternArchive archive({{"01.bin", Pattern(kSide, kSide, Rank)}});
  auto sprite = RankedSprite(0);
  sprite->AddStep(PatternStep(1, 0, 1, 5));  // thresholds 128, 256, 384, 512; band 384 wide
  Start(*sprite);
  EXPECT_EQ(sprite->GetBandStep(), 128);
  EXPECT_EQ(sprite->GetBandWidth(), 384);
  // Three updates bring the threshold to 384, so the next one is the step to 512. The alpha of 1
  // planted below is a marker: it survives only where that update does not write.
  for (int tick = 0; tick < 3; ++tick) sprite->Update();
  // At 512 the band starts at 128: ranks below it finished on an earlier tick.
  Set(*sprite->GetLayer(), 0, 7, 0x01000000u | Colour(0, 7));  // rank 112
  Set(*sprite->GetLayer(), 0, 8, 0x01000000u | Colour(0, 8));  // rank 128
  sprite->Update();
  // Rank 112 lies below the band and keeps the marker. Rank 128 is the band's first rank and is
  // redrawn; it is 384 units behind the threshold, so it gets its full saved alpha.
  EXPECT_EQ(AlphaOf(*sprite->GetLayer(), 0, 7), 1u);
  EXPECT_EQ(AlphaOf(*sprite->GetLayer(), 0, 8), SavedAlpha(0, 8));
}

TEST(SpriteLayerTest, PatternStepsOfAnyLengthEnd) {
  PatternArchive archive({{"01.bin", Pattern(kSide, kSide, Rank)}});
  struct Case {
    const char* what;
    int32_t mode, hard, duration;
  };
  // These durations strain the increment. One tick leaves no intermediate frame and would make
  // duration - 1 zero as a divisor; the long ones give an increment below 1, such as 512 / 1000 =
  // 0.512.
  const Case cases[] = {
      {"one tick, appearing", 1, 0, 1},
      {"one tick, vanishing", 0, 1, 1},
      {"soft, longer than the ramp has units", 1, 0, 1001},
      {"soft vanishing, very long", 0, 0, 3000},
      {"hard, longer than 255 ticks", 1, 1, 700},
  };
  for (const Case& c : cases) {
    auto sprite = RankedSprite(c.mode ? 0 : 1);
    sprite->AddStep(PatternStep(c.mode, c.hard, 1, c.duration));
    Start(*sprite);
    if (c.duration > 1) {
      // The band step is a whole number and must not fall to 0 when the increment is a fraction.
      EXPECT_GE(sprite->GetBandStep(), 1) << c.what;
    }
    for (int32_t tick = 1; tick < c.duration; ++tick) sprite->Update();
    if (c.duration > 1) {
      // The last frame before the end has the threshold at the top of its range.
      const uint32_t top = c.hard ? 255 : 512;
      for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
          ASSERT_EQ(AlphaOf(*sprite->GetLayer(), x, y),
                    TransitionAlpha(c.mode, c.hard, top, Rank(x, y), SavedAlpha(x, y)))
              << c.what << " at " << x << "," << y;
        }
      }
    }
    // After duration - 1 updates the step is still running; just one more ends it, however long
    // the step was.
    EXPECT_TRUE(sprite->IsAnimating()) << c.what;
    sprite->Update();
    EXPECT_FALSE(sprite->IsAnimating()) << c.what;
    EXPECT_EQ(sprite->IsVisible(), c.mode) << c.what;
    for (int32_t y = 0; y < kSide; ++y) {
      for (int32_t x = 0; x < kSide; ++x) ASSERT_EQ(AlphaOf(*sprite->GetLayer(), x, y), SavedAlpha(x, y)) << c.what;
    }
  }
}

TEST(SpriteLayerTest, TransitionsChangeOnlyTheLogicalScreensPartOfALargerPicture) {
  // Every rank is 0, so the single frame of this two-tick step, with its threshold of 255, reaches
  // every pixel that the pattern covers.
  PatternArchive archive({{"01.bin", Bytes(kPatternSize, '\0')}});
  auto sprite = MakeSprite(kScreenWidth + 2, kScreenHeight + 1);
  Fill(*sprite->GetLayer(), [](int32_t, int32_t) { return 0xC0000000u; });
  sprite->SetVisible(1);
  sprite->AddStep(PatternStep(0, 1, 1, 2));
  Start(*sprite);
  sprite->Update();
  ILayer& layer = *sprite->GetLayer();
  // The sprite is two columns wider and one row taller than the screen. The two screen corners
  // must be cleared, while pixels in the extra columns and row keep their alpha of 0xC0.
  EXPECT_EQ(AlphaOf(layer, 0, 0), 0u);
  EXPECT_EQ(AlphaOf(layer, kScreenWidth - 1, kScreenHeight - 1), 0u);
  EXPECT_EQ(AlphaOf(layer, kScreenWidth, 0), 0xC0u);
  EXPECT_EQ(AlphaOf(layer, kScreenWidth + 1, kScreenHeight - 1), 0xC0u);
  EXPECT_EQ(AlphaOf(layer, 0, kScreenHeight), 0xC0u);
}

TEST(SpriteLayerTest, PatternFilesAreCheckedBeforeUse) {
  // Ten surplus bytes follow a whole pattern; the file is accepted, and the size check below shows
  // they are not kept.
  Bytes longer = Pattern(1, 1, [](int32_t, int32_t) { return 0x42; }) + Bytes(10, '\x7F');
  PatternArchive archive({{"01.bin", Pattern(1, 1, [](int32_t, int32_t) { return 0x11; })},
                          {"02.bin", Bytes(kPatternSize - 1, '\x22')},
                          {"03.bin", longer},
                          {"04.bin", Bytes()},
                          {"123.bin", Pattern(1, 1, [](int32_t, int32_t) { return 0x33; })}});
  struct Case {
    const char* what;
    int32_t number;
    const char* opened;  // null: the archive is not asked
    bool refused;
    int32_t loaded;  // the pattern in memory afterwards
    uint8_t first;   // its first byte
  };
  // The order matters, because one sprite runs through all rows and each expects the pattern left
  // by the row before. A refused file leaves that pattern in place: number 2 fails and 1 stays
  // loaded. File names pad the number to two digits, so 1 becomes 01.bin and 123 stays as it is.
  const Case cases[] = {
      {"a whole pattern", 1, "01.bin", false, 1, 0x11},
      {"the same number again", 1, nullptr, false, 1, 0x11},
      {"one byte short", 2, "02.bin", true, 1, 0x11},
      {"longer: the screen's bytes are used", 3, "03.bin", false, 3, 0x42},
      {"empty", 4, "04.bin", true, 3, 0x42},
      {"missing", 7, "07.bin", true, 3, 0x42},
      {"three digits", 123, "123.bin", false, 123, 0x33},
  };
  auto sprite = MakeSprite(2, 2);
  for (const Case& c : cases) {
    // Both records are cleared so that the checks below count only this case's load.
    archive.Get().opened.clear();
    archive.shown.clear();
    sprite->LoadPattern(c.number);
    EXPECT_EQ(archive.Get().opened, c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{})
        << c.what;
    ASSERT_EQ(archive.shown.size(), c.refused ? 1u : 0u) << c.what;
    if (c.refused) {
      EXPECT_NE(archive.shown[0].find(c.opened), std::string::npos) << c.what << ": " << archive.shown[0];
    }
    EXPECT_EQ(sprite->GetLoadedPattern(), c.loaded) << c.what;
    ASSERT_EQ(sprite->GetPatternBytes().size(), kPatternSize) << c.what;
    EXPECT_EQ(sprite->GetPatternBytes()[0], c.first) << c.what;
  }
}

TEST(SpriteLayerTest, ATransitionWithoutAPatternChangesNothingUntilItsEnd) {
  PatternArchive archive({{"02.bin", Bytes(100, '\0')}});
  struct Case {
    const char* what;
    int32_t number;
  };
  for (const Case& c : {Case{"missing file", 1}, Case{"short file", 2}}) {
    archive.shown.clear();
    auto sprite = RankedSprite(1);
    sprite->AddStep(PatternStep(0, 1, c.number, 3));
    Start(*sprite);
    // The message appears when the step starts, before any Update, and comes once. The loaded
    // number stays -1, meaning that no pattern is in memory.
    EXPECT_EQ(archive.shown.size(), 1u) << c.what;
    EXPECT_EQ(sprite->GetLoadedPattern(), -1) << c.what;
    for (int tick = 0; tick < 2; ++tick) {
      sprite->Update();
      EXPECT_EQ(AlphaOf(*sprite->GetLayer(), 0, 0), SavedAlpha(0, 0)) << c.what;
      EXPECT_EQ(AlphaOf(*sprite->GetLayer(), 15, 15), SavedAlpha(15, 15)) << c.what;
    }
    // The third update ends the step on time although no frame changed a pixel, so a missing
    // pattern cannot stall the queue.
    sprite->Update();
    EXPECT_EQ(sprite->IsVisible(), 0) << c.what << ": hidden at the end";
    EXPECT_FALSE(sprite->IsAnimating()) << c.what;
  }
}

// --- Cross-fades ---

TEST(SpriteLayerTest, CrossFadeMixesTheOtherPictureOverTheStartingOneInsideTheRectangle) {
  const auto mine = [](int32_t x, int32_t y) {
    return 0xF0000000u | uint32_t(x * 40) << 16 | uint32_t(y * 90) << 8 | 0x10u;
  };
  // An alpha of 0x30 against 0xF0 in the other picture makes the mix depend on both alphas as well
  // as on the level.
  const auto theirs = [](int32_t x, int32_t y) {
    return 0x30000000u | 0x00C0u << 16 | uint32_t(x * 20) << 8 | uint32_t(y * 70);
  };
  struct Case {
    const char* what;
    uint8_t from, to;
    int32_t duration;
    std::vector<uint32_t> levels;  // of ticks 1 .. duration - 1
    bool reversed = false;         // played backwards
  };
  // Levels move evenly from one end to the other: 255 / 3 = 85 per tick upwards, and (255 - 51) /
  // 4 = 51 per tick downwards. Played backwards, the first fade starts from 255 and gives 170,
  // then 85.
  const Case cases[] = {
      {"0 to 255 in 3 ticks", 0, 255, 3, {85, 170}},
      {"255 down to 51 in 4 ticks", 255, 51, 4, {204, 153, 102}},
      {"one tick", 0, 255, 1, {}},
      {"0 to 255 in 3 ticks, played backwards", 0, 255, 3, {170, 85}, true},
  };
  const platform::Rect rect{1, 0, 3, 2};  // columns 1 and 2
  for (const Case& c : cases) {
    auto sprite = MakeSprite(4, 2);
    auto other = MakeSprite(4, 2);
    Fill(*sprite->GetLayer(), mine);
    Fill(*other->GetLayer(), theirs);
    sprite->SetVisible(1);
    CSpriteStep step(c.duration);
    step.kind = CSpriteStep::kCrossFade;
    step.crossFadeSprite = other.get();
    step.crossFadeFrom = c.from;
    step.crossFadeTo = c.to;
    step.crossFadeRect = rect;
    sprite->AddStep(step);
    Start(*sprite);
    // Reversal comes after the start and before the first update, so every frame of the fade runs
    // backwards.
    if (c.reversed) sprite->OnStepReverse();
    EXPECT_TRUE(sprite->HasSavedCopy()) << c.what;
    for (size_t tick = 0; tick < c.levels.size(); ++tick) {
      sprite->Update();
      const uint32_t k = c.levels[tick];
      for (int32_t y = 0; y < 2; ++y) {
        for (int32_t x = 0; x < 4; ++x) {
          // Both inputs are the original pictures on every tick. A fade that mixed over its own
          // previous frame would drift from these values, which is why the sprite has to hold a
          // saved copy while it runs.
          const uint32_t a = mine(x, y), b = theirs(x, y);
          const bool inside = x >= rect.left && x < rect.right;
          const uint32_t expected =
              inside ? rule::MixPixel(k, b, a, rule::T(k, rule::A(b)) + rule::T(255 - k, rule::A(a))) : a;
          ASSERT_EQ(Get(*sprite->GetLayer(), x, y), expected)
              << c.what << ", tick " << tick + 1 << " at " << x << "," << y;
        }
      }
    }
    sprite->Update();
    EXPECT_FALSE(sprite->IsAnimating()) << c.what;
    EXPECT_FALSE(sprite->HasSavedCopy()) << c.what;
    for (int32_t y = 0; y < 2; ++y) {
      for (int32_t x = 0; x < 4; ++x) {
        const bool inside = x >= rect.left && x < rect.right;
        // Inside the rectangle the step ends on the other picture itself, whatever the last level
        // was. This holds for the fade that goes down to 51 and for the one played backwards too.
        ASSERT_EQ(Get(*sprite->GetLayer(), x, y), inside ? theirs(x, y) : mine(x, y)) << c.what << " at the end";
      }
    }
  }
}

// --- Linked-sprite scroll ---

TEST(SpriteLayerTest, LinkedScrollRotatesRowsThroughTheScratchSprite) {
  struct Case {
    int32_t scroll;
    std::vector<uint32_t> rows;  // which original row each row shows after one tick
  };
  // Row y shows original row (y + scroll) modulo 4: a scroll of 1 moves the picture up and brings
  // row 0 back in at the bottom, and -1 moves it down.
  const Case cases[] = {{1, {1, 2, 3, 0}}, {-1, {3, 0, 1, 2}}, {2, {2, 3, 0, 1}}, {0, {0, 1, 2, 3}}};
  for (const Case& c : cases) {
    auto sprite = MakeSprite(2, 4);
    auto scratch = MakeSprite(2, 4);
    // Stores the row in the green byte and the column in the blue byte, so each pixel tells where
    // it came from and a sideways shift would show as well.
    Fill(*sprite->GetLayer(), [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(y) << 8 | uint32_t(x); });
    sprite->SetVisible(1);
    CSpriteStep step(3);
    step.kind = CSpriteStep::kLink;
    step.linkSprite = scratch.get();
    step.linkValue = c.scroll;
    sprite->AddStep(step);
    Start(*sprite);
    sprite->Update();
    for (int32_t y = 0; y < 4; ++y) {
      for (int32_t x = 0; x < 2; ++x) {
        EXPECT_EQ(Get(*sprite->GetLayer(), x, y), 0xFF000000u | c.rows[y] << 8 | uint32_t(x))
            << "scroll " << c.scroll << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
