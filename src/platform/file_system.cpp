/*
 * Carries out file operations with Linux system calls and turns errno into the program's own error
 * codes. A failing operation stores its code for the calling thread through Fail, and
 * LastFileError reads it back; injected errors take the same path, usually ahead of the system
 * call they replace. DurableFileWriter replaces a file as a whole: Begin creates a temporary file
 * beside the target, Write fills it, Stage syncs and closes it, PutInPlace renames it over the
 * target, and Commit also syncs the folder. Its writers and the sweep for leftovers share a set of
 * live temporary names.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <vector>

namespace platform {
namespace {

// Success does not reset this, so it has meaning only straight after a call that failed on the
// same thread.
thread_local uint32_t t_lastError = kErrorNone;

// Guards both injected functions below.
std::mutex g_errorSourceMutex;
FileErrorSource g_errorSource;
FileWriteCut g_writeCut;

// The temporary files this process is writing, which a sweep for leftovers must not take.
std::mutex g_liveMutex;
std::set<std::string> g_liveTemporaries;

// The six random letters or digits of a temporary name, as mkstemp makes them.
constexpr size_t kRandomPartLength = 6;
// Attempts at a temporary name before giving up on a folder that holds them all.
constexpr int kTemporaryNameAttempts = 100;

// Paths are compared as plain text, so a live file is recognised only when its folder is spelled
// as it was in Begin.
void SetLive(const std::string& path, bool live) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  if (live) {
    g_liveTemporaries.insert(path);
  } else {
    g_liveTemporaries.erase(path);
  }
}

bool IsLive(const std::string& path) {
  std::lock_guard<std::mutex> lock(g_liveMutex);
  return g_liveTemporaries.count(path) != 0;
}

// Returns false so that a bool function can return it directly; functions that return a handle or
// descriptor write "return Fail(error), 0" or ", -1", where the comma drops the false.
bool Fail(uint32_t error) {
  t_lastError = error;
  return false;
}

// "a/b" gives "a", "/b" gives "/", and a bare "b" gives ".", so the result can always be opened as
// a folder name.
std::string ParentFolder(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// stat follows symbolic links, so a link to a folder counts as a folder.
bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

uint32_t ErrorFromErrno(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      // The system reports a missing file and a missing folder alike; looking at the parent tells
      // them apart.
      return IsFolder(ParentFolder(path)) ? kErrorFileNotFound : kErrorPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
      return kErrorPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return kErrorAccessDenied;
    // This is what flock with LOCK_NB reports when someone else holds a conflicting lock.
    case EWOULDBLOCK:
      return kErrorSharingViolation;
    case EMFILE:
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case EEXIST:
      return kErrorFileExists;
    case ENOSPC:
    case EDQUOT:
      return kErrorDiskFull;
    case EBADF:
      return kErrorInvalidHandle;
    default:
      return kErrorGenFailure;
  }
}

// How much of a write the injected cut lets through.
size_t AllowedWriteSize(const std::string& path, size_t size) {
  // The function is copied under the lock and called outside it, so it may itself call the setters
  // without a deadlock.
  FileWriteCut cut;
  {
    std::lock_guard<std::mutex> lock(g_errorSourceMutex);
    cut = g_writeCut;
  }
  return cut ? cut(path, size) : size;
}

// The injected failure for this operation, or 0.
uint32_t InjectedError(FileOp op, const std::string& path) {
  FileErrorSource source;
  {
    std::lock_guard<std::mutex> lock(g_errorSourceMutex);
    source = g_errorSource;
  }
  return source ? source(op, path) : kErrorNone;
}

// Whether an error source listens; finding the path of a descriptor for it costs a system call.
bool HasErrorSource() {
  std::lock_guard<std::mutex> lock(g_errorSourceMutex);
  return static_cast<bool>(g_errorSource);
}

// A handle is the descriptor plus one, which leaves 0 free to mean no handle: descriptor 0 becomes
// handle 1. This is why the operations refuse handles of 0 or less.
int ToFd(FileHandle handle) { return static_cast<int>(handle - 1); }
FileHandle ToHandle(int fd) { return static_cast<FileHandle>(fd) + 1; }

// The host path of an open descriptor, for the error source.
std::string PathOf(FileHandle handle) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", ToFd(handle));
  char target[4096];
  // readlink adds no terminating zero, so the string is built from the returned length; a failure
  // gives an empty path.
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

// Six letters or digits for a temporary name, from a generator each thread seeds once (a system
// call per name would cost more than the name is worth; O_EXCL catches a clash).
std::string RandomPart() {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator = [] {
    uint64_t seed = 0;
    // GRND_NONBLOCK makes the call fail rather than wait while the system's random pool is not
    // ready; the seed then comes from the clock and the process number.
    if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof seed)) {
      timespec now{};
      ::clock_gettime(CLOCK_REALTIME, &now);
      seed = static_cast<uint64_t>(now.tv_nsec) ^ static_cast<uint64_t>(now.tv_sec) << 30 ^
             static_cast<uint64_t>(::getpid()) << 48;
    }
    return std::mt19937_64(seed);
  }();
  uint64_t random = generator();
  std::string part(kRandomPartLength, 'X');
  for (char& c : part) {
    // The array size counts the terminating zero, so 63 - 1 = 62 characters are in use. One 64-bit
    // number is enough for six base-62 digits, as 62 to the sixth is about 57 thousand million.
    c = kAlphabet[random % (sizeof kAlphabet - 1)];
    random /= sizeof kAlphabet - 1;
  }
  return part;
}

// One write may take only part of the data, so this continues from where it stopped and repeats an
// interrupted call. After false, errno is still that of the failed write, and callers depend on
// it. A size of 0 succeeds without a system call.
bool WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

}  // namespace

// An empty function switches the cut off: AllowedWriteSize then lets the full size through.
void SetFileWriteCut(FileWriteCut cut) {
  std::lock_guard<std::mutex> lock(g_errorSourceMutex);
  g_writeCut = std::move(cut);
}

void SetFileErrorSource(FileErrorSource source) {
  std::lock_guard<std::mutex> lock(g_errorSourceMutex);
  g_errorSource = std::move(source);
}

uint32_t LastFileError() { return t_lastError; }

namespace {

// A descriptor open for reading under a shared lock, with what fstat says of it; -1 on failure.
int OpenSharedForRead(const std::string& hostPath, struct stat* info) {
  if (uint32_t injected = InjectedError(FileOp::OpenRead, hostPath)) return Fail(injected), -1;
  const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(ErrorFromErrno(errno, hostPath)), -1;
  // Opening a folder for reading succeeds on Linux, so it has to be turned away here.
  if (::fstat(fd, info) != 0 || S_ISDIR(info->st_mode)) {
    ::close(fd);
    return Fail(kErrorAccessDenied), -1;
  }
  // Shared locks allow many readers at once but conflict with the exclusive lock OpenFileForWrite
  // takes; the reader then fails at once with a sharing violation instead of waiting.
  if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    const int error = errno;
    ::close(fd);
    return Fail(ErrorFromErrno(error, hostPath)), -1;
  }
  return fd;
}

}  // namespace

FileHandle OpenFileForRead(const std::string& hostPath) {
  struct stat info {};
  const int fd = OpenSharedForRead(hostPath, &info);
  return fd < 0 ? 0 : ToHandle(fd);
}

// O_TRUNC is not among the flags for any disposition, since it would empty the file before the
// lock is held. OpenAlways keeps what the file contains, while CreateNew fails if the name exists.
FileHandle OpenFileForWrite(const std::string& hostPath, Disposition disposition) {
  if (uint32_t injected = InjectedError(FileOp::OpenWrite, hostPath)) return Fail(injected), 0;
  int flags = O_WRONLY | O_CLOEXEC;
  switch (disposition) {
    case Disposition::CreateNew:
      flags |= O_CREAT | O_EXCL;
      break;
    case Disposition::CreateAlways:
    case Disposition::OpenAlways:
      flags |= O_CREAT;
      break;
    // Without O_CREAT a missing file is an error.
    case Disposition::OpenExisting:
    case Disposition::TruncateExisting:
      break;
  }
  const int fd = ::open(hostPath.c_str(), flags, 0644);
  if (fd < 0) return Fail(ErrorFromErrno(errno, hostPath)), 0;
  // Lock before truncating, so that a file another writer holds is left as it is.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(ErrorFromErrno(error, hostPath)), 0;
  }
  if ((disposition == Disposition::CreateAlways || disposition == Disposition::TruncateExisting) &&
      ::ftruncate(fd, 0) != 0) {
    const int error = errno;
    ::close(fd);
    return Fail(ErrorFromErrno(error, hostPath)), 0;
  }
  return ToHandle(fd);
}

bool CloseFile(FileHandle handle) {
  if (handle <= 0) return Fail(kErrorInvalidHandle);
  // Closing also gives up the lock taken when the file was opened.
  if (::close(ToFd(handle)) != 0) return Fail(ErrorFromErrno(errno, {}));
  return true;
}

bool ReadFromFile(FileHandle handle, void* buffer, uint32_t count, uint32_t* moved) {
  *moved = 0;
  if (handle <= 0) return Fail(kErrorInvalidHandle);
  if (HasErrorSource()) {
    if (uint32_t injected = InjectedError(FileOp::Read, PathOf(handle))) return Fail(injected);
  }
  char* bytes = static_cast<char*>(buffer);
  // read may return less than asked, so it is repeated until the count or the end of the file is
  // reached. With 10 bytes left and a count of 16, the result is true and *moved is 10. After an
  // error *moved still tells how many bytes arrived before it.
  while (*moved < count) {
    const ssize_t got = ::read(ToFd(handle), bytes + *moved, count - *moved);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail(ErrorFromErrno(errno, {}));
    }
    if (got == 0) break;  // end of file: success with fewer bytes, as a synchronous read reports
    *moved += static_cast<uint32_t>(got);
  }
  return true;
}

bool WriteToFile(FileHandle handle, const void* buffer, uint32_t count, uint32_t* moved) {
  *moved = 0;
  if (handle <= 0) return Fail(kErrorInvalidHandle);
  if (HasErrorSource()) {
    if (uint32_t injected = InjectedError(FileOp::Write, PathOf(handle))) return Fail(injected);
  }
  // *moved is all or nothing: it stays 0 on failure, even if part of the data has reached the
  // file.
  if (!WriteAll(ToFd(handle), buffer, count)) return Fail(ErrorFromErrno(errno, {}));
  *moved = count;
  return true;
}

bool SeekFile(FileHandle handle, int64_t distance, SeekOrigin origin, uint64_t* position) {
  if (handle <= 0) return Fail(kErrorInvalidHandle);
  const int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  const off_t result = ::lseek(ToFd(handle), static_cast<off_t>(distance), whence);
  if (result < 0) return Fail(errno == EINVAL ? 131u /* negative seek */ : ErrorFromErrno(errno, {}));
  // position may be null when the caller does not need the new offset.
  if (position) *position = static_cast<uint64_t>(result);
  return true;
}

