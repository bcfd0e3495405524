#include "soundmaker/speech_murmur.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

namespace soundmaker {
namespace {

constexpr double kPi = std::numbers::pi;

struct VoiceTraits {
  double pitch;    // base pitch, Hz
  double tract;    // formant frequencies against an adult man's: a shorter tract lies higher
  double breath;   // aspiration noise beside the pulses
  double tilt;     // a low-pass on the pulses, 0-1: more is a darker, warmer sound
  double rate;     // syllables a second
  double range;    // the span of a phrase's pitch contour, semitones
  double jitter;   // the period's random wobble, a share of it: an old voice is unsteady
  double shimmer;  // the pulses' random change of strength, a share
};

VoiceTraits TraitsOf(VoiceType type) {
  switch (type) {
    case VoiceType::Child: return {290, 1.30, 0.06, 0.00, 7.5, 8.0, 0.006, 0.04};
    case VoiceType::Soprano: return {225, 1.17, 0.05, 0.05, 7.0, 8.0, 0.005, 0.04};
    case VoiceType::Alto: return {180, 1.12, 0.08, 0.20, 6.5, 6.5, 0.005, 0.04};
    case VoiceType::Tenor: return {135, 1.00, 0.04, 0.05, 6.5, 6.0, 0.006, 0.05};
    case VoiceType::Baritone: return {112, 0.97, 0.05, 0.10, 6.0, 5.5, 0.008, 0.06};
    case VoiceType::Bass: return {98, 0.94, 0.12, 0.10, 5.5, 5.5, 0.015, 0.10};
  }
  return {180, 1, 0.05, 0.3, 6.5, 3.5, 0.005, 0.04};
}

constexpr int kFormants = 6;
using Formants = std::array<double, kFormants>;

enum class Vowel { A, I, U, E, O };

// An adult man's formants of the five vowels (the unrounded u of Japanese), with a broad sixth
// that keeps some air above the fifth; the voice's tract scales them.
Formants VowelFormants(Vowel vowel) {
  switch (vowel) {
    case Vowel::A: return {730, 1150, 2450, 3300, 3750, 4900};
    case Vowel::I: return {290, 2150, 2900, 3400, 3900, 4900};
    case Vowel::U: return {330, 1350, 2300, 3300, 3750, 4900};
    case Vowel::E: return {460, 1850, 2550, 3350, 3800, 4900};
    case Vowel::O: return {470, 850, 2450, 3300, 3750, 4900};
  }
  return {500, 1500, 2500, 3300, 3750, 4900};
}
constexpr Formants kBandwidths = {80, 100, 140, 220, 280, 1000};

// How loud each vowel is against an open a: the close vowels are a little softer.
double VowelLevel(Vowel vowel) {
  switch (vowel) {
    case Vowel::A: return 1;
    case Vowel::E:
    case Vowel::O: return 0.95;
    case Vowel::I:
    case Vowel::U: return 0.85;
  }
  return 1;
}

enum class Onset { None, K, G, T, D, S, Sh, H, N, M, R, Y, W };

// What comes before a syllable's vowel. A stop closes (silent, or with a faint voice bar when
// voiced) and releases a short burst of noise; a hiss fills the onset with noise in its band; a
// breath sends noise through the vowel's formants; a nasal, a flap or a glide is voiced through
// its own formants, softer than the vowel.
struct OnsetShape {
  double length;        // seconds before the vowel
  double voicing;       // the voice's level during it
  double noise;         // the noise's level
  double noiseHz;       // the centre of the noise band, for an adult man's tract
  double noiseWidth;    // Hz
  bool burst;           // the noise is a stop's release at the onset's end, not the whole onset
  bool breath;          // the noise goes through the vowel's formants (h)
  bool ownFormants;     // voiced through `formants`, not the vowel's
  Formants formants;
};

OnsetShape ShapeOf(Onset onset) {
  const Formants none{};
  switch (onset) {
    case Onset::None: return {0, 0.3, 0, 0, 0, false, false, false, none};  // the vowel begins at once
    case Onset::K: return {0.050, 0, 0.50, 1900, 1400, true, false, false, none};
    case Onset::G: return {0.040, 0.08, 0.35, 1900, 1400, true, false, false, none};
    case Onset::T: return {0.045, 0, 0.45, 4200, 2500, true, false, false, none};
    case Onset::D: return {0.035, 0.08, 0.30, 3800, 2500, true, false, false, none};
    case Onset::S: return {0.085, 0, 0.28, 6500, 3000, false, false, false, none};
    case Onset::Sh: return {0.090, 0, 0.30, 3400, 1800, false, false, false, none};
    case Onset::H: return {0.065, 0, 0.60, 0, 0, false, true, false, none};
    case Onset::N: return {0.050, 0.30, 0, 0, 0, false, false, true, {250, 1700, 2500, 3300, 3750, 4900}};
    case Onset::M: return {0.055, 0.28, 0, 0, 0, false, false, true, {250, 1100, 2300, 3300, 3750, 4900}};
    case Onset::R: return {0.025, 0.35, 0, 0, 0, false, false, true, {350, 1300, 2200, 3300, 3750, 4900}};
    case Onset::Y: return {0.050, 0.60, 0, 0, 0, false, false, true, {290, 2200, 2900, 3400, 3900, 4900}};
    case Onset::W: return {0.050, 0.60, 0, 0, 0, false, false, true, {330, 900, 2300, 3300, 3750, 4900}};
  }
  return {0, 0, 0, 0, 0, false, false, false, none};
}

struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 0x6A09E667u) {
    if (state == 0) state = 0x9E3779B9u;  // xorshift32 must not start at 0
    Next();
  }
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  double Unit() { return Next() / 4294967296.0; }       // 0 .. 1
  double Signed() { return 2 * Unit() - 1; }            // -1 .. 1
  // An index drawn with the given weights.
  template <size_t N>
  size_t Pick(const std::array<int, N>& weights) {
    int total = 0;
    for (int weight : weights) total += weight;
    int draw = static_cast<int>(Next() % static_cast<uint32_t>(total));
    for (size_t i = 0; i < N; ++i) {
      if (draw < weights[i]) return i;
      draw -= weights[i];
    }
    return N - 1;
  }
};

