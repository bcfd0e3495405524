// The save and load screens opened as the player opens them: the sample game's message scene at
// its first wait, with saves the game itself made, and its message window's SAVE or LOAD button
// clicked (XTest, as click_response.h clicks). The program tells what it shows through its frame
// record (platform/frame_record.h): the states it reaches, and the colour of one point of each
// frame it presents, which the benchmark matches with the present probe's stamps frame by frame.
//
// The screen's first frame is the first present after the release in which the point on the
// first card's place has left the scene's colour: the screen's background is drawn whole from the
// first frame on and its cards fade in over it; the message window's own closing, which comes
// first, does not reach the point. The last present of the opening (the fade's end, after which
// the screen is quiet) is reported besides.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "program_run.h"

namespace bench {

// The slots the set-up saves into: the first four rows of the save screen's list.
constexpr int kSampleSaveCount = 8;

// The sample game's save folder after the message scene was saved into slots 0-7 through its
// save screen (the note box answered yes, no note typed); made once, at the first use, by one run
// of the program.
class SampleSaves {
 public:
  static const SampleSaves& Get();
  ~SampleSaves();
  SampleSaves(const SampleSaves&) = delete;
  SampleSaves& operator=(const SampleSaves&) = delete;

  // The data folder (XDG_DATA_HOME) that holds the saves; a run given it as RunOptions::dataFrom
  // starts with them.
  const std::string& dataFolder() const { return dataFolder_; }
  // The game's save folder inside it.
  std::string saveFolder() const;
  const std::string& error() const { return error_; }

 private:
  SampleSaves();

  std::string dataFolder_;
  std::string error_;
};

enum class SaveLoadButton { kSave, kLoad };

struct ScreenOpening {
  int64_t firstFrameNs = 0;  // the release to the screen's first frame
  int64_t lastFrameNs = 0;   // the release to the last present of the opening
  size_t presents = 0;       // presents after the release
};

// One run, a new process with the sample saves: the button clicked at the message scene's first
// wait; false, with *error, when the run fails or the screen does not come.
bool OpenSaveLoadScreen(SaveLoadButton button, ScreenOpening* opening, std::string* error);

}  // namespace bench
