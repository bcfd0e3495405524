// The white-out's colours, alone and played by the sprite step engine on a character sprite.
#include "media/emote_white_out.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprite_step.h"
#include "media/emote_char_sprite.h"
#include "media/emote_fixture.h"

namespace {

TEST(EmoteWhiteOut, EachChannelMovesLinearlyAndTruncatesTowardZero) {
  const struct {
    uint32_t from, to;
    int32_t elapsed, duration;
    uint32_t expected;
  } cases[] = {
      {0x808080FF, 0xFFFFFFFF, 2, 4, 0xBFBFBFFF},  // 127 × 2 / 4 = 63 up, alpha stays
      {0xFFFFFFFF, 0x808080FF, 2, 4, 0xC0C0C0FF},  // -127 × 2 / 4 = -63: falls as evenly
      {0x808080FF, 0xFFFFFFFF, 1, 3, 0xAAAAAAFF},
      {0x808080FF, 0xFFFFFFFF, 4, 4, 0xFFFFFFFF},
      {0x808080FF, 0xFFFFFFFF, 0, 4, 0x808080FF},
      {0x00FF10FF, 0xFF00F000, 1, 2, 0x7F808080},  // each byte on its own, none borrowing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CEmoteWhiteOut::Interpolate(c.from, c.to, c.elapsed, c.duration), c.expected)
        << std::hex << c.from << " " << c.to << " " << std::dec << c.elapsed << "/" << c.duration;
  }
}

class EmoteWhiteOutTest : public emote_test::EmoteFixture {};

std::string Colour(uint32_t colour) {
  char text[40];
  std::snprintf(text, sizeof text, "SetColour(0x%08X, 0, 0)", colour);
  return text;
}

TEST_F(EmoteWhiteOutTest, ThroughTheStepEngineItEndsAtItsEndColour) {
  StartGame();
  const struct {
    const char* what;
    int32_t frames;
    bool behindAFade;  // queued after a fade step
    int32_t ticks;     // sprite ticks after priming; -1 finishes the queue at once
    std::vector<uint32_t> colours;
  } cases[] = {
      {"tick 2 of 4", 4, false, 2, {0x808080FF, 0x9F9F9FFF, 0xBFBFBFFF}},
      // The step engine's last tick of a step applies its end (End) in place of a last Step.
      {"played out", 4, false, 5, {0x808080FF, 0x9F9F9FFF, 0xBFBFBFFF, 0xDFDFDFFF, 0xFFFFFFFF}},
      {"one tick", 1, false, 2, {0x808080FF, 0xFFFFFFFF}},
      {"finished while waiting", 4, true, -1, {0x808080FF, 0xFFFFFFFF}},
  };
  for (const auto& c : cases) {
    CEmoteCharSprite sprite(&tasks_);
    EmoteCharParam param;
    param.files = {"ta00_h0007.psb"};
    sprite.Setup(param, device_, 0);
    CEmoteWhiteOut whiteOut(&sprite, 0x808080FF, 0xFFFFFFFF);
    if (c.behindAFade) sprite.AddStep(CSpriteStep::Fade(3, true));
    CSpriteStep step(c.frames);
    step.kind = CSpriteStep::kSubAnime;
    step.subAnime = &whiteOut;
    sprite.AddStep(step);
    const size_t mark = LogMark();
    // Primed as an animation play primes its sprites.
    sprite.SetStepIndex(0);
    sprite.NextStep(0);
    if (c.ticks < 0) {
      sprite.FinishSteps();
    } else {
      for (int32_t i = 0; i < c.ticks; ++i) sprite.Update();
    }
    std::vector<std::string> expected;
    for (uint32_t colour : c.colours) expected.push_back(Colour(colour));
    EXPECT_EQ(LogSince(mark, "SetColour"), expected) << c.what;
  }
}

}  // namespace
