#include "mesasm/message_text.h"

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "mesasm/source_error.h"
#include "platform/text_codec.h"

namespace mesasm {
namespace {

// The bytes the engine takes for the first byte of a two-byte character, where it expects an
// opcode or a character of Opcode::kText text. Narrower than Shift-JIS itself: 0xF0-0xFC are not
// among them, so characters whose first byte lies there cannot be written as message text.
bool IsEngineLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xEF); }

bool IsEngineTwoByte(const std::string& sjis) {
  return sjis.size() == 2 && IsEngineLeadByte(static_cast<uint8_t>(sjis[0]));
}

// Opcode::kText stores some characters in one byte: the engine reads a non-lead byte b as the
// character (b as signed 8-bit - 0x7D62) mod 65536. The inverse is built from that very rule so
// that the two cannot drift apart; 0 ends the string and lead bytes start two-byte characters, so
// neither is ever a code.
const std::unordered_map<uint16_t, uint8_t>& OneByteCodes() {
  static const std::unordered_map<uint16_t, uint8_t> codes = [] {
    std::unordered_map<uint16_t, uint8_t> table;
    for (int value = 1; value < 256; ++value) {
      const auto byte = static_cast<uint8_t>(value);
      if (IsEngineLeadByte(byte)) continue;
      table.emplace(static_cast<uint16_t>(static_cast<int8_t>(byte) - 0x7D62), byte);
    }
    return table;
  }();
  return codes;
}

std::string Quote(const std::string& utf8) {
  if (utf8 == "\n") return "'\\n'";
  return "'" + utf8 + "'";
}

size_t Utf8SequenceLength(uint8_t lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

std::string Utf8Of(uint32_t code) {
  std::string utf8;
  if (code < 0x800) {
    utf8 += static_cast<char>(0xC0 | code >> 6);
  } else {
    utf8 += static_cast<char>(0xE0 | code >> 12);
    utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
  }
  utf8 += static_cast<char>(0x80 | (code & 0x3F));
  return utf8;
}

// The full-width form of a printable ASCII character: the ideographic space for a space, the
// full-width block for the rest, except the two quotes, whose full-width forms lie outside the
// engine's lead bytes and are written as the closing quotes instead.
std::optional<Character> FullWidth(char ascii) {
  uint32_t code = 0;
  if (ascii == ' ') {
    code = 0x3000;
  } else if (ascii == '"') {
    code = 0x201D;  // ”
  } else if (ascii == '\'') {
    code = 0x2019;  // ’
  } else if (ascii > ' ' && ascii < 0x7F) {
    code = 0xFF01 + static_cast<uint32_t>(ascii - '!');
  } else {
    return std::nullopt;
  }
  Character wide{Utf8Of(code), {}};
  std::optional<std::string> sjis = platform::Utf8ToCp932(wide.utf8);
  if (!sjis || !IsEngineTwoByte(*sjis)) return std::nullopt;
  wide.sjis = std::move(*sjis);
  return wide;
}

}  // namespace

std::vector<Character> ToShiftJis(std::string_view utf8) {
  std::vector<Character> characters;
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = Utf8SequenceLength(static_cast<uint8_t>(utf8[i]));
    bool valid = length != 0 && i + length <= utf8.size();
    for (size_t k = 1; valid && k < length; ++k) valid = (static_cast<uint8_t>(utf8[i + k]) & 0xC0) == 0x80;
    if (!valid) Fail("bad string: not valid UTF-8");
    std::string piece(utf8.substr(i, length));
    if (piece[0] == '\0') Fail("bad string: holds a NUL character, which would end it early");
    std::optional<std::string> sjis = platform::Utf8ToCp932(piece);
    if (!sjis || sjis->empty()) Fail("bad string: " + Quote(piece) + " has no Shift-JIS form");
    characters.push_back({std::move(piece), std::move(*sjis)});
    i += length;
  }
  return characters;
}

std::string RawBytes(const std::vector<Character>& characters) {
  std::string bytes;
  for (const Character& character : characters) bytes += character.sjis;
  return bytes;
}

std::string TextCode(const std::vector<Character>& characters) {
  std::string bytes;
  for (const Character& given : characters) {
    std::optional<Character> wide;
    if (given.utf8.size() == 1) wide = FullWidth(given.utf8[0]);
    const Character& character = wide ? *wide : given;
    const std::string& sjis = character.sjis;
    if (!IsEngineTwoByte(sjis)) {
      Fail(Quote(given.utf8) + " cannot appear in message text (write its full-width form, or use rawtext)");
    }
    const auto code = static_cast<uint16_t>(static_cast<uint8_t>(sjis[0]) << 8 | static_cast<uint8_t>(sjis[1]));
    const auto found = OneByteCodes().find(code);
    if (found != OneByteCodes().end()) {
      bytes += static_cast<char>(found->second);
    } else {
      bytes += sjis;
    }
  }
  return bytes;
}

std::string ImplicitTextCode(std::string_view utf8) {
  std::vector<Character> characters = ToShiftJis(utf8);
  const std::string& first = characters.front().sjis;
  if (!IsEngineTwoByte(first)) {
    Fail("message text must start with a two-byte character, not " + Quote(characters.front().utf8));
  }
  std::string bytes = first;
  characters.erase(characters.begin());
  return bytes + TextCode(characters);
}

}  // namespace mesasm
