#include "frame/archive_file.h"

#include <mutex>
#include <vector>

#include "frame/exceptions.h"
#include "frame/lzss.h"
#include "frame/text_util.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {

// The compressed bytes of the member being expanded. Shared by every compressed archive and kept
// between reads, so that it is reallocated only when a larger member comes.
std::mutex g_expansionMutex;
std::vector<uint8_t> g_expansionBuffer;

// The most bytes an archive's index may take. An entry is 13 bytes and its name, so the index of
// a game's archive is kilobytes to a few megabytes; the whole index is read at once and kept as a
// map several times its size, which a damaged size field must not be able to blow up.
constexpr uint32_t kMaxIndexSize = 64 * 1024 * 1024;

// The archive layer's messages: a fixed text, a line break, then the name concerned.
std::string Message(const char* utf8Text, const std::string& name) {
  return platform::Sjis(utf8Text) + "\n" + platform::DisplayPath(name);
}

uint32_t BigEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
         static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
}

uint32_t LittleEndian32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[3]) << 24 | static_cast<uint32_t>(bytes[2]) << 16 |
         static_cast<uint32_t>(bytes[1]) << 8 | bytes[0];
}

// Stored byte i of an n-byte name is the name's byte decreased by (n - i). The name ends at a NUL
// byte, as the C string it was.
std::string UnscrambleName(const uint8_t* stored, uint32_t length) {
  std::string name;
  for (uint32_t i = 0; i < length; ++i) {
    const char byte = static_cast<char>(stored[i] + (length - i));
    if (byte == '\0') break;
    name.push_back(byte);
  }
  return name;
}

