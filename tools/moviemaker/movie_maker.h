// Test movies: MPEG-1 system streams (MPEG-1 video and MPEG audio layer II) at exactly 30
// frames per second, each frame carrying its number in its pixels (frame_code.h) and a tone as
// the sound; optionally behind a "VSD1" header.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace moviemaker {

struct MovieSpec {
  int width = 160;
  int height = 120;
  int frames = 30;
  double toneHertz = 440;  // 0: no sound stream
  int keyFrameInterval = 15;
  bool vsd1 = false;       // a "VSD1" header of headerLength bytes before the stream
  uint32_t headerLength = 0;
  bool scenery = false;    // a drifting coloured scene, the frame code kept in a strip along the bottom
  bool coded = true;       // false: the scene fills the whole picture, with no frame code (a movie
                           // for a player to watch)
};

// The movie member's bytes; empty with the reason in *error when the libraries refuse.
std::vector<uint8_t> MakeMovie(const MovieSpec& spec, std::string* error);

// Writes the bytes to a file; false when it cannot be written.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace moviemaker
