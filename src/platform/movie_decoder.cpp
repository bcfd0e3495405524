/*
 * Decodes an MPEG-1 movie into pictures and 16-bit stereo sound, with FFmpeg reading a byte source
 * through two callbacks. Open has to succeed before anything is decoded: it sets up the demuxer
 * and decoders, then Scan reads the stream through once and rewinds it. From there NextPicture
 * pulls packets in stream order until the video decoder yields a picture, appending the sound it
 * meets on the way. SeekTo jumps to a key frame with ByteSeek and runs that same loop forward to
 * its target. Frame numbers come from timestamps, counted from videoStart_ at a fixed rate.
 */
#include "platform/movie_decoder.h"

#include <algorithm>
#include <cmath>

#include "platform/ffmpeg_library.h"

namespace platform {
namespace {

constexpr int kIoBufferBytes = 32768;

bool IsMpegAudio(AVCodecID id) { return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3; }

// Gives a context the caller owns and must free, or null when the codec is missing or does not
// open; nothing is left allocated on failure.
AVCodecContext* OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = Ffmpeg().avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* context = Ffmpeg().avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  if (Ffmpeg().avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
      Ffmpeg().avcodec_open2(context, codec, nullptr) < 0) {
    Ffmpeg().avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

}  // namespace

// Also runs after an Open that stopped halfway: the FFmpeg free functions accept members that are
// still null, and io_ is tested before its buffer is reached.
MovieDecoder::~MovieDecoder() {
  Ffmpeg().av_frame_free(&picture_);
  Ffmpeg().av_frame_free(&soundFrame_);
  Ffmpeg().av_packet_free(&packet_);
  Ffmpeg().swr_free(&resampler_);
  Ffmpeg().avcodec_free_context(&video_);
  Ffmpeg().avcodec_free_context(&audio_);
  Ffmpeg().avformat_close_input(&format_);  // the I/O context is ours (custom I/O): freed below
  // Freed through io_ and not through the pointer Open allocated, because libavformat may have
  // replaced the buffer since.
  if (io_) Ffmpeg().av_freep(&io_->buffer);
  Ffmpeg().avio_context_free(&io_);
}

int MovieDecoder::ReadPacket(void* opaque, uint8_t* buffer, int size) {
  auto* self = static_cast<MovieDecoder*>(opaque);
  const int64_t read = self->source_->ReadAt(self->position_, buffer, static_cast<uint32_t>(size));
  if (read < 0) return AVERROR(EIO);
  // FFmpeg expects the end of the data as AVERROR_EOF; a plain 0 is not a valid answer from a read
  // callback.
  if (read == 0) return AVERROR_EOF;
  self->position_ += static_cast<uint64_t>(read);
  return static_cast<int>(read);
}

// Moves only position_, which the next ReadPacket reads from. A target before the start is refused
// and leaves the position as it was.
int64_t MovieDecoder::Seek(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<MovieDecoder*>(opaque);
  const int64_t size = static_cast<int64_t>(self->source_->Size());
  // A question about the size, not a move: position_ must stay put.
  if (whence & AVSEEK_SIZE) return size;
  int64_t target = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET:
      target = offset;
      break;
    case SEEK_CUR:
      target = static_cast<int64_t>(self->position_) + offset;
      break;
    case SEEK_END:
      target = size + offset;
      break;
    default:
      return AVERROR(EINVAL);
  }
  if (target < 0) return AVERROR(EINVAL);
  self->position_ = static_cast<uint64_t>(target);
  return target;
}

bool MovieDecoder::Open(std::shared_ptr<IMovieByteSource> source, std::string* error) {
  source_ = std::move(source);
  const auto fail = [&](const char* reason) {
    if (error) *error = reason;
    return false;
  };
  // Comes from av_malloc because FFmpeg may free or reallocate the buffer itself.
  auto* buffer = static_cast<uint8_t*>(Ffmpeg().av_malloc(kIoBufferBytes));
  if (!buffer) return fail("out of memory");
  io_ = Ffmpeg().avio_alloc_context(buffer, kIoBufferBytes, 0, this, &MovieDecoder::ReadPacket, nullptr,
                                    &MovieDecoder::Seek);
  if (!io_) {
    // No context has taken the buffer yet, so the destructor would not find it.
    Ffmpeg().av_free(buffer);
    return fail("out of memory");
  }
  format_ = Ffmpeg().avformat_alloc_context();
  if (!format_) return fail("out of memory");
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;
  // Movie members are MPEG-1 system streams: no probing, so that other data is not taken for
  // some other format.
  if (Ffmpeg().avformat_open_input(&format_, nullptr, Ffmpeg().av_find_input_format("mpeg"), nullptr) < 0) {
    // On failure avformat_open_input has already freed the context and set format_ to null, so the
    // destructor does not free it twice.
    return fail("not an MPEG system stream");
  }
  if (Ffmpeg().avformat_find_stream_info(format_, nullptr) < 0) return fail("the stream's contents cannot be read");
  // Decoders are chosen by codec id: MPEG-1 video, MPEG audio.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    const AVCodecParameters* parameters = format_->streams[i]->codecpar;
    // The first fitting stream of each kind wins; later ones are ignored. A video stream whose
    // size is still unknown is passed over.
    if (videoIndex_ < 0 && parameters->codec_id == AV_CODEC_ID_MPEG1VIDEO && parameters->width > 0 &&
        parameters->height > 0) {
      videoIndex_ = static_cast<int>(i);
    } else if (audioIndex_ < 0 && IsMpegAudio(parameters->codec_id)) {
      audioIndex_ = static_cast<int>(i);
    }
  }
  if (videoIndex_ < 0) return fail("no MPEG-1 video in the stream");
  video_ = OpenDecoder(format_->streams[videoIndex_]);
  if (!video_) return fail("the video decoder cannot be opened");
  width_ = static_cast<uint32_t>(video_->width);
  height_ = static_cast<uint32_t>(video_->height);
  if (audioIndex_ >= 0) audio_ = OpenDecoder(format_->streams[audioIndex_]);  // a movie without sound plays
  packet_ = Ffmpeg().av_packet_alloc();
  picture_ = Ffmpeg().av_frame_alloc();
  soundFrame_ = Ffmpeg().av_frame_alloc();
  if (!packet_ || !picture_ || !soundFrame_) return fail("out of memory");
  if (!Scan()) return fail("no pictures in the stream");
  return true;
}

