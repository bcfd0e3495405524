/*
 * Drives CSpriteAnime through its whole life: sprites with step queues are added, Play starts them
 * and registers the animation with the task list, and each Execute call is one tick that advances
 * them. Most tests call Execute themselves, directly or from the message pump that a waiting Play
 * or Stop runs, so the number of ticks is exact; one test uses a real task thread. Skip inputs,
 * the document's requests, Stop, Finish and an exception from the pump cut the run short. The
 * fixture replaces global state (input, keys, redraw handler, document), which TearDown puts back.
 */
#include "graphics/sprite_anime.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "frame/app_services.h"
#include "frame/app_task.h"
#include "frame/event_manager.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/win_app.h"
#include "frame/win_hook.h"
#include "platform/event.h"
#include "platform/win_constants.h"
#include "platform/window_host.h"
#include "sprite_test_support.h"

namespace {

// The application seen by the waiting loops: each pump may run the animation's tick (as the
// task thread would), press inputs, raise requests or report that the program is ending.
class PumpingApp : public CWinApp {
 public:
  // The callback runs before the result is given, so the pump that reports the end of the program
  // still performs its tick. Whatever the callback throws passes straight through to the waiting
  // loop.
  int PumpMessage() override {
    ++pumps;
    if (onPump) onPump(pumps);
    return pumps == closeOnPump ? 0 : 1;
  }
  int pumps = 0;
  // The count is at least 1 when compared, so -1 means that the program does not end.
  int closeOnPump = -1;
  std::function<void(int)> onPump;
};

// The least a waiting loop needs of a document: an event manager in which a test can raise
// requests. No system flag is ever reported as set.
class RequestDocument : public IAppDocument {
 public:
  int Step() override { return 1; }
  bool TestSystemFlags(uint32_t) override { return false; }
  CEventManager* GetEventManager() override { return &events; }
  CEventManager events;
};

// Two steps whose alpha reads 5, 105 on their first ticks and 10, 110 at their ends.
std::vector<CSpriteStep> TwoFades() { return {AlphaStep(0, 10, 2), AlphaStep(100, 110, 2)}; }

// The jump leads back to step 0, so this queue has no end of its own. Stopped at its marker it
// ends with alpha 10; with its steps applied to the end it has alpha 110, which tells the two
// kinds of ending apart.
std::vector<CSpriteStep> LoopWithMarker() {
  return {AlphaStep(0, 10, 2), MarkerStep(), AlphaStep(100, 110, 2), JumpStep(0)};
}

class SpriteAnimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GetInput()->Create(0, hooks_);
    anime_ = std::make_unique<CSpriteAnime>();
    anime_->SetTaskList(&tasks_);
  }
  void TearDown() override {
    // The animation goes first, while the task list it unregisters from and the sprites it points
    // to still exist.
    anime_.reset();
    SetRedrawHandler(nullptr);
    platform::SetKeyDownNow(VK_LCONTROL, false);
    platform::SetKeyDownNow(VK_LSHIFT, false);
    GetInput()->Destroy(hooks_);
    DestroyInput();
    SetAppDocument(nullptr);
  }

  // A visible sprite with the steps, given to the animation.
  RecordingSprite& AddSprite(const std::vector<CSpriteStep>& steps, int32_t visible = 1) {
    // Each sprite has its own allocation because the animation keeps plain pointers, which a
    // growing vector of sprites would invalidate. Sprites of earlier cases stay alive until the
    // fixture ends.
    sprites_.push_back(std::make_unique<RecordingSprite>());
    RecordingSprite& sprite = *sprites_.back();
    sprite.SetVisible(visible);
    for (const CSpriteStep& step : steps) sprite.AddStep(step);
    anime_->AddSprite(&sprite);
    return sprite;
  }

  // Ticks on the calling thread and reads the alpha after each tick, so the values do not depend
  // on timing.
  std::vector<int32_t> Execute(RecordingSprite& sprite, int ticks) {
    std::vector<int32_t> alphas;
    for (int i = 0; i < ticks; ++i) {
      anime_->Execute();
      alphas.push_back(sprite.GetAlpha());
    }
    return alphas;
  }

  // Latch and keys outlive a case; without this, a press from one case would skip the animation of
  // the next.
  static void ReleaseInputs() {
    GetInput()->SetSkipLatch(0);
    platform::SetKeyDownNow(VK_LCONTROL, false);
    platform::SetKeyDownNow(VK_LSHIFT, false);
  }

  CWinHookList hooks_;
  PumpingApp app_;
  CAppTask tasks_;
  std::vector<std::unique_ptr<RecordingSprite>> sprites_;
  std::unique_ptr<CSpriteAnime> anime_;
};

