// What an open screen costs while the player does nothing: the CPU time of the process (every
// thread) over a few seconds in the screen base's modal loop, with the real application object's
// pump and its window open, and the number of frames the loop ran meanwhile (the counter
// "frames_per_s"). Its yardstick, in the same run and on the same video driver, is a bare SDL
// program blocked in SDL_WaitEvent for as long. The counter core_percent is the share of one
// core. The video driver is SDL's choice (SDL_VIDEODRIVER; dummy when there is no display).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "frame/app_services.h"
#include "frame/event_manager.h"
#include "frame/input.h"
#include "frame/talvir_app.h"
#include "platform/window_host.h"
#include "support/comparisons.h"
#include "support/gameless_app.h"
#include "ui/select.h"

namespace {

constexpr int kIdleSeconds = 3;

double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec * 1e-6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct IdleFigures {
  double cpuSeconds = 0, wallSeconds = 0;
  uint64_t frames = 0;
};

void Report(benchmark::State& state, const IdleFigures& figures) {
  state.counters["core_percent"] = 100.0 * figures.cpuSeconds / figures.wallSeconds;
  state.counters["frames_per_s"] = static_cast<double>(figures.frames) / figures.wallSeconds;
  state.SetLabel(SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "");
}

// Ends a wait from another thread after the idle time, as a player's input would.
class LaterStop {
 public:
  explicit LaterStop(std::function<void()> wake)
      : thread_([this, wake] {
          std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
          stop_.store(true);
          wake();
        }) {}
  ~LaterStop() { thread_.join(); }
  bool Due() const { return stop_.load(); }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void BM_BareSdlWaitEvent(benchmark::State& state) {
  bench::UseDummyVideoWithoutDisplay();
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_Window* window = SDL_CreateWindow("baseline", 0, 0, 1280, 720, 0);
  IdleFigures figures;
  for (auto _ : state) {
    const double cpuBefore = ProcessCpuSeconds();
    const auto from = std::chrono::steady_clock::now();
    LaterStop stop([] {
      SDL_Event wake{};
      wake.type = SDL_USEREVENT;
      SDL_PushEvent(&wake);
    });
    SDL_Event event;
    while (!stop.Due() && SDL_WaitEvent(&event)) ++figures.frames;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    figures.cpuSeconds += ProcessCpuSeconds() - cpuBefore;
    figures.wallSeconds += wall;
    state.SetIterationTime(wall);
  }
  Report(state, figures);
  SDL_DestroyWindow(window);
  SDL_Quit();
}

// A screen that shows nothing new until it is told to end.
class IdleScreen final : public ISelect {
 public:
  IdleScreen(const ScreenContext& context, const LaterStop& stop) : ISelect(context), stop_(stop) {}
  void Update() override {
    ++frames;
    if (stop_.Due()) running_ = 0;
  }
  uint64_t frames = 0;

 private:
  const LaterStop& stop_;
};

// A document whose one step opens the idle screen and ends the program when it closes.
class ScreenDocument final : public IAppDocument {
 public:
  int Step() override {
    const double cpuBefore = ProcessCpuSeconds();
    const auto from = std::chrono::steady_clock::now();
    {
      LaterStop stop([] { platform::WakeMessageLoop(); });
      ScreenContext context;
      context.input = GetInput();
      IdleScreen screen(context, stop);
      screen.DoModal();
      figures.frames += screen.frames;
    }
    figures.wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
    figures.cpuSeconds += ProcessCpuSeconds() - cpuBefore;
    return 0;
  }
  bool TestSystemFlags(uint32_t) override { return false; }
  CEventManager* GetEventManager() override { return &events; }
  CEventManager events;
  IdleFigures figures;
};

void BM_IdleScreen(benchmark::State& state) {
  ScreenDocument* document = nullptr;
  const std::string error = bench::WithGamelessApp(
      [&document] {
        auto made = std::make_unique<ScreenDocument>();
        document = made.get();
        return made;
      },
      false,
      [&](CTalvirApp& app) {
        for (auto _ : state) {
          const double before = document->figures.wallSeconds;
          app.Run();
          state.SetIterationTime(document->figures.wallSeconds - before);
        }
        Report(state, document->figures);
      });
  if (!error.empty()) state.SkipWithError(error.c_str());
}

}  // namespace

BENCHMARK(BM_BareSdlWaitEvent)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_IdleScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  // The same goal as the title's click wait: at most 1% of a core.
  return bench::RunWithComparisons(argc, argv,
                                   {bench::EngineAtMost("BM_IdleScreen", "BM_BareSdlWaitEvent", "core_percent", 1.0)});
}
