// What every fuzz target runs under: a temporary folder of its own that holds the game folder and
// the application-data folder (nothing of the user's is read or written), SDL's dummy drivers,
// message boxes answered at once instead of shown, a clock that runs fast and restarts with every
// input, and an application object whose message pump reports the program ending once an input
// has had its time, so that every waiting loop of the engine returns.
//
// A target calls BeginInput for every input (the first call makes the host), and StartApp when
// the code it feeds needs the application object: every input then starts from the same state
// whatever ran before it.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "support/test_support.h"

class CWinApp;

namespace fuzz {

// The engine clock advances this much at every reading: a timed wait of the engine ends after a
// few turns of its loop instead of in real time.
constexpr uint32_t kClockStepMs = 250;
// An input's time when the target does not give one: far more than reading one small file takes.
constexpr std::chrono::milliseconds kInputBudget{1000};

class Host {
 public:
  static Host& Get();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Host paths of a file in the game folder (beside the program) and in the save folder.
  std::string GameFile(const std::string& name) const;
  std::string SaveFile(const std::string& name) const;
  // The engine's form of a host path.
  static std::string EnginePath(const std::string& hostPath);
  static void WriteBytes(const std::string& hostPath, const uint8_t* data, size_t size);

  // Starts an input: the application object of the last one gone, the save folder emptied, the
  // clock restarted, and the input's time (wall clock) counted from now on.
  void BeginInput(std::chrono::milliseconds budget = kInputBudget);
  // Counts the input's time from now on instead, once what it runs on is made.
  void RestartTime(std::chrono::milliseconds budget);
  // A new application object with its settings loaded from the game and save folders.
  CWinApp& StartApp();
  // Whether the input has had its time (the application's message pump then says the program is
  // ending).
  bool PastDeadline() const;

 private:
  Host();

  TempFolder temp_;
  std::unique_ptr<CWinApp> app_;
};

}  // namespace fuzz
