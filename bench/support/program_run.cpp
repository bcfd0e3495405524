/*
 * Starts a program with the probe loaded, follows its presents through a pipe and reads its costs
 * from the kernel. The constructor makes the folder, the pipe and the process; after that Collect
 * alone reads the pipe, and WaitUntilQuiet and CollectArrived call it to fill presents_. Failures
 * go through Fail into error_, where the first one stays. Stop ends the program and judges its
 * exit, while the destructor just kills what still runs. Process figures have to be read before
 * Stop, which sets pid_ back to 0.
 */
#include "program_run.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <span>
#include <sstream>
#include <thread>

extern char** environ;

namespace bench {
namespace {

namespace fs = std::filesystem;

// The descriptor the probe writes to inside the program: well above those a program opens early.
constexpr int kProbeFd = 198;
// How long a program may take to end once asked.
constexpr int kStopLimitMs = 10000;

// Three layers are written in turn, the later ones winning: the benchmark's own environment, the
// run's settings, then setUp's entries. The map keeps one value for each name, so the program
// never sees a name twice.
std::map<std::string, std::string> ChildEnvironment(const std::string& root, const std::string& framesFolder,
                                                    const RunSetUp& setUp) {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const size_t equals = text.find('=');
    if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
  }
  variables["SDL_AUDIODRIVER"] = "dummy";
  // A renderer or thread count set in the benchmark's shell would otherwise change what is
  // measured; on the dummy driver both stay unset.
  variables.erase("SDL_RENDER_DRIVER");
  variables.erase("LP_NUM_THREADS");
  if (OnXServer()) {
    variables["SDL_VIDEODRIVER"] = "x11";
    variables["SDL_RENDER_DRIVER"] = "opengl";
    variables["LP_NUM_THREADS"] = "0";
  } else {
    variables["SDL_VIDEODRIVER"] = "dummy";
  }
  variables["XDG_DATA_HOME"] = root + "/data";
  variables["XDG_RUNTIME_DIR"] = root;
  variables["LD_PRELOAD"] = VORLENT_PRESENT_PROBE;
  variables["VORLENT_PRESENT_FD"] = std::to_string(kProbeFd);
  // An inherited value would make the probe read back and write frames during a timed run.
  variables.erase("VORLENT_PRESENT_FRAMES");
  if (!framesFolder.empty()) variables["VORLENT_PRESENT_FRAMES"] = framesFolder;
  for (const std::string& entry : setUp.environment) {
    const size_t equals = entry.find('=');
    if (equals != std::string::npos) variables[entry.substr(0, equals)] = entry.substr(equals + 1);
  }
  return variables;
}

std::string ReadText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The number after `key` in a /proc status file; 0 when it is not there.
int64_t StatusField(const std::string& path, const std::string& key) {
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    // The key has to stand at the start of the line, which keeps "voluntary_ctxt_switches:" from
    // matching inside "nonvoluntary_ctxt_switches:". atoll skips the blanks after the key and
    // stops at a unit such as " kB".
    if (line.compare(0, key.size(), key) == 0) return std::atoll(line.c_str() + key.size());
  }
  return 0;
}

}  // namespace

bool OnXServer() {
  static const bool x = std::getenv("DISPLAY") != nullptr;
  return x;
}

const char* DisplayLabel() { return OnXServer() ? "xvfb, opengl" : "dummy video"; }

int64_t NowNs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

