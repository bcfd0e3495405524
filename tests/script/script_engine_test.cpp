#include "script/script_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frame/exceptions.h"
#include "platform/text_codec.h"
#include "script/history.h"
#include "script_runner.h"
#include "support/app_fixture.h"

namespace {

// A value as the tests write it: "i:5" or "s:text" (UTF-8).
std::string Show(const CScriptValue& value) {
  return value.type == CScriptValue::kString ? "s:" + platform::Cp932ToUtf8(value.text).value_or("?")
                                             : "i:" + std::to_string(value.integer);
}

// Everything a program leaves behind, to compare the ways of running it.
struct Outcome {
  std::vector<std::string> stack;
  std::vector<std::string> messages;
  std::vector<uint8_t> byteFlags;
  std::vector<uint16_t> wordFlags;
  std::vector<uint8_t> raw;
  std::vector<std::string> values;
  uint32_t position = 0;  // of the program's script when it ended
  uint64_t instructions = 0;
};

void ExpectSameOutcome(const Outcome& actual, const Outcome& expected) {
  EXPECT_EQ(actual.stack, expected.stack);
  EXPECT_EQ(actual.messages, expected.messages);
  EXPECT_EQ(actual.byteFlags, expected.byteFlags);
  EXPECT_EQ(actual.wordFlags, expected.wordFlags);
  EXPECT_EQ(actual.raw, expected.raw);
  EXPECT_EQ(actual.values, expected.values);
  EXPECT_EQ(actual.position, expected.position);
  EXPECT_EQ(actual.instructions, expected.instructions);
}

void SizeStores(CScriptFlags& flags) {
  flags.byteFlags.resize(10);
  flags.wordFlags.resize(10);
  flags.raw.resize(16);
  flags.values.resize(10);
}

class ScriptEngineTest : public AppFixture {
 protected:
  void SetUp() override {
    AppFixture::SetUp();
    LoadApp();
    messages_.clear();           // the test game has no game-file information
    const uint32_t seed = 5489;  // the generator's standard default seed
    CScriptEngine::SetSeedOverride(&seed);
    RegisterScriptLibraries();
    document_ = std::make_unique<RunningDocument>();
    SizeStores(document_->flags);
  }
  void TearDown() override {
    document_.reset();
    CScriptEngine::SetSeedOverride(nullptr);
    AppFixture::TearDown();
  }

  // Runs the program to its end and gives the stack as the tests write values.
  std::vector<std::string> RunProgram(const std::string& source) {
    CScript* script = document_->Load(source);
    if (!script) return {"(did not assemble)"};
    EXPECT_TRUE(document_->Run(script)) << source;
    std::vector<std::string> stack;
    for (const CScriptValue& value : document_->engine.GetStack()) stack.push_back(Show(value));
    return stack;
  }

  // Runs the program on a fresh document and stores, `batch` instructions per step.
  Outcome RunFresh(const std::string& source, uint64_t batch) {
    document_.reset();  // the old document unregisters itself before the new one registers
    document_ = std::make_unique<RunningDocument>();
    SizeStores(document_->flags);
    document_->batch = batch;
    messages_.clear();
    Outcome outcome;
    outcome.stack = RunProgram(source);
    outcome.messages = messages_;
    const CScriptFlags& flags = document_->flags;
    outcome.byteFlags = flags.byteFlags;
    outcome.wordFlags = flags.wordFlags;
    outcome.raw = flags.raw;
    for (const CScriptValue& value : flags.values) outcome.values.push_back(Show(value));
    if (!document_->scripts.empty()) outcome.position = document_->scripts.front()->GetPos();
    outcome.instructions = document_->engine.GetInstructionCount();
    return outcome;
  }

  void SetSystemValue(size_t n, int32_t value) { document_->flags.systemValues[n] = CScriptValue(value); }
  int32_t SystemValue(size_t n) { return document_->flags.systemValues[n].integer; }

