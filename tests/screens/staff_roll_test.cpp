// The staff roll on a document with a screen layer and a screen image, pictures whose pixels tell
// where they came from (the credits' rows carry their row number) and a clock the test sets: each
// kind's parts, the cover and the roll at chosen moments, the picture left on the screen layer,
// the cancel that only the status bit allows, and a whole roll run by its own thread.
#include "screens/system/staff_roll.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/akb_writer.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/scan_codes.h"
#include "graphics/layer.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/screen_layers.h"
#include "platform/clock.h"
#include "platform/window_host.h"
#include "screens/system/staff_roll_timeline.h"
#include "support/screen_fixture.h"
#include "support/test_screen_host.h"

namespace {

using namespace staff_roll;
using F = InputFrame;

constexpr uint32_t kBackdropColour = 0xFF336699u;
constexpr uint32_t kColour = 0x00FFFFFFu;
constexpr uint32_t kStart = 50000;  // the clock when the timeline starts

// Every pixel of a picture from its place; B, G, R, A from the low byte up.
std::vector<uint8_t> Picture(uint32_t width, uint32_t height, const std::function<uint32_t(uint32_t)>& colourOfRow) {
  std::vector<uint32_t> pixels(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) pixels[size_t{y} * width + x] = colourOfRow(y);
  }
  AkbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = reinterpret_cast<const uint8_t*>(pixels.data());
  picture.right = static_cast<int32_t>(width);
  picture.bottom = static_cast<int32_t>(height);
  return BuildAkb(picture);
}

// The colour of a credits row: the row number in blue and green, the kind in red. The file's
// alpha is low: the roll makes every pixel opaque.
uint32_t CreditsRow(int32_t kind, uint32_t row) { return 0x40000000u | (kind == 1 ? 0x800000u : 0u) | row; }

// Each channel of a blended colour within one step of the expected.
::testing::AssertionResult ColourNear(uint32_t actual, uint32_t expected) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>(actual >> shift & 0xFF), e = static_cast<int>(expected >> shift & 0xFF);
    if (std::abs(a - e) > 1) {
      return ::testing::AssertionFailure()
             << std::hex << "colour 0x" << (actual & kColour) << ", expected 0x" << (expected & kColour);
    }
  }
  return ::testing::AssertionSuccess();
}

// colour over base at alpha a.
uint32_t Blend(uint32_t base, uint32_t colour, uint32_t a) {
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t b = base >> shift & 0xFF, c = colour >> shift & 0xFF;
    result |= (c * a + b * (255 - a)) / 255 << shift;
  }
  return result;
}

// The roll's music, with its channel.
class MusicJournal final : public IScreenSound {
 public:
  explicit MusicJournal(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t channel) override {
    journal_->push_back("effect " + name + " " + std::to_string(channel));
  }
  void PlayMusic(const std::string& name, int32_t channel) override {
    journal_->push_back("music " + name + " " + std::to_string(channel));
  }

 private:
  std::vector<std::string>* journal_;
};

class StaffRollTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    platform::SetClockSource([this] { return clock_.load(); });
    Start({{"start.mes", "end\n"}},
          {{"staff00.akb", Picture(1280, 720, [](uint32_t) { return kBackdropColour; })},
           {"staff01b.akb", Picture(1280, kRollHeight, [](uint32_t y) { return CreditsRow(0, y); })},
           {"staff01a.akb", Picture(1280, kRollHeight, [](uint32_t y) { return CreditsRow(1, y); })}});
    AddLayer(CScreenLayers::kScreenLayer, 0);
    AddLayer(CScreenLayers::kImageLayer, CSprite::kNoPriority);
    // As in the game: the roll's thread asks for frames, which the main thread draws as it waits.
    SetMainThread();
  }
  void TearDown() override {
    ForgetMainThread();
    onPump_ = nullptr;
    ScreenFixture::TearDown();
  }

  void AddLayer(int32_t number, uint32_t priority) {
    std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
    ASSERT_EQ(layer->Create(0, 0, 1280, 720, priority), 1);
    layer->Show();
    document_->RegisterSpriteLayer(number, std::move(layer));
  }
  CSpriteLayer* Screen() { return document_->FindSpriteLayer(CScreenLayers::kScreenLayer); }
  uint32_t ScreenPixel(int32_t x, int32_t y) { return LayerPixel(Screen(), x, y) & kColour; }

  std::unique_ptr<CStaff> Make(int32_t kind) {
    ScreenContext context = MakeScreenContext();
    context.host = &host_;
    context.sound = &sound_;
    auto roll = std::make_unique<CStaff>(context);
    EXPECT_EQ(roll->CreateParts(kind), 1);
    return roll;
  }
  // The timeline started at kStart, then a tick at each moment.
  void TickAt(CStaff& roll, std::initializer_list<uint32_t> moments) {
    clock_ = kStart;
    roll.StartTimeline();
    for (uint32_t t : moments) {
      clock_ = kStart + t;
      roll.Tick();
    }
  }

  std::atomic<uint32_t> clock_{kStart};
  TestScreenHost host_{nullptr};
  MusicJournal sound_{&journal_};
};

