// A record of what the program shows, for the end-to-end tests to wait on and check instead of the
// clock. With VORLENT_FRAME_RECORD naming a file, each frame the game's window presents appends a
// line to it:
//   frame <number> <milliseconds since the record opened> <width>x<height> [<probe>=<rrggbb>...]
// (the size of the picture under the menu band, the colours at the points VORLENT_FRAME_PROBES
// names: "mouth=640,318 tag=566,480", in the picture's own pixels under the band), and states
// that pixels tell poorly append theirs:
//   state <name> [<detail>]
// (a dialog shown or closed, a message waiting for the player, the text the save note's field
// took); the detail is everything after the name's space, with "\\" for a backslash and "\xhh"
// for a control character, so that it reads back exactly. Each line is flushed whole when
// written. Without the variable nothing is read, drawn back or written: the cost is one test of a
// pointer a frame.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct FrameProbe {
  std::string name;
  int32_t x = 0;
  int32_t y = 0;
};

// "name=x,y" items separated by spaces or semicolons; nullopt when an item is malformed (a test
// that names a point it cannot have must not wait in vain for its colour).
std::optional<std::vector<FrameProbe>> ParseFrameProbes(std::string_view text);

class FrameRecord {
 public:
  // Takes the stream and closes it at the end.
  FrameRecord(std::FILE* out, std::vector<FrameProbe> probes);
  ~FrameRecord();
  FrameRecord(const FrameRecord&) = delete;
  FrameRecord& operator=(const FrameRecord&) = delete;

  const std::vector<FrameProbe>& Probes() const { return probes_; }
  // One presented frame; colours holds 0xRRGGBB for each probe in order, nullopt for a probe
  // outside the picture.
  void NoteFrame(int32_t width, int32_t height, const std::vector<std::optional<uint32_t>>& colours);
  // A state the program reached; the name is one word, the detail free text (escaped as above).
  void NoteState(std::string_view name, std::string_view detail = {});
  uint64_t FramesNoted() const { return frames_; }

 private:
  void WriteLine(const std::string& line);

  std::FILE* out_;
  std::vector<FrameProbe> probes_;
  uint64_t frames_ = 0;
  std::chrono::steady_clock::time_point opened_ = std::chrono::steady_clock::now();
};

// The record the variables ask for: path names the file, probes the points (either may be null).
// Null without a path; a record that holds only an "error" line when the probes are malformed.
std::unique_ptr<FrameRecord> OpenFrameRecord(const char* path, const char* probes);

// The process's record, opened from the environment on the first call; null when none is asked.
FrameRecord* ActiveFrameRecord();
// A test's own record in place of the environment's, for the states the program notes; null puts
// the environment's back. The record must outlive its use.
void SetActiveFrameRecordForTests(FrameRecord* record);

// Notes a state in the process's record when there is one.
void NoteTestState(std::string_view name, std::string_view detail = {});

}  // namespace platform
