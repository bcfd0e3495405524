// Movie data from the movie archive: the input read as a segment-list member (its first segments
// and one named by the input's first byte), and as a movie member, through a media file over a
// game file (as an uncompressed archive serves it) and over memory (as an expanded member is
// served): the "VSD1" header checked, the stream read whole through the graph's byte source, and
// reads and seeks at and past its end. A small member is then opened as a movie graph on that byte
// source and played, unpaced, to its completion or the input's time.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/media_file.h"
#include "media/segment_list.h"
#include "platform/file_system.h"
#include "platform/movie_graph.h"
#include "support/fuzz_host.h"

namespace {

// Larger members are only read: the demultiplexer and decoders cost far more per byte than the
// readers above them, and a few KB already hold headers, packets and pictures.
constexpr size_t kGraphInputLimit = 24 * 1024;
// Pictures are converted at most at this size, however large the movie says it is.
constexpr uint32_t kMaxPictureSide = 160;
constexpr uint32_t kReadChunk = 4096;

void ReadSegments(const std::vector<uint8_t>& member) {
  const int32_t named = member.empty() ? -1 : static_cast<int8_t>(member[0]);
  for (const int32_t segment : {0, 1, 2, named}) {
    CSegmentList list;
    std::string error;
    list.Load(member, segment, &error);
  }
}

// Every byte of the stream once, then reads at and beyond its end.
void ReadStream(platform::IMovieByteSource& source) {
  std::vector<uint8_t> buffer(kReadChunk);
  const uint64_t size = source.Size();
  uint64_t at = 0;
  while (at < size) {
    const int64_t read = source.ReadAt(at, buffer.data(), kReadChunk);
    if (read <= 0) break;
    at += static_cast<uint64_t>(read);
  }
  source.ReadAt(size, buffer.data(), kReadChunk);
  source.ReadAt(size + 1, buffer.data(), 1);
  if (size > 0) source.ReadAt(size - 1, buffer.data(), kReadChunk);
}

void ProbeFile(CMediaFile& file) {
  uint8_t byte = 0;
  uint32_t read = 0;
  const uint64_t size = file.Size();
  file.SetPointer(size + 1);
  file.SetPointer(size);
  file.Read(&byte, 1, &read);
  file.SetPointer(0);
}

class PictureSink final : public platform::IMovieFrameSink {
 public:
  void SetMediaType(uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight) override {
    *outWidth = width < kMaxPictureSide ? width : kMaxPictureSide;
    *outHeight = height < kMaxPictureSide ? height : kMaxPictureSide;
  }
  void RenderFrame(const platform::MovieFrame& frame) override {
    // Touch the picture's first and last rows as the renderer's copy does.
    if (frame.pixels && frame.height > 0 && frame.width > 0) {
      checksum_ += frame.pixels[0];
      checksum_ += frame.pixels[static_cast<size_t>(frame.height - 1) * frame.pitch + frame.width * 4 - 1];
    }
  }

 private:
  uint32_t checksum_ = 0;
};

// Waits for the graph's completion without spinning; false when the input's time runs out first.
class CompletionWaiter {
 public:
  void Notify() {
    std::lock_guard<std::mutex> lock(mutex_);
    notified_ = true;
    changed_.notify_all();
  }
  bool WaitComplete(platform::IMovieGraph& graph) {
    for (;;) {
      int32_t code = 0;
      while (graph.GetEvent(&code)) {
        if (code == platform::kMovieEventComplete) return true;
      }
      std::unique_lock<std::mutex> lock(mutex_);
      if (!notified_ && !changed_.wait_for(lock, std::chrono::milliseconds(50), [&] { return notified_; }) &&
          fuzz::Host::Get().PastDeadline()) {
        return false;
      }
      notified_ = false;
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool notified_ = false;
};

void PlayGraph(std::shared_ptr<platform::IMovieByteSource> source) {
  PictureSink sink;
  CompletionWaiter waiter;
  platform::MovieGraphOptions options;
  options.paced = false;
  std::string error;
  std::unique_ptr<platform::IMovieGraph> graph = platform::OpenMovieGraph(std::move(source), &sink, options, &error);
  if (!graph) return;
  graph->SetEventNotify([&waiter] { waiter.Notify(); });
  graph->SetTimeFormat(true);
  const int64_t frames = graph->FrameCount();
  // A range from the middle, as a segment's play command asks, then the whole movie.
  if (frames > 2) {
    graph->SetPositions(frames / 2, frames / 2 + 2);
    if (graph->Run() == platform::kMovieOk) waiter.WaitComplete(*graph);
    graph->Stop();
  }
  if (graph->SetPositions(0, -1) == platform::kMovieOk && graph->Run() == platform::kMovieOk) {
    waiter.WaitComplete(*graph);
  }
  graph->Stop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::Host::Get();
  host.BeginInput();
  std::vector<uint8_t> member(data, data + size);
  ReadSegments(member);

  const std::string path = host.GameFile("movie.arc");
  fuzz::Host::WriteBytes(path, data, size);
  auto fromFile = std::make_shared<CMediaFile>();
  if (fromFile->Open(platform::OpenFileForRead(path), 0, size) == CMediaFile::kOk) {
    ProbeFile(*fromFile);
    ReadStream(*MakeMovieByteSource(fromFile));
  }
  fromFile.reset();
  auto file = std::make_shared<CMediaFile>();
  if (file->OpenMemory(std::move(member)) != CMediaFile::kOk) return 0;
  ProbeFile(*file);
  std::shared_ptr<platform::IMovieByteSource> source = MakeMovieByteSource(file);
  ReadStream(*source);
  if (size <= kGraphInputLimit) PlayGraph(std::move(source));
  return 0;
}
