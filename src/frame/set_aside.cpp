#include "frame/set_aside.h"

#include "frame/text_util.h"
#include "platform/file_system.h"

std::optional<std::string> SetAsideDamagedFile(const std::string& hostPath) {
  // Names are tried in order until one is free; the bound only keeps a folder full of kept copies
  // from being searched without end.
  constexpr int kMaxKeptCopies = 1000;
  for (int copy = 1; copy <= kMaxKeptCopies; ++copy) {
    const std::string kept = hostPath + (copy == 1 ? std::string(".damaged") : Format(".damaged-%d", copy));
    // No folder sync: after a crash the file has its old name or the kept one, and either way it
    // is kept; the durable write of what replaces it syncs the folder.
    if (platform::RenameFileWithoutReplacing(hostPath, kept)) return kept;
    if (platform::LastFileError() != platform::kErrorFileExists) return std::nullopt;
  }
  return std::nullopt;
}
