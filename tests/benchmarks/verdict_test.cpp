// The benchmarks' verdict: medians decide on a steady machine, and spreads that leave the verdict
// open say the machine was too busy.
#include "support/verdict.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace bench {
namespace {

TEST(SpreadOf, TakesTheMedianAndTheQuartilesBetweenTheSortedFigures) {
  const Spread five = SpreadOf({5, 1, 4, 2, 3});
  EXPECT_EQ(five.median, 3);
  EXPECT_EQ(five.lower, 2);
  EXPECT_EQ(five.upper, 4);
  EXPECT_EQ(five.repetitions, 5);
  const Spread four = SpreadOf({10, 20, 30, 40});
  EXPECT_DOUBLE_EQ(four.median, 25);
  EXPECT_DOUBLE_EQ(four.lower, 17.5);
  EXPECT_DOUBLE_EQ(four.upper, 32.5);
  const Spread one = SpreadOf({7});
  EXPECT_EQ(one.median, 7);
  EXPECT_EQ(one.Share(), 0);
  EXPECT_EQ(SpreadOf({}).repetitions, 0);
}

TEST(SpreadOf, SharesTheQuartilesRangeOfTheMedian) {
  EXPECT_DOUBLE_EQ(SpreadOf({9, 10, 10, 10, 11}).Share(), 0);
  EXPECT_DOUBLE_EQ(SpreadOf({8, 9, 10, 11, 12}).Share(), 0.2);
  EXPECT_EQ(SpreadOf({0, 0, 0}).Share(), 0);
  EXPECT_TRUE(std::isinf(SpreadOf({0, 0, 0, 5, 5}).Share()));
}

struct Case {
  std::string name;
  GoalKind kind;
  double bound;
  std::vector<double> engine;
  std::vector<double> baseline;
  Verdict verdict;
};

class JudgeCases : public testing::TestWithParam<Case> {};

TEST_P(JudgeCases, GivesTheVerdictTheSpreadsAllow) {
  const Case& c = GetParam();
  const Judgement judgement = Judge(c.kind, c.bound, SpreadOf(c.engine), SpreadOf(c.baseline));
  EXPECT_EQ(judgement.verdict, c.verdict);
  EXPECT_LE(judgement.lowest, judgement.figure);
  EXPECT_LE(judgement.figure, judgement.highest);
}

constexpr GoalKind kRatio = GoalKind::kRatioAtMost;
constexpr GoalKind kEngine = GoalKind::kEngineAtMost;

INSTANTIATE_TEST_SUITE_P(
    Goals, JudgeCases,
    testing::Values(
        // Tight spreads: the medians decide, even close to the bound.
        Case{"TightRatioMet", kRatio, 1.5, {14.0, 14.1, 14.2, 14.3, 14.4}, {10.0, 10.1, 10.2, 10.3, 10.4}, Verdict::kMet},
        Case{"TightRatioJustOver", kRatio, 1.5, {15.3, 15.4, 15.5, 15.6, 15.7}, {10.0, 10.1, 10.2, 10.3, 10.4},
             Verdict::kNotMet},
        Case{"TightRatioFarOver", kRatio, 1.5, {17, 17, 17, 17, 17}, {10, 10, 10, 10, 10}, Verdict::kNotMet},
        Case{"TightEngineMet", kEngine, 2.0, {1.2, 1.25, 1.3, 1.3, 1.35}, {0.2, 0.9, 0.1, 0.5, 0.3}, Verdict::kMet},
        Case{"TightEngineNotMet", kEngine, 2.0, {2.1, 2.15, 2.2, 2.2, 2.3}, {0.2, 0.2, 0.2, 0.2, 0.2},
             Verdict::kNotMet},
        // Wide spreads with the bound inside what they allow: no verdict.
        Case{"WideEngineAroundTheBound", kRatio, 1.5, {10, 12, 15, 18, 30}, {10, 10, 10, 10, 10}, Verdict::kTooBusy},
        Case{"WideBaselineAroundTheBound", kRatio, 1.5, {14, 14, 14, 14, 14}, {7, 8, 10, 11, 14}, Verdict::kTooBusy},
        Case{"WideEngineAroundItsBound", kEngine, 2.0, {1.0, 1.6, 1.9, 2.4, 5.0}, {0.2, 0.2, 0.2, 0.2, 0.2},
             Verdict::kTooBusy},
        // Wide spreads wholly on one side of the bound: the verdict stands.
        Case{"WideButAllUnder", kRatio, 1.5, {5, 6, 7, 8, 9}, {10, 10.5, 11, 12, 14}, Verdict::kMet},
        Case{"WideButAllOver", kRatio, 1.5, {30, 36, 40, 44, 60}, {10, 11, 12, 13, 14}, Verdict::kNotMet},
        // A goal on the engine's figure alone does not wait for a steady baseline.
        Case{"EngineGoalIgnoresTheBaselinesSpread", kEngine, 2.0, {1.96, 1.98, 2.0, 2.02, 2.04}, {1, 5, 10, 20, 50},
             Verdict::kMet},
        // One repetition has no spread: its figure decides.
        Case{"OneRepetition", kRatio, 1.5, {16}, {10}, Verdict::kNotMet},
        // Nothing against nothing is a tie; something against nothing is infinitely over.
        Case{"BothNothing", kRatio, 1.0, {0, 0, 0}, {0, 0, 0}, Verdict::kMet},
        Case{"OverNothing", kRatio, 1.0, {1, 1, 1}, {0, 0, 0}, Verdict::kNotMet}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace bench
