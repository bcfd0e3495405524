// The sample game's music, made by soundmaker from the recipes under demo/sounds/music: each track
// sounds like a piece rather than a test tone. Across its length it holds several notes at once
// (a melody over chords), its highest strong note moves from note to note, and its loudness
// rises and falls with a beat or the notes' strokes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "sample_sounds.h"

namespace {

constexpr double kRate = 44100;

// The mono mix of a 16-bit stereo WAV file's data chunk.
std::vector<float> ReadWavMono(const std::vector<uint8_t>& bytes) {
  std::vector<float> mono;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const uint32_t size = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | uint32_t{bytes[at + 7]} << 24;
    if (std::equal(bytes.begin() + static_cast<ptrdiff_t>(at), bytes.begin() + static_cast<ptrdiff_t>(at) + 4, "data")) {
      for (size_t i = at + 8; i + 4 <= at + 8 + size && i + 4 <= bytes.size(); i += 4) {
        const auto left = static_cast<int16_t>(bytes[i] | bytes[i + 1] << 8);
        const auto right = static_cast<int16_t>(bytes[i + 2] | bytes[i + 3] << 8);
        mono.push_back((static_cast<float>(left) + static_cast<float>(right)) / 65536.0f);
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return mono;
}

// The strength of each semitone from MIDI 36 (C2) to 96 (C7) in a Hann-windowed stretch: a
// Goertzel filter on each note's frequency.
std::vector<double> NoteStrengths(const std::vector<float>& samples, size_t from, size_t length) {
  std::vector<double> strengths;
  for (int midi = 36; midi <= 96; ++midi) {
    const double frequency = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / kRate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < length; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(length));
      const double s0 = samples[from + i] * hann + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    strengths.push_back(std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - coefficient * s1 * s2)));
  }
  return strengths;
}

struct Summary {
  double medianPeaks = 0;        // strong notes sounding at once, the middle of the windows
  size_t melodyNotes = 0;        // different highest strong notes over the windows
  size_t melodyChanges = 0;      // windows whose highest strong note differs from the last one's
  double loudnessSwing = 0;      // loudest to quietest twentieth of a second, in the middle half
  std::string notes;             // the highest strong note of each window, for the report
};

Summary Summarise(const std::vector<float>& samples) {
  Summary summary;
  constexpr size_t kWindow = 4096;   // 93 ms: semitones apart down to C3
  constexpr size_t kStep = 11025;    // every quarter of a second
  std::vector<double> peaks;
  std::set<int> highest;
  int last = -1;
  for (size_t from = 0; from + kWindow <= samples.size(); from += kStep) {
    const std::vector<double> strengths = NoteStrengths(samples, from, kWindow);
    const double strongest = *std::max_element(strengths.begin(), strengths.end());
    if (strongest <= 0) continue;
    // Local maxima within a fifth of the strongest: notes, not the skirts of a neighbour.
    int count = 0, top = -1;
    for (size_t n = 1; n + 1 < strengths.size(); ++n) {
      if (strengths[n] >= 0.2 * strongest && strengths[n] > strengths[n - 1] && strengths[n] >= strengths[n + 1]) {
        ++count;
        top = static_cast<int>(n) + 36;
      }
    }
    peaks.push_back(count);
    highest.insert(top);
    if (last >= 0 && top != last) ++summary.melodyChanges;
    last = top;
    summary.notes += std::to_string(top) + " ";
  }
  if (!peaks.empty()) {
    std::nth_element(peaks.begin(), peaks.begin() + static_cast<ptrdiff_t>(peaks.size() / 2), peaks.end());
    summary.medianPeaks = peaks[peaks.size() / 2];
  }
  summary.melodyNotes = highest.size();
  std::vector<double> loudness;
  const size_t part = static_cast<size_t>(kRate / 20);
  for (size_t from = samples.size() / 4; from + part <= samples.size() * 3 / 4; from += part) {
    double sum = 0;
    for (size_t i = from; i < from + part; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    loudness.push_back(std::sqrt(sum / static_cast<double>(part)));
  }
  if (!loudness.empty()) {
    const auto [quiet, loud] = std::minmax_element(loudness.begin(), loudness.end());
    summary.loudnessSwing = *loud / std::max(*quiet, 1e-9);
  }
  return summary;
}

TEST(SampleMusic, EveryTrackHasMelodyHarmonyAndRhythm) {
  size_t tracks = 0;
  ForEachMadeSampleSound("music", "wav",
                         [&tracks](const std::filesystem::path& recipe, const std::vector<uint8_t>& made) {
                           const std::vector<float> samples = ReadWavMono(made);
                           ASSERT_GE(samples.size(), static_cast<size_t>(3 * kRate)) << recipe;
                           const Summary summary = Summarise(samples);
                           const std::string name = recipe.filename().string();
                           SCOPED_TRACE(name + ": highest strong note of each quarter second: " + summary.notes);
                           EXPECT_GE(summary.medianPeaks, 3) << "notes sounding together";
                           EXPECT_GE(summary.melodyNotes, 4u) << "different notes on top";
                           // At least once in five quarter seconds on average: long notes and held chords allowed.
                           EXPECT_GE(summary.melodyChanges * 5,
                                     static_cast<size_t>(std::count(summary.notes.begin(), summary.notes.end(), ' ')))
                               << "the top note changed in too few quarter seconds";
                           EXPECT_GE(summary.loudnessSwing, 1.5) << "the loudness hardly moves";
                           ++tracks;
                         });
  EXPECT_GE(tracks, 26u);  // the title, the scenes, the investigation, the ending, the music room and the sample
}

}  // namespace
