// A script that sets up a scene with many calls presents it once, whole, when it waits; an effect
// that waits between its positions presents each of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/akb_writer.h"
#include "frame/render_lock.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "script/document_fixture.h"

namespace {

constexpr uint32_t kTitle = 0xFF203040;
constexpr uint32_t kBackground = 0xFF405060;
constexpr uint32_t kFigure = 0xFF70A010;
constexpr uint32_t kWindow = 0xFF1020C0;
constexpr uint32_t kNothing = 0xFF000000;  // the clear colour

// A one-colour picture.
std::vector<uint8_t> Picture(int32_t width, int32_t height, uint32_t colour) {
  std::vector<uint8_t> pixels;
  for (int32_t i = 0; i < width * height; ++i) {
    for (int b = 0; b < 4; ++b) pixels.push_back(static_cast<uint8_t>(colour >> (8 * b)));
  }
  AkbPicture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels = pixels.data();
  picture.right = width;
  picture.bottom = height;
  return BuildAkb(picture);
}

std::string Call(int library, int function, const std::vector<std::string>& popped) {
  return LibraryCall(library, function, popped);
}

// The application as the waits see it: each pump moves the clock on by a millisecond.
class TickingApp : public CWinApp {
 public:
  int PumpMessage() override {
    ++now;
    return 1;
  }
  uint32_t now = 90000;
};

// Where the test looks in each presented frame: the background, the figure, the message window.
struct Frame {
  uint32_t background, figure, window;
  bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << std::hex << "{" << f.background << " " << f.figure << " " << f.window << "}" << std::dec;
}

class ScenePresentTest : public DocumentFixture {
 protected:
  std::unique_ptr<CWinApp> MakeApplication() override {
    auto app = std::make_unique<TickingApp>();
    ticking_ = app.get();
    return app;
  }
  void SetUp() override {
    DocumentFixture::SetUp();
    platform::SetClockSource([this] { return ticking_->now; });
    SetMainThread();
    config_->script->onPresent = [this] { frames_.push_back(Frame{Pixel(4, 4), Pixel(104, 4), Pixel(204, 44)}); };
  }
  void TearDown() override {
    config_->script->onPresent = nullptr;
    ForgetMainThread();
    DocumentFixture::TearDown();
    platform::SetClockSource(nullptr);
  }

  // A pixel of the back buffer as the window shows it: the window has no alpha.
  uint32_t Pixel(int32_t x, int32_t y) {
    uint32_t argb = 0;
    config_->lastDevice->ReadPixels(platform::Rect{x, y, x + 1, y + 1}, reinterpret_cast<uint8_t*>(&argb), 4);
    return argb | 0xFF000000u;
  }

  // Steps the document as the main loop does, each step after the loop's idle turn.
  void RunAsTheMainLoop() {
    for (int turn = 0; turn < 1000; ++turn) {
      ASSERT_EQ(app_->OnIdle(), 1);
      if (document_->Step() == 0) return;
    }
    FAIL() << "the document never ended";
  }

  TickingApp* ticking_ = nullptr;
  std::vector<Frame> frames_;
};

TEST_F(ScenePresentTest, ASceneSetUpWithManyCallsIsPresentedOnceWholeAtTheWait) {
  // The title on layer 1; then the scene: a new background on layer 1, a figure on layer 2 at
  // (100, 0), and a message window on layer 3 at (200, 40), filled and shown.
  const std::string script =
      Call(19, 0, {"1", "64", "32", "10", "1"}) + Call(19, 1, {"\"title.akb\"", "1"}) + Call(19, 10, {"1"}) +
      Call(26, 0, {"40"}) + Call(19, 1, {"\"back.akb\"", "1"}) + Call(19, 0, {"2", "16", "16", "20", "1"}) +
      Call(19, 1, {"\"figure.akb\"", "2"}) + Call(19, 14, {"2", "100", "0"}) + Call(19, 10, {"2"}) +
      Call(19, 0, {"3", "32", "8", "30", "1"}) + Call(19, 14, {"3", "200", "40"}) +
      Call(19, 6, {"0", "0", "32", "8", "3", "0xFF1020C0", "1"}) + Call(19, 10, {"3"}) + Call(26, 0, {"40"}) + "end\n";
  Start({{"start.mes", script}}, {{"title.akb", Picture(64, 32, kTitle)},
                                  {"back.akb", Picture(64, 32, kBackground)},
                                  {"figure.akb", Picture(16, 16, kFigure)}});
  RunAsTheMainLoop();
  EXPECT_EQ(frames_, (std::vector<Frame>{{kTitle, kNothing, kNothing}, {kBackground, kFigure, kWindow}}));
}

TEST_F(ScenePresentTest, AShakePresentsEachOfItsPositionsAndThenTheSceneAtRest) {
  // Library 3: begin, three positions with a wait each, end; then the script waits.
  const std::string script = Call(19, 0, {"1", "64", "32", "10", "1"}) + Call(19, 1, {"\"back.akb\"", "1"}) +
                             Call(19, 10, {"1"}) + Call(26, 0, {"40"}) + Call(3, 0, {}) + Call(3, 1, {"8", "0"}) +
                             Call(3, 1, {"-8", "0"}) + Call(3, 1, {"8", "0"}) + Call(3, 2, {}) + Call(26, 0, {"40"}) +
                             "end\n";
  Start({{"start.mes", script}}, {{"back.akb", Picture(64, 32, kBackground)}});
  RunAsTheMainLoop();
  EXPECT_EQ(frames_.size(), 5u) << "the scene, three positions of the shake, the scene at rest";
  for (const Frame& frame : frames_) EXPECT_EQ(frame.background, kBackground);
}

}  // namespace
