// An archive file: its index read as the engine opens the game's archives, compressed (members
// expanded from LZSS) and not, then every member read whole, as each archive reads it and as the
// archive manager hands members to the engine's readers.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frame/archive_file.h"
#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "platform/file_system.h"
#include "support/fuzz_host.h"
#include "support/member_names.h"

namespace {

void ReadMembers(CArchiveFile& archive, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    archive.Exists(name);
    if (!archive.Open(name)) continue;
    try {
      std::vector<uint8_t> bytes(archive.GetSize());
      archive.ReadEntry(bytes.data());
      archive.GetPosition();
      platform::CloseFile(archive.DuplicateEntryHandle());
    } catch (const CString&) {
      // A member that cannot be read is reported to the caller, which shows it.
    }
    archive.Close();
  }
}

void ReadThroughManager(const std::string& list, int compressed, int throwOnError,
                        const std::vector<std::string>& names) {
  try {
    CArchiveManager manager(list, compressed, throwOnError);
    for (const std::string& name : names) {
      manager.Exists(name);
      try {
        manager.OpenFile(name);
        std::vector<uint8_t> bytes(manager.GetSize());
        manager.Read(bytes.data());
      } catch (const CString&) {
      }
      manager.CloseFile();
    }
  } catch (const CExecException&) {
    // A missing or unreadable archive ends the program with its message.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Host& host = fuzz::Host::Get();
  host.BeginInput();
  const std::string path = host.GameFile("fuzz.arc");
  fuzz::Host::WriteBytes(path, data, size);
  const std::string enginePath = fuzz::Host::EnginePath(path);
  for (const int compressed : {1, 0}) {
    std::vector<std::string> names = fuzz::ArchiveMemberNames(enginePath, compressed);
    if (names.size() > fuzz::kMaxMembersRead) names.resize(fuzz::kMaxMembersRead);
    CArchiveFile archive;
    try {
      if (archive.OpenArchive(enginePath, compressed, 1)) ReadMembers(archive, names);
    } catch (const CString&) {
    } catch (const CExecException&) {
    }
    ReadThroughManager(enginePath, compressed, 1, names);
    // As the update archive, which every manager asks first (here over a list that opens nothing).
    CArchiveFile update;
    try {
      if (!update.OpenArchive(enginePath, compressed, 0)) continue;
    } catch (const CExecException&) {
      continue;  // an index that cannot be read whole is fatal whatever the switch
    }
    CArchiveManager::SetUpdateArchive(&update);
    ReadThroughManager("missing.arc", compressed, 0, names);
    CArchiveManager::SetUpdateArchive(nullptr);
  }
  return 0;
}
