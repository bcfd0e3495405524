// One turn of the main loop with no events, with scene skip on (so no turn pauses): the message
// pump of the real application object, with its window open, and one step of a document that
// has nothing to do, in time per turn (the counter "turn"). Its yardstick, in the same run and on the same
// video driver, is a bare SDL program's turn: SDL_PollEvent until the queue is empty. The video
// driver is SDL's choice (SDL_VIDEODRIVER; dummy when there is no display). Wall-clock time:
// under X the turn waits for the display server too.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "frame/event_manager.h"
#include "frame/talvir_app.h"
#include "support/comparisons.h"
#include "support/gameless_app.h"

namespace {

constexpr int kTurnsPerRun = 10000;

// A document whose steps do nothing; the loop ends after a run's turns.
class IdleDocument final : public IAppDocument {
 public:
  int Step() override { return ++steps % kTurnsPerRun != 0 ? 1 : 0; }
  bool TestSystemFlags(uint32_t) override { return false; }
  CEventManager* GetEventManager() override { return &events; }
  CEventManager events;
  int steps = 0;
};

void ReportPerTurn(benchmark::State& state) {
  state.counters["turn"] = benchmark::Counter(
      static_cast<double>(kTurnsPerRun), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
}

void BM_BareSdlPollEventTurn(benchmark::State& state) {
  bench::UseDummyVideoWithoutDisplay();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("baseline", 0, 0, 1280, 720, 0);
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
  }
  for (auto _ : state) {
    for (int turn = 0; turn < kTurnsPerRun; ++turn) {
      while (SDL_PollEvent(&event)) benchmark::DoNotOptimize(event);
    }
  }
  ReportPerTurn(state);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

void BM_MainLoopTurnWithSceneSkip(benchmark::State& state) {
  const std::string error = bench::WithGamelessApp([] { return std::make_unique<IdleDocument>(); }, true,
                                                   [&state](CTalvirApp& app) {
                                                     app.Run();  // the window's first events
                                                     for (auto _ : state) app.Run();
                                                     ReportPerTurn(state);
                                                   });
  if (!error.empty()) state.SkipWithError(error.c_str());
}

}  // namespace

BENCHMARK(BM_BareSdlPollEventTurn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MainLoopTurnWithSceneSkip)->Unit(benchmark::kMillisecond)->UseRealTime();
int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv,
                                   {bench::ForInformation("BM_MainLoopTurnWithSceneSkip", "BM_BareSdlPollEventTurn", "turn")});
}
