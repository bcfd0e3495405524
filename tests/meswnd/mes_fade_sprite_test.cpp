// The message fade sprite on a real document: each blocking play pumps, and each pump moves the
// injected clock one tick on and runs the animation tasks once, so a transition's steps are seen
// tick by tick; the results are read as pixels of the cover and the effect sprite.
#include "meswnd/mes_fade_sprite.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/win_hook.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "script/document_fixture.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/test_screen_host.h"

namespace {

// Stands in for the application's message pump, so a blocking play runs to its end inside the test
// with no real time passing.
class TickingApp : public CWinApp {
 public:
  int PumpMessage() override {
    // The clock moves before the tasks run, so they work with the new time, and onTick comes last,
    // so it sees the sprites as this tick left them.
    now += 16;
    tasks.RunDue();
    if (onTick) onTick();
    return ++pumps < 1000 ? 1 : 0;  // a transition that never ends fails instead of hanging
  }
  uint32_t now = 5000;
  int pumps = 0;
  CAppTask tasks;
  TestScreenHost host{&tasks};  // the screens' animations run on the ticking list
  std::function<void()> onTick;
};

constexpr uint32_t kInk = 0xFF3060A0;
constexpr int32_t kPageLayer = 1;

class MesFadeSpriteTest : public DocumentFixture {
 protected:
  std::unique_ptr<CWinApp> MakeApplication() override {
    auto app = std::make_unique<TickingApp>();
    // The base fixture gets ownership of the application. This pointer is kept only to reach the
    // clock, the task list and the tick hook.
    app_ = app.get();
    return app;
  }
  void SetUp() override {
    DocumentFixture::SetUp();
    // The clock is read through app_ on each call, so a step of time in PumpMessage is seen at
    // once by whatever asks for the time.
    platform::SetClockSource([this] { return app_->now; });
    GetInput()->Create(0, hooks_);
    // Transition pattern 5 of the logical screen's size: every pixel in the middle rank.
    dataMembers_.push_back({"05.bin", std::vector<uint8_t>(size_t{1280} * 720, 128)});
    Start({{"start.mes", "end\n"}});
    std::unique_ptr<CSpriteLayer> page(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(page->Create(0, 0, 1280, 720, CSprite::kNoPriority));
    // Borrowed: the next line moves the layer into the document, which owns it from then on.
    page_ = page.get();
    document_->RegisterSpriteLayer(kPageLayer, std::move(page));
    // The register holds the number of the page layer, not the layer itself, so it has to match
    // the number registered above.
    Registers()[CScriptFlags::kTextLayer] = CScriptValue(kPageLayer);
    // The effect sprite has to be on the list that PumpMessage runs, or its transitions would not
    // move with the pumps.
    document_->GetEffectSprite()->SetTaskList(&app_->tasks);
    fade_ = std::make_unique<CMesFadeSprite>(Context());
    // Create has to come before Clear, because the other functions do nothing until the sprites
    // exist.
    Run(static_cast<int32_t>(MessageFadeCommand::kCreate));
    Run(static_cast<int32_t>(MessageFadeCommand::kClear));
  }
  // The sprites are the test's document's.
  ScreenContext Context() {
    ScreenContext context;
    context.document = document_.get();
    context.host = &app_->host;
    return context;
  }
  void TearDown() override {
    // The fade sprite was given pointers to the document and the host, so it goes first, while
    // both still exist.
    fade_.reset();
    GetInput()->Destroy(hooks_);
    DestroyInput();
    // The clock source reads the application through app_, so it is taken out before the base
    // fixture is torn down.
    platform::SetClockSource(nullptr);
    DocumentFixture::TearDown();
  }

  ScriptValues& Registers() { return document_->GetFlags().systemValues; }
  // A function with its arguments in the order it pops them.
  void Run(int32_t function, std::vector<int32_t> popped = {}) {
    CScriptEngine& engine = document_->GetScriptEngine();
    // The stack gives back the last value first, so the arguments are pushed from the end and the
    // function number on top of them. For ShowLine(4, 4) the pushes are mode 4, pattern 0, time 4
    // and then the function.
    for (auto it = popped.rbegin(); it != popped.rend(); ++it) engine.Push(CScriptValue(*it));
    engine.Push(CScriptValue(function));
    fade_->Execute(nullptr);
  }
  // The script's line: `width` pixels of ink at the pen's row, the pen left after it.
  void DrawLine(int32_t width, int32_t top, int32_t height) {
    page_->FillRect(0, top, width, height, kInk, 1);
    // The line starts at x 0, so the pen's x is also the line's width, which the centring needs.
    Registers()[CScriptFlags::kPenX] = CScriptValue(width);
    Registers()[CScriptFlags::kPenY] = CScriptValue(top);
    Registers()[CScriptFlags::kLineHeight] = CScriptValue(height);
  }
  void ShowLine(int32_t time, int32_t mode, int32_t pattern = 0) {
    // The order popped is time, pattern, mode, which differs from the order of this helper's
    // parameters.
    Run(static_cast<int32_t>(MessageFadeCommand::kShowLine), {time, pattern, mode});
  }
  // The alpha of the sprite after each tick of what runs.
  std::vector<int32_t> AlphaPerTick(CSprite* sprite, const std::function<void()>& run) {
    std::vector<int32_t> alphas;
    // The hook refers to the local list, so it is removed before the list is returned. A play that
    // pumps nothing gives an empty list, which the tests use as proof that no fade ran.
    app_->onTick = [&] { alphas.push_back(sprite->GetAlpha()); };
    run();
    app_->onTick = nullptr;
    return alphas;
  }

  TickingApp* app_ = nullptr;
  CWinHookList hooks_;
  CSpriteLayer* page_ = nullptr;
  std::unique_ptr<CMesFadeSprite> fade_;
};

TEST_F(MesFadeSpriteTest, CreateMakesTheCoverAndTheDimLayerOverTheScreen) {
  CSpriteLayer* cover = fade_->GetCover();
  CSpriteLayer* dim = fade_->GetDim();
  ASSERT_NE(cover, nullptr);
  ASSERT_NE(dim, nullptr);
  EXPECT_EQ((std::vector<uint32_t>{cover->GetPriority(), dim->GetPriority()}), (std::vector<uint32_t>{4, 3}));
  EXPECT_EQ((std::vector<int32_t>{dim->GetWidth(), dim->GetHeight()}), (std::vector<int32_t>{1280, 720}));
  EXPECT_EQ(LayerPixel(dim, 0, 0), CMesFadeSprite::kDimColour);
  // The first and the last pixel together show that the colour fills the layer from corner to
  // corner.
  EXPECT_EQ(LayerPixel(dim, 1279, 719), CMesFadeSprite::kDimColour);
  EXPECT_TRUE(cover->IsVisible()) << "Clear shows the cover";
  // Clear gave the script the whole screen as its text area.
  EXPECT_EQ((std::vector<int32_t>{Registers()[46].integer, Registers()[47].integer, Registers()[48].integer,
                                  Registers()[49].integer}),
            (std::vector<int32_t>{0, 0, 1280, 720}));
}

TEST_F(MesFadeSpriteTest, ALineIsCentredAndFadesInTickByTickOntoTheCover) {
  DrawLine(400, 100, 30);
  CFadeSprite* effect = document_->GetEffectSprite();
  const std::vector<int32_t> alphas = AlphaPerTick(effect, [&] { ShowLine(4, 4); });
  // Elapsed ticks 1-3 of four interpolate, the fourth reaches the end.
  ASSERT_GE(alphas.size(), 4u);
  // The values are 255 x n / 4 with the fraction dropped: 63.75 gives 63, 127.5 gives 127, 191.25
  // gives 191, and the fourth tick gives 255. Only the first four ticks are compared, as the play
  // may pump further after reaching the end.
  EXPECT_EQ(std::vector<int32_t>(alphas.begin(), alphas.begin() + 4), (std::vector<int32_t>{63, 127, 191, 255}));

  const platform::Rect& line = fade_->GetLineRect();
  // A line of 400 pixels is centred at (1280 - 400) / 2 = 440. The right edge is 440 + 400 + 2 =
  // 842, as the rectangle takes in two columns past the pen.
  EXPECT_EQ((std::vector<int32_t>{line.left, line.top, line.right, line.bottom}),
            (std::vector<int32_t>{440, 100, 842, 130}));
  CSpriteLayer* cover = fade_->GetCover();
  EXPECT_EQ(LayerPixel(cover, 439, 100), 0u);
  EXPECT_EQ(LayerPixel(cover, 440, 100), kInk);
  // The last inked pixel is 440 + 400 - 1 = 839 across and 100 + 30 - 1 = 129 down. The checks
  // around it look just outside each edge.
  EXPECT_EQ(LayerPixel(cover, 839, 129), kInk);
  EXPECT_EQ(LayerPixel(cover, 840, 100), 0u) << "the two columns past the line are the page's, clear";
  EXPECT_EQ(LayerPixel(cover, 440, 130), 0u);
  EXPECT_EQ(cover->GetAlpha(), 255);
  // The effect sprite is put away for the next line.
  EXPECT_FALSE(effect->IsVisible());
  // Hiding the effect sprite is not enough: its pixels must be cleared too, or this line could
  // show up in the next transition.
  EXPECT_EQ(LayerPixel(effect, 440, 100), 0u);
}

TEST_F(MesFadeSpriteTest, LinesAccumulateOnTheCoverUntilClearOrACrossFadedPage) {
  struct Case {
    int32_t secondMode;
    bool firstKept;
  };
  // Modes 2, 3 and 4 add the line to what the cover already holds, while mode 1 replaces the whole
  // page, so the first line is gone after it.
  const Case cases[] = {{2, true}, {3, true}, {4, true}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondMode);
    // Empties the cover, so the first line found below was drawn in this case and not in the one
    // before.
    Run(static_cast<int32_t>(MessageFadeCommand::kClear));
    DrawLine(200, 100, 20);
    ShowLine(3, 4);
    DrawLine(600, 140, 20);
    ShowLine(3, c.secondMode, 5);
    CSpriteLayer* cover = fade_->GetCover();
    // The first line, 200 wide, starts at (1280 - 200) / 2 = 540 and the second, 600 wide, at 340,
    // so these two pixels are the top left corners of the two lines.
    EXPECT_EQ(LayerPixel(cover, 540, 100), c.firstKept ? kInk : 0u);
    EXPECT_EQ(LayerPixel(cover, 340, 140), kInk);
    EXPECT_EQ(cover->GetAlpha(), 255);
  }
  EXPECT_TRUE(messages_.empty()) << "the pattern named by the second argument was found";
  Run(static_cast<int32_t>(MessageFadeCommand::kClear));
  EXPECT_EQ(LayerPixel(fade_->GetCover(), 340, 140), 0u);
  EXPECT_EQ(LayerPixel(page_, 0, 140), 0u) << "Clear clears the page layer too";
}

TEST_F(MesFadeSpriteTest, AControlCodeDuringATransitionLeavesTheEffectSpritePutAway) {
  DrawLine(300, 60, 20);
  app_->onTick = [this] {
    // The pump count is raised only after onTick returns, so a count of 2 is seen during the third
    // pump, which is before the ten ticks of the transition are over.
    if (app_->pumps == 2) throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
  };
  try {
    ShowLine(10, 4);
    ADD_FAILURE() << "the code was not passed on";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
  }
  app_->onTick = nullptr;
  CFadeSprite* effect = document_->GetEffectSprite();
  // The exception leaves through the blocking play, so the effect sprite has to be hidden and
  // cleared on that way out as well as at a normal end.
  EXPECT_FALSE(effect->IsVisible());
  // The line of 300 pixels would lie from 490 to 790, so x 640 is inside it on both sprites.
  EXPECT_EQ(LayerPixel(effect, 640, 60), 0u);
  EXPECT_EQ(LayerPixel(fade_->GetCover(), 640, 60), 0u) << "the line never reached the cover";
}

TEST_F(MesFadeSpriteTest, TheDimLayerFadesOnlyFromTheOtherStateAndTheCoverFadesAway) {
  CSpriteLayer* dim = fade_->GetDim();
  const auto run = [this](MessageFadeCommand function, int32_t time) { Run(static_cast<int32_t>(function), {time}); };
  // An empty list means that not a single pump ran: the call returned without waiting out its
  // time.
  EXPECT_EQ(AlphaPerTick(dim, [&] { run(MessageFadeCommand::kHideDim, 3); }), std::vector<int32_t>{})
      << "a hidden dim layer does not fade out";
  std::vector<int32_t> alphas = AlphaPerTick(dim, [&] { run(MessageFadeCommand::kShowDim, 3); });
  // Three ticks climb by 255 / 3 = 85 each. The fade out below takes the same steps down, 170, 85
  // and 0, and hides the layer at the end.
  EXPECT_EQ(std::vector<int32_t>(alphas.begin(), alphas.begin() + 3), (std::vector<int32_t>{85, 170, 255}));
  EXPECT_TRUE(dim->IsVisible());
  EXPECT_EQ(AlphaPerTick(dim, [&] { run(MessageFadeCommand::kShowDim, 3); }), std::vector<int32_t>{})
      << "a shown dim layer does not fade in again";
  alphas = AlphaPerTick(dim, [&] { run(MessageFadeCommand::kHideDim, 3); });
  EXPECT_EQ(std::vector<int32_t>(alphas.begin(), alphas.begin() + 3), (std::vector<int32_t>{170, 85, 0}));
  EXPECT_FALSE(dim->IsVisible());

  CSpriteLayer* cover = fade_->GetCover();
  alphas = AlphaPerTick(cover, [&] { run(MessageFadeCommand::kFadeCover, 2); });
  // Half of 255 is 127 once the fraction is dropped, and 255 - 127 leaves 128 after the first of
  // the two ticks.
  EXPECT_EQ(std::vector<int32_t>(alphas.begin(), alphas.begin() + 2), (std::vector<int32_t>{128, 0}));
  EXPECT_FALSE(cover->IsVisible());

  Run(static_cast<int32_t>(MessageFadeCommand::kRelease));
  // After Release the getter must give null and not a pointer to a sprite that is gone.
  EXPECT_EQ(fade_->GetCover(), nullptr);
  // Without its sprites a line or a dim fade does nothing.
  DrawLine(100, 0, 10);
  ShowLine(3, 4);
  run(MessageFadeCommand::kShowDim, 3);
  EXPECT_TRUE(messages_.empty());
}

}  // namespace

