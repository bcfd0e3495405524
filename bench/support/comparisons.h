// The closing table of a benchmark program: each of the engine's figures beside its baseline's
// from the same run, their ratio and whether the goal is met.
//
// The program runs its benchmarks in rounds, each round every selected benchmark once in the
// order they are registered (an engine's benchmark beside its baseline's), so that the two meet
// the same moments of a machine whose load changes: kDefaultRounds rounds unless the program or
// --benchmark_repetitions asks for another number, each of kRoundMinTimeSeconds unless
// --benchmark_min_time says otherwise. Each figure is the median of the rounds with its
// interquartile range beside it, and a goal is judged by the rule of verdict.h: when the spreads
// leave its verdict open the table says the machine was too busy instead of giving one. A
// benchmark that fails in some rounds is shown from the others, with the failure beside it.
#pragma once
#include <string>
#include <vector>

namespace bench {

inline constexpr int kDefaultRounds = 5;
// A round's least time for a benchmark that sets no iterations of its own: with the library's
// search for the number of iterations in every round, the rounds together take about what one
// run of its default half second took.
inline constexpr double kRoundMinTimeSeconds = 0.05;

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

// Runs the benchmarks the command line selects in rounds with the console output, then prints
// the comparisons whose two benchmarks ran. rounds: how many when the command line does not say
// (fewer for a program whose every run waits for programs to settle). main's exit code.
int RunWithComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons,
                       int rounds = kDefaultRounds);

}  // namespace bench
