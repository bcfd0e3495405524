// From a motion of the pointer to the frame that shows where it now points, on the picture the
// exploration screen explores: a game of its own shows the sample game's study (room01.akb) and
// runs the exploration screen on its area map (room01.map). Once the program is quiet, the
// benchmark moves the pointer through the X server (XTest) over 100 points of the picture that
// alternate between places that light up (the areas with a highlight layer) and places with no
// area, so that each motion changes what is lit; for each motion it times from the moment the
// motion went to the server to the last present before the program is quiet again: the frame
// that shows the change, whole (a frame shown a changed part at a time is presented part by
// part). The iteration's time is the mean over its motions; presents_per_motion and slowest_ms
// (the slowest motion) go beside it.
//
// The baseline is the one of the click-to-frame benchmark (support/click_response.h), measured in
// the same run: the plain SDL program answering a click by reading, decoding and showing the next
// picture. The goal: a motion's frame at most 1.2 times the baseline's click-to-frame time.
//
// Before timing, one run with its frames kept checks that the program is quiet once the screen
// is open and shows the picture alone where the points lie, that the frame after a motion onto an
// area shows the area lighter than the picture (its highlight) and the rest as it is, and that
// the frame after a motion off it shows the picture alone again. Every run starts with the
// pointer in the screen's corner, outside the program's window.
//
// Only under an X server (`xvfb-run -a`), like the click-to-frame benchmark; without one the
// benchmark is skipped.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/investigation_area_select.h"
#include "support/click_response.h"
#include "support/comparisons.h"
#include "support/pictures.h"
#include "support/program_run.h"
#include "support/sample_game.h"
#include "support/start_check.h"
#include "support/x11_client.h"

namespace {

constexpr int kRunsPerRepetition = 1;  // of kMotions motions, in each round
constexpr double kGoal = 1.2;
constexpr int kMotions = 100;
// The motions of the run with its frames kept: two onto an area, two off it.
constexpr int kCheckedMotions = 4;
// A motion's frame has come once nothing more is presented for this long.
constexpr int kMotionQuietMs = 100;

constexpr int32_t kPictureWidth = investigation_frame::kScreenWidth;
constexpr int32_t kPictureHeight = investigation_frame::kScreenHeight;
using area_select::kNoArea;
// The band of the picture the points lie in: below the screen's name plate at the top right and
// above its back button and the rows along the bottom, where nothing of the screen covers it.
constexpr bench::Area kOpenBand{0, 140, kPictureWidth, 500};
// The plate the screen names itself with, over the picture once the screen is open.
constexpr bench::Area kNamePlate{area_select::kTitlePlate.x, area_select::kTitlePlate.y, area_select::kTitlePlate.width,
                                 area_select::kTitlePlate.height};
// The grid the points are taken from.
constexpr int32_t kGridStep = 20;

// The study under the exploration screen, until the program is ended.
constexpr const char* kExploration = R"(.include "engine.inc"
    FLAG_RESIZE bytes=1000 words=0 raw=7600 values=80
    SPRITE_CREATE 1 width=1280 height=720 priority=10 texture=1
    SPRITE_LOAD 1 "room01.akb"
    SPRITE_SHOW 1
    GAME_AREA_SELECT "room01.map" 0
    end
)";

struct Point {
  int32_t x = 0, y = 0;
};

const bench::MemberFile& Room() {
  static const bench::MemberFile room("room01.akb");
  return room;
}

const std::vector<uint8_t>& AreaMap(std::string* error) {
  static std::string readError;
  static const std::vector<uint8_t> map = bench::DataMember("room01.map", &readError);
  if (readError.empty() && map.size() != static_cast<size_t>(kPictureWidth) * kPictureHeight) {
    readError = "room01.map is not a map of the 1280 x 720 picture";
  }
  *error = readError;
  return map;
}

uint8_t AreaAt(const std::vector<uint8_t>& map, int32_t x, int32_t y) {
  return map[static_cast<size_t>(y) * kPictureWidth + static_cast<size_t>(x)];
}

// The areas that light up under the pointer, each with its highlight layer.
bool IsLit(uint8_t area) { return area >= 1 && area <= area_select::kHighlightLayers; }

// Points of the open band on a grid: the lit ones taken area after area, so that two lit points
// in a row are different areas where the map has more than one, each between two points with no
// area.
std::vector<Point> HoverPoints(const std::vector<uint8_t>& map) {
  std::map<uint8_t, std::vector<Point>> lit;
  std::vector<Point> empty;
  for (int32_t y = kOpenBand.y + kGridStep / 2; y < kOpenBand.y + kOpenBand.height; y += kGridStep) {
    for (int32_t x = kGridStep / 2; x < kPictureWidth; x += kGridStep) {
      const uint8_t area = AreaAt(map, x, y);
      if (IsLit(area)) lit[area].push_back({x, y});
      if (area == kNoArea) empty.push_back({x, y});
    }
  }
  std::vector<Point> points;
  if (lit.empty() || empty.empty()) return points;
  const int pairs = kMotions / 2;
  const int perArea = (pairs + static_cast<int>(lit.size()) - 1) / static_cast<int>(lit.size());
  for (int i = 0; i < pairs; ++i) {
    auto area = lit.begin();
    std::advance(area, i % static_cast<int>(lit.size()));
    const std::vector<Point>& in = area->second;
    points.push_back(in[static_cast<size_t>(i / static_cast<int>(lit.size())) * in.size() / perArea]);
    points.push_back(empty[static_cast<size_t>(i) * empty.size() / pairs]);
  }
  return points;
}