  std::unique_ptr<RunningDocument> document_;
};

TEST_F(ScriptEngineTest, ProgramsLeaveTheirResultsOnTheStack) {
  struct Case {
    const char* name;
    const char* source;
    std::vector<std::string> stack;
    size_t errors;
  };
  const Case cases[] = {
      {"subtraction pops the right operand first", "push 5\npush 3\nsub\nend", {"i:2"}, 0},
      {"signed comparison", "push 3\npush 5\nlt\npush -1\npush 0\ngt\nend", {"i:1", "i:0"}, 0},
      {"strings join", "pushs \"ab\"\npushs \"cd\"\nadd\nend", {"s:abcd"}, 0},
      {"integer plus string adds the string's integer", "push 1\npushs \"x\"\nadd\nend", {"i:1"}, 0},
      {"string plus integer appends an empty text", "pushs \"x\"\npush 9\nadd\nend", {"s:x"}, 0},
      {"a string minus anything is 0", "pushs \"x\"\npush 1\nsub\nend", {"i:0"}, 0},
      {"equality by type and bytes",
       "pushs \"abc\"\npushs \"abc\"\neq\npushs \"abc\"\npushs \"ab\"\neq\npush 0\npushs \"\"\neq\npush 0\npushs "
       "\"\"\nne\nend",
       {"i:1", "i:0", "i:0", "i:1"},
       0},
      {"logical operators test for exactly 1", "push 3\npush 2\nland\npush 1\npush 5\nlor\nend", {"i:0", "i:1"}, 0},
      {"bitwise operators", "push 12\npush 10\nband\npush 12\npush 3\nbor\nend", {"i:8", "i:15"}, 0},
      {"division truncates toward zero", "push -7\npush 2\ndiv\npush -7\npush 2\nmod\nend", {"i:-3", "i:-1"}, 0},
      {"multiplication wraps", "push 65536\npush 65536\nmul\nend", {"i:0"}, 0},
      {"division by zero is an error", "push 1\npush 0\ndiv\npush 1\npush 0\nmod\nend", {"i:0", "i:0"}, 2},
      {"the one overflowing quotient is an error", "push -2147483648\npush -1\ndiv\nend", {"i:0"}, 1},
      {"random with a limit of zero is an error", "push 0\nrand\nend", {"i:0"}, 1},
      {"an unused opcode is consumed", ".byte 40\npush 1\nend", {"i:1"}, 0},
      {"popping an empty stack gives 0 and an error", "add\nend", {"i:0"}, 2},
      {"three values discarded", "push 1\npush 2\npush 3\npush 4\ndiscard3\nend", {"i:1"}, 0},
      {"a string condition jumps on its integer field",
       "pushs \"yes\"\njz over\npush 1\nover:\npush 2\nend",
       {"i:2"},
       0},
      {"a loop sums one to ten",
       "stval 0 0\nstval 1 1\nloop:\nldval 0\nldval 1\nadd\npush 0\nstval\nldval 1\npush 1\nadd\npush 1\nstval\n"
       "ldval 1\npush 11\nlt\njz done\njmp loop\ndone:\nldval 0\nend",
       {"i:55"},
       0},
      {"recursive function with its own frames",
       "func 1 1\nldloc 0\npush 1\nle\njz deeper\npush 1\nret\ndeeper:\nldloc 0\nldloc 0\npush 1\nsub\npush "
       "1\nfcall\nmul\n"
       "ret\nendfunc\npush 5\npush 1\nfcall\nend",
       {"i:120"},
       0},
      {"a function's arguments: local 0 is the one pushed last",
       "func 2 2\nldloc 0\nldloc 1\nsub\nret\nendfunc\npush 10\npush 3\npush 2\nfcall\nend",
       {"i:-7"},
       0},
      {"calling an unknown function is an error", "push 9\nfcall\npush 1\nend", {"i:1"}, 1},
      {"defining a function twice keeps the first",
       "func 3 0\npush 1\nret\nendfunc\nfunc 3 0\npush 2\nret\nendfunc\npush 3\nfcall\nend",
       {"i:1"},
       1},
      {"an unregistered library leaves its number and arguments",
       "push 7\npush 3\npush 5\nlib\nend",
       {"i:7", "i:3"},
       1},
      {"the same random limit gives the same number", "push 1000\nrand\npush 1000\nrand\nend", {"i:612", "i:612"}, 0},
      {"stores pop the index first", "push 200\npush 3\nstb\npush 3\nldb\nend", {"i:200"}, 0},
      {"word flags keep 16 bits and no negatives",
       "push -5\npush 1\nstw\npush 70000\npush 2\nstw\nldw 1\nldw 2\nend",
       {"i:0", "i:4464"},
       0},
      {"raw buffer words are little-endian",
       "push 16909060\npush 1\nstrd\nldrb 4\nldrw 2\nldrd 1\nend",
       {"i:4", "i:772", "i:16909060"},
       0},
      {"indices outside a store are refused",
       "push 1\npush 10\nstb\nldb 10\nldval -1\npush 1\npush 4\nstrd\nldloc 0\nend",
       {"i:0", "i:0", "i:0"},
       5},
      {"a jump outside the code is refused", ".byte 21 0 1 0x86 0xA0\npush 1\nend", {"i:1"}, 1},
      // Where runs of plain instructions could part from single steps.
      {"a jump to the end of the code ends the script", "push 1\njmp finish\npush 2\nfinish:", {"i:1"}, 0},
      {"a taken jz to the end of the code ends the script", "push 0\njz finish\npush 2\nfinish:", {}, 0},
      {"the last instructions of a script without an end", "push 1\npush 2\nadd", {"i:3"}, 0},
      {"jz on an empty stack is an error and jumps", "jz over\npush 1\nover:\npush 2\nend", {"i:2"}, 1},
      {"a taken jz outside the code is refused", "push 0\njz 100000\npush 1\nend", {"i:1"}, 1},
      {"a jz not taken does not look at its target", "push 1\njz 100000\npush 2\nend", {"i:2"}, 0},
      {"a load outside the store among plain instructions",
       "line 7\npush 1\nldval 99\nadd\nstval 0\nldval 0\npush 3\nend",
       {"i:1", "i:3"},
       1},
      {"a store outside the store among plain instructions", "push 4\npush 2\nstval 10\nend", {"i:4"}, 1},
      {"division by zero among plain instructions", "push 5\npush 1\nadd\npush 0\ndiv\npush 2\nadd\nend", {"i:2"}, 1},
      {"an addition short of a value among plain instructions", "push 1\nadd\npush 2\nadd\nend", {"i:3"}, 1},
      {"a string on the left of a comparison", "pushs \"9\"\npush 1\nlt\npush 4\nadd\nend", {"i:5"}, 0},
      {"strings through the value store",
       "pushs \"ab\"\nstval 0\npush 1\nstval 1\nldval 0\nldval 0\nadd\nldval 1\nend",
       {"s:abab", "i:1"},
       0},
      {"a byte flag stored right after plain instructions is read back",
       "push 7\npush 1\nadd\npush 3\nstb\nldb 3\npush 1\nadd\nend",
       {"i:9"},
       0},
      {"an unused opcode between plain instructions", "push 1\npush 2\n.byte 40\nadd\nend", {"i:3"}, 0},
      {"a function called right after plain instructions",
       "func 4 1\nldloc 0\npush 1\nadd\nret\nendfunc\npush 1\npush 2\nadd\npush 4\nfcall\npush 9\nend",
       {"i:4", "i:9"},
       0},
      // Statements the fast path takes as one: assignments and tests on values and constants.
      {"statements on values and constants",
       "stval 5 0\nstval 7 1\n"
       "ldval 0\nldval 1\nadd\npush 2\nstval\n"
       "ldval 2\npush 20\nsub\npush 3\nstval\n"
       "ldval 3\nldval 0\nsub\npush 3\nstval\n"
       "ldval 0\npush 1\nadd\npush 0\nstval\n"
       "ldval 3\npush -13\ngt\njz t1\npush 100\nt1:\n"
       "ldval 0\nldval 1\nle\njz t2\npush 101\nt2:\n"
       "ldval 1\nldval 0\nlt\njz t3\npush 102\nt3:\n"
       "ldval 0\npush 6\nge\njz t4\npush 103\nt4:\n"
       "ldval 2\nldval 3\nend",
       {"i:101", "i:103", "i:12", "i:-13"},
       0},
      {"statements wrap around",
       "stval 2147483647 0\nstval -2 1\nldval 0\npush 1\nadd\npush 2\nstval\nldval 2\nldval 1\nsub\npush "
       "3\nstval\nldval 2\nldval 3\nend",
       {"i:-2147483648", "i:-2147483646"},
       0},
      {"statements on a string value",
       "pushs \"ab\"\nstval 0\nldval 0\npush 1\nadd\npush 1\nstval\nldval 0\nldval 0\nadd\npush 2\nstval\n"
       "ldval 0\npush 1\nsub\npush 3\nstval\nldval 1\nldval 2\nldval 3\nend",
       {"s:ab", "s:abab", "i:0"},
       0},
      {"statements reaching outside the store",
       "ldval 99\npush 1\nadd\npush 0\nstval\n"
       "ldval 0\nldval 0\nadd\npush 10\nstval\n"
       "ldval 0\nldval 12\nlt\njz s1\npush 5\ns1:\n"
       "ldval -1\npush 0\nge\njz s2\npush 6\ns2:\n"
       "ldval 0\nend",
       {"i:6", "i:1"},
       4},
      {"tests whose taken jump leaves the code",
       "stval 0 1\nldval 0\npush 0\nlt\njz 100000\npush 7\n"
       "ldval 0\nldval 0\ngt\njz 100000\npush 8\n"
       "push 1\npush 2\ngt\njz 100000\npush 9\n"
       "ldval 0\npush 1\nlt\njz 100000\npush 10\nend",
       {"i:7", "i:8", "i:9", "i:10"},
       3},
      {"a statement at the end of the code without an end",
       "stval 3 0\nldval 0\npush 1\nadd\npush 0\nstval\nldval 0",
       {"i:4"},
       0},
      {"a statement cut off by the end of the code", "stval 3 0\nldval 0\npush 1\nadd\npush 0", {"i:4", "i:0"}, 0},
      {"a push whose operand the end of the code cuts off", "push 1\n.byte 50 0 0 1", {"i:1", "i:256"}, 0},
  };
  // One instruction per step as the reference; then batches that the limit cuts short (inside the
  // statements the fast path takes as one, too), and batches that only an instruction with an
  // effect ends.
  const uint64_t batches[] = {2, 3, 6, 1u << 20};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome single = RunFresh(c.source, 1);
    EXPECT_EQ(single.stack, c.stack);
    EXPECT_EQ(single.messages.size(), c.errors);
    for (uint64_t batch : batches) {
      SCOPED_TRACE("up to " + std::to_string(batch) + " instructions a step");
      ExpectSameOutcome(RunFresh(c.source, batch), single);
    }
  }
}

