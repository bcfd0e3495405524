/*
 * Runs fades of a cover sprite to their end on a simulated clock and checks its alpha, visibility
 * and pixels. A fade call returns only when the fade is over; meanwhile PumpMessage is called
 * repeatedly, and each call advances the clock by 16, runs the due tasks and has the fixture
 * append the cover's alpha and visible flag to two lists. The tests set the starting state, clear
 * the lists, call the fade and then read them, element 0 being the first tick.
 */
#include "graphics/fade_sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "drawing_system.h"
#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/win_app.h"
#include "frame/win_hook.h"
#include "graphics/sprite_manager.h"
#include "layer_test_layers.h"
#include "pattern_archive.h"
#include "platform/clock.h"
#include "platform/win_constants.h"
#include "platform/window_host.h"

namespace {

using namespace patterntest;

// The waiting loop's pump runs the task list once per animation tick, on a clock that moves by
// one tick per pump, and notes the cover's state after each tick.
class TickingApp : public CWinApp {
 public:
  // The clock moves before the tasks run, so each pump finds one more tick elapsed, and onTick
  // comes last, so it sees the state this tick produced.
  int PumpMessage() override {
    ++pumps;
    now += 16;
    tasks.RunDue();
    if (onTick) onTick();
    return pumps < kGiveUp ? 1 : 0;
  }
  static constexpr int kGiveUp = 1000;  // a fade that never ends fails instead of hanging
  uint32_t now = 1000;
  int pumps = 0;
  CAppTask tasks;
  std::function<void()> onTick;
};

class FadeSpriteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClockSource([this] { return app_.now; });
    GetInput()->Create(0, hooks_);
    ASSERT_NE(drawing_.Create(), nullptr);  // the cover is a texture
    ASSERT_EQ(fade_.Create(0), 1);
    fade_.SetTaskList(&app_.tasks);
    app_.onTick = [this] {
      alphas_.push_back(fade_.GetAlpha());
      visible_.push_back(fade_.IsVisible());
      if (onTick_) onTick_();
    };
  }
  // The clock source captures this fixture and the key state is kept outside it, so both are put
  // back here, or they would reach into the next test.
  void TearDown() override {
    platform::SetKeyDownNow(VK_LCONTROL, false);
    GetInput()->Destroy(hooks_);
    DestroyInput();
    platform::SetClockSource(nullptr);
  }

  // The cover as a fade finds it: covering the screen with the picture, or hidden.
  void Cover(bool covering) {
    fade_.SetVisible(covering ? 1 : 0);
    fade_.SetAlpha(covering ? 255 : 0);
  }
  void Reset() {
    app_.pumps = 0;
    alphas_.clear();
    visible_.clear();
  }
  uint32_t Pixel(int32_t x, int32_t y) { return Get(fade_, x, y); }

  CWinHookList hooks_;
  TickingApp app_;
  DrawingSystem drawing_;
  // Declared after drawing_ and app_, so destroyed before them: the cover's texture goes while the
  // drawing object exists, and the task list it was given is still there.
  CFadeSprite fade_;
  std::vector<int32_t> alphas_;   // the cover's alpha after each tick
  std::vector<int32_t> visible_;  // its visible flag after each tick
  std::function<void()> onTick_;
};

TEST_F(FadeSpriteTest, CreateCoversTheLogicalScreenOnTheDrawList) {
  CSpriteManager manager;
  // The manager is installed before the sprite is made so that the sprite joins its list, and the
  // inner scope ends the sprite while the manager can still be asked.
  SetSpriteManager(&manager);
  {
    CFadeSprite fade;
    ASSERT_EQ(fade.Create(123), 1);
    const platform::Rect* rect = fade.GetRect();
    EXPECT_EQ((std::vector<int32_t>{rect->left, rect->top, rect->right, rect->bottom}),
              (std::vector<int32_t>{0, 0, kScreenWidth, kScreenHeight}));
    EXPECT_EQ(fade.GetPriority(), CFadeSprite::kPriority);
    EXPECT_EQ(manager.GetSprites(), std::vector<CSprite*>{&fade});
  }
  EXPECT_TRUE(manager.GetSprites().empty()) << "taken off when destroyed";
  SetSpriteManager(nullptr);
}