// Adding a listed sprite again changes neither the list nor its order, and removing one that is no
// longer listed does nothing.
TEST_F(SpriteAnimeTest, SpritesAreListedOnce) {
  RecordingSprite& a = AddSprite({});
  RecordingSprite& b = AddSprite({});
  anime_->AddSprite(&a);
  EXPECT_EQ(anime_->GetSprites(), (std::vector<CSprite*>{&a, &b}));
  anime_->RemoveSprite(&a);
  anime_->RemoveSprite(&a);
  EXPECT_EQ(anime_->GetSprites(), (std::vector<CSprite*>{&b}));
  EXPECT_EQ(anime_->GetInterval(), 15u);
}

TEST_F(SpriteAnimeTest, NonBlockingPlayIsAdvancedByTheTask) {
  struct Case {
    const char* what;
    int32_t reverse;
    int32_t atStart;
    // The tick that ends a step also gives the next its first tick: the second tick ends the first
    // fade at 10 and goes on to 105, so 10 is not seen. In reverse the later step plays first, but
    // each step still runs from its start to its end.
    std::vector<int32_t> ticks;  // the queue is over after the last
  };
  const Case cases[] = {
      {"forwards", 0, 0, {5, 105, 110}},
      {"reverse", 1, 100, {105, 5, 10}},
  };
  for (const Case& c : cases) {
    RecordingSprite& sprite = AddSprite(TwoFades());
    EXPECT_EQ(anime_->Play(0, 0, 0, c.reverse), 0) << c.what;
    // Play itself applies the start of the first step to be played, before any tick.
    EXPECT_EQ(sprite.GetAlpha(), c.atStart) << c.what;
    EXPECT_EQ(sprite.GetSpeedSetting(), 0) << c.what;
    EXPECT_TRUE(anime_->IsRunning()) << c.what;
    EXPECT_EQ(tasks_.GetCount(), 1u) << c.what;

    EXPECT_EQ(Execute(sprite, static_cast<int>(c.ticks.size())), c.ticks) << c.what;
    EXPECT_TRUE(anime_->IsChanged()) << c.what;
    EXPECT_TRUE(anime_->IsRunning()) << c.what;
    anime_->Execute();  // nothing left to animate
    EXPECT_FALSE(anime_->IsRunning()) << c.what;
    EXPECT_EQ(anime_->GetResult(), 0) << c.what;

    anime_.reset();  // the owner's end of the animation unregisters it
    EXPECT_EQ(tasks_.GetCount(), 0u) << c.what;
    anime_ = std::make_unique<CSpriteAnime>();
    anime_->SetTaskList(&tasks_);
  }
}

