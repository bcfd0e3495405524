// What a program costs while the player reads: the CPU time of the sample game's program over a
// few seconds in each round at its first click wait (a start script of the benchmark's own shows the title's picture
// and waits for the player to decide), every thread counted, against the plain SDL program
// (bench/baseline/sdl_picture.cpp) showing the same title picture and blocked in SDL_WaitEvent. The counter
// core_percent is the share of one core; the goal is at most 1% for the engine. Context switches and presents per
// second during the window are reported beside it.
//
// Against the same baseline, the sample game itself where the player rests while something moves:
// at its title screen (the lights and the slide show), at the first page of its message scene (the
// click prompt) and at the wait of its animated-character scene; goals at most 25%, 6% and 12% of
// a core, with the frames presented per second beside them.
//
// One untimed run of each program first checks that it is quiet at a frame showing the title
// (support/start_check.h). Without DISPLAY both run on SDL's dummy video driver; under
// `xvfb-run -a` in a window with SDL's opengl renderer (support/program_run.h).
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/comparisons.h"
#include "support/program_run.h"
#include "support/sample_game.h"
#include "support/start_check.h"

namespace {

// Each round watches every program this long; every run waits for its program to settle, so the
// program runs fewer rounds than most.
constexpr int kIdleSeconds = 3;
constexpr int kRounds = 3;
constexpr double kGoalCorePercent = 1.0;
// The sample game at rest with something moving: its title (lights and slide show), the message
// wait of its message scene (the click prompt) and the wait of its animated-character scene.
constexpr int kSampleSettleMs = 5000;
constexpr double kGoalTitleCorePercent = 25.0;
constexpr double kGoalMessageWaitCorePercent = 6.0;
constexpr double kGoalCharacterSceneCorePercent = 12.0;

// A program started with `options` is watched once it has made `presents` presents, then gone
// quiet for quietMs, then been left alone for settleMs.
struct IdleStart {
  bench::RunOptions options;
  size_t presents = 1;
  int quietMs = 0;
  int settleMs = 0;
};

void WatchIdle(benchmark::State& state, const IdleStart& start) {
  double cpuSeconds = 0, wallSeconds = 0;
  int64_t switches = 0;
  size_t presents = 0;
  for (auto _ : state) {
    bench::ProgramRun run(start.options);
    if (!run.WaitUntilQuiet(start.presents, start.quietMs, bench::kStartLimitMs)) {
      state.SkipWithError(run.error().c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(start.settleMs));
    const bench::WatchedFigures watched = bench::Watch(run, kIdleSeconds);
    presents += watched.presents;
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
  state.counters["frames_per_s"] = static_cast<double>(presents) / wallSeconds;
  state.SetLabel(bench::DisplayLabel());
}

// The engine with the benchmark's start script, or the baseline: each quiet at the title's picture.
void MeasureIdle(benchmark::State& state, bool engine) {
  const bench::TitleStart& subject = bench::CheckedTitleStart(engine);
  if (!subject.sequence.error.empty()) {
    state.SkipWithError(subject.sequence.error.c_str());
    return;
  }
  WatchIdle(state, IdleStart{subject.options, subject.sequence.presents, bench::kQuietMs, 0});
}

// The sample game itself where the player rests with something moving: started with `arguments`
// and left to settle (its first picture, then the title's items bouncing in or the first page's
// voice played) before it is watched. Such a program never goes quiet: each frame its animation
// asks for is presented, and frames_per_s says how many there were.
void MeasureSampleIdle(benchmark::State& state, const std::vector<std::string>& arguments) {
  WatchIdle(state, IdleStart{bench::RunOptions{bench::DemoProgram(), arguments, {}}, 1, 0, kSampleSettleMs});
}

void BM_EngineIdle(benchmark::State& state) { MeasureIdle(state, true); }
void BM_BaselineIdle(benchmark::State& state) { MeasureIdle(state, false); }
void BM_TitleScreenIdle(benchmark::State& state) { MeasureSampleIdle(state, {}); }
void BM_MessageWaitIdle(benchmark::State& state) {
  MeasureSampleIdle(state, {"--scene", "message_scene.mes:message_scene"});
}
void BM_CharacterSceneIdle(benchmark::State& state) {
  MeasureSampleIdle(state, {"--scene", "emote_scene.mes:emote_scene"});
}

BENCHMARK(BM_EngineIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TitleScreenIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MessageWaitIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_CharacterSceneIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_BaselineIdle)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(
      argc, argv,
      {bench::EngineAtMost("BM_EngineIdle", "BM_BaselineIdle", "core_percent", kGoalCorePercent),
       bench::ForInformation("BM_EngineIdle", "BM_BaselineIdle", "switches_per_s"),
       bench::EngineAtMost("BM_TitleScreenIdle", "BM_BaselineIdle", "core_percent", kGoalTitleCorePercent),
       bench::EngineAtMost("BM_MessageWaitIdle", "BM_BaselineIdle", "core_percent", kGoalMessageWaitCorePercent),
       bench::EngineAtMost("BM_CharacterSceneIdle", "BM_BaselineIdle", "core_percent",
                           kGoalCharacterSceneCorePercent)},
      kRounds);
}
