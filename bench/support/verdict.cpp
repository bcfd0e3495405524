/*
 * Reduces each side's repeated timings to a median and quartiles, then weighs them against a
 * goal's bound. SpreadOf sorts its own copy of the figures and reads three points through At;
 * Judge combines two such spreads into a figure and the range around it. It gives up on a verdict
 * only when an unsteady side and a range reaching both sides of the bound coincide.
 */
#include "verdict.h"

#include <algorithm>
#include <cmath>

namespace bench {
namespace {

// The figure at a share of the way through sorted figures, between the two nearest.
double At(const std::vector<double>& sorted, double share) {
  // Four figures at share 0.25 give position 0.75, three quarters of the way from the first to the
  // second. The list must not be empty, or size() - 1 wraps; SpreadOf returns early for that.
  const double position = share * static_cast<double>(sorted.size() - 1);
  const auto below = static_cast<size_t>(std::floor(position));
  const size_t above = std::min(below + 1, sorted.size() - 1);
  const double part = position - static_cast<double>(below);
  return sorted[below] + (sorted[above] - sorted[below]) * part;
}

}  // namespace

double Spread::Share() const {
  const double range = upper - lower;
  if (range == 0) return 0;
  return median != 0 ? range / std::fabs(median) : INFINITY;
}

Spread SpreadOf(std::vector<double> figures) {
  Spread spread;
  if (figures.empty()) return spread;
  std::sort(figures.begin(), figures.end());
  spread.median = At(figures, 0.5);
  spread.lower = At(figures, 0.25);
  spread.upper = At(figures, 0.75);
  spread.repetitions = static_cast<int>(figures.size());
  return spread;
}

double RatioOf(double engine, double baseline) {
  if (baseline != 0) return engine / baseline;
  return engine == 0 ? 0 : INFINITY;
}

Judgement Judge(GoalKind kind, double bound, const Spread& engine, const Spread& baseline) {
  Judgement judgement;
  bool unsteady = engine.Share() > kBusySpreadShare;
  if (kind == GoalKind::kRatioAtMost) {
    judgement.figure = RatioOf(engine.median, baseline.median);
    judgement.lowest = RatioOf(engine.lower, baseline.upper);
    judgement.highest = RatioOf(engine.upper, baseline.lower);
    unsteady = unsteady || baseline.Share() > kBusySpreadShare;
  } else {
    judgement.figure = engine.median;
    judgement.lowest = engine.lower;
    judgement.highest = engine.upper;
  }
  // The upper end is strict because a figure equal to the bound meets the goal. With engine
  // quartiles 9 and 12, baseline quartiles 9.5 and 10.5 and bound 1.1, the range is about 0.86 to
  // 1.26, so either verdict is possible.
  const bool eitherWay = judgement.lowest <= bound && bound < judgement.highest;
  if (unsteady && eitherWay) {
    judgement.verdict = Verdict::kTooBusy;
  } else {
    judgement.verdict = judgement.figure <= bound ? Verdict::kMet : Verdict::kNotMet;
  }
  return judgement;
}

}  // namespace bench