// Reads every packet once (no decoding): the frame count and where each key frame starts, so
// that a seek can start decoding exactly at the key frame before its target.
bool MovieDecoder::Scan() {
  struct Seen {
    int64_t time;
    int64_t position;
  };
  std::vector<Seen> keys;
  int64_t first = AV_NOPTS_VALUE;
  int64_t count = 0;
  while (Ffmpeg().av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == videoIndex_) {
      ++count;
      const int64_t time = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
      if (time != AV_NOPTS_VALUE) {
        // The smallest time, not the first one met: packets come in decoding order, so a picture
        // shown earlier can follow one shown later.
        if (first == AV_NOPTS_VALUE || time < first) first = time;
        if ((packet_->flags & AV_PKT_FLAG_KEY) && packet_->pos >= 0) keys.push_back({time, packet_->pos});
      }
    }
    Ffmpeg().av_packet_unref(packet_);
  }
  if (count == 0) return false;
  videoStart_ = first != AV_NOPTS_VALUE ? first : 0;
  frameCount_ = count;
  // Numbered in a second pass, since videoStart_ is known only once all packets have been seen.
  for (const Seen& key : keys) {
    keyFrames_.push_back({std::max<int64_t>(0, PacketNumber(key.time)), key.position});
  }
  std::sort(keyFrames_.begin(), keyFrames_.end(),
            [](const KeyFrame& a, const KeyFrame& b) { return a.number < b.number; });
  // The scan left the demuxer at the end; decoding has to begin from the start again.
  return ByteSeek(0);
}