TEST_F(ScriptEngineTest, ScriptErrorsNameTheScriptAndItsLine) {
  RunProgram("line 42\nadd\nend");
  ASSERT_FALSE(messages_.empty());
  EXPECT_EQ(messages_[0], "test.mes(42)\nスタックが存在しません");
}

TEST_F(ScriptEngineTest, TheFirstRandomOutputIsTheStandardGenerators) {
  EXPECT_EQ(document_->engine.FirstRandom(), 3499211612u);
}

TEST_F(ScriptEngineTest, ChoiceItemsGoIntoTheCurrentSelectionGroup) {
  document_->engine.SetCurrentSelectGroup(4);
  EXPECT_EQ(RunProgram("item 3 \"はい\"\nitem 7 \"いいえ\"\npush 1\nend"), std::vector<std::string>{"i:1"});
  const std::vector<SelectItem>* items = document_->engine.GetSelectGroup(4);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].value, 3);
  EXPECT_EQ((*items)[1].value, 7);
  // Each item keeps its text's code, which the run skipped: the text and the end of the block.
  for (const SelectItem& item : *items) {
    ASSERT_GE(item.code.size(), 2u);
    EXPECT_EQ(item.code.front(), ToByte(Opcode::kText));
    EXPECT_EQ(item.code.back(), ToByte(Opcode::kEnd));
  }
  // kText, two characters in the one-byte text code, their 0, kEnd.
  EXPECT_EQ((*items)[0].code.size(), 5u);
  EXPECT_EQ(document_->runs.size(), 0u);
}

