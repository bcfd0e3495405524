// cgpictures: writes the CG gallery's and the CG viewer's pictures, one .akb file per name the
// engine's CG table gives, into a folder.
//
//   cgpictures FOLDER [--skip NAME]...
//
// See tools/cgpictures/README.md. On an error it says what went wrong and exits with 1.
#include <cstdio>
#include <string>
#include <vector>

#include "cgpictures/cg_pictures.h"
#include "platform/file_system.h"
#include "platform/font_lookup.h"

namespace {

constexpr const char* kUsage =
    "usage: cgpictures FOLDER [--skip NAME]...\n"
    "\n"
    "  Writes every CG picture, every gallery position's thumbnail and every gallery page's\n"
    "  thumbnail of the engine's CG table into FOLDER (which must exist), each as NAME.akb.\n"
    "  --skip  leaves out the picture NAME (compared without regard to case), which the game\n"
    "          draws by hand\n";

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.empty() || args.size() % 2 == 0) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::vector<std::string> skip;
  for (size_t i = 1; i < args.size(); i += 2) {
    if (args[i] != "--skip") {
      std::fputs(kUsage, stderr);
      return 2;
    }
    skip.push_back(args[i + 1]);
  }
  std::vector<cgpictures::Picture> pictures;
  std::string error;
  const bool made = cgpictures::MakeGalleryPictures(skip, &pictures, &error);
  platform::ReleaseFontLookup();
  if (!made) {
    std::fprintf(stderr, "cgpictures: %s\n", error.c_str());
    return 1;
  }
  for (const cgpictures::Picture& picture : pictures) {
    const std::string path = args[0] + "/" + picture.name;
    // Not synced one by one: the build makes them all again when any is lost.
    if (!platform::WriteFileInPlace(path, picture.file.data(), picture.file.size(), false)) {
      std::fprintf(stderr, "cgpictures: cannot write %s (error %u)\n", path.c_str(), platform::LastFileError());
      return 1;
    }
  }
  return 0;
}
