// A click and the frames that answer it, as the click-to-frame benchmarks time it: a program waits
// at the title's picture; the benchmark clicks into the middle of its window through the X server
// (XTest: the left button pressed, held, let go) and times from the moment the release went to
// the server to the last present of the response, the background's picture shown. Each timed run
// is a new process, clicked once it has been quiet at its title (start_check.h).
//
// The plain SDL program (bench/baseline/sdl_picture.cpp) answering the click is the baseline of
// more than one benchmark: the engine's response to a click, and to the pointer's motions.
#pragma once
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include "program_run.h"
#include "sample_game.h"

namespace bench {

// The timed runs of a program's click in each round (the rounds together make ten).
constexpr int kClickRunsPerRepetition = 2;

// The sample game's pictures: the title the programs wait at, the background the click brings,
// and the figure its first scene shows over the background with its top-left corner here.
const MemberFile& TitlePicture();
const MemberFile& BackgroundPicture();
const MemberFile& FigurePicture();
constexpr int kSceneFigureX = 440;
constexpr int kSceneFigureY = 20;

struct ClickSubject {
  RunOptions options;
  size_t startPresents = 0;  // presents before the program is quiet at its title
  std::string error;         // why the program cannot be measured
};

// Checks the program once with its frames kept: the title shown whole when it waits, and the
// background at the end of the response where nothing lies over it in the sample game's scene.
ClickSubject CheckClickSubject(const RunOptions& options);

// The plain SDL program showing the title, and the background once clicked; checked at its
// first use.
const ClickSubject& CheckedBaselineClick();
// The same, the click bringing the background with the figure over it, as the sample game's
// first scene shows them.
const ClickSubject& CheckedBaselineSceneClick();

// One run of the subject in a new process: the release to the last present of the response;
// false, with *error, when the run fails.
bool TimeClick(const ClickSubject& subject, int64_t* releaseToLastNs, std::string* error);

// The timed runs, one process an iteration: the release to the last present as the iteration's
// time (UseManualTime); counters first_frame_ms (the first present after the release) and
// presents (how many the response took). A subject with an error is skipped with it.
void MeasureClicks(benchmark::State& state, const ClickSubject& subject);

}  // namespace bench
