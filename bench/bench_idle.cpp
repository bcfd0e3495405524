// What a program costs while the player reads: the CPU time of the sample game's program over ten
// seconds at its first click wait (a start script of the benchmark's own shows the title's picture
// and waits for the player to decide), every thread counted, against the plain SDL program
// (bench/baseline/sdl_picture.cpp) showing the same title picture and blocked in SDL_WaitEvent. The counter
// core_percent is the share of one core; the goal is at most 1% for the engine. Context switches per second and any
// presents during the window are reported beside it.
//
// One untimed run of each program first checks that it is quiet at a frame showing the title
// (support/start_check.h). Without DISPLAY both run on SDL's dummy video driver; under
// `xvfb-run -a` in a window with SDL's opengl renderer (support/program_run.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/comparisons.h"
#include "support/program_run.h"
#include "support/start_check.h"

namespace {

constexpr int kIdleSeconds = 10;
constexpr double kGoalCorePercent = 1.0;

void MeasureIdle(benchmark::State& state, bool engine) {
  const bench::TitleStart& subject = bench::CheckedTitleStart(engine);
  if (!subject.sequence.error.empty()) {
    state.SkipWithError(subject.sequence.error.c_str());
    return;
  }
  double cpuSeconds = 0, wallSeconds = 0;
  int64_t switches = 0;
  size_t presentsWhileIdle = 0;
  for (auto _ : state) {
    bench::ProgramRun run(subject.options);
    if (!run.WaitUntilQuiet(subject.sequence.presents, bench::kQuietMs, bench::kStartLimitMs)) {
      state.SkipWithError(run.error().c_str());
      return;
    }
    const bench::WatchedFigures watched = bench::Watch(run, kIdleSeconds);
    presentsWhileIdle += watched.presents;
    if (!run.Stop()) {
      state.SkipWithError(run.error().c_str());
      return;
    }
    state.SetIterationTime(watched.wallSeconds);
    cpuSeconds += watched.cpuSeconds;
    wallSeconds += watched.wallSeconds;
    switches += watched.switches;
  }
  state.counters["core_percent"] = 100.0 * cpuSeconds / wallSeconds;
  state.counters["switches_per_s"] = static_cast<double>(switches) / wallSeconds;
  state.counters["presents"] = static_cast<double>(presentsWhileIdle);
  state.SetLabel(bench::DisplayLabel());
}

void BM_EngineIdle(benchmark::State& state) { MeasureIdle(state, true); }
void BM_BaselineIdle(benchmark::State& state) { MeasureIdle(state, false); }

BENCHMARK(BM_EngineIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BaselineIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(
      argc, argv,
      {bench::EngineAtMost("BM_EngineIdle", "BM_BaselineIdle", "core_percent", kGoalCorePercent),
       bench::ForInformation("BM_EngineIdle", "BM_BaselineIdle", "switches_per_s")});
}
