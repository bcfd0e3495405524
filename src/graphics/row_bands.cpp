#include "graphics/row_bands.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace blit {
namespace {

// More helpers than this gain nothing: the bands are bound by memory, not by arithmetic.
constexpr unsigned kMostThreads = 4;
// Bands per thread: a few more bands than threads even out a thread that starts late.
constexpr int32_t kBandsPerThread = 2;

// Set on a thread while it runs bands: a split asked for from inside one runs on that thread.
thread_local bool t_inBand = false;

// Helpers that sleep until a split is handed to them. One split runs at a time; the pool lives
// until the process ends (its helpers never hold anything that must be given back).
class BandPool {
 public:
  explicit BandPool(unsigned helpers) {
    for (unsigned i = 0; i < helpers; ++i) std::thread([this] { Serve(); }).detach();
    threads_ = static_cast<int>(helpers) + 1;
  }

  int Threads() const { return threads_; }

  // False when another split holds the pool: the caller then does the work alone.
  bool Run(int32_t rows, const std::function<void(int32_t, int32_t)>& work) {
    std::unique_lock<std::mutex> owner(busy_, std::try_to_lock);
    if (!owner.owns_lock()) return false;
    const int32_t bands = std::min<int32_t>(rows, threads_ * kBandsPerThread);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      work_ = &work;
      rows_ = rows;
      bands_ = bands;
      next_.store(0);
      done_ = 0;
      ++generation_;
    }
    wake_.notify_all();
    const int32_t mine = TakeBands();
    std::unique_lock<std::mutex> lock(mutex_);
    done_ += mine;
    // The split ends when no helper is inside it any more: the next one may then change it.
    finished_.wait(lock, [&] { return done_ == bands_ && active_ == 0; });
    work_ = nullptr;
    return true;
  }

 private:
  // Runs bands until none is left; returns how many it ran.
  int32_t TakeBands() {
    int32_t ran = 0;
    for (int32_t band; (band = next_.fetch_add(1)) < bands_; ++ran) {
      const int32_t first = static_cast<int32_t>(static_cast<int64_t>(rows_) * band / bands_);
      const int32_t end = static_cast<int32_t>(static_cast<int64_t>(rows_) * (band + 1) / bands_);
      t_inBand = true;
      (*work_)(first, end);
      t_inBand = false;
    }
    return ran;
  }

  void Serve() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return generation_ != seen; });
      seen = generation_;
      if (!work_) continue;  // woken after the split ended
      ++active_;
      lock.unlock();
      const int32_t ran = TakeBands();
      lock.lock();
      done_ += ran;
      --active_;
      if (done_ == bands_ && active_ == 0) finished_.notify_one();
    }
  }

  int threads_ = 1;
  std::mutex busy_;  // held by the split that owns the pool
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  uint64_t generation_ = 0;
  const std::function<void(int32_t, int32_t)>* work_ = nullptr;
  int32_t rows_ = 0;
  int32_t bands_ = 0;
  std::atomic<int32_t> next_{0};
  int32_t done_ = 0;
  int active_ = 0;  // helpers inside the split
};

BandPool& Pool() {
  static BandPool* pool = [] {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    return new BandPool(std::min(cores, kMostThreads) - 1);
  }();
  return *pool;
}

}  // namespace

int RowBandThreads() { return Pool().Threads(); }

void ForRowBands(int32_t rows, int32_t rowPixels, const std::function<void(int32_t, int32_t)>& work) {
  if (rows <= 0) return;
  const bool large = static_cast<int64_t>(rows) * std::max(rowPixels, 0) >= kSplitPixels;
  if (large && rows > 1 && !t_inBand && Pool().Threads() > 1 && Pool().Run(rows, work)) return;
  work(0, rows);
}

}  // namespace blit
