/*
 * Draws numbered pictures and a sine tone, encodes both and muxes them into an MPEG system stream
 * held in memory. MakeMovie opens the muxer and the encoders, writes the header, then sends each
 * picture followed by enough sound to cover its time, and at the end drains both encoders before
 * the trailer. One frame and one packet serve both streams, so a frame must be encoded before the
 * next is filled. A failure at any step returns an empty vector, and the destructor of Encoding
 * frees whatever was opened by then.
 */
#include "moviemaker/movie_maker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "moviemaker/frame_code.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

namespace moviemaker {
namespace {

constexpr int kSoundRate = 44100;

// Owns the library objects of one run, so that every early return releases them. The two streams
// belong to the format context and go with it, which is why the destructor does not free them
// itself.
struct Encoding {
  AVFormatContext* format = nullptr;
  AVCodecContext* video = nullptr;
  AVCodecContext* audio = nullptr;
  AVStream* videoStream = nullptr;
  AVStream* audioStream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Encoding() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    if (format) {
      // Freeing the format context does not free the memory buffer behind pb. MakeMovie sets pb to
      // null once it has taken the bytes, so the buffer is not closed twice.
      if (format->pb) {
        uint8_t* rest = nullptr;
        avio_close_dyn_buf(format->pb, &rest);
        av_free(rest);
      }
      avformat_free_context(format);
    }
  }
};

// Sends a frame (null: the end) and writes every packet the encoder gives back.
bool Encode(Encoding& e, AVCodecContext* codec, AVStream* stream, const AVFrame* frame) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  for (;;) {
    const int received = avcodec_receive_packet(codec, e.packet);
    // EAGAIN means that the encoder wants more input, which is normal while it holds pictures back
    // for B-frames; EOF ends a drain. Both count as success.
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) return false;
    // The encoder counts in 1/30 s or in samples, but writing the header may change the stream's
    // time base. In units of 1/90000 s, picture 1 becomes 3000.
    av_packet_rescale_ts(e.packet, codec->time_base, stream->time_base);
    e.packet->stream_index = stream->index;
    // This call takes over the packet's data and leaves the packet blank, so it can be used again
    // without an unref.
    if (av_interleaved_write_frame(e.format, e.packet) < 0) return false;
  }
}

// Paints the rows from top up to but not including bottom. At width 160 each bar is 20 columns
// wide; number 5 is 0101 in binary, so the last two bars get grey 1 and the others grey 0.
void FillBars(AVFrame* frame, int number, int top, int bottom) {
  for (int y = top; y < bottom; ++y) {
    uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    for (int x = 0; x < frame->width; ++x) {
      row[x] = moviecode::kLuma[moviecode::BarLevel(number, moviecode::BarOfColumn(x, frame->width))];
    }
  }
  // The colour planes have half the size in both directions, and 128 is their neutral value, which
  // keeps the bars pure grey.
  for (int plane = 1; plane < 3; ++plane) {
    for (int y = top / 2; y < bottom / 2; ++y) {
      std::memset(frame->data[plane] + static_cast<ptrdiff_t>(y) * frame->linesize[plane], 128, frame->width / 2);
    }
  }
}


struct Rgb {
  double r, g, b;
};

// A sky turning slowly from dawn to day, with three soft lights drifting across it.
Rgb SceneryColour(double u, double v, double t) {
  // Swings between 0 and 1, once in about 7.9 seconds of t.
  const double shift = 0.5 + 0.5 * std::sin(t * 0.8);
  Rgb colour{40 + 150 * (1 - v) * (1 - shift) + 60 * v, 40 + 90 * (1 - v) + 60 * shift * v,
             110 + 100 * v * shift + 40 * u};
  const double lights[3][5] = {{0.2, 0.3, 0.9, 255, 200}, {0.7, 0.7, 1.3, 180, 255}, {0.5, 0.2, 0.6, 255, 150}};
  for (const auto& light : lights) {
    const double cx = 0.5 + 0.45 * std::sin(t * light[2] + light[0] * 6);
    const double cy = light[1] + 0.15 * std::cos(t * light[2] * 0.7);
    // The factor 3 makes a light narrower than it is high. A point 0.1 above the centre has d2 =
    // 0.4 and a glow of about 0.67.
    const double d2 = ((u - cx) * (u - cx) * 3 + (v - cy) * (v - cy)) * 40;
    const double glow = std::exp(-d2);
    // Moves the colour towards the light's own instead of adding to it, so overlapping lights do
    // not run past 255. Blue goes at most half the way to 220.
    colour.r += (light[3] - colour.r) * glow;
    colour.g += (light[4] - colour.g) * glow;
    colour.b += (220 - colour.b) * glow * 0.5;
  }
  return colour;
}

