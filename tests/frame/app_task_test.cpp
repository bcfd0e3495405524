#include "frame/app_task.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "frame/render_lock.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/window_host.h"

namespace {

using namespace std::chrono_literals;

class RecordingTask : public IAppTask {
 public:
  explicit RecordingTask(std::function<void(RecordingTask&)> run = nullptr) : run_(std::move(run)) {}
  void Execute() override {
    ++runs;
    if (run_) run_(*this);
  }
  int runs = 0;

 private:
  std::function<void(RecordingTask&)> run_;
};

// Whether any thread holds the lock, as a thread of its own finds it: the lock is re-entrant, so
// the holder itself would be let in. The look never waits for the lock.
bool IsHeld(CCriticalSection& lock) {
  const auto look = [&lock] {
    if (!lock.TryEnter()) return true;
    lock.Leave();
    return false;
  };
  return std::async(std::launch::async, look).get();
}

// A list whose own lock the test can look at.
class LockShowingList : public CAppTask {
 public:
  bool ListLockHeld() { return IsHeld(ListLock()); }
};

class AppTaskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetClockSource([this] { return now_.load(); });
  }
  void TearDown() override {
    SetRedrawHandler(nullptr);
    platform::SetClockSource(nullptr);
  }

  void SetClock(uint32_t time) { now_ = time; }
  void Advance(uint32_t milliseconds) { now_ += milliseconds; }

  // Drawing exists from now on; every redraw is counted.
  void EnableDrawing(std::function<void()> onRedraw = nullptr) {
    SetRedrawHandler([this, onRedraw] {
      ++redraws_;
      if (onRedraw) onRedraw();
    });
  }

  std::atomic<uint32_t> now_{100000};
  int redraws_ = 0;
  LockShowingList list_;
};

TEST_F(AppTaskTest, TaskIsDueOnlyOnceMoreThanItsIntervalHasPassedAcrossTheClockWrap) {
  struct Case {
    uint32_t lastRun, interval, now;
    bool due;
  };
  const Case cases[] = {
      {1000, 15, 1015, false},  // last run + interval equal to the clock: not yet
      {1000, 15, 1016, true},
      {1000, 15, 990, false},  // a last run time ahead of the clock
      {1000, 0, 1000, false},
      {1000, 0, 1001, true},
      {0x7FFFFFF8, 15, 0x80000007, false},  // crossing into the clock's upper half
      {0x7FFFFFF8, 15, 0x80000008, true},
      {0xFFFFFFF0, 15, 0xFFFFFFFF, false},  // the sum is 0xFFFFFFFF: the last tick before the wrap
      {0xFFFFFFF0, 15, 0x00000000, true},
      {0xFFFFFFFA, 15, 0x00000009, false},  // the sum wraps to 9
      {0xFFFFFFFA, 15, 0x0000000A, true},
      {0xFFFFFFFA, 15, 0xFFFFFFFF, false},
  };
  for (const Case& c : cases) {
    RecordingTask task;
    task.SetLastRunTime(c.lastRun);
    task.SetInterval(c.interval);
    CAppTask list;
    list.AddTask(&task);
    SetClock(c.now);
    const uint32_t sleep = list.RunDue();
    EXPECT_EQ(task.runs, c.due ? 1 : 0) << std::hex << c.lastRun << " + " << c.interval << " at " << c.now;
    EXPECT_EQ(sleep, c.due ? 0u : 1u) << std::hex << c.lastRun << " + " << c.interval << " at " << c.now;
  }
}

TEST_F(AppTaskTest, TimeToDueCountsToTheFirstTickPastTheIntervalAcrossTheClockWrap) {
  struct Case {
    uint32_t lastRun, interval, now, left;
  };
  const Case cases[] = {
      {1000, 15, 1000, 16},
      {1000, 15, 1015, 1},
      {1000, 15, 1016, 0},
      {1000, 15, 2000, 0},
      {1000, 15, 990, 26},  // a last run time ahead of the clock
      {1000, 0, 1000, 1},
      {0xFFFFFFFA, 15, 0xFFFFFFFF, 11},
      {0xFFFFFFFA, 15, 0x00000009, 1},
      {0xFFFFFFFA, 15, 0x0000000A, 0},
  };
  for (const Case& c : cases) {
    RecordingTask task;
    task.SetLastRunTime(c.lastRun);
    task.SetInterval(c.interval);
    const uint32_t left = task.TimeToDue(c.now);
    EXPECT_EQ(left, c.left) << std::hex << c.lastRun << " + " << c.interval << " at " << c.now;
    // Due exactly when the time left has passed, not a tick before.
    EXPECT_TRUE(task.IsDue(c.now + left));
    if (left > 0) {
      EXPECT_FALSE(task.IsDue(c.now + left - 1));
    }
  }
  RecordingTask fresh;
  EXPECT_EQ(fresh.TimeToDue(12345), 0u) << "a task that never ran is due at once";
}

