// What the stage costs while the player reads: the sample game's program at a click wait with two
// standing characters and a floating spark on the screen (a start script of the benchmark's own
// sets the stage up as the sample's stage scene does), for a few seconds in each round once the
// characters have come on. Only the spark moves: its rise-and-fade cycle is the only thing that may be drawn. The
// counters: the CPU time of the whole process (every thread) as the share of one core
// (core_percent; the goal is at most 2%), and the frames it presented per second (presents_per_s).
// The yardsticks, in the same run on the same video driver: the plain SDL program
// (bench/baseline/sdl_picture.cpp) blocked in SDL_WaitEvent over the title's picture, and the
// plain SDL program that floats a spark of its own over the room at the same pace, drawing and
// showing only what changed (bench/baseline/sdl_spark.cpp): what showing such a motion costs at
// the least on the driver.
//
// Without DISPLAY both run on SDL's dummy video driver; under `xvfb-run -a` in a window with SDL's
// opengl renderer on Mesa's software rasteriser (support/program_run.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/comparisons.h"
#include "support/program_run.h"
#include "support/sample_game.h"
#include "support/start_check.h"

namespace {

constexpr int kSettleSeconds = 3;  // the characters' fade-in (20 ticks) and the first rises
// Each round watches every program this long; every run waits for its program to settle, so the
// program runs fewer rounds than most.
constexpr int kIdleSeconds = 3;
constexpr int kRounds = 3;
constexpr double kGoalCorePercent = 2.0;
// The start presents at least this many frames before it waits: the first picture and the
// characters' fade-in.
constexpr size_t kStartPresents = 2;

// The sample's layers as its first script makes them, the room, A at the left and B at the right
// faded in, and the spark floating over them; then a wait for the player that never comes.
constexpr const char* kStageWait = R"(.include "sample.inc"
    FLAG_RESIZE bytes=1000 words=0 raw=5693 values=80
    SPRITE_CREATE BACK width=1280 height=720 priority=0 texture=1
    SPRITE_SHOW BACK
    SPRITE_CREATE SCREEN_IMAGE width=1280 height=720 priority=-1 texture=0
    SPRITE_CREATE WORK width=1280 height=720 priority=-1 texture=0
    SPRITE_CREATE TRANSITION width=1280 height=720 priority=15 texture=1
    SPRITE_HIDE TRANSITION
    GAME_SCREEN_IMAGE "seq_room.akb"
    SPRITE_LOAD BACK "seq_room.akb"
    GAME_STAND_SHOW 1 "a01.akb" 100 20
    GAME_STAND_SHOW 2 "b01.akb" 100 20
    GAME_STAND_PLAY
    GAME_FLOAT_CREATE definition="spark.flt" delay=0 preset=0
    stval 3
    UI_WAIT_INPUT 0
    end
)";

enum class Program { kStage, kPicture, kSpark };

void MeasureIdle(benchmark::State& state, Program program) {
  static const bench::ScriptedGame game(kStageWait, true);
  static const bench::MemberFile room("seq_room.akb");
  const bool engine = program == Program::kStage;
  // Both the stage and the spark float: neither goes quiet.
  const bool floats = program != Program::kPicture;
  if (engine && !game.error().empty()) {
    state.SkipWithError(game.error().c_str());
    return;
  }
  if (program == Program::kSpark && !room.error().empty()) {
    state.SkipWithError(room.error().c_str());
    return;
  }
  const bench::TitleStart& baseline = bench::CheckedTitleStart(false);
  if (program == Program::kPicture && !baseline.sequence.error.empty()) {
    state.SkipWithError(baseline.sequence.error.c_str());
    return;
  }
  const bench::RunOptions options = engine                        ? bench::RunOptions{game.program(), {}, {}}
                                    : program == Program::kSpark ? bench::RunOptions{VORLENT_SDL_SPARK, {room.path()}, {}}
                                                                 : baseline.options;
  double cpuSeconds = 0, wallSeconds = 0;
  size_t presents = 0;
  for (auto _ : state) {
    bench::ProgramRun run(options);
    // The baseline goes quiet at its picture; the stage never does while the spark floats, so it
    // is given its settling time once its first frames have come.
    const size_t atLeast = floats ? kStartPresents : baseline.sequence.presents;
    if (!run.WaitUntilQuiet(atLeast, floats ? 0 : bench::kQuietMs, bench::kStartLimitMs)) {
      state.SkipWithError(run.error().c_str());
      return;
    }
    if (floats) std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
    const bench::WatchedFigures watched = bench::Watch(run, kIdleSeconds);
    presents += watched.presents;
    if (!run.Stop()) {
      state.SkipWithError(run.error().c_str());
      return;
    }
    state.SetIterationTime(watched.wallSeconds);
    cpuSeconds += watched.cpuSeconds;
    wallSeconds += watched.wallSeconds;
  }
  state.counters["core_percent"] = 100.0 * cpuSeconds / wallSeconds;
  state.counters["presents_per_s"] = static_cast<double>(presents) / wallSeconds;
  state.SetLabel(bench::DisplayLabel());
}

void BM_StageIdle(benchmark::State& state) { MeasureIdle(state, Program::kStage); }
void BM_BaselineIdle(benchmark::State& state) { MeasureIdle(state, Program::kPicture); }
void BM_BaselineSpark(benchmark::State& state) { MeasureIdle(state, Program::kSpark); }

BENCHMARK(BM_StageIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BaselineIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BaselineSpark)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(
      argc, argv,
      {bench::EngineAtMost("BM_StageIdle", "BM_BaselineIdle", "core_percent", kGoalCorePercent),
       bench::ForInformation("BM_StageIdle", "BM_BaselineIdle", "presents_per_s"),
       bench::ForInformation("BM_StageIdle", "BM_BaselineSpark", "core_percent"),
       bench::ForInformation("BM_StageIdle", "BM_BaselineSpark", "presents_per_s")},
      kRounds);
}
