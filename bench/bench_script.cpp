// The interpreter on one task, summing 1 .. 100000, timed per sum. The headline is the path the
// program runs: the loop compiled by the script assembler, packed into the game's script archive,
// loaded by the document and run by CTalvirDoc::Step, the call the main loop makes each turn
// (10,000 instructions a step; the main loop's message pumps and its pause between frames are the
// main-loop benchmark's, not the interpreter's). It is measured against Lua 5.4 in the same
// process running the sum as a Lua programmer writes it: the idiomatic numeric `for` loop, and a
// `while` loop with locals, the closer match to the script's compare-and-jump loop. The goal: the
// document's sum at most 1.5 times Lua's `while` loop. The script machine alone (one Step per
// instruction, or unlimited batches) is reported beside them.
//
// Every side checks its sum. Each counts its own instructions (the script machine through its
// instruction count, Lua through a count hook on a first run), reported as items per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "app/register_engine.h"
#include "common/archive_writer.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "mesasm/assembler.h"
#include "platform/folders.h"
#include "platform/font_lookup.h"
#include "platform/message_box.h"
#include "script/document.h"
#include "script/save_data.h"
#include "script/script.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "support/comparisons.h"
#include "support/quiet_document.h"

namespace {

constexpr int32_t kIterations = 100000;
constexpr int64_t kSum = static_cast<int64_t>(kIterations) * (kIterations + 1) / 2;

// What the loop needs of a document: the stores; nothing else is asked.
class LoopDocument final : public QuietDocument {
 public:
  LoopDocument() { flags.values.resize(2); }
};

// value 0 = sum, value 1 = i; while i <= N: sum += i, i += 1.
const char kLoopSource[] =
    "stval 0 0\n"
    "stval 1 1\n"
    "loop:\n"
    "ldval 1\n"
    "push %d\n"
    "le\n"
    "jz done\n"
    "ldval 0\n"
    "ldval 1\n"
    "add\n"
    "push 0\n"
    "stval\n"
    "ldval 1\n"
    "push 1\n"
    "add\n"
    "push 1\n"
    "stval\n"
    "jmp loop\n"
    "done:\n"
    "end\n";

std::vector<uint8_t> AssembleLoop() {
  char source[sizeof(kLoopSource) + 16];
  std::snprintf(source, sizeof(source), kLoopSource, kIterations);
  std::vector<uint8_t> bytes;
  std::string error;
  if (!mesasm::Assemble(source, &bytes, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::abort();
  }
  return bytes;
}

// Runs the script to its end, in batches of up to `batch` instructions (1: one Step at a time,
// as the document's main loop runs a script); the number of instructions run.
int64_t RunLoop(LoopDocument& document, CScript& script, uint64_t batch) {
  script.SetPos(0);
  const uint64_t before = document.engine.GetInstructionCount();
  try {
    for (;;) document.engine.Run(&script, batch);
  } catch (const tagDOCUMENT_CODE&) {
    // the end instruction
  }
  return static_cast<int64_t>(document.engine.GetInstructionCount() - before);
}

// Argument: the batch size (1: one Step per instruction; 0: unlimited).
void BM_ScriptMachineLoop(benchmark::State& state) {
  LoopDocument document;
  CScript script;
  script.LoadBytes(AssembleLoop(), "loop.mes");
  const uint64_t batch = state.range(0) == 0 ? UINT64_MAX : static_cast<uint64_t>(state.range(0));
  int64_t instructions = 0;
  for (auto _ : state) instructions += RunLoop(document, script, batch);
  if (document.flags.values[0].integer != static_cast<int32_t>(kSum)) state.SkipWithError("wrong sum");
  state.SetItemsProcessed(instructions);
  state.counters["instructions_per_loop"] = static_cast<double>(instructions) / static_cast<double>(state.iterations());
}

// The loop as the game's start-up script, run by CTalvirDoc::Step until the program would end.
// The document draws on the software renderer off screen; no window is needed.
void BM_DocumentStepLoop(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorlent-bench-document";
  std::filesystem::create_directories(folder / "game");
  platform::SetAppDataFolderOverride((folder / "appdata").string());
  platform::SetExecutablePathOverride((folder / "game" / "vorlent").string());
  int messages = 0;
  platform::SetMessageBoxResponder([&messages](const std::string&, const std::string&, uint32_t) {
    ++messages;
    return 1;
  });
  WriteArchive((folder / "game" / "script.arc").string(), {{"start.mes", AssembleLoop()}}, true);
  WriteArchive((folder / "game" / "layer.arc").string(), {}, false);
  WriteArchive((folder / "game" / "data.arc").string(), {}, true);
  {
    CWinApp app;
    app.LoadSettings();
    messages = 0;  // the game has no game-file information, which is no matter here
    if (GetDirect3DApp()->Create() != 1) {
      state.SkipWithError("no drawing device");
      return;
    }
    CTalvirDoc document;
    document.Create();
    CScriptFlags& flags = document.GetFlags();
    flags.values.resize(2);
    CScriptEngine& engine = document.GetScriptEngine();
    int64_t instructions = 0;
    int64_t steps = 0;
    for (auto _ : state) {
      state.PauseTiming();
      document.SetMainScript(document.LoadScript("start.mes"));
      const uint64_t before = engine.GetInstructionCount();
      state.ResumeTiming();
      for (++steps; document.Step() != 0;) ++steps;
      instructions += static_cast<int64_t>(engine.GetInstructionCount() - before);
    }
    if (flags.values[0].integer != static_cast<int32_t>(kSum)) state.SkipWithError("wrong sum");
    if (messages != 0) state.SkipWithError("a script error");
    state.SetItemsProcessed(instructions);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["instructions_per_loop"] = static_cast<double>(instructions) / iterations;
    state.counters["steps_per_loop"] = static_cast<double>(steps) / iterations;
  }
  DeleteDirect3DApp();
  platform::ReleaseFontLookup();
  platform::SetMessageBoxResponder(nullptr);
  platform::SetExecutablePathOverride(std::nullopt);
  platform::SetAppDataFolderOverride(std::nullopt);
  std::filesystem::remove_all(folder);
}

const char kLuaWhileLoop[] =
    "local s, i = 0, 1\n"
    "while i <= 100000 do\n"
    "  s = s + i\n"
    "  i = i + 1\n"
    "end\n"
    "return s\n";

const char kLuaForLoop[] =
    "local s = 0\n"
    "for i = 1, 100000 do\n"
    "  s = s + i\n"
    "end\n"
    "return s\n";

int64_t g_luaInstructions = 0;
void CountInstruction(lua_State*, lua_Debug*) { ++g_luaInstructions; }

void BM_Lua(benchmark::State& state, const char* source) {
  lua_State* lua = luaL_newstate();
  luaL_openlibs(lua);
  if (luaL_loadstring(lua, source) != LUA_OK) std::abort();
  // One counted run: how many Lua instructions the loop takes.
  lua_pushvalue(lua, -1);
  g_luaInstructions = 0;
  lua_sethook(lua, CountInstruction, LUA_MASKCOUNT, 1);
  lua_call(lua, 0, 1);
  lua_sethook(lua, nullptr, 0, 0);
  lua_pop(lua, 1);
  const int64_t perRun = g_luaInstructions;

  int64_t sum = 0;
  for (auto _ : state) {
    lua_pushvalue(lua, -1);
    lua_call(lua, 0, 1);
    sum = lua_tointeger(lua, -1);
    lua_pop(lua, 1);
  }
  if (sum != kSum) state.SkipWithError("wrong sum");
  state.SetItemsProcessed(perRun * static_cast<int64_t>(state.iterations()));
  state.counters["instructions_per_loop"] = static_cast<double>(perRun);
  lua_close(lua);
}

BENCHMARK(BM_DocumentStepLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, while, kLuaWhileLoop)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, for, kLuaForLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptMachineLoop)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

constexpr double kGoal = 1.5;

}  // namespace

int main(int argc, char** argv) {
  // The parts and screens the program's entry registers: the document makes them.
  RegisterEngine();
  return bench::RunWithComparisons(argc, argv,
                                   {bench::RatioAtMost("BM_DocumentStepLoop", "BM_Lua/while", kGoal),
                                    bench::ForInformation("BM_DocumentStepLoop", "BM_Lua/for"),
                                    bench::ForInformation("BM_ScriptMachineLoop/1", "BM_Lua/while"),
                                    bench::ForInformation("BM_ScriptMachineLoop/0", "BM_Lua/while")});
}
