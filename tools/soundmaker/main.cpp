// soundmaker: writes test sounds from a recipe (see README.md).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "soundmaker/sound_maker.h"

namespace {

// Returns the exit status so that callers can write `return Usage()`. Status 2 means a bad command
// line; main returns 1 when the sound cannot be made or written.
int Usage() {
  std::fprintf(stderr,
               "usage: soundmaker wav OUT --seconds S [--tone HZ | --noise SEED] [--amplitude A] [--syllables N]\n"
               "                      [--loop START END]\n"
               "       soundmaker wav OUT --tempo BPM --chords \"DEGREES\" [--beats N] [--key NOTE] [--mode major|minor]\n"
               "                      [--melody \"NOTES\" | --variation N] [--lead piano|bell|flute]\n"
               "                      [--beat soft|waltz|march|none] [--arpeggio 0|1] [--amplitude A] [--loop START END]\n"
               "       soundmaker ogg OUT --seconds S [--tone HZ | --noise SEED] [--amplitude A] [--syllables N]\n"
               "                      [--loop-start N] [--loop-end M] [--comment TEXT]... [--quality Q]\n"
               "       soundmaker wav|ogg OUT --speech \"PHRASES\" [--voice child|soprano|alto|tenor|baritone|bass]\n"
               "                      [--pitch HZ] [--variation N] [--amplitude A] [ogg options]\n");
  return 2;
}

bool ParseDouble(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  // The whole argument must be a number: "12x" stops at the x and an empty string moves `end`
  // nowhere, so both fail.
  return end != text && *end == '\0';
}

// Leaves *value untouched on failure, unlike ParseDouble, which stores whatever strtod returned.
bool ParseU32(const char* text, uint32_t* value) {
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
  // strtoull accepts a minus sign and wraps the result, hence the explicit test. Text too large
  // even for 64 bits comes back as the maximum and fails the range test; 4294967295 is the largest
  // value accepted.
  if (end == text || *end != '\0' || text[0] == '-' || parsed > 0xFFFFFFFFull) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const std::string kind = argv[1];
  const std::string outPath = argv[2];
  if (kind != "wav" && kind != "ogg") return Usage();

  soundmaker::Recipe recipe;
  // Kept apart from recipe.seconds because 0 is a permitted length and could not show whether the
  // option was given.
  bool haveSeconds = false;
  std::optional<soundmaker::WavLoop> wavLoop;
  soundmaker::OggOptions ogg;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    // Each call consumes one argument by moving the loop's own index, so an option with two values
    // calls it twice.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    // Every option takes at least one value, so it is fetched before the name is examined. An
    // option left last without a value ends in the usage text.
    const char* text = value();
    if (text == nullptr) return Usage();
    bool ok = true;
    double number = 0;
    uint32_t unsignedValue = 0;
    if (option == "--seconds") {
      // The comparisons also turn away "nan", which strtod can parse but which fails both bounds.
      ok = ParseDouble(text, &recipe.seconds) && recipe.seconds >= 0 && recipe.seconds <= 3600;
      haveSeconds = true;
    } else if (option == "--tone") {
      // Several options set the source, and the last one on the command line wins: --tone after
      // --chords makes a tone.
      recipe.source = soundmaker::Source::Tone;
      ok = ParseDouble(text, &recipe.toneHz);
    } else if (option == "--noise") {
      recipe.source = soundmaker::Source::Noise;
      ok = ParseU32(text, &recipe.seed);
    } else if (option == "--tempo") {
      recipe.source = soundmaker::Source::Music;
      ok = ParseDouble(text, &recipe.score.tempo) && recipe.score.tempo >= 20 && recipe.score.tempo <= 300;
    } else if (option == "--chords") {
      recipe.source = soundmaker::Source::Music;
      recipe.score.chords.clear();
      // Degrees are single digits and spaces are optional, so "1 5 6 4" and "1564" both give 1, 5,
      // 6, 4. A 0, an 8 or a string of nothing but spaces is refused.
      for (const char* c = text; *c; ++c) {
        if (*c >= '1' && *c <= '7') {
          recipe.score.chords.push_back(*c - '0');
        } else if (*c != ' ') {
          ok = false;
        }
      }
      ok = ok && !recipe.score.chords.empty();
    } else if (option == "--beats") {
      ok = ParseU32(text, &unsignedValue) && unsignedValue >= 2 && unsignedValue <= 6;
      // Stored even when out of range; the shared check after the option chain ends the run before
      // the recipe is used.
      recipe.score.beatsPerBar = static_cast<int>(unsignedValue);
    } else if (option == "--key") {
      recipe.score.tonic = soundmaker::ParseNoteName(text);
      // A negative tonic is how ParseNoteName's result shows an unreadable note.
      ok = recipe.score.tonic >= 0;
    } else if (option == "--mode") {
      ok = std::string(text) == "major" || std::string(text) == "minor";
      recipe.score.minor = std::string(text) == "minor";
    } else if (option == "--melody") {
      // Taken without a check here; a melody that cannot be read shows up later as empty output
      // bytes.
      recipe.score.melody = text;
    } else if (option == "--variation") {
      ok = ParseU32(text, &recipe.score.variation);
      // One option serves both music and speech, so the order of --variation and the source
      // options does not matter.
      recipe.speech.variation = recipe.score.variation;
    } else if (option == "--speech") {
      recipe.source = soundmaker::Source::Speech;
      ok = soundmaker::ParsePhrases(text, &recipe.speech.phrases);
    } else if (option == "--voice") {
      ok = soundmaker::ParseVoiceType(text, &recipe.speech.voice);
    } else if (option == "--pitch") {
      ok = ParseDouble(text, &recipe.speech.pitch) && recipe.speech.pitch >= 40 && recipe.speech.pitch <= 800;
    } else if (option == "--lead") {
      const std::string lead = text;
      ok = lead == "piano" || lead == "bell" || lead == "flute";
      // An unknown name falls through to Piano, but `ok` is already false and the run stops.
      recipe.score.lead = lead == "bell" ? soundmaker::Lead::Bell
                          : lead == "flute" ? soundmaker::Lead::Flute
                                            : soundmaker::Lead::Piano;
    } else if (option == "--beat") {
      const std::string beat = text;
      ok = beat == "soft" || beat == "waltz" || beat == "march" || beat == "none";
      recipe.score.beat = beat == "waltz"   ? soundmaker::Beat::Waltz
                          : beat == "march" ? soundmaker::Beat::March
                          : beat == "none"  ? soundmaker::Beat::None
                                            : soundmaker::Beat::Soft;
    } else if (option == "--arpeggio") {
      ok = ParseU32(text, &unsignedValue) && unsignedValue <= 1;
      recipe.score.arpeggio = unsignedValue == 1;
    } else if (option == "--amplitude") {
      ok = ParseDouble(text, &recipe.amplitude);
    } else if (option == "--syllables") {
      ok = ParseDouble(text, &recipe.syllablesPerSecond) && recipe.syllablesPerSecond >= 0;
    } else if (option == "--loop" && kind == "wav") {
      soundmaker::WavLoop loop;
      // Takes the second value: "--loop 0 44100" has 0 in `text` and fetches 44100 here. A missing
      // end gives null, tested before it is parsed.
      const char* end = value();
      ok = end != nullptr && ParseU32(text, &loop.start) && ParseU32(end, &loop.end);
      wavLoop = loop;
    } else if (option == "--loop-start" && kind == "ogg") {
      uint32_t start = 0;
      ok = ParseU32(text, &start);
      ogg.loopStart = start;
    } else if (option == "--loop-end" && kind == "ogg") {
      uint32_t end = 0;
      ok = ParseU32(text, &end);
      ogg.loopEnd = end;
    } else if (option == "--comment" && kind == "ogg") {
      ogg.comments.push_back(text);
    } else if (option == "--quality" && kind == "ogg") {
      ok = ParseDouble(text, &number) && number >= -0.1 && number <= 1.0;
      ogg.quality = static_cast<float>(number);
    } else {
      return Usage();
    }
    if (!ok) {
      std::fprintf(stderr, "soundmaker: bad value for %s: %s\n", option.c_str(), text);
      return 2;
    }
  }
  const bool music = recipe.source == soundmaker::Source::Music;
  const bool speech = recipe.source == soundmaker::Source::Speech;
  // Tone and noise have no length of their own and need --seconds; music and speech may go without
  // it.
  if (!haveSeconds && !music && !speech) return Usage();
  if (music) {
    // A loop over the piece lets the notes ringing at its end sound on at its start.
    const size_t frames = soundmaker::ScoreFrames(recipe.score, soundmaker::kRate);
    // Must be set before the recipe goes to MakeWav or MakeOgg. An ogg with just --loop-start does
    // not count as looped here.
    recipe.score.looped = wavLoop.has_value() || ogg.loopEnd.has_value();
    // At most one of the two loops can be set, since each belongs to one kind. Without an end the
    // value is 0, which never exceeds the piece; an end equal to the frame count is accepted.
    const uint32_t loopEnd = wavLoop ? wavLoop->end : ogg.loopEnd.value_or(0);
    if (loopEnd > frames) {
      std::fprintf(stderr, "soundmaker: the loop ends at %u, after the piece's %zu frames\n", loopEnd, frames);
      return 2;
    }
  }

  const std::vector<uint8_t> bytes =
      kind == "wav" ? soundmaker::MakeWav(recipe, wavLoop) : soundmaker::MakeOgg(recipe, ogg);
  // Empty bytes are the failure signal. Testing them before the file is opened leaves an existing
  // output file intact, as "wb" would truncate it.
  if (bytes.empty()) {
    std::fprintf(stderr, music ? "soundmaker: the melody cannot be read\n" : "soundmaker: the encoder refused the settings\n");
    return 1;
  }
  FILE* file = std::fopen(outPath.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "soundmaker: cannot write %s\n", outPath.c_str());
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so the file is closed even after a short write. It also
  // flushes buffered data, so a full disk may be reported here and not by fwrite.
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "soundmaker: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}
