// The screens' open and close steps: fades and slides gathered into one animation that plays on
// the task list given, to every sprite's end.
#include "ui/screen_animation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "frame/scan_codes.h"
#include "widget_fixture.h"

namespace {

class ScreenAnimationTest : public WidgetTest {
 protected:
  std::unique_ptr<CSpriteLayer> MakeSprite(bool visible, int32_t alpha) {
    std::unique_ptr<CSpriteLayer> sprite(screen_->CreateSprite(40, 679, 52, 38, 200, ILayer::kDib));
    EXPECT_NE(sprite, nullptr);
    sprite->SetVisible(visible ? 1 : 0);
    sprite->SetAlpha(alpha);
    return sprite;
  }
};

TEST_F(ScreenAnimationTest, FadesAndSlidesPlayOnTheGivenTaskListToTheirEnds) {
  std::unique_ptr<CSpriteLayer> fadingIn = MakeSprite(false, 0);
  std::unique_ptr<CSpriteLayer> fadingOut = MakeSprite(true, 255);
  std::unique_ptr<CSpriteLayer> slidingIn = MakeSprite(false, 255);
  std::unique_ptr<CSpriteLayer> slidingOut = MakeSprite(true, 255);

  CAppTask given;
  bool ranOnTheGivenList = false, ranElsewhere = false;
  std::vector<int32_t> alphas;  // of the sprite fading in, at each pump
  onPump_ = [&] {
    given.RunDue();
    ranOnTheGivenList = ranOnTheGivenList || given.GetCount() != 0;
    ranElsewhere = ranElsewhere || tasks_.GetCount() != 0;
    alphas.push_back(fadingIn->GetAlpha());
  };
  ScreenAnimation animation(&given);
  animation.Fade(fadingIn.get(), true);
  animation.Fade(fadingOut.get(), false);
  animation.Slide(slidingIn.get(), 40, 720, 679, true);
  animation.Slide(slidingOut.get(), 100, 679, 720, false);
  animation.Fade(nullptr, true);  // a sprite a screen could not make is passed over
  animation.Slide(nullptr, 0, 0, 0, true);
  Script(std::vector<InputFrame>(60));
  EXPECT_EQ(animation.Play(), 0);

  EXPECT_TRUE(ranOnTheGivenList);
  EXPECT_FALSE(ranElsewhere);
  EXPECT_EQ(given.GetCount(), 0u) << "the animation leaves the list when it ends";
  // Twelve ticks of 15 ms on a clock moving 16 ms a pump: about a dozen frames, each a step.
  EXPECT_GE(60 - FramesLeft(), 10u);
  EXPECT_LE(60 - FramesLeft(), 16u);
  EXPECT_TRUE(std::any_of(alphas.begin(), alphas.end(), [](int32_t alpha) { return alpha > 0 && alpha < 255; }))
      << "the fade goes through its steps";

  EXPECT_EQ(fadingIn->IsVisible(), 1);
  EXPECT_EQ(fadingIn->GetAlpha(), 255);
  EXPECT_EQ(fadingOut->IsVisible(), 0);
  EXPECT_EQ(fadingOut->GetAlpha(), 0);
  EXPECT_EQ(slidingIn->IsVisible(), 1);
  EXPECT_EQ(slidingIn->GetRect()->left, 40);
  EXPECT_EQ(slidingIn->GetRect()->top, 679);
  EXPECT_EQ(slidingOut->IsVisible(), 0);
  EXPECT_EQ(slidingOut->GetRect()->left, 100);
  EXPECT_EQ(slidingOut->GetRect()->top, 720);
}

TEST_F(ScreenAnimationTest, ShiftCutsItShortWithEverySpriteAtItsEnd) {
  std::unique_ptr<CSpriteLayer> fadingIn = MakeSprite(false, 0);
  std::unique_ptr<CSpriteLayer> slidingIn = MakeSprite(false, 255);
  ScreenAnimation animation(&tasks_);
  animation.Fade(fadingIn.get(), true);
  animation.Slide(slidingIn.get(), 40, 720, 679, true);
  Script(std::vector<InputFrame>(60, InputFrame({kScanLeftShift})));
  animation.Play();
  EXPECT_LE(60 - FramesLeft(), 3u);
  EXPECT_EQ(fadingIn->IsVisible(), 1);
  EXPECT_EQ(fadingIn->GetAlpha(), 255);
  EXPECT_EQ(slidingIn->GetRect()->top, 679);
}

}  // namespace
