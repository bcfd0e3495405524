// Movies for the movie tests: members in memory as byte sources, a sink that reads each picture's
// number back from its pixels and lets a test hold the graph's thread on a picture, and the graph's
// own word on when its threads have nothing left to do.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "moviemaker/frame_code.h"
#include "moviemaker/movie_maker.h"
#include "platform/movie_graph.h"

class MemoryByteSource final : public platform::IMovieByteSource {
 public:
  explicit MemoryByteSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() override { return bytes_.size(); }
  int64_t ReadAt(uint64_t position, void* buffer, uint32_t bytes) override {
    if (position >= bytes_.size()) return 0;
    const size_t count = std::min<size_t>(bytes, bytes_.size() - position);
    std::memcpy(buffer, bytes_.data() + position, count);
    return static_cast<int64_t>(count);
  }

 private:
  std::vector<uint8_t> bytes_;
};

class CodeReadingSink final : public platform::IMovieFrameSink {
 public:
  CodeReadingSink(uint32_t width = 0, uint32_t height = 0) : width_(width), height_(height) {}

  void SetMediaType(uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight) override {
    *outWidth = width_ ? width_ : width;
    *outHeight = height_ ? height_ : height;
  }
  void RenderFrame(const platform::MovieFrame& frame) override {
    std::unique_lock<std::mutex> lock(mutex_);
    codes_.push_back(moviecode::ReadNumber(frame.pixels, static_cast<int>(frame.width), static_cast<int>(frame.height),
                                           static_cast<int>(frame.pitch)));
    numbers_.push_back(frame.number);
    threads_.insert(std::this_thread::get_id());
    lastWidth_ = frame.width;
    lastHeight_ = frame.height;
    changed_.notify_all();
    changed_.wait(lock, [&] { return holdAt_ < 0 || frame.number != holdAt_ || released_; });
  }

  // The graph's thread stays in RenderFrame of picture `number` until Release.
  void HoldAt(int64_t number) {
    std::lock_guard<std::mutex> lock(mutex_);
    holdAt_ = number;
    released_ = false;
  }
  void WaitUntilHeld() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return !numbers_.empty() && numbers_.back() == holdAt_; });
  }
  // Until `count` pictures have come in all; false after 10 s.
  bool WaitForPictures(size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return codes_.size() >= count; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<int64_t> Codes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return codes_;
  }
  std::vector<int64_t> Numbers() {
    std::lock_guard<std::mutex> lock(mutex_);
    return numbers_;
  }
  // How many threads the pictures came on.
  size_t Threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_.size();
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    codes_.clear();
    numbers_.clear();
    threads_.clear();
  }
  uint32_t LastWidth() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastWidth_;
  }
  uint32_t LastHeight() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lastHeight_;
  }

 private:
  const uint32_t width_, height_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<int64_t> codes_, numbers_;
  std::set<std::thread::id> threads_;
  int64_t holdAt_ = -1;
  bool released_ = false;
  uint32_t lastWidth_ = 0, lastHeight_ = 0;
};

// The graph's events, waited for without spinning.
class EventWaiter {
 public:
  explicit EventWaiter(platform::IMovieGraph& graph) : graph_(graph) {
    graph.SetEventNotify([this] {
      std::lock_guard<std::mutex> lock(mutex_);
      ++notified_;
      changed_.notify_all();
    });
  }
  // Waits for the next completion; false after 10 s without one.
  bool WaitForCompletion() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::seconds(10), [&] { return notified_ > taken_; })) return false;
    ++taken_;
    int32_t code = 0;
    return graph_.GetEvent(&code) && code == platform::kMovieEventComplete;
  }
  int Pending() {
    int count = 0;
    int32_t code = 0;
    while (graph_.GetEvent(&code)) ++count;
    return count;
  }

 private:
  platform::IMovieGraph& graph_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int notified_ = 0, taken_ = 0;
};

// The graph's two threads as its test seam (MovieGraphOptions::onWaiting) tells them: a test waits
// for them to have nothing left to do before it looks for what must not have happened.
class GraphWaits {
 public:
  std::function<void(bool, bool, bool)> Hook() {
    return [this](bool decoder, bool presenter, bool presenterHasDeadline) {
      std::lock_guard<std::mutex> lock(mutex_);
      decoder_ = decoder;
      presenter_ = presenter;
      presenterHasDeadline_ = presenterHasDeadline;
      changed_.notify_all();
    };
  }
  // Until both threads wait, each since the last call that moved the graph on: it does nothing
  // more until the test moves it on again. False after 10 s.
  bool UntilIdle() {
    return Until([&] { return decoder_ && presenter_; });
  }
  // Until both threads wait with no time set to wake them: nothing but a call wakes the graph.
  bool UntilAtRest() {
    return Until([&] { return decoder_ && presenter_ && !presenterHasDeadline_; });
  }
  // Until the decoding thread waits: the queue of pictures decoded ahead is full, or there is
  // nothing to decode.
  bool UntilDecoderWaits() {
    return Until([&] { return decoder_; });
  }

 private:
  template <typename Holds>
  bool Until(Holds holds) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(10), holds);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  bool decoder_ = false;
  bool presenter_ = false;
  bool presenterHasDeadline_ = false;
};