bool GetFileSize(FileHandle handle, uint64_t* size) {
  struct stat info {};
  if (handle <= 0 || ::fstat(ToFd(handle), &info) != 0) return Fail(kErrorInvalidHandle);
  *size = static_cast<uint64_t>(info.st_size);
  return true;
}

// The new handle is open for reading only, whatever the original allowed, starts at offset 0 and
// takes no lock.
FileHandle DuplicateFile(FileHandle handle) {
  if (handle <= 0) return Fail(kErrorInvalidHandle), 0;
  // A duplicate has its own position, as a second reader needs: reopen rather than dup().
  const std::string path = PathOf(handle);
  const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Fail(ErrorFromErrno(errno, path)), 0;
  return ToHandle(fd);
}

bool GetLastWriteTime(FileHandle handle, FileTimeUtc* time) {
  struct stat info {};
  if (handle <= 0 || ::fstat(ToFd(handle), &info) != 0) return Fail(kErrorInvalidHandle);
  // In struct tm years count from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  // Fractions of a second are dropped.
  struct tm parts {};
  const time_t seconds = info.st_mtim.tv_sec;
  if (!::gmtime_r(&seconds, &parts)) return Fail(kErrorGenFailure);
  *time = {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec};
  return true;
}

// True only for a regular file, or a link to one; the answer false does not set the last error.
bool FileExists(const std::string& hostPath) {
  struct stat info {};
  return ::stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool FolderExists(const std::string& hostPath) { return IsFolder(hostPath); }

// Creates each prefix of the path in turn: "a/b/c" makes "a", "a/b" and "a/b/c". The empty prefix
// before a leading slash is skipped. A folder that already exists, or that another process makes
// meanwhile, is accepted through EEXIST.
bool MakeFolders(const std::string& hostFolder) {
  if (IsFolder(hostFolder)) return true;
  std::string path;
  size_t start = 0;
  while (start <= hostFolder.size()) {
    size_t slash = hostFolder.find('/', start);
    if (slash == std::string::npos) slash = hostFolder.size();
    path = hostFolder.substr(0, slash);
    if (!path.empty()) {
      if (::mkdir(path.c_str(), 0755) == 0) {
        // A folder whose entry is lost in a crash takes every file written into it along.
        if (!SyncFolder(ParentFolder(path))) return false;
      } else if (errno != EEXIST) {
        return Fail(ErrorFromErrno(errno, path));
      }
    }
    // After the last part, slash equals the size, so start moves past it and ends the loop.
    start = slash + 1;
  }
  // EEXIST is also what mkdir reports when a plain file has the name, so the end result is checked
  // once more.
  if (!IsFolder(hostFolder)) return Fail(kErrorPathNotFound);
  return true;
}

bool SyncFolder(const std::string& hostFolder) {
  if (uint32_t injected = InjectedError(FileOp::SyncFolder, hostFolder)) return Fail(injected);
  const int folder = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return Fail(ErrorFromErrno(errno, hostFolder));
  // fsync answers EINVAL where the file system cannot sync a folder; that counts as success,
  // because nothing more can be done there.
  const bool synced = ::fsync(folder) == 0 || errno == EINVAL;
  const int error = errno;
  ::close(folder);
  return synced ? true : Fail(ErrorFromErrno(error, hostFolder));
}

// An existing target is replaced in one step, so others see either the old file or the new one.
// The error source is asked about the target, not the source name.
bool RenameFile(const std::string& from, const std::string& to) {
  if (uint32_t injected = InjectedError(FileOp::Rename, to)) return Fail(injected);
  if (::rename(from.c_str(), to.c_str()) != 0) return Fail(ErrorFromErrno(errno, to));
  return true;
}

bool RenameFileWithoutReplacing(const std::string& from, const std::string& to) {
  if (uint32_t injected = InjectedError(FileOp::Rename, to)) return Fail(injected);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  // EINVAL means the file system lacks the flag and ENOSYS that the kernel lacks the call. Other
  // errors, such as a name already taken, are final.
  if (errno != EINVAL && errno != ENOSYS) return Fail(ErrorFromErrno(errno, to));
  // A file system without that rename: a second link to the file fails when the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return Fail(ErrorFromErrno(errno, to));
  // If the old name cannot be removed, the new link is taken back, so that a failure leaves the
  // file under its old name only.
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    return Fail(ErrorFromErrno(error, from));
  }
  return true;
}

