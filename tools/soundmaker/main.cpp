// soundmaker: writes test sounds from a recipe (see README.md).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "soundmaker/sound_maker.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: soundmaker wav OUT --seconds S [--tone HZ | --noise SEED] [--amplitude A] [--syllables N]\n"
               "                      [--loop START END]\n"
               "       soundmaker ogg OUT --seconds S [--tone HZ | --noise SEED] [--amplitude A] [--syllables N]\n"
               "                      [--loop-start N] [--loop-end M] [--comment TEXT]... [--quality Q]\n");
  return 2;
}

bool ParseDouble(const char* text, double* value) {
  char* end = nullptr;
  *value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

bool ParseU32(const char* text, uint32_t* value) {
  char* end = nullptr;
  const unsigned long long parsed = std::strtoull(text, &end, 10);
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
  bool haveSeconds = false;
  std::optional<soundmaker::WavLoop> wavLoop;
  soundmaker::OggOptions ogg;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* text = value();
    if (text == nullptr) return Usage();
    bool ok = true;
    double number = 0;
    if (option == "--seconds") {
      ok = ParseDouble(text, &recipe.seconds) && recipe.seconds >= 0 && recipe.seconds <= 3600;
      haveSeconds = true;
    } else if (option == "--tone") {
      recipe.source = soundmaker::Source::Tone;
      ok = ParseDouble(text, &recipe.toneHz);
    } else if (option == "--noise") {
      recipe.source = soundmaker::Source::Noise;
      ok = ParseU32(text, &recipe.seed);
    } else if (option == "--amplitude") {
      ok = ParseDouble(text, &recipe.amplitude);
    } else if (option == "--syllables") {
      ok = ParseDouble(text, &recipe.syllablesPerSecond) && recipe.syllablesPerSecond >= 0;
    } else if (option == "--loop" && kind == "wav") {
      soundmaker::WavLoop loop;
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
  if (!haveSeconds) return Usage();

  const std::vector<uint8_t> bytes =
      kind == "wav" ? soundmaker::MakeWav(recipe, wavLoop) : soundmaker::MakeOgg(recipe, ogg);
  if (bytes.empty()) {
    std::fprintf(stderr, "soundmaker: the encoder refused the settings\n");
    return 1;
  }
  FILE* file = std::fopen(outPath.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "soundmaker: cannot write %s\n", outPath.c_str());
    return 1;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "soundmaker: cannot write %s\n", outPath.c_str());
    return 1;
  }
  return 0;
}
