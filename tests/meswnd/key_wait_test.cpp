// The key wait through the screen fixture: each pump moves the clock a frame on and runs the
// reveal's animation task once. The reveal takes its pattern from the data archive; the wait ends
// on a decide input, on Ctrl, or once the time-out after the reveal has passed.
#include "meswnd/key_wait.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "support/screen_fixture.h"

namespace {

constexpr uint32_t kInk = 0xFF80A0C0;
// The text's rectangle; the pattern lets its left half appear before its right half.
constexpr platform::Rect kText = {100, 200, 140, 210};
constexpr int32_t kPattern = 7;
constexpr int32_t kRevealTicks = 5;

class KeyWaitTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    std::vector<uint8_t> mask;
    for (int32_t y = 0; y < kText.Height(); ++y) {
      for (int32_t x = 0; x < kText.Width(); ++x) mask.push_back(x < kText.Width() / 2 ? 0 : 255);
    }
    dataMembers_.push_back({"07.bin", mask});
    Start({{"start.mes", "end\n"}});
    for (int32_t number : {0, 2, 6}) {
      std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
      ASSERT_TRUE(layer->Create(0, 0, 1280, 720, CSprite::kNoPriority));
      layer->SetVisible(1);  // a hidden sprite's steps do not run
      layers_[number] = layer.get();
      document_->RegisterSpriteLayer(number, std::move(layer));
    }
    layers_[2]->FillRect(kText.left, kText.top, kText.Width(), kText.Height(), kInk, 1);
    onPump_ = [this] {
      if (!revealEnd_ && !layers_[0]->IsAnimating()) revealEnd_ = now_;
      halfAlphas_.push_back({LayerPixel(layers_[6], kText.left, kText.top) >> 24,
                             LayerPixel(layers_[6], kText.right - 1, kText.top) >> 24});
    };
  }

  // Runs the wait over the frames; the clock when it ended.
  uint32_t RunWait(uint32_t timeout, std::vector<InputFrame> frames) {
    Script(std::move(frames));
    CKeyWait wait(MakeScreenContext());
    wait.Create(kText.left, kText.top, kText.Width(), kText.Height(), kPattern, kRevealTicks);
    wait.Wait(timeout);
    return now_;
  }

  CSpriteLayer* layers_[7] = {};
  std::optional<uint32_t> revealEnd_;
  std::vector<std::vector<uint32_t>> halfAlphas_;  // layer 6's left and right half after each pump
};

std::vector<InputFrame> Idle(size_t count) { return std::vector<InputFrame>(count); }

TEST_F(KeyWaitTest, TheTimeOutCountsFromTheRevealsEndAndEscapeDoesNotEndIt) {
  struct Case {
    uint32_t timeout;
    bool escapeDuringReveal;
  };
  const Case cases[] = {{0, false}, {100, false}, {1000, false}, {100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeout);
    revealEnd_.reset();
    std::vector<InputFrame> frames = Idle(200);
    if (c.escapeDuringReveal) frames[1] = InputFrame({kScanEscape});
    const uint32_t ended = RunWait(c.timeout, frames);
    ASSERT_TRUE(revealEnd_);
    // The first frame whose clock lies past the deadline ends it.
    const uint32_t after = ended - *revealEnd_;
    EXPECT_GT(after, c.timeout);
    EXPECT_LE(after, c.timeout + kFrameMs);
    EXPECT_GT(FramesLeft(), 0u);
    EXPECT_EQ(LayerPixel(layers_[0], kText.left, kText.top) & 0xFFFFFF, kInk & 0xFFFFFF);
    EXPECT_FALSE(layers_[6]->IsVisible());
  }
}

TEST_F(KeyWaitTest, TheRevealFollowsThePatternAndADecideOrCtrlEndsItAtOnce) {
  // Five steps climb the level by 512 / 4 = 128 a step: the left half (mask 0) is half there
  // after the first and whole after the second, when the right half (mask 255) starts.
  halfAlphas_.clear();
  RunWait(10000, Idle(40));
  ASSERT_GE(halfAlphas_.size(), 2u);
  EXPECT_EQ(halfAlphas_[0], (std::vector<uint32_t>{128, 0}));
  EXPECT_EQ(halfAlphas_[1], (std::vector<uint32_t>{255, 1}));

  struct Case {
    const char* what;
    std::vector<uint32_t> held;
  };
  const Case cases[] = {{"left click", {CInput::kLeftButton}}, {"Enter", {kScanEnter}}, {"Ctrl", {0x1D}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    revealEnd_.reset();
    layers_[0]->Clear();
    std::vector<InputFrame> frames = Idle(100);
    frames[1] = InputFrame(c.held);
    const uint32_t start = now_;
    RunWait(10000, frames);
    EXPECT_LT(now_ - start, 8 * kFrameMs) << "ended during the reveal";
    // The reveal jumped to its end: the text is on layer 0 and layer 6 is hidden.
    EXPECT_EQ(LayerPixel(layers_[0], kText.right - 1, kText.bottom - 1) & 0xFFFFFF, kInk & 0xFFFFFF);
    EXPECT_FALSE(layers_[6]->IsVisible());
    EXPECT_FALSE(layers_[0]->IsAnimating());
  }
}

}  // namespace