bool RemoveFile(const std::string& hostPath) {
  if (uint32_t injected = InjectedError(FileOp::Remove, hostPath)) return Fail(injected);
  if (::unlink(hostPath.c_str()) != 0) return Fail(ErrorFromErrno(errno, hostPath));
  return true;
}

// The shortest match has 2 + 1 + 6 = 9 characters, as in ".a.Ab12Cd", where the second dot is at
// index 9 - 6 - 1 = 2.
bool IsTemporaryFileName(const std::string& name) {
  // "." NAME "." XXXXXX, NAME not empty
  if (name.size() < 2 + 1 + kRandomPartLength || name[0] != '.') return false;
  const size_t dot = name.size() - kRandomPartLength - 1;
  if (name[dot] != '.') return false;
  for (size_t i = dot + 1; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// For the target "save.dat", ".save.dat.Ab12Cd" fits with 8 + 2 + 6 = 16 characters. The exact
// length keeps out temporaries of longer names that merely begin the same way.
bool IsTemporaryFileNameOf(const std::string& name, const std::string& targetName) {
  return IsTemporaryFileName(name) && name.size() == targetName.size() + 2 + kRandomPartLength &&
         name.compare(1, targetName.size(), targetName) == 0;
}

bool RemoveLeftoverTemporaryFiles(const std::string& hostFolder) {
  DIR* dir = ::opendir(hostFolder.c_str());
  // A folder that does not exist holds no leftovers, so that is success.
  if (!dir) return errno == ENOENT ? true : Fail(ErrorFromErrno(errno, hostFolder));
  // Names are gathered first and removed after closedir, so the folder does not change while it is
  // being read.
  std::vector<std::string> leftovers;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!IsTemporaryFileName(name)) continue;
    const std::string path = hostFolder + "/" + name;
    struct stat info {};
    // lstat looks at the entry itself, so a symbolic link with a fitting name is left alone.
    if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !IsLive(path)) leftovers.push_back(path);
  }
  ::closedir(dir);
  bool removedAll = true;
  // RemoveFile stands to the left of && so that it runs for every path, even after one has failed.
  for (const std::string& path : leftovers) removedAll = RemoveFile(path) && removedAll;
  return removedAll;
}

