#include "platform/movie_graph.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/clock.h"
#include "platform/ffmpeg_library.h"
#include "platform/movie_decoder.h"
#include "platform/movie_picture.h"
#include "platform/movie_picture_queue.h"
#include "platform/movie_sound_ring.h"
#include "platform/sdl_thread_storage.h"

namespace platform {
namespace {

constexpr uint32_t kSoundRingMilliseconds = 1000;
constexpr int64_t kHundredNanosecondsPerSecond = 10'000'000;

// Two threads: one reads and decodes (and feeds the sound ring), the other converts each
// picture to BGRA, waits for its time and hands it to the sink, so that converting a picture
// overlaps decoding the next. A few decoded pictures wait between them (MoviePictureQueue);
// new positions drop them along with whatever either thread was doing for the old positions.
class MovieGraph final : public IMovieGraph {
 public:
  MovieGraph(std::unique_ptr<MovieDecoder> decoder, IMovieFrameSink* sink, const MovieGraphOptions& options)
      : decoder_(std::move(decoder)),
        sink_(sink),
        paced_(options.paced),
        sound_(options.sound),
        onWaiting_(options.onWaiting) {}

  bool Start(std::string* error) {
    uint32_t width = decoder_->Width(), height = decoder_->Height();
    sink_->SetMediaType(decoder_->Width(), decoder_->Height(), &width, &height);
    if (width == 0 || height == 0 || !picture_.Allocate(width, height)) {
      if (error) *error = "the picture cannot be made at the size asked for";
      return false;
    }
    if (decoder_->HasSound()) ring_.Create(sound_, kSoundRingMilliseconds);
    stop_ = decoder_->FrameCount();
    decodeThread_ = std::thread([this] {
      SdlThreadStorage storage;
      DecodeMain();
    });
    presentThread_ = std::thread([this] {
      SdlThreadStorage storage;
      PresentMain();
    });
    return true;
  }

  ~MovieGraph() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      WakeAll();
    }
    decodeThread_.join();
    presentThread_.join();
    std::lock_guard<std::mutex> ringLock(ringMutex_);
    ring_.Stop();
  }

