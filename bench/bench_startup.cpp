// The program's start: from starting the real program on the sample game until it has shown its
// first picture, and the peak memory it took on the way. The game is a copy of the sample game
// whose start script shows the background and ends, so that the program ends by itself right
// after its first frame and the whole run is timed. The baseline is a bare SDL program that
// opens a window of the same size, presents one frame and ends (bench/baseline/sdl_one_frame.cpp).
//
// Both run under SDL's dummy video and audio drivers, each run a new process; the peak resident
// memory is the child's own, from wait4.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "mesasm/assembler.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* kStartScript =
    "line 1\n"
    "call 19 0 1 10 720 1280 1\n"
    "call 19 1 1 \"background.akb\"\n"
    "call 19 10 1\n"
    "end\n";

// The copied game and the folders the program keeps its saves and its lock in; removed at exit.
class StartupGame {
 public:
  StartupGame() {
    root_ = fs::temp_directory_path() / ("vorlent_bench_startup_" + std::to_string(getpid()));
    const fs::path game = root_ / "game";
    fs::create_directories(game);
    fs::create_directories(root_ / "data");
    for (const fs::directory_entry& entry : fs::directory_iterator(VORLENT_DEMO_DIR)) {
      if (entry.is_regular_file()) fs::copy_file(entry.path(), game / entry.path().filename());
    }
    std::vector<uint8_t> mes;
    std::string error;
    if (!mesasm::Assemble(kStartScript, &mes, &error)) {
      error_ = "start script: " + error;
      return;
    }
    fs::remove(game / "script.arc");
    WriteArchive((game / "script.arc").string(), {ArchiveMember{"start.mes", mes}}, true);
    program_ = (game / "vorlent").string();
    if (!fs::exists(program_)) error_ = "no program in " VORLENT_DEMO_DIR " (build the demo target)";
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  }
  ~StartupGame() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  const std::string& program() const { return program_; }
  const std::string& error() const { return error_; }

 private:
  fs::path root_;
  std::string program_;
  std::string error_;
};

StartupGame& Game() {
  static StartupGame game;
  return game;
}

// Runs the program to its end; false with a reason when it did not start or did not end well.
bool RunToEnd(const std::string& program, double* seconds, long* peakKb, std::string* error) {
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) {
    *error = "cannot start " + program;
    return false;
  }
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) {
    *error = "lost " + program;
    return false;
  }
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  *peakKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *error = program + " ended with status " + std::to_string(status);
    return false;
  }
  return true;
}

void MeasureRuns(benchmark::State& state, const std::string& program) {
  long peakKb = 0;
  for (auto _ : state) {
    double seconds = 0;
    long runPeakKb = 0;
    std::string error;
    if (!RunToEnd(program, &seconds, &runPeakKb, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(seconds);
    peakKb = std::max(peakKb, runPeakKb);
  }
  state.counters["peak_rss_kB"] = static_cast<double>(peakKb);
}

void BM_EngineStartToFirstFrame(benchmark::State& state) {
  if (!Game().error().empty()) {
    state.SkipWithError(Game().error().c_str());
    return;
  }
  MeasureRuns(state, Game().program());
}
BENCHMARK(BM_EngineStartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BaselineSdlOneFrame(benchmark::State& state) {
  Game();  // the same environment as the engine's runs
  MeasureRuns(state, VORLENT_BENCH_BASELINE);
}
BENCHMARK(BM_BaselineSdlOneFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
