#include "platform/movie_graph.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/movie_decoder.h"
#include "platform/movie_picture.h"
#include "platform/movie_sound_ring.h"

extern "C" {
#include <libavutil/log.h>
}

namespace platform {
namespace {

constexpr uint32_t kSoundRingMilliseconds = 1000;
constexpr int64_t kHundredNanosecondsPerSecond = 10'000'000;

class MovieGraph final : public IMovieGraph {
 public:
  MovieGraph(std::unique_ptr<MovieDecoder> decoder, IMovieFrameSink* sink, const MovieGraphOptions& options)
      : decoder_(std::move(decoder)), sink_(sink), paced_(options.paced), sound_(options.sound) {}

  bool Start(std::string* error) {
    uint32_t width = decoder_->Width(), height = decoder_->Height();
    sink_->SetMediaType(decoder_->Width(), decoder_->Height(), &width, &height);
    if (width == 0 || height == 0 || !picture_.Allocate(width, height)) {
      if (error) *error = "the picture cannot be made at the size asked for";
      return false;
    }
    if (decoder_->HasSound()) ring_.Create(sound_, kSoundRingMilliseconds);
    stop_ = decoder_->FrameCount();
    thread_ = std::thread([this] { ThreadMain(); });
    return true;
  }

  ~MovieGraph() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    thread_.join();
    ring_.Stop();
  }

  int32_t Run() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == MovieState::kPaused && clockSet_) clockBase_ += static_cast<uint32_t>(Elapsed(Now(), pausedAt_));
    if (state_ == MovieState::kStopped) clockSet_ = false;
    state_ = MovieState::kRunning;
    changed_.notify_all();
    return kMovieOk;
  }

  int32_t Pause() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == MovieState::kRunning) pausedAt_ = Now();
    if (state_ == MovieState::kStopped) clockSet_ = false;
    state_ = MovieState::kPaused;
    changed_.notify_all();
    return kMovieOk;
  }

  int32_t Stop() override {
    std::unique_lock<std::mutex> lock(mutex_);
    state_ = MovieState::kStopped;
    clockSet_ = false;
    changed_.notify_all();
    if (std::this_thread::get_id() != thread_.get_id()) changed_.wait(lock, [this] { return !inRender_; });
    return kMovieOk;
  }

  int32_t GetState(uint32_t, MovieState* state) override {
    if (!state) return kMovieFail;
    std::lock_guard<std::mutex> lock(mutex_);
    *state = state_;  // changes take effect at once
    return kMovieOk;
  }

  int32_t SetTimeFormat(bool frames) override {
    std::lock_guard<std::mutex> lock(mutex_);
    frames_ = frames;
    return kMovieOk;
  }

  int32_t SetPositions(int64_t start, int64_t stop) override {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto toFrames = [this](int64_t position) {
      // Nearest, so that a frame's time rounded down to 100 ns comes back as that frame.
      return frames_ ? position
                     : (position * kMovieFramesPerSecond + kHundredNanosecondsPerSecond / 2) / kHundredNanosecondsPerSecond;
    };
    start_ = std::max<int64_t>(0, toFrames(start));
    stop_ = stop < 0 ? decoder_->FrameCount() : std::min(toFrames(stop), decoder_->FrameCount());
    seekPending_ = true;
    completed_ = false;
    changed_.notify_all();
    return kMovieOk;
  }

  int64_t FrameCount() const override { return decoder_->FrameCount(); }
  uint32_t VideoWidth() const override { return decoder_->Width(); }
  uint32_t VideoHeight() const override { return decoder_->Height(); }

  int32_t SetVolume(int32_t hundredthsOfDecibel) override {
    if (hundredthsOfDecibel < -10000 || hundredthsOfDecibel > 0) return kMovieFail;
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = hundredthsOfDecibel;
    ring_.SetVolume(volume_);  // the device's buffers take calls from any thread
    return kMovieOk;
  }

  int32_t GetVolume(int32_t* hundredthsOfDecibel) override {
    if (!hundredthsOfDecibel) return kMovieFail;
    std::lock_guard<std::mutex> lock(mutex_);
    *hundredthsOfDecibel = volume_;
    return kMovieOk;
  }

  void SetEventNotify(std::function<void()> notify) override {
    std::lock_guard<std::mutex> lock(mutex_);
    notify_ = std::move(notify);
  }

  bool GetEvent(int32_t* code) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (events_.empty()) return false;
    if (code) *code = events_.front();
    events_.pop_front();
    return true;
  }

 private:
  void ThreadMain();
  bool Seek(std::unique_lock<std::mutex>& lock);
  void Complete(std::unique_lock<std::mutex>& lock);
  // The sound plays while the pictures do, and after the last one until what was written is out.
  void FollowSound();
  bool WaitUntilDue(std::unique_lock<std::mutex>& lock, int64_t number);

  std::unique_ptr<MovieDecoder> decoder_;
  IMovieFrameSink* const sink_;
  const bool paced_;
  ISoundDevice* const sound_;
  BgraPicture picture_;
  MovieSoundRing ring_;  // the graph's thread refills it; only its buffer is touched elsewhere
  std::vector<int16_t> decodedSound_;
  std::thread thread_;

  std::mutex mutex_;
  std::condition_variable changed_;
  bool quit_ = false;
  MovieState state_ = MovieState::kStopped;
  bool frames_ = true;
  int64_t start_ = 0;
  int64_t stop_ = 0;  // exclusive
  bool seekPending_ = false;
  bool ended_ = false;      // the stream gave its last picture
  bool completed_ = false;  // the completion event for the current positions was queued
  bool draining_ = false;   // completed, the sound written still playing out
  bool held_ = false;       // a picture converted and not yet shown (waiting for its time or Run)
  int64_t heldNumber_ = 0;
  bool inRender_ = false;
  bool soundOn_ = false;
  bool clockSet_ = false;
  uint32_t clockBase_ = 0;  // when frame clockFrame_ is due
  int64_t clockFrame_ = 0;
  uint32_t pausedAt_ = 0;
  int32_t volume_ = 0;
  std::deque<int32_t> events_;
  std::function<void()> notify_;
};

