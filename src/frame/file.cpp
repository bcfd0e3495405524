#include "frame/file.h"

#include "frame/text_util.h"
#include "platform/clock.h"
#include "platform/folders.h"

namespace {

bool IsRetriedOpenError(uint32_t error) {
  return error == platform::kErrorSharingViolation || error == platform::kErrorUserMappedFile;
}

// Runs open until it succeeds or fails with an error that retrying cannot mend.
template <typename OpenOnce>
bool OpenWithRetries(OpenOnce openOnce) {
  for (int attempt = 1;; ++attempt) {
    if (openOnce()) return true;
    if (!IsRetriedOpenError(platform::LastFileError()) || attempt == CFile::kWriteOpenAttempts) return false;
    platform::SleepMs(CFile::kWriteOpenRetryMs);
  }
}

}  // namespace

CFile::~CFile() { CloseHandle(&handle_); }

void CFile::Attach(FileHandle handle) { handle_ = handle; }

int CFile::OpenRead(const std::string& name) {
  const auto path = platform::HostPath(name);
  handle_ = path ? platform::OpenFileForRead(*path) : 0;
  if (handle_ == 0) return 0;
  moved_ = sizeHigh_ = 0;
  return 1;
}

int CFile::OpenWrite(const std::string& name, uint32_t disposition) {
  const auto path = platform::HostPath(name);
  handle_ = 0;
  if (!path) return 0;
  const bool opened = OpenWithRetries([&] {
    handle_ = platform::OpenFileForWrite(*path, static_cast<platform::Disposition>(disposition));
    return handle_ != 0;
  });
  if (!opened) return 0;
  moved_ = sizeHigh_ = 0;
  return 1;
}

int CFile::CloseHandle(FileHandle* handle) {
  if (*handle == 0) return 1;
  if (!platform::CloseFile(*handle)) return 0;
  *handle = 0;
  moved_ = sizeHigh_ = 0;
  return 1;
}

int CFile::Close() { return CloseHandle(&handle_); }

int CFile::Read(void* buffer, uint32_t count) {
  return platform::ReadFromFile(handle_, buffer, count, &moved_) ? 1 : 0;
}

int CFile::Write(const void* buffer, uint32_t count) {
  return platform::WriteToFile(handle_, buffer, count, &moved_) ? 1 : 0;
}

int CFile::Seek(int32_t distance, uint32_t method) {
  return platform::SeekFile(handle_, distance, static_cast<platform::SeekOrigin>(method), nullptr) ? 1 : 0;
}

uint32_t CFile::GetSize() {
  uint64_t size = 0;
  if (!platform::GetFileSize(handle_, &size)) return 0xFFFFFFFFu;
  sizeHigh_ = static_cast<uint32_t>(size >> 32);
  return static_cast<uint32_t>(size);
}

FileHandle CFile::DuplicateHandle() { return platform::DuplicateFile(handle_); }

uint32_t CFile::GetPosition() {
  uint64_t position = 0;
  if (!platform::SeekFile(handle_, 0, platform::SeekOrigin::Current, &position)) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(position);
}

std::string CFile::GetLastWriteTimeText() {
  platform::FileTimeUtc time{};
  if (!platform::GetLastWriteTime(handle_, &time)) return std::string();
  return Format("%d.%02d.%02d %2d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute, time.second);
}

int WriteWholeFile(const std::string& name, const void* data, size_t size) {
  const auto path = platform::HostPath(name);
  if (!path) return 0;
  platform::DurableFileWriter writer;
  if (!OpenWithRetries([&] { return writer.Begin(*path); })) return 0;
  return writer.Write(data, size) && writer.Commit() ? 1 : 0;
}
