#include "platform/movie_graph.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <numeric>
#include <thread>

#include "media/movie_test_support.h"
#include "platform/clock.h"
#include "platform/sound_device.h"

namespace {

using platform::kMovieOk;

// One movie per size and sound, made once for the whole program.
const std::vector<uint8_t>& TestMovie(int width = 160, int height = 120, int frames = 90) {
  static std::map<std::tuple<int, int, int>, std::vector<uint8_t>> made;
  auto& bytes = made[{width, height, frames}];
  if (bytes.empty()) {
    moviemaker::MovieSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.toneHertz = 1000;
    std::string error;
    bytes = moviemaker::MakeMovie(spec, &error);
    EXPECT_FALSE(bytes.empty()) << error;
  }
  return bytes;
}

class MovieGraphTest : public ::testing::Test {
 protected:
  void Open(const std::vector<uint8_t>& bytes, platform::ISoundDevice* sound = nullptr) {
    platform::MovieGraphOptions options;
    options.sound = sound;
    options.paced = false;
    options.onWaiting = waits_.Hook();
    std::string error;
    graph_ = platform::OpenMovieGraph(std::make_shared<MemoryByteSource>(bytes), &sink_, options, &error);
    ASSERT_TRUE(graph_) << error;
    events_ = std::make_unique<EventWaiter>(*graph_);
  }
  void TearDown() override {
    sink_.Release();
    graph_.reset();  // before the event waiter the graph calls
  }
  static std::vector<int64_t> Range(int64_t from, int64_t to) {
    std::vector<int64_t> numbers(static_cast<size_t>(to - from));
    std::iota(numbers.begin(), numbers.end(), from);
    return numbers;
  }

