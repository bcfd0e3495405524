// cgpictures: writes the CG gallery's and the CG viewer's pictures, one .akb file per name the
// engine's CG table gives, into a folder.
//
//   cgpictures FOLDER [--sheets DIR] [--skip NAME]...
//
// See tools/cgpictures/README.md. On an error it says what went wrong and exits with 1.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cgpictures/cg_pictures.h"
#include "platform/file_system.h"
#include "platform/font_lookup.h"

namespace {

constexpr const char* kUsage =
    "usage: cgpictures FOLDER [--sheets DIR] [--skip NAME]...\n"
    "\n"
    "  Writes every CG picture, every gallery position's thumbnail and every gallery page's\n"
    "  thumbnail of the engine's CG table into FOLDER (which must exist), each as NAME.akb.\n"
    "  --sheets  the folder of sheet recipes (NAME.sheet): the characters the scenes place and\n"
    "            the hand-drawn CGs whose thumbnails are shrunk from them\n"
    "  --skip  leaves out the picture NAME (compared without regard to case), which the game\n"
    "          draws by hand\n";

// Every NAME.sheet of the folder by its stem in upper case.
bool ReadSheets(const std::string& folder, std::map<std::string, std::string>* sheets) {
  std::error_code failure;
  for (const auto& entry : std::filesystem::directory_iterator(folder, failure)) {
    if (entry.path().extension() != ".sheet") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in) {
      std::fprintf(stderr, "cgpictures: cannot read %s\n", entry.path().c_str());
      return false;
    }
    std::string stem = entry.path().stem().string();
    for (char& c : stem) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    (*sheets)[stem] = text.str();
  }
  if (failure) {
    std::fprintf(stderr, "cgpictures: cannot list %s (%s)\n", folder.c_str(), failure.message().c_str());
    return false;
  }
  return true;
}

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
  std::map<std::string, std::string> sheets;
  for (size_t i = 1; i < args.size(); i += 2) {
    if (args[i] == "--sheets") {
      if (!ReadSheets(args[i + 1], &sheets)) return 1;
      continue;
    }
    if (args[i] != "--skip") {
      std::fputs(kUsage, stderr);
      return 2;
    }
    skip.push_back(args[i + 1]);
  }
  std::vector<cgpictures::Picture> pictures;
  std::string error;
  const bool made = cgpictures::MakeGalleryPictures(skip, sheets, &pictures, &error);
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
