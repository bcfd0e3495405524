// emotemaker: writes a character data file of the animated-character stand-in from a text that
// names PNG pictures and lays out the poses and faces (README.md).
//
//   emotemaker DESCRIPTION.txt OUT
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "emotemaker/emote_description.h"
#include "platform/emote_data.h"
#include "platform/file_system.h"

namespace {

constexpr const char* kUsage =
    "usage: emotemaker DESCRIPTION.txt OUT\n"
    "\n"
    "  writes the character data file OUT from the description; picture files are found beside\n"
    "  the description. The character viewer looks for t{a|b}NN_h0007.psb and t{a|b}NN_h0813.psb.\n";

// Gives the pixels and size of a PNG file; x and y are left for the description reader to set.
// Failures are thrown as std::runtime_error, the type a PictureSource has to use for its message
// to reach the user with a line number.
platform::EmotePicture ReadPng(const std::string& path) {
  png_image png;
  // libpng's simplified interface needs the structure zeroed and its version set before reading
  // begins.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) throw std::runtime_error(path + ": " + png.message);
  // Only the header has been read here, so an oversized picture is turned away before memory for
  // its pixels is reserved. The read is still open and has to be freed before throwing.
  if (png.width < 1 || png.height < 1 || png.width > platform::kEmoteMaxSide || png.height > platform::kEmoteMaxSide) {
    png_image_free(&png);
    throw std::runtime_error(path + ": a picture is 1 to " + std::to_string(platform::kEmoteMaxSide) +
                             " pixels each way");
  }
  // Has to be set before PNG_IMAGE_SIZE, which depends on it. libpng converts whatever the file
  // holds to 8-bit B, G, R, A, the channel order LayOver works in.
  png.format = PNG_FORMAT_BGRA;
  platform::EmotePicture picture;
  picture.width = png.width;
  picture.height = png.height;
  picture.pixels.resize(PNG_IMAGE_SIZE(png));
  // A row stride of 0 means rows without gaps, as the pixel vector is sized. No background colour
  // is needed because the format keeps alpha.
  if (!png_image_finish_read(&png, nullptr, picture.pixels.data(), 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error(path + ": " + message);
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  // Help has to be tested before the argument count, which would refuse a single argument. Exit
  // codes are 0 for success or help, 2 for wrong usage and 1 for a failed run.
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 3) {
    std::fprintf(stderr, "emotemaker: expected two arguments\n\n%s", kUsage);
    return 2;
  }
  const std::string descriptionPath = argv[1];
  std::ifstream in(descriptionPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "emotemaker: cannot open %s\n", descriptionPath.c_str());
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::filesystem::path folder = std::filesystem::path(descriptionPath).parent_path();
  platform::EmoteData data;
  std::string error;
  // Relative names are resolved against the description's folder, not the current one: "a/b.txt"
  // naming "head.png" reads "a/head.png". An absolute name replaces the folder.
  const auto pictures = [&](const std::string& file) { return ReadPng((folder / file).string()); };
  if (!emotemaker::ReadEmoteDescription(text, pictures, &data, &error)) {
    std::fprintf(stderr, "emotemaker: %s: %s\n", descriptionPath.c_str(), error.c_str());
    return 1;
  }
  const std::vector<uint8_t> image = platform::EncodeEmoteData(data);
  if (!platform::WriteFileDurably(argv[2], image.data(), image.size())) {
    std::fprintf(stderr, "emotemaker: cannot write %s (error %u)\n", argv[2],
                 static_cast<unsigned>(platform::LastFileError()));
    return 1;
  }
  return 0;
}
