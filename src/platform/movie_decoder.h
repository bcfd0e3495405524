// The FFmpeg side of a movie graph: the demultiplexer reading the byte source through an
// AVIOContext, the decoders chosen by codec id, a scan of the video packets at open (the frame
// count and the key frames to seek to), and pictures and sound decoded in stream order.
// Used from one thread at a time (the graph's).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ffmpeg_library.h"
#include "platform/movie_graph.h"

namespace platform {

constexpr int kMovieFramesPerSecond = 30;
constexpr int kMovieSoundRate = 44100;

class MovieDecoder {
 public:
  ~MovieDecoder();
  // Opens and scans the stream; false with the reason when it holds no video the decoders play.
  bool Open(std::shared_ptr<IMovieByteSource> source, std::string* error);

  int64_t FrameCount() const { return frameCount_; }
  // As the stream announced it (the decoder's own fields change under it while it decodes).
  uint32_t Width() const { return width_; }
  uint32_t Height() const { return height_; }
  bool HasSound() const { return audio_ != nullptr; }

  // Positions the stream so that the next picture is frame `frame` (pictures before it are
  // decoded and dropped, the sound before its time too). False when the stream ends first.
  bool SeekTo(int64_t frame, std::vector<int16_t>* sound);
  // The next picture in display order; null at the end of the stream (or where it is damaged
  // beyond use). Sound decoded on the way is appended to `sound` (44,100 Hz 16-bit stereo).
  const AVFrame* NextPicture(std::vector<int16_t>* sound);
  // The number of the picture NextPicture gave last (counted on from the one before when the
  // picture carries no time).
  int64_t PictureNumber() const { return number_; }

 private:
  struct KeyFrame {
    int64_t number;
    int64_t position;
  };
  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t Seek(void* opaque, int64_t offset, int whence);
  bool Scan();
  void DecodeSound(const AVPacket* packet, std::vector<int16_t>* sound);
  void AppendSound(const AVFrame* frame, std::vector<int16_t>* sound);
  int64_t PacketNumber(int64_t time) const;
  bool ByteSeek(int64_t position);

  std::shared_ptr<IMovieByteSource> source_;
  uint64_t position_ = 0;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  SwrContext* resampler_ = nullptr;
  // What the resampler was made for: a stream whose sound changes its channels, sample format or
  // rate on the way is resampled anew from that frame on.
  int resampledChannels_ = 0;
  int resampledFormat_ = -1;
  int resampledRate_ = 0;
  AVPacket* packet_ = nullptr;
  AVFrame* picture_ = nullptr;
  AVFrame* soundFrame_ = nullptr;
  int videoIndex_ = -1;
  int audioIndex_ = -1;
  int64_t videoStart_ = 0;  // the first picture's time in the video stream's time base
  int64_t frameCount_ = 0;
  uint32_t width_ = 0, height_ = 0;
  std::vector<KeyFrame> keyFrames_;
  bool draining_ = false;
  bool held_ = false;  // the picture a seek stopped at is the next one given
  int64_t number_ = -1;
  int64_t NumberOf(const AVFrame* picture) const;
  // Sound before this time (seconds from the first picture) is dropped after a seek.
  double soundFrom_ = 0;
};

}  // namespace platform
