#include "soundmaker/music_score.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>

namespace soundmaker {
namespace {

enum class Voice { Bell, Flute, Piano, Pad, Bass, Pluck, Kick, Hat, Snare };

struct Note {
  double start = 0;   // seconds
  double length = 0;  // seconds the note is held
  int midi = 60;
  double level = 1;
  double pan = 0;  // -1 left .. 1 right
  Voice voice = Voice::Piano;
};

// A voice's sound: its partials (multiples of the note's frequency, and their shares), how fast
// each fades while held, how it starts and ends, and how long it may ring after its release.
struct Timbre {
  std::array<double, 5> ratio;
  std::array<double, 5> share;
  double decay;      // per second, grows with the partial's number
  double attack;     // seconds
  double release;    // seconds
  double ring;       // longest sound after the note's end, seconds
  bool sustained;    // held at full level (a flute, a pad) rather than fading from its stroke
};

Timbre TimbreOf(Voice voice) {
  switch (voice) {
    case Voice::Bell: return {{1, 2, 3, 4.16, 5.43}, {1, 0.45, 0.25, 0.18, 0.08}, 1.4, 0.004, 0.6, 1.6, false};
    case Voice::Flute: return {{1, 2, 3, 4, 5}, {1, 0.22, 0.07, 0.02, 0}, 0, 0.06, 0.12, 0.15, true};
    case Voice::Piano: return {{1, 2, 3, 4, 5}, {1, 0.4, 0.2, 0.1, 0.05}, 1.1, 0.005, 0.15, 0.2, false};
    case Voice::Pad: return {{1, 2, 3, 1.003, 2.006}, {0.6, 0.2, 0.07, 0.5, 0.12}, 0, 0.35, 0.45, 0.5, true};
    case Voice::Bass: return {{1, 2, 3, 4, 5}, {1, 0.35, 0.12, 0.04, 0}, 1.8, 0.008, 0.08, 0.1, false};
    case Voice::Pluck: return {{1, 2, 3, 4, 5}, {1, 0.3, 0.1, 0.04, 0}, 3.5, 0.004, 0.1, 0.12, false};
    default: return {{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, 0, 0, 0, 0, false};
  }
}

double Frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

constexpr std::array<int, 7> kMajor = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 7> kMinor = {0, 2, 3, 5, 7, 8, 10};

// Degree 1 is the tonic; 8 the tonic an octave up, 0 the seventh below. A minor key's leading
// note is raised in its dominant chord (degree 5 and 7 chords) so that it leads home.
int DegreeNote(const Score& score, int degree, bool raisedSeventh = false) {
  const int zero = degree - 1;
  const int octave = zero >= 0 ? zero / 7 : -((-zero + 6) / 7);
  const int step = zero - octave * 7;
  int semitone = (score.minor ? kMinor : kMajor)[static_cast<size_t>(step)];
  if (score.minor && raisedSeventh && step == 6) semitone = 11;
  return score.tonic + 12 * octave + semitone;
}

std::array<int, 3> ChordNotes(const Score& score, int chord) {
  const bool dominant = chord == 5 || chord == 7;
  return {DegreeNote(score, chord, dominant), DegreeNote(score, chord + 2, dominant),
          DegreeNote(score, chord + 4, dominant)};
}

// A note moved by octaves into [low, low + 12).
int Fold(int midi, int low) {
  while (midi < low) midi += 12;
  while (midi >= low + 12) midi -= 12;
  return midi;
}

struct Random {
  uint32_t state;
  explicit Random(uint32_t seed) : state(seed * 2654435761u + 0x9E3779B9u) { Next(); }
  uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

struct MelodyNote {
  int degree;  // 0: a rest
  double beats;
};

bool ParseMelody(const std::string& text, std::vector<MelodyNote>* notes, std::string* error) {
  std::istringstream words(text);
  std::string word;
  while (words >> word) {
    MelodyNote note{0, 1};
    size_t at = 0;
    if (word[0] == 'r') {
      at = 1;
    } else if (word[0] >= '1' && word[0] <= '7') {
      note.degree = word[0] - '0';
      at = 1;
      while (at < word.size() && (word[at] == '\'' || word[at] == ',')) note.degree += word[at++] == '\'' ? 7 : -7;
    } else {
      if (error) *error = "bad note in the melody: " + word;
      return false;
    }
    if (at < word.size()) {
      char* end = nullptr;
      note.beats = word[at] == ':' ? std::strtod(word.c_str() + at + 1, &end) : 0;
      if (word[at] != ':' || *end != '\0' || note.beats <= 0) {
        if (error) *error = "bad length in the melody: " + word;
        return false;
      }
    }
    notes->push_back(note);
  }
  return true;
}

// Rhythms of a bar, in beats.
const std::vector<std::vector<double>>& BarRhythms(int beats) {
  static const std::vector<std::vector<double>> four = {
      {1, 1, 1, 1}, {1.5, 0.5, 2}, {2, 1, 1}, {1, 0.5, 0.5, 2}, {0.5, 0.5, 1, 1, 1}, {1, 1, 2}};
  static const std::vector<std::vector<double>> three = {{1, 1, 1}, {2, 1}, {1.5, 0.5, 1}, {1, 0.5, 0.5, 1}};
  return beats == 3 ? three : four;
}

// A melody over the chords: chord notes on the bar's strong beats, steps between them, two
// rhythms that alternate bar by bar, and the tonic held at the end.
std::vector<MelodyNote> MakeMelody(const Score& score) {
  Random random(score.variation);
  const auto& rhythms = BarRhythms(score.beatsPerBar);
  const std::array<int, 2> pattern = {random.Below(static_cast<int>(rhythms.size())),
                                      random.Below(static_cast<int>(rhythms.size()))};
  std::vector<MelodyNote> melody;
  int degree = 5 + random.Below(4);  // around the fifth to the octave
  for (size_t bar = 0; bar < score.chords.size(); ++bar) {
    const int chord = score.chords[bar];
    if (bar + 1 == score.chords.size()) {
      melody.push_back({degree > 5 ? 8 : 1, static_cast<double>(score.beatsPerBar)});
      break;
    }
    double beat = 0;
    for (double length : rhythms[static_cast<size_t>(pattern[bar % 2])]) {
      const bool strong = std::fmod(beat, 2.0) == 0;
      if (strong) {
        // The chord note nearest the last note, sometimes the next one up or down.
        int best = degree, distance = 99;
        for (int octave = -7; octave <= 14; octave += 7) {
          for (int tone : {0, 2, 4}) {
            const int candidate = chord + tone + octave;
            const int d = std::abs(candidate - degree) + (random.Below(3) == 0 ? 2 : 0);
            if (candidate >= 3 && candidate <= 12 && d < distance) best = candidate, distance = d;
          }
        }
        degree = best;
      } else {
        degree += random.Below(2) == 0 ? -1 : 1;
        if (random.Below(5) == 0) degree += degree < 7 ? 2 : -2;
        degree = std::clamp(degree, 3, 12);
      }
      melody.push_back({degree, length});
      beat += length;
    }
  }
  return melody;
}

// One rendering table of sin over a turn, read with linear interpolation.
class SineTable {
 public:
  SineTable() {
    for (size_t i = 0; i <= kSize; ++i) table_[i] = std::sin(2 * std::numbers::pi * static_cast<double>(i) / kSize);
  }
  double operator()(double turns) const {
    const double at = (turns - std::floor(turns)) * kSize;
    const size_t index = static_cast<size_t>(at);
    const double fraction = at - static_cast<double>(index);
    return table_[index] + (table_[index + 1] - table_[index]) * fraction;
  }

 private:
  static constexpr size_t kSize = 4096;
  std::array<double, kSize + 1> table_{};
};

void Add(std::vector<float>& out, size_t frame, double value, double pan) {
  if (2 * frame + 1 >= out.size()) return;
  const double angle = (pan + 1) * std::numbers::pi / 4;
  out[2 * frame] += static_cast<float>(value * std::cos(angle));
  out[2 * frame + 1] += static_cast<float>(value * std::sin(angle));
}

void RenderNote(const Note& note, uint32_t rate, const SineTable& sine, uint32_t noiseSeed, std::vector<float>& out) {
  const size_t first = static_cast<size_t>(std::llround(note.start * rate));
  if (note.voice == Voice::Kick || note.voice == Voice::Hat || note.voice == Voice::Snare) {
    const double seconds = note.voice == Voice::Kick ? 0.35 : note.voice == Voice::Hat ? 0.09 : 0.2;
    uint32_t noise = noiseSeed | 1;
    double phase = 0, last = 0;
    for (size_t i = 0; i < static_cast<size_t>(seconds * rate); ++i) {
      const double t = static_cast<double>(i) / rate;
      double value = 0;
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      const double white = static_cast<double>(noise) / 2147483648.0 - 1.0;
      if (note.voice == Voice::Kick) {
        phase += (50 + 90 * std::exp(-t * 35)) / rate;  // a thump falling in pitch
        value = sine(phase) * std::exp(-t * 14) * std::min(1.0, t * 400);
      } else if (note.voice == Voice::Hat) {
        value = (white - last) * 0.5 * std::exp(-t * 70);  // the noise's highs only
      } else {
        phase += 185.0 / rate;
        value = (0.6 * white * std::exp(-t * 22) + 0.5 * sine(phase) * std::exp(-t * 30));
      }
      last = white;
      Add(out, first + i, value * note.level, note.pan);
    }
    return;
  }
  const Timbre timbre = TimbreOf(note.voice);
  const double frequency = Frequency(note.midi);
  const size_t frames = static_cast<size_t>((note.length + timbre.ring) * rate);
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    double envelope = std::min(1.0, t / timbre.attack);
    if (t > note.length) envelope *= std::max(0.0, 1.0 - (t - note.length) / timbre.release);
    if (envelope <= 0 && t > note.length) break;
    // A flute's breath wavers a little once the note has settled.
    const double vibrato = note.voice == Voice::Flute && t > 0.2 ? 0.003 * std::sin(2 * std::numbers::pi * 5 * t) : 0;
    double value = 0;
    for (size_t p = 0; p < timbre.ratio.size(); ++p) {
      if (timbre.share[p] == 0) continue;
      const double fade = timbre.sustained ? 1.0 : std::exp(-t * timbre.decay * (1 + 0.6 * static_cast<double>(p)));
      value += timbre.share[p] * fade * sine(frequency * timbre.ratio[p] * t * (1 + vibrato));
    }
    Add(out, first + i, value * envelope * note.level, note.pan);
  }
}

}  // namespace

int ParseNoteName(const std::string& name) {
  static const int kLetters[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return -1;
  int semitone = kLetters[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#' || name[at] == 'b') semitone += name[at++] == '#' ? 1 : -1;
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return -1;
  return 12 * (name[at] - '0' + 1) + semitone;
}

size_t ScoreFrames(const Score& score, uint32_t rate) {
  const double beats = static_cast<double>(score.chords.size()) * score.beatsPerBar;
  return static_cast<size_t>(std::llround(beats * 60.0 / score.tempo * rate));
}

std::vector<float> RenderScore(const Score& score, uint32_t rate, double amplitude, std::string* error) {
  if (score.tempo <= 0 || score.beatsPerBar <= 0 || score.chords.empty()) {
    if (error) *error = "a score needs a tempo, beats in a bar and chords";
    return {};
  }
  std::vector<MelodyNote> melody;
  if (score.melody.empty()) {
    melody = MakeMelody(score);
  } else if (!ParseMelody(score.melody, &melody, error)) {
    return {};
  }
  const double beat = 60.0 / score.tempo;
  const double bar = beat * score.beatsPerBar;
  const double length = bar * static_cast<double>(score.chords.size());
  std::vector<Note> notes;

  // The melody, repeated to fill the piece, a little louder on the bar's first beat.
  const Voice lead = score.lead == Lead::Bell ? Voice::Bell : score.lead == Lead::Flute ? Voice::Flute : Voice::Piano;
  const int leadLow = Fold(score.tonic, 60) - (Fold(score.tonic, 60) > 66 ? 12 : 0);
  double at = 0;
  for (size_t i = 0; at < length - 1e-9; i = (i + 1) % melody.size()) {
    const MelodyNote& note = melody[i];
    const double held = std::min(note.beats * beat, length - at);
    if (note.degree != 0) {
      const bool downbeat = std::fmod(at + 1e-9, bar) < 1e-6;
      notes.push_back({at, held * 0.92, leadLow - score.tonic + DegreeNote(score, note.degree), downbeat ? 0.5 : 0.42,
                       0.05, lead});
    }
    at += held;
  }

  // The chords under it: a soft pad, the bass on the strong beats, and the chord's notes broken
  // into quavers.
  Random random(score.variation * 7 + 3);
  for (size_t b = 0; b < score.chords.size(); ++b) {
    const double start = bar * static_cast<double>(b);
    const std::array<int, 3> chord = ChordNotes(score, score.chords[b]);
    for (size_t n = 0; n < chord.size(); ++n) {
      notes.push_back({start, bar * 0.97, Fold(chord[n], 52), 0.11, n == 1 ? -0.35 : 0.3, Voice::Pad});
    }
    const int root = Fold(chord[0], 36);
    for (int step = 0; step < score.beatsPerBar; ++step) {
      const bool strong = step == 0 || (score.beatsPerBar == 4 && step == 2);
      if (strong) notes.push_back({start + step * beat, beat * 1.6, step == 0 ? root : Fold(chord[2], 36), 0.38, 0, Voice::Bass});
    }
    if (score.arpeggio) {
      static const int kOrder[2][8] = {{0, 1, 2, 3, 2, 1, 0, 1}, {0, 2, 1, 2, 3, 2, 1, 2}};
      const int* order = kOrder[(score.variation + b / 2) % 2];
      for (int eighth = 0; eighth < 2 * score.beatsPerBar; ++eighth) {
        const int index = order[eighth % 8];
        const int note = index == 3 ? Fold(chord[0], 60) + 12 : Fold(chord[static_cast<size_t>(index)], 60);
        notes.push_back({start + eighth * beat / 2, beat * 0.45, note, 0.13 + 0.02 * random.Below(2), 0.4, Voice::Pluck});
      }
    }
    // The percussion, quiet under the rest.
    for (int eighth = 0; eighth < 2 * score.beatsPerBar; ++eighth) {
      const double time = start + eighth * beat / 2;
      const int onBeat = eighth % 2 == 0 ? eighth / 2 : -1;
      switch (score.beat) {
        case Beat::None:
          break;
        case Beat::Soft:
          if (onBeat == 0 || onBeat == 2) notes.push_back({time, 0, 0, 0.55, 0, Voice::Kick});
          notes.push_back({time, 0, 0, onBeat >= 0 ? 0.14 : 0.08, -0.3, Voice::Hat});
          break;
        case Beat::Waltz:
          if (onBeat == 0) notes.push_back({time, 0, 0, 0.55, 0, Voice::Kick});
          if (onBeat > 0) notes.push_back({time, 0, 0, 0.14, -0.3, Voice::Hat});
          break;
        case Beat::March:
          if (onBeat == 0 || onBeat == 2) notes.push_back({time, 0, 0, 0.5, 0, Voice::Kick});
          if (onBeat == 1 || onBeat == 3) notes.push_back({time, 0, 0, 0.22, 0.1, Voice::Snare});
          if (onBeat < 0) notes.push_back({time, 0, 0, 0.07, -0.3, Voice::Hat});
          break;
      }
    }
  }

  const size_t frames = ScoreFrames(score, rate);
  // A piece played once rings out for a second after its last bar; a loop's ringing goes on at
  // its start instead.
  const size_t kept = score.looped ? frames : frames + rate;
  std::vector<float> out(2 * (frames + 3 * size_t{rate}), 0.0f);
  const SineTable sine;
  uint32_t noise = score.variation;
  for (const Note& note : notes) RenderNote(note, rate, sine, noise += 0x9E3779B9u, out);
  if (score.looped) {
    for (size_t i = 2 * frames; i < out.size(); ++i) out[i - 2 * frames] += out[i];
  } else {
    const size_t fade = rate / 5;
    for (size_t i = 0; i < fade; ++i) {
      const float gain = static_cast<float>(fade - i) / static_cast<float>(fade);
      out[2 * (kept - fade + i)] *= gain;
      out[2 * (kept - fade + i) + 1] *= gain;
    }
  }
  out.resize(2 * kept);
  float peak = 0;
  for (float value : out) peak = std::max(peak, std::fabs(value));
  if (peak > 0) {
    const float gain = static_cast<float>(amplitude) / peak;
    for (float& value : out) value *= gain;
  }
  return out;
}

}  // namespace soundmaker
