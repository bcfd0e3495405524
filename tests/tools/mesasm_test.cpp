#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "mesasm/assembler.h"
#include "platform/text_codec.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A whole .mes file: the little-endian table counts and tables, then the code.
Bytes Mes(std::initializer_list<uint32_t> restore, std::initializer_list<uint32_t> choice, const Bytes& code) {
  Bytes file;
  const auto put = [&file](uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) file.push_back(static_cast<uint8_t>(value >> shift));
  };
  put(static_cast<uint32_t>(restore.size()));
  put(static_cast<uint32_t>(choice.size()));
  for (uint32_t position : restore) put(position);
  for (uint32_t position : choice) put(position);
  file.insert(file.end(), code.begin(), code.end());
  return file;
}

Bytes Code(const Bytes& code) { return Mes({}, {}, code); }

// push N, as opcode 50 with its big-endian operand.
Bytes P(uint32_t n) {
  return {50, static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
          static_cast<uint8_t>(n)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Assembled(const std::string& source) {
  Bytes mes;
  std::string error;
  EXPECT_TRUE(mesasm::Assemble(source, &mes, &error)) << source << "\n" << error;
  return mes;
}

// Opcode 10 text as the engine reads it: lead bytes start two-byte characters, any other byte b
// is the character (b as signed 8-bit - 0x7D62) mod 65536.
std::string ReadTextCode(const Bytes& bytes, size_t* oneByteCodes) {
  std::string sjis;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t b = bytes[i];
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) {
      sjis += static_cast<char>(b);
      sjis += static_cast<char>(bytes.at(++i));
    } else {
      const auto w = static_cast<uint16_t>(static_cast<int8_t>(b) - 0x7D62);
      sjis += static_cast<char>(w >> 8);
      sjis += static_cast<char>(w & 0xFF);
      ++*oneByteCodes;
    }
  }
  return sjis;
}

