/*
 * Runs a program until it rests, keeping the frames it presents, and finds the first one that
 * shows an expected picture. The title start does this for the engine or for a plain picture
 * program, and keeps each result so that later calls start nothing.
 */
#include "start_check.h"

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <vector>

#include "sample_game.h"

namespace bench {

StartSequence CheckStart(RunOptions options, const Picture& picture) {
  StartSequence sequence;
  char pattern[] = "/tmp/vorlent-bench-frames-XXXXXX";
  if (!mkdtemp(pattern)) {
    sequence.error = "no temporary folder";
    return sequence;
  }
  options.framesFolder = pattern;
  {
    // The run is destroyed at the end of this block, before its frames are read and their folder
    // removed.
    ProgramRun run(options);
    const bool quiet = run.WaitUntilQuiet(1, kQuietMs, kStartLimitMs);
    sequence.presents = run.presents().size();  // what the program does as it ends is not its start
    if (!quiet || !run.Stop()) sequence.error = run.error();
  }
  const std::vector<Picture> frames = ReadFrames(pattern);
  std::error_code ignored;
  std::filesystem::remove_all(pattern, ignored);
  if (!sequence.error.empty()) return sequence;

  const Area whole{0, 0, picture.width, picture.height};
  // Extra frames from the program's ending are allowed, but fewer than the presents would put the
  // indexing below out of range. The last counted frame must match, which also bounds the search
  // for the first match.
  if (frames.size() < sequence.presents) {
    sequence.error = "the probe kept " + std::to_string(frames.size()) + " frames of " +
                     std::to_string(sequence.presents) + " presents";
  } else if (sequence.presents == 0 || !Shows(frames[sequence.presents - 1], picture, whole)) {
    sequence.error = "the program does not show the picture when it waits";
  } else {
    while (!Shows(frames[sequence.pictureAt], picture, whole)) ++sequence.pictureAt;
  }
  return sequence;
}

namespace {

// The title's picture in a texture sprite of 1280 x 720 at priority 10, until the player clicks.
constexpr const char* kTitleWait = R"(line 1
call 19 0 1 10 720 1280 1
call 19 1 1 "title.akb"
call 19 10 1
call 26 0 0
end
)";

}  // namespace

const TitleStart& CheckedTitleStart(bool engine) {
  static const ScriptedGame game(kTitleWait);
  static const MemberFile title("title.akb");
  static std::map<bool, TitleStart> checked;
  const auto found = checked.find(engine);
  if (found != checked.end()) return found->second;
  TitleStart start;
  // A game that could not be made matters only to the engine's start.
  if (!title.error().empty() || (engine && !game.error().empty())) {
    start.sequence.error = title.error().empty() ? game.error() : title.error();
  } else {
    start.options = engine ? RunOptions{game.program(), {}, {}} : RunOptions{VORLENT_SDL_PICTURE, {title.path()}, {}};
    start.sequence = CheckStart(start.options, DecodeAkb(title.bytes()));
  }
  // References into a std::map survive later insertions, so the one returned stays valid when the
  // other start is added.
  return checked.emplace(engine, std::move(start)).first->second;
}

}  // namespace bench