  CodeReadingSink sink_;
  GraphWaits waits_;
  std::unique_ptr<platform::IMovieGraph> graph_;
  std::unique_ptr<EventWaiter> events_;
};

TEST_F(MovieGraphTest, SeekShowsExactlyTheFrameSoughtThenCompletesOnce) {
  Open(TestMovie());
  EXPECT_EQ(graph_->FrameCount(), 90);
  EXPECT_EQ(graph_->VideoWidth(), 160u);
  EXPECT_EQ(graph_->VideoHeight(), 120u);
  // Key frames every 15 pictures, two B pictures between references: the frames around the key
  // frames, a B picture, the first and the last. Run once positions are given (the graph would
  // otherwise play from the start), then new positions after each completion.
  for (int64_t frame : {0, 1, 14, 15, 16, 29, 44, 45, 46, 60, 73, 89, 7, 3}) {
    sink_.Clear();
    ASSERT_EQ(graph_->SetPositions(frame, frame + 1), kMovieOk);
    ASSERT_EQ(graph_->Run(), kMovieOk);
    ASSERT_TRUE(events_->WaitForCompletion()) << frame;
    EXPECT_EQ(sink_.Codes(), std::vector<int64_t>{frame}) << frame;
    EXPECT_EQ(sink_.Numbers(), std::vector<int64_t>{frame}) << frame;
  }
  EXPECT_EQ(events_->Pending(), 0);
}

TEST_F(MovieGraphTest, RangeShowsItsFramesThenOneCompletionAndNewPositionsPlayAgain) {
  Open(TestMovie());
  ASSERT_EQ(graph_->SetPositions(10, 20), kMovieOk);
  ASSERT_EQ(graph_->Run(), kMovieOk);
  ASSERT_TRUE(events_->WaitForCompletion());
  EXPECT_EQ(sink_.Codes(), Range(10, 20));
  EXPECT_EQ(events_->Pending(), 0);

  // After completing, the graph stays running and plays new positions; times in 100 ns units
  // at 30 frames per second.
  sink_.Clear();
  ASSERT_EQ(graph_->SetTimeFormat(false), kMovieOk);
  ASSERT_EQ(graph_->SetPositions(85 * 10'000'000LL / 30, -1), kMovieOk);
  ASSERT_TRUE(events_->WaitForCompletion());
  EXPECT_EQ(sink_.Codes(), Range(85, 90));
  platform::MovieState state{};
  EXPECT_EQ(graph_->GetState(0, &state), kMovieOk);
  EXPECT_EQ(state, platform::MovieState::kRunning);
}

// Pause and Stop alike: the pictures decoded ahead wait, and Run goes on from the next one.
TEST_F(MovieGraphTest, PauseOrStopHoldsThePicturesAndRunGoesOnFromTheNext) {
  const struct {
    const char* name;
    int32_t (platform::IMovieGraph::*hold)();
    platform::MovieState state;
  } cases[] = {
      {"pause", &platform::IMovieGraph::Pause, platform::MovieState::kPaused},
      {"stop", &platform::IMovieGraph::Stop, platform::MovieState::kStopped},
  };
  for (const auto& c : cases) {
    Open(TestMovie());
    sink_.Clear();
    sink_.HoldAt(5);
    ASSERT_EQ(graph_->Run(), kMovieOk);
    sink_.WaitUntilHeld();
    // Paused first, so that the picture held is the last one shown (Stop waits for the sink
    // to be left).
    ASSERT_EQ(graph_->Pause(), kMovieOk);
    sink_.Release();
    ASSERT_EQ((graph_.get()->*c.hold)(), kMovieOk);
    ASSERT_TRUE(waits_.UntilIdle()) << c.name;
    EXPECT_EQ(sink_.Codes(), Range(0, 6)) << c.name;  // nothing while held
    platform::MovieState state{};
    EXPECT_EQ(graph_->GetState(0, &state), kMovieOk);
    EXPECT_EQ(state, c.state) << c.name;
    ASSERT_EQ(graph_->Run(), kMovieOk);
    ASSERT_TRUE(events_->WaitForCompletion()) << c.name;
    EXPECT_EQ(sink_.Codes(), Range(0, 90)) << c.name;
    EXPECT_EQ(sink_.Threads(), 1u) << c.name;
    TearDown();
  }
}

// New positions while pictures of the old ones are decoded ahead and one is in the sink: none of
// the old ones comes after it, and one completion ends the new range; the same while paused.
TEST_F(MovieGraphTest, NewPositionsDropThePicturesDecodedAhead) {
  Open(TestMovie());
  sink_.HoldAt(5);
  ASSERT_EQ(graph_->Run(), kMovieOk);
  sink_.WaitUntilHeld();
  ASSERT_TRUE(waits_.UntilDecoderWaits());  // with its queue full of the pictures after 5
  ASSERT_EQ(graph_->SetPositions(40, 45), kMovieOk);
  sink_.Release();
  ASSERT_TRUE(events_->WaitForCompletion());
  std::vector<int64_t> expected = Range(0, 6);
  for (int64_t n : Range(40, 45)) expected.push_back(n);
  EXPECT_EQ(sink_.Codes(), expected);
  EXPECT_EQ(events_->Pending(), 0);

  sink_.Clear();
  sink_.HoldAt(12);
  ASSERT_EQ(graph_->SetPositions(10, 60), kMovieOk);
  sink_.WaitUntilHeld();
  ASSERT_EQ(graph_->Pause(), kMovieOk);
  sink_.Release();
  ASSERT_EQ(graph_->SetPositions(70, 73), kMovieOk);
  ASSERT_EQ(graph_->Run(), kMovieOk);
  ASSERT_TRUE(events_->WaitForCompletion());
  EXPECT_EQ(sink_.Codes(), (std::vector<int64_t>{10, 11, 12, 70, 71, 72}));
  EXPECT_EQ(events_->Pending(), 0);
  EXPECT_EQ(sink_.Threads(), 1u);
}

TEST_F(MovieGraphTest, PicturesComeAtTheSizeTheSinkAsksFor) {
  CodeReadingSink half(80, 60);
  platform::MovieGraphOptions options;
  options.paced = false;
  std::string error;
  auto graph = platform::OpenMovieGraph(std::make_shared<MemoryByteSource>(TestMovie()), &half, options, &error);
  ASSERT_TRUE(graph) << error;
  EventWaiter events(*graph);
  graph->SetPositions(40, 43);
  graph->Run();
  ASSERT_TRUE(events.WaitForCompletion());
  EXPECT_EQ(half.Codes(), Range(40, 43));
  EXPECT_EQ(half.LastWidth(), 80u);
  EXPECT_EQ(half.LastHeight(), 60u);
  graph.reset();
}

// A paced graph (no sound device) over a test movie, on an engine clock the test moves.
class MovieGraphPacing : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClockSource([this] { return now_.load(); }); }
  void TearDown() override {
    sink_.Release();
    events_.reset();
    graph_.reset();  // before the clock it reads
    platform::SetClockSource(nullptr);
  }
  void Open(const std::vector<uint8_t>& movie) {
    platform::MovieGraphOptions options;  // paced
    options.onWaiting = waits_.Hook();
    std::string error;
    graph_ = platform::OpenMovieGraph(std::make_shared<MemoryByteSource>(movie), &sink_, options, &error);
    ASSERT_TRUE(graph_) << error;
    events_ = std::make_unique<EventWaiter>(*graph_);
  }

  std::atomic<uint32_t> now_{5000};
  CodeReadingSink sink_;
  GraphWaits waits_;
  std::unique_ptr<platform::IMovieGraph> graph_;
  std::unique_ptr<EventWaiter> events_;
};