// After a successful PutInPlace there is nothing to abandon; in a writer left unfinished this
// removes the temporary file and the target keeps its old contents.
DurableFileWriter::~DurableFileWriter() { Abandon(); }

bool DurableFileWriter::Begin(const std::string& hostPath) {
  Abandon();
  if (uint32_t injected = InjectedError(FileOp::OpenWrite, hostPath)) return Fail(injected);
  const std::string folder = ParentFolder(hostPath);
  const size_t slash = hostPath.find_last_of('/');
  // The temporary lies in the target's own folder because rename works only within one file
  // system. "/saves/a.dat" gives "/saves/.a.dat." and then six random characters.
  const std::string prefix = folder + "/." + hostPath.substr(slash == std::string::npos ? 0 : slash + 1) + ".";
  // Created with the permissions a plain create gives (the umask applies), not mkstemp's 0600. The
  // folder is made only when the first try finds it missing.
  int fd = -1;
  std::string temporary;
  bool madeFolders = false;
  for (int attempt = 0; fd < 0 && attempt < kTemporaryNameAttempts; ++attempt) {
    temporary = prefix + RandomPart();
    fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // On success the loop condition ends the loop; on EEXIST the next round draws another name.
    if (fd >= 0 || errno == EEXIST) continue;
    if (errno != ENOENT || madeFolders) break;
    if (!MakeFolders(folder)) return false;
    madeFolders = true;
  }
  if (fd < 0) return Fail(ErrorFromErrno(errno, temporary));
  // The members are set only once the file exists, so a failed Begin leaves no temporary to clean
  // up.
  target_ = hostPath;
  temporary_ = temporary;
  fd_ = fd;
  SetLive(temporary_, true);
  return true;
}