struct Subject {
  bench::RunOptions options;
  std::vector<Point> points;
  std::string error;
};

struct Motion {
  int64_t sentNs = 0;
  size_t shownAt = 0;   // the index of the last present before the program was quiet again
  size_t presents = 0;  // how many came after the motion
};

// The program's window once it is quiet at the screen, where the picture lies in it (under the
// window's menu bar) and whether the pointer, still in the corner, is off every area. The screen
// fades in without a pause, so the first quiet is the screen open (the checked run sees it).
bool WaitForScreen(bench::ProgramRun& run, unsigned long* window, int32_t* pictureTop, std::string* error) {
  if (!run.WaitUntilQuiet(1, bench::kQuietMs, bench::kStartLimitMs)) {
    *error = run.error();
    return false;
  }
  bench::XClient& x = bench::SharedXClient();
  *window = x.WindowOf(run.pid());
  int width = 0, height = 0;
  if (*window == 0 || !x.Size(*window, &width, &height)) {
    *error = "the program has no window on the X server";
    return false;
  }
  if (width < kPictureWidth || height < kPictureHeight) {
    *error = "the program's window is smaller than the picture";
    return false;
  }
  *pictureTop = height - kPictureHeight;
  std::string mapError;
  const std::vector<uint8_t>& map = AreaMap(&mapError);
  int pointerX = 0, pointerY = 0;
  if (!x.PointerIn(*window, &pointerX, &pointerY)) {
    *error = "the X server does not say where the pointer is";
    return false;
  }
  pointerY -= *pictureTop;
  const bool onPicture = pointerX >= 0 && pointerY >= 0 && pointerX < kPictureWidth && pointerY < kPictureHeight;
  if (onPicture && AreaAt(map, pointerX, pointerY) != kNoArea) {
    *error = "the pointer starts over an area of the picture";
    return false;
  }
  return true;
}

// Moves the pointer to the point and collects the presents that follow until the program is quiet.
bool MoveAndWait(bench::ProgramRun& run, unsigned long window, int32_t pictureTop, Point point, Motion* motion,
                 std::string* error) {
  const size_t before = run.presents().size();
  motion->sentNs = bench::SharedXClient().Move(window, point.x, pictureTop + point.y);
  if (!run.WaitUntilQuiet(before + 1, kMotionQuietMs, bench::kStartLimitMs)) {
    *error = "no frame after the pointer moved to (" + std::to_string(point.x) + ", " + std::to_string(point.y) +
             "): " + run.error();
    return false;
  }
  const std::vector<int64_t>& presents = run.presents();
  if (presents.back() <= motion->sentNs) {
    *error = "the program presented only before the pointer moved";
    return false;
  }
  motion->shownAt = presents.size() - 1;
  motion->presents =
      static_cast<size_t>(std::count_if(presents.begin() + static_cast<std::ptrdiff_t>(before), presents.end(),
                                        [motion](int64_t present) { return present > motion->sentNs; }));
  return true;
}

// Whether the frame shows the area lit over the picture in the open band: its pixels lighter than
// the picture's (nearly all: a pixel already white cannot be), the band's pixels of no area as
// they are.
bool ShowsLit(const bench::Picture& frame, const bench::Picture& picture, const std::vector<uint8_t>& map,
              uint8_t area) {
  const int32_t top = frame.height - picture.height;
  size_t inArea = 0, lighter = 0;
  for (int32_t y = kOpenBand.y; y < kOpenBand.y + kOpenBand.height; ++y) {
    for (int32_t x = 0; x < kPictureWidth; ++x) {
      const uint8_t here = AreaAt(map, x, y);
      const uint32_t shown = frame.At(x, top + y);
      const uint32_t alone = picture.At(x, y);
      if (here == kNoArea && ((shown ^ alone) & 0xFFFFFFu) != 0) return false;
      if (here != area) continue;
      const auto sum = [](uint32_t pixel) { return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF); };
      ++inArea;
      if (sum(shown) > sum(alone)) ++lighter;
    }
  }
  return inArea > 0 && lighter * 10 >= inArea * 9;
}

