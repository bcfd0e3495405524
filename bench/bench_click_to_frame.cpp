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
// baseline. The sample game's own first scene (the background, the figure, the message window
// with three lines of text drawn, and the music started) is a run of script steps over more than
// one turn of the main loop, each turn's changes shown at its end. Its first frame shows the
// background with the figure over it; its baseline does that work too: the plain program given
// the figure as well reads and decodes both pictures on the release, makes the figure's texture,
// uploads both and blends the figure over the background where the scene places it. The goal is
// the same for the first frame the click changes; the scene's last frame, and the first frame
// against the one-picture baseline, are reported for information.
// first_frame_ms is the first present after the release, presents how many the response took.
//
// Before timing, one run of each program with its frames kept checks that the last frame of the
// response shows the background where nothing lies over it; each timed run is a new process,
// clicked once it has been quiet at its title (support/click_response.h). Presents are seen
// through the present probe (support/present_probe.cpp).
//
// The save and load screens are timed as the player opens them: the sample game's message scene,
// with eight saves the game made in its set-up run, at its first wait, the message window's SAVE
// or LOAD button clicked, to the screen's first frame (support/save_load_opening.h; the last
// present of its fade-in is shown for information). Before the screen shows, the game keeps the
// picture for a save's thumbnail and closes the message window with its animation, whose length
// the game's design sets (kScreenStepTicks runs of the animation task's interval, closing_ms);
// what the screen's first frame needs is made while the closing plays. The goal: the whole time
// from the click at most 1.2 times the closing's length plus the plain program's click to frame,
// measured in each iteration of the baseline's case.
//
// Only under an X server (`xvfb-run -a`), where all draw into a window with SDL's opengl
// renderer on Mesa's software rasteriser kept to one thread (support/program_run.h); without one
// the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "frame/app_task.h"
#include "support/click_response.h"
#include "support/comparisons.h"
#include "support/program_run.h"
#include "support/sample_game.h"
#include "support/save_load_opening.h"
#include "ui/screen_animation.h"

namespace {

constexpr int kRunsPerRepetition = bench::kClickRunsPerRepetition;
constexpr double kGoal = 1.2;
// The message window's closing before a save or load screen opens, as the game's design sets it.
constexpr int64_t kWindowClosingNs = int64_t{kScreenStepTicks} * IAppTask::kDefaultInterval * 1000000;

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

// The title's picture until a click, then the sample game's first scene as its story opens it
// (the same commands): the background, the figure, the window with three lines of text, the
// music and an effect; then a wait with nothing moving. The sample game itself opens at its
// title screen, whose lights never rest, so its own start cannot be the quiet start a click is
// timed from.
constexpr const char* kSampleScene = R"(.include "sample.inc"
    START_GAME
    MUSIC_CHANNELS 2
    VOICE_CHANNELS 3
    EFFECT_CHANNELS 5
    SPRITE_CREATE BACK width=1280 height=720 priority=0 texture=1
    SPRITE_CREATE FIGURE width=400 height=700 priority=20 texture=1
    SPRITE_CREATE TEXT width=1200 height=200 priority=30 texture=1
    SPRITE_LOAD BACK "title.akb"
    SPRITE_SHOW BACK
    WAIT_FOR_PLAYER
    SPRITE_LOAD BACK "background.akb"
    SPRITE_LOAD FIGURE "figure.akb"
    SPRITE_MOVE FIGURE x=440 y=20
    SPRITE_SHOW FIGURE
    SPRITE_MOVE TEXT x=40 y=500
    FILL_WINDOW
    TEXT_SETUP
    text "夕暮れの丘に、ひとりの旅人が立っている。"
    br
    text "「ようやく着いた……。ここがヴォルレントの町か」"
    br
    text "（エンターキーかクリックで続きます）"
    SHOW_MESSAGE
    MUSIC_PLAY 0 "bgm01.wav"
    EFFECT_PLAY 0 "se01.wav"
    WAIT_FOR_PLAYER
    end
)";

enum class Program { kEngine, kSampleScene, kBaseline, kBaselineScene };

const bench::ScriptedGame& PictureChangeGame() {
  static const bench::ScriptedGame game(kPictureChange);
  return game;
}

const bench::ScriptedGame& SampleSceneGame() {
  static const bench::ScriptedGame game(kSampleScene, true);
  return game;
}

