/*
 * Runs the registered benchmarks in several rounds, each going through the whole set, so that an
 * engine benchmark and its baseline are measured under similar conditions. A reporter passes the
 * library's output on to the console and keeps each round's figures by benchmark name. After the
 * last round the named pairs are looked up, their medians and quartiles printed, and any goal
 * judged. Failed rounds add no figures but are counted and mentioned beside the result.
 */
#include "comparisons.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "verdict.h"

namespace bench {
namespace {

// What one benchmark gave over the rounds.
struct Figures {
  // One entry for each round that succeeded, per iteration; failed rounds are counted separately,
  // so the two together give the rounds seen.
  std::vector<double> realSeconds;
  std::map<std::string, std::vector<double>> counters;
  int failedRounds = 0;
  std::string error;  // the last failed round's
};

// Built from the function and its arguments alone, as in "BM_Twirl/strength:180". Suffixes the
// library adds to the full name, such as the minimum time or manual_time, are left out, so
// comparisons need not spell them.
std::string Key(const benchmark::BenchmarkReporter::Run& run) {
  const benchmark::BenchmarkName& name = run.run_name;
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// A time in the unit that keeps it between 1 and 1000.
std::string FormatTime(double seconds) {
  const char* units[] = {"s", "ms", "us", "ns"};
  int unit = 0;
  // For example 0.0000123 s becomes 0.0123 ms and then 12.3 us. Zero is left as "0 s", and
  // anything below a nanosecond stays in ns because no smaller unit follows.
  while (unit < 3 && seconds != 0 && std::fabs(seconds) < 1.0) {
    seconds *= 1000.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.4g %s", seconds, units[unit]);
  return text;
}

std::string FormatValue(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

// An infinite share has no percentage to print, so it is put in words.
std::string FormatShare(double share) {
  if (std::isinf(share)) return "all";
  char text[32];
  std::snprintf(text, sizeof text, "%.0f%%", share * 100.0);
  return text;
}

// The library's console output, and each benchmark's figures of every round kept for the table.
class RoundsReporter final : public benchmark::ConsoleReporter {
 public:
  explicit RoundsReporter(OutputOptions options) : ConsoleReporter(options) {}

  // The machine's description once, before the first round.
  bool ReportContext(const Context& context) override {
    // Returning true matters in later rounds as well: the library runs the benchmarks only if the
    // reporter accepts the context.
    if (described_) return true;
    described_ = true;
    return ConsoleReporter::ReportContext(context);
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregate rows such as means are skipped, since the spread is worked out here from the
      // single rounds.
      if (run.run_type != Run::RT_Iteration) continue;
      // The entry is made even for a failed run, so that Find returns it and Print can show the
      // error instead of dropping the pair.
      Figures& figures = figures_[Key(run)];
      if (run.error_occurred) {
        ++figures.failedRounds;
        figures.error = run.error_message;
        continue;
      }
      // The adjusted time is per iteration in the benchmark's own unit. The multiplier is units
      // per second, so 250 us divided by 1,000,000 is stored as 0.00025 s and benchmarks with
      // different units can be compared.
      figures.realSeconds.push_back(run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
      for (const auto& [name, counter] : run.counters) figures.counters[name].push_back(counter.value);
    }
  }

  // Null means the benchmark reported no run, for instance because a filter left it out. The
  // pointer refers into the reporter's map and must not outlive it.
  const Figures* Find(const std::string& name) const {
    const auto found = figures_.find(name);
    return found == figures_.end() ? nullptr : &found->second;
  }

 private:
  bool described_ = false;
  std::map<std::string, Figures> figures_;
};

// An empty counter name selects the time; null says that the named counter was not reported in any
// successful round.
const std::vector<double>* Values(const Comparison& comparison, const Figures& figures) {
  if (comparison.counter.empty()) return &figures.realSeconds;
  const auto found = figures.counters.find(comparison.counter);
  return found == figures.counters.end() ? nullptr : &found->second;
}

std::string Format(const Comparison& comparison, double value) {
  return comparison.counter.empty() ? FormatTime(value) : FormatValue(value);
}

// "12.3 ms [12.1 - 12.6]": the median and, over several rounds, the quartiles.
std::string FormatSpread(const Comparison& comparison, const Spread& spread) {
  std::string text = Format(comparison, spread.median);
  if (spread.repetitions > 1) {
    text += " [" + Format(comparison, spread.lower) + " - " + Format(comparison, spread.upper) + "]";
  }
  return text;
}

std::string FormatRatio(double ratio) {
  if (std::isinf(ratio)) return "inf";
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", ratio);
  return text;
}

// Rounds that failed beside figures from the others.
std::string FailedRounds(const Figures& figures) {
  // Two failed rounds beside eight with a time read "2 of 10 rounds failed", followed by the last
  // error.
  if (figures.failedRounds == 0) return {};
  return " (" + std::to_string(figures.failedRounds) + " of " +
         std::to_string(figures.failedRounds + static_cast<int>(figures.realSeconds.size())) +
         " rounds failed: " + figures.error + ")";
}

void Print(const Comparison& comparison, const Figures& engine, const Figures& baseline) {
  const std::string what = comparison.counter.empty() ? "time" : comparison.counter;
  std::printf("  %s against %s (%s)\n", comparison.engine.c_str(), comparison.baseline.c_str(), what.c_str());
  // An empty list here means that every round failed, so there is an error to show. Returning also
  // keeps empty lists from SpreadOf.
  if (engine.realSeconds.empty() || baseline.realSeconds.empty()) {
    std::printf("    no figure: %s\n", engine.realSeconds.empty() ? engine.error.c_str() : baseline.error.c_str());
    return;
  }
  const std::vector<double>* engineValues = Values(comparison, engine);
  const std::vector<double>* baselineValues = Values(comparison, baseline);
  if (!engineValues || !baselineValues) {
    std::printf("    no figure: no counter %s\n", comparison.counter.c_str());
    return;
  }
  const Spread e = SpreadOf(*engineValues);
  const Spread b = SpreadOf(*baselineValues);
  std::printf("    engine %s, baseline %s, ", FormatSpread(comparison, e).c_str(), FormatSpread(comparison, b).c_str());
  // Zero against zero has no meaningful ratio, which can happen with counters.
  if (e.median == 0 && b.median == 0) {
    std::printf("ratio - (both nothing)");
  } else {
    std::printf("ratio %s", FormatRatio(RatioOf(e.median, b.median)).c_str());
  }
  const std::string failed = FailedRounds(engine) + FailedRounds(baseline);
  std::string goal;
  GoalKind kind = GoalKind::kRatioAtMost;
  switch (comparison.goal) {
    // Without a goal the line ends here, before Judge, so the bound of 0 set by ForInformation is
    // not used.
    case Comparison::Goal::kNone:
      std::printf("%s\n", failed.c_str());
      return;
    case Comparison::Goal::kRatioAtMost:
      goal = "ratio at most " + FormatValue(comparison.bound);
      break;
    case Comparison::Goal::kEngineAtMost:
      kind = GoalKind::kEngineAtMost;
      goal = "engine at most " + Format(comparison, comparison.bound);
      break;
  }
  const Judgement judgement = Judge(kind, comparison.bound, e, b);
  // The judged figure is a ratio or an engine value depending on the goal, and has to be printed
  // in the matching form.
  const auto formatFigure = [&](double figure) {
    return kind == GoalKind::kRatioAtMost ? FormatRatio(figure) : Format(comparison, figure);
  };
  switch (judgement.verdict) {
    case Verdict::kMet:
      std::printf("; goal %s: met%s\n", goal.c_str(), failed.c_str());
      break;
    case Verdict::kNotMet:
      // How far off the figure is: a ratio of 1.8 against a bound of 1.5 prints 1.2x.
      std::printf("; goal %s: NOT MET, %.3gx the bound%s\n", goal.c_str(), judgement.figure / comparison.bound,
                  failed.c_str());
      break;
    case Verdict::kTooBusy: {
      std::string spreads = "engine " + FormatShare(e.Share());
      if (kind == GoalKind::kRatioAtMost) spreads += ", baseline " + FormatShare(b.Share());
      std::printf("; goal %s: no verdict, the machine was too busy (it could be %s to %s; spreads %s of the "
                  "medians)%s\n",
                  goal.c_str(), formatFigure(judgement.lowest).c_str(), formatFigure(judgement.highest).c_str(),
                  spreads.c_str(), failed.c_str());
      break;
    }
  }
}

void PrintTable(const RoundsReporter& reporter, const std::vector<Comparison>& comparisons, int rounds) {
  // The heading waits for the first pair that has both sides, so a filtered run without a complete
  // pair prints no empty table.
  bool header = false;
  for (const Comparison& comparison : comparisons) {
    const Figures* engine = reporter.Find(comparison.engine);
    const Figures* baseline = reporter.Find(comparison.baseline);
    if (!engine || !baseline) continue;
    if (!header) {
      if (rounds > 1) {
        std::printf("\nEngine against baseline: medians of %d interleaved rounds, [lower - upper quartile] beside each",
                    rounds);
      } else {
        std::printf("\nEngine against baseline: one round, no spread (--benchmark_repetitions=N gives more)");
      }
      double load[1] = {0};
      // getloadavg returns the number of samples it obtained; on failure the load is simply left
      // out.
      if (getloadavg(load, 1) == 1) std::printf("; load average %.2f", load[0]);
      std::printf(".\n");
      if (rounds > 1) {
        std::printf("Verdict rule: a goal whose bound lies inside the range the quartiles allow, while a side it "
                    "depends on spreads over more than %.0f%% of its median, gets none: the machine was too busy.\n",
                    kBusySpreadShare * 100.0);
      }
      header = true;
    }
    Print(comparison, *engine, *baseline);
  }
  std::fflush(stdout);
}

// substr stops at the argument's end, so an argument shorter than the prefix compares unequal.
bool Starts(const char* argument, std::string_view prefix) {
  return std::string_view(argument).substr(0, prefix.size()) == prefix;
}

}  // namespace

Comparison RatioAtMost(std::string engine, std::string baseline, double bound, std::string counter) {
  return {std::move(engine), std::move(baseline), std::move(counter), Comparison::Goal::kRatioAtMost, bound};
}

// The counter comes before the bound here, the reverse of RatioAtMost. The bound is in seconds
// when the counter is empty, otherwise in the counter's own unit.
Comparison EngineAtMost(std::string engine, std::string baseline, std::string counter, double bound) {
  return {std::move(engine), std::move(baseline), std::move(counter), Comparison::Goal::kEngineAtMost, bound};
}

Comparison ForInformation(std::string engine, std::string baseline, std::string counter) {
  return {std::move(engine), std::move(baseline), std::move(counter), Comparison::Goal::kNone, 0};
}

int RunWithComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons, int rounds) {
  // The repetitions asked for are rounds of the whole program, not the library's repetitions of
  // one benchmark after another.
  bool minTimeGiven = false;
  bool listing = false;
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    constexpr std::string_view kRepetitions = "--benchmark_repetitions=";
    // The flag is taken out of the list, or the library would repeat each benchmark within every
    // round as well. Index 0 is the program's name and passes through.
    if (i > 0 && Starts(argv[i], kRepetitions)) {
      // atoi gives 0 for text that is not a number, which the lower limit turns into one round.
      rounds = std::max(1, std::atoi(argv[i] + kRepetitions.size()));
      continue;
    }
    minTimeGiven = minTimeGiven || Starts(argv[i], "--benchmark_min_time=");
    listing = listing || (Starts(argv[i], "--benchmark_list_tests") && !Starts(argv[i], "--benchmark_list_tests=false"));
    arguments.push_back(argv[i]);
  }
  // The argument list points into this string, so it has to stay alive and unchanged while the
  // list is used.
  std::string minTime = "--benchmark_min_time=" + std::to_string(kRoundMinTimeSeconds);
  if (!minTimeGiven) arguments.push_back(minTime.data());
  // Further rounds would print the same list of names again.
  if (listing) rounds = 1;
  // Counted before the closing null pointer is added, as argc does not include it.
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);

  // Colour only on a terminal, as the library's own reporter does by default.
  const bool colour = isatty(STDOUT_FILENO) != 0;
  benchmark::Initialize(&count, arguments.data());
  // Initialize removes the flags it knows and lowers the count; whatever is left besides the
  // program's name is reported and ends the run.
  if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 1;
  RoundsReporter reporter(colour ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular);
  int ran = 0;
  for (int round = 1; round <= rounds; ++round) {
    if (rounds > 1) std::printf("-- round %d of %d\n", round, rounds);
    std::fflush(stdout);
    // Zero means that no benchmark matched. The count of completed rounds then stays as it was,
    // and the table's heading uses that count rather than the number requested.
    if (benchmark::RunSpecifiedBenchmarks(&reporter) == 0) break;
    ran = round;
  }
  if (!listing) PrintTable(reporter, comparisons, ran);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
