// The loop record of a sound: the layout of one loop of a WAV "smpl" chunk, which the PCM player
// reads from the file as it stands and the Ogg decoder fills from the stream's comments.
#pragma once
#include <cstdint>

struct SoundLoop {
  uint32_t cueId;
  uint32_t type;
  uint32_t start = 0xFFFFFFFF;  // in sample frames; 0xFFFFFFFF: the sound has no loop
  uint32_t end;                 // in sample frames
  uint32_t fraction;
  uint32_t playCount;
};
static_assert(sizeof(SoundLoop) == 24, "one loop of a smpl chunk is 24 bytes");

constexpr uint32_t kNoLoopStart = 0xFFFFFFFF;