// The task asks for a frame only for a tick that changed what is drawn: a step that waits or
// whose sub-animation draws nothing (a prompt between its frames) leaves the screen alone. A tick
// that changed nothing at all is quiet (the main thread sleeps on); one that ran a sub-animation
// or ended a sprite's queue is not, as a wait may watch either.
TEST_F(SpriteAnimeTest, ATickAsksForAFrameOnlyWhenItChangedTheScreen) {
  // A move of three ticks held back by a delay. With a delay of 2, the first two ticks change
  // nothing and the next two move the sprite; the move is still unfinished when the case ends.
  const auto DelayedMove = [](uint32_t delay) {
    CSpriteStep step = MoveStep(0, 0, 10, 0, 3);
    step.kind |= CSpriteStep::kDelay;
    step.delay = delay;
    return step;
  };
  std::vector<std::string> log;
  RecordingAnime quiet("quiet", log);
  struct Case {
    const char* what;
    std::vector<CSpriteStep> steps;
    std::vector<bool> changed;  // per tick
    std::vector<bool> quiet;    // per tick
    bool listed;                // at the end, on the task list
  };
  const Case cases[] = {
      {"a move held by its delay", {DelayedMove(2)}, {false, false, true, true}, {true, true, false, false}, true},
      {"a looping sub-animation that draws nothing",
       {SubAnimeStep(&quiet, 2), JumpStep(0)},
       {false, false, false, false, false, false},
       {false, false, false, false, false, false},
       true},
      // Hidden, the sprite stops the animation at the next tick; the run after that finds nothing
      // to do, and the task leaves the list rather than wake both threads at every tick.
      {"a step that hides the sprite at its end",
       {VisibleStep(0, 2), DelayStep(0, 2)},
       {false, true, true, false, false},
       {true, false, false, true, true},
       false},
      {"a step that ends the queue", {DelayStep(0, 2)}, {false, true}, {false, false}, true},
  };
  for (const Case& c : cases) {
    anime_ = std::make_unique<CSpriteAnime>();
    anime_->SetTaskList(&tasks_);
    AddSprite(c.steps);
    anime_->Play(0, 0, 0, 0);
    std::vector<bool> changed, quietTicks;
    for (size_t tick = 0; tick < c.changed.size(); ++tick) {
      // Both marks are cleared before each tick, so that every entry collected tells of one tick
      // alone.
      anime_->ClearChanged();
      anime_->ClearQuiet();
      anime_->Execute();
      changed.push_back(anime_->IsChanged() != 0);
      quietTicks.push_back(anime_->IsQuiet());
    }
    EXPECT_EQ(changed, c.changed) << c.what;
    EXPECT_EQ(quietTicks, c.quiet) << c.what;
    EXPECT_EQ(tasks_.GetCount(), c.listed ? 1u : 0u) << c.what;
    tasks_.Clear();
  }
}

TEST_F(SpriteAnimeTest, SkipInputEndsThePlayWithEverySpriteAtItsEnd) {
  struct Case {
    const char* what;
    // Bits saying which inputs may end the run: 16 the latch, 32 Ctrl, 64 Shift. An input whose
    // bit is missing is ignored, as the last two cases show.
    uint32_t flags;
    std::function<void()> press;
    bool skipped;
  };
  const Case cases[] = {
      {"latch with flag 16", 16, [] { GetInput()->SetSkipLatch(1); }, true},
      {"Ctrl with flag 32", 32, [] { platform::SetKeyDownNow(VK_LCONTROL, true); }, true},
      {"Shift with flag 64", 64, [] { platform::SetKeyDownNow(VK_LSHIFT, true); }, true},
      {"latch without its flag", 32 | 64, [] { GetInput()->SetSkipLatch(1); }, false},
      {"Ctrl without any flag", 0, [] { platform::SetKeyDownNow(VK_LCONTROL, true); }, false},
  };
  for (const Case& c : cases) {
    ReleaseInputs();
    anime_ = std::make_unique<CSpriteAnime>();
    anime_->SetTaskList(&tasks_);
    RecordingSprite& a = AddSprite({MoveStep(0, 0, 100, 0, 3), AlphaStep(0, 200, 2)});
    RecordingSprite& b = AddSprite({AlphaStep(50, 60, 5)});
    anime_->Play(0, c.flags, 0, 0);
    // One normal tick comes before the press, so the skip meets a move that is a third done and an
    // alpha step that has not started.
    anime_->Execute();
    c.press();
    anime_->ClearChanged();
    anime_->Execute();
    EXPECT_TRUE(anime_->IsChanged()) << c.what;
    EXPECT_EQ(anime_->IsRunning(), !c.skipped) << c.what;
    EXPECT_EQ(anime_->GetResult(), c.skipped ? 1 : 0) << c.what;
    if (c.skipped) {
      // A skip applies the ends of all queued steps, including those not yet begun: the move goes
      // to 100 and the alpha step after it to 200.
      EXPECT_EQ(a.GetPosition().x, 100) << c.what;
      EXPECT_EQ(a.GetAlpha(), 200) << c.what;
      EXPECT_EQ(b.GetAlpha(), 60) << c.what;
      EXPECT_EQ(a.GetStepCount() + b.GetStepCount(), 0) << c.what;
    } else {
      // Without a skip this is simply the second tick: 100 * 2 / 3 truncates to 66, and 50 + 10 *
      // 2 / 5 = 54.
      EXPECT_EQ(a.GetPosition().x, 66) << c.what;
      EXPECT_EQ(b.GetAlpha(), 54) << c.what;
    }
  }
  ReleaseInputs();
}