// Converting a double outside the range of uint8_t is undefined, so the limits come before the
// cast.
uint8_t Clamp(double value) { return static_cast<uint8_t>(std::clamp(value, 0.0, 255.0)); }

void FillScenery(AVFrame* frame, int number) {
  const double t = number / 30.0;
  for (int y = 0; y < frame->height; ++y) {
    uint8_t* luma = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    uint8_t* blue = frame->data[1] + static_cast<ptrdiff_t>(y / 2) * frame->linesize[1];
    uint8_t* red = frame->data[2] + static_cast<ptrdiff_t>(y / 2) * frame->linesize[2];
    for (int x = 0; x < frame->width; ++x) {
      const Rgb c = SceneryColour(static_cast<double>(x) / frame->width, static_cast<double>(y) / frame->height, t);
      // BT.601 at video range, as the decoder's conversion expects.
      luma[x] = Clamp(16 + (65.481 * c.r + 128.553 * c.g + 24.966 * c.b) / 255);
      // One colour sample serves a block of 2 by 2 pixels and is taken from its top left pixel,
      // not averaged.
      if (x % 2 == 0 && y % 2 == 0) {
        blue[x / 2] = Clamp(128 + (-37.797 * c.r - 74.203 * c.g + 112.0 * c.b) / 255);
        red[x / 2] = Clamp(128 + (112.0 * c.r - 93.786 * c.g - 18.214 * c.b) / 255);
      }
    }
  }
}

void FillPicture(AVFrame* frame, int number, const MovieSpec& spec) {
  // Without scenery the bars fill the picture whatever spec.coded says.
  if (!spec.scenery) {
    FillBars(frame, number, 0, frame->height);
    return;
  }
  FillScenery(frame, number);
  // The strip must come after the scenery, which paints every row. At height 120 it starts at row
  // 96.
  if (spec.coded) FillBars(frame, number, moviecode::StripTop(frame->height), frame->height);
}

// The caller owns the returned context; null means failure. The muxer must exist already, since
// its flags decide where the codec headers go, and setup runs before the encoder is opened because
// opening reads those settings.
AVCodecContext* OpenEncoder(AVCodecID id, Encoding& e, const std::function<void(AVCodecContext*)>& setup) {
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec) return nullptr;
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (!context) return nullptr;
  setup(context);
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  // Freeing also sets the pointer to null, so a failed open returns null below.
  if (avcodec_open2(context, codec, nullptr) < 0) avcodec_free_context(&context);
  return context;
}

}  // namespace