TEST_F(MesFadeSpriteTest, EveryFunctionButCreateDoesNothingWhileTheSpritesAreNotMade) {
  // The page and the text area as the message window left them.
  page_->FillRect(0, 0, 100, 40, kInk, 1);
  // Clear would set the text area to 0, 0, 1280, 720. Each of these four values differs from that,
  // so a write to any one of the registers is noticed.
  const std::vector<int32_t> area = {280, 66, 1120, 202};
  for (size_t i = 0; i < area.size(); ++i) Registers()[CScriptFlags::kTextLeft + i] = CScriptValue(area[i]);
  DrawLine(300, 60, 20);
  CFadeSprite* effect = document_->GetEffectSprite();
  const auto untouched = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(LayerPixel(page_, 0, 0), kInk);
    for (size_t i = 0; i < area.size(); ++i) EXPECT_EQ(Registers()[CScriptFlags::kTextLeft + i].integer, area[i]);
    EXPECT_FALSE(effect->IsVisible());
    EXPECT_EQ(app_->pumps, 0) << "nothing played";
    EXPECT_TRUE(messages_.empty());
  };
  const auto runAll = [this] {
    Run(static_cast<int32_t>(MessageFadeCommand::kClear));
    // Goes through all four modes with a valid pattern number, so a mode that missed the check for
    // the sprites would draw, pump or show an error.
    for (int32_t mode = 1; mode <= 4; ++mode) ShowLine(3, mode, 5);
    for (MessageFadeCommand function :
         {MessageFadeCommand::kFadeCover, MessageFadeCommand::kShowDim, MessageFadeCommand::kHideDim}) {
      Run(static_cast<int32_t>(function), {3});
    }
  };
  // Replaces the object from SetUp, on which Create has already run, with one that has never made
  // its sprites.
  fade_ = std::make_unique<CMesFadeSprite>(Context());
  // Pumps from before this point do not count, as untouched() expects exactly none.
  app_->pumps = 0;
  runAll();
  untouched("before Create");
  Run(static_cast<int32_t>(MessageFadeCommand::kCreate));
  // Create and Release are run back to back, so the second round meets an object that had sprites
  // and gave them up. The checks after it also hold for these two calls, which must leave the
  // page, the text area and the pump count alone.
  Run(static_cast<int32_t>(MessageFadeCommand::kRelease));
  runAll();
  untouched("after Release");
}
