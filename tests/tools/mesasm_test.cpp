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
      // Plain ASCII is written as its full-width form, as the engine draws it.
      {"text \"A z0 ~\"", Code({10, 0xC2, 0x81, 0x40, 0xFC, 0xB1, 0x81, 0x40, 0x81, 0x60, 0})},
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
      {"\n\ntext \"あｱ\"", "line 3: 'ｱ' cannot appear in message text (write its full-width form, or use rawtext)"},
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

// Named calls, macros, engine names and line instructions against the plain numeric form they
// stand for (assembled as written, without line instructions): the same bytes.
TEST(Mesasm, NamesMacrosAndLinesAssembleToTheNumericForm) {
  const std::string move = ".function MOVE 19 14 layer x y\n";
  const std::string load = ".function LOAD 19 1 layer picture:picture pops picture layer\n";
  struct Case {
    std::string source;
    bool lines;
    std::string numeric;
  };
  const Case cases[] = {
      // Reading order, named in any order, positional filling what is not named.
      {move + "MOVE 2 x=440 y=20", false, "call 19 14 20 440 2"},
      {move + "MOVE 2 440 20", false, "call 19 14 20 440 2"},
      {move + "MOVE y=20 layer=2 440", false, "call 19 14 20 440 2"},
      // A pop order of its own, a fixed sub-command, constants for the numbers.
      {load + "LOAD 2 \"a.akb\"", false, "call 19 1 2 \"a.akb\""},
      {".function INFO_ADD 29 44 line pops 0 line\nINFO_ADD \"x\"", false, "call 29 44 \"x\" 0"},
      {".const LIB 19\n.const SHOW 10\n.function SHOW_LAYER LIB SHOW layer\nSHOW_LAYER 3", false, "call 19 10 3"},
      // The engine's own names.
      {".include \"engine.inc\"\nSPRITE_MOVE 2 x=440 y=20\nstsys 3 SYS_TEXT_LAYER", false,
       "call 19 14 20 440 2\nstsys 3 53"},
      // Macros: parameters, named arguments, strings, a macro calling a macro.
      {".macro TWO a b\ncall 19 10 a\ncall 19 10 b\n.endm\nTWO 1 2", false, "call 19 10 1\ncall 19 10 2"},
      {".macro SAY what\ntext what\nbr\n.endm\nSAY what=\"あ\"", false, "text \"あ\"\nbr"},
      {move + ".macro PLACE n at\nMOVE n x=at y=0\n.endm\n.macro TWICE n\nPLACE n 5\nPLACE n 6\n.endm\nTWICE 4", false,
       "call 19 14 0 5 4\ncall 19 14 0 6 4"},
      // Labels inside a macro are its own in each expansion.
      {".macro WAIT_ON v\nagain: ldval v\njz again\n.endm\nWAIT_ON 1\nWAIT_ON 2", false,
       "a: ldval 1\njz a\nb: ldval 2\njz b"},
      // Line instructions before what can raise a script error, with the line it was written on.
      {"call 19 10 1\n\ncall 19 10 2", true, "line 1\ncall 19 10 1\nline 3\ncall 19 10 2"},
      {"push 1\nadd 2\ntext \"あ\"\nbr\njmp x\nx: end", true, "push 1\nadd 2\ntext \"あ\"\nbr\njmp x\nx: end"},
      {"div 2\nldb 1\nstw 1 2\nrand 3\nesc 5\nfcall 4\nlib", true,
       "line 1\ndiv 2\nline 2\nldb 1\nline 3\nstw 1 2\nline 4\nrand 3\nline 5\nesc 5\nline 6\nfcall 4\nline 7\nlib"},
      {move + "MOVE 2 1 1", true, "line 2\ncall 19 14 1 1 2"},
      // A macro's statements carry the line that calls it, once until a label or a call.
      {".macro TWO\nstval 1 2\nstval 3 4\nl: stval 5 6\ncall 19 10 1\nstval 7 8\n.endm\n\nTWO", true,
       "line 9\nstval 1 2\nstval 3 4\nl: line 9\nstval 5 6\ncall 19 10 1\nline 9\nstval 7 8"},
      // A function's body is entered from its callers; an item's text is run by the choice menu.
      {"func 1 0\nstval 1 2\nendfunc\nstval 3 4", true,
       "line 1\nfunc 1 0\nline 2\nstval 1 2\nendfunc\nline 4\nstval 3 4"},
      {"item 1\nstval 1 2\nenditem", true, "item 1\nstval 1 2\nenditem"},
  };
  for (const Case& c : cases) {
    mesasm::Options options;
    options.lineInstructions = c.lines;
    options.includeFolders = {std::string(VORLENT_SOURCE_DIR) + "/tools/mesasm/include"};
    mesasm::Assembly assembly;
    std::string error;
    EXPECT_TRUE(mesasm::Assemble(c.source, options, &assembly, &error)) << c.source << "\n" << error;
    EXPECT_EQ(assembly.mes, Assembled(c.numeric)) << c.source;
  }
}