// A hidden or paused sprite gets no ticks and does not count as work left to do. The animation
// therefore stops at the first tick unless another sprite is still moving, and even then the held
// sprite keeps its alpha of 0.
TEST_F(SpriteAnimeTest, HiddenOrPausedSpritesDoNotKeepItRunning) {
  struct Case {
    const char* what;
    int32_t visible;
    uint8_t paused;
    bool withMovingCompanion;
    bool running;
    int32_t alphaAfterTick;
  };
  const Case cases[] = {
      {"hidden", 0, 0, false, false, 0},
      {"paused", 1, 1, false, false, 0},
      {"hidden beside a moving sprite", 0, 0, true, true, 0},
      {"paused beside a moving sprite", 1, 1, true, true, 0},
      {"visible", 1, 0, false, true, 5},
  };
  for (const Case& c : cases) {
    // The animation being replaced unregisters itself as it is destroyed, so the count of 1
    // checked at the end belongs to this case.
    anime_ = std::make_unique<CSpriteAnime>();
    anime_->SetTaskList(&tasks_);
    RecordingSprite& sprite = AddSprite(TwoFades(), c.visible);
    sprite.SetPaused(c.paused);
    if (c.withMovingCompanion) AddSprite(TwoFades());
    anime_->Play(0, 0, 0, 0);
    anime_->Execute();
    EXPECT_EQ(anime_->IsRunning(), c.running) << c.what;
    EXPECT_EQ(sprite.GetAlpha(), c.alphaAfterTick) << c.what;
    // Finish does not pass over hidden or paused sprites: their steps are applied to the end as
    // well, giving 110.
    anime_->Finish();
    EXPECT_FALSE(anime_->IsRunning()) << c.what;
    EXPECT_EQ(sprite.GetAlpha(), 110) << c.what;
    EXPECT_EQ(sprite.GetStepCount(), 0) << c.what;
    EXPECT_EQ(tasks_.GetCount(), 1u) << c.what;  // Finish leaves the registration to the owner
  }
}