  int32_t Run() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == MovieState::kPaused && clockSet_) clockBase_ += static_cast<uint32_t>(Elapsed(Now(), pausedAt_));
    if (state_ == MovieState::kStopped) clockSet_ = false;
    state_ = MovieState::kRunning;
    WakeAll();
    return kMovieOk;
  }

  int32_t Pause() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ == MovieState::kRunning) pausedAt_ = Now();
    if (state_ == MovieState::kStopped) clockSet_ = false;
    state_ = MovieState::kPaused;
    WakeAll();
    return kMovieOk;
  }

  // The pictures already decoded stay queued: the position stays, and they are the ones that
  // follow it.
  int32_t Stop() override {
    std::unique_lock<std::mutex> lock(mutex_);
    state_ = MovieState::kStopped;
    clockSet_ = false;
    WakeAll();
    if (std::this_thread::get_id() != presentThread_.get_id()) rendered_.wait(lock, [this] { return !inRender_; });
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
      return frames_
                 ? position
                 : (position * kMovieFramesPerSecond + kHundredNanosecondsPerSecond / 2) / kHundredNanosecondsPerSecond;
    };
    start_ = std::max<int64_t>(0, toFrames(start));
    stop_ = stop < 0 ? decoder_->FrameCount() : std::min(toFrames(stop), decoder_->FrameCount());
    ++generation_;
    seekPending_ = true;
    decodeDone_ = false;
    queue_.Clear();
    converted_ = false;
    completed_ = false;
    draining_ = false;
    clockSet_ = false;
    WakeAll();
    return kMovieOk;
  }

  int64_t FrameCount() const override { return decoder_->FrameCount(); }
  uint32_t VideoWidth() const override { return decoder_->Width(); }
  uint32_t VideoHeight() const override { return decoder_->Height(); }

  int32_t SetVolume(int32_t hundredthsOfDecibel) override {
    if (hundredthsOfDecibel < -10000 || hundredthsOfDecibel > 0) return kMovieFail;
    std::lock_guard<std::mutex> lock(mutex_);
    volume_ = hundredthsOfDecibel;
    std::lock_guard<std::mutex> ringLock(ringMutex_);
    ring_.SetVolume(volume_);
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
  // A change a caller made, for both threads and for a Stop waiting. Every wake-up is made under
  // mutex_.
  void WakeAll() {
    WakeDecoder();
    WakePresenter();
    rendered_.notify_all();
  }
  void WakeDecoder() {
    NoteWaiting(decoderWaits_, false);
    decodeWake_.notify_one();
  }
  void WakePresenter() {
    NoteWaiting(presenterWaits_, false);
    presentWake_.notify_one();
  }
  // A thread's wait on its condition: noted for the test seam while it lasts, until a wake-up.
  template <typename Wait>
  // deadline: the wait ends by itself at a time (a picture due, sound playing out).
  void WaitAs(bool& waits, Wait wait, bool deadline = false) {
    const bool presenter = &waits == &presenterWaits_;
    if (presenter) presenterDeadline_ = deadline;
    NoteWaiting(waits, true);
    wait();
    NoteWaiting(waits, false);
    if (presenter) presenterDeadline_ = false;
  }
  void NoteWaiting(bool& waits, bool now) {
    if (waits == now) return;
    waits = now;
    if (onWaiting_) onWaiting_(decoderWaits_, presenterWaits_, presenterWaits_ && presenterDeadline_);
  }
  void DecodeMain();
  void PresentMain();
  void Seek(std::unique_lock<std::mutex>& lock, std::vector<int16_t>* sound);
  void AppendSound(std::vector<int16_t>* sound);
  void Complete(std::unique_lock<std::mutex>& lock);
  // The sound plays while the pictures do, and after the last one until what was written is out.
  void FollowSound();
  bool WaitUntilDue(std::unique_lock<std::mutex>& lock, int64_t number);

  std::unique_ptr<MovieDecoder> decoder_;  // the decoding thread's
  IMovieFrameSink* const sink_;
  const bool paced_;
  ISoundDevice* const sound_;
  BgraPicture picture_;  // the presenting thread's
  std::thread decodeThread_;
  std::thread presentThread_;
  const std::function<void(bool, bool, bool)> onWaiting_;

  // Taken after mutex_ when both are held (never the other way round).
  std::mutex ringMutex_;
  MovieSoundRing ring_;

  std::mutex mutex_;
  std::condition_variable decodeWake_;   // the decoding thread waits on it
  std::condition_variable presentWake_;  // the presenting thread waits on it
  std::condition_variable rendered_;     // Stop waits on it for the sink to be left
  bool quit_ = false;
  MovieState state_ = MovieState::kStopped;
  bool frames_ = true;
  int64_t start_ = 0;
  int64_t stop_ = 0;         // exclusive
  uint64_t generation_ = 0;  // counts new positions: work begun for older ones is dropped
  bool seekPending_ = false;
  MoviePictureQueue queue_;
  bool decodeDone_ = false;  // the end mark for the current positions is queued
  bool converted_ = false;   // a picture converted and not yet shown (waiting for its time or Run)
  int64_t convertedNumber_ = 0;
  bool completed_ = false;  // the completion event for the current positions was queued
  bool draining_ = false;   // completed, the sound written still playing out
  bool inRender_ = false;
  bool decoderWaits_ = false;  // in a wait that no wake-up has ended yet
  bool presenterWaits_ = false;
  bool presenterDeadline_ = false;  // the presenter's wait ends by itself at a time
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
  std::lock_guard<std::mutex> ringLock(ringMutex_);
  if (!ring_.Active()) {
    // Nothing plays out without a sound track: a completed movie has nothing left to wait for.
    draining_ = false;
    return;
  }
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

void MovieGraph::AppendSound(std::vector<int16_t>* sound) {
  if (sound->empty()) return;
  std::lock_guard<std::mutex> ringLock(ringMutex_);
  ring_.Append(*sound);
  sound->clear();
}

void MovieGraph::Seek(std::unique_lock<std::mutex>& lock, std::vector<int16_t>* sound) {
  seekPending_ = false;
  const uint64_t generation = generation_;
  const int64_t target = start_;
  lock.unlock();
  {
    std::lock_guard<std::mutex> ringLock(ringMutex_);
    ring_.Clear();
  }
  sound->clear();
  const bool found = decoder_->SeekTo(target, sound);
  AppendSound(sound);
  lock.lock();
  if (generation != generation_ || found) return;
  decodeDone_ = true;
  queue_.PushEnd();
  WakePresenter();
}

void MovieGraph::Complete(std::unique_lock<std::mutex>& lock) {
  completed_ = true;
  converted_ = false;
  // Paced, the sound written runs out on its own (it belongs to the last pictures); unpaced,
  // it is ahead of the pictures by far and is dropped.
  draining_ = paced_;
  if (!paced_) {
    std::lock_guard<std::mutex> ringLock(ringMutex_);
    ring_.Clear();
  }
  events_.push_back(kMovieEventComplete);
  std::function<void()> notify = notify_;
  lock.unlock();
  if (notify) notify();
  lock.lock();
}

// Waits (never spinning) until the picture's time on the engine clock; false when the wait
// was cut short by a change of state, new positions or the end of the graph.
bool MovieGraph::WaitUntilDue(std::unique_lock<std::mutex>& lock, int64_t number) {
  if (!paced_) return true;
  if (!clockSet_) {
    clockSet_ = true;
    clockBase_ = Now();
    clockFrame_ = number;
  }
  for (;;) {
    if (quit_ || !converted_ || state_ != MovieState::kRunning) return false;
    // Taken afresh each time: a pause and a run while waiting move the clock's base.
    const uint32_t due = clockBase_ + static_cast<uint32_t>((number - clockFrame_) * 1000 / kMovieFramesPerSecond);
    const int32_t left = Elapsed(due, Now());
    if (left <= 0) return true;
    const auto real = std::chrono::milliseconds(RealWaitMs(static_cast<uint32_t>(left)));
    WaitAs(presenterWaits_, [&] { presentWake_.wait_for(lock, real); }, true);
  }
}

// Decodes ahead of the pictures shown while the graph runs, as far as the queue holds.
void MovieGraph::DecodeMain() {
  std::vector<int16_t> sound;
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    if (seekPending_) {
      Seek(lock, &sound);
      continue;
    }
    if (state_ != MovieState::kRunning || decodeDone_ || queue_.Full()) {
      WaitAs(decoderWaits_, [&] { decodeWake_.wait(lock); });
      continue;
    }
    const uint64_t generation = generation_;
    const int64_t stop = stop_;
    lock.unlock();
    const AVFrame* picture = decoder_->NextPicture(&sound);
    AppendSound(&sound);
    const int64_t number = picture ? decoder_->PictureNumber() : -1;
    lock.lock();
    if (generation != generation_) continue;  // this picture belongs to the old positions
    if (!picture || number >= stop || !queue_.Push(picture, number)) {
      decodeDone_ = true;
      queue_.PushEnd();
    }
    WakePresenter();
  }
}