TEST(Mesasm, AssemblesSourcesToTheirBytes) {
  struct Case {
    const char* source;
    Bytes expected;
  };
  const Case cases[] = {
      {"", Code({})},
      {"\xEF\xBB\xBF; only a comment\r\n# and another\r\n\n", Code({})},
      {"end\nret\nldb\nldw\nldsys\nldval\nldloc\nldrb\nldrw\nldrd\nstb\nstw\nstsys\nstval\nstloc\nstrb\nstrw\nstrd\n"
       "fcall\nlib\nadd\nsub\nmul\ndiv\nmod\nrand\nland\nlor\nband\nbor\nlt\ngt\nle\nge\neq\nne\ndiscard3\nline",
       Code({0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 13, 14, 15, 16, 17, 18, 19,  23,
             24, 52, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 254, 255})},
      {"push 0x12345678\npush -2\npush 4294967295\n.const TEN 10\npush TEN",
       Code(Cat({P(0x12345678), P(0xFFFFFFFE), P(0xFFFFFFFF), P(10)}))},
      {R"(pushs "a\"\\\nb")", Code({51, 'a', '"', '\\', '\n', 'b', 0})},
      {"pushs \"漢\"", Code({51, 0x8A, 0xBF, 0})},
      // Operands of stack instructions are pushed in order: the last is popped first.
      {"stval 5, 10 ; value 10 := 5\nline 12\nsub 3\nrand \"x\"",
       Code(Cat({P(5), P(10), {15}, P(12), {255}, P(3), {53}, {51, 'x', 0, 57}}))},
      // Forward and backward labels, a label sharing its line, a plain number as target.
      {"jz later\nback: jmp back\njmp 7\nlater:\nend", Code({20, 0, 0, 0, 15, 21, 0, 0, 0, 5, 21, 0, 0, 0, 7, 0})},
      {".restore 1 b\n.choice 0 b\n.restore 0 a\na: end\nb: end", Mes({0, 1}, {1}, {0, 0})},
      {"savepoint 3\nchoicepoint 0x100", Code({25, 0, 0, 0, 3, 26, 0, 0, 1, 0})},
      // func: argument count, then ID (popped first), opcode 22 to just past the body's ret.
      {"func 7 2\nldloc 0\nendfunc\nend", Code(Cat({P(2), P(7), {22, 0, 0, 0, 22}, P(0), {6, 1, 0}}))},
      {"deffunc 9", Code({22, 0, 0, 0, 9})},
      {"item 1 \"あ\"\nitem 2\nrawtext \"A\"\nenditem",
       Code(Cat({P(1), {27, 0, 0, 0, 14, 10, 0x02, 0, 0}, P(2), {27, 0, 0, 0, 28, 11, 'A', 0, 0}}))},
      // The library pops its ID, then the function number, then the last argument.
      {"call 29 3 7\ncall 2 1 \"s\" 4", Code(Cat({P(7), P(3), P(29), {24}, {51, 's', 0}, P(4), P(1), P(2), {24}}))},
      {"fcall 5 1 2", Code(Cat({P(1), P(2), P(5), {23}}))},
      {"br\noffset\nesc 7", Code({28, 0, 28, 1, 28, 7})},
      {".byte 40 0 255", Code({40, 0, 255})},
      // One-byte codes at both ends of each range; kanji and punctuation stay two-byte.
      {"text \"ぁあん０９ＡＺｎｚ\"", Code({10, 0x01, 0x02, 0x53, 0xB1, 0xBA, 0xC2, 0xDB, 0xF0, 0xFC, 0})},
      {"text \"漢、ア\"", Code({10, 0x8A, 0xBF, 0x81, 0x41, 0x83, 0x41, 0})},
      {"text \"\"", Code({10, 0})},
      {"rawtext \"あA ｱ\"", Code({11, 0x82, 0xA0, 'A', ' ', 0xB1, 0})},
      // Text without an opcode: the first character stays two-byte so the engine sees a lead byte.
      {"あいう　；  \nlabel: 漢あ\njmp label",
       Code({0x82, 0xA0, 0x04, 0x06, 0x81, 0x40, 0x81, 0x47, 0, 0x8A, 0xBF, 0x02, 0, 21, 0, 0, 0, 9})},
  };
  for (const Case& c : cases) EXPECT_EQ(Assembled(c.source), c.expected) << c.source;
}

// Every character of every two-byte row the engine reads as text goes through the assembler at
// once; reading the result back by the engine's rule must give the characters again, and exactly
// the bytes with a one-byte code (83 hiragana, 10 digits, 26 capitals, 13 small letters) are used.
TEST(Mesasm, TextCodeReadsBackByTheEngineRule) {
  std::string utf8;
  std::string sjis;
  for (int lead = 0x81; lead <= 0xEF; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const auto character = platform::Cp932ToUtf8(code);
      if (!character || *character == "\"" || *character == "\\") continue;
      // Characters with two codes come back as the one the converter prefers.
      const auto preferred = platform::Utf8ToCp932(*character);
      if (!preferred || preferred->size() != 2 || static_cast<uint8_t>((*preferred)[0]) > 0xEF) continue;
      utf8 += *character;
      sjis += *preferred;
    }
  }
  ASSERT_GT(sjis.size(), 10000u);
  const Bytes mes = Assembled("text \"" + utf8 + "\"");
  ASSERT_GE(mes.size(), 11u);
  ASSERT_EQ(mes[8], 10);
  ASSERT_EQ(mes.back(), 0);
  const Bytes text(mes.begin() + 9, mes.end() - 1);
  EXPECT_EQ(std::count(text.begin(), text.end(), 0), 0);
  size_t oneByteCodes = 0;
  EXPECT_EQ(ReadTextCode(text, &oneByteCodes), sjis);
  EXPECT_EQ(oneByteCodes, 83u + 10 + 26 + 13);

  // And from the byte side: each byte whose character exists is what that character becomes.
  int codes = 0;
  for (int b = 1; b < 256; ++b) {
    if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF)) continue;
    const auto w = static_cast<uint16_t>(static_cast<int8_t>(b) - 0x7D62);
    const auto character = platform::Cp932ToUtf8(std::string{static_cast<char>(w >> 8), static_cast<char>(w)});
    if (!character) continue;
    ++codes;
    EXPECT_EQ(Assembled("text \"" + *character + "\""), Code({10, static_cast<uint8_t>(b), 0})) << b;
  }
  EXPECT_EQ(codes, 132);
}