TEST(Mesasm, NamedCallsAndMacrosNameWhatIsWrong) {
  const std::string move = ".function MOVE 19 14 layer x y\n";
  const std::string load = ".function LOAD 19 1 layer picture:picture pops picture layer\n";
  struct Case {
    std::string source;
    std::string error;
  };
  const Case cases[] = {
      {move + "MOVE 2 z=1 y=2", "line 2: 'MOVE' has no parameter 'z' (it takes layer x y)"},
      {move + "MOVE 2 x=1", "line 2: 'MOVE' is missing 'y' (it takes layer x y)"},
      {move + "MOVE 2 1 2 3", "line 2: 'MOVE' takes 3 arguments, found 4 (it takes layer x y)"},
      {move + "MOVE 2 x=1 x=2 y=3", "line 2: 'MOVE' is given 'x' twice"},
      {load + "LOAD 2 3", "line 2: 'LOAD' takes a picture name for 'picture' (a string in double quotes)"},
      {"push x=1", "line 1: 'x=': named arguments are for functions and macros, not 'push'"},
      {move + "call MOVE 2 x=1 y=2", "line 2: 'MOVE' is a function: call it as 'MOVE …', without 'call'"},
      {".function F 1 2 a:sound", "line 1: unknown kind 'sound' (known: picture, music, effect, voice, script, movie)"},
      {".function F 1 2 a b pops a", "line 1: 'pops' leaves out parameter 'b'"},
      {".function F 1 2 a a", "line 1: parameter 'a' is given twice"},
      {".function end 1 2", "line 1: 'end' is a mnemonic"},
      {move + ".macro MOVE a\n.endm", "line 2: 'MOVE' is already a function"},
      {".macro M a a\n.endm", "line 1: parameter 'a' is given twice"},
      {".macro M\nend\n", "line 1: macro M has no .endm"},
      {".endm", "line 1: '.endm' without .macro"},
      {".macro M\n.macro N\n.endm", "line 2: a macro cannot be defined inside another (M has no .endm yet)"},
      {".macro M\nM\n.endm\nM", "line 4: macro M expands too deeply (does it call itself?)"},
      // An error in a macro's body names the body's line and the line that called it.
      {".macro M v\npush 1\nstval v NOPE\n.endm\n\nM 3", "line 3: unknown constant 'NOPE' (in macro M at line 6)"},
      {".macro M\njmp nowhere\n.endm\nM", "line 2: undefined label 'nowhere' (in macro M at line 4)"},
      {".macro M\na: a: end\n.endm\nM", "line 2: duplicate label 'a' (first defined on line 2) (in macro M at line 4)"},
  };
  for (const Case& c : cases) {
    mesasm::Assembly assembly;
    std::string error;
    EXPECT_FALSE(mesasm::Assemble(c.source, mesasm::Options(), &assembly, &error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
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
  mesasm::Options options;  // the tool writes line instructions
  options.sourceName = temp / "good.txt";
  mesasm::Assembly expected;
  ASSERT_TRUE(mesasm::Assemble(source, options, &expected, nullptr));
  EXPECT_EQ(Bytes(written.begin(), written.end()), expected.mes);
  EXPECT_NE(expected.mes, Assembled(source));

  WriteHostFile(temp / "bad.txt", "end\nfoo\n");
  const ToolRun bad = RunMesasm(temp, temp / "bad.txt " + temp / "bad.mes");
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.err, "mesasm: " + temp / "bad.txt" + ": line 2: unknown mnemonic 'foo'\n");
  EXPECT_FALSE(HostFileExists(temp / "bad.mes"));
}

}  // namespace
