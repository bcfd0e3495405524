/*
 * Turns a voice into a text of mouth openings. DecodeSound tells the container by its leading
 * bytes and fills a Sound with one channel of floats, averaging the channels of each frame.
 * MouthValues then measures the loudness of each 1/60 s as a root mean square and scales it to the
 * loudest window, and FormatMouthValues writes the numbers with commas between them. The decoders
 * report failure through their return value and *error.
 */
#include "lipsync/mouth_values.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace lipsync {
namespace {

// The top byte is widened to unsigned before its shift, because as an int a value of 128 or more
// shifted by 24 would not fit.
uint32_t Read32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Expects the 12-byte header to have been checked by the caller. Chunks are gathered first and
// judged after the loop, so their order does not matter; of repeated chunks the last one counts.
bool DecodeWave(const std::vector<uint8_t>& file, Sound* sound, std::string* error) {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  const uint8_t* data = nullptr;
  size_t dataSize = 0;
  // Chunks after "RIFF" size "WAVE", each padded to an even size.
  for (size_t at = 12; at + 8 <= file.size();) {
    const uint32_t size = Read32(&file[at + 4]);
    const size_t body = at + 8;
    // A chunk may claim more bytes than the file has, as in a recording cut short; only those
    // present are used.
    const size_t available = std::min<size_t>(size, file.size() - body);
    if (std::memcmp(&file[at], "fmt ", 4) == 0 && available >= 16) {
      format = Read16(&file[body]);
      channels = Read16(&file[body + 2]);
      rate = Read32(&file[body + 4]);
      bits = Read16(&file[body + 14]);
    } else if (std::memcmp(&file[at], "data", 4) == 0) {
      data = &file[body];
      dataSize = available;
    }
    // Steps by the claimed size plus the padding byte of an odd one: a chunk of 5 bytes puts the
    // next 8 + 5 + 1 = 14 bytes on.
    at = body + size + (size & 1);
  }
  if (format != 1 || (bits != 8 && bits != 16) || channels == 0 || rate == 0) {
    *error = "not a WAVE file of 8- or 16-bit PCM";
    return false;
  }
  if (!data) {
    *error = "the WAVE file has no data";
    return false;
  }
  const size_t frameBytes = size_t{channels} * (bits / 8);
  // frameBytes cannot be 0 after the checks above. The division drops an incomplete last frame: 10
  // bytes of 16-bit stereo hold 2 frames of 4 bytes.
  const size_t frames = dataSize / frameBytes;
  sound->rate = rate;
  sound->samples.assign(frames, 0.0f);
  for (size_t i = 0; i < frames; ++i) {
    float sum = 0.0f;
    for (uint16_t c = 0; c < channels; ++c) {
      const uint8_t* p = data + i * frameBytes + c * (bits / 8);
      // 8-bit samples are unsigned with silence at 128, 16-bit ones signed with silence at 0: 192
      // and 16384 both become 0.5.
      sum += bits == 8 ? (static_cast<float>(*p) - 128.0f) / 128.0f
                       : static_cast<float>(static_cast<int16_t>(Read16(p))) / 32768.0f;
    }
    sound->samples[i] = sum / channels;
  }
  return true;
}

struct Memory {
  const std::vector<uint8_t>* file;
  size_t at = 0;
};

// Follows fread's contract, as vorbisfile expects: it returns whole items read, and 0 at the end
// of the data. The position never passes the file's size, which keeps the subtraction from
// wrapping.
size_t ReadMemory(void* out, size_t size, size_t count, void* source) {
  Memory& memory = *static_cast<Memory*>(source);
  const size_t wanted = size * count;
  const size_t n = std::min(wanted, memory.file->size() - memory.at);
  std::memcpy(out, memory.file->data() + memory.at, n);
  memory.at += n;
  return size ? n / size : 0;
}

bool DecodeOgg(const std::vector<uint8_t>& file, Sound* sound, std::string* error) {
  Memory memory{&file};
  // Read only forwards: no seeking, so the stream's length is not needed up front.
  const ov_callbacks callbacks{ReadMemory, nullptr, nullptr, nullptr};
  OggVorbis_File vorbis;
  if (ov_open_callbacks(&memory, &vorbis, nullptr, 0, callbacks) != 0) {
    *error = "not an Ogg Vorbis stream";
    return false;
  }
  const vorbis_info* info = ov_info(&vorbis, -1);
  sound->rate = static_cast<uint32_t>(info->rate);
  sound->samples.clear();
  bool ok = true;
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    // The samples stay in the decoder's own buffers, indexed by channel and then frame, so they
    // are used up before the next call.
    const long frames = ov_read_float(&vorbis, &pcm, 4096, &section);
    if (frames == 0) break;
    if (frames < 0) {
      if (frames == OV_HOLE) continue;  // a gap in the stream: decoding goes on after it
      ok = false;
      break;
    }
    // Asked again for each block, since a chained stream may change its channel count from one
    // section to the next.
    const int channels = ov_info(&vorbis, section)->channels;
    for (long i = 0; i < frames; ++i) {
      float sum = 0.0f;
      for (int c = 0; c < channels; ++c) sum += pcm[c][i];
      sound->samples.push_back(sum / static_cast<float>(channels));
    }
  }
  ov_clear(&vorbis);
  if (!ok) *error = "the Ogg Vorbis stream is damaged";
  return ok;
}

}  // namespace

