// Strings of a script source as the engine stores them: Shift-JIS bytes, and message text in the
// engine's one-byte text code. Failures throw SourceError naming the character.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mesasm {

// One source character with its Shift-JIS form, kept together so errors can quote the original.
struct Character {
  std::string utf8;
  std::string sjis;
};

// Character by character; a character without a Shift-JIS form, a NUL or bad UTF-8 is an error.
std::vector<Character> ToShiftJis(std::string_view utf8);
// The characters' bytes as they are (pushed strings, rawtext).
std::string RawBytes(const std::vector<Character>& characters);
// Message text in the one-byte text code. Plain ASCII becomes its full-width form first, the form
// the engine draws; other single-byte characters (control characters, half-width katakana) are
// refused, since the engine would read them as codes of other characters.
std::string TextCode(const std::vector<Character>& characters);
// A line of message text without an opcode: as TextCode, except that the first character keeps its
// two-byte form so that the engine sees a lead byte where it expects an opcode.
std::string ImplicitTextCode(std::string_view utf8);

}  // namespace mesasm
