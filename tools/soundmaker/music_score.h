// Short pieces of music from a score: a tempo and metre, a key, a chord for each bar, a melody
// (written out, or made from a seed over the chords), played by a few simple instruments with
// envelopes (a lead, a soft pad, a bass, an arpeggio) over a soft percussion. The same score
// always gives the same samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soundmaker {

enum class Lead { Bell, Flute, Piano };
enum class Beat { None, Soft, Waltz, March };

struct Score {
  double tempo = 90;      // beats a minute
  int beatsPerBar = 4;
  int tonic = 60;         // the key's first note as a MIDI number (60: middle C)
  bool minor = false;
  std::vector<int> chords = {1, 5, 6, 4};  // the scale degree (1-7) each bar's chord is built on
  // Space-separated notes, each a scale degree 1-7, raised an octave by each ' and lowered by
  // each , after it, or r for a rest; ":BEATS" after a note gives its length (default 1). Empty:
  // a melody is made from `variation` over the chords.
  std::string melody;
  uint32_t variation = 1;
  Lead lead = Lead::Piano;
  Beat beat = Beat::Soft;
  bool arpeggio = true;
  // The piece is played as a loop: notes still ringing at its end sound on at its start.
  bool looped = false;
};

// The score's length in sample frames at `rate`: its bars of beats at its tempo.
size_t ScoreFrames(const Score& score, uint32_t rate);
// Interleaved stereo at `rate`, its peak at `amplitude`. Empty when the melody cannot be read.
std::vector<float> RenderScore(const Score& score, uint32_t rate, double amplitude, std::string* error = nullptr);

// "C4", "Eb3", "F#4": the MIDI number, or -1.
int ParseNoteName(const std::string& name);

}  // namespace soundmaker
