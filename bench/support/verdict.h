// Whether a benchmark's goal is met, judged from repeated figures so that a busy machine gives no
// verdict rather than a wrong one. Plain arithmetic on the figures of the repetitions.
//
// The rule: a side's spread is its interquartile range (the middle half of its repetitions). The
// goal's figure (the engine's median, or the ratio of the two medians) could lie anywhere in the
// range the spreads allow: the engine's quartiles, or for a ratio the engine's lower quartile over
// the baseline's upper one up to the engine's upper quartile over the baseline's lower one. When
// the bound lies inside that range and a side the goal depends on spread over more than
// kBusySpreadShare of its median, the machine was too busy for a verdict. Otherwise the medians
// decide: a steady machine gives a verdict even when the figure is close to the bound, and a busy
// one still gives it when every figure the spreads allow falls on the same side of the bound.
#pragma once
#include <vector>

namespace bench {

// A side whose interquartile range exceeds this share of its median is unsteady.
inline constexpr double kBusySpreadShare = 0.10;

// The median and quartiles of a side's repetitions (linear interpolation between the sorted
// figures: with five repetitions the quartiles are the second and the fourth).
struct Spread {
  double median = 0;
  double lower = 0;  // the lower quartile
  double upper = 0;  // the upper quartile
  int repetitions = 0;

  // The interquartile range as a share of the median: 0 when every figure is nothing, infinite
  // when the median is nothing and the figures are not.
  double Share() const;
};

// The spread of a side's figures; no figures give a Spread of no repetitions.
Spread SpreadOf(std::vector<double> figures);

enum class GoalKind {
  kRatioAtMost,   // engine / baseline <= bound
  kEngineAtMost,  // the engine's figure <= bound
};

enum class Verdict { kMet, kNotMet, kTooBusy };

struct Judgement {
  Verdict verdict = Verdict::kMet;
  double figure = 0;  // what the goal measures, from the medians
  double lowest = 0;  // the range the figure could take given the spreads
  double highest = 0;
};

// The ratio of two figures; two nothings are a tie (0), a something over nothing infinite.
double RatioOf(double engine, double baseline);

Judgement Judge(GoalKind kind, double bound, const Spread& engine, const Spread& baseline);

}  // namespace bench
