#include "ui/line_breaks.h"

#include <algorithm>
#include <string>

#include "platform/text_codec.h"

namespace line_breaks {

namespace {

// The Shift-JIS forms of the characters of a UTF-8 list.
std::vector<std::string> SjisCharacters(std::string_view utf8) {
  std::vector<std::string> characters;
  for (size_t i = 0; i < utf8.size();) {
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    characters.push_back(platform::Sjis(utf8.substr(i, length)));
    i += length;
  }
  return characters;
}

class CharacterSet {
 public:
  explicit CharacterSet(std::string_view utf8) : members_(SjisCharacters(utf8)) {}
  bool Holds(std::string_view character) const {
    return std::find(members_.begin(), members_.end(), character) != members_.end();
  }

 private:
  std::vector<std::string> members_;
};

// Closing brackets and quotes, punctuation, iteration marks, small kana and the long-vowel mark
// (full and half width).
const CharacterSet& NoLineStart() {
  static const CharacterSet set(
      ")]},.!?:;）］｝〕〉》」』】’”、。，．・：；？！゛゜ヽヾゝゞ々ー"
      "ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ｡｣､･ｧｨｩｪｫｬｭｮｯｰﾞﾟ");
  return set;
}

const CharacterSet& NoLineEnd() {
  static const CharacterSet set("([{（［｛〔〈《「『【‘“｢");
  return set;
}

const CharacterSet& Digits() {
  static const CharacterSet set("0123456789０１２３４５６７８９");
  return set;
}

// What is written right before a number and belongs to it.
const CharacterSet& NumberPrefixes() {
  static const CharacterSet set("#$＃＄￥第");
  return set;
}

// Counters and units that follow a number.
const CharacterSet& Counters() {
  static const CharacterSet set("%％番枚目件個人回年月日時分秒円歳才階点本匹冊台度号章話巻位割倍");
  return set;
}

// Whether characters[index] ends a number with what belongs to it: a digit, or a counter after
// such an end (「3枚目」).
bool EndsNumber(const std::vector<std::string_view>& characters, size_t index) {
  for (size_t i = index + 1; i-- > 0;) {
    if (Digits().Holds(characters[i])) return true;
    if (!Counters().Holds(characters[i])) return false;
  }
  return false;
}

}  // namespace

bool MayBreakBefore(const std::vector<std::string_view>& characters, size_t index) {
  if (index == 0 || index >= characters.size()) return false;
  const std::string_view before = characters[index - 1];
  const std::string_view after = characters[index];
  if (NoLineStart().Holds(after) || NoLineEnd().Holds(before)) return false;
  if (Digits().Holds(after) && (Digits().Holds(before) || NumberPrefixes().Holds(before))) return false;
  if (Counters().Holds(after) && EndsNumber(characters, index - 1)) return false;
  return true;
}

}  // namespace line_breaks
