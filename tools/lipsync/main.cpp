// lipsync: writes the lip-sync text of a voice (README.md).
//
//   lipsync VOICE OUT
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lipsync/mouth_values.h"
#include "platform/file_system.h"

int main(int argc, char** argv) {
  // The count is tested first, so argv[1] is read only when it exists. A voice whose name starts
  // with '-' has to be given with a path, such as "./-voice.wav".
  if (argc != 3 || argv[1][0] == '-') {
    std::fputs("usage: lipsync VOICE OUT\n\n"
               "  writes OUT, the mouth values of the voice VOICE (a WAVE file or an Ogg Vorbis stream): one\n"
               "  a 1/60 s, 0 (closed) to 1 (wide open), separated by ','.\n",
               argc == 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    // Only a lone --help counts as success and prints to stdout; other wrong usage goes to stderr
    // and returns 2.
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lipsync: cannot open %s\n", argv[1]);
    return 1;
  }
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lipsync::Sound sound;
  std::string error;
  if (!lipsync::DecodeSound(file, &sound, &error)) {
    std::fprintf(stderr, "lipsync: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  // The whole text is made before the output is touched, so a voice that cannot be decoded leaves
  // an existing OUT as it was.
  const std::string text = lipsync::FormatMouthValues(lipsync::MouthValues(sound));
  if (!platform::WriteFileDurably(argv[2], text.data(), text.size())) {
    std::fprintf(stderr, "lipsync: cannot write %s (error %u)\n", argv[2], static_cast<unsigned>(platform::LastFileError()));
    return 1;
  }
  return 0;
}
