// A program's start as one untimed run shows it with its frames kept: how many presents it makes
// before it is quiet at its first wait, and which of them is the first to show the picture whole.
// The timed runs of the same program must present as often; they are timed to the same present.
#pragma once
#include <cstddef>
#include <string>

#include "pictures.h"
#include "program_run.h"

namespace bench {

// A program that has presented nothing for this long is taken to be waiting.
constexpr int kQuietMs = 500;
// The longest a start may take before the run is given up.
constexpr int kStartLimitMs = 30000;

struct StartSequence {
  size_t presents = 0;
  size_t pictureAt = 0;  // the first present that shows the picture, from 0
  std::string error;
};

// The picture must also be what the last frame shows: what stays on the screen at the wait.
StartSequence CheckStart(RunOptions options, const Picture& picture);

// The sample game's program with a start script of its own that shows the title's picture and
// waits for the player (engine), or the plain SDL program given the same picture file
// (bench/baseline/sdl_picture.cpp), each checked once, at its first use: both wait showing the
// picture. (The sample game itself opens at its title screen, whose light and slide show move
// all the time.) sequence.error says why a program cannot be measured.
struct TitleStart {
  RunOptions options;
  StartSequence sequence;
};
const TitleStart& CheckedTitleStart(bool engine);

}  // namespace bench
