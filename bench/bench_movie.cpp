// Movies: a 10-second 1280x720 test movie (MPEG-1 video and MPEG audio, made by the movie tool's
// code at the start) decoded through the movie graph, unpaced, each picture converted to BGRA
// and copied into a 1280x720 picture as the movie renderer's layer takes it; against a plain
// FFmpeg loop over the same bytes that only turns packets into raw frames. Also the conversion
// and copy of one picture alone, against a quarter of a frame's time at 30 frames per second.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "moviemaker/frame_code.h"
#include "moviemaker/movie_maker.h"
#include "platform/movie_graph.h"
#include "platform/movie_picture.h"
#include "support/comparisons.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace {

// At 30 pictures per second, 300 frames are the 10 seconds that the share_of_real_time counters
// use as a literal 10.0, so a change of kFrames must change that figure too.
constexpr int kWidth = 1280, kHeight = 720, kFrames = 300;

// Made on the first call and kept for the rest of the run. The benchmarks that read it call it
// once before their timed loops, so that encoding the movie is not counted as decoding. A failure
// to make it leaves as an exception.
const std::vector<uint8_t>& Movie() {
  static const std::vector<uint8_t> bytes = [] {
    moviemaker::MovieSpec spec;
    spec.width = kWidth;
    spec.height = kHeight;
    spec.frames = kFrames;
    std::string error;
    auto made = moviemaker::MakeMovie(spec, &error);
    if (made.empty()) throw std::runtime_error(error);
    return made;
  }();
  return bytes;
}

class MemorySource final : public platform::IMovieByteSource {
 public:
  uint64_t Size() override { return Movie().size(); }
  int64_t ReadAt(uint64_t position, void* buffer, uint32_t bytes) override {
    // This test must come before the subtraction, which is unsigned and would wrap for a position
    // past the end. With 1000 bytes in all, a read of 4096 at 900 gives 100, and one at 1000 gives
    // 0.
    if (position >= Movie().size()) return 0;
    const size_t count = std::min<size_t>(bytes, Movie().size() - position);
    std::memcpy(buffer, Movie().data() + position, count);
    return static_cast<int64_t>(count);
  }
};

// The layer's picture: each frame's rows copied in.
class LayerSink final : public platform::IMovieFrameSink {
 public:
  void SetMediaType(uint32_t, uint32_t, uint32_t* width, uint32_t* height) override {
    *width = kWidth;
    *height = kHeight;
  }
  // Copies row by row because the source pitch may be wider than the picture, while the layer's
  // rows are always 1280 * 4 = 5120 bytes apart. The frame must not be larger than the layer.
  void RenderFrame(const platform::MovieFrame& frame) override {
    for (uint32_t y = 0; y < frame.height; ++y) {
      std::memcpy(layer.data() + static_cast<size_t>(y) * kWidth * 4, frame.pixels + static_cast<size_t>(y) * frame.pitch,
                  static_cast<size_t>(frame.width) * 4);
    }
    ++frames;
    // Reads back the number drawn in one picture, 150 of 300, as evidence that the content is
    // right and not just the count. It comes after the copy because it reads the layer.
    if (frame.number == kFrames / 2) {
      middleCode = moviecode::ReadNumber(layer.data(), kWidth, kHeight, kWidth * 4);
    }
  }
  std::vector<uint8_t> layer = std::vector<uint8_t>(static_cast<size_t>(kWidth) * kHeight * 4);
  int frames = 0;
  // Starts at a value no frame number has, so a run in which picture 150 never arrives cannot pass
  // the check.
  int64_t middleCode = -1;
};

