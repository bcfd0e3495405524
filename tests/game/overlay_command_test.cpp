// Command 999, the full-screen overlay: the frozen copy of the screen picture made, slid in and
// out tick by tick, shown at once and freed, the same with the scene skip on.
#include <ostream>
#include <string>
#include <vector>

#include "effects/screen_overlay.h"
#include "stage_command_fixture.h"

namespace {

constexpr uint32_t kImage = 0xFF4080C0;

struct Placement {
  int32_t x;
  int32_t alpha;
  int32_t visible;
  bool operator==(const Placement&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Placement& p) {
  return out << "(" << p.x << ", alpha " << p.alpha << (p.visible ? ", shown)" : ", hidden)");
}

class OverlayCommandTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    StartStage({});
    Layer(CScreenLayers::kImageLayer)->FillRect(0, 0, 1280, 720, kImage, 1);
  }
  CSpriteLayer* Sprite() {
    ScreenOverlayHolder* holder = Exec().GetOverlay();
    return holder && holder->Get() ? holder->Get()->GetSprite() : nullptr;
  }
  // The overlay's place after each tick of the command's play.
  std::vector<Placement> PlayTicks(int32_t sub) {
    std::vector<Placement> ticks;
    app_->onTick = [&] {
      if (CSpriteLayer* sprite = Sprite())
        ticks.push_back({sprite->GetPosition().x, sprite->GetAlpha(), sprite->IsVisible()});
    };
    Command(999, {Int(sub)});
    app_->onTick = nullptr;
    return ticks;
  }
  std::string Kept() {
    if (!Exec().GetOverlay()) return "no holder";
    CSpriteLayer* sprite = Sprite();
    if (!sprite) return "none";
    return "at " + std::to_string(sprite->GetPosition().x) + "," + std::to_string(sprite->GetPosition().y) + " alpha " +
           std::to_string(sprite->GetAlpha()) + (sprite->IsVisible() ? " shown" : " hidden") +
           (LayerPixel(sprite, 1279, 719) == kImage ? " copied" : "");
  }
};

TEST_F(OverlayCommandTest, TheOverlaySlidesInFromTheRightAndOutToTheLeftInEightTicks) {
  const std::vector<Placement> in = PlayTicks(0);
  ASSERT_GE(in.size(), 8u);
  EXPECT_EQ(std::vector<Placement>(in.begin(), in.begin() + 8), (std::vector<Placement>{{1120, 31, 1},
                                                                                        {960, 63, 1},
                                                                                        {800, 95, 1},
                                                                                        {640, 127, 1},
                                                                                        {480, 159, 1},
                                                                                        {320, 191, 1},
                                                                                        {160, 223, 1},
                                                                                        {0, 255, 1}}));
  EXPECT_EQ(Kept(), "at 0,0 alpha 255 shown copied");

  std::vector<Placement> out;
  app_->onTick = [&] {
    if (CSpriteLayer* sprite = Sprite())
      out.push_back({sprite->GetPosition().x, sprite->GetAlpha(), sprite->IsVisible()});
  };
  Command(999, {Int(1)});
  app_->onTick = nullptr;
  ASSERT_GE(out.size(), 8u);
  EXPECT_EQ(std::vector<Placement>(out.begin(), out.begin() + 8), (std::vector<Placement>{{-160, 224, 1},
                                                                                          {-320, 192, 1},
                                                                                          {-480, 160, 1},
                                                                                          {-640, 128, 1},
                                                                                          {-800, 96, 1},
                                                                                          {-960, 64, 1},
                                                                                          {-1120, 32, 1},
                                                                                          {-1280, 0, 0}}));
  EXPECT_EQ(Kept(), "none") << "the slid-out overlay is freed";
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(OverlayCommandTest, EachSubCommandActsAlsoWhileSkipping) {
  struct Case {
    std::vector<int32_t> before;
    std::vector<int32_t> popped;
    std::string kept;
  };
  const Case cases[] = {
      {{}, {0}, "at 0,0 alpha 255 shown copied"},
      {{}, {2}, "at 0,0 alpha 255 shown copied"},
      {{2}, {1}, "none"},
      {{}, {1}, "no holder"},  // nothing to slide out
      {{2}, {3}, "no holder"},
      {{2}, {0}, "at 0,0 alpha 255 shown copied"},  // made again in place of the old one
      {{2}, {4, 7}, "at 0,0 alpha 255 shown copied"},
  };
  for (bool skipping : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("sub " + std::to_string(c.popped[0]) + (skipping ? " skipping" : ""));
      Command(999, {Int(3)});
      for (int32_t sub : c.before) Command(999, {Int(sub)});
      ResetStack();
      std::vector<CScriptValue> popped;
      for (int32_t value : c.popped) popped.push_back(Int(value));
      Run(999, popped, skipping);
      EXPECT_EQ(Kept(), c.kept);
      std::vector<int32_t> stack{kBelow};
      if (c.popped.size() > 1) stack.push_back(c.popped[1]);
      EXPECT_EQ(Stack(), stack);
    }
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
