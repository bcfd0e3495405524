#include "save_load_opening.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "sample_game.h"
#include "start_check.h"
#include "x11_client.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

// The sample game's save folder in its data folder: the company and title of its FileInfo.xml.
constexpr const char* kSaveFolder = "Quillory/vorlent/Save";
constexpr const char* kScene = "message_scene.mes:message_scene";
// The message scene's first page, whose wait the buttons are clicked at.
constexpr const char* kFirstPage = "100";
constexpr int kHoldMs = 50;

// Where things are in the game's picture (under the window's menu band): the message window's
// buttons, the save screen's cards (two to a row, shown card i at the list's top row 0) and the
// note box's yes.
struct GamePoint {
  int x, y;
};
constexpr GamePoint kSaveButton{613, 700};
constexpr GamePoint kLoadButton{661, 700};
constexpr GamePoint kFirstCard{300, 210};
constexpr int kCardColumnStep = 568;
constexpr int kCardRowStep = 130;
constexpr GamePoint kNoteYes{540, 400};

// The points the frame record reads in each frame: the first card's place, and the note box's
// text field; with the colours the end-to-end tests know them by.
constexpr const char* kProbes = "card=120,212 field=700,328";
constexpr uint32_t kEmptyCardShown = 0x1F222A;  // the save screen faded in, its first card empty
constexpr uint32_t kNoteBoxShown = 0x2A0E14;    // the note box faded in
constexpr int kColourTolerance = 2;

struct RecordedFrame {
  int64_t ms = 0;  // since the record opened
  std::optional<uint32_t> card, field;
};

struct Record {
  std::vector<RecordedFrame> frames;
  // The states in order, each with the number of frames noted before it.
  std::vector<std::pair<std::string, size_t>> states;
};

std::optional<uint32_t> Colour(const std::string& line, const std::string& name) {
  const size_t at = line.find(" " + name + "=");
  if (at == std::string::npos) return std::nullopt;
  return static_cast<uint32_t>(std::stoul(line.substr(at + name.size() + 2, 6), nullptr, 16));
}

Record ReadRecord(const std::string& path) {
  Record record;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind("frame ", 0) == 0) {
      std::istringstream fields(line.substr(6));
      uint64_t number = 0;
      RecordedFrame frame;
      fields >> number >> frame.ms;
      frame.card = Colour(line, "card");
      frame.field = Colour(line, "field");
      record.frames.push_back(frame);
    } else if (line.rfind("state ", 0) == 0) {
      record.states.emplace_back(line.substr(6), record.frames.size());
    }
  }
  return record;
}

bool Near(std::optional<uint32_t> colour, uint32_t expected) {
  if (!colour) return false;
  for (int shift = 0; shift < 24; shift += 8) {
    const int got = static_cast<int>((*colour >> shift) & 0xFF);
    const int want = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(got - want) > kColourTolerance) return false;
  }
  return true;
}

// A program with its frame record, in a temporary file removed with the object.
class RecordedRun {
 public:
  explicit RecordedRun(const std::string& dataFrom) {
    char pattern[] = "/tmp/vorlent-bench-record-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd >= 0) close(fd);
    path_ = pattern;
    RunSetUp setUp;
    setUp.environment = {"VORLENT_FRAME_RECORD=" + path_, std::string("VORLENT_FRAME_PROBES=") + kProbes};
    setUp.dataFrom = dataFrom;
    run_.emplace(RunOptions{DemoProgram(), {"--scene", kScene}, {}}, setUp);
  }
  ~RecordedRun() {
    run_.reset();
    std::remove(path_.c_str());
  }

  ProgramRun& run() { return *run_; }
  Record Read() const { return ReadRecord(path_); }

