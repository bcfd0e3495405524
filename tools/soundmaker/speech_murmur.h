// Murmured speech from a recipe: phrases of syllables in a speaker's voice, with no words in
// them. A glottal pulse train carries the pitch contour of a spoken phrase (a rise after its
// start, an accent's fall, a slow decline, a falling end or a question's rising one) through
// the formants of the vowels a, i, u, e, o; each syllable swells and fades, most after a
// consonant: a closure and a burst of noise, a hiss, a breath or a nasal hum. The same recipe
// always gives the same samples.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace soundmaker {

// The kinds of voice, each with its pitch, the length of its vocal tract (where its formants
// lie), how breathy, how bright and how steady it is and how fast it talks.
enum class VoiceType { Child, Soprano, Alto, Tenor, Baritone, Bass };

struct Phrase {
  int syllables = 8;
  bool rising = false;  // a question: the end rises instead of falling
};

struct Speech {
  VoiceType voice = VoiceType::Alto;
  double pitch = 0;  // the speaker's base pitch in Hz; 0 takes the voice type's own
  std::vector<Phrase> phrases = {Phrase{}};
  uint32_t variation = 1;  // which murmur: its vowels, consonants, accents and timing
};

// "9 5 10?": a phrase of each number's syllables (1-60), a '?' after it making its end rise.
// False when the text is not that or holds no phrase.
bool ParsePhrases(const std::string& text, std::vector<Phrase>* phrases);
// "child", "soprano", "alto", "tenor", "baritone" or "bass"; false for any other name.
bool ParseVoiceType(const std::string& name, VoiceType* type);

// Mono samples at `rate`, their peak at `amplitude`: the phrases one after another with a short
// pause between them, a little silence before the first and after the last.
std::vector<float> RenderSpeech(const Speech& speech, uint32_t rate, double amplitude);

}  // namespace soundmaker
