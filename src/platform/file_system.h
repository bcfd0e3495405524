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
#include <vector>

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

enum class FileOp { OpenRead, OpenWrite, Read, Write, Sync, Rename, SyncFolder, Remove };

// Tests inject failures: called before each operation with the host path; a non-zero answer makes
// the operation fail with that error without touching the file.
using FileErrorSource = std::function<uint32_t(FileOp op, const std::string& hostPath)>;
void SetFileErrorSource(FileErrorSource source);
// Tests cut a durable write short, as a full disk does part-way: given the target's host path and
// the size of the write, the answer is how many bytes reach the file before the write fails with
// kErrorDiskFull (the size or more: the whole write goes through).
using FileWriteCut = std::function<size_t(const std::string& hostPath, size_t size)>;
void SetFileWriteCut(FileWriteCut cut);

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

bool FileExists(const std::string& hostPath);    // a regular file that exists
bool FolderExists(const std::string& hostPath);  // a folder that exists
// Creates every missing folder of the path; each new folder's entry is synced into its parent.
bool MakeFolders(const std::string& hostFolder);

// Makes the renames, creations and removals in a folder durable. A file system that cannot sync
// folders at all (EINVAL) counts as done; any other failure is a failure.
bool SyncFolder(const std::string& hostFolder);
// Replaces `to` by `from` at once; durable once the folder is synced.
bool RenameFile(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& hostPath);
// Renames `from` to `to` only while nothing has that name: a file already at `to` stays as it
// is and the result is false with kErrorFileExists. The folder is not synced.
bool RenameFileWithoutReplacing(const std::string& from, const std::string& to);

// The temporary files of durable writes lie beside their targets as "." + the target's name +
// "." + six letters or digits.
bool IsTemporaryFileName(const std::string& name);
bool IsTemporaryFileNameOf(const std::string& name, const std::string& targetName);
// Removes the files of exactly that naming that a crash left in the folder (not in its
// subfolders), but those this process is still writing. A missing folder has none. False when
// the folder could not be read or a file could not be removed.
bool RemoveLeftoverTemporaryFiles(const std::string& hostFolder);

// Writes a whole file so that a crash leaves the old or the new file, never a torn one: a
// temporary file in the same folder, written, flushed and synced, then renamed over the target
// and the folder synced. Missing folders are created. A failure before the rename leaves the old
// file untouched; a failed folder sync after it leaves the new file in place, not known to be
// durable. Either way Commit is false and LastFileError is set.
//
// Several files that must change together stage each file (written and synced under its
// temporary name) and put them in place later, after a record of the renames is durable.
class DurableFileWriter {
 public:
  DurableFileWriter() = default;
  DurableFileWriter(const DurableFileWriter&) = delete;
  DurableFileWriter& operator=(const DurableFileWriter&) = delete;
  ~DurableFileWriter();  // abandons a write that was neither put in place nor released

  bool Begin(const std::string& hostPath);
  bool Write(const void* data, size_t size);
  bool Commit();
  // Starts writing the bytes written so far out to the disk and returns at once; the file stays
  // open. Several files staged together sync in a fraction of the time when each starts first.
  void StartSync();
  // Syncs and closes the temporary file, which keeps its temporary name.
  bool Stage();
  // Stages when not yet staged, then renames the temporary file over the target; the folder is
  // not synced. A failed rename leaves the temporary file for the caller to abandon or keep.
  bool PutInPlace();
  // Closes and removes the temporary file.
  void Abandon();
  // Lets go of the staged file without removing it: a record of the pending renames owns it now.
  void Release();

  const std::string& TargetPath() const { return target_; }
  const std::string& TemporaryPath() const { return temporary_; }

 private:
  void Forget();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
};

bool WriteFileDurably(const std::string& hostPath, const void* data, size_t size);

// Writes a whole file over its old bytes in place (created when missing, cut to the new size),
// then, when `sync`, flushes the bytes to the disk. A crash part-way leaves a file mixed of both:
// only for a file whose reader checks it whole and that is never the only copy of what it holds.
// The folder is not synced, so a file this makes is durable once its folder is.
bool WriteFileInPlace(const std::string& hostPath, const void* data, size_t size, bool sync);

enum class WholeFileResult { kRead, kNotOpened, kNotRead };
// Reads a whole file of at most `maxSize` bytes, under a shared lock as OpenFileForRead takes it.
// kNotRead for a larger file or one that ends early; LastFileError tells why either failed.
WholeFileResult ReadWholeHostFile(const std::string& hostPath, size_t maxSize, std::vector<uint8_t>* bytes);

}  // namespace platform