const bench::ClickSubject& Checked(Program program) {
  if (program == Program::kBaseline) return bench::CheckedBaselineClick();
  if (program == Program::kBaselineScene) return bench::CheckedBaselineSceneClick();
  static std::map<Program, bench::ClickSubject> subjects;
  const auto found = subjects.find(program);
  if (found != subjects.end()) return found->second;
  bench::ClickSubject subject;
  const bench::ScriptedGame& game = program == Program::kEngine ? PictureChangeGame() : SampleSceneGame();
  if (!game.error().empty()) {
    subject.error = game.error();
  } else {
    subject = bench::CheckClickSubject(bench::RunOptions{game.program(), {}, {}});
  }
  return subjects.emplace(program, std::move(subject)).first->second;
}

void MeasureClick(benchmark::State& state, Program program) {
  if (!bench::OnXServer()) {
    state.SkipWithError("needs an X server: run under xvfb-run -a (package xvfb)");
    return;
  }
  bench::MeasureClicks(state, Checked(program));
}

void BM_EngineClickToFrame(benchmark::State& state) { MeasureClick(state, Program::kEngine); }
void BM_SampleSceneClickToFrame(benchmark::State& state) { MeasureClick(state, Program::kSampleScene); }
void BM_BaselineClickToFrame(benchmark::State& state) { MeasureClick(state, Program::kBaseline); }
void BM_BaselineSceneClickToFrame(benchmark::State& state) { MeasureClick(state, Program::kBaselineScene); }

// --- The save and load screens -------------------------------------------------------------------

void MeasureOpening(benchmark::State& state, bench::SaveLoadButton button) {
  if (!bench::OnXServer()) {
    state.SkipWithError("needs an X server: run under xvfb-run -a (package xvfb)");
    return;
  }
  double lastMs = 0;
  size_t presents = 0;
  for (auto _ : state) {
    bench::ScreenOpening opening;
    std::string error;
    if (!bench::OpenSaveLoadScreen(button, &opening, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(static_cast<double>(opening.firstFrameNs) * 1e-9);
    lastMs += static_cast<double>(opening.lastFrameNs) * 1e-6;
    presents += opening.presents;
  }
  state.counters["closing_ms"] = static_cast<double>(kWindowClosingNs) * 1e-6;
  state.counters["last_frame_ms"] = benchmark::Counter(lastMs, benchmark::Counter::kAvgIterations);
  state.counters["presents"] = benchmark::Counter(static_cast<double>(presents), benchmark::Counter::kAvgIterations);
  state.SetLabel(bench::DisplayLabel());
}

// What the player would wait at best: the message window's closing, whose length the game's
// design sets, then the plain program's click to frame, measured in each iteration.
void BM_BaselineClickAfterClosing(benchmark::State& state) {
  if (!bench::OnXServer()) {
    state.SkipWithError("needs an X server: run under xvfb-run -a (package xvfb)");
    return;
  }
  for (auto _ : state) {
    int64_t clickNs = 0;
    std::string error;
    if (!bench::TimeClick(bench::CheckedBaselineClick(), &clickNs, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(static_cast<double>(kWindowClosingNs + clickNs) * 1e-9);
  }
  state.counters["closing_ms"] = static_cast<double>(kWindowClosingNs) * 1e-6;
  state.SetLabel(bench::DisplayLabel());
}

void BM_LoadScreenClickToFrame(benchmark::State& state) { MeasureOpening(state, bench::SaveLoadButton::kLoad); }
void BM_SaveScreenClickToFrame(benchmark::State& state) { MeasureOpening(state, bench::SaveLoadButton::kSave); }

BENCHMARK(BM_EngineClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleSceneClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineSceneClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadScreenClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveScreenClickToFrame)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineClickAfterClosing)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(
      argc, argv,
      {bench::RatioAtMost("BM_EngineClickToFrame", "BM_BaselineClickToFrame", kGoal),
       bench::ForInformation("BM_EngineClickToFrame", "BM_BaselineClickToFrame", "first_frame_ms"),
       bench::ForInformation("BM_EngineClickToFrame", "BM_BaselineClickToFrame", "presents"),
       bench::RatioAtMost("BM_SampleSceneClickToFrame", "BM_BaselineSceneClickToFrame", kGoal, "first_frame_ms"),
       bench::ForInformation("BM_SampleSceneClickToFrame", "BM_BaselineSceneClickToFrame"),
       bench::ForInformation("BM_SampleSceneClickToFrame", "BM_BaselineSceneClickToFrame", "presents"),
       bench::ForInformation("BM_SampleSceneClickToFrame", "BM_BaselineClickToFrame", "first_frame_ms"),
       bench::RatioAtMost("BM_LoadScreenClickToFrame", "BM_BaselineClickAfterClosing", kGoal),
       bench::RatioAtMost("BM_SaveScreenClickToFrame", "BM_BaselineClickAfterClosing", kGoal)});
}