struct Syllable {
  double start = 0;  // seconds
  double end = 0;
  Onset onset = Onset::None;
  double onsetLength = 0;
  Vowel vowel = Vowel::A;
  double loudness = 1;
  double pitchFrom = 0;  // semitones from the base pitch, at the start and at the end
  double pitchTo = 0;
  // The level the vowel fades to at its end: that of the next syllable's onset when the voice
  // goes on into it (a nasal, a flap, a glide, a vowel), 0 before a pause or a voiceless sound.
  double fadeTo = 0;
};

// The syllables of the phrases in time, with their sounds, loudness and pitch.
std::vector<Syllable> Plan(const Speech& speech, const VoiceTraits& voice, double* length) {
  // Weights of the onsets (in the order of Onset) and of the vowels (a, i, u, e, o).
  constexpr std::array<int, 13> kOnsetWeights = {10, 13, 5, 9, 4, 9, 5, 6, 11, 8, 10, 5, 3};
  constexpr std::array<int, 5> kVowelWeights = {26, 20, 18, 14, 22};
  constexpr double kLeadIn = 0.06, kTail = 0.12;
  Random random(speech.variation);
  std::vector<Syllable> syllables;
  double at = kLeadIn;
  const double range = voice.range;
  for (size_t p = 0; p < speech.phrases.size(); ++p) {
    const Phrase& phrase = speech.phrases[p];
    const int count = phrase.syllables;
    // Where the pitch falls after the phrase's high part; a short phrase may have no fall.
    const int accent = count >= 3 ? 1 + static_cast<int>(random.Next() % static_cast<uint32_t>(count - 1)) : count;
    Vowel lastVowel = Vowel::A;
    for (int i = 0; i < count; ++i) {
      Syllable syllable;
      const bool closing = i == count - 1;
      double length = (0.85 + 0.3 * random.Unit()) / voice.rate;
      if (closing) length *= 1.35;  // the phrase's last syllable is drawn out
      syllable.onset = static_cast<Onset>(random.Pick(kOnsetWeights));
      if (i == 0 && random.Unit() < 0.3) syllable.onset = Onset::None;
      syllable.vowel = static_cast<Vowel>(random.Pick(kVowelWeights));
      if (i > 0 && syllable.vowel == lastVowel && random.Unit() < 0.5) syllable.vowel = static_cast<Vowel>(random.Pick(kVowelWeights));
      lastVowel = syllable.vowel;
      syllable.onsetLength = std::min(ShapeOf(syllable.onset).length, 0.45 * length);
      syllable.start = at;
      syllable.end = at + length;
      at = syllable.end;

      // Low at the start, high up to the accent, stepping down after it, the whole declining.
      const double share = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
      double level = i == 0 ? -0.35 : i <= accent ? 0.35 : -0.05 - 0.1 * std::min(i - accent, 3);
      level = (level - 0.25 * share + 0.12 * random.Signed()) * range;
      syllable.pitchFrom = level + 0.05 * range;
      syllable.pitchTo = level - 0.05 * range;
      if (closing) syllable.pitchTo = phrase.rising ? std::max(level, 0.0) + range : level - 0.6 * range;

      syllable.loudness = (0.9 + 0.1 * random.Unit()) * (1 - 0.1 * share) * (closing ? 0.9 : 1.0);
      if (i > 0) syllables.back().fadeTo = ShapeOf(syllable.onset).voicing;
      syllables.push_back(syllable);
    }
    if (p + 1 < speech.phrases.size()) at += 0.2 + 0.1 * random.Unit();  // a breath between phrases
  }
  *length = at + kTail;
  return syllables;
}

