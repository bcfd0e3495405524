// Window messages through the main window's whole hook chain (the view, the display switcher,
// the menu handler that brings the menu up to date first, the mouse and the keyboard), in
// nanoseconds per message over 100,000 pointer moves, against a loop that dispatches the same
// records to an empty procedure.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "frame/app_services.h"
#include "frame/event_manager.h"
#include "frame/input.h"
#include "frame/talvir_app.h"
#include "frame/view.h"
#include "platform/folders.h"
#include "support/comparisons.h"

namespace {

constexpr int kMoves = 100000;

class QuietDocument final : public IAppDocument {
 public:
  int Step() override { return 1; }
  bool TestSystemFlags(uint32_t bits) override { return (87u & bits) != 0; }
  CEventManager* GetEventManager() override { return &events; }
  CEventManager events;
};

intptr_t EmptyProcedure(WindowHandle, uint32_t, uintptr_t, intptr_t lParam) { return lParam & 0; }

void BM_DispatchThroughHookChain(benchmark::State& state) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vorlent-bench-dispatch";
  std::filesystem::create_directories(folder);
  platform::SetAppDataFolderOverride(folder.string());
  platform::SetExecutablePathOverride((folder / "vorlent").string());
  // A game description that names no archives: the chain under test reads none, and the start
  // then has nothing to report missing.
  std::ofstream(folder / "FileInfo.xml") << "<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\n"
                                            "<GameFile><XmlVersion>1</XmlVersion></GameFile>\n";
  {
    CTalvirApp app([] { return std::make_unique<QuietDocument>(); });
    app.SetCommandLine("NO_UPDATE");  // no update check over the network from a benchmark
    app.LoadSettings();
    if (app.InitInstance() != 1) {
      state.SkipWithError("start-up failed");
      return;
    }
    const WindowHandle window = FindView()->GetHandle();
    for (auto _ : state) {
      for (int i = 0; i < kMoves; ++i) {
        benchmark::DoNotOptimize(platform::SendAppMessage(window, WM_MOUSEMOVE, 0, MakeLParam(i & 1023, 300)));
      }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
  }
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_DispatchThroughHookChain)->Unit(benchmark::kMillisecond);

void BM_EmptyDispatchLoop(benchmark::State& state) {
  intptr_t (*volatile procedure)(WindowHandle, uint32_t, uintptr_t, intptr_t) = &EmptyProcedure;
  for (auto _ : state) {
    for (int i = 0; i < kMoves; ++i) {
      benchmark::DoNotOptimize(procedure(1, WM_MOUSEMOVE, 0, MakeLParam(i & 1023, 300)));
    }
  }
  state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_EmptyDispatchLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv,
                                   {bench::ForInformation("BM_DispatchThroughHookChain", "BM_EmptyDispatchLoop")});
}
