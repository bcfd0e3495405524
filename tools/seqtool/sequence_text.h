// The text form of an expression sequence, as seqtool reads it (see its usage text): one record
// per line, a keyword for its kind and key=value words, with the layer items of a screen record
// and the file names of an E-mote record on lines of their own below it.
#pragma once
#include <string>
#include <vector>

#include "meswnd/face_voice_file.h"

namespace seqtool {

// A line that cannot be read, with its number.
struct TextError {
  size_t line;
  std::string message;
};

// The records of the text; names are converted from UTF-8 to Shift-JIS. Throws TextError.
std::vector<face_voice::Record> ParseSequenceText(const std::string& text);

}  // namespace seqtool