// Converts, waits for each picture's time and shows it; the completion event when the end mark
// comes out of the queue, after every picture before it was shown.
void MovieGraph::PresentMain() {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!quit_) {
    FollowSound();
    if (state_ != MovieState::kRunning || completed_ || (!converted_ && queue_.Empty())) {
      if (draining_) {
        uint32_t pending = 0;
        {
          std::lock_guard<std::mutex> ringLock(ringMutex_);
          pending = ring_.PendingMilliseconds();
        }
        const auto time = std::chrono::milliseconds(std::max<uint32_t>(10, pending));
        WaitAs(presenterWaits_, [&] { presentWake_.wait_for(lock, time); }, true);
      } else {
        WaitAs(presenterWaits_, [&] { presentWake_.wait(lock); });
      }
      continue;
    }
    if (!converted_) {
      MoviePictureQueue::Entry entry = queue_.Pop();
      WakeDecoder();  // room for the decoding thread
      if (!entry.picture) {
        Complete(lock);
        continue;
      }
      const uint64_t generation = generation_;
      lock.unlock();
      const bool made = picture_.Convert(entry.picture);
      Ffmpeg().av_frame_free(&entry.picture);
      lock.lock();
      if (generation != generation_) continue;  // new positions came meanwhile
      if (!made) {
        // A picture that cannot be converted ends the movie, as a damaged stream does.
        decodeDone_ = true;
        queue_.Clear();
        Complete(lock);
        continue;
      }
      converted_ = true;
      convertedNumber_ = entry.number;
    }
    if (!WaitUntilDue(lock, convertedNumber_)) continue;
    converted_ = false;
    inRender_ = true;
    const MovieFrame frame = picture_.Frame(convertedNumber_);
    lock.unlock();
    sink_->RenderFrame(frame);
    lock.lock();
    inRender_ = false;
    rendered_.notify_all();
  }
}

}  // namespace

std::unique_ptr<IMovieGraph> OpenMovieGraph(std::shared_ptr<IMovieByteSource> source, IMovieFrameSink* sink,
                                            const MovieGraphOptions& options, std::string* error) {
  if (!source || !sink) {
    if (error) *error = "no source or no sink";
    return nullptr;
  }
  if (!LoadFfmpeg(error)) return nullptr;
  auto decoder = std::make_unique<MovieDecoder>();
  if (!decoder->Open(std::move(source), error)) return nullptr;
  auto graph = std::make_unique<MovieGraph>(std::move(decoder), sink, options);
  if (!graph->Start(error)) return nullptr;
  return graph;
}

}  // namespace platform