TEST_F(AppTaskTest, TimeToNextDueIsTheListsFirstDueTaskAndEndlessWhileNothingCanRun) {
  EXPECT_EQ(list_.GetTimeToNextDue(), CEvent::kInfinite) << "empty";
  SetClock(5000);
  RecordingTask slow, fast;
  slow.SetLastRunTime(5000);
  slow.SetInterval(100);
  fast.SetLastRunTime(4990);
  fast.SetInterval(15);
  list_.AddTasks({&slow, &fast});
  EXPECT_EQ(list_.GetTimeToNextDue(), 6u);
  list_.SetStop(1);
  EXPECT_EQ(list_.GetTimeToNextDue(), CEvent::kInfinite) << "stopped";
  list_.SetStop(0);
  Advance(6);
  EXPECT_EQ(list_.GetTimeToNextDue(), 0u);
  list_.Clear();
}

// A list that notes each sleep of the task thread: its length, whether a wake-up was already
// waiting to end it, how many tasks the list held by then and how many passes the thread had made.
class SleepNotingList : public CAppTask {
 public:
  struct Sleep {
    uint32_t milliseconds;
    bool wakePending;
    size_t tasks;
    int passes;
  };

  uint32_t RunDue() override {
    ++passes_;
    return CAppTask::RunDue();
  }
  void OnSleep(uint32_t milliseconds) override {
    // Counted under the list lock: a task added before the count is in it, and so is the wake-up
    // its adding made.
    const size_t tasks = GetCount();
    std::lock_guard<std::mutex> lock(mutex_);
    sleeps_.push_back({milliseconds, GetWakeEvent().IsSet(), tasks, passes_});
    noted_.notify_all();
  }

  // The first sleep noted with that many tasks listed and no wake-up pending: the thread had
  // looked at the list since the last task was added and done all there was to do. Nothing after
  // 10 s fails the test.
  Sleep SleepWith(size_t tasks) {
    std::unique_lock<std::mutex> lock(mutex_);
    const auto found = [&]() -> const Sleep* {
      for (const Sleep& sleep : sleeps_) {
        if (sleep.tasks == tasks && !sleep.wakePending) return &sleep;
      }
      return nullptr;
    };
    if (!noted_.wait_for(lock, std::chrono::seconds(10), [&] { return found() != nullptr; })) {
      ADD_FAILURE() << "the task thread never slept with " << tasks << " tasks listed";
      return {0, true, 0, 0};
    }
    return *found();
  }

 private:
  int passes_ = 0;  // the task thread's alone
  std::mutex mutex_;
  std::condition_variable noted_;
  std::vector<Sleep> sleeps_;
};

TEST_F(AppTaskTest, TaskThreadSleepsUntilTheNextTaskIsDueOrItIsWoken) {
  SleepNotingList list;
  RecordingTask later;  // due a minute on: the thread must not look before
  later.SetLastRunTime(now_);
  later.SetInterval(60000);
  list.AddTask(&later);
  CEvent stop(true);
  std::thread thread([&] { RunTaskThread(&list, stop); });
  // The wake-up of the task's adding may give one more pass; then the sleep lasts until the task
  // falls due (the clock stands), where a thread that polled would sleep a tick.
  const SleepNotingList::Sleep first = list.SleepWith(1);
  EXPECT_EQ(first.milliseconds, 60001u) << "the thread polled";
  EXPECT_LE(first.passes, 2);

  // A task added, or the list let run again, ends the sleep at once. Run once, the added task
  // is not due again while the clock stands: the thread sleeps on before the list is stopped.
  CEvent ran(false);
  RecordingTask added([&](RecordingTask&) { ran.Set(); });
  added.SetInterval(60000);
  list.AddTask(&added);
  EXPECT_TRUE(ran.Wait(5000));
  list.SleepWith(2);
  list.SetStop(1);
  RecordingTask afterStop([&](RecordingTask&) { ran.Set(); });
  list.AddTask(&afterStop);
  // The adding's wake-up taken, the thread has passed over the stopped list and sleeps for good.
  const SleepNotingList::Sleep stopped = list.SleepWith(3);
  EXPECT_EQ(stopped.milliseconds, CEvent::kInfinite) << "a stopped list has nothing due";
  EXPECT_FALSE(ran.IsSet()) << "a stopped list runs nothing";
  list.SetStop(0);
  EXPECT_TRUE(ran.Wait(5000));

  const auto stopping = std::chrono::steady_clock::now();
  stop.Set();
  thread.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopping, 5s) << "the stop ends the sleep";
  list.RemoveTasks({&later, &added, &afterStop});
}

