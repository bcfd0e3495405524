// A movie played from a byte source: the demultiplexer and the decoders (chosen by codec id), a
// clock that paces the pictures, the pictures handed to a sink at their time on the graph's own
// thread, and the sound mixed into the sound device as a buffer of its own with its own volume.
// Operations answer the movie code's result numbers: kMovieOk (0) or a failure code.
//
// Positions are in frames of the movie (30 per second) or, after SetTimeFormat(false), in units of
// 100 ns; the stop position is exclusive: SetPositions(10, 20) shows frames 10 to 19 and then
// queues one completion event. The graph stays running after it completes (no more pictures, no
// sound) until it is given new positions, paused or stopped, as a media graph does.
//
// Threads: every operation may be called from any thread. RenderFrame and the event notification
// run on the graph's thread. The graph's destructor (and Stop) wait for that thread to leave
// RenderFrame: never destroy or stop a graph while holding a lock that the sink takes.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

class ISoundDevice;

enum : int32_t {
  kMovieOk = 0,
  kMovieFalse = 1,                                          // accepted, nothing to do
  kMovieFail = static_cast<int32_t>(0x80004005),            // a general failure
  kMovieBadFormat = static_cast<int32_t>(0x80040200),       // not a movie the decoders can play
  kMovieFormatRefused = static_cast<int32_t>(0x80004001),   // a time format the graph does not take
};

// The media stream (the member after its header). The graph reads it from its own thread.
class IMovieByteSource {
 public:
  virtual ~IMovieByteSource() = default;
  virtual uint64_t Size() = 0;
  // Reads up to `bytes` at `position`: the count read (0 at or past the end), -1 on a read error.
  virtual int64_t ReadAt(uint64_t position, void* buffer, uint32_t bytes) = 0;
};

// One picture: 32-bit BGRA rows from the top (the fourth byte undefined), at the size the sink
// asked for in SetMediaType. `number` counts frames from the movie's start.
struct MovieFrame {
  const uint8_t* pixels = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t pitch = 0;  // bytes from one row to the next
  int64_t number = 0;
};

class IMovieFrameSink {
 public:
  virtual ~IMovieFrameSink() = default;
  // Told the video's size when the graph is built; answers the size the pictures are to come at
  // (the graph scales them there while it converts them).
  virtual void SetMediaType(uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight) = 0;
  // Each picture at its time, on the graph's thread.
  virtual void RenderFrame(const MovieFrame& frame) = 0;
};

enum class MovieState : int32_t { kStopped = 0, kPaused = 1, kRunning = 2 };

// Event codes.
enum : int32_t { kMovieEventComplete = 1 };

class IMovieGraph {
 public:
  virtual ~IMovieGraph() = default;

  virtual int32_t Run() = 0;
  virtual int32_t Pause() = 0;  // the picture stays; the clock and the sound hold
  virtual int32_t Stop() = 0;   // the position stays where it was
  // The state the graph is in, waiting up to timeoutMs for a change asked for to finish; answers
  // kMovieFalse while it has not finished within the time.
  virtual int32_t GetState(uint32_t timeoutMs, MovieState* state) = 0;

  // true: frames (always accepted here); false: 100 ns units.
  virtual int32_t SetTimeFormat(bool frames) = 0;
  // Absolute start and (exclusive) stop in the current format; a stop of -1 means the end.
  virtual int32_t SetPositions(int64_t start, int64_t stop) = 0;
  virtual int64_t FrameCount() const = 0;
  virtual uint32_t VideoWidth() const = 0;
  virtual uint32_t VideoHeight() const = 0;

  // The movie's sound: hundredths of a decibel, -10000 (silent) to 0.
  virtual int32_t SetVolume(int32_t hundredthsOfDecibel) = 0;
  virtual int32_t GetVolume(int32_t* hundredthsOfDecibel) = 0;

  // Called on the graph's thread whenever an event is queued (the stream posts itself a message).
  virtual void SetEventNotify(std::function<void()> notify) = 0;
  // The next queued event; false when none is queued.
  virtual bool GetEvent(int32_t* code) = 0;
};

struct MovieGraphOptions {
  ISoundDevice* sound = nullptr;  // no sound buffer when null
  // false: pictures follow one another as fast as they decode (tests, benchmarks); true: each at
  // its time on the engine clock (platform::Now) from Run.
  bool paced = true;
  // Test seam: told, on every change, whether each of the graph's two threads (the decoding and
  // the presenting one) waits, neither asked to look again: both waiting, the graph does nothing
  // more until a call, the engine clock or the sound device moves it on. Called under the graph's
  // lock, from any thread: it must not call the graph. presenterHasDeadline: the presenting
  // thread's wait ends by itself at a time (a picture falling due, sound playing out).
  std::function<void(bool decoderWaits, bool presenterWaits, bool presenterHasDeadline)> onWaiting;
};

// Builds a graph over the source; null with the reason in *error when the source is not a movie
// the decoders can play (or the sink/source is missing). The sink must outlive the graph.
std::unique_ptr<IMovieGraph> OpenMovieGraph(std::shared_ptr<IMovieByteSource> source, IMovieFrameSink* sink,
                                            const MovieGraphOptions& options, std::string* error);

}  // namespace platform