// One run with its frames kept: the picture alone at the start, then the first motions' frames.
std::string CheckHover(const Subject& subject, const std::vector<uint8_t>& map) {
  char pattern[] = "/tmp/vorlent-bench-frames-XXXXXX";
  if (!mkdtemp(pattern)) return "no temporary folder";
  bench::RunOptions options = subject.options;
  options.framesFolder = pattern;
  std::string error;
  std::vector<Motion> motions;
  size_t startShown = 0, presents = 0;
  {
    bench::SharedXClient().MoveToCorner();
    bench::ProgramRun run(options);
    unsigned long window = 0;
    int32_t top = 0;
    if (WaitForScreen(run, &window, &top, &error)) {
      startShown = run.presents().size();
      for (int i = 0; i < kCheckedMotions && error.empty(); ++i) {
        Motion motion;
        if (MoveAndWait(run, window, top, subject.points[static_cast<size_t>(i)], &motion, &error)) {
          motions.push_back(motion);
        }
      }
      presents = run.presents().size();
      if (error.empty() && !run.Stop()) error = run.error();
    }
  }
  const std::vector<bench::Picture> frames = bench::ReadFrames(pattern);
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  if (!error.empty()) return error;
  if (frames.size() < presents) return "the probe kept fewer frames than there were presents";
  const bench::Picture room = bench::DecodeAkb(Room().bytes());
  if (startShown == 0 || bench::Shows(frames[startShown - 1], room, kNamePlate)) {
    return "the program is quiet before the screen has opened over the picture";
  }
  if (!bench::Shows(frames[startShown - 1], room, kOpenBand)) {
    return "the screen does not wait showing the picture alone where the pointer goes";
  }
  for (size_t i = 0; i < motions.size(); ++i) {
    const Point point = subject.points[i];
    const uint8_t area = AreaAt(map, point.x, point.y);
    const bench::Picture& frame = frames[motions[i].shownAt];
    if (IsLit(area) && !ShowsLit(frame, room, map, area)) {
      return "the frame after the pointer moved onto area " + std::to_string(area) + " does not show it lit";
    }
    if (!IsLit(area) && !bench::Shows(frame, room, kOpenBand)) {
      return "the frame after the pointer left the areas does not show the picture alone";
    }
  }
  return {};
}

const bench::ScriptedGame& ExplorationGame() {
  static const bench::ScriptedGame game(kExploration, true);
  return game;
}

const Subject& Checked() {
  static Subject subject;
  static bool checked = false;
  if (checked) return subject;
  checked = true;
  std::string mapError;
  const std::vector<uint8_t>& map = AreaMap(&mapError);
  if (!bench::SharedXClient().error().empty()) {
    subject.error = bench::SharedXClient().error();
  } else if (!Room().error().empty() || !mapError.empty()) {
    subject.error = Room().error().empty() ? mapError : Room().error();
  } else if (!ExplorationGame().error().empty()) {
    subject.error = ExplorationGame().error();
  } else {
    subject.points = HoverPoints(map);
    if (subject.points.size() != static_cast<size_t>(kMotions)) {
      subject.error = "room01.map has no lit area or no place without one in the open band";
      return subject;
    }
    subject.options = bench::RunOptions{ExplorationGame().program(), {}, {}};
    subject.error = CheckHover(subject, map);
  }
  return subject;
}

void BM_EngineAreaHover(benchmark::State& state) {
  if (!bench::OnXServer()) {
    state.SkipWithError("needs an X server: run under xvfb-run -a (package xvfb)");
    return;
  }
  const Subject& subject = Checked();
  if (!subject.error.empty()) {
    state.SkipWithError(subject.error.c_str());
    return;
  }
  size_t motions = 0, presents = 0;
  int64_t slowestNs = 0;
  for (auto _ : state) {
    bench::SharedXClient().MoveToCorner();
    bench::ProgramRun run(subject.options);
    unsigned long window = 0;
    int32_t top = 0;
    std::string error;
    int64_t totalNs = 0;
    if (WaitForScreen(run, &window, &top, &error)) {
      for (const Point& point : subject.points) {
        Motion motion;
        if (!MoveAndWait(run, window, top, point, &motion, &error)) break;
        const int64_t took = run.presents()[motion.shownAt] - motion.sentNs;
        totalNs += took;
        slowestNs = std::max(slowestNs, took);
        presents += motion.presents;
        ++motions;
      }
    }
    if (!error.empty() || !run.Stop()) {
      state.SkipWithError((error.empty() ? run.error() : error).c_str());
      return;
    }
    state.SetIterationTime(static_cast<double>(totalNs) * 1e-9 / static_cast<double>(subject.points.size()));
  }
  state.counters["presents_per_motion"] = static_cast<double>(presents) / static_cast<double>(motions);
  state.counters["slowest_ms"] = static_cast<double>(slowestNs) * 1e-6;
  state.SetLabel(bench::DisplayLabel());
}

void BM_BaselineClickToFrame(benchmark::State& state) {
  if (!bench::OnXServer()) {
    state.SkipWithError("needs an X server: run under xvfb-run -a (package xvfb)");
    return;
  }
  bench::MeasureClicks(state, bench::CheckedBaselineClick());
}

BENCHMARK(BM_EngineAreaHover)->UseManualTime()->Iterations(kRunsPerRepetition)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineClickToFrame)
    ->UseManualTime()
    ->Iterations(bench::kClickRunsPerRepetition)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv,
                                   {bench::RatioAtMost("BM_EngineAreaHover", "BM_BaselineClickToFrame", kGoal)});
}
