#include "comparisons.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>

namespace bench {
namespace {

struct Figure {
  bool failed = false;
  std::string error;
  double realSeconds = 0;
  std::map<std::string, double> counters;
  int64_t repetitions = 1;
};

std::string Key(const benchmark::BenchmarkReporter::Run& run) {
  const benchmark::BenchmarkName& name = run.run_name;
  return name.args.empty() ? name.function_name : name.function_name + "/" + name.args;
}

// A time in the unit that keeps it between 1 and 1000.
std::string FormatTime(double seconds) {
  const char* units[] = {"s", "ms", "us", "ns"};
  int unit = 0;
  while (unit < 3 && std::fabs(seconds) < 1.0) {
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

class ComparisonReporter final : public benchmark::ConsoleReporter {
 public:
  ComparisonReporter(const std::vector<Comparison>& comparisons, OutputOptions options)
      : ConsoleReporter(options), comparisons_(comparisons) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (!single && !median && !run.error_occurred) continue;
      Figure& figure = figures_[Key(run)];
      if (run.error_occurred) {
        figure.failed = true;
        figure.error = run.error_message;
        continue;
      }
      figure.realSeconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [name, counter] : run.counters) figure.counters[name] = counter.value;
      figure.repetitions = run.repetitions;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const Comparison& comparison : comparisons_) {
      const auto engine = figures_.find(comparison.engine);
      const auto baseline = figures_.find(comparison.baseline);
      if (engine == figures_.end() || baseline == figures_.end()) continue;
      if (!header) {
        std::printf("\nEngine against baseline (%s):\n", engine->second.repetitions > 1
                                                             ? "medians of the repetitions"
                                                             : "single runs; "
                                                               "use --benchmark_repetitions");
        header = true;
      }
      Print(comparison, engine->second, baseline->second);
    }
    std::fflush(stdout);
  }

 private:
  std::optional<double> Value(const Comparison& comparison, const Figure& figure) const {
    if (comparison.counter.empty()) return figure.realSeconds;
    const auto found = figure.counters.find(comparison.counter);
    if (found == figure.counters.end()) return std::nullopt;
    return found->second;
  }

  std::string Format(const Comparison& comparison, double value) const {
    return comparison.counter.empty() ? FormatTime(value) : FormatValue(value);
  }

  void Print(const Comparison& comparison, const Figure& engine, const Figure& baseline) const {
    const std::string what = comparison.counter.empty() ? "time" : comparison.counter;
    std::printf("  %s against %s (%s)\n", comparison.engine.c_str(), comparison.baseline.c_str(), what.c_str());
    if (engine.failed || baseline.failed) {
      std::printf("    no figure: %s\n", engine.failed ? engine.error.c_str() : baseline.error.c_str());
      return;
    }
    const std::optional<double> e = Value(comparison, engine);
    const std::optional<double> b = Value(comparison, baseline);
    if (!e || !b) {
      std::printf("    no figure: no counter %s\n", comparison.counter.c_str());
      return;
    }
    // Both sides at nothing (no CPU time at all, say) is a tie, not an infinite ratio.
    const bool bothNothing = *e == 0 && *b == 0;
    const double ratio = bothNothing ? 0 : *b != 0 ? *e / *b : INFINITY;
    std::printf("    engine %s, baseline %s, ", Format(comparison, *e).c_str(), Format(comparison, *b).c_str());
    if (bothNothing) {
      std::printf("ratio - (both nothing)");
    } else {
      std::printf("ratio %.3f", ratio);
    }
    double measured = 0;
    std::string goal;
    switch (comparison.goal) {
      case Comparison::Goal::kNone:
        std::printf("\n");
        return;
      case Comparison::Goal::kRatioAtMost:
        measured = ratio;
        goal = "ratio at most " + FormatValue(comparison.bound);
        break;
      case Comparison::Goal::kEngineAtMost:
        measured = *e;
        goal = "engine at most " + Format(comparison, comparison.bound);
        break;
    }
    if (measured <= comparison.bound) {
      std::printf("; goal %s: met\n", goal.c_str());
    } else {
      std::printf("; goal %s: NOT MET, %.3gx the bound\n", goal.c_str(), measured / comparison.bound);
    }
  }

  const std::vector<Comparison>& comparisons_;
  std::map<std::string, Figure> figures_;
};

}  // namespace

Comparison RatioAtMost(std::string engine, std::string baseline, double bound, std::string counter) {
  return {std::move(engine), std::move(baseline), std::move(counter), Comparison::Goal::kRatioAtMost, bound};
}

Comparison EngineAtMost(std::string engine, std::string baseline, std::string counter, double bound) {
  return {std::move(engine), std::move(baseline), std::move(counter), Comparison::Goal::kEngineAtMost, bound};
}

Comparison ForInformation(std::string engine, std::string baseline, std::string counter) {
  return {std::move(engine), std::move(baseline), std::move(counter), Comparison::Goal::kNone, 0};
}

int RunWithComparisons(int argc, char** argv, const std::vector<Comparison>& comparisons) {
  // Colour only on a terminal, as the library's own reporter does by default.
  const bool colour = isatty(STDOUT_FILENO) != 0;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  ComparisonReporter reporter(
      comparisons, colour ? benchmark::ConsoleReporter::OO_Defaults : benchmark::ConsoleReporter::OO_Tabular);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