std::string UpperCased(const std::string& name) {
  std::string upper = name.substr(0, CArchiveFile::kMaxNameLength);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

CArchiveFile::~CArchiveFile() = default;

int CArchiveFile::OpenArchive(const std::string& path, int compressed, int throwOnError) {
  CloseArchive();
  flags_ = (compressed ? kCompressed : 0) | (throwOnError ? kThrowOnError : 0);
  if (!OpenRead(path)) {
    if (throwOnError) throw CExecException(Message("ファイルが見つかりません", path));
    return 0;
  }
  const auto headerUnreadable = [&] {
    CloseHandle(&handle_);
    if (throwOnError) throw CString(Message("アーカイブのヘッダー情報が読み込めません", path));
    return 0;
  };

  uint64_t fileSize = 0;
  uint8_t sizeBytes[4];
  if (!platform::GetFileSize(handle_, &fileSize) || !Read(sizeBytes, 4) || moved_ != 4) return headerUnreadable();
  const uint32_t indexSize = LittleEndian32(sizeBytes);
  const auto indexUnreadable = [&] {
    CloseHandle(&handle_);
    return CExecException(platform::Sjis("ファイル情報の読み込みに失敗しました"));
  };
  // Checked against the file before allocating, so that a damaged header cannot ask for gigabytes.
  if (indexSize > fileSize - 4) throw indexUnreadable();
  if (indexSize > kMaxIndexSize) {
    CloseHandle(&handle_);
    if (throwOnError) {
      throw CString(Message(Format("アーカイブの目次が大きすぎます (上限 %u バイト)", kMaxIndexSize).c_str(), path));
    }
    return 0;
  }
  std::vector<uint8_t> index(indexSize);
  if (!Read(index.data(), indexSize) || moved_ != indexSize) throw indexUnreadable();

  // Every entry is checked here, so that reading a member later can trust its fields.
  std::map<std::string, Entry> entries;
  constexpr uint32_t kFixedEntryBytes = 13;
  for (uint32_t at = 0; at < indexSize;) {
    const uint8_t* bytes = index.data() + at;
    const uint32_t length = bytes[0];
    if (indexSize - at < kFixedEntryBytes + length) return headerUnreadable();
    Entry entry;
    entry.nameLength = static_cast<uint8_t>(length);
    entry.name = UnscrambleName(bytes + 1, length);
    entry.storedSize = BigEndian32(bytes + 1 + length);
    entry.expandedSize = BigEndian32(bytes + 5 + length);
    entry.offset = BigEndian32(bytes + 9 + length);
    if (uint64_t{entry.offset} + entry.storedSize > fileSize) return headerUnreadable();
    if (compressed && entry.expandedSize > LzssMaxExpandedSize(entry.storedSize)) return headerUnreadable();
    entries.emplace(entry.name, std::move(entry));  // of two equal names the first stays
    at += kFixedEntryBytes + length;
  }

  index_ = std::move(entries);
  archivePath_ = path;
  flags_ |= kOpen;
  return 1;
}

void CArchiveFile::CloseArchive() {
  CloseHandle(&handle_);
  index_.clear();
  archivePath_.clear();
  flags_ &= ~kOpen;
}

int CArchiveFile::Exists(const std::string& name) {
  const auto host = platform::ResolveGameDataName(name);
  if (host && platform::FileExists(*host)) return 1;
  return (flags_ & kOpen) && index_.count(name) ? 1 : 0;
}

int CArchiveFile::Open(const std::string& name) {
  name_ = UpperCased(name);
  loose_.Close();
  // A loose file is looked up only as a game-data name: never outside the game folder.
  if (const auto host = platform::ResolveGameDataName(name)) {
    if (const FileHandle handle = platform::OpenFileForRead(*host)) {
      loose_.Attach(handle);
      return 1;
    }
  }
  const Entry* entry = FindCurrent();
  if (!entry) return 0;
  return platform::SeekFile(handle_, entry->offset, platform::SeekOrigin::Begin, nullptr) ? 1 : 0;
}

int CArchiveFile::Close() { return loose_.Close(); }

uint32_t CArchiveFile::GetSize() {
  if (loose_.GetHandle()) return loose_.GetSize();
  const Entry* entry = FindCurrent();
  if (!entry) throw CString(Message("ファイルサイズの取得に失敗しました", name_));
  return (flags_ & kCompressed) ? entry->expandedSize : entry->storedSize;
}

int CArchiveFile::ReadEntry(void* buffer) {
  const auto readFailed = [&] { return CString(Message("ファイルの読み込みに失敗しました", name_)); };
  if (loose_.GetHandle()) {
    const uint32_t size = loose_.GetSize();
    if (!loose_.Read(buffer, size) || loose_.GetMoved() != size) throw readFailed();
    return 1;
  }
  const Entry* entry = FindCurrent();
  if (!entry) throw readFailed();
  if (!(flags_ & kCompressed)) {
    if (!Read(buffer, entry->storedSize) || moved_ != entry->storedSize) throw readFailed();
    return 1;
  }
  std::lock_guard<std::mutex> lock(g_expansionMutex);
  if (g_expansionBuffer.size() < entry->storedSize) g_expansionBuffer.resize(entry->storedSize);
  if (!Read(g_expansionBuffer.data(), entry->storedSize) || moved_ != entry->storedSize) throw readFailed();
  const uint32_t expanded = LzssDecode(g_expansionBuffer.data(), entry->storedSize, 0, buffer, 0, entry->expandedSize);
  if (expanded != entry->expandedSize) throw readFailed();
  return 1;
}

uint32_t CArchiveFile::GetPosition() {
  const FileHandle handle = loose_.GetHandle() ? loose_.GetHandle() : handle_;
  uint64_t position = 0;
  if (!platform::SeekFile(handle, 0, platform::SeekOrigin::Current, &position)) {
    throw CString(Message("ファイルポインタの取得に失敗しました", name_));
  }
  return static_cast<uint32_t>(position);
}

FileHandle CArchiveFile::DuplicateEntryHandle() {
  const FileHandle handle = loose_.GetHandle() ? loose_.DuplicateHandle() : CFile::DuplicateHandle();
  if (handle == 0) throw CString(Message("ファイルハンドルの取得に失敗しました", name_));
  return handle;
}

std::string CArchiveFile::GetArchiveName() { return archivePath_; }

const CArchiveFile::Entry* CArchiveFile::FindCurrent() const {
  if (!(flags_ & kOpen)) return nullptr;
  const auto found = index_.find(name_);
  return found == index_.end() ? nullptr : &found->second;
}
