// The closing table of a benchmark program: each of the engine's figures beside its baseline's
// from the same run, their ratio and whether the goal is met. With --benchmark_repetitions the
// figures are the medians of the repetitions, else the single runs.
#pragma once
#include <string>
#include <vector>

namespace bench {

struct Comparison {
  enum class Goal {
    kNone,          // the figures are shown for information
    kRatioAtMost,   // engine / baseline <= bound
    kEngineAtMost,  // the engine's figure itself <= bound (the baseline is shown beside it)
  };

  std::string engine;  // benchmark names as registered, with their arguments ("BM_Rows/Over_sse2")
  std::string baseline;
  std::string counter;  // a user counter; empty for the real time per iteration
  Goal goal = Goal::kNone;
  double bound = 0;
};

Comparison RatioAtMost(std::string engine, std::string baseline, double bound, std::string counter = {});
Comparison EngineAtMost(std::string engine, std::string baseline, std::string counter, double bound);
Comparison ForInformation(std::string engine, std::string baseline, std::string counter = {});

// Runs the benchmarks the command line selects with the console output, then prints the
// comparisons whose two benchmarks ran. main's exit code.
int RunWithComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons);

}  // namespace bench