// However the wait ends, Play must leave the same state behind: steps applied, animation stopped,
// task removed and one redraw asked for. Only the returned value, the result and the number of
// pumps differ. A run to the end takes four pumps, three for the ticks of TwoFades and one whose
// tick finds nothing left and stops.
TEST_F(SpriteAnimeTest, BlockingPlayEndsEveryWayWithSpritesFinishedAndTheTaskRemoved) {
  RequestDocument document;
  SetAppDocument(&document);
  int redraws = 0;
  SetRedrawHandler([&redraws] { ++redraws; });
  struct Case {
    const char* what;
    // Bit 1 of the flags makes the wait watch for requests, and the parameter is the mask of those
    // that end it. A request outside the mask, or one raised without that bit, lets the run go on
    // to its fourth pump.
    uint32_t flags, parameter;
    std::function<void(int)> atPump;  // before the task's tick of that pump
    int closeOnPump;
    int returned;  // -1: the pump's exception passed through
    int32_t result;
    int pumps;
  };
  // Raised before the tick of the second pump, so the wait ends there, with the second fade only
  // half done.
  auto requestOnPump2 = [&document](int pump) {
    if (pump == 2) document.events.Set(CEventManager::kReturnToTitle);
  };
  const Case cases[] = {
      {"runs to the end", 0, 0, nullptr, -1, 0, 0, 4},
      {"request among the mask", 1, CEventManager::kReturnToTitle, requestOnPump2, -1, 1, 1, 2},
      {"request outside the mask", 1, CEventManager::kConfiguration, requestOnPump2, -1, 0, 0, 4},
      {"request not watched", 0, CEventManager::kReturnToTitle, requestOnPump2, -1, 0, 0, 4},
      {"program ending", 0, 0, nullptr, 2, 0, 0, 2},
      {"skip input seen by the task", 32, 0,
       [](int pump) {
         // The tick of the same pump sees the key, hence one pump. Here the result is 1 although
         // Play returns 0; a request that ends the wait gives 1 for both.
         if (pump == 1) platform::SetKeyDownNow(VK_LCONTROL, true);
       },
       -1, 0, 1, 1},
      {"control code thrown by a menu command", 0, 0,
       [](int pump) {
         // Thrown before the second tick, so a single tick has run. The checks after the catch
         // show that Play still finishes the sprites and removes the task on its way out.
         if (pump == 2) throw 42;
       },
       -1, -1, 0, 2},
  };
  for (const Case& c : cases) {
    ReleaseInputs();
    // One document serves all the cases, so a request left by an earlier one would end the next
    // wait early.
    document.events.Clear(~0u);
    anime_ = std::make_unique<CSpriteAnime>();
    anime_->SetTaskList(&tasks_);
    RecordingSprite& sprite = AddSprite(TwoFades());
    app_.pumps = 0;
    app_.closeOnPump = c.closeOnPump;
    app_.onPump = [&](int pump) {
      if (c.atPump) c.atPump(pump);
      anime_->Execute();
    };
    redraws = 0;
    // Stays -1 when Play throws, which is what the table expects of that case.
    int returned = -1;
    try {
      returned = anime_->Play(1, c.flags, c.parameter, 0);
    } catch (int code) {
      EXPECT_EQ(code, 42) << c.what;
    }
    EXPECT_EQ(returned, c.returned) << c.what;
    EXPECT_EQ(anime_->GetResult(), c.result) << c.what;
    EXPECT_EQ(app_.pumps, c.pumps) << c.what;
    EXPECT_EQ(sprite.GetSpeedSetting(), 1) << c.what;
    EXPECT_EQ(sprite.GetAlpha(), 110) << c.what;
    EXPECT_EQ(sprite.GetStepCount(), 0) << c.what;
    EXPECT_FALSE(anime_->IsRunning()) << c.what;
    EXPECT_EQ(tasks_.GetCount(), 0u) << c.what;
    EXPECT_EQ(redraws, 1) << c.what;
  }
  app_.onPump = nullptr;
  ReleaseInputs();
}

