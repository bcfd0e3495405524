// Plain files on the host: open, read, write, seek, size, duplicate, time stamps, and a durable
// whole-file replacement. Results follow the engine's file object: a handle of 0 means no file,
// and failures leave a numeric error code (the Windows numbers the engine tests) in LastFileError.
//
// Sharing: a file open for reading takes a shared advisory lock and a file open for writing an
// exclusive one, so a writer that does not share meets a sharing violation, as the engine expects.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum FileError : uint32_t {
  kErrorNone = 0,
  kErrorFileNotFound = 2,
  kErrorPathNotFound = 3,
  kErrorTooManyOpenFiles = 4,
  kErrorAccessDenied = 5,
  kErrorInvalidHandle = 6,
  kErrorGenFailure = 31,
  kErrorSharingViolation = 32,
  kErrorHandleEof = 38,
  kErrorFileExists = 80,
  kErrorDiskFull = 112,
  kErrorUserMappedFile = 1224,
};

enum class FileOp { OpenRead, OpenWrite, Read, Write, Sync, Rename };

// Tests inject failures: called before each operation with the host path; a non-zero answer makes
// the operation fail with that error without touching the file.
using FileErrorSource = std::function<uint32_t(FileOp op, const std::string& hostPath)>;
void SetFileErrorSource(FileErrorSource source);

// Error of the last failed operation on this thread.
uint32_t LastFileError();

using FileHandle = intptr_t;  // 0: no file

enum class Disposition { CreateNew = 1, CreateAlways = 2, OpenExisting = 3, OpenAlways = 4, TruncateExisting = 5 };
enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

FileHandle OpenFileForRead(const std::string& hostPath);
FileHandle OpenFileForWrite(const std::string& hostPath, Disposition disposition);
bool CloseFile(FileHandle handle);
bool ReadFromFile(FileHandle handle, void* buffer, uint32_t count, uint32_t* moved);
bool WriteToFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t* moved);
bool SeekFile(FileHandle handle, int64_t distance, SeekOrigin origin, uint64_t* position);
bool GetFileSize(FileHandle handle, uint64_t* size);
FileHandle DuplicateFile(FileHandle handle);

struct FileTimeUtc {
  int year, month, day, hour, minute, second;
};
bool GetLastWriteTime(FileHandle handle, FileTimeUtc* time);

bool FileExists(const std::string& hostPath);     // a regular file that exists
bool MakeFolders(const std::string& hostFolder);  // creates every missing folder of the path

// Writes a whole file so that a crash leaves the old or the new file, never a torn one: a
// temporary file in the same folder, written, flushed and synced, then renamed over the target.
// Missing folders are created. On failure the old file is untouched and LastFileError is set.
class DurableFileWriter {
 public:
  DurableFileWriter() = default;
  DurableFileWriter(const DurableFileWriter&) = delete;
  DurableFileWriter& operator=(const DurableFileWriter&) = delete;
  ~DurableFileWriter();  // abandons an uncommitted write

  bool Begin(const std::string& hostPath);
  bool Write(const void* data, size_t size);
  bool Commit();
  void Abandon();

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
};

bool WriteFileDurably(const std::string& hostPath, const void* data, size_t size);

}  // namespace platform
