// From a click to the last frame of its response, as the player sees it: a program waits at its
// title; the benchmark clicks into the middle of its window through the X server (XTest: the left
// button pressed, held, let go) and times from the moment the release went to the server to the
// last present of the scene change that follows.
//
// The engine is timed on the work the baseline does: a game whose script, on the click, loads the
// background picture into the title's sprite (the sample game's program and pictures, a start
// script of its own). The baseline is the plain SDL program (bench/baseline/sdl_picture.cpp)
// showing the same title picture; on the release it reads the background's picture file, decodes
// it (the same .akb format), uploads, copies and presents. The goal: at most 1.2 times the
// baseline. For information, the sample game's own first scene is timed too: the background, the
// figure, the message window with three lines of text drawn, and the music started.
// first_frame_ms is the first present after the release, presents how many the response took.
//
// Before timing, one run of each program with its frames kept checks that the last frame of the
// response shows the background where nothing lies over it; each timed run is a new process,
// clicked once it has been quiet at its title (support/start_check.h). Presents are seen through
// the present probe (support/present_probe.cpp).
//
// Only under an X server (`xvfb-run -a`), where all draw into a window with SDL's opengl
// renderer on Mesa's software rasteriser kept to one thread (support/program_run.h); without one
// the benchmark is skipped.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/comparisons.h"
#include "support/pictures.h"
#include "support/program_run.h"
#include "support/sample_game.h"
#include "support/start_check.h"
#include "support/x11_client.h"

namespace {

constexpr int kRunsPerRepetition = 10;
constexpr double kGoal = 1.2;
// A deliberate click, long enough that no pump sees the press and the release together.
constexpr int kHoldMs = 50;
// The part of the scene that shows the background alone: in the sample game's scene, left of the
// figure (x 440 on) and above the message window (y 500 on).
constexpr bench::Area kBackgroundAlone{0, 0, 440, 500};

// The title until a click, then the background in the title's sprite.
constexpr const char* kPictureChange = R"(line 1
call 19 0 1 10 720 1280 1           ; a texture sprite of 1280 x 720 at priority 10
call 19 1 1 "title.akb"
call 19 10 1
call 26 0 0                         ; until the player clicks
call 19 11 1                        ; hidden, loaded and shown again: a change of
call 19 1 1 "background.akb"        ; what is shown asks for a frame
call 19 10 1
call 26 0 0
end
)";

enum class Program { kEngine, kSampleScene, kBaseline };

struct Subject {
  bench::RunOptions options;
  size_t startPresents = 0;  // presents before the program is quiet at its title
  std::string error;
};

const bench::MemberFile& Title() {
  static const bench::MemberFile title("title.akb");
  return title;
}

const bench::MemberFile& Background() {
  static const bench::MemberFile background("background.akb");
  return background;
}

bench::XClient& X() {
  static bench::XClient client;
  return client;
}

struct Response {
  int64_t releasedNs = 0;
  std::vector<int64_t> presents;  // those after the release
};

// Starts nothing: clicks into the program's window once it is quiet at its title and collects the
// presents of the response until it is quiet again.
bool ClickAndWait(bench::ProgramRun& run, size_t startPresents, Response* response, std::string* error) {
  if (!run.WaitUntilQuiet(startPresents, bench::kQuietMs, bench::kStartLimitMs)) {
    *error = run.error();
    return false;
  }
  const unsigned long window = X().WindowOf(run.pid());
  int width = 0, height = 0;
  if (window == 0 || !X().Size(window, &width, &height)) {
    *error = "the program has no window on the X server";
    return false;
  }
  const size_t before = run.presents().size();
  response->releasedNs = X().Click(window, width / 2, height / 2, kHoldMs);
  if (!run.WaitUntilQuiet(before + 1, bench::kQuietMs, bench::kStartLimitMs)) {
    *error = "no response to the click: " + run.error();
    return false;
  }
  for (int64_t present : run.presents()) {
    if (present > response->releasedNs) response->presents.push_back(present);
  }
  if (response->presents.empty()) {
    *error = "the program presented only before the button was let go";
    return false;
  }
  return true;
}

