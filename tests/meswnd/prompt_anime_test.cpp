#include "meswnd/prompt_anime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "platform/clock.h"
#include "ui/screen_host.h"

namespace {

constexpr int32_t kSheetWidth = CPronptAnm::kVoiceColumnX + CPronptAnm::kFrameSize;
constexpr int32_t kSheetHeight = CPronptAnm::kFrameSize * CPronptAnm::kFrameCount;

// Each frame of each look one flat colour, so a pixel of the prompt tells which frame it shows.
uint32_t FrameColour(int32_t look, int32_t frame) {
  return 0xFF000000u | static_cast<uint32_t>(look + 1) << 16 | static_cast<uint32_t>(frame + 1) << 8;
}

std::string Shown(CSprite& target) {
  ILayer* layer = target.GetLayer();
  layer->Lock();
  uint32_t corner[2];
  std::memcpy(&corner[0], layer->GetPixelAddress(0, 0), 4);
  std::memcpy(&corner[1], layer->GetPixelAddress(CPronptAnm::kFrameSize - 1, CPronptAnm::kFrameSize - 1), 4);
  layer->Unlock();
  if (corner[0] != corner[1]) return "torn";
  for (int32_t look = 0; look < 2; ++look) {
    for (int32_t frame = 0; frame < CPronptAnm::kFrameCount; ++frame) {
      if (corner[0] == FrameColour(look, frame)) {
        return "look " + std::to_string(look) + " frame " + std::to_string(frame);
      }
    }
  }
  return "nothing";
}

class PromptAnimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClockSource([this] { return now_; });
    ASSERT_EQ(sheet_.Create(0, 0, kSheetWidth, kSheetHeight, CSprite::kNoPriority), 1);
    ASSERT_EQ(target_.Create(0, 0, CPronptAnm::kFrameSize, CPronptAnm::kFrameSize, CSprite::kNoPriority), 1);
    ILayer* layer = sheet_.GetLayer();
    layer->Lock();
    for (int32_t look = 0; look < 2; ++look) {
      const int32_t columnX = look == 0 ? CPronptAnm::kVoiceColumnX : CPronptAnm::kPlainColumnX;
      for (int32_t frame = 0; frame < CPronptAnm::kFrameCount; ++frame) {
        const uint32_t colour = FrameColour(look, frame);
        for (int32_t y = 0; y < CPronptAnm::kFrameSize; ++y) {
          for (int32_t x = 0; x < CPronptAnm::kFrameSize; ++x) {
            std::memcpy(layer->GetPixelAddress(columnX + x, CPronptAnm::kColumnY + CPronptAnm::kFrameSize * frame + y),
                        &colour, 4);
          }
        }
      }
    }
    layer->Unlock();
    anime_.SetSprites(&sheet_, &target_);
  }
  void TearDown() override { platform::SetClockSource(nullptr); }

  // The prompt's queue as the window lays it: the frame step, then a jump back to it for ever.
  void QueueLoop() {
    CSpriteStep frames(CPronptAnm::kStepTicks);
    frames.kind = CSpriteStep::kSubAnime;
    frames.subAnime = &anime_;
    CSpriteStep jump(1);
    jump.kind = CSpriteStep::kJump;
    jump.jumpCondition = CSpriteStep::kJumpAlways;
    jump.jumpTarget = 0;
    target_.AddStep(frames);
    target_.AddStep(jump);
    target_.SetStepIndex(0);
    target_.NextStep(0);
  }

  uint32_t now_ = 5000;
  CSpriteLayer sheet_;
  CSpriteLayer target_;
  CPronptAnm anime_{EngineScreenHost()};
};

// The picture changes at the step's elapsed ticks 9, 19 and 29, and the next loop starts with
// Begin's frame 0 again on the tick that ends the step (the jump takes no tick of its own and the
// restarted step gets its first tick at once); each change is the next frame of the same look.
TEST_F(PromptAnimeTest, FramesChangeOnEveryTenthTickAndLoop) {
  anime_.Restart(1);
  QueueLoop();
  std::vector<std::string> changes = {"0: " + Shown(target_)};
  std::string last = Shown(target_);
  EXPECT_EQ(target_.IsVisible(), 1);
  for (int32_t tick = 1; tick <= 2 * CPronptAnm::kStepTicks; ++tick) {
    now_ += 15;
    target_.Update();
    const std::string shown = Shown(target_);
    if (shown != last) changes.push_back(std::to_string(tick) + ": " + shown);
    last = shown;
  }
  const std::vector<std::string> expected = {
      "0: look 1 frame 0",  "9: look 1 frame 1",  "19: look 1 frame 2", "29: look 1 frame 3", "39: look 1 frame 0",
      "47: look 1 frame 1", "57: look 1 frame 2", "67: look 1 frame 3", "77: look 1 frame 0",
  };
  EXPECT_EQ(changes, expected);
  EXPECT_EQ(anime_.GetLastFrameTime(), 5000u + 77 * 15);
}

// A change of look (the voice stopped or started) starts the new look's column at frame 0 on the
// next frame drawn; Begin shows the target and End hides it.
TEST_F(PromptAnimeTest, LookChangeRestartsAtTheFirstFrame) {
  anime_.Restart(0);
  anime_.Begin();
  EXPECT_EQ(Shown(target_), "look 0 frame 0");
  EXPECT_EQ(target_.IsVisible(), 1);
  anime_.Step(9, CPronptAnm::kStepTicks);
  EXPECT_EQ(Shown(target_), "look 0 frame 1");
  anime_.Step(10, CPronptAnm::kStepTicks);
  EXPECT_EQ(Shown(target_), "look 0 frame 1");

  anime_.Restart(1);
  EXPECT_TRUE(anime_.IsChanged());
  anime_.Step(19, CPronptAnm::kStepTicks);
  EXPECT_EQ(Shown(target_), "look 1 frame 0");
  EXPECT_FALSE(anime_.IsChanged());
  EXPECT_EQ(anime_.GetFrame(), 1);

  anime_.End();
  EXPECT_EQ(target_.IsVisible(), 0);
}

}  // namespace
