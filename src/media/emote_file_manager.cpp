/*
 * Keeps archive members as byte buffers in a map guarded by one lock. Get and GetQuietly read the
 * archive only when the name is missing, then hand out a pointer into the stored buffer; they
 * differ in whether the archive's complaint is shown or returned.
 */
#include "media/emote_file_manager.h"

#include <memory>
#include <new>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "platform/text_codec.h"
#include "script/document.h"
#include "script/script_document.h"

EmoteFileManager& EmoteFileManager::Instance() {
  // Initialised once, even with several threads calling; a failed allocation leaves null for good,
  // so later calls throw as well.
  static const std::unique_ptr<EmoteFileManager> instance(new (std::nothrow) EmoteFileManager);
  if (!instance) throw CExecException(platform::Sjis("EmoteFileManager の作成に失敗しました"));
  return *instance;
}

bool EmoteFileManager::Load(const std::string& name) { return Read(name, nullptr); }

bool EmoteFileManager::Read(const std::string& name, std::string* failure) {
  CTalvirDoc* document = GetTalvirDoc();
  CArchiveManager* data = document ? document->GetDataArchive() : nullptr;
  if (!data) return false;
  std::vector<uint8_t> bytes;
  try {
    data->OpenFile(name);
    ++readCount_;
    const uint32_t size = data->GetSize();
    bytes.resize(size);
    // An empty member counts as read and is kept with size 0.
    const int read = size == 0 ? 1 : data->Read(bytes.data());
    data->CloseFile();
    if (read == 0) return false;
  } catch (const CString& error) {
    data->CloseFile();
    if (failure) {
      *failure = error.GetText();
    } else {
      ShowScriptError(error.GetText());
    }
    return false;
  } catch (const std::bad_alloc&) {
    // A size no buffer can hold: the member is refused like one that cannot be read.
    data->CloseFile();
    return false;
  }
  // Taken only after the archive work, so lookups of held files need not wait for a read.
  CSectionLock hold(lock_);
  files_[name] = std::move(bytes);
  return true;
}

bool EmoteFileManager::IsLoaded(const std::string& name) {
  CSectionLock hold(lock_);
  return files_.count(name) != 0;
}

bool EmoteFileManager::Get(const std::string& name, File* file) {
  if (!IsLoaded(name) && !Read(name, nullptr)) return false;
  return Find(name, file);
}

bool EmoteFileManager::GetQuietly(const std::string& name, File* file, std::string* failure) {
  std::string complaint;
  if (!IsLoaded(name) && !Read(name, &complaint)) {
    // Empty when the load failed without an archive error, such as a missing document or a Read
    // returning 0.
    if (failure) *failure = complaint;
    return false;
  }
  return Find(name, file);
}

bool EmoteFileManager::Find(const std::string& name, File* file) {
  CSectionLock hold(lock_);
  const auto found = files_.find(name);
  if (found == files_.end()) return false;
  // Points into the map's own buffer; adding other names does not move it.
  file->image = found->second.data();
  file->size = static_cast<uint32_t>(found->second.size());
  return true;
}

void EmoteFileManager::Clear() {
  CSectionLock hold(lock_);
  files_.clear();
}