// Klatt's digital resonator: a formant of frequency F and bandwidth B, gain 1 at 0 Hz.
struct Resonator {
  double a = 1, b = 0, c = 0, y1 = 0, y2 = 0;
  void Tune(double frequency, double bandwidth, double rate) {
    const double r = std::exp(-kPi * bandwidth / rate);
    c = -r * r;
    b = 2 * r * std::cos(2 * kPi * frequency / rate);
    a = 1 - b - c;
  }
  double Step(double x) {
    const double y = a * x + b * y1 + c * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// A band-pass filter with a peak gain of 1 (for a consonant's noise).
struct BandPass {
  double b0 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  void Tune(double centre, double width, double rate) {
    centre = std::min(centre, 0.4 * rate);
    const double w = 2 * kPi * centre / rate;
    const double alpha = std::sin(w) * width / (2 * centre);
    const double a0 = 1 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2 * std::cos(w) / a0;
    a2 = (1 - alpha) / a0;
  }
  double Step(double x) {
    const double y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

// The glottal flow over one period (phase 0-1): it opens smoothly over 42 %, closes much faster
// over the next 12 % and stays shut. Its slope is the pulse that excites the formants.
double GlottalFlow(double phase) {
  constexpr double kOpening = 0.42, kClosing = 0.12;
  if (phase < kOpening) return 0.5 * (1 - std::cos(kPi * phase / kOpening));
  if (phase < kOpening + kClosing) return std::cos(0.5 * kPi * (phase - kOpening) / kClosing);
  return 0;
}

double RaisedCosine(double x) { return x <= 0 ? 0 : x >= 1 ? 1 : 0.5 - 0.5 * std::cos(kPi * x); }

// What the voice does at one moment of a syllable.
struct Moment {
  double voicing = 0;     // the pulses' level
  double noise = 0;       // the consonant's band noise
  double breath = 0;      // noise through the formants
  Formants formants{};    // targets, before the voice's tract scales them
  double pitch = 0;       // semitones from the base
};

Moment MomentOf(const Syllable& syllable, double time) {
  const OnsetShape shape = ShapeOf(syllable.onset);
  Moment moment;
  const double sinceStart = time - syllable.start;
  const double vowelLength = syllable.end - syllable.start - syllable.onsetLength;
  const double sinceVowel = sinceStart - syllable.onsetLength;
  moment.formants = VowelFormants(syllable.vowel);
  moment.pitch = syllable.pitchFrom + (syllable.pitchTo - syllable.pitchFrom) * std::clamp(sinceStart / (syllable.end - syllable.start), 0.0, 1.0);
  if (sinceVowel < 0) {
    moment.voicing = shape.voicing;
    if (shape.ownFormants) moment.formants = shape.formants;
  } else {
    constexpr double kAttack = 0.02;
    const double release = std::max(0.04, 0.3 * vowelLength);
    const double rise = shape.voicing + (1 - shape.voicing) * RaisedCosine(sinceVowel / kAttack);
    const double fall = RaisedCosine((sinceVowel - (vowelLength - release)) / release);
    moment.voicing = rise * (1 - fall) + syllable.fadeTo * fall;
  }
  moment.voicing *= syllable.loudness * VowelLevel(syllable.vowel);
  if (shape.burst) {
    constexpr double kBurst = 0.015;
    const double sinceBurst = sinceStart - (syllable.onsetLength - kBurst);
    if (sinceBurst >= 0 && sinceBurst < kBurst + 0.02) moment.noise = shape.noise * std::exp(-sinceBurst / 0.008);
  } else if (shape.noise > 0) {
    // A hiss or breath swells over the onset and fades a little into the vowel.
    const double span = syllable.onsetLength + 0.015;
    const double x = sinceStart / span;
    const double level = x < 0 || x >= 1 ? 0 : std::sin(kPi * x);
    (shape.breath ? moment.breath : moment.noise) = shape.noise * level * syllable.loudness;
  }
  return moment;
}

// Evens out the syllables: a vowel whose formants miss the voice's harmonics, or a close vowel
// with its low first formant, comes out of the tract much softer than an open one. Each
// syllable's voiced sound is scaled so that the steady middle of its vowel has the loudness it
// was planned with; the scale glides over a few milliseconds at the syllables' quiet edges.
void LevelSyllables(std::vector<double>& voiced, const std::vector<Syllable>& syllables, uint32_t rate) {
  if (syllables.empty()) return;
  std::vector<double> scale(voiced.size(), 0);
  size_t next = 0;
  for (const Syllable& syllable : syllables) {
    const double vowelStart = syllable.start + syllable.onsetLength;
    const double vowelLength = syllable.end - vowelStart;
    const size_t from = static_cast<size_t>((vowelStart + 0.25 * vowelLength) * rate);
    const size_t to = std::min(voiced.size(), static_cast<size_t>((vowelStart + 0.6 * vowelLength) * rate));
    double sum = 0;
    for (size_t n = from; n < to; ++n) sum += voiced[n] * voiced[n];
    const double rms = to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
    const double wanted = syllable.loudness * VowelLevel(syllable.vowel);
    const double factor = rms > 0 ? wanted / rms : 0;
    const size_t end = std::min(voiced.size(), static_cast<size_t>(syllable.end * rate));
    for (; next < end; ++next) scale[next] = factor;  // from the last syllable's end: the gap before it too
  }
  for (; next < voiced.size(); ++next) scale[next] = scale[next - 1];
  const double glide = 1 - std::exp(-1.0 / (0.008 * rate));
  for (size_t n = 1; n < scale.size(); ++n) scale[n] += (scale[n] - scale[n - 1]) * (glide - 1);
  for (size_t n = scale.size() - 1; n-- > 0;) scale[n] += (scale[n] - scale[n + 1]) * (glide - 1);
  for (size_t n = 0; n < voiced.size(); ++n) voiced[n] *= scale[n];
}

}  // namespace

bool ParsePhrases(const std::string& text, std::vector<Phrase>* phrases) {
  std::istringstream words(text);
  std::string word;
  std::vector<Phrase> parsed;
  while (words >> word) {
    Phrase phrase;
    phrase.rising = word.back() == '?';
    if (phrase.rising) word.pop_back();
    char* end = nullptr;
    const long count = std::strtol(word.c_str(), &end, 10);
    if (word.empty() || *end != '\0' || count < 1 || count > 60) return false;
    phrase.syllables = static_cast<int>(count);
    parsed.push_back(phrase);
  }
  if (parsed.empty()) return false;
  *phrases = parsed;
  return true;
}

bool ParseVoiceType(const std::string& name, VoiceType* type) {
  constexpr std::array<std::pair<const char*, VoiceType>, 6> kNames = {{{"child", VoiceType::Child},
                                                                        {"soprano", VoiceType::Soprano},
                                                                        {"alto", VoiceType::Alto},
                                                                        {"tenor", VoiceType::Tenor},
                                                                        {"baritone", VoiceType::Baritone},
                                                                        {"bass", VoiceType::Bass}}};
  for (const auto& [text, value] : kNames) {
    if (name == text) {
      *type = value;
      return true;
    }
  }
  return false;
}

std::vector<float> RenderSpeech(const Speech& speech, uint32_t rate, double amplitude) {
  const VoiceTraits voice = TraitsOf(speech.voice);
  const double base = speech.pitch > 0 ? speech.pitch : voice.pitch;
  double seconds = 0;
  const std::vector<Syllable> syllables = Plan(speech, voice, &seconds);
  const size_t frames = static_cast<size_t>(std::llround(seconds * rate));
  std::vector<double> voiced(frames), hiss(frames);

  Random random(speech.variation * 31 + 7);
  std::array<Resonator, kFormants> tract;
  BandPass band;
  // Smoothed tracks: the voice glides between its targets rather than jumping.
  const auto smoothing = [rate](double seconds) { return 1 - std::exp(-1.0 / (seconds * rate)); };
  const double pitchGlide = smoothing(0.03), formantGlide = smoothing(0.012), levelGlide = smoothing(0.004);
  double pitch = syllables.empty() ? 0 : syllables.front().pitchFrom, voicing = 0;
  Formants formants = syllables.empty() ? Formants{} : VowelFormants(syllables.front().vowel);
  double phase = 0, lastFlow = 0, periodPitch = 1, periodStrength = 1, tilted = 0, lastOut = 0;
  size_t current = 0, tuned = syllables.size();
  for (size_t n = 0; n < frames; ++n) {
    const double time = static_cast<double>(n) / rate;
    while (current + 1 < syllables.size() && time >= syllables[current + 1].start) ++current;
    Moment moment;
    if (!syllables.empty()) {
      const Syllable& syllable = syllables[current];
      if (time >= syllable.start && time < syllable.end) {
        moment = MomentOf(syllable, time);
      } else {  // before the first syllable, between phrases or after the last: silent
        moment.formants = formants;
        const bool more = time >= syllable.end && current + 1 < syllables.size();
        moment.pitch = time < syllable.start ? syllable.pitchFrom : more ? syllables[current + 1].pitchFrom : syllable.pitchTo;
      }
      if (tuned != current) {
        const OnsetShape shape = ShapeOf(syllable.onset);
        if (shape.noiseHz > 0) band.Tune(shape.noiseHz * voice.tract, shape.noiseWidth * voice.tract, rate);
        tuned = current;
      }
    }
    pitch += (moment.pitch - pitch) * pitchGlide;
    voicing += (moment.voicing - voicing) * levelGlide;
    for (int f = 0; f < kFormants; ++f) formants[f] += (moment.formants[f] - formants[f]) * formantGlide;
    if (n % 8 == 0) {
      for (int f = 0; f < kFormants; ++f) tract[f].Tune(formants[f] * voice.tract, kBandwidths[f] * (0.5 + 0.5 * voice.tract), rate);
    }

    const double frequency = base * std::pow(2.0, pitch / 12) * periodPitch;
    phase += frequency / rate;
    if (phase >= 1) {
      phase -= 1;
      periodPitch = 1 + voice.jitter * random.Signed();
      periodStrength = 1 + voice.shimmer * random.Signed();
    }
    const double flow = GlottalFlow(phase);
    const double pulse = (flow - lastFlow) * rate / frequency;  // the flow's slope per period
    lastFlow = flow;
    const double aspiration = random.Signed() * voice.breath * 4 * (phase < 0.54 ? 1 : 0.3);
    const double source = ((pulse * periodStrength + aspiration) * voicing + random.Signed() * 4 * moment.breath);
    tilted = (1 - voice.tilt) * source + voice.tilt * tilted;
    double out = tilted;
    for (Resonator& resonator : tract) out = resonator.Step(out);
    // A lift of the upper formants (a first difference mixed in), which keeps the murmur clear.
    constexpr double kPresence = 3;
    voiced[n] = out + kPresence * (out - lastOut);
    lastOut = out;
    hiss[n] = band.Step(random.Signed()) * moment.noise;
  }

  LevelSyllables(voiced, syllables, rate);
  // The consonants' noise is set against the loudest voiced moment; then the whole against the peak.
  double voicedPeak = 0;
  for (double value : voiced) voicedPeak = std::max(voicedPeak, std::fabs(value));
  std::vector<double> mixed(frames);
  double peak = 0;
  for (size_t n = 0; n < frames; ++n) {
    mixed[n] = (voicedPeak > 0 ? voiced[n] / voicedPeak : 0) + hiss[n];
    peak = std::max(peak, std::fabs(mixed[n]));
  }
  std::vector<float> samples(frames);
  for (size_t n = 0; n < frames; ++n) samples[n] = static_cast<float>(peak > 0 ? mixed[n] / peak * amplitude : 0);
  return samples;
}

}  // namespace soundmaker