TEST_F(AppTaskTest, NewTaskRunsAtOnceWhateverTheClockReadsThenWaitsItsInterval) {
  for (const uint32_t start : {0u, 5u, 15u, 16u, 100000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF8u, 0xFFFFFFFFu}) {
    RecordingTask task;
    EXPECT_EQ(task.GetLastRunTime(), 0u);
    EXPECT_EQ(task.GetInterval(), 15u);
    CAppTask list;
    list.AddTask(&task);
    SetClock(start);
    EXPECT_EQ(list.RunDue(), 0u) << start;
    EXPECT_EQ(task.runs, 1) << start;
    Advance(15);
    EXPECT_EQ(list.RunDue(), 1u) << start;
    Advance(1);
    EXPECT_EQ(list.RunDue(), 0u) << start;
    EXPECT_EQ(task.runs, 2) << start;
  }
}

TEST_F(AppTaskTest, LastRunTimeIsTheClockAfterTheRun) {
  RecordingTask slow([this](RecordingTask&) { Advance(40); });
  list_.AddTask(&slow);
  SetClock(5000);
  list_.RunDue();
  EXPECT_EQ(slow.GetLastRunTime(), 5040u);
  SetClock(5055);
  list_.RunDue();
  EXPECT_EQ(slow.runs, 1);  // 15 ms after the end of the run, not after its start
}

TEST_F(AppTaskTest, PassResultTellsWhetherEveryListedTaskRan) {
  RecordingTask first, second;
  EXPECT_EQ(list_.RunDue(), 1u);  // empty list

  list_.AddTasks({&first, &second});
  EXPECT_EQ(list_.RunDue(), 0u);
  Advance(16);
  EXPECT_EQ(list_.RunDue(), 0u);  // due again: the thread goes on without sleeping
  EXPECT_EQ(first.runs, 2);
  EXPECT_EQ(second.runs, 2);

  second.SetInterval(100);
  Advance(16);
  EXPECT_EQ(list_.RunDue(), 1u);  // first ran, second was not due
  EXPECT_EQ(first.runs, 3);
  EXPECT_EQ(second.runs, 2);
}

TEST_F(AppTaskTest, TasksAreListedOnceAndRunInInsertionOrder) {
  std::vector<char> order;
  RecordingTask a([&](RecordingTask&) { order.push_back('a'); });
  RecordingTask b([&](RecordingTask&) { order.push_back('b'); });
  RecordingTask c([&](RecordingTask&) { order.push_back('c'); });
  RecordingTask unlisted;

  list_.AddTask(&b);
  list_.AddTask(&b);
  list_.AddTasks({&a, &b, &a, &c});
  EXPECT_EQ(list_.GetCount(), 3u);
  list_.RunDue();
  EXPECT_EQ(order, (std::vector<char>{'b', 'a', 'c'}));

  list_.RemoveTask(&unlisted);
  list_.RemoveTasks({&a, &unlisted, &a});
  EXPECT_EQ(list_.GetCount(), 2u);
  list_.AddTask(&a);  // back at the end
  order.clear();
  Advance(16);
  list_.RunDue();
  EXPECT_EQ(order, (std::vector<char>{'b', 'c', 'a'}));

  list_.Clear();
  EXPECT_EQ(list_.GetCount(), 0u);
  EXPECT_EQ(a.runs, 2);  // the list never deletes or runs what it no longer holds
}

TEST_F(AppTaskTest, TasksRemovedDuringThePassAreSkippedSafely) {
  RecordingTask third;
  RecordingTask second;
  RecordingTask first([&](RecordingTask& self) {
    list_.RemoveTask(&self);
    list_.RemoveTask(&second);
  });
  RecordingTask last([&](RecordingTask&) { list_.Clear(); });
  list_.AddTasks({&first, &second, &third, &last});
  list_.RunDue();
  EXPECT_EQ(first.runs, 1);
  EXPECT_EQ(second.runs, 0);
  EXPECT_EQ(third.runs, 1);
  EXPECT_EQ(last.runs, 1);
  EXPECT_EQ(list_.GetCount(), 0u);
}

TEST_F(AppTaskTest, StoppedListRunsNothingAndTakesNoLock) {
  RecordingTask task;
  list_.AddTask(&task);
  list_.SetStop(1);
  EXPECT_EQ(list_.RunDue(), 1u);
  EXPECT_EQ(task.runs, 0);
  list_.SetStop(0);
  EXPECT_EQ(list_.RunDue(), 0u);
  EXPECT_EQ(task.runs, 1);

  // Another thread is inside a pass, holding the list lock and the render lock: stopping the
  // list and passing over it from here must not wait for either.
  EnableDrawing();
  CEvent entered(true), release(true);
  RecordingTask blocker([&](RecordingTask&) {
    entered.Set();
    release.Wait(5000);
  });
  list_.AddTask(&blocker);
  std::thread taskThread([&] { list_.RunDue(); });
  ASSERT_TRUE(entered.Wait(5000));
  const auto before = std::chrono::steady_clock::now();
  list_.SetStop(1);
  EXPECT_EQ(list_.RunDue(), 1u);
  EXPECT_LT(std::chrono::steady_clock::now() - before, 2s);
  release.Set();
  taskThread.join();
  EXPECT_EQ(blocker.runs, 1);
}