TEST_F(ScriptEngineTest, TextIsLaidOutThroughTheLayoutRegisters) {
  const struct {
    size_t n;
    int32_t value;
  } registers[] = {{30, 24},       {34, 4},        {50, 100}, {31, 30}, {35, 6},  {51, 200},
                   {33, 0xFFFFFF}, {32, 0x102030}, {29, 2},   {46, 40}, {47, 50}, {48, 600},
                   {49, 700},      {53, 3},        {36, 5},   {37, 7},  {38, 10}, {39, 12}};
  for (const auto& r : registers) SetSystemValue(r.n, r.value);
  RunProgram("text \"あい\"\nbr\nrawtext \"Ab\"\noffset\ntext \"う\"\nend\ntext \"え\"\nend");

  ASSERT_EQ(document_->runs.size(), 4u);
  const TextRun& first = document_->runs[0];
  EXPECT_EQ(first.text, platform::Sjis("あい"));
  EXPECT_EQ(first.penX, (24 - 4) / 2 + 100);
  EXPECT_EQ(first.penY, 30 - 6 + 200);
  EXPECT_EQ(first.advance, 12);
  EXPECT_EQ(first.lineHeight, 30);
  EXPECT_EQ(first.colour, 0xFFFFFFu);
  EXPECT_EQ(first.edgeColour, 0x102030u);
  EXPECT_EQ(first.style, 2u);
  EXPECT_EQ(first.frameLeft, 40);
  EXPECT_EQ(first.frameBottom, 700);
  EXPECT_EQ(first.wrapMode, 1);
  EXPECT_EQ(first.layerNumber, 3);

  // The line break took the pen to the frame's left edge, one line down.
  const TextRun& second = document_->runs[1];
  EXPECT_EQ(second.text, "Ab");
  EXPECT_EQ(second.penX, (24 - 4) / 2 + 40);
  EXPECT_EQ(second.penY, 30 - 6 + 230);

  // Inside the offset block: the registers moved by the offsets, the block's own size, and the
  // outline style bit became the block's.
  const TextRun& inner = document_->runs[2];
  EXPECT_EQ(inner.text, platform::Sjis("う"));
  EXPECT_EQ(inner.penX, 40 + 2 * 12 + 5);
  EXPECT_EQ(inner.penY, 230 + 7);
  EXPECT_EQ(inner.advance, 5);
  EXPECT_EQ(inner.lineHeight, 12);
  EXPECT_EQ(inner.style, 8u);
  EXPECT_EQ(inner.frameLeft, 45);

  // After the block the registers came back.
  const TextRun& last = document_->runs[3];
  EXPECT_EQ(last.text, platform::Sjis("え"));
  EXPECT_EQ(last.penX, (24 - 4) / 2 + 40 + 2 * 12);
  EXPECT_EQ(last.frameLeft, 40);
  EXPECT_EQ(SystemValue(50), 40 + 2 * 12 + 2 * 12);
  EXPECT_EQ(SystemValue(51), 230);
  EXPECT_EQ(document_->flags.GetStatus() & CScriptFlags::kStatusOffsetBlock, 0u);
}