void BM_MovieGraphUnpaced(benchmark::State& state) {
  Movie();
  LayerSink sink;
  for (auto _ : state) {
    // Counts one playing only; the check after the loop therefore sees the last iteration's
    // pictures, not a total.
    sink.frames = 0;
    platform::MovieGraphOptions options;
    options.paced = false;
    std::string error;
    auto graph = platform::OpenMovieGraph(std::make_shared<MemorySource>(), &sink, options, &error);
    if (!graph) {
      state.SkipWithError(error.c_str());
      return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool completed = false;
    // Set before Run so that the end cannot be missed. The flag, changed under the mutex, covers a
    // movie that completes before the wait begins: the predicate is then already true.
    graph->SetEventNotify([&] {
      std::lock_guard<std::mutex> lock(mutex);
      completed = true;
      done.notify_all();
    });
    graph->Run();
    std::unique_lock<std::mutex> lock(mutex);
    done.wait(lock, [&] { return completed; });
    lock.unlock();
    // The callback holds references to the mutex, the condition and the flag, which are declared
    // after the graph and so would be destroyed before it. Resetting here ends the graph while
    // they still exist; the lock is released first so that a callback still waiting for it can
    // finish.
    graph.reset();
  }
  if (sink.frames != kFrames || sink.middleCode != kFrames / 2) state.SkipWithError("the pictures came out wrong");
  // The time a movie takes as a share of its playing time (10 seconds).
  state.counters["share_of_real_time"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MovieGraphUnpaced)->Unit(benchmark::kMillisecond)->UseRealTime();

// FFmpeg's own loop: the same demultiplexer and decoders, packets to raw frames and nothing else.
struct PlainReader {
  size_t position = 0;
  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* self = static_cast<PlainReader*>(opaque);
    const size_t count = std::min<size_t>(static_cast<size_t>(size), Movie().size() - self->position);
    // FFmpeg expects AVERROR_EOF at the end of custom input, not a count of 0.
    if (count == 0) return AVERROR_EOF;
    std::memcpy(buffer, Movie().data() + self->position, count);
    self->position += count;
    return static_cast<int>(count);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<PlainReader*>(opaque);
    // A question about the size, not a move: the position stays as it is. AVSEEK_FORCE is only a
    // hint, so it is masked off before the origin is compared. With 1000 bytes, SEEK_END and -100
    // give 900.
    if (whence & AVSEEK_SIZE) return static_cast<int64_t>(Movie().size());
    if ((whence & ~AVSEEK_FORCE) == SEEK_CUR) offset += static_cast<int64_t>(self->position);
    if ((whence & ~AVSEEK_FORCE) == SEEK_END) offset += static_cast<int64_t>(Movie().size());
    self->position = static_cast<size_t>(offset);
    return offset;
  }
};

// Decodes the whole movie; the number of pictures.
int PlainDecodeLoop() {
  PlainReader reader;
  // The buffer must come from av_malloc because FFmpeg may free it and put another in its place.
  // For the same reason the cleanup frees io->buffer and not the pointer first given.
  AVIOContext* io = avio_alloc_context(static_cast<uint8_t*>(av_malloc(32768)), 32768, 0, &reader, &PlainReader::Read,
                                       nullptr, &PlainReader::Seek);
  AVFormatContext* format = avformat_alloc_context();
  format->pb = io;
  int pictures = 0;
  // Naming the format spares FFmpeg the guess from the content. A failed open frees the context
  // and nulls the pointer, which avformat_close_input accepts.
  if (avformat_open_input(&format, nullptr, av_find_input_format("mpeg"), nullptr) == 0 &&
      avformat_find_stream_info(format, nullptr) >= 0) {
    // Indexed by stream number; a stream without a decoder keeps its null and its packets are
    // dropped.
    std::vector<AVCodecContext*> decoders(format->nb_streams, nullptr);
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVCodec* codec = avcodec_find_decoder(format->streams[i]->codecpar->codec_id);
      if (!codec) continue;
      decoders[i] = avcodec_alloc_context3(codec);
      avcodec_parameters_to_context(decoders[i], format->streams[i]->codecpar);
      avcodec_open2(decoders[i], codec, nullptr);
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // One packet can yield no frame or several, so this takes frames until the decoder has none
    // ready. Sound is decoded as well, but only video frames add 1 to the count.
    const auto drain = [&](AVCodecContext* decoder) {
      while (avcodec_receive_frame(decoder, frame) == 0) {
        pictures += decoder->codec_type == AVMEDIA_TYPE_VIDEO;
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(format, packet) >= 0) {
      AVCodecContext* decoder = decoders[static_cast<size_t>(packet->stream_index)];
      if (decoder && avcodec_send_packet(decoder, packet) >= 0) drain(decoder);
      av_packet_unref(packet);
    }
    for (AVCodecContext* decoder : decoders) {
      if (!decoder) continue;
      // A null packet starts the flush: decoders hold pictures back for reordering, and without
      // this the count could fall short of 300.
      avcodec_send_packet(decoder, nullptr);
      drain(decoder);
      avcodec_free_context(&decoder);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
  }
  avformat_close_input(&format);
  // FFmpeg leaves a caller's own I/O context open, so it is freed here, after the format context
  // that used it, and its buffer before the context itself.
  av_freep(&io->buffer);
  avio_context_free(&io);
  return pictures;
}

// Both counters are inverted rates, so they come out as time per unit. If one pass takes 3
// seconds, ms_per_frame is 3 / (300 / 1000) = 10 and share_of_real_time is 3 / 10 = 0.3.
void BM_PlainFfmpegDecodeLoop(benchmark::State& state) {
  Movie();
  int pictures = 0;
  for (auto _ : state) pictures = PlainDecodeLoop();
  if (pictures != kFrames) state.SkipWithError("the plain loop decoded another number of pictures");
  // Its decoding time per picture, beside the engine's conversion and copy of one.
  state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames / 1000,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The time a movie takes as a share of its playing time (10 seconds).
  state.counters["share_of_real_time"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()),
                                                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainFfmpegDecodeLoop)->Unit(benchmark::kMillisecond)->UseRealTime();

// One decoded 720p picture, converted and copied into the layer's picture per iteration.
void BM_ConvertAndCopyOnePicture(benchmark::State& state) {
  AVFrame* frame = av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = kWidth;
  frame->height = kHeight;
  av_frame_get_buffer(frame, 0);
  for (int plane = 0; plane < 3; ++plane) {
    // In 4:2:0 the two chroma planes have half the rows, 360 against 720. The fill runs over
    // linesize, which may exceed the visible width, so the padding is set too.
    const int rows = plane ? kHeight / 2 : kHeight;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < frame->linesize[plane]; ++x) frame->data[plane][y * frame->linesize[plane] + x] = static_cast<uint8_t>(x ^ y);
    }
  }
  platform::BgraPicture picture;
  LayerSink sink;
  if (!picture.Allocate(kWidth, kHeight)) {
    state.SkipWithError("no memory");
    return;
  }
  int64_t number = 0;
  // One picture per iteration, hence iterations / 1000 in the counter: 1000 pictures in 2 seconds
  // give 2 ms each. Allocation and filling stay outside the timing.
  for (auto _ : state) {
    picture.Convert(frame);
    sink.RenderFrame(picture.Frame(number++));
    benchmark::DoNotOptimize(sink.layer.data());
  }
  av_frame_free(&frame);
  state.counters["ms_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1000,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertAndCopyOnePicture)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(
      argc, argv,
      {bench::RatioAtMost("BM_MovieGraphUnpaced", "BM_PlainFfmpegDecodeLoop", 1.2),
       bench::EngineAtMost("BM_MovieGraphUnpaced", "BM_PlainFfmpegDecodeLoop", "share_of_real_time", 1.0 / 3),
       bench::EngineAtMost("BM_ConvertAndCopyOnePicture", "BM_PlainFfmpegDecodeLoop", "ms_per_frame", 8.3)});
}