TEST_F(AppTaskTest, PassWithChangesRedrawsOnceAfterLeavingTheRenderLock) {
  bool renderLockFreeInRedraw = false, listLockHeldInRedraw = false;
  EnableDrawing([&] {
    renderLockFreeInRedraw = !IsHeld(GetRenderLock());
    listLockHeldInRedraw = list_.ListLockHeld();
  });
  RecordingTask changes1([](RecordingTask& self) { self.SetChanged(); });
  RecordingTask changes2([](RecordingTask& self) { self.SetChanged(); });
  RecordingTask quiet;
  list_.AddTasks({&changes1, &quiet, &changes2});
  list_.RunDue();
  EXPECT_EQ(redraws_, 1);
  EXPECT_TRUE(renderLockFreeInRedraw);
  EXPECT_TRUE(listLockHeldInRedraw);

  // A flag left set by an earlier run does not count: each run starts with it cleared.
  RecordingTask changesOnce([](RecordingTask& self) {
    if (self.runs == 1) self.SetChanged();
  });
  CAppTask list;
  list.AddTask(&changesOnce);
  EnableDrawing();
  redraws_ = 0;
  list.RunDue();
  Advance(16);
  list.RunDue();
  EXPECT_EQ(changesOnce.runs, 2);
  EXPECT_EQ(redraws_, 1);
}

// A pass wakes the main thread (whose waits may watch the tasks' work) unless every task that ran
// says its run was quiet; a pass that redraws wakes it through the redraw.
TEST_F(AppTaskTest, OnlyAPassOfQuietRunsLeavesTheMainThreadAsleep) {
  RecordingTask quiet1([](RecordingTask& self) { self.SetQuiet(); });
  RecordingTask quiet2([](RecordingTask& self) { self.SetQuiet(); });
  RecordingTask busy;
  RecordingTask quietOnce([](RecordingTask& self) {
    if (self.runs == 1) self.SetQuiet();
  });
  struct Case {
    const char* what;
    std::vector<IAppTask*> tasks;
    int passes;
    uint32_t wakes;
  };
  const Case cases[] = {
      {"two quiet runs", {&quiet1, &quiet2}, 1, 0},
      {"a quiet run and one that changed something", {&quiet1, &busy}, 1, 1},
      {"quiet only on its first run", {&quietOnce}, 2, 1},
  };
  for (const Case& c : cases) {
    CAppTask list;
    list.AddTasks(c.tasks);
    const uint32_t before = platform::CountArrivals();
    for (int pass = 0; pass < c.passes; ++pass) {
      list.RunDue();
      Advance(16);
    }
    EXPECT_EQ(platform::CountArrivals() - before, c.wakes) << c.what;
  }
}

TEST_F(AppTaskTest, RenderLockIsHeldDuringRunsOnlyWhileDrawingExists) {
  for (const bool drawing : {false, true}) {
    if (drawing) EnableDrawing();
    bool renderLockHeld = false;
    RecordingTask task([&](RecordingTask& self) {
      renderLockHeld = IsHeld(GetRenderLock());
      self.SetChanged();
    });
    CAppTask list;
    list.AddTask(&task);
    list.RunDue();
    EXPECT_EQ(renderLockHeld, drawing);
    EXPECT_EQ(redraws_, drawing ? 1 : 0);  // without drawing a change redraws nothing
  }
}

TEST_F(AppTaskTest, TaskThreadRunsTasksUntilItsStopEventIsSet) {
  CEvent ran(false);
  RecordingTask task([&](RecordingTask&) { ran.Set(); });
  list_.AddTask(&task);
  CEvent stop(true);
  std::thread thread([&] { RunTaskThread(&list_, stop); });
  ASSERT_TRUE(ran.Wait(5000));
  // The next run needs the clock to move past the interval; the thread may still be storing the
  // end of the first run, so the clock moves on until it runs again.
  bool ranAgain = false;
  for (int attempt = 0; attempt < 100 && !ranAgain; ++attempt) {
    Advance(16);
    ranAgain = ran.Wait(50);
  }
  EXPECT_TRUE(ranAgain);
  stop.Set();
  thread.join();
  list_.RemoveTask(&task);

  CEvent stopped(true, true);
  RunTaskThread(nullptr, stopped);  // returns at once: the event is already set
}

}  // namespace