// Time from the first picture, turned into a frame number at 30 per second. With a time base of
// 1/90000, 3003 ticks are 0.03337 s, or 1.001 frames, which rounds to 1; rounding keeps small
// timestamp errors from shifting the number.
int64_t MovieDecoder::PacketNumber(int64_t time) const {
  const double seconds = static_cast<double>(time - videoStart_) * av_q2d(format_->streams[videoIndex_]->time_base);
  return std::llround(seconds * kMovieFramesPerSecond);
}

int64_t MovieDecoder::NumberOf(const AVFrame* picture) const {
  const int64_t time = picture->best_effort_timestamp != AV_NOPTS_VALUE ? picture->best_effort_timestamp : picture->pts;
  return time == AV_NOPTS_VALUE ? number_ + 1 : PacketNumber(time);
}

// Decoder state from the old position must go before new packets arrive: reference pictures would
// spoil the next ones, and a decoder that has been drained takes no input until it is flushed.
bool MovieDecoder::ByteSeek(int64_t position) {
  held_ = false;
  draining_ = false;
  Ffmpeg().avcodec_flush_buffers(video_);
  if (audio_) Ffmpeg().avcodec_flush_buffers(audio_);
  if (resampler_) Ffmpeg().swr_init(resampler_);  // drops what it still held
  return Ffmpeg().avformat_seek_file(format_, -1, INT64_MIN, position, INT64_MAX, AVSEEK_FLAG_BYTE) >= 0;
}

bool MovieDecoder::SeekTo(int64_t frame, std::vector<int16_t>* sound) {
  soundFrom_ = static_cast<double>(frame) / kMovieFramesPerSecond;
  // The last key frame at or before the target; when decoding from it turns up a later key
  // frame first (its data begins before the packet that carries its time), an earlier one.
  auto key = std::upper_bound(keyFrames_.begin(), keyFrames_.end(), frame,
                              [](int64_t target, const KeyFrame& k) { return target < k.number; });
  // With key frames 0, 12 and 24, target 20 finds 24 and steps back to 12; target 12 gives 12
  // itself. -1 means no key frame is early enough, and decoding runs from byte 0.
  ptrdiff_t index = (key - keyFrames_.begin()) - 1;
  for (;; --index) {
    if (!ByteSeek(index >= 0 ? keyFrames_[static_cast<size_t>(index)].position : 0)) return false;
    bool fromKey = index < 0;  // from the stream's start every picture counts
    for (;;) {
      const AVFrame* picture = NextPicture(sound);
      if (!picture) return false;
      const int64_t number = number_;
      if (!fromKey) {
        // Until an intra picture comes, pictures may lean on references from before the jump, so
        // they are passed over.
        if (!picture->key_frame && picture->pict_type != AV_PICTURE_TYPE_I) continue;
        // Leaves the inner loop only; the outer one tries the key frame before.
        if (number > frame) break;
        fromKey = true;
      }
      // Not an exact match: if no picture carries the target number, the next later one is taken.
      if (number >= frame) {
        held_ = true;
        return true;
      }
    }
    if (index < 0) return false;
  }
}

// The picture returned is the decoder's own picture_, overwritten by the next decoding call, so
// callers must finish with it or copy it first. While the movie has sound, the vector must not be
// null.
const AVFrame* MovieDecoder::NextPicture(std::vector<int16_t>* sound) {
  if (held_) {
    held_ = false;
    return picture_;
  }
  for (;;) {
    const int received = Ffmpeg().avcodec_receive_frame(video_, picture_);
    if (received == 0) {
      number_ = NumberOf(picture_);
      return picture_;
    }
    // EAGAIN means the decoder wants more input. Other errors end the stream, as does running dry
    // while draining.
    if (received != AVERROR(EAGAIN) || draining_) return nullptr;
    if (Ffmpeg().av_read_frame(format_, packet_) < 0) {
      // The end (or data past repair): the decoders give up what they still hold.
      draining_ = true;
      // A null packet starts draining: the loop goes round again and collects the pictures held
      // back for reordering.
      Ffmpeg().avcodec_send_packet(video_, nullptr);
      continue;
    }
    if (packet_->stream_index == videoIndex_) {
      Ffmpeg().avcodec_send_packet(video_, packet_);  // a damaged packet is skipped
    } else if (packet_->stream_index == audioIndex_ && audio_) {
      DecodeSound(packet_, sound);
    }
    Ffmpeg().av_packet_unref(packet_);
  }
}