TEST_F(FadeSpriteTest, AlphaFadesStepTheCoversAlphaTickByTick) {
  struct Case {
    const char* what;
    bool covering;  // before the fade
    std::function<void(CFadeSprite&)> fade;
    int32_t from, to;
    int32_t visibleAfter;
  };
  const Case cases[] = {
      {"fade-out to black", false, [](CFadeSprite& f) { f.FadeOut(0x000000, 30); }, 0, 255, 1},
      {"fade-in", true, [](CFadeSprite& f) { f.FadeIn(30); }, 255, 0, 0},
  };
  for (const Case& c : cases) {
    Cover(c.covering);
    Reset();
    c.fade(fade_);
    // Guards the indexing below, which reaches element 29.
    ASSERT_GE(alphas_.size(), 30u) << c.what;
    for (int32_t e = 1; e < 30; ++e) {
      // Integer division truncates towards zero in both directions: at tick 1 the fade-out gives
      // 255 * 1 / 30 = 8 and the fade-in 255 + (-255 / 30) = 247; at tick 10 they give 85 and 170.
      EXPECT_EQ(alphas_[e - 1], c.from + (c.to - c.from) * e / 30) << c.what << ", tick " << e;
      EXPECT_EQ(visible_[e - 1], 1) << c.what << ", tick " << e;
    }
    EXPECT_EQ(alphas_[29], c.to) << c.what << ": the tick that ends the step";
    EXPECT_EQ(fade_.GetAlpha(), c.to) << c.what;
    EXPECT_EQ(fade_.IsVisible(), c.visibleAfter) << c.what;
    EXPECT_EQ(app_.tasks.GetCount(), 0u) << c.what << ": the animation is unregistered";
  }
  // The fade-in ran last and hid the cover, yet the black of the fade-out before it is still in
  // the picture: fading in changes the sprite's alpha and not its pixels.
  for (int32_t y : {0, kScreenHeight - 1}) {
    for (int32_t x : {0, kScreenWidth - 1}) EXPECT_EQ(Pixel(x, y), 0xFF000000u) << "opaque black cover";
  }
}

TEST_F(FadeSpriteTest, HoldingCtrlEndsAFadeOnItsFirstTickInItsFinalState) {
  platform::SetKeyDownNow(VK_LCONTROL, true);
  Cover(false);
  Reset();
  fade_.FadeOut(0x000000, 30);
  EXPECT_EQ(app_.pumps, 1);
  EXPECT_EQ(fade_.GetAlpha(), 255);
  EXPECT_EQ(fade_.IsVisible(), 1);
  EXPECT_EQ(Pixel(5, 5), 0xFF000000u);
  EXPECT_EQ(app_.tasks.GetCount(), 0u);
}

TEST_F(FadeSpriteTest, AFadeInTheWrongStateDoesNothing) {
  struct Case {
    const char* what;
    bool covering;
    std::function<void(CFadeSprite&)> fade;
  };
  const Case cases[] = {
      {"fade-in while not covered", false, [](CFadeSprite& f) { f.FadeIn(10); }},
      {"pattern fade-in while not covered", false, [](CFadeSprite& f) { f.FadePattern(1, 10); }},
      {"fade-out while covered", true, [](CFadeSprite& f) { f.FadeOut(0x00FF0000, 10); }},
      {"pattern fade-out while covered", true, [](CFadeSprite& f) { f.FadeOutColor(0x00FF0000, 1, 10); }},
  };
  // Set once before the loop since no case may touch it; a fade-out to 0x00FF0000 that ran would
  // leave 0xFFFF0000 here.
  Set(fade_, 3, 4, 0x80445566);
  for (const Case& c : cases) {
    Cover(c.covering);
    fade_.SetAlpha(77);
    Reset();
    c.fade(fade_);
    EXPECT_EQ(app_.pumps, 0) << c.what;
    EXPECT_EQ(fade_.GetAlpha(), 77) << c.what;
    EXPECT_EQ(fade_.IsVisible(), c.covering ? 1 : 0) << c.what;
    EXPECT_EQ(Pixel(3, 4), 0x80445566u) << c.what;
  }
}

