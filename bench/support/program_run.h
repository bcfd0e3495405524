// A program the benchmarks start and watch from outside: the sample game's program or a baseline
// program, each run a new process with folders of its own for its saves and its lock, on the
// display the benchmark runs on, with the present probe (present_probe.cpp) loaded into it.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Without DISPLAY the programs run on SDL's dummy video driver (the software renderer, off
// screen). Under xvfb-run they draw into a window on the X server with SDL's opengl renderer on
// Mesa's software rasteriser kept to the calling thread (LP_NUM_THREADS=0), so that a frame costs
// the same however busy the other cores are.
bool OnXServer();
const char* DisplayLabel();

// CLOCK_MONOTONIC in nanoseconds, the clock the probe stamps presents with.
int64_t NowNs();

struct RunOptions {
  std::string program;
  std::vector<std::string> arguments;
  // Not empty: the probe writes every frame it presents into this folder (runs that check, untimed).
  std::string framesFolder;
};

// What a run may be given besides: variables set for the program over the run's own
// ("NAME=value"), and a folder whose contents the program finds in its data folder at its start
// (saves made by an earlier run, say).
struct RunSetUp {
  std::vector<std::string> environment;
  std::string dataFrom;
};

class ProgramRun {
 public:
  explicit ProgramRun(const RunOptions& options, const RunSetUp& setUp = {});
  ~ProgramRun();  // ends the program when it still runs, and removes its folders
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  // Empty while all is well; else what went wrong (the program's own output included).
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }
  // The program's data folder (XDG_DATA_HOME), removed with the run.
  std::string dataFolder() const { return root_ + "/data"; }
  // The moment just before the process was made.
  int64_t startNs() const { return startNs_; }
  // When each present so far returned, in order.
  const std::vector<int64_t>& presents() const { return presents_; }

  // Collects presents until at least `atLeast` came and then none for quietMs; false (and
  // error()) when that takes longer than limitMs from now or the program ends.
  bool WaitUntilQuiet(size_t atLeast, int quietMs, int limitMs);
  // Takes the presents that have arrived so far, without waiting for more.
  void CollectArrived();

  // The whole process, every thread: CPU seconds so far, context switches so far, the peak of
  // its resident memory so far (kB).
  double CpuSeconds() const;
  int64_t ContextSwitches() const;
  int64_t PeakResidentKb() const;

  // Asks the program to end (SIGTERM) and waits; false (and error()) when it does not end within
  // a few seconds (it is then killed) or ends with another status than 0.
  bool Stop();

 private:
  void Fail(const std::string& what);
  // Reads the presents that have arrived, waiting up to timeoutMs for the first; false at the
  // pipe's end.
  bool Collect(int timeoutMs);

  std::string root_;  // the run's own folder: the program's data and runtime folders, its output
  pid_t pid_ = 0;
  int presentPipe_ = -1;
  int64_t startNs_ = 0;
  std::vector<int64_t> presents_;
  std::string error_;
};

// What a running program spent while it was watched for a number of seconds: the CPU time of
// the whole process, the wall time, its context switches and the presents that arrived meanwhile.
struct WatchedFigures {
  double cpuSeconds = 0;
  double wallSeconds = 0;
  int64_t switches = 0;
  size_t presents = 0;
};
WatchedFigures Watch(ProgramRun& run, int seconds);

}  // namespace bench