void MovieGraph::FollowSound() {
  if (!ring_.Active()) return;
  if (draining_ && ring_.PendingMilliseconds() == 0) draining_ = false;
  const bool wanted = state_ == MovieState::kRunning && (!completed_ || draining_);
  if (wanted == soundOn_) return;
  soundOn_ = wanted;
  if (wanted) {
    ring_.Play();
  } else {
    ring_.Stop();
  }
}

bool MovieGraph::Seek(std::unique_lock<std::mutex>& lock) {
  seekPending_ = false;
  held_ = false;
  draining_ = false;
  clockSet_ = false;
  const int64_t target = start_;
  lock.unlock();
  ring_.Clear();
  decodedSound_.clear();
  const bool found = decoder_->SeekTo(target, &decodedSound_);
  ring_.Append(decodedSound_);
  decodedSound_.clear();
  lock.lock();
  ended_ = !found;
  return !seekPending_;
}

void MovieGraph::Complete(std::unique_lock<std::mutex>& lock) {
  completed_ = true;
  held_ = false;
  // Paced, the sound written runs out on its own (it belongs to the last pictures); unpaced,
  // it is ahead of the pictures by far and is dropped.
  draining_ = paced_;
  if (!paced_) {
    lock.unlock();
    ring_.Clear();
    lock.lock();
  }
  events_.push_back(kMovieEventComplete);
  std::function<void()> notify = notify_;
  lock.unlock();
  if (notify) notify();
  lock.lock();
}

// Waits (never spinning) until the picture's time on the engine clock; false when the wait
// was cut short by a change of state, a seek or the end of the graph.
bool MovieGraph::WaitUntilDue(std::unique_lock<std::mutex>& lock, int64_t number) {
  if (!paced_) return true;
  if (!clockSet_) {
    clockSet_ = true;
    clockBase_ = Now();
    clockFrame_ = number;
  }
  for (;;) {
    if (quit_ || seekPending_ || state_ != MovieState::kRunning) return false;
    // Taken afresh each time: a pause and a run while waiting move the clock's base.
    const uint32_t due = clockBase_ + static_cast<uint32_t>((number - clockFrame_) * 1000 / kMovieFramesPerSecond);
    const int32_t left = Elapsed(due, Now());
    if (left <= 0) return true;
    changed_.wait_for(lock, std::chrono::milliseconds(left));
  }
}

void MovieGraph::ThreadMain() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    FollowSound();
    if (seekPending_) {
      Seek(lock);
      continue;
    }
    if (state_ != MovieState::kRunning || completed_) {
      if (draining_) {
        changed_.wait_for(lock, std::chrono::milliseconds(std::max<uint32_t>(10, ring_.PendingMilliseconds())));
      } else {
        changed_.wait(lock);
      }
      continue;
    }
    if (!held_) {
      if (ended_) {
        Complete(lock);
        continue;
      }
      lock.unlock();
      const AVFrame* picture = decoder_->NextPicture(&decodedSound_);
      ring_.Append(decodedSound_);
      decodedSound_.clear();
      const int64_t number = picture ? decoder_->PictureNumber() : -1;
      const bool converted = picture && number < stop_ && picture_.Convert(picture);
      lock.lock();
      if (seekPending_) continue;  // this picture belongs to the old positions
      if (!picture || number >= stop_ || !converted) {
        ended_ = !picture || !converted;
        Complete(lock);
        continue;
      }
      held_ = true;
      heldNumber_ = number;
    }
    if (!WaitUntilDue(lock, heldNumber_)) continue;
    held_ = false;
    inRender_ = true;
    const MovieFrame frame = picture_.Frame(heldNumber_);
    lock.unlock();
    sink_->RenderFrame(frame);
    lock.lock();
    inRender_ = false;
    changed_.notify_all();
  }
}

}  // namespace

std::unique_ptr<IMovieGraph> OpenMovieGraph(std::shared_ptr<IMovieByteSource> source, IMovieFrameSink* sink,
                                            const MovieGraphOptions& options, std::string* error) {
  if (!source || !sink) {
    if (error) *error = "no source or no sink";
    return nullptr;
  }
  // Damaged movies are answered by results; the libraries' own reports would only clutter the
  // terminal.
  av_log_set_level(AV_LOG_QUIET);
  auto decoder = std::make_unique<MovieDecoder>();
  if (!decoder->Open(std::move(source), error)) return nullptr;
  auto graph = std::make_unique<MovieGraph>(std::move(decoder), sink, options);
  if (!graph->Start(error)) return nullptr;
  return graph;
}

}  // namespace platform