// A step that calls Fail leaves pid_ at 0, so WaitUntilQuiet and Stop return false at once and the
// destructor has no process to kill.
ProgramRun::ProgramRun(const RunOptions& options, const RunSetUp& setUp) {
  char pattern[] = "/tmp/vorlent-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    Fail("no temporary folder");
    return;
  }
  root_ = pattern;
  fs::create_directories(root_ + "/data");
  if (!setUp.dataFrom.empty()) {
    std::error_code failed;
    fs::copy(setUp.dataFrom, root_ + "/data", fs::copy_options::recursive, failed);
    if (failed) {
      Fail("cannot copy " + setUp.dataFrom + ": " + failed.message());
      return;
    }
  }

  int pipeFds[2];
  // With O_CLOEXEC neither end passes into the program as it is; only the copy that dup2 makes at
  // kProbeFd survives the exec.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) {
    Fail("no pipe");
    return;
  }
  presentPipe_ = pipeFds[0];
  // A program is never held up by a reader that has fallen behind.
  fcntl(pipeFds[1], F_SETFL, O_NONBLOCK);

  std::vector<std::string> argumentText{options.program};
  argumentText.insert(argumentText.end(), options.arguments.begin(), options.arguments.end());
  std::vector<char*> argv;
  // argv points into these strings, so argumentText must be complete before the first pointer is
  // taken and must not change until the spawn. The same goes for environmentText and envp.
  for (std::string& argument : argumentText) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::vector<std::string> environmentText;
  for (const auto& [name, value] : ChildEnvironment(root_, options.framesFolder, setUp)) {
    environmentText.push_back(name + "=" + value);
  }
  std::vector<char*> envp;
  for (std::string& entry : environmentText) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string output = root_ + "/output.txt";
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // This has to follow the opening of stdout, so that stderr joins it in output.txt, the text Fail
  // quotes.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], kProbeFd);
  startNs_ = NowNs();
  const int spawned = posix_spawn(&pid_, options.program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // While this process held a write end, the read in Collect could never reach the pipe's end, and
  // a program that had ended would look merely quiet.
  close(pipeFds[1]);
  if (spawned != 0) {
    pid_ = 0;
    Fail("cannot start " + options.program + ": " + std::strerror(spawned));
  }
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    // Killed and reaped before the folder is removed, so the program can no longer write into it.
    waitpid(pid_, nullptr, 0);
  }
  if (presentPipe_ >= 0) close(presentPipe_);
  std::error_code ignored;
  if (!root_.empty()) fs::remove_all(root_, ignored);
}

void ProgramRun::Fail(const std::string& what) {
  if (!error_.empty()) return;
  error_ = what;
  if (root_.empty()) return;
  const std::string output = ReadText(root_ + "/output.txt");
  if (!output.empty()) error_ += "; the program wrote: " + output.substr(0, 2000);
}

bool ProgramRun::Collect(int timeoutMs) {
  pollfd waiting{presentPipe_, POLLIN, 0};
  const int ready = poll(&waiting, 1, std::max(timeoutMs, 0));
  // A timeout and an interrupted wait both count as no news; the callers decide by the clock or by
  // the number of presents whether to go on.
  if (ready <= 0) return true;
  int64_t stamps[64];
  // A stamp is 8 bytes, which a pipe takes whole or not at all, so a read gets whole stamps, at
  // most 64 at a time.
  const ssize_t got = read(presentPipe_, stamps, sizeof stamps);
  if (got <= 0) return false;  // every writer has gone: the program ended
  // A negated stamp is a further part of the frame before it, which it ends later.
  for (const int64_t stamp : std::span(stamps, static_cast<size_t>(got) / sizeof(int64_t))) {
    // Stamps 100, -130, 200 leave the presents 130 and 200. A negated stamp with no frame before
    // it begins one.
    if (stamp >= 0 || presents_.empty()) {
      presents_.push_back(stamp < 0 ? -stamp : stamp);
    } else {
      presents_.back() = -stamp;
    }
  }
  return true;
}

bool ProgramRun::WaitUntilQuiet(size_t atLeast, int quietMs, int limitMs) {
  if (!error_.empty()) return false;
  const int64_t quietNs = int64_t{quietMs} * 1000000;
  const int64_t deadline = NowNs() + int64_t{limitMs} * 1000000;
  for (;;) {
    const int64_t now = NowNs();
    int64_t until = deadline;
    if (presents_.size() >= atLeast && !presents_.empty()) {
      if (now - presents_.back() >= quietNs) return true;
      // Sleeps until quiet could be reached, or the deadline if that is nearer. With quietMs 50, a
      // last present at 1000 ms and now 1020, the wait is 30 ms; a present at 1030 moves the end
      // to 1080.
      until = std::min(until, presents_.back() + quietNs);
    }
    if (now >= deadline) {
      Fail("no quiet after " + std::to_string(atLeast) + " presents within " + std::to_string(limitMs) + " ms (" +
           std::to_string(presents_.size()) + " came)");
      return false;
    }
    // Rounded up to whole milliseconds: 0.4 ms left becomes 1, where 0 would make the loop spin.
    if (!Collect(static_cast<int>((until - now + 999999) / 1000000))) {
      Fail("the program ended early");
      return false;
    }
  }
}

