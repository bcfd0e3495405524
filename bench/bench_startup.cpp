// The program's start as the player sees it: from starting the real program on the sample game
// (with a start script of the benchmark's own that shows the title's picture and waits) to the
// present of its first frame (first_present_ms) and to the first present that shows the
// title picture whole (the benchmark's time), with the peak of its resident memory once it waits
// at the title. The baseline is bench/baseline/sdl_picture.cpp given the same picture (the
// title's bytes from the game's layer archive): it opens a window of the same size, reads,
// decodes, uploads, copies and presents the picture, so its first present is the picture.
//
// Presents are seen through the present probe (support/present_probe.cpp). Before timing, one run
// of each program with its frames kept finds the first present that shows the picture pixel for
// pixel (the engine presents its empty window first) and checks that the picture stays on the
// screen; each timed run must present as often and is timed to the same present.
//
// BM_EngineMessageWait runs the sample game itself, from the start of its message scene to the
// wait for a click on the scene's first page, for the peak of its resident memory there: the
// program has then made its window, its message window, fonts, sounds and first pictures. It is
// measured against the baseline's peak at its picture.
//
// Without DISPLAY both run on SDL's dummy video driver; under `xvfb-run -a` in a window with
// SDL's opengl renderer (support/program_run.h). The goal, at most 1.2 times the baseline, is
// for the run under xvfb-run; so is the message wait's, at most 1.3 times.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "support/comparisons.h"
#include "support/program_run.h"
#include "support/sample_game.h"
#include "support/start_check.h"

namespace {

constexpr int kRunsPerRepetition = 2;  // in each round; the rounds together make ten
constexpr double kGoal = 1.2;
constexpr int kMessageWaitRuns = 1;
constexpr double kMemoryGoal = 1.3;
constexpr const char* kMessageScene = "message_scene.mes:message_scene";

void MeasureStart(benchmark::State& state, bool engine) {
  const bench::TitleStart& subject = bench::CheckedTitleStart(engine);
  if (!subject.sequence.error.empty()) {
    state.SkipWithError(subject.sequence.error.c_str());
    return;
  }
  double firstPresentMs = 0;
  int64_t peakKb = 0;
  for (auto _ : state) {
    bench::ProgramRun run(subject.options);
    if (!run.WaitUntilQuiet(subject.sequence.presents, bench::kQuietMs, bench::kStartLimitMs)) {
      state.SkipWithError(run.error().c_str());
      return;
    }
    const std::vector<int64_t>& presents = run.presents();
    if (presents.size() != subject.sequence.presents) {
      const std::string error = "this run presented " + std::to_string(presents.size()) + " times, the checked run " +
                                std::to_string(subject.sequence.presents);
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(static_cast<double>(presents[subject.sequence.pictureAt] - run.startNs()) * 1e-9);
    firstPresentMs += static_cast<double>(presents.front() - run.startNs()) * 1e-6;
    peakKb = std::max(peakKb, run.PeakResidentKb());
    if (!run.Stop()) {
      state.SkipWithError(run.error().c_str());
      return;
    }
  }
  state.counters["first_present_ms"] = benchmark::Counter(firstPresentMs, benchmark::Counter::kAvgIterations);
  state.counters["presents"] = static_cast<double>(subject.sequence.presents);
  state.counters["peak_rss_kB"] = static_cast<double>(peakKb);
  state.SetLabel(bench::DisplayLabel());
}

// The wait's cursor moves all the time, so the program never stops presenting there: the run
// has reached its wait once it has presented and the peak of its memory has not grown for
// kSettledChecks checks kQuietMs apart. -1 when that takes longer than kStartLimitMs or the
// program ends.
constexpr int kSettledChecks = 4;
int64_t SettledPeakKb(bench::ProgramRun& run) {
  int64_t peakKb = 0;
  int unchanged = 0;
  for (int waitedMs = 0; waitedMs < bench::kStartLimitMs; waitedMs += bench::kQuietMs) {
    std::this_thread::sleep_for(std::chrono::milliseconds(bench::kQuietMs));
    run.CollectArrived();
    const int64_t nowKb = run.PeakResidentKb();
    if (nowKb <= 0 || !run.error().empty()) return -1;  // the program has ended
    unchanged = nowKb == peakKb && !run.presents().empty() ? unchanged + 1 : 0;
    peakKb = nowKb;
    if (unchanged == kSettledChecks) return peakKb;
  }
  return -1;
}

void BM_EngineMessageWait(benchmark::State& state) {
  const bench::RunOptions options{bench::DemoProgram(), {"--scene", kMessageScene}, {}};
  int64_t peakKb = 0;
  for (auto _ : state) {
    bench::ProgramRun run(options);
    const int64_t runPeakKb = SettledPeakKb(run);
    if (runPeakKb < 0) {
      state.SkipWithError(run.error().empty() ? "the peak memory did not settle" : run.error().c_str());
      return;
    }
    peakKb = std::max(peakKb, runPeakKb);
    if (!run.Stop()) {
      state.SkipWithError(run.error().c_str());
      return;
    }
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peakKb);
  state.SetLabel(bench::DisplayLabel());
}

void BM_EngineStart(benchmark::State& state) { MeasureStart(state, true); }
void BM_BaselineStart(benchmark::State& state) { MeasureStart(state, false); }

BENCHMARK(BM_EngineStart)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineStart)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineMessageWait)->Iterations(kMessageWaitRuns)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  using bench::ForInformation;
  using bench::RatioAtMost;
  const bool x = bench::OnXServer();
  return bench::RunWithComparisons(
      argc, argv,
      {x ? RatioAtMost("BM_EngineStart", "BM_BaselineStart", kGoal)
         : ForInformation("BM_EngineStart", "BM_BaselineStart"),
       x ? RatioAtMost("BM_EngineStart", "BM_BaselineStart", kGoal, "first_present_ms")
         : ForInformation("BM_EngineStart", "BM_BaselineStart", "first_present_ms"),
       ForInformation("BM_EngineStart", "BM_BaselineStart", "peak_rss_kB"),
       x ? RatioAtMost("BM_EngineMessageWait", "BM_BaselineStart", kMemoryGoal, "peak_rss_kB")
         : ForInformation("BM_EngineMessageWait", "BM_BaselineStart", "peak_rss_kB")});
}
