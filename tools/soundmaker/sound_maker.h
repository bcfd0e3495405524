// Sounds made from a recipe: a sine tone or seeded noise of a given length, a short piece of
// music from a score (music_score.h) or murmured speech (speech_murmur.h), written as a
// 16-bit stereo 44,100 Hz WAV file (optionally with a "smpl" loop) or as a mono 44,100 Hz Ogg
// Vorbis stream through libvorbisenc (optionally with "SampleStart="/"SampleEnd=" comments).
// The same recipe always gives the same bytes: the noise comes from a fixed generator and the
// Ogg stream has a fixed serial number.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "soundmaker/music_score.h"
#include "soundmaker/speech_murmur.h"

namespace soundmaker {

constexpr uint32_t kRate = 44100;

enum class Source { Tone, Noise, Music, Speech };

struct Recipe {
  double seconds = 1.0;
  Source source = Source::Tone;
  double toneHz = 440.0;
  uint32_t seed = 1;
  double amplitude = 0.5;  // peak, of full scale 1.0
  // Above 0 the sound swells and fades this many times a second (the loudness |sin| of the time),
  // like the syllables of speech; 0 keeps it steady.
  double syllablesPerSecond = 0.0;
  // Music: the score's own length (ScoreFrames) replaces `seconds`; its peak is `amplitude`.
  Score score;
  // Speech: its phrases' own length replaces `seconds`; its peak is `amplitude`.
  Speech speech;
};

// The recipe's samples at kRate, channels interleaved (a tone and speech are the same in every
// channel, noise differs per channel; music is in stereo, mixed down for one channel). Empty when a
// score's melody cannot be read.
std::vector<float> Generate(const Recipe& recipe, uint32_t channels);

struct WavLoop {
  uint32_t start = 0;  // sample frames
  uint32_t end = 0;
};
std::vector<uint8_t> MakeWav(const Recipe& recipe, std::optional<WavLoop> loop = std::nullopt);

struct OggOptions {
  std::optional<uint32_t> loopStart;  // "SampleStart=N"
  std::optional<uint32_t> loopEnd;    // "SampleEnd=M"
  std::vector<std::string> comments;  // further comments, written after the loop ones, as given
  float quality = 0.4f;               // libvorbisenc's VBR quality, -0.1 to 1.0
};
// Empty when libvorbisenc refuses the settings.
std::vector<uint8_t> MakeOgg(const Recipe& recipe, const OggOptions& options = {});

}  // namespace soundmaker
