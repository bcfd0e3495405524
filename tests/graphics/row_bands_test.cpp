// Splitting a large area into bands of rows that run side by side: every row once, whoever asks
// and however the calls meet; and the cross-fade, which runs so, against its rule on a large area.
#include "graphics/row_bands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "layer_test_layers.h"

namespace {

// Counts the visits of each row, and fails a band that is empty or out of the rows.
class RowVisits {
 public:
  explicit RowVisits(int32_t rows) : counts_(static_cast<size_t>(rows)) {}

  void Band(int32_t first, int32_t end) {
    if (first < 0 || end > static_cast<int32_t>(counts_.size()) || first >= end) {
      bad_.store(true);
      return;
    }
    for (int32_t row = first; row < end; ++row) counts_[static_cast<size_t>(row)].fetch_add(1);
  }

  // Empty when every row was visited once.
  std::string Faults() const {
    if (bad_.load()) return "a band out of the rows or empty";
    for (size_t row = 0; row < counts_.size(); ++row) {
      if (counts_[row].load() != 1) return "row " + std::to_string(row) + " visited " + std::to_string(counts_[row].load());
    }
    return "";
  }

 private:
  std::vector<std::atomic<int>> counts_;
  std::atomic<bool> bad_{false};
};

TEST(RowBands, EveryRowRunsOnceWhateverTheSize) {
  struct Case {
    int32_t rows, rowPixels;
  };
  const Case cases[] = {
      {0, 1 << 20},  {1, 1 << 20}, {3, 5},   {2, blit::kSplitPixels / 2}, {7, blit::kSplitPixels / 7 + 1},
      {1000, 1000},  {1001, 65},   {268, 648}, {5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows of " + std::to_string(c.rowPixels));
    RowVisits visits(c.rows);
    blit::ForRowBands(c.rows, c.rowPixels, [&](int32_t first, int32_t end) { visits.Band(first, end); });
    EXPECT_EQ(visits.Faults(), "");
  }
}

// A large area does run on more than one thread: the first band to start holds on until a band has
// started on another thread.
TEST(RowBands, ALargeAreaRunsOnSeveralThreads) {
  if (blit::RowBandThreads() < 2) GTEST_SKIP() << "one processor: everything runs on the caller";
  std::mutex mutex;
  std::condition_variable started;
  std::vector<std::thread::id> threads;
  bool first = true;
  bool met = false;
  blit::ForRowBands(1000, 1000, [&](int32_t, int32_t) {
    std::unique_lock<std::mutex> lock(mutex);
    threads.push_back(std::this_thread::get_id());
    for (const std::thread::id& id : threads) met = met || id != threads.front();
    started.notify_all();
    if (!first) return;
    first = false;
    // The bound only turns a split that never happens into a failure instead of a hang.
    started.wait_for(lock, std::chrono::seconds(60), [&] { return met; });
  });
  EXPECT_TRUE(met);
}

TEST(RowBands, CallsThatMeetAllFinishWithEveryRowOnce) {
  constexpr int kRounds = 100;
  constexpr int32_t kRows = 300;
  std::atomic<bool> failed{false};
  auto caller = [&] {
    for (int round = 0; round < kRounds; ++round) {
      RowVisits visits(kRows);
      blit::ForRowBands(kRows, 1000, [&](int32_t first, int32_t end) {
        // A band asking for a split of its own runs it itself.
        RowVisits inner(end - first);
        blit::ForRowBands(end - first, 1 << 20, [&](int32_t a, int32_t b) { inner.Band(a, b); });
        if (!inner.Faults().empty()) failed.store(true);
        visits.Band(first, end);
      });
      if (!visits.Faults().empty()) failed.store(true);
    }
  };
  std::thread other(caller);
  caller();
  other.join();
  EXPECT_FALSE(failed.load());
}

// The cross-fade of a character-sized area, which is split into bands, follows its rule on every
// pixel and leaves everything outside the area as it was.
TEST(RowBands, ALargeCrossFadeFollowsTheRule) {
  constexpr int32_t kWidth = 700, kHeight = 300;
  constexpr int32_t kLevel = 77;
  ASSERT_GE(int64_t{kWidth - 20} * (kHeight - 10), blit::kSplitPixels);
  std::mt19937 random(7);
  for (Kind kind : {Kind::kBottomUp, Kind::kTopDown}) {
    SCOPED_TRACE(KindName(kind));
    auto dst = MakeLayer(kind, kWidth, kHeight);
    auto src = MakeLayer(kind, kWidth, kHeight);
    auto second = MakeLayer(kind, kWidth, kHeight);
    Fill(*dst, [&](int32_t, int32_t) { return RandomPixel(random); });
    Fill(*src, [&](int32_t, int32_t) { return RandomPixel(random); });
    Fill(*second, [&](int32_t, int32_t) { return RandomPixel(random); });
    const std::vector<uint32_t> before = Pixels(*dst);
    dst->CrossFade(10, 5, kWidth - 20, kHeight - 10, src.get(), 10, 5, kLevel, second.get());
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        const bool inside = x >= 10 && x < kWidth - 10 && y >= 5 && y < kHeight - 5;
        const uint32_t s = Get(*src, x, y), b = Get(*second, x, y);
        const uint32_t expected = inside ? rule::MixPixel(kLevel, s, b, rule::Mix(kLevel, rule::A(s), rule::A(b)))
                                         : before[static_cast<size_t>(y) * kWidth + x];
        ASSERT_EQ(Get(*dst, x, y), expected) << x << ", " << y;
      }
    }
  }
}

}  // namespace
