#include "save/shared_raw_bytes.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "frame/save_file_names.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "script/func_flag.h"
#include "script/script_flags.h"

namespace {

// Flag file 0 is not there, and nothing else stands in its place.
bool SystemFlagFileIsGone() {
  const std::optional<std::string> path = platform::HostPath(MakeFlagFileName(0));
  return path && !platform::FileExists(*path) && !platform::FolderExists(*path);
}

}  // namespace

void ReloadSharedRawBytes(CScriptFlags* flags, int32_t count) {
  if (SystemFlagFileIsGone()) {
    // No flag file 0: no save was made yet, or the save folder was deleted while the game runs.
    // Either way there are no saves, and the directory is the empty one a first start makes.
    if (flags) {
      std::vector<uint8_t>& raw = flags->raw;
      std::fill_n(raw.begin(), std::min(raw.size(), static_cast<size_t>(std::max(count, 0))), uint8_t{0});
    }
  } else {
    CFuncFlag().LoadRawRange(0, 0, count);
  }
}
