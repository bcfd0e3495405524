// The mixing loops behind the sound device: one voice (a ring of PCM frames with its gains and
// its rate step) added into a 32-bit interleaved stereo accumulator, and the accumulator
// saturated to 16 bits. Kept apart from the buffer bookkeeping so that the loops stay plain
// enough for the compiler to vectorise.
#pragma once
#include <cstdint>

namespace platform::mixer {

constexpr uint32_t kOutputRate = 44100;
// Gains are 16.16 fixed point with rounding, so unity (65536) passes every sample through exactly.
constexpr int32_t kUnityGain = 65536;
// Steps are 32.32 fixed point source frames per output frame; at 44,100 Hz the step is exactly 1.
constexpr uint64_t kUnityStep = uint64_t{1} << 32;

struct Voice {
  const void* data = nullptr;  // frames × channels samples: unsigned 8-bit or signed 16-bit
  uint32_t frames = 0;
  uint16_t channels = 2;
  uint16_t bits = 16;
  bool looping = false;
  uint64_t position = 0;  // 32.32 frames; the integer part stays below frames
  uint64_t step = kUnityStep;
  int32_t gainLeft = kUnityGain;
  int32_t gainRight = kUnityGain;
};

struct Progress {
  uint64_t framesMoved = 0;  // source frames the position moved on, wraps included
  bool ended = false;        // a voice that does not loop reached its end (position back to 0)
};

// Adds `frames` output frames of the voice into acc (interleaved stereo) and moves the voice
// on. A voice that does not loop stops at its end: the rest of acc is left alone.
// Rates other than 44,100 Hz are interpolated linearly between neighbouring frames (15-bit
// fraction); a looping voice interpolates across its wrap.
Progress MixVoice(Voice& voice, int32_t* acc, uint32_t frames);

// out[i] = acc[i] clamped to the 16-bit range.
void Saturate(const int32_t* acc, int16_t* out, uint32_t samples);

// The step of a source rate in hertz (rounded to the nearest 2^-32 frame).
uint64_t StepForRate(uint32_t hertz);

// The 16.16 gain of an attenuation in hundredths of a decibel (0 at -10000 and below).
int32_t FixedGain(int32_t hundredthsOfDecibel);

}  // namespace platform::mixer
