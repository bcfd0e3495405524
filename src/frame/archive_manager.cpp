/*
 * Keeps the opened archives in list order and remembers one as current. OpenFile picks it, trying
 * the shared update archive before the list, and the size, position, handle and data calls go to
 * it until it is closed or replaced. The update pointer is atomic and shared by the managers, so
 * current_ may point outside archives_.
 */
#include "frame/archive_manager.h"

#include <atomic>

#include "frame/error_report.h"
#include "frame/exceptions.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {
std::atomic<CArchiveFile*> g_updateArchive{nullptr};
}  // namespace

CArchiveManager::CArchiveManager(const std::string& list, int compressed, int throwOnError) {
  Open(list, compressed, throwOnError);
}

CArchiveManager::~CArchiveManager() { CloseAll(); }

void CArchiveManager::SetUpdateArchive(CArchiveFile* archive) { g_updateArchive = archive; }

int CArchiveManager::Open(const std::string& list, int compressed, int throwOnError) {
  CloseAll();
  names_.clear();
  for (size_t start = 0;;) {
    const size_t end = list.find(';', start);
    // The piece is stored before the end is tested: "a;;b" gives "a", "" and "b", and an empty
    // list gives one empty name.
    names_.push_back(list.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  for (const std::string& name : names_) {
    auto archive = std::make_unique<CArchiveFile>();
    try {
      // An archive that returns 0 is dropped here, so archives_ can be shorter than names_ and
      // their positions need not match.
      if (archive->OpenArchive(name, compressed, throwOnError)) archives_.push_back(std::move(archive));
    } catch (const CString& error) {
      ReportScriptError(error.GetText());
      return 0;
    }
  }
  return 1;
}

void CArchiveManager::CloseAll() {
  current_ = nullptr;
  archives_.clear();  // each archive closes its file and frees its index as it goes
}

int CArchiveManager::Exists(const std::string& name) {
  if (CArchiveFile* update = g_updateArchive; update && update->Exists(name)) return 1;
  for (const auto& archive : archives_) {
    if (archive->Exists(name)) return 1;
  }
  return 0;
}

int CArchiveManager::OpenFile(const std::string& name) {
  // Cleared first, so that a failed search leaves no member current and a later Read gives 0
  // instead of the previous member.
  current_ = nullptr;
  if (CArchiveFile* update = g_updateArchive; update && update->Open(name)) {
    current_ = update;
    return 1;
  }
  for (const auto& archive : archives_) {
    if (archive->Open(name)) {
      current_ = archive.get();
      return 1;
    }
  }
  throw CString(platform::Sjis("ファイルオープンエラー\n") + platform::DisplayPath(name));
}

int CArchiveManager::CloseFile() {
  if (!current_) return 0;
  const int result = current_->Close();
  current_ = nullptr;
  return result;
}

int CArchiveManager::Read(void* buffer) { return current_ ? current_->ReadEntry(buffer) : 0; }

uint32_t CArchiveManager::GetSize() { return current_ ? current_->GetSize() : 0; }

uint32_t CArchiveManager::GetPosition() { return current_ ? current_->GetPosition() : 0; }

FileHandle CArchiveManager::DuplicateHandle() { return current_ ? current_->DuplicateEntryHandle() : 0; }