  // Waits until `reached` holds for the record, woken by each line the program writes to it;
  // false, with *error, when that takes longer than the start limit or the program ends.
  template <typename Test>
  bool WaitFor(Test reached, const std::string& what, std::string* error) {
    const int64_t deadline = NowNs() + int64_t{kStartLimitMs} * 1000000;
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, path_.c_str(), IN_MODIFY) < 0) {
      if (watch >= 0) close(watch);
      *error = "cannot watch the frame record";
      return false;
    }
    bool found = false;
    for (;;) {
      run_->CollectArrived();
      if (reached(Read())) {
        found = true;
        break;
      }
      const int64_t left = (deadline - NowNs()) / 1000000;
      pollfd written{watch, POLLIN, 0};
      if (left <= 0 || kill(run_->pid(), 0) != 0 || poll(&written, 1, static_cast<int>(left)) <= 0) break;
      char events[4096];
      while (read(watch, events, sizeof events) > 0) {
      }
    }
    close(watch);
    if (!found) *error = what + " did not come" + (run_->error().empty() ? "" : ": " + run_->error());
    return found;
  }

  // The message scene's first page waiting, and a frame shown since.
  bool WaitForFirstWait(std::string* error) {
    return WaitFor(
        [](const Record& record) {
          for (const auto& [state, framesBefore] : record.states) {
            if (state == std::string("message-whole ") + kFirstPage && record.frames.size() > framesBefore) return true;
          }
          return false;
        },
        "the message scene's first wait", error);
  }

  // A frame after the first `after` frames whose colour at the probe passes the test.
  template <typename Test>
  bool WaitForFrame(size_t after, Test shows, const std::string& what, std::string* error) {
    return WaitFor(
        [after, &shows](const Record& record) {
          for (size_t i = after; i < record.frames.size(); ++i) {
            if (shows(record.frames[i])) return true;
          }
          return false;
        },
        what, error);
  }

  // Clicks a point of the game's picture; the moment of the release.
  int64_t Click(GamePoint point, std::string* error) {
    XClient& x = SharedXClient();
    const unsigned long window = x.WindowOf(run_->pid());
    int width = 0, height = 0;
    if (window == 0 || !x.Size(window, &width, &height)) {
      *error = "the program has no window on the X server";
      return 0;
    }
    const int band = height - 720;
    return x.Click(window, point.x, band + point.y, kHoldMs);
  }

  // Quiet again after the newest frame (the screens present nothing while the player rests).
  bool WaitUntilQuiet(std::string* error) {
    run_->CollectArrived();
    if (run_->WaitUntilQuiet(run_->presents().size(), kQuietMs, kStartLimitMs)) return true;
    *error = run_->error();
    return false;
  }

 private:
  std::string path_;
  std::optional<ProgramRun> run_;
};

// The message scene's first wait, the save screen, and each of the first cards saved into.
std::string MakeSaves(RecordedRun& recorded) {
  std::string error;
  if (!recorded.WaitForFirstWait(&error)) return error;
  size_t frames = recorded.Read().frames.size();
  if (!recorded.Click(kSaveButton, &error)) return error;
  const auto screenShown = [](const RecordedFrame& frame) { return Near(frame.card, kEmptyCardShown); };
  if (!recorded.WaitForFrame(frames, screenShown, "the save screen", &error) || !recorded.WaitUntilQuiet(&error)) {
    return error;
  }
  for (int slot = 0; slot < kSampleSaveCount; ++slot) {
    const GamePoint card{kFirstCard.x + (slot % 2) * kCardColumnStep, kFirstCard.y + (slot / 2) * kCardRowStep};
    frames = recorded.Read().frames.size();
    if (!recorded.Click(card, &error)) return error;
    const auto boxShown = [](const RecordedFrame& frame) { return Near(frame.field, kNoteBoxShown); };
    if (!recorded.WaitForFrame(frames, boxShown, "the note box", &error)) return error;
    frames = recorded.Read().frames.size();
    if (!recorded.Click(kNoteYes, &error)) return error;
    // The box fades out, the save is made and its card drawn anew; then the screen rests.
    const auto boxGone = [](const RecordedFrame& frame) { return !Near(frame.field, kNoteBoxShown); };
    if (!recorded.WaitForFrame(frames, boxGone, "the save", &error) || !recorded.WaitUntilQuiet(&error)) return error;
  }
  return {};
}

}  // namespace

const SampleSaves& SampleSaves::Get() {
  static const SampleSaves saves;
  return saves;
}