// Here the ticks come from another thread while Play waits on this one, and the pump does nothing
// but count. The sprites must reach the same ends as with ticks made by hand.
TEST_F(SpriteAnimeTest, BlockingPlayOnTheTaskThread) {
  RecordingSprite& a = AddSprite(TwoFades());
  RecordingSprite& b = AddSprite({MoveStep(0, 0, 90, 30, 3)});
  CEvent stop(true);
  std::thread taskThread([this, &stop] { RunTaskThread(&tasks_, stop); });
  EXPECT_EQ(anime_->Play(1, 0, 0, 0), 0);
  // The task thread runs until this event is set, so setting it has to come before the join. The
  // sprites are read after the join, when no other thread can be changing them.
  stop.Set();
  taskThread.join();
  EXPECT_EQ(anime_->GetResult(), 0);
  EXPECT_EQ(a.GetAlpha(), 110);
  EXPECT_EQ(b.GetPosition().x, 90);
  EXPECT_EQ(b.GetPosition().y, 30);
  EXPECT_EQ(tasks_.GetCount(), 0u);
}

TEST_F(SpriteAnimeTest, PlayAndWaitEndsOnShiftCtrlOrLatch) {
  struct Case {
    const char* what;
    std::function<void()> press;
    int32_t result;
    int pumps;
  };
  const Case cases[] = {
      {"Shift", [] { platform::SetKeyDownNow(VK_LSHIFT, true); }, 1, 1},
      {"Ctrl", [] { platform::SetKeyDownNow(VK_LCONTROL, true); }, 1, 1},
      {"latch", [] { GetInput()->SetSkipLatch(1); }, 1, 1},
      {"nothing pressed", [] {}, 0, 4},
  };
  for (const Case& c : cases) {
    ReleaseInputs();
    anime_ = std::make_unique<CSpriteAnime>();
    anime_->SetTaskList(&tasks_);
    RecordingSprite& sprite = AddSprite(TwoFades());
    app_.pumps = 0;
    app_.onPump = [&](int) { anime_->Execute(); };
    // The input is already down when the wait begins, so the first pump's tick ends the run with
    // result 1. With nothing pressed, the run takes its four pumps.
    c.press();
    EXPECT_EQ(anime_->PlayAndWait(0), 0) << c.what;
    // 0x70 is 16 + 32 + 64: latch, Ctrl and Shift are all watched, with no flags passed by the
    // caller.
    EXPECT_EQ(anime_->GetWait().GetFlags(), 0x70u) << c.what;
    EXPECT_EQ(anime_->GetResult(), c.result) << c.what;
    EXPECT_EQ(app_.pumps, c.pumps) << c.what;
    EXPECT_EQ(sprite.GetAlpha(), 110) << c.what;
  }
  app_.onPump = nullptr;
  ReleaseInputs();
}

// In the waiting case the first pump reads alpha 5 and the second ends the fade at 10 and meets
// the marker, so the fade after it does not run. Once the wait is over, the stop mode is back to
// normal and the task is removed.
TEST_F(SpriteAnimeTest, StopLetsLoopsRunToTheirNextMarker) {
  struct Case {
    const char* what;
    int32_t wait;
    bool ctrl;
    int pumps;
    int32_t finalAlpha;
  };
  const Case cases[] = {
      {"waiting", 1, false, 2, 10},
      {"Ctrl ends the wait with every step applied", 1, true, 1, 110},
  };
  for (const Case& c : cases) {
    ReleaseInputs();
    anime_ = std::make_unique<CSpriteAnime>();
    anime_->SetTaskList(&tasks_);
    RecordingSprite& sprite = AddSprite(LoopWithMarker());
    anime_->Play(0, 0, 0, 0);
    app_.pumps = 0;
    app_.onPump = [&](int) {
      anime_->Execute();
      // Pressed after the tick, and Play was given no flags, so the tick does not react to it; the
      // wait inside Stop does, within the same pump. The remaining steps are then applied past the
      // marker up to 110, and the jump is not followed.
      if (c.ctrl) platform::SetKeyDownNow(VK_LCONTROL, true);
    };
    anime_->Stop(c.wait);
    EXPECT_EQ(app_.pumps, c.pumps) << c.what;
    EXPECT_EQ(sprite.GetAlpha(), c.finalAlpha) << c.what;
    EXPECT_EQ(sprite.GetStepCount(), 0) << c.what;
    EXPECT_EQ(sprite.GetStopMode(), CSprite::kStopNormal) << c.what;
    EXPECT_FALSE(anime_->IsRunning()) << c.what;
    EXPECT_EQ(tasks_.GetCount(), 0u) << c.what;
  }
  app_.onPump = nullptr;
  ReleaseInputs();
}