void MovieDecoder::DecodeSound(const AVPacket* packet, std::vector<int16_t>* sound) {
  if (Ffmpeg().avcodec_send_packet(audio_, packet) < 0) return;
  while (Ffmpeg().avcodec_receive_frame(audio_, soundFrame_) == 0) {
    AppendSound(soundFrame_, sound);
    Ffmpeg().av_frame_unref(soundFrame_);
  }
}

void MovieDecoder::AppendSound(const AVFrame* frame, std::vector<int16_t>* sound) {
  if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || !frame->extended_data) return;
  if (resampler_ && (frame->ch_layout.nb_channels != resampledChannels_ || frame->format != resampledFormat_ ||
                     frame->sample_rate != resampledRate_)) {
    // Made for other input, the resampler would read planes this frame does not have.
    Ffmpeg().swr_free(&resampler_);
  }
  if (!resampler_) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout input{};
    // A frame may give only a channel count without an order; the default layout for that count
    // then stands in.
    if (frame->ch_layout.nb_channels > 0 && frame->ch_layout.order != AV_CHANNEL_ORDER_UNSPEC) {
      Ffmpeg().av_channel_layout_copy(&input, &frame->ch_layout);
    } else {
      Ffmpeg().av_channel_layout_default(&input, std::max(1, frame->ch_layout.nb_channels));
    }
    const int made =
        Ffmpeg().swr_alloc_set_opts2(&resampler_, &stereo, AV_SAMPLE_FMT_S16, kMovieSoundRate, &input,
                                     static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
    Ffmpeg().av_channel_layout_uninit(&input);
    if (made < 0 || Ffmpeg().swr_init(resampler_) < 0) {
      // Left null, so the next frame tries to make it again.
      Ffmpeg().swr_free(&resampler_);
      return;
    }
    resampledChannels_ = frame->ch_layout.nb_channels;
    resampledFormat_ = frame->format;
    resampledRate_ = frame->sample_rate;
  }
  // An upper bound in samples per channel, including what the resampler still holds. The vector
  // grows by twice that for the two interleaved channels, then shrinks to what was really written.
  const int room = Ffmpeg().swr_get_out_samples(resampler_, frame->nb_samples);
  if (room <= 0) return;
  const size_t at = sound->size();
  sound->resize(at + static_cast<size_t>(room) * 2);
  auto* out = reinterpret_cast<uint8_t*>(sound->data() + at);
  const int got = Ffmpeg().swr_convert(resampler_, &out, room, const_cast<const uint8_t**>(frame->extended_data),
                                       frame->nb_samples);
  sound->resize(at + static_cast<size_t>(std::max(got, 0)) * 2);
  if (got <= 0) return;
  // Sound before the position sought is dropped, sample exact.
  const int64_t time = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
  // Without a time the sound cannot be placed, so it is kept whole.
  if (time == AV_NOPTS_VALUE) return;
  // The two streams may have different time bases, so both times are turned into seconds before
  // they are compared.
  const double videoStartSeconds = static_cast<double>(videoStart_) * av_q2d(format_->streams[videoIndex_]->time_base);
  const double seconds =
      static_cast<double>(time) * av_q2d(format_->streams[audioIndex_]->time_base) - videoStartSeconds;
  // For soundFrom_ 1.5 and a frame at 1.49 s, 0.01 s or 441 samples go, which is 882 values. A
  // frame at 1.4 s asks for 4410, is clamped to got and vanishes whole; a frame starting later
  // gives a negative count, clamped to 0.
  const int64_t drop = std::clamp<int64_t>(std::llround((soundFrom_ - seconds) * kMovieSoundRate), 0, got);
  sound->erase(sound->begin() + static_cast<ptrdiff_t>(at), sound->begin() + static_cast<ptrdiff_t>(at + drop * 2));
}

}  // namespace platform
