#include "frame/save_file_names.h"

#include <charconv>
#include <string_view>

#include "frame/text_util.h"
#include "frame/win_app.h"

namespace {

std::string SaveFolder() {
  CWinApp* app = GetApp();
  return app ? app->GetSaveFolder() : std::string();
}

// The save folder + prefix + the number in at least three digits + suffix. Loads and saves name
// several files each, so this is plain appending rather than formatting.
std::string SaveFolderFile(std::string_view prefix, uint32_t number, std::string_view suffix = {}) {
  std::string name = SaveFolder();
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  const size_t length = static_cast<size_t>(end - digits);
  name.append(prefix).append(length < 3 ? 3 - length : 0, '0').append(digits, length).append(suffix);
  return name;
}

}  // namespace

std::string MakeFlagFileName(uint32_t number) { return SaveFolderFile("FLAG", number); }
std::string MakeOneMesFileName() { return Format("%sonemes.dat", SaveFolder().c_str()); }
std::string MakeSaveDataFileName(uint32_t number) { return SaveFolderFile("SaveData", number, ".dat"); }
std::string MakeThumbnailFileName(uint32_t number) { return SaveFolderFile("thm", number); }
std::string MakeSelectionFileName(uint32_t number) { return SaveFolderFile("sel", number); }
std::string MakeSlotLedgerFileName() { return SaveFolder() + "SlotSums.dat"; }
std::string MakeSlotCommitFileName(int which) {
  return SaveFolder() + (which == 0 ? "SlotCommitA.dat" : "SlotCommitB.dat");
}
