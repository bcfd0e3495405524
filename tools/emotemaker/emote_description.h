// The text a character data file of the animated-character stand-in is made from: the canvas,
// the pictures and the timelines with their layers (README.md shows a whole one).
#pragma once
#include <functional>
#include <string>

#include "platform/emote_data.h"

namespace emotemaker {

// Gives the picture of a file named in the text (width, height and pixels; the place on the
// canvas comes from the text); throws std::runtime_error when it cannot.
using PictureSource = std::function<platform::EmotePicture(const std::string& file)>;

// The data of the text, checked as the engine checks the file; false with a message naming the
// line in *error.
bool ReadEmoteDescription(const std::string& text, const PictureSource& pictures, platform::EmoteData* data,
                          std::string* error);

}  // namespace emotemaker