TEST_F(FadeSpriteTest, FadeOutFillsTheCoverUnlessToldToKeepItsPicture) {
  struct Case {
    const char* what;
    uint32_t colour;
    uint32_t expected;  // of a pixel that held 0x40ABCDEF
  };
  const Case cases[] = {
      {"keep the picture", CFadeSprite::kKeepPicture, 0x40ABCDEF},
      {"a colour", 0x00123456, 0xFF123456},
      {"the colour's top byte is ignored", 0x7F123456, 0xFF123456},
  };
  for (const Case& c : cases) {
    Cover(false);
    Set(fade_, 10, 20, 0x40ABCDEF);
    Reset();
    fade_.FadeOut(c.colour, 3);
    EXPECT_EQ(Pixel(10, 20), c.expected) << c.what;
    EXPECT_EQ(fade_.GetAlpha(), 255) << c.what;
    EXPECT_EQ(fade_.IsVisible(), 1) << c.what;
  }
}

TEST_F(FadeSpriteTest, PatternFadesRevealOrRemoveTheCoverAndKeepItsPicture) {
  // Ranks 0..255 over the top-left 16 x 16 pixels, 0 elsewhere; soft edges over 3 ticks have
  // the thresholds 256 and 512.
  PatternArchive archive({{"05.bin", Pattern(16, 16, [](int32_t x, int32_t y) { return y * 16 + x; })}});
  const auto rankAt = [](int32_t x, int32_t y) { return uint32_t(y * 16 + x); };
  struct Case {
    const char* what;
    bool covering;
    std::function<void(CFadeSprite&)> fade;
    uint32_t picture;                         // the cover's pixels after the fade
    std::function<uint32_t(uint32_t)> alpha;  // a pixel's alpha on the first tick, by rank
    int32_t visibleAfter;
  };
  // At the first threshold, 256, a pixel has changed by 256 minus its rank, capped at its full
  // alpha. Rank 200 has changed by 56: the fade-in leaves 0x80 - 56 = 72 and the fade-out shows
  // 56. Rank 100 is already gone in the fade-in and shows 156 in the fade-out. Ranks stop at 255,
  // so the unsigned 256 - p cannot wrap.
  const Case cases[] = {
      {"pattern fade-in", true, [](CFadeSprite& f) { f.FadePattern(5, 3); }, 0x80A0B0C0,
       [](uint32_t p) { return 0x80 - std::min(0x80u, 256 - p); }, 0},
      {"pattern fade-out to green", false, [](CFadeSprite& f) { f.FadeOutColor(0x0000FF00, 5, 3); }, 0xFF00FF00,
       [](uint32_t p) { return std::min(0xFFu, 256 - p); }, 1},
  };
  for (const Case& c : cases) {
    Fill(fade_, [](int32_t, int32_t) { return 0x80A0B0C0u; });
    Cover(c.covering);
    Reset();
    std::vector<uint32_t> firstTick;
    onTick_ = [&] {
      if (app_.pumps != 1) return;
      for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) firstTick.push_back(Pixel(x, y) >> 24);
      }
      firstTick.push_back(Pixel(kScreenWidth - 1, kScreenHeight - 1) >> 24);  // rank 0
    };
    c.fade(fade_);
    // The callback refers to firstTick, which dies at the end of this iteration, so it is removed
    // before then.
    onTick_ = nullptr;
    ASSERT_EQ(firstTick.size(), 257u) << c.what;
    for (int32_t y = 0; y < 16; ++y) {
      for (int32_t x = 0; x < 16; ++x) {
        EXPECT_EQ(firstTick[size_t(y * 16 + x)], c.alpha(rankAt(x, y))) << c.what << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(firstTick.back(), c.alpha(0)) << c.what << ", far corner";
    EXPECT_EQ(visible_[0], 1) << c.what;
    // The fade-out began with the sprite's alpha at 0, so 255 on the first tick means that the
    // pixels' own alpha carries the transition and the sprite's alpha is raised at once.
    EXPECT_EQ(alphas_[0], 255) << c.what;
    EXPECT_EQ(fade_.IsVisible(), c.visibleAfter) << c.what;
    EXPECT_EQ(fade_.GetAlpha(), 255) << c.what;
    for (int32_t y : {0, 15, kScreenHeight - 1}) {
      for (int32_t x : {0, 15, kScreenWidth - 1})
        EXPECT_EQ(Pixel(x, y), c.picture) << c.what << " at " << x << "," << y;
    }
  }
  EXPECT_TRUE(archive.shown.empty());
}

}  // namespace