// Any failure abandons the whole file. Later calls to Write then fail with an invalid handle until
// Begin is called again.
bool DurableFileWriter::Write(const void* data, size_t size) {
  if (fd_ < 0) return Fail(kErrorInvalidHandle);
  if (uint32_t injected = InjectedError(FileOp::Write, target_)) return Abandon(), Fail(injected);
  // An injected cut acts like a disk filling up: the permitted part is written, then the write
  // fails.
  if (const size_t allowed = AllowedWriteSize(target_, size); allowed < size) {
    (void)WriteAll(fd_, data, allowed);
    Abandon();
    return Fail(kErrorDiskFull);
  }
  if (!WriteAll(fd_, data, size)) {
    // Converted before Abandon, whose close and unlink may change errno.
    const uint32_t error = ErrorFromErrno(errno, target_);
    Abandon();
    return Fail(error);
  }
  return true;
}

void DurableFileWriter::StartSync() {
  // Only a head start: Stage's fdatasync is what makes the bytes durable, and it reports errors.
  if (fd_ >= 0) ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool DurableFileWriter::Stage() {
  // With the descriptor closed but a temporary name still held, the file has already been staged,
  // so calling again does no harm; PutInPlace counts on this. With neither, there is nothing to
  // stage.
  if (fd_ < 0) return temporary_.empty() ? Fail(kErrorInvalidHandle) : true;
  if (uint32_t injected = InjectedError(FileOp::Sync, target_)) return Abandon(), Fail(injected);
  // The data and the size are what a reader needs; the times are not worth a metadata write.
  if (::fdatasync(fd_) != 0) {
    const uint32_t error = ErrorFromErrno(errno, target_);
    Abandon();
    return Fail(error);
  }
  const int fd = fd_;
  // Cleared before close, so that Abandon does not close the same number again after a failure; by
  // then it could belong to a file opened by another thread.
  fd_ = -1;
  if (::close(fd) != 0) {
    const uint32_t error = ErrorFromErrno(errno, target_);
    Abandon();
    return Fail(error);
  }
  return true;
}

// If only the rename fails, the staged file and its name are kept, so the caller can try again or
// abandon it. The folder is not synced here, so the new name may not survive a crash until
// SyncFolder has run.
bool DurableFileWriter::PutInPlace() {
  if (!Stage()) return false;
  if (!RenameFile(temporary_, target_)) return false;
  Forget();
  return true;
}

bool DurableFileWriter::Commit() {
  if (!PutInPlace()) {
    const uint32_t error = LastFileError();
    Abandon();
    return Fail(error);
  }
  // False here means the new file is already in place and only the sync of its folder failed.
  // target_ is still valid because Forget clears only the temporary name.
  return SyncFolder(ParentFolder(target_));
}

void DurableFileWriter::Abandon() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (!temporary_.empty()) {
    const uint32_t error = LastFileError();
    RemoveFile(temporary_);
    t_lastError = error;  // the failure that led here is the one to report
    Forget();
  }
}