std::vector<uint8_t> MakeMovie(const MovieSpec& spec, std::string* error) {
  const auto fail = [&](const char* reason) {
    if (error) *error = reason;
    return std::vector<uint8_t>{};
  };
  // Odd sizes are refused because the colour planes are half as wide and high as the picture.
  if (spec.width <= 0 || spec.height <= 0 || spec.width % 2 || spec.height % 2 || spec.frames <= 0) {
    return fail("the size must be even and positive, the frame count positive");
  }
  // Every failure is reported through the results; with the tight interleaving below, the muxer
  // would also note on each run that the first pictures reach its model decoder late.
  av_log_set_level(AV_LOG_FATAL);
  Encoding e;
  if (avformat_alloc_output_context2(&e.format, nullptr, "mpeg", nullptr) < 0) return fail("no MPEG system muxer");
  if (avio_open_dyn_buf(&e.format->pb) < 0) return fail("out of memory");
  e.video = OpenEncoder(AV_CODEC_ID_MPEG1VIDEO, e, [&](AVCodecContext* c) {
    c->width = spec.width;
    c->height = spec.height;
    c->time_base = {1, 30};
    c->framerate = {30, 1};
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->gop_size = spec.keyFrameInterval;
    c->max_b_frames = 2;  // as real movies have them: pictures come out of display order
    // A fixed fine quantiser keeps the bars' greys apart.
    c->flags |= AV_CODEC_FLAG_QSCALE;
    // The quality is given in lambda units; the factor converts quantiser 3 into them.
    c->global_quality = FF_QP2LAMBDA * 3;
    c->bit_rate = 8'000'000;
    c->rc_buffer_size = 4 * 1024 * 1024;
    c->rc_max_rate = 40'000'000;
  });
  if (!e.video) return fail("the MPEG-1 video encoder cannot be opened");
  e.videoStream = avformat_new_stream(e.format, nullptr);
  if (!e.videoStream || avcodec_parameters_from_context(e.videoStream->codecpar, e.video) < 0) return fail("no stream");
  e.videoStream->time_base = e.video->time_base;
  if (spec.toneHertz > 0) {
    e.audio = OpenEncoder(AV_CODEC_ID_MP2, e, [&](AVCodecContext* c) {
      c->sample_rate = kSoundRate;
      c->sample_fmt = AV_SAMPLE_FMT_S16;
      av_channel_layout_default(&c->ch_layout, 2);
      c->bit_rate = 192000;
      c->time_base = {1, kSoundRate};
    });
    if (!e.audio) return fail("the MPEG audio encoder cannot be opened");
    e.audioStream = avformat_new_stream(e.format, nullptr);
    if (!e.audioStream || avcodec_parameters_from_context(e.audioStream->codecpar, e.audio) < 0) return fail("no stream");
    e.audioStream->time_base = e.audio->time_base;
  }
  // The muxer sends a stream's packets up to this far ahead of the system clock; its default
  // (0.7 s) lets the pictures, whose buffer is large, run that far ahead of the sound, whose
  // buffer holds a sixth of a second. A player that reads the stream as far as the pictures it
  // shows next would find the sound of the movie's first 0.7 s only after them, and play
  // silence meanwhile.
  e.format->max_delay = AV_TIME_BASE / 10;
  // Both streams have to be added before the header is written.
  if (avformat_write_header(e.format, nullptr) < 0) return fail("the stream's header cannot be written");
  e.frame = av_frame_alloc();
  e.packet = av_packet_alloc();
  if (!e.frame || !e.packet) return fail("out of memory");

  int64_t soundWritten = 0;
  for (int number = 0; number < spec.frames; ++number) {
    // Drops the previous picture or sound and takes a fresh buffer below, since the encoder may
    // still hold a reference to the old one.
    av_frame_unref(e.frame);
    e.frame->format = AV_PIX_FMT_YUV420P;
    e.frame->width = spec.width;
    e.frame->height = spec.height;
    if (av_frame_get_buffer(e.frame, 0) < 0) return fail("out of memory");
    FillPicture(e.frame, number, spec);
    e.frame->pts = number;
    if (!Encode(e, e.video, e.videoStream, e.frame)) return fail("a picture cannot be encoded");
    // The tone up to the end of this picture's time, in whole encoder frames.
    const int64_t soundDue = static_cast<int64_t>(number + 1) * kSoundRate / 30;
    // A picture lasts 1470 samples and a layer II frame holds 1152. Picture 0 therefore brings two
    // sound frames (2304 samples), and picture 1, due at 2940, brings one more.
    while (e.audio && soundWritten < soundDue) {
      av_frame_unref(e.frame);
      e.frame->format = AV_SAMPLE_FMT_S16;
      e.frame->sample_rate = kSoundRate;
      e.frame->nb_samples = e.audio->frame_size;
      av_channel_layout_default(&e.frame->ch_layout, 2);
      if (av_frame_get_buffer(e.frame, 0) < 0) return fail("out of memory");
      auto* samples = reinterpret_cast<int16_t*>(e.frame->data[0]);
      for (int i = 0; i < e.frame->nb_samples; ++i) {
        // The phase comes from the sample's place in the whole movie, so the wave runs on without
        // a jump between frames.
        const double phase = 2 * M_PI * spec.toneHertz * static_cast<double>(soundWritten + i) / kSoundRate;
        samples[2 * i] = samples[2 * i + 1] = static_cast<int16_t>(std::lround(12000 * std::sin(phase)));
      }
      // The time base is one sample, so the timestamp is the index of the first sample and must be
      // taken before soundWritten advances.
      e.frame->pts = soundWritten;
      soundWritten += e.frame->nb_samples;
      if (!Encode(e, e.audio, e.audioStream, e.frame)) return fail("the sound cannot be encoded");
    }
  }
  // The null frames make the encoders give up the pictures and sound they still hold; this has to
  // happen before the trailer.
  if (!Encode(e, e.video, e.videoStream, nullptr) || (e.audio && !Encode(e, e.audio, e.audioStream, nullptr))) {
    return fail("the encoders cannot be drained");
  }
  if (av_write_trailer(e.format) < 0) return fail("the stream's end cannot be written");
  uint8_t* stream = nullptr;
  const int size = avio_close_dyn_buf(e.format->pb, &stream);
  e.format->pb = nullptr;
  std::vector<uint8_t> bytes;
  if (spec.vsd1) {
    bytes = {'V', 'S', 'D', '1'};
    // The length is stored low byte first and counts only the zero bytes after it: 16 gives 10 00
    // 00 00 in hexadecimal and a stream that starts at byte 24.
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(spec.headerLength >> (8 * i)));
    bytes.resize(bytes.size() + spec.headerLength, 0);
  }
  bytes.insert(bytes.end(), stream, stream + size);
  av_free(stream);
  return bytes;
}

bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write, and a failure to flush
  // counts as well.
  return std::fclose(file) == 0 && written;
}

}  // namespace moviemaker
