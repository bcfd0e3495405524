#include "platform/verified_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/sha256.h"

extern char** environ;

namespace platform {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The digest of an open file from its start; empty when it cannot be read.
std::string DigestOf(int fd) {
  Sha256 sum;
  char buffer[65536];
  off_t offset = 0;
  for (;;) {
    const ssize_t count = ::pread(fd, buffer, sizeof buffer, offset);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return {};
    if (count == 0) break;
    sum.Add(buffer, static_cast<size_t>(count));
    offset += count;
  }
  return sum.FinishHex();
}

// The grandchild runs the program, so that it is nobody's child to wait for once this process has
// ended; an exec that fails writes its errno into the pipe, which an exec that succeeds closes.
[[noreturn]] void RunInGrandchild(int programFd, const char* workingFolder, const char* name, int reportFd) {
  const pid_t grandchild = ::fork();
  if (grandchild > 0) ::_exit(0);
  int failure = 0;
  if (grandchild < 0 || ::chdir(workingFolder) != 0) {
    failure = errno;
  } else {
    // A copy without close-on-exec: a script's interpreter opens its file by this descriptor.
    const int open = ::dup(programFd);
    char* const arguments[] = {const_cast<char*>(name), nullptr};
    if (open >= 0) ::fexecve(open, arguments, environ);
    failure = errno;
  }
  ssize_t ignored = ::write(reportFd, &failure, sizeof failure);
  (void)ignored;
  ::_exit(127);
}

}  // namespace

ProgramStart StartVerifiedProgram(const std::string& hostPath, const std::string& hostWorkingFolder,
                                  std::string_view sha256Hex, std::string* why) {
  const FileDescriptor program(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC));
  if (program.Get() < 0) {
    *why = hostPath + ": " + std::strerror(errno);
    return ProgramStart::kNotRead;
  }
  const std::string digest = DigestOf(program.Get());
  if (digest.empty()) {
    *why = hostPath + ": " + std::strerror(errno);
    return ProgramStart::kNotRead;
  }
  if (!SameDigest(sha256Hex, digest)) {
    *why = hostPath + ": SHA-256 " + digest + " is not the one given";
    return ProgramStart::kDigestDiffers;
  }
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    *why = std::string("no pipe: ") + std::strerror(errno);
    return ProgramStart::kNotStarted;
  }
  const pid_t child = ::fork();
  if (child == 0) RunInGrandchild(program.Get(), hostWorkingFolder.c_str(), hostPath.c_str(), report[1]);
  ::close(report[1]);
  int failure = 0;
  if (child < 0) {
    failure = errno;
  } else {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    ssize_t count;
    do {
      count = ::read(report[0], &failure, sizeof failure);
    } while (count < 0 && errno == EINTR);
    if (count != static_cast<ssize_t>(sizeof failure)) failure = 0;
  }
  ::close(report[0]);
  if (failure != 0) {
    *why = hostPath + ": " + std::strerror(failure);
    return ProgramStart::kNotStarted;
  }
  return ProgramStart::kStarted;
}

bool MarkExecutable(const std::string& hostPath) {
  struct stat status;
  if (::stat(hostPath.c_str(), &status) != 0) return false;
  const mode_t readers = status.st_mode & (S_IRUSR | S_IRGRP | S_IROTH);
  return ::chmod(hostPath.c_str(), (status.st_mode & 07777) | (readers >> 2)) == 0;
}

}  // namespace platform