// One run with its frames kept: the title at the start, the background at the end of the response.
std::string CheckResponse(const Subject& subject) {
  char pattern[] = "/tmp/vorlent-bench-frames-XXXXXX";
  if (!mkdtemp(pattern)) return "no temporary folder";
  bench::RunOptions options = subject.options;
  options.framesFolder = pattern;
  std::string error;
  size_t presents = 0;
  {
    bench::ProgramRun run(options);
    Response response;
    if (ClickAndWait(run, subject.startPresents, &response, &error)) {
      presents = run.presents().size();
      if (!run.Stop()) error = run.error();
    }
  }
  const std::vector<bench::Picture> frames = bench::ReadFrames(pattern);
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  if (!error.empty()) return error;
  if (frames.size() < presents) return "the probe kept fewer frames than there were presents";
  const bench::Picture background = bench::DecodeAkb(Background().bytes());
  if (!bench::Shows(frames[presents - 1], background, kBackgroundAlone)) {
    return "the last frame of the response does not show the background";
  }
  return {};
}

const bench::ScriptedGame& PictureChangeGame() {
  static const bench::ScriptedGame game(kPictureChange);
  return game;
}

const Subject& Checked(Program program) {
  static std::map<Program, Subject> subjects;
  const auto found = subjects.find(program);
  if (found != subjects.end()) return found->second;
  Subject subject;
  if (!X().error().empty()) {
    subject.error = X().error();
  } else if (!Title().error().empty() || !Background().error().empty()) {
    subject.error = Title().error().empty() ? Background().error() : Title().error();
  } else if (program == Program::kEngine && !PictureChangeGame().error().empty()) {
    subject.error = PictureChangeGame().error();
  } else {
    switch (program) {
      case Program::kEngine:
        subject.options = bench::RunOptions{PictureChangeGame().program(), {}, {}};
        break;
      case Program::kSampleScene:
        subject.options = bench::RunOptions{bench::DemoProgram(), {}, {}};
        break;
      case Program::kBaseline:
        subject.options = bench::RunOptions{VORLENT_SDL_PICTURE, {Title().path(), Background().path()}, {}};
        break;
    }
    const bench::StartSequence start = bench::CheckStart(subject.options, bench::DecodeAkb(Title().bytes()));
    subject.startPresents = start.presents;
    subject.error = start.error.empty() ? CheckResponse(subject) : start.error;
  }
  return subjects.emplace(program, std::move(subject)).first->second;
}

void MeasureClick(benchmark::State& state, Program program) {
  if (!bench::OnXServer()) {
    state.SkipWithError("needs an X server: run under xvfb-run -a (package xvfb)");
    return;
  }
  const Subject& subject = Checked(program);
  if (!subject.error.empty()) {
    state.SkipWithError(subject.error.c_str());
    return;
  }
  double firstMs = 0;
  size_t presents = 0;
  for (auto _ : state) {
    bench::ProgramRun run(subject.options);
    Response response;
    std::string error;
    if (!ClickAndWait(run, subject.startPresents, &response, &error) || !run.Stop()) {
      state.SkipWithError((error.empty() ? run.error() : error).c_str());
      return;
    }
    state.SetIterationTime(static_cast<double>(response.presents.back() - response.releasedNs) * 1e-9);
    firstMs += static_cast<double>(response.presents.front() - response.releasedNs) * 1e-6;
    presents += response.presents.size();
  }
  state.counters["first_frame_ms"] = benchmark::Counter(firstMs, benchmark::Counter::kAvgIterations);
  state.counters["presents"] = benchmark::Counter(static_cast<double>(presents), benchmark::Counter::kAvgIterations);
  state.SetLabel(bench::DisplayLabel());
}

void BM_EngineClickToFrame(benchmark::State& state) { MeasureClick(state, Program::kEngine); }
void BM_SampleSceneClickToFrame(benchmark::State& state) { MeasureClick(state, Program::kSampleScene); }
void BM_BaselineClickToFrame(benchmark::State& state) { MeasureClick(state, Program::kBaseline); }

BENCHMARK(BM_EngineClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleSceneClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(
      argc, argv,
      {bench::RatioAtMost("BM_EngineClickToFrame", "BM_BaselineClickToFrame", kGoal),
       bench::ForInformation("BM_EngineClickToFrame", "BM_BaselineClickToFrame", "first_frame_ms"),
       bench::ForInformation("BM_EngineClickToFrame", "BM_BaselineClickToFrame", "presents"),
       bench::ForInformation("BM_SampleSceneClickToFrame", "BM_BaselineClickToFrame"),
       bench::ForInformation("BM_SampleSceneClickToFrame", "BM_BaselineClickToFrame", "presents")});
}
