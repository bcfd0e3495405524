/*
 * Gives the engine its file access in two forms: an object holding one open handle, and functions
 * that read or replace a file whole. Names pass through platform::HostPath first, and a name it
 * rejects fails before any file is opened. Write opens share one retry rule for files held by
 * another program, whole reads get a second attempt, and file errors come back as return values.
 */
#include "frame/file.h"

#include <new>

#include "frame/text_util.h"
#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {

bool IsRetriedOpenError(uint32_t error) {
  return error == platform::kErrorSharingViolation || error == platform::kErrorUserMappedFile;
}

// Runs open until it succeeds or fails with an error that retrying cannot mend.
template <typename OpenOnce>
bool OpenWithRetries(OpenOnce openOnce) {
  // The last failure returns at once, so ten attempts mean nine sleeps, 90 ms in all. The error
  // code is read straight after the failed open, before another file call can replace it.
  for (int attempt = 1;; ++attempt) {
    if (openOnce()) return true;
    if (!IsRetriedOpenError(platform::LastFileError()) || attempt == CFile::kWriteOpenAttempts) return false;
    platform::SleepMs(CFile::kWriteOpenRetryMs);
  }
}

}  // namespace

// In a destructor the virtual call stays within this class: an override of CloseHandle in a
// derived class does not run.
CFile::~CFile() { CloseHandle(&handle_); }

// From here the object owns the handle and closes it in Close or its destructor.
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

// A handle of 0 counts as closed, so closing twice succeeds. When the close fails, the handle
// keeps its value and the call can be repeated.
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

// Returns the low 32 bits and leaves the rest in sizeHigh_: 5 GiB (0x140000000) gives 0x40000000
// and 1. On failure sizeHigh_ keeps its earlier value.
uint32_t CFile::GetSize() {
  uint64_t size = 0;
  if (!platform::GetFileSize(handle_, &size)) return 0xFFFFFFFFu;
  sizeHigh_ = static_cast<uint32_t>(size >> 32);
  return static_cast<uint32_t>(size);
}

FileHandle CFile::DuplicateHandle() { return platform::DuplicateFile(handle_); }

uint32_t CFile::GetPosition() {
  uint64_t position = 0;
  // A seek by 0 from the current place reports the position without moving it.
  if (!platform::SeekFile(handle_, 0, platform::SeekOrigin::Current, &position)) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(position);
}

std::string CFile::GetLastWriteTimeText() {
  platform::FileTimeUtc time{};
  if (!platform::GetLastWriteTime(handle_, &time)) return std::string();
  // The hour is padded with a blank, not a zero, so the text keeps its width: 9:04:05 ends it as "
  // 9:04:05".
  return Format("%d.%02d.%02d %2d:%02d:%02d", time.year, time.month, time.day, time.hour, time.minute, time.second);
}

bool BeginDurableWrite(platform::DurableFileWriter& writer, const std::string& name) {
  const auto path = platform::HostPath(name);
  if (!path) return false;
  return OpenWithRetries([&] { return writer.Begin(*path); });
}

int WriteWholeFile(const std::string& name, const void* data, size_t size) {
  platform::DurableFileWriter writer;
  // Commit is reached only after the opening and the whole write succeeded; an earlier failure
  // ends the chain with 0.
  return BeginDurableWrite(writer, name) && writer.Write(data, size) && writer.Commit() ? 1 : 0;
}

namespace {

WholeFileRead ReadWholeFileOnce(const std::string& hostPath, std::vector<uint8_t>* bytes) {
  bytes->clear();
  // A size the engine's 32-bit file sizes cannot tell from an error is not read.
  switch (platform::ReadWholeHostFile(hostPath, 0xFFFFFFFEu, bytes)) {
    case platform::WholeFileResult::kRead:
      return WholeFileRead::kRead;
    case platform::WholeFileResult::kNotOpened:
      break;
    case platform::WholeFileResult::kNotRead:
      return WholeFileRead::kNotRead;
  }
  // The code must be fetched before another file call; it tells an absent file from one that could
  // not be opened for another reason.
  const uint32_t error = platform::LastFileError();
  return error == platform::kErrorFileNotFound || error == platform::kErrorPathNotFound ? WholeFileRead::kNotFound
                                                                                        : WholeFileRead::kNotOpened;
}

}  // namespace

WholeFileRead ReadWholeFile(const std::string& enginePath, std::vector<uint8_t>* bytes) {
  bytes->clear();
  const auto path = platform::HostPath(enginePath);
  if (!path) return WholeFileRead::kNotOpened;
  const WholeFileRead first = ReadWholeFileOnce(*path, bytes);
  // An absent file is a final answer; the other two failures get one more attempt, and its result
  // stands.
  if (first == WholeFileRead::kRead || first == WholeFileRead::kNotFound) return first;
  // A read can fail once and not again (a passing fault of the disk or the system): a save is
  // not given up, nor a file set aside as damaged, on one failed read.
  return ReadWholeFileOnce(*path, bytes);
}

std::string FileErrorText(uint32_t error) {
  // The wording Japanese Windows gives for the errors the file layer can report.
  switch (error) {
    case platform::kErrorFileNotFound:
      return platform::Sjis("指定されたファイルが見つかりません。");
    case platform::kErrorPathNotFound:
      return platform::Sjis("指定されたパスが見つかりません。");
    case platform::kErrorTooManyOpenFiles:
      return platform::Sjis("システムはファイルを開くことができません。");
    case platform::kErrorAccessDenied:
      return platform::Sjis("アクセスが拒否されました。");
    case platform::kErrorInvalidHandle:
      return platform::Sjis("ハンドルが無効です。");
    case platform::kErrorGenFailure:
      return platform::Sjis("システムに接続されたデバイスが機能していません。");
    case platform::kErrorSharingViolation:
      return platform::Sjis("プロセスはファイルにアクセスできません。別のプロセスが使用中です。");
    case platform::kErrorHandleEof:
      return platform::Sjis("ファイルの終わりに到達しました。");
    case platform::kErrorFileExists:
      return platform::Sjis("ファイルが存在します。");
    case platform::kErrorDiskFull:
      return platform::Sjis("ディスクに十分な空き領域がありません。");
    default:
      // An unlisted code still shows as a number: 1234 gives "エラー 1234".
      return Format("%s %u", platform::Sjis("エラー").c_str(), error);
  }
}
