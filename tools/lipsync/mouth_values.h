// Lip-sync texts from voices: the loudness of a sound, one mouth value per 1/60 s, as the
// comma-separated text the engine reads for its animated characters ("0,0.35,1,...").
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace lipsync {

struct Sound {
  uint32_t rate = 0;           // frames a second
  std::vector<float> samples;  // one channel (a mix of all), -1 .. 1
};

// A RIFF WAVE file of 8- or 16-bit PCM, or an Ogg Vorbis stream, told apart by their first bytes.
// False with the reason in *error when it is neither or is damaged.
bool DecodeSound(const std::vector<uint8_t>& file, Sound* sound, std::string* error);

// Values below this share of the loudest 1/60 s close the mouth: the quiet between syllables.
constexpr double kQuiet = 0.1;

// One value per 1/60 s of the sound (the last, shorter part too): its root-mean-square loudness
// over the loudest 1/60 s's, 0 where it is below kQuiet; 0 throughout for silence.
std::vector<double> MouthValues(const Sound& sound);

// The values with at most two decimals and no trailing zeros, joined by ','.
std::string FormatMouthValues(const std::vector<double>& values);

}  // namespace lipsync
