// A movie graph that decodes nothing: it records the calls made to it, and hands pictures and
// completion events to its sink only when the test says so.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/movie_graph.h"

// Keeps a movie's state in plain fields, so that a test can read back what a player asked for.
// Run, Pause and Stop share Set, which takes on the new state at once and logs the call's name;
// GetState then reports it with no transition in between. Events wait in a queue that Complete
// fills and GetEvent drains oldest first, while pictures skip the queue and go straight to the
// sink.
class FakeMovieGraph final : public platform::IMovieGraph {
 public:
  struct Positions {
    int64_t start;
    int64_t stop;
  };

  explicit FakeMovieGraph(platform::IMovieFrameSink* sink, bool acceptsFrames = true)
      : sink_(sink), acceptsFrames_(acceptsFrames) {}

  int32_t Run() override { return Set(platform::MovieState::kRunning, "Run"); }
  int32_t Pause() override { return Set(platform::MovieState::kPaused, "Pause"); }
  int32_t Stop() override { return Set(platform::MovieState::kStopped, "Stop"); }
  int32_t GetState(uint32_t, platform::MovieState* state) override {
    *state = state_;
    return platform::kMovieOk;
  }
  int32_t SetTimeFormat(bool frames) override {
    // Only a switch to frames can be refused, and a refusal leaves frames_ as it was; asking for
    // false succeeds even when acceptsFrames_ is false.
    if (frames && !acceptsFrames_) return platform::kMovieFormatRefused;
    frames_ = frames;
    return platform::kMovieOk;
  }
  int32_t SetPositions(int64_t start, int64_t stop) override {
    positions.push_back({start, stop});
    return platform::kMovieOk;
  }
  int64_t FrameCount() const override { return 300; }
  uint32_t VideoWidth() const override { return 4; }
  uint32_t VideoHeight() const override { return 2; }
  int32_t SetVolume(int32_t volume) override {
    volume_ = volume;
    return platform::kMovieOk;
  }
  int32_t GetVolume(int32_t* volume) override {
    *volume = volume_;
    return platform::kMovieOk;
  }
  void SetEventNotify(std::function<void()> notify) override { notify_ = std::move(notify); }
  bool GetEvent(int32_t* code) override {
    // An empty queue leaves *code unwritten, so the caller must check the result before reading
    // it.
    if (events_.empty()) return false;
    *code = events_.front();
    events_.erase(events_.begin());
    return true;
  }

  // What the test drives.
  void Complete() {
    // The event goes in before the notification because the callback runs inside this call and may
    // fetch it with GetEvent at once.
    events_.push_back(platform::kMovieEventComplete);
    if (notify_) notify_();
  }
  void Picture(const platform::MovieFrame& frame) { sink_->RenderFrame(frame); }

  platform::MovieState state_ = platform::MovieState::kStopped;
  std::vector<Positions> positions;
  std::vector<std::string> calls;
  int32_t volume_ = 0;
  bool frames_ = false;

 private:
  int32_t Set(platform::MovieState state, const char* call) {
    state_ = state;
    calls.push_back(call);
    return platform::kMovieOk;
  }
  platform::IMovieFrameSink* sink_;
  bool acceptsFrames_;
  std::function<void()> notify_;
  std::vector<int32_t> events_;
};