TEST_F(StaffRollTest, EachKindHasItsCreditsCoverAndMusicOverTheBackdrop) {
  struct Case {
    int32_t kind;
    int32_t creditsKind;
    uint32_t cover;
    const char* music;
  };
  const Case cases[] = {{0, 0, 0xFF000000u, "music quor_22.wav 0"},
                        {1, 1, 0xFFFFFFFFu, "music quor_24.wav 0"},
                        {5, 0, 0xFF000000u, "music quor_22.wav 0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    journal_.clear();
    auto roll = Make(c.kind);
    CSpriteLayer* cover = roll->GetCover();
    CSpriteLayer* credits = roll->GetRoll();
    ASSERT_NE(cover, nullptr);
    ASSERT_NE(credits, nullptr);
    EXPECT_EQ(LayerPixel(cover, 640, 360), c.cover);
    EXPECT_EQ(cover->GetPriority(), 1u);
    EXPECT_EQ(cover->IsVisible(), 1);
    EXPECT_EQ(cover->GetAlpha(), 255);
    EXPECT_EQ(credits->GetPriority(), 0u);
    EXPECT_EQ(credits->IsVisible(), 0) << "the credits wait for the scroll";
    for (uint32_t row : {0u, 1000u, 3579u}) {
      EXPECT_EQ(LayerPixel(credits, 10, static_cast<int32_t>(row)), CreditsRow(c.creditsKind, row) | 0xFF000000u);
    }
    EXPECT_EQ(ScreenPixel(100, 100), kBackdropColour & kColour) << "the backdrop on the screen layer";
    Script({});  // the program ends at once: the roll starts and stops
    roll->DoModal();
    EXPECT_EQ(journal_, std::vector<std::string>{c.music});
  }
}

TEST_F(StaffRollTest, CoverAndCreditsFollowTheClock) {
  struct Moment {
    uint32_t t;
    int32_t coverAlpha;
    bool coverShown;
    std::optional<int32_t> rollTop;  // none: the credits are not shown
    bool backdropShown;              // else the screen layer is black
    bool finished;
  };
  const Moment moments[] = {
      {0, 255, true, std::nullopt, true, false},    {1033, 255, true, std::nullopt, true, false},
      {2033, 128, true, std::nullopt, true, false}, {3033, 0, true, std::nullopt, true, false},
      {8033, 0, true, std::nullopt, false, false},  {10533, 127, true, std::nullopt, false, false},
      {13033, 255, true, 680, false, false},        {60000, 255, false, -839, false, false},
      {106999, 255, false, -2359, false, false},    {107000, 255, false, -2359, false, true},
  };
  auto roll = Make(0);
  clock_ = kStart;
  roll->StartTimeline();
  for (const Moment& m : moments) {
    SCOPED_TRACE("t " + std::to_string(m.t));
    clock_ = kStart + m.t;
    roll->Tick();
    EXPECT_EQ(roll->GetCover()->GetAlpha(), m.coverAlpha);
    EXPECT_EQ(roll->GetCover()->IsVisible(), m.coverShown ? 1 : 0);
    EXPECT_EQ(roll->GetRoll()->IsVisible(), m.rollTop ? 1 : 0);
    if (m.rollTop) {
      EXPECT_EQ(roll->GetRoll()->GetPosition().y, *m.rollTop);
    }
    EXPECT_EQ(ScreenPixel(100, 100), m.backdropShown ? kBackdropColour & kColour : 0u);
    EXPECT_EQ(roll->IsFinished(), m.finished);
  }
  EXPECT_EQ(RollTop(kScrollEnd), -2360) << "where the roll would stand at its end";
}

// The thread sleeps from one tick to the moment the picture next changes: that moment is never
// later than the first change of what the screen shows.
TEST(StaffRollTimeline, TheNextTickComesNoLaterThanTheNextChange) {
  struct Shown {
    int phase;
    int32_t value;
    bool operator==(const Shown&) const = default;
  };
  const auto shown = [](uint32_t t) -> Shown {
    if (t < kFadeOutStart) return {0, 255};
    if (t <= kFadeOutEnd) return {1, FadeOutAlpha(t)};
    if (t < kFadeInStart) return {2, 0};
    if (t <= kFadeInEnd) return {3, FadeInAlpha(t)};
    if (t < kFinished) return {4, RollTop(t)};
    return {5, 0};
  };
  std::vector<uint32_t> firstChange(kFinished + 1, kFinished);
  for (uint32_t t = kFinished; t-- > 0;) firstChange[t] = shown(t + 1) == shown(t) ? firstChange[t + 1] : t + 1;
  for (uint32_t t = 0; t < kFinished; ++t) {
    const uint32_t next = NextChange(t);
    ASSERT_GT(next, t);
    ASSERT_LE(next, firstChange[t]) << "at " << t;
  }
}

TEST_F(StaffRollTest, EndLeavesTheLastPictureOnTheScreenLayer) {
  using Rows = std::vector<std::pair<int32_t, uint32_t>>;  // screen row, colour
  const uint32_t black = 0, white = 0xFFFFFF, backdrop = kBackdropColour & kColour;
  struct Case {
    const char* what;
    int32_t kind;
    std::initializer_list<uint32_t> ticks;
    Rows rows;
  };
  const Case cases[] = {
      {"the black cover half faded out",
       0,
       {0, 2033},
       {{0, Blend(backdrop, black, 128)}, {719, Blend(backdrop, black, 128)}}},
      {"the white cover half faded out", 1, {0, 2033}, {{0, Blend(backdrop, white, 128)}}},
      {"the backdrop between the fades", 1, {0, 2033, 5000}, {{360, backdrop}}},
      {"the backdrop half darkened", 1, {0, 2033, 5000, 10533}, {{360, Blend(backdrop, black, 127)}}},
      {"the cover just closed", 0, {0, 13033}, {{360, black}}},
      {"the credits entering",
       0,
       {0, 13033, 13100, 20000},
       {{454, black}, {455, CreditsRow(0, 0)}, {719, CreditsRow(0, 264)}}},
      {"the credits scrolled", 1, {0, 13033, 60000}, {{0, CreditsRow(1, 839)}, {719, CreditsRow(1, 1558)}}},
      {"the whole roll", 0, {0, 13033, 106999, 107000}, {{0, CreditsRow(0, 2359)}, {719, CreditsRow(0, 3078)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto roll = Make(c.kind);
    TickAt(*roll, c.ticks);
    roll->End();
    for (const auto& [row, colour] : c.rows) EXPECT_TRUE(ColourNear(ScreenPixel(640, row), colour)) << "row " << row;
  }
}

TEST_F(StaffRollTest, OnlyTheStatusBitLetsTheRollBeCancelled) {
  const std::vector<F> idle(3, F());
  const std::vector<F> escape = {F({kScanEscape}), F()};
  const std::vector<F> rightClick = {F({CInput::kRightButton}), F()};
  struct Case {
    const char* what;
    bool bit;
    std::vector<F> input;
    int32_t result;
    bool endedByCancel;
  };
  const Case cases[] = {
      {"escape without the bit", false, escape, 0, false},
      {"a right click without the bit", false, rightClick, 0, false},
      {"escape with the bit", true, escape, 1, true},
      {"a right click with the bit", true, rightClick, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto roll = Make(0);
    if (c.bit) {
      roll->SetStatusBits(CStaff::kCancelStatusBit);
    } else {
      roll->ClearStatusBits(CStaff::kCancelStatusBit);
    }
    std::vector<F> frames = idle;
    frames.insert(frames.end(), c.input.begin(), c.input.end());
    frames.insert(frames.end(), idle.begin(), idle.end());
    Script(frames);
    EXPECT_EQ(roll->DoModal().integer, c.result);
    EXPECT_EQ(FramesLeft() > 0, c.endedByCancel);
  }
}

// The whole roll on a clock that runs fast, its thread drawing while the main thread pumps and
// draws the frames it asks for: the thread ends the modal loop, and End joins it and leaves the
// roll's last picture.
TEST_F(StaffRollTest, TheThreadRunsTheWholeRollAndEndsTheLoop) {
  // Each reading of the roll's thread moves the clock on (it reads it twice a tick); the main
  // thread's leave it.
  constexpr uint32_t kStepMs = 2400;
  auto roll = Make(0);
  const uint32_t framesBefore = host_.CountRedraws();
  const std::thread::id main = std::this_thread::get_id();
  platform::SetClockSource(
      [this, main] { return std::this_thread::get_id() == main ? clock_.load() : clock_.fetch_add(kStepMs); });
  // Each frame waits for the roll's next step as the roll reports it: the frame its thread asks
  // the screen's host for, or the thread's end. Anything else that wakes the loop meanwhile (what
  // earlier tests left queued or awake) passes without a frame, so that the frames turned are the
  // roll's steps however the two threads are scheduled.
  uint32_t framesSeen = framesBefore;
  onPump_ = [&] {
    for (;;) {
      platform::Message left;
      while (platform::PeekAppMessage(&left)) {
      }
      if (roll->HasThreadEnded() || host_.CountRedraws() != framesSeen) break;
      platform::WaitAppMessage(platform::kWaitForever);
    }
    framesSeen = host_.CountRedraws();
  };
  Script(std::vector<F>(20000, F()));
  const CScriptValue result = roll->DoModal();
  platform::SetClockSource([this] { return clock_.load(); });
  EXPECT_EQ(result.integer, 0);
  EXPECT_TRUE(roll->HasThreadEnded());
  EXPECT_GT(FramesLeft(), 0u) << "the loop ended when the thread did";
  EXPECT_GT(host_.CountRedraws(), framesBefore) << "the thread asks the screen's host for its frames";
  EXPECT_TRUE(roll->IsFinished());
  EXPECT_EQ(roll->GetCover()->IsVisible(), 0);
  const int32_t top = roll->GetRoll()->GetPosition().y;
  EXPECT_LE(top, RollTop(kFinished - 2 * kStepMs)) << "the last tick comes within a tick of the end";
  EXPECT_EQ(ScreenPixel(640, 0), CreditsRow(0, static_cast<uint32_t>(-top)) & kColour);
}

// The roll's thread sleeps until the timeline's next step; a clock that reads a millisecond short
// of it when the sleep ends (as the system's timers and clock may disagree) wakes the thread
// early again and again. Those wakes change nothing on the screen and must ask for no frame.
TEST_F(StaffRollTest, WakesBeforeTheNextStepAskForNoFrame) {
  auto roll = Make(0);
  const std::thread::id main = std::this_thread::get_id();
  std::atomic<uint32_t> threadReads{0};
  // The main thread starts the timeline at kStart; the roll's thread always reads 1 ms before the
  // fade-out's first step.
  platform::SetClockSource([&] {
    if (std::this_thread::get_id() == main) return clock_.load();
    threadReads.fetch_add(1);
    threadReads.notify_all();
    return kStart + kFadeOutStart - 1;
  });
  uint32_t redrawsAfterEarlyWakes = 0;
  const uint32_t redrawsBefore = host_.CountRedraws();
  onPump_ = [&] {
    // Each wake reads the clock twice: ten wakes after the first tick.
    for (uint32_t reads = threadReads.load(); reads < 22; reads = threadReads.load()) threadReads.wait(reads);
    redrawsAfterEarlyWakes = host_.CountRedraws() - redrawsBefore;
  };
  Script(std::vector<F>(1, F()));
  roll->DoModal();
  platform::SetClockSource([this] { return clock_.load(); });
  EXPECT_EQ(redrawsAfterEarlyWakes, 1u) << "only the first tick changed the screen";
}

}  // namespace
