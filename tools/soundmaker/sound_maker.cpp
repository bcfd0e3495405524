/*
 * Turns a recipe into float samples, then into the bytes of a complete sound file held in memory.
 * Generate is the shared first step: MakeWav asks it for two channels and MakeOgg for one, and
 * both take an empty result from a music recipe as failure and return no bytes. MakeWav then
 * writes its headers field by field with the Put helpers, while MakeOgg feeds the samples through
 * libvorbis and libogg and collects the finished pages. No state is kept between calls.
 */
#include "soundmaker/sound_maker.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace soundmaker {

namespace {

// Fixed so that the same recipe always encodes to the same bytes.
constexpr int kSerial = 0x566F726C;

// Low byte first, as RIFF requires on every platform: 0x1234 becomes 34 12. Bits above the lowest
// 16 are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// The page only points into the stream's own buffers, which the next libogg call may reuse, so its
// bytes are copied out at once.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

// Music and speech bring their own length and return early, so the seconds, seed and syllable rate
// affect only tones and noise.
std::vector<float> Generate(const Recipe& recipe, uint32_t channels) {
  if (recipe.source == Source::Music) {
    std::vector<float> stereo = RenderScore(recipe.score, kRate, recipe.amplitude);
    if (channels == 2) return stereo;
    std::vector<float> mixed(stereo.size() / 2 * channels);
    for (size_t i = 0; i < stereo.size() / 2; ++i) {
      // Averaging can lower the peak below the recipe's amplitude but not raise it: 0.4 and 0.2
      // give 0.3.
      for (uint32_t c = 0; c < channels; ++c) mixed[i * channels + c] = (stereo[2 * i] + stereo[2 * i + 1]) / 2;
    }
    return mixed;
  }
  if (recipe.source == Source::Speech) {
    const std::vector<float> mono = RenderSpeech(recipe.speech, kRate, recipe.amplitude);
    std::vector<float> samples(mono.size() * channels);
    for (size_t i = 0; i < mono.size(); ++i) {
      for (uint32_t c = 0; c < channels; ++c) samples[i * channels + c] = mono[i];
    }
    return samples;
  }
  const size_t frames = static_cast<size_t>(std::llround(std::max(recipe.seconds, 0.0) * kRate));
  std::vector<float> samples(frames * channels);
  uint32_t state = recipe.seed ? recipe.seed : 0x9E3779B9u;  // xorshift32 must not start at 0
  for (size_t i = 0; i < frames; ++i) {
    for (uint32_t c = 0; c < channels; ++c) {
      double value;
      if (recipe.source == Source::Tone) {
        value = std::sin(2.0 * std::numbers::pi * recipe.toneHz * static_cast<double>(i) / kRate);
      } else {
        // The state advances once per sample of each channel, so the same seed gives a different
        // sequence for one channel than for two.
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        value = static_cast<double>(state) / 2147483648.0 - 1.0;
      }
      double loudness = recipe.amplitude;
      // |sin| repeats every half turn, hence pi rather than 2 pi: at 4 a second each swell lasts
      // 11,025 frames, and the sound starts from silence.
      if (recipe.syllablesPerSecond > 0)
        loudness *= std::fabs(std::sin(std::numbers::pi * recipe.syllablesPerSecond * static_cast<double>(i) / kRate));
      samples[i * channels + c] = static_cast<float>(value * loudness);
    }
  }
  return samples;
}

std::vector<uint8_t> MakeWav(const Recipe& recipe, std::optional<WavLoop> loop) {
  constexpr uint32_t kChannels = 2;
  const std::vector<float> samples = Generate(recipe, kChannels);
  if (samples.empty() && recipe.source == Source::Music) return {};  // a score that cannot be read
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  const uint32_t smplBytes = loop ? 36 + 24 : 0;

  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // Counts everything after this field: one second without a loop has 176,400 data bytes, so 4 +
  // 24 + 8 + 176,400 = 176,436. A loop adds 68. Any new chunk must be counted here too.
  Put32(out, 4 + (8 + 16) + (loop ? 8 + smplBytes : 0) + 8 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, kChannels);
  Put32(out, kRate);
  Put32(out, kRate * kChannels * 2);
  Put16(out, kChannels * 2);
  Put16(out, 16);
  if (loop) {
    PutTag(out, "smpl");
    Put32(out, smplBytes);
    Put32(out, 0);                    // manufacturer
    Put32(out, 0);                    // product
    Put32(out, 1000000000u / kRate);  // sample period in nanoseconds
    Put32(out, 60);                   // MIDI unity note
    Put32(out, 0);                    // pitch fraction
    Put32(out, 0);                    // SMPTE format
    Put32(out, 0);                    // SMPTE offset
    Put32(out, 1);                    // loops
    Put32(out, 0);                    // sampler data
    Put32(out, 0);                    // cue id
    Put32(out, 0);                    // type: forward
    Put32(out, loop->start);
    Put32(out, loop->end);
    Put32(out, 0);  // fraction
    Put32(out, 0);  // play count: endless
  }
  PutTag(out, "data");
  Put32(out, dataBytes);
  for (float value : samples) {
    // A value of 0.5 becomes 16384; the clamp matters only for an amplitude above 1, which would
    // otherwise wrap round to the opposite sign.
    const long sample = std::clamp(std::lround(value * 32767.0), -32768L, 32767L);
    Put16(out, static_cast<uint16_t>(static_cast<int16_t>(sample)));
  }
  return out;
}

std::vector<uint8_t> MakeOgg(const Recipe& recipe, const OggOptions& options) {
  const std::vector<float> samples = Generate(recipe, 1);
  std::vector<uint8_t> out;
  if (samples.empty() && recipe.source == Source::Music) return out;

  vorbis_info info;
  vorbis_info_init(&info);
  if (vorbis_encode_init_vbr(&info, 1, kRate, options.quality) != 0) {
    // Only the info has been set up by now, so it alone is cleared.
    vorbis_info_clear(&info);
    return out;
  }
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  std::vector<std::string> texts;
  if (options.loopStart) texts.push_back("SampleStart=" + std::to_string(*options.loopStart));
  if (options.loopEnd) texts.push_back("SampleEnd=" + std::to_string(*options.loopEnd));
  texts.insert(texts.end(), options.comments.begin(), options.comments.end());
  for (const std::string& text : texts) vorbis_comment_add(&comment, text.c_str());

  vorbis_dsp_state dsp;
  vorbis_block block;
  ogg_stream_state stream;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block_init(&dsp, &block);
  ogg_stream_init(&stream, kSerial);

  ogg_packet header, commentHeader, setupHeader;
  vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &setupHeader);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &commentHeader);
  ogg_stream_packetin(&stream, &setupHeader);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);  // audio starts a new page

  constexpr size_t kChunk = 1024;
  size_t next = 0;
  bool ended = false;
  while (!ended) {
    // One second is read as 43 full chunks and one of 68 samples; the next pass gets 0, which
    // tells the encoder to finish.
    const size_t count = std::min(kChunk, samples.size() - next);
    if (count > 0) {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
      std::memcpy(buffer[0], samples.data() + next, count * sizeof(float));
      next += count;
    }
    vorbis_analysis_wrote(&dsp, static_cast<int>(count));  // 0: the end of the sound
    // The encoder buffers its input, so one chunk may yield no block or several; both are drained
    // before more is fed in.
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) {
          AppendPage(out, page);
          if (ogg_page_eos(&page)) ended = true;
        }
      }
    }
    // If the final pass brought no end-of-stream page, what is left is flushed and the loop
    // stopped here, as it would otherwise go on submitting 0 samples.
    if (count == 0 && !ended) {
      while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
      ended = true;
    }
  }

  // The info goes last because the encoder state still refers to it. Packets and pages need no
  // clearing, since they point into storage owned by these objects.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

}  // namespace soundmaker