TEST_F(SpriteAnimeTest, StopWithoutWaitingOnlySetsTheStopMode) {
  RecordingSprite& sprite = AddSprite(LoopWithMarker());
  anime_->Play(0, 0, 0, 0);
  // Returns at once with the animation still running; the ticks that follow bring the loop to its
  // marker.
  anime_->Stop(0);
  EXPECT_EQ(sprite.GetStopMode(), CSprite::kStopAtMarker);
  EXPECT_TRUE(anime_->IsRunning());
  // The second tick reads 10 where TwoFades would read 105, because the queue ends at the marker.
  // The third tick leaves the alpha as it is.
  EXPECT_EQ(Execute(sprite, 3), (std::vector<int32_t>{5, 10, 10}));
  EXPECT_FALSE(anime_->IsRunning());
  EXPECT_EQ(sprite.GetStepCount(), 0);
}

TEST_F(SpriteAnimeTest, FinishEndsAtOnceWithEverySpriteAtItsEnd) {
  RecordingSprite& a = AddSprite({MoveStep(0, 0, 100, 0, 3), AlphaStep(0, 200, 2)});
  RecordingSprite& b = AddSprite(LoopWithMarker());
  anime_->Play(0, 0, 0, 0);
  anime_->Execute();
  anime_->Finish();
  EXPECT_FALSE(anime_->IsRunning());
  EXPECT_EQ(a.GetPosition().x, 100);
  EXPECT_EQ(a.GetAlpha(), 200);
  // Unlike Stop, Finish does not end at the marker: the steps after it are applied too, and the
  // jump back is not followed, or this would not return.
  EXPECT_EQ(b.GetAlpha(), 110);
  EXPECT_FALSE(a.IsAnimating() || b.IsAnimating());
  anime_->Execute();  // a stopped animation ticks no more
  EXPECT_FALSE(anime_->IsRunning());
}

// A sprite that, as its steps are finished, asks from another thread whether the render lock is
// free: the task thread would tick the animation then.
class LockProbingSprite : public RecordingSprite {
 public:
  // The join keeps Finish inside this call until the probe is done, so the answer holds for the
  // moment the steps are being finished. The probe uses TryEnter because a blocking enter would
  // wait for a lock whose holder is waiting in the join. If the lock is obtained, the same thread
  // gives it back.
  void OnStepsFinished() override {
    std::thread([this] {
      renderLockFree = GetRenderLock().TryEnter();
      if (renderLockFree) GetRenderLock().Leave();
    }).join();
  }
  // Starts as true, so the test also fails if the callback is not called at all.
  bool renderLockFree = true;
};

TEST_F(SpriteAnimeTest, FinishHoldsTheRenderLockAgainstTheTicks) {
  SetRedrawHandler([] {});
  // Set up by hand because AddSprite makes plain RecordingSprite objects, which do not probe the
  // lock.
  LockProbingSprite sprite;
  sprite.SetVisible(1);
  for (const CSpriteStep& step : TwoFades()) sprite.AddStep(step);
  anime_->AddSprite(&sprite);
  anime_->Play(0, 0, 0, 0);
  anime_->Execute();
  anime_->Finish();
  EXPECT_FALSE(sprite.renderLockFree);
  EXPECT_EQ(sprite.GetAlpha(), 110);
  // The animation lives until TearDown, longer than this local sprite, and must not keep a pointer
  // to it.
  anime_->RemoveSprite(&sprite);
}

}  // namespace
