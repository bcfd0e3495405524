/*
 * Starts a program, waits until it is quiet at its title, clicks the middle of its window and
 * gathers the presents that follow the release. A subject is first checked in a run that keeps its
 * frames, which establishes that the title and then the background really appear; the timed runs
 * reuse the options and the start's present count found there. The baseline subjects are static,
 * so that check happens once per process and its error, if there is one, stays with the subject.
 * Failures travel as text, an empty string meaning success.
 */
#include "click_response.h"

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pictures.h"
#include "start_check.h"
#include "x11_client.h"

namespace bench {
namespace {

// A deliberate click, long enough that no pump sees the press and the release together.
constexpr int kHoldMs = 50;
// The part of the scene that shows the background alone: in the sample game's scene, left of the
// figure and above the message window (y 500 on).
constexpr Area kBackgroundAlone{0, 0, kSceneFigureX, 500};

// Both members are in nanoseconds on one clock, as they are compared and subtracted directly.
struct Response {
  int64_t releasedNs = 0;
  std::vector<int64_t> presents;  // those after the release
};

// Starts nothing: clicks into the program's window once it is quiet at its title and collects the
// presents of the response until it is quiet again.
bool ClickAndWait(ProgramRun& run, size_t startPresents, Response* response, std::string* error) {
  // A click sent while the start's presents are still arriving would count some of them as the
  // response.
  if (!run.WaitUntilQuiet(startPresents, kQuietMs, kStartLimitMs)) {
    *error = run.error();
    return false;
  }
  XClient& x = SharedXClient();
  const unsigned long window = x.WindowOf(run.pid());
  int width = 0, height = 0;
  if (window == 0 || !x.Size(window, &width, &height)) {
    *error = "the program has no window on the X server";
    return false;
  }
  // Counted before the click, so that the second wait asks for at least one further present; the
  // program is already quiet here, and the old count would be satisfied without a response.
  const size_t before = run.presents().size();
  response->releasedNs = x.Click(window, width / 2, height / 2, kHoldMs);
  if (!run.WaitUntilQuiet(before + 1, kQuietMs, kStartLimitMs)) {
    *error = "no response to the click: " + run.error();
    return false;
  }
  // A program may draw on the press, during the 50 ms hold. Such presents come before the release
  // and are left out, so a response that ends before the release is reported as an error below.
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
std::string CheckResponse(const ClickSubject& subject) {
  // mkdtemp replaces the X's in place, so this has to be a writable array; afterwards it holds the
  // folder's real name.
  char pattern[] = "/tmp/vorlent-bench-frames-XXXXXX";
  if (!mkdtemp(pattern)) return "no temporary folder";
  RunOptions options = subject.options;
  options.framesFolder = pattern;
  std::string error;
  size_t presents = 0;
  {
    // The inner scope destroys the run before its frames are read and the folder is deleted, on
    // the failing path too.
    ProgramRun run(options);
    Response response;
    if (ClickAndWait(run, subject.startPresents, &response, &error)) {
      // Taken before Stop, so the frame examined below is the last of the response even if
      // stopping brings more.
      presents = run.presents().size();
      if (!run.Stop()) error = run.error();
    }
  }
  const std::vector<Picture> frames = ReadFrames(pattern);
  std::error_code ignored;
  // Removed ahead of the checks so that each return below leaves no folder behind; the error code
  // form keeps a failed removal from throwing.
  std::filesystem::remove_all(pattern, ignored);
  if (!error.empty()) return error;
  // Makes the index presents - 1 valid. With no error, ClickAndWait has found at least one
  // present, so the count is not zero either.
  if (frames.size() < presents) return "the probe kept fewer frames than there were presents";
  const Picture background = DecodeAkb(BackgroundPicture().bytes());
  if (!Shows(frames[presents - 1], background, kBackgroundAlone)) {
    return "the last frame of the response does not show the background";
  }
  return {};
}

}  // namespace

const MemberFile& TitlePicture() {
  static const MemberFile title("title.akb");
  return title;
}

const MemberFile& BackgroundPicture() {
  static const MemberFile background("background.akb");
  return background;
}

const MemberFile& FigurePicture() {
  static const MemberFile figure("figure.akb");
  return figure;
}

// The checks run from the cheapest precondition on: X server, picture files, start, response. The
// first failure is the one kept. The pictures are decoded only once their files are known to have
// no error, and startPresents is set before CheckResponse, which waits for that count.
ClickSubject CheckClickSubject(const RunOptions& options) {
  ClickSubject subject;
  if (!SharedXClient().error().empty()) {
    subject.error = SharedXClient().error();
  } else if (!TitlePicture().error().empty() || !BackgroundPicture().error().empty()) {
    subject.error = TitlePicture().error().empty() ? BackgroundPicture().error() : TitlePicture().error();
  } else {
    subject.options = options;
    const StartSequence start = CheckStart(subject.options, DecodeAkb(TitlePicture().bytes()));
    subject.startPresents = start.presents;
    subject.error = start.error.empty() ? CheckResponse(subject) : start.error;
  }
  return subject;
}

const ClickSubject& CheckedBaselineClick() {
  static const ClickSubject subject =
      CheckClickSubject(RunOptions{VORLENT_SDL_PICTURE, {TitlePicture().path(), BackgroundPicture().path()}, {}});
  return subject;
}

const ClickSubject& CheckedBaselineSceneClick() {
  static const ClickSubject subject = [] {
    // CheckClickSubject looks at the title's and background's errors but not the figure's, so that
    // one is tested here, before its path is handed to the program.
    if (!FigurePicture().error().empty()) return ClickSubject{{}, 0, FigurePicture().error()};
    return CheckClickSubject(RunOptions{VORLENT_SDL_PICTURE,
                                        {TitlePicture().path(), BackgroundPicture().path(), FigurePicture().path(),
                                         std::to_string(kSceneFigureX), std::to_string(kSceneFigureY)},
                                        {}});
  }();
  return subject;
}

bool TimeClick(const ClickSubject& subject, int64_t* releaseToLastNs, std::string* error) {
  if (!subject.error.empty()) {
    *error = subject.error;
    return false;
  }
  ProgramRun run(subject.options);
  Response response;
  if (!ClickAndWait(run, subject.startPresents, &response, error) || !run.Stop()) {
    // ClickAndWait fills in the error itself; it is still empty when Stop was what failed. This
    // relies on the caller passing in an empty string.
    if (error->empty()) *error = run.error();
    return false;
  }
  *releaseToLastNs = response.presents.back() - response.releasedNs;
  return true;
}

// Starting the process and waiting at the title happen inside the loop but stay out of the result,
// because the iteration's time is set by hand.
void MeasureClicks(benchmark::State& state, const ClickSubject& subject) {
  if (!subject.error.empty()) {
    state.SkipWithError(subject.error.c_str());
    return;
  }
  double firstMs = 0;
  size_t presents = 0;
  for (auto _ : state) {
    ProgramRun run(subject.options);
    Response response;
    std::string error;
    if (!ClickAndWait(run, subject.startPresents, &response, &error) || !run.Stop()) {
      state.SkipWithError((error.empty() ? run.error() : error).c_str());
      return;
    }
    // Nanoseconds to seconds, as the library expects: a last present 24,000,000 ns after the
    // release gives 0.024. The counter below is in milliseconds, hence its different factor.
    state.SetIterationTime(static_cast<double>(response.presents.back() - response.releasedNs) * 1e-9);
    firstMs += static_cast<double>(response.presents.front() - response.releasedNs) * 1e-6;
    presents += response.presents.size();
  }
  // The sums cover all iterations; kAvgIterations divides them by the iteration count when
  // reported.
  state.counters["first_frame_ms"] = benchmark::Counter(firstMs, benchmark::Counter::kAvgIterations);
  state.counters["presents"] = benchmark::Counter(static_cast<double>(presents), benchmark::Counter::kAvgIterations);
  state.SetLabel(DisplayLabel());
}

}  // namespace bench