SampleSaves::SampleSaves() {
  if (!SharedXClient().error().empty()) {
    error_ = SharedXClient().error();
    return;
  }
  char pattern[] = "/tmp/vorlent-bench-saves-XXXXXX";
  if (!mkdtemp(pattern)) {
    error_ = "no temporary folder";
    return;
  }
  dataFolder_ = pattern;
  RecordedRun recorded({});
  error_ = MakeSaves(recorded);
  if (!error_.empty()) {
    error_ = "making the saves: " + error_;
    return;
  }
  if (!recorded.run().Stop()) {
    error_ = "making the saves: " + recorded.run().error();
    return;
  }
  std::error_code failed;
  fs::copy(recorded.run().dataFolder(), dataFolder_, fs::copy_options::recursive, failed);
  if (failed) {
    error_ = "cannot keep the saves: " + failed.message();
    return;
  }
  for (int slot = 0; slot < kSampleSaveCount; ++slot) {
    char name[16];
    std::snprintf(name, sizeof name, "/thm%03d", slot + 1);
    if (!fs::exists(saveFolder() + name)) error_ = std::string("the set-up saved no ") + (name + 1);
  }
}

SampleSaves::~SampleSaves() {
  std::error_code ignored;
  if (!dataFolder_.empty()) fs::remove_all(dataFolder_, ignored);
}

std::string SampleSaves::saveFolder() const { return dataFolder_ + "/" + kSaveFolder; }

bool OpenSaveLoadScreen(SaveLoadButton button, ScreenOpening* opening, std::string* error) {
  const SampleSaves& saves = SampleSaves::Get();
  if (!saves.error().empty()) {
    *error = saves.error();
    return false;
  }
  RecordedRun recorded(saves.dataFolder());
  ProgramRun& run = recorded.run();
  if (!recorded.WaitForFirstWait(error)) return false;
  const int64_t released = recorded.Click(button == SaveLoadButton::kSave ? kSaveButton : kLoadButton, error);
  if (released == 0) return false;
  if (!run.WaitUntilQuiet(run.presents().size() + 1, kQuietMs, kStartLimitMs)) {
    *error = "no quiet screen after the click: " + run.error();
    int status = 0;
    if (waitpid(run.pid(), &status, 0) == run.pid()) *error += " (status " + std::to_string(status) + ")";
    return false;
  }
  if (!run.Stop()) {
    *error = run.error();
    return false;
  }
  const Record record = recorded.Read();
  const std::vector<int64_t>& presents = run.presents();
  if (record.frames.empty() || presents.empty()) {
    *error = "no frames recorded";
    return false;
  }
  // The record stamps a frame in milliseconds just after it is shown, the probe in nanoseconds as
  // it is shown (once for each part of a frame shown in parts): the last frame of the opening,
  // after which the screen rests, sets one clock against the other.
  const int64_t offset = presents.back() - record.frames.back().ms * 1000000;
  const auto shownAt = [offset](const RecordedFrame& frame) { return offset + frame.ms * 1000000; };
  // The colour at the point in the last frame before the release.
  size_t first = 0;
  while (first < record.frames.size() && shownAt(record.frames[first]) <= released) ++first;
  if (first == 0 || first == record.frames.size()) {
    *error = "no frames before and after the click";
    return false;
  }
  const std::optional<uint32_t> scene = record.frames[first - 1].card;
  while (first < record.frames.size() && record.frames[first].card == scene) ++first;
  if (first == record.frames.size()) {
    *error = "the screen never showed";
    return false;
  }
  for (size_t i = first; i < record.frames.size(); ++i) {
    if (record.frames[i].card == scene) {
      *error = "the screen's first frame was followed by the scene again";
      return false;
    }
  }
  // The probe's stamp of that frame: the present nearest to the record's stamp.
  const int64_t estimate = shownAt(record.frames[first]);
  int64_t firstShown = presents.front();
  for (int64_t present : presents) {
    if (std::llabs(present - estimate) < std::llabs(firstShown - estimate)) firstShown = present;
  }
  size_t afterRelease = 0;
  for (int64_t present : presents) afterRelease += present > released ? 1 : 0;
  opening->firstFrameNs = firstShown - released;
  opening->lastFrameNs = presents.back() - released;
  opening->presents = afterRelease;
  return true;
}

}  // namespace bench