bool DecodeSound(const std::vector<uint8_t>& file, Sound* sound, std::string* error) {
  if (file.size() >= 12 && std::memcmp(file.data(), "RIFF", 4) == 0 && std::memcmp(&file[8], "WAVE", 4) == 0)
    return DecodeWave(file, sound, error);
  if (file.size() >= 4 && std::memcmp(file.data(), "OggS", 4) == 0) return DecodeOgg(file, sound, error);
  *error = "neither a WAVE file nor an Ogg stream";
  return false;
}

std::vector<double> MouthValues(const Sound& sound) {
  if (sound.rate == 0) return {};
  // The frames of each 1/60 s: the window n covers [n * rate / 60, (n + 1) * rate / 60).
  const size_t count = (sound.samples.size() * 60 + sound.rate - 1) / sound.rate;
  // Rounded up so that a partial last window counts: at 44100 Hz, 44100 samples give 60 windows of
  // 735, and one more sample gives a 61st window holding just that sample.
  std::vector<double> values(count, 0.0);
  double loudest = 0.0;
  for (size_t n = 0; n < count; ++n) {
    const size_t begin = n * sound.rate / 60;
    const size_t end = std::min(sound.samples.size(), (n + 1) * sound.rate / 60);
    double sum = 0.0;
    for (size_t i = begin; i < end; ++i) sum += double{sound.samples[i]} * sound.samples[i];
    // Below 60 Hz some windows hold no sample: at 30 Hz window 0 covers [0, 0). Such a window
    // counts as silent.
    values[n] = end > begin ? std::sqrt(sum / static_cast<double>(end - begin)) : 0.0;
    loudest = std::max(loudest, values[n]);
  }
  for (double& value : values) {
    // Scaling makes the result independent of the recording level: 0.1 and 0.2 become 0.5 and 1.
    // Silence throughout stays 0, and kQuiet applies to the scaled value.
    value = loudest > 0.0 ? value / loudest : 0.0;
    if (value < kQuiet) value = 0.0;
  }
  return values;
}

std::string FormatMouthValues(const std::vector<double>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    char number[32];
    std::snprintf(number, sizeof number, "%.2f", values[i]);
    std::string field = number;
    // Stripping zeros stops at the decimal point at the latest, so "0.50" becomes "0.5", while
    // "1.00" becomes "1." and then "1", and "0.00" ends as "0".
    field.erase(field.find_last_not_of('0') + 1);
    if (field.back() == '.') field.pop_back();
    if (i) text += ',';
    text += field;
  }
  return text;
}

}  // namespace lipsync