std::string Repeated(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// A function takes a bounded number of arguments: a definition asking for more is a script error
// naming the bound and defines nothing, so that no call makes a frame of billions of values or
// pops millions of missing ones.
TEST_F(ScriptEngineTest, FunctionsTakeABoundedNumberOfArguments) {
  const int32_t bound = CScriptEngine::kMaxArguments;
  for (const int32_t count : {bound, bound + 1, 100000000, INT32_MAX}) {
    SCOPED_TRACE(count);
    const bool defined = count <= bound;
    // The call of a function defined finds its arguments; of one refused, nothing.
    const std::string call = defined ? Repeated("push 0\n", count) + "fcall 1\ndiscard3\n" : "fcall 1\n";
    const Outcome outcome = RunFresh(
        "func 1 " + std::to_string(count) + "\npush 7\npush 8\npush 9\nret\nendfunc\n" + call + "push 9\nend", 1);
    EXPECT_EQ(outcome.stack, std::vector<std::string>{"i:9"});
    if (defined) {
      EXPECT_TRUE(outcome.messages.empty());
    } else {
      EXPECT_EQ(outcome.messages,
                (std::vector<std::string>{
                    "test.mes(0)\n関数の引数の数 " + std::to_string(count) + " が上限 (256) を超えています",
                    "test.mes(0)\nLiblary ID:1 は登録されていない関数です",
                }));
    }
  }
}

// Offset blocks run nested in the interpreter, each a level of the thread's stack: up to the bound
// they run; the block that would pass it is a script error naming the bound, and the script ends,
// every block it was nested in giving its registers back.
TEST_F(ScriptEngineTest, RunsNestUpToABoundAndTheScriptThatPassesItEnds) {
  const int bound = CScriptEngine::kMaxNestedRuns;
  const struct {
    int blocks;
    bool ran;
  } cases[] = {{bound - 1, true}, {bound, false}, {50000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocks);
    const Outcome outcome = RunFresh("stsys 5 36\n" + Repeated("offset\n", c.blocks) + "rawtext \"x\"\n" +
                                         Repeated("end\n", c.blocks) + "push 9\nend",
                                     1);
    if (c.ran) {
      EXPECT_EQ(outcome.stack, std::vector<std::string>{"i:9"});
      EXPECT_TRUE(outcome.messages.empty());
      ASSERT_EQ(document_->runs.size(), 1u);
      EXPECT_EQ(document_->runs[0].penX, 5 * c.blocks);
    } else {
      EXPECT_TRUE(outcome.stack.empty());
      EXPECT_EQ(outcome.messages,
                std::vector<std::string>{"test.mes(0)\nスクリプトの入れ子の実行が上限 (64) を超えています"});
      EXPECT_TRUE(document_->runs.empty());
    }
    EXPECT_EQ(document_->flags.GetStatus() & CScriptFlags::kStatusOffsetBlock, 0u);
    EXPECT_EQ(SystemValue(CScriptFlags::kPenX), 0);
    EXPECT_EQ(SystemValue(CScriptFlags::kTextLeft), 0);
  }
}

// A script that pushes without end is stopped at the stack's bound, by either path of the
// interpreter: one script error naming the bound, and the script ends.
TEST_F(ScriptEngineTest, TheValueStackIsBounded) {
  // Eight pushes a turn, so that the test's step budget covers the bound one instruction a step.
  // The third fills the stack to its bound in turns counted by statements the fast path takes as
  // one, takes three values off and pushes two: the statement after them meets the bound with its
  // second push, as its instructions one by one do.
  const std::string programs[] = {
      "loop:\n" + Repeated("push 1\n", 8) + "jmp loop\n",
      "loop:\n" + Repeated("pushs \"x\"\n", 8) + "jmp loop\n",
      "loop:\n" + Repeated("push 1\n", 32) +
          "ldval 0\npush 1\nadd\npush 0\nstval\nldval 0\npush 2047\nlt\njz full\njmp loop\nfull:\n" +
          Repeated("push 1\n", 32) + "discard3\npush 1\npush 1\nldval 0\npush 1\nadd\npush 0\nstval\nend\n",
  };
  for (size_t i = 0; i < std::size(programs); ++i) {
    for (const uint64_t batch : {uint64_t{1}, uint64_t{1} << 20}) {
      SCOPED_TRACE("program " + std::to_string(i) + " batch " + std::to_string(batch));
      const Outcome outcome = RunFresh(programs[i], batch);
      EXPECT_EQ(outcome.stack.size(), CScriptEngine::kMaxStackValues);
      EXPECT_EQ(outcome.messages,
                std::vector<std::string>{"test.mes(0)\nスタックの値の数が上限 (65536) を超えています"});
    }
  }
}

TEST_F(ScriptEngineTest, OneByteTextCodeAndImplicitText) {
  // Bytes 1 and 2 are the first two hiragana; a script starting with a two-byte character is
  // text without an opcode.
  RunProgram(".byte 10 1 2 0\n.byte 0x82 0xA0 0\nend");
  ASSERT_EQ(document_->runs.size(), 2u);
  EXPECT_EQ(document_->runs[0].text, "\x82\x9F\x82\xA0");
  EXPECT_EQ(document_->runs[1].text, "\x82\xA0");
}

TEST_F(ScriptEngineTest, MeasuringCountsBytesInsteadOfDrawing) {
  document_->flags.SetStatusBits(CScriptFlags::kStatusMeasureLines);
  RunProgram("text \"あい\"\nbr\nend");
  EXPECT_TRUE(document_->runs.empty());
  const std::vector<std::string> expected = {"AddMeasuredBytes:4", "BeginMeasuredLine"};
  EXPECT_EQ(document_->calls, expected);
}

TEST_F(ScriptEngineTest, RecordedMessagesReplayTheSameText) {
  CScriptEngine& engine = document_->engine;
  engine.Init();
  engine.GetHistory()->Create(2);
  document_->flags.SetStatusBits(CScriptFlags::kStatusRecording);
  RunProgram("text \"あい\"\nbr\nrawtext \"B\"\nend");
  CHistoryEntry* entry = engine.GetHistory()->GetCurrentEntry();
  ASSERT_NE(entry, nullptr);

  // Running the recorded code block again draws the same text.
  const std::vector<uint8_t> code = entry->code;
  std::vector<uint8_t> file = {0, 0, 0, 0, 0, 0, 0, 0};
  file.insert(file.end(), code.begin(), code.end());
  RunningDocument replay;
  replay.flags.values.resize(1);
  auto script = std::make_unique<CScript>();
  script->LoadBytes(file, "replay");
  ASSERT_TRUE(replay.Run(script.get()));
  std::string original, replayed;
  for (const TextRun& run : document_->runs) original += run.text;
  for (const TextRun& run : replay.runs) replayed += run.text;
  EXPECT_EQ(replayed, original);
  EXPECT_EQ(original, platform::Sjis("あい") + "B");
}

TEST_F(ScriptEngineTest, OnlyAnOpenHistoryEntryTakesRecordedBytes) {
  CScriptEngine& engine = document_->engine;
  engine.Init();
  engine.GetHistory()->Create(2);
  document_->flags.SetStatusBits(CScriptFlags::kStatusRecording | CScriptFlags::kStatusRecordCode);
  // "push 7" is recorded while the message's entry is open; after the entry is closed, "push 8"
  // is not appended to it.
  RunProgram("text \"あ\"\npush 7\ncall 22 3\npush 8\nend");
  const CHistoryEntry* entry = engine.GetHistory()->GetCurrentEntry();
  ASSERT_NE(entry, nullptr);
  const std::vector<uint8_t>& code = entry->code;
  const std::vector<uint8_t> push7 = {50, 0, 0, 0, 7};
  const std::vector<uint8_t> push8 = {50, 0, 0, 0, 8};
  EXPECT_NE(std::search(code.begin(), code.end(), push7.begin(), push7.end()), code.end());
  EXPECT_EQ(std::search(code.begin(), code.end(), push8.begin(), push8.end()), code.end());
}

TEST(LineStartRule, KeepsClosingPunctuationOffTheStartOfALine) {
  struct Case {
    const char* name;
    uint16_t character;
    int32_t penX;
    bool flag;
    int32_t expectedX, expectedY;
    bool expectedFlag;
  };
  // Frame 10..100, characters 20 wide, lines 30 high; the pen starts at y 0.
  const Case cases[] = {
      {"inside the frame nothing happens", 0x82A0, 90, false, 90, 0, false},
      {"an ordinary character at the limit starts the next line", 0x82A0, 100, false, 10, 30, false},
      {"a closing character at the limit stays", 0x8142, 100, false, 100, 0, false},
      {"a closing character one width past the limit defers the break", 0x8142, 120, false, 120, 0, true},
      {"a deferred break moves any character down", 0x8142, 140, true, 10, 30, false},
  };
  for (const Case& c : cases) {
    int32_t x = c.penX, y = 0;
    bool flag = c.flag;
    ApplyLineStartRule(c.character, &x, &y, 20, 30, 10, 100, &flag);
    EXPECT_EQ(x, c.expectedX) << c.name;
    EXPECT_EQ(y, c.expectedY) << c.name;
    EXPECT_EQ(flag, c.expectedFlag) << c.name;
  }
}

TEST(ScriptFile, TablesAndCodeAreFoundAndDamagedFilesRefused) {
  CScript script;
  // One restore point (at 2), no choice targets, three bytes of code.
  script.LoadBytes({1, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 50, 0, 0}, "t");
  EXPECT_EQ(script.GetCodeSize(), 3u);
  EXPECT_EQ(script.ReadByte(0), 50);
  EXPECT_TRUE(script.JumpLabel(0));
  EXPECT_EQ(script.GetPos(), 2u);
  EXPECT_FALSE(script.JumpLabel(1));
  EXPECT_FALSE(script.JumpChoice(0));
  EXPECT_FALSE(script.SetPos(4));
  script.SetPos(3);
  EXPECT_EQ(script.ReadByte(1), 0);  // past the code: the end opcode
  EXPECT_EQ(script.GetPos(), 3u);

  CScript damaged;
  EXPECT_THROW(damaged.LoadBytes({5, 0, 0, 0, 0, 0, 0, 0}, "short"), CExecException);
  EXPECT_THROW(damaged.LoadBytes({0, 0, 0}, "tiny"), CExecException);
}

}  // namespace