void ProgramRun::CollectArrived() {
  // One Collect takes 64 stamps at most, so it is repeated until a pass adds no present. SIZE_MAX
  // lets the first pass run.
  for (size_t before = SIZE_MAX; before != presents_.size();) {
    before = presents_.size();
    if (!Collect(0)) return;
  }
}

double ProgramRun::CpuSeconds() const {
  clockid_t clock;
  timespec used{};
  if (clock_getcpuclockid(pid_, &clock) != 0 || clock_gettime(clock, &used) != 0) return 0;
  return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) * 1e-9;
}

int64_t ProgramRun::ContextSwitches() const {
  int64_t switches = 0;
  std::error_code ignored;
  // A thread's status file counts that thread's switches alone, hence the sum over the tasks. When
  // the process cannot be listed the sum is 0.
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid_) + "/task", ignored)) {
    const std::string status = task.path().string() + "/status";
    switches += StatusField(status, "voluntary_ctxt_switches:") + StatusField(status, "nonvoluntary_ctxt_switches:");
  }
  return switches;
}

int64_t ProgramRun::PeakResidentKb() const {
  return StatusField("/proc/" + std::to_string(pid_) + "/status", "VmHWM:");
}

bool ProgramRun::Stop() {
  if (pid_ <= 0) return error_.empty();
  // Through syscall: glibc 2.36's <sys/pidfd.h> declares pidfd_open without C linkage.
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid_, 0));
  kill(pid_, SIGTERM);
  if (pidfd >= 0) {
    const int64_t deadline = NowNs() + int64_t{kStopLimitMs} * 1000000;
    pollfd ending{pidfd, POLLIN, 0};
    // A signal to the benchmark does not cut the wait short.
    for (;;) {
      const int64_t leftMs = (deadline - NowNs()) / 1000000;
      if (leftMs <= 0 || poll(&ending, 1, static_cast<int>(leftMs)) >= 0 || errno != EINTR) break;
    }
    close(pidfd);
  }
  int status = 0;
  // The waiting is already done, so WNOHANG only asks for the result; another answer than the pid
  // means there is no ended program to reap.
  if (waitpid(pid_, &status, WNOHANG) != pid_) {
    // Not left running into the next measurement, nor for the destructor to wait on.
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
    Fail("the program did not end within " + std::to_string(kStopLimitMs) + " ms of SIGTERM (killed)");
    return false;
  }
  pid_ = 0;
  // Death by a signal, SIGTERM included, is a failure too: the program has to catch the signal and
  // exit with 0.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    Fail("the program ended with status " + std::to_string(status));
    return false;
  }
  return error_.empty();
}

WatchedFigures Watch(ProgramRun& run, int seconds) {
  // Empties the pipe first, so that presents from before the watch are not counted in it. The wall
  // time is measured rather than taken from `seconds`, because sleep_for may last longer than
  // asked.
  run.CollectArrived();
  const size_t presentsBefore = run.presents().size();
  const double cpuBefore = run.CpuSeconds();
  const int64_t switchesBefore = run.ContextSwitches();
  const int64_t from = NowNs();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  WatchedFigures figures;
  figures.cpuSeconds = run.CpuSeconds() - cpuBefore;
  figures.switches = run.ContextSwitches() - switchesBefore;
  figures.wallSeconds = static_cast<double>(NowNs() - from) * 1e-9;
  run.CollectArrived();
  figures.presents = run.presents().size() - presentsBefore;
  return figures;
}

}  // namespace bench
