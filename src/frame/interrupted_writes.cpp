#include "frame/interrupted_writes.h"

#include <mutex>
#include <set>
#include <utility>

#include "frame/file.h"
#include "frame/slot_commit.h"
#include "frame/text_util.h"
#include "frame/win_app.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {

std::mutex g_mutex;
std::set<std::string> g_sweptFolders;
std::function<bool()> g_saveFolderRepair;
bool g_repairPending = false;  // the start's repair of the save folder did not finish

std::string WithoutTrailingSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string SaveFolderHost() {
  CWinApp* app = GetApp();
  const auto folder = app ? platform::HostPath(app->GetSaveFolder()) : std::nullopt;
  return folder ? WithoutTrailingSlash(*folder) : std::string();
}

// True the first time a folder is named in this run.
bool FirstTime(const std::string& folder) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_sweptFolders.insert(folder).second;
}

void Sweep(const std::string& folder) {
  FirstTime(folder);
  platform::RemoveLeftoverTemporaryFiles(folder);
}

}  // namespace

namespace {

// Settles the save folder's commits, sweeps it and repairs what the parts above keep in it. False
// when something is left undone (told).
bool RepairSaveFolder() {
  const std::string saveFolder = SaveFolderHost();
  std::string file;
  if (!RecoverSlotCommits(&file)) {
    const std::string error = FileErrorText(platform::LastFileError());
    ShowAppError(Format(platform::Sjis("中断されたセーブを完了出来ません。\n%s\n%s").c_str(),
                        platform::DisplayPath(file).c_str(), error.c_str()),
                 0);
    return false;
  }
  if (saveFolder.empty()) return true;
  Sweep(saveFolder);
  return !g_saveFolderRepair || g_saveFolderRepair();
}

}  // namespace

void RecoverInterruptedWrites() {
  g_repairPending = !RepairSaveFolder();
  TellSetAsideSaveFiles();
  Sweep(WithoutTrailingSlash(platform::GameFolder()));
}

void RepairSaveFolderIfPending() {
  if (!g_repairPending) return;
  g_repairPending = !RepairSaveFolder();
  TellSetAsideSaveFiles();
}

void SetSaveFolderRepair(std::function<bool()> repair) { g_saveFolderRepair = std::move(repair); }

void RemoveLeftoversBeforeWritingInto(const std::string& hostFolder) {
  const std::string folder = WithoutTrailingSlash(hostFolder);
  // The save folder is swept only at the start, when no commit is under way.
  if (folder == SaveFolderHost() || !FirstTime(folder)) return;
  platform::RemoveLeftoverTemporaryFiles(folder);
}
