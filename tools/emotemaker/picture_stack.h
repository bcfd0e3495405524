// Pictures laid over one another into one: a character's body drawn from parts that several
// characters share (legs, head) and parts of its own (a coat), kept as a single picture so that
// the engine draws its soft edges as one picture's.
#pragma once
#include <optional>
#include <vector>

#include "platform/emote_data.h"

namespace emotemaker {

// The parts, each at its own place on the canvas, laid over one another in order (each over
// those before it, blended by its alpha) into one picture covering them all, placed at their
// common top-left corner; pixels no part covers are transparent. None when there are none, when
// a part's pixels do not fill its size, or when the parts span more than a picture may
// (kEmoteMaxSide either way).
std::optional<platform::EmotePicture> LayOver(const std::vector<platform::EmotePicture>& parts);

}  // namespace emotemaker