// Unlike Abandon this leaves the temporary file on disk. It no longer counts as live, so a later
// sweep may remove it.
void DurableFileWriter::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  Forget();
}

void DurableFileWriter::Forget() {
  // The name must leave the live set before it is cleared, as it is the key there.
  if (!temporary_.empty()) SetLive(temporary_, false);
  temporary_.clear();
}

// Overwrites the existing bytes from the start without a temporary file, so a failure part way can
// leave a mix of old and new data. Use DurableFileWriter where that matters.
bool WriteFileInPlace(const std::string& hostPath, const void* data, size_t size, bool sync) {
  if (uint32_t injected = InjectedError(FileOp::OpenWrite, hostPath)) return Fail(injected);
  const int fd = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return Fail(ErrorFromErrno(errno, hostPath));
  uint32_t error = InjectedError(FileOp::Write, hostPath);
  if (error == kErrorNone) {
    const size_t allowed = AllowedWriteSize(hostPath, size);
    const char* bytes = static_cast<const char*>(data);
    for (size_t done = 0; done < std::min(allowed, size) && error == kErrorNone;) {
      const ssize_t written = ::pwrite(fd, bytes + done, std::min(allowed, size) - done, static_cast<off_t>(done));
      // An interrupted call sets no error and adds nothing to done, so the same range is tried
      // again.
      if (written < 0 && errno != EINTR) error = ErrorFromErrno(errno, hostPath);
      if (written > 0) done += static_cast<size_t>(written);
    }
    if (error == kErrorNone && allowed < size) error = kErrorDiskFull;
  }
  // Cuts off what remains of a longer old file: 60 new bytes over 100 old ones leave 60. Coming
  // after the writes, it is skipped if they failed.
  if (error == kErrorNone && ::ftruncate(fd, static_cast<off_t>(size)) != 0) error = ErrorFromErrno(errno, hostPath);
  if (error == kErrorNone && sync) {
    error = InjectedError(FileOp::Sync, hostPath);
    if (error == kErrorNone && ::fdatasync(fd) != 0) error = ErrorFromErrno(errno, hostPath);
  }
  // The descriptor is closed on every path from here up to the open, but an earlier error takes
  // precedence over one from close.
  if (::close(fd) != 0 && error == kErrorNone) error = ErrorFromErrno(errno, hostPath);
  return error == kErrorNone ? true : Fail(error);
}

// kNotOpened means the file could not be opened or locked, kNotRead that it was opened but its
// contents were not obtained. bytes is empty after either; an empty file gives kRead and no bytes.
WholeFileResult ReadWholeHostFile(const std::string& hostPath, size_t maxSize, std::vector<uint8_t>* bytes) {
  bytes->clear();
  struct stat info {};
  const int fd = OpenSharedForRead(hostPath, &info);
  if (fd < 0) return WholeFileResult::kNotOpened;
  WholeFileResult result = WholeFileResult::kRead;
  // Checked before any memory is reserved; a file of exactly maxSize is accepted.
  if (static_cast<uint64_t>(info.st_size) > maxSize) {
    Fail(kErrorGenFailure);
    result = WholeFileResult::kNotRead;
  } else if (uint32_t injected = InjectedError(FileOp::Read, hostPath)) {
    Fail(injected);
    result = WholeFileResult::kNotRead;
  } else {
    // The exception is caught here so that the descriptor below is still closed.
    try {
      bytes->resize(static_cast<size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
      Fail(kErrorGenFailure);
      result = WholeFileResult::kNotRead;
    }
    // Reads as many bytes as fstat reported, so data appended after that is not included.
    for (size_t done = 0; result == WholeFileResult::kRead && done < bytes->size();) {
      const ssize_t got = ::read(fd, bytes->data() + done, bytes->size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        // A file that ends before its size was cut while it was read.
        Fail(got < 0 ? ErrorFromErrno(errno, hostPath) : kErrorHandleEof);
        result = WholeFileResult::kNotRead;
      } else {
        done += static_cast<size_t>(got);
      }
    }
  }
  ::close(fd);
  if (result != WholeFileResult::kRead) bytes->clear();
  return result;
}

bool WriteFileDurably(const std::string& hostPath, const void* data, size_t size) {
  DurableFileWriter writer;
  // The first failing step ends the chain, and its error is the one LastFileError gives.
  return writer.Begin(hostPath) && writer.Write(data, size) && writer.Commit();
}

}  // namespace platform