// Each picture waits for its time on the engine clock: frame n is due n/30 s after Run, and time
// spent paused does not count. Where a frame is not yet due, the graph is let settle (both
// threads waiting) before the pictures are counted.
TEST_F(MovieGraphPacing, PicturesFollowTheEngineClockAndPauseHoldsIt) {
  ASSERT_NO_FATAL_FAILURE(Open(TestMovie()));
  graph_->Run();
  ASSERT_TRUE(waits_.UntilIdle());
  EXPECT_EQ(sink_.Codes().size(), 1u);  // the first at once; the clock stands: frame 1 is not due
  now_ += 100;                          // frames 1-3 fall due (33, 66, 100 ms)
  ASSERT_TRUE(sink_.WaitForPictures(4));
  ASSERT_TRUE(waits_.UntilIdle());
  EXPECT_EQ(sink_.Codes().size(), 4u);
  graph_->Pause();
  now_ += 5000;  // paused: frame 4 is still 33 ms away
  graph_->Run();
  ASSERT_TRUE(waits_.UntilIdle());
  EXPECT_EQ(sink_.Codes().size(), 4u);
  now_ += 34;
  ASSERT_TRUE(sink_.WaitForPictures(5));
  ASSERT_TRUE(waits_.UntilIdle());
  EXPECT_EQ(sink_.Codes(), (std::vector<int64_t>{0, 1, 2, 3, 4}));
}

// A movie whose sound has nowhere to play has no sound to play out once its last picture is
// shown: after its completion the graph rests until it is called, instead of waking every few
// milliseconds to look at sound that is not there.
TEST_F(MovieGraphPacing, ACompletedMovieWithoutSoundRestsUntilCalled) {
  ASSERT_NO_FATAL_FAILURE(Open(TestMovie(160, 120, 10)));
  graph_->Run();
  ASSERT_TRUE(sink_.WaitForPictures(1));  // the clock starts at the first picture
  now_ += 1000;                           // every picture due
  ASSERT_TRUE(events_->WaitForCompletion());
  EXPECT_TRUE(waits_.UntilAtRest());
}

// The mixer pulled by the test while the graph's thread holds on a picture: the ring holds the
// sound decoded so far.
double MovieSoundLevel(int32_t volume) {
  auto device = platform::CreateSoundDevice(false);
  CodeReadingSink sink;
  platform::MovieGraphOptions options;
  options.sound = device.get();
  options.paced = false;
  std::string error;
  auto graph = platform::OpenMovieGraph(std::make_shared<MemoryByteSource>(TestMovie()), &sink, options, &error);
  EXPECT_TRUE(graph) << error;
  if (!graph) return -1;
  EXPECT_EQ(graph->SetVolume(volume), kMovieOk);
  int32_t kept = 1;
  EXPECT_EQ(graph->GetVolume(&kept), kMovieOk);
  EXPECT_EQ(kept, volume);
  sink.HoldAt(15);
  graph->Run();
  sink.WaitUntilHeld();
  std::vector<int16_t> mixed(2 * 4410);
  device->Mix(mixed.data(), 4410);
  sink.Release();
  graph.reset();
  double sum = 0;
  for (int16_t sample : mixed) sum += static_cast<double>(sample) * sample;
  return std::sqrt(sum / static_cast<double>(mixed.size()));
}

TEST(MovieGraphSound, VolumeZeroGivesTheToneAndMinus10000Silence) {
  EXPECT_GT(MovieSoundLevel(0), 12000 / std::sqrt(2.0) * 0.7);  // the tone's level, give or take the codec
  EXPECT_EQ(MovieSoundLevel(-10000), 0.0);
}

TEST(MovieGraphDamage, DamagedMoviesAreRefusedOrEndWithACompletion) {
  const std::vector<uint8_t>& whole = TestMovie();
  std::vector<uint8_t> garbage(whole.size());
  uint32_t seed = 12345;
  for (uint8_t& byte : garbage) byte = static_cast<uint8_t>((seed = seed * 1103515245 + 12345) >> 24);
  std::vector<uint8_t> scrambledMiddle = whole;
  for (size_t i = whole.size() / 3; i < whole.size() / 2; ++i) scrambledMiddle[i] ^= static_cast<uint8_t>(i * 7);
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool opens;
  } cases[] = {
      {"empty", {}, false},
      {"garbage", garbage, false},
      {"a few bytes", std::vector<uint8_t>(whole.begin(), whole.begin() + 20), false},
      {"cut in half", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(whole.size() / 2)), true},
      {"scrambled middle", scrambledMiddle, true},
  };
  for (const auto& c : cases) {
    CodeReadingSink sink;
    platform::MovieGraphOptions options;
    options.paced = false;
    std::string error;
    auto graph = platform::OpenMovieGraph(std::make_shared<MemoryByteSource>(c.bytes), &sink, options, &error);
    ASSERT_EQ(graph != nullptr, c.opens) << c.name << ": " << error;
    if (!graph) {
      EXPECT_FALSE(error.empty()) << c.name;
      continue;
    }
    EventWaiter events(*graph);
    graph->Run();
    EXPECT_TRUE(events.WaitForCompletion()) << c.name;
    // Seeks past the damage end the same way.
    graph->SetPositions(graph->FrameCount() - 1, -1);
    EXPECT_TRUE(events.WaitForCompletion()) << c.name;
    EXPECT_FALSE(sink.Codes().empty()) << c.name;
    graph.reset();
  }
}

}  // namespace
