// The sample game's voices, made by soundmaker from the recipes under demo/sounds/voice: each
// sounds like speech rather than a test tone. A voice's pitch is heard through most of it and
// moves; its loudness rises and falls syllable by syllable, so that the mouth the lip-sync text
// draws from it opens and shuts again and again; its energy lies in the bands of the formants,
// not on one spectral line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "lipsync/mouth_values.h"
#include "sample_sounds.h"

namespace {

constexpr double kRate = 44100;

lipsync::Sound ReadSound(const std::filesystem::path& recipe, const std::vector<uint8_t>& bytes) {
  lipsync::Sound sound;
  std::string error;
  EXPECT_TRUE(lipsync::DecodeSound(bytes, &sound, &error)) << recipe << ": " << error;
  return sound;
}

// The pitch of a 40 ms stretch from its normalised autocorrelation: the first lag (for 60 to
// 500 Hz) whose correlation comes near the best one, or 0 when nothing repeats there (noise,
// silence).
double PitchOf(const std::vector<float>& samples, size_t from, size_t length) {
  const size_t shortest = static_cast<size_t>(kRate / 500), longest = static_cast<size_t>(kRate / 60);
  std::vector<double> correlation(longest + 1, 0);
  for (size_t lag = shortest; lag <= longest; ++lag) {
    double product = 0, energyA = 0, energyB = 0;
    for (size_t i = from; i + lag < from + length; ++i) {
      product += static_cast<double>(samples[i]) * samples[i + lag];
      energyA += static_cast<double>(samples[i]) * samples[i];
      energyB += static_cast<double>(samples[i + lag]) * samples[i + lag];
    }
    correlation[lag] = energyA > 0 && energyB > 0 ? product / std::sqrt(energyA * energyB) : 0;
  }
  const double best = *std::max_element(correlation.begin(), correlation.end());
  if (best < 0.6) return 0;
  size_t lag = shortest;
  while (correlation[lag] < 0.9 * best) ++lag;
  while (lag < longest && correlation[lag + 1] > correlation[lag]) ++lag;
  return kRate / static_cast<double>(lag);
}

void Fft(std::vector<std::complex<double>>& values) {
  const size_t n = values.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(values[i], values[j]);
  }
  for (size_t length = 2; length <= n; length <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
    for (size_t start = 0; start < n; start += length) {
      std::complex<double> turn = 1;
      for (size_t k = 0; k < length / 2; ++k, turn *= step) {
        const std::complex<double> even = values[start + k], odd = values[start + k + length / 2] * turn;
        values[start + k] = even + odd;
        values[start + k + length / 2] = even - odd;
      }
    }
  }
}

struct Summary {
  double voicedShare = 0;  // of the loud stretches, those with a pitch
  double pitchSpan = 0;    // the 90th percentile of the pitches over the 10th
  int mouthOpenings = 0;   // times the lip-sync mouth opens wide after being (nearly) shut
  double bandShares[3] = {0, 0, 0};  // the energy in 100-1000, 1000-2500 and 2500-5000 Hz
  std::string pitches;     // for the report
};

Summary Summarise(const lipsync::Sound& sound) {
  Summary summary;
  const std::vector<float>& samples = sound.samples;
  constexpr size_t kWindow = 2048, kHop = 441;  // 46 ms every 10 ms
  std::vector<double> loudness;
  for (size_t from = 0; from + kWindow <= samples.size(); from += kHop) {
    double sum = 0;
    for (size_t i = from; i < from + kWindow; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    loudness.push_back(std::sqrt(sum / kWindow));
  }
  const double loudest = loudness.empty() ? 0 : *std::max_element(loudness.begin(), loudness.end());
  std::vector<double> pitches;
  size_t loud = 0;
  double bands[3] = {0, 0, 0};
  for (size_t w = 0; w < loudness.size(); ++w) {
    if (loudness[w] < 0.2 * loudest) continue;
    ++loud;
    const size_t from = w * kHop;
    const double pitch = PitchOf(samples, from, 1764);
    if (pitch > 0) pitches.push_back(pitch);
    std::vector<std::complex<double>> spectrum(kWindow);
    for (size_t i = 0; i < kWindow; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / kWindow);
      spectrum[i] = samples[from + i] * hann;
    }
    Fft(spectrum);
    for (size_t k = 1; k < kWindow / 2; ++k) {
      const double hz = static_cast<double>(k) * kRate / kWindow;
      const int band = hz < 100 ? -1 : hz < 1000 ? 0 : hz < 2500 ? 1 : hz < 5000 ? 2 : -1;
      if (band >= 0) bands[band] += std::norm(spectrum[k]);
    }
  }
  summary.voicedShare = loud > 0 ? static_cast<double>(pitches.size()) / static_cast<double>(loud) : 0;
  if (!pitches.empty()) {
    std::sort(pitches.begin(), pitches.end());
    summary.pitchSpan = pitches[pitches.size() * 9 / 10] / pitches[pitches.size() / 10];
    for (size_t i = 0; i < pitches.size(); i += std::max<size_t>(1, pitches.size() / 8))
      summary.pitches += std::to_string(static_cast<int>(pitches[i])) + " ";
  }
  const double total = bands[0] + bands[1] + bands[2];
  for (int b = 0; b < 3; ++b) summary.bandShares[b] = total > 0 ? bands[b] / total : 0;

  bool shut = true;
  for (double value : lipsync::MouthValues(sound)) {
    if (shut && value >= 0.6) {
      ++summary.mouthOpenings;
      shut = false;
    } else if (value <= 0.2) {
      shut = true;
    }
  }
  return summary;
}

TEST(SampleVoices, EveryVoiceSoundsLikeSpeech) {
  size_t voices = 0;
  ForEachMadeSampleSound(
      "voice", "ogg", [&voices](const std::filesystem::path& recipe, const std::vector<uint8_t>& made) {
        const lipsync::Sound sound = ReadSound(recipe, made);
        ASSERT_EQ(sound.rate, kRate) << recipe;
        const Summary summary = Summarise(sound);
        SCOPED_TRACE(recipe.filename().string() + ": pitches " + summary.pitches + "| bands " +
                     std::to_string(summary.bandShares[0]) + " " + std::to_string(summary.bandShares[1]) + " " +
                     std::to_string(summary.bandShares[2]));
        EXPECT_GE(summary.voicedShare, 0.5) << "a pitch in too few of the loud stretches";
        EXPECT_GE(summary.pitchSpan, 1.15) << "the pitch hardly moves";
        EXPECT_GE(summary.mouthOpenings, 3) << "the loudness does not rise and fall in syllables";
        EXPECT_GE(summary.bandShares[0], 0.05) << "little energy about the first formant";
        EXPECT_GE(summary.bandShares[1], 0.015) << "little energy about the second formant";
        EXPECT_GE(summary.bandShares[2], 0.001) << "little energy about the higher formants";
        ++voices;
      });
  // The lines of the scenes, the settings screen's speaker samples and the notebook's recordings.
  EXPECT_GE(voices, 18u);
}

}  // namespace