TEST(Mesasm, ErrorsNameTheLineAndLeaveTheOutputAlone) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"end\n  foo 1", "line 2: unknown mnemonic 'foo'"},
      {"jmp a\nend\njz nowhere\na:", "line 3: undefined label 'nowhere'"},
      {"a: end\n\nb:\na: ret", "line 4: duplicate label 'a' (first defined on line 1)"},
      {"end\npushs \"abc", "line 2: bad string: no closing quote"},
      {"pushs \"a\\tb\"", "line 1: bad string: unknown escape '\\t'"},
      {"\n\ntext \"あA\"", "line 3: 'A' cannot appear in message text (write its full-width form, or use rawtext)"},
      {"text \"あ\\n\"", "line 1: '\\n' cannot appear in message text (write its full-width form, or use rawtext)"},
      {"pushs \"\xF0\x9F\x98\x80\"", "line 1: bad string: '\xF0\x9F\x98\x80' has no Shift-JIS form"},
      {"pushs \"\xFF\"", "line 1: bad string: not valid UTF-8"},
      {"ｱいう", "line 1: message text must start with a two-byte character, not 'ｱ'"},
      {"push", "line 1: 'push' takes 1 operand, found 0"},
      {"push 4294967296", "line 1: '4294967296' is outside -2147483648 to 4294967295"},
      {"push 12z", "line 1: '12z' is not a number"},
      {"push SEVEN", "line 1: unknown constant 'SEVEN'"},
      {"text 5", "line 1: 'text' takes a string in double quotes"},
      {"call 29", "line 1: 'call' takes the library and function numbers, then the arguments"},
      {"func 1 0\nend\n", "line 1: func without endfunc"},
      {"item 1\nendfunc", "line 2: endfunc without func (line 1 is still open)"},
      {".restore 0 a\n.restore 2 a\na: end", "line 2: .restore entry 1 is missing (entries run from 0 without gaps)"},
      {".choice 0 a\n.choice 0 a\na:", "line 2: entry 0 of '.choice' already given on line 1"},
      {".choice 0 gone", "line 1: undefined label 'gone'"},
  };
  for (const Case& c : cases) {
    Bytes mes{1, 2, 3};
    std::string error;
    EXPECT_FALSE(mesasm::Assemble(c.source, &mes, &error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
    EXPECT_EQ(mes, (Bytes{1, 2, 3})) << c.source;
  }
}

struct ToolRun {
  int status;
  std::string err;
};

ToolRun RunMesasm(const TempFolder& temp, const std::string& arguments) {
  const std::string command = std::string(VORLENT_BIN_DIR) + "/mesasm " + arguments + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stderr")};
}

TEST(Mesasm, ToolWritesTheScriptOrNamesTheLine) {
  TempFolder temp;
  const std::string source = ".restore 0 top\ntop: text \"はじめ\"\nbr\ncall 29 3 7\njmp top\n";
  WriteHostFile(temp / "good.txt", source);
  const ToolRun good = RunMesasm(temp, temp / "good.txt " + temp / "good.mes");
  EXPECT_EQ(good.status, 0) << good.err;
  const std::string written = ReadHostFile(temp / "good.mes");
  EXPECT_EQ(Bytes(written.begin(), written.end()), Assembled(source));

  WriteHostFile(temp / "bad.txt", "end\nfoo\n");
  const ToolRun bad = RunMesasm(temp, temp / "bad.txt " + temp / "bad.mes");
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.err.find("line 2: unknown mnemonic 'foo'"), std::string::npos) << bad.err;
  EXPECT_FALSE(HostFileExists(temp / "bad.mes"));
}

}  // namespace
