// The task thread's pass over the task list, in nanoseconds per pass over 32 tasks: an idle pass
// (no task due) and a pass where every task is due and runs an empty Execute, against an empty
// loop over the same 32 task pointers. The passes read a clock that moves on by 1 ms at every
// reading, so that a task with interval 0 is due again at every pass; the idle pass is measured
// with that clock and with the real engine clock.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "frame/app_task.h"
#include "platform/clock.h"
#include "support/comparisons.h"

namespace {

constexpr int kTasks = 32;

class EmptyTask : public IAppTask {
 public:
  void Execute() override {}
};

std::atomic<uint32_t> g_ticks{1000};

void UseCountingClock() {
  platform::SetClockSource([] { return g_ticks.fetch_add(1, std::memory_order_relaxed); });
}

struct TaskSet {
  std::vector<EmptyTask> tasks = std::vector<EmptyTask>(kTasks);
  std::vector<IAppTask*> pointers;
  CAppTask list;

  // interval 0: due at every pass; a long interval after a first run: never due while measured.
  explicit TaskSet(uint32_t interval) {
    for (EmptyTask& task : tasks) {
      task.SetInterval(interval);
      pointers.push_back(&task);
    }
    list.AddTasks(pointers);
    list.RunDue();  // every new task runs once; from here its interval counts
  }
};

void BM_EmptyLoopOver32Pointers(benchmark::State& state) {
  TaskSet set(0);
  for (auto _ : state) {
    for (IAppTask* task : set.pointers) benchmark::DoNotOptimize(task);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
}

void BM_RunDueIdle(benchmark::State& state) {
  UseCountingClock();
  TaskSet set(0x7FFFFFFF);
  for (auto _ : state) benchmark::DoNotOptimize(set.list.RunDue());
  state.SetItemsProcessed(state.iterations() * kTasks);
  platform::SetClockSource(nullptr);
}

void BM_RunDueIdleEngineClock(benchmark::State& state) {
  TaskSet set(0x7FFFFFFF);
  for (auto _ : state) benchmark::DoNotOptimize(set.list.RunDue());
  state.SetItemsProcessed(state.iterations() * kTasks);
}

void BM_RunDueAllDueEmptyExecute(benchmark::State& state) {
  UseCountingClock();
  TaskSet set(0);
  for (auto _ : state) {
    if (set.list.RunDue() != 0) {
      state.SkipWithError("a task was not due");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kTasks);
  platform::SetClockSource(nullptr);
}

BENCHMARK(BM_EmptyLoopOver32Pointers);
BENCHMARK(BM_RunDueIdle);
BENCHMARK(BM_RunDueIdleEngineClock);
BENCHMARK(BM_RunDueAllDueEmptyExecute);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv,
                                   {bench::ForInformation("BM_RunDueIdle", "BM_EmptyLoopOver32Pointers"),
                                    bench::ForInformation("BM_RunDueIdleEngineClock", "BM_EmptyLoopOver32Pointers"),
                                    bench::ForInformation("BM_RunDueAllDueEmptyExecute", "BM_EmptyLoopOver32Pointers")});
}
