/*
 * Adds voices one at a time into a 32-bit stereo accumulator, which Saturate clamps to 16 bits
 * after the last one. MixVoice picks a template instance by sample width and channel count, then
 * by step: a step of exactly one frame takes the block loop, any other the interpolating loop.
 * Both write the new position back into the voice, so the next call carries on from there. The
 * loops only add, so the accumulator must be zeroed before the first voice.
 */
#include "platform/sound_mixer.h"

#include <algorithm>
#include <cmath>

namespace platform::mixer {
namespace {

inline int32_t Decode(int16_t sample) { return sample; }
// Unsigned 8-bit silence is 128, so 0 becomes -32768, 128 becomes 0 and 255 becomes 32512, on the
// 16-bit scale.
inline int32_t Decode(uint8_t sample) { return (int32_t{sample} - 128) * 256; }

// |sample| <= 32768 and gain <= 65536, so the product and the rounding stay within 32 bits;
// at unity the rounding term is lost in the shift and the sample comes out unchanged.
inline int32_t Scale(int32_t sample, int32_t gain) { return (sample * gain + 32768) >> 16; }

// One contiguous run of frames at the output rate: the hot loop, kept branch-free. Indices are
// size_t so that the compiler sees strides that cannot wrap, which it needs to vectorise.
template <typename Sample, int Channels>
void AddRun(int32_t* __restrict acc, const Sample* __restrict src, size_t frames, int32_t gainLeft, int32_t gainRight) {
  if (gainLeft == kUnityGain && gainRight == kUnityGain) {
    if constexpr (Channels == 2) {
      for (size_t i = 0; i < 2 * frames; ++i) acc[i] += Decode(src[i]);
    } else {
      for (size_t i = 0; i < frames; ++i) {
        const int32_t v = Decode(src[i]);
        acc[2 * i] += v;
        acc[2 * i + 1] += v;
      }
    }
    return;
  }
  for (size_t i = 0; i < frames; ++i) {
    const int32_t left = Decode(src[Channels * i]);
    // For mono, Channels - 1 is 0, so both sides read the same sample.
    const int32_t right = Decode(src[Channels * i + Channels - 1]);
    acc[2 * i] += Scale(left, gainLeft);
    acc[2 * i + 1] += Scale(right, gainRight);
  }
}

template <typename Sample, int Channels>
Progress MixNative(Voice& voice, int32_t* acc, uint32_t frames) {
  const Sample* src = static_cast<const Sample*>(voice.data);
  Progress progress;
  // The fraction is dropped, as this path steps by whole frames. The integer part must be below
  // voice.frames, or the subtraction below wraps round.
  uint32_t at = static_cast<uint32_t>(voice.position >> 32);
  while (frames > 0) {
    // A run stops at the ring's end: from frame 90 of 100, a request for 25 looping frames is
    // mixed as 10 and then 15.
    const uint32_t run = std::min(frames, voice.frames - at);
    AddRun<Sample, Channels>(acc, src + size_t{at} * Channels, run, voice.gainLeft, voice.gainRight);
    acc += 2 * size_t{run};
    frames -= run;
    at += run;
    progress.framesMoved += run;
    // Tested even when the request is used up, so a voice finishing exactly at its end reports it
    // in this call.
    if (at == voice.frames) {
      at = 0;
      if (!voice.looping) {
        progress.ended = true;
        break;
      }
    }
  }
  voice.position = uint64_t{at} << 32;
  return progress;
}

template <typename Sample, int Channels>
Progress MixResampled(Voice& voice, int32_t* acc, uint32_t frames) {
  const Sample* src = static_cast<const Sample*>(voice.data);
  const uint64_t count = voice.frames;
  Progress progress;
  uint64_t p = voice.position;  // never wrapped inside the call; base counts the wraps instead
  uint64_t base = 0;
  const uint64_t start = p >> 32;
  for (uint32_t i = 0; i < frames; ++i) {
    uint64_t k = (p >> 32) - base;
    if (k >= count) {
      if (!voice.looping) {
        progress.ended = true;
        break;
      }
      // A loop, because one step can span several lengths of a very short ring.
      while (k >= count) {
        base += count;
        k -= count;
      }
    }
    const uint64_t next = k + 1 < count ? k + 1 : (voice.looping ? 0 : k);
    // The top 15 bits of the fraction: the widest difference, 65535, times 32767 still fits in a
    // signed 32-bit product.
    const int32_t fraction = static_cast<int32_t>(static_cast<uint32_t>(p) >> 17);
    int32_t value[2];
    for (int c = 0; c < Channels; ++c) {
      const int32_t s0 = Decode(src[k * Channels + c]);
      const int32_t s1 = Decode(src[next * Channels + c]);
      value[c] = s0 + (((s1 - s0) * fraction) >> 15);
    }
    acc[2 * i] += Scale(value[0], voice.gainLeft);
    acc[2 * i + 1] += Scale(value[Channels - 1], voice.gainRight);
    p += voice.step;
  }
  // The last step may have left p beyond the ring. Wrapping or ending here keeps the stored
  // position below voice.frames.
  if (!progress.ended) {
    while ((p >> 32) - base >= count) {
      if (!voice.looping) {
        progress.ended = true;
        break;
      }
      base += count;
    }
  }
  if (progress.ended) {
    // Overshoot is not counted: from frame 98 of 100 with a step of 3, framesMoved is 2.
    progress.framesMoved = base + count - start;
    voice.position = 0;
  } else {
    progress.framesMoved = (p >> 32) - start;
    voice.position = p - (base << 32);
  }
  return progress;
}

template <typename Sample, int Channels>
Progress MixFormat(Voice& voice, int32_t* acc, uint32_t frames) {
  return voice.step == kUnityStep ? MixNative<Sample, Channels>(voice, acc, frames)
                                  : MixResampled<Sample, Channels>(voice, acc, frames);
}

}  // namespace

Progress MixVoice(Voice& voice, int32_t* acc, uint32_t frames) {
  if (voice.frames == 0 || frames == 0) return {};
  if (voice.bits == 8) {
    return voice.channels == 2 ? MixFormat<uint8_t, 2>(voice, acc, frames) : MixFormat<uint8_t, 1>(voice, acc, frames);
  }
  return voice.channels == 2 ? MixFormat<int16_t, 2>(voice, acc, frames) : MixFormat<int16_t, 1>(voice, acc, frames);
}

void Saturate(const int32_t* __restrict acc, int16_t* __restrict out, uint32_t samples) {
  for (size_t i = 0; i < samples; ++i) out[i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
}

// Adding half the divisor rounds to nearest; 44100 gives exactly kUnityStep, which selects the
// block loop, and 22050 gives half of it.
uint64_t StepForRate(uint32_t hertz) { return ((uint64_t{hertz} << 32) + kOutputRate / 2) / kOutputRate; }

int32_t FixedGain(int32_t hundredthsOfDecibel) {
  // Needed for true silence, as the formula would round to 1 at -10000. At -600 it gives 32846,
  // about half.
  if (hundredthsOfDecibel <= -10000) return 0;
  if (hundredthsOfDecibel >= 0) return kUnityGain;
  return static_cast<int32_t>(std::lround(std::pow(10.0, hundredthsOfDecibel / 2000.0) * kUnityGain));
}

}  // namespace platform::mixer
