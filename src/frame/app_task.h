// Periodic work run by the task thread: sprite animation steps, the click prompt, notices,
// expression sequences. Each task carries its own interval; one list holds them and the task
// thread runs each task whose interval has passed under the list lock and (while drawing exists)
// the render lock, redraws once after a pass that changed the picture, and sleeps until the next
// task falls due. A pass that ran a task wakes the main thread, whose waits may watch its work,
// unless every task that ran says that its run changed nothing a wait could see.
#pragma once
#include <atomic>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/critical_section.h"
#include "platform/event.h"

class IAppTask {
 public:
  static constexpr uint32_t kDefaultInterval = 15;

  IAppTask() = default;
  IAppTask(const IAppTask&) = delete;
  IAppTask& operator=(const IAppTask&) = delete;
  virtual ~IAppTask() = default;

  // One run, on the task thread, with the list lock and (while drawing exists) the render lock
  // held. Must not throw.
  virtual void Execute() = 0;
  virtual uint32_t IsChanged() { return changed_; }
  // Called by a run that changed what is on screen.
  virtual void SetChanged() { changed_ = 1; }
  virtual void ClearChanged() { changed_ = 0; }
  // Called by a run that changed neither the screen nor anything a wait watches (a tick inside a
  // delay): such a run alone does not wake the main thread. Cleared before each run.
  void SetQuiet() { quiet_ = true; }
  void ClearQuiet() { quiet_ = false; }
  bool IsQuiet() const { return quiet_; }

  uint32_t GetInterval() const { return interval_; }
  void SetInterval(uint32_t milliseconds) { interval_ = milliseconds; }
  // Engine clock when the last run ended; 0 before the first run.
  uint32_t GetLastRunTime() const { return lastRun_; }
  void SetLastRunTime(uint32_t time) {
    lastRun_ = time;
    hasRun_ = true;
  }

  // Due when more than the interval has passed since the last run, measured wrap-safe. A task
  // that never ran is due at once whatever the clock reads: its last run time 0 would otherwise
  // look like the future for half of the clock's cycle.
  bool IsDue(uint32_t now) const;
  // Milliseconds from now until the task falls due; 0 when it is due.
  uint32_t TimeToDue(uint32_t now) const;

 private:
  uint32_t lastRun_ = 0;
  uint32_t interval_ = kDefaultInterval;
  uint32_t changed_ = 0;
  bool quiet_ = false;
  bool hasRun_ = false;
};

// The task list. It does not own its tasks: an owner removes its task before deleting it.
// Every operation except SetStop holds the list lock throughout.
class CAppTask {
 public:
  CAppTask() = default;
  CAppTask(const CAppTask&) = delete;
  CAppTask& operator=(const CAppTask&) = delete;
  virtual ~CAppTask() = default;

  // Each appends a task at the end unless the same pointer is already listed.
  virtual void AddTasks(const std::vector<IAppTask*>& tasks);
  virtual void AddTask(IAppTask* task);
  // Each removes the first node holding the pointer; an unlisted task is ignored.
  virtual void RemoveTasks(const std::vector<IAppTask*>& tasks);
  virtual void RemoveTask(IAppTask* task);
  virtual void Clear();

  // One pass over the list: runs every due task in list order. Returns the milliseconds for the
  // task thread to sleep: 0 when every listed task was due and ran, else 1 (also for an empty
  // list and while stopped).
  virtual uint32_t RunDue();

  // 1 pauses the list, 0 lets it run again. Takes no lock: the renderer calls it while holding
  // the render lock, and a thread holding the render lock must never wait for the list lock.
  virtual void SetStop(uint32_t value);

  size_t GetCount();

  // Milliseconds until the first listed task falls due (0: one is due now); CEvent::kInfinite
  // for an empty or stopped list, which only a wake-up ends.
  uint32_t GetTimeToNextDue();
  // Set when a task is added or the list runs again: the task thread's sleep ends early.
  CEvent& GetWakeEvent() { return wake_; }

  // Test seam: the task thread calls it just before each sleep, with the sleep's length in
  // milliseconds (CEvent::kInfinite: until a wake-up or the stop), so that a test knows the
  // thread has nothing left to do without watching the clock.
  virtual void OnSleep(uint32_t /*milliseconds*/) {}

 protected:
  // Test seam: the list lock, for a test's list to tell whether a pass holds it.
  CCriticalSection& ListLock() { return lock_; }

 private:
  void EraseNode(std::list<IAppTask*>::iterator node);

  std::list<IAppTask*> tasks_;
  CCriticalSection lock_;
  std::atomic<uint32_t> stop_{0};
  CEvent wake_{false};
  // During a pass, the node the pass stands on; a task removed during its own run (or any other
  // removal) keeps the pass on a valid node.
  bool passing_ = false;
  std::list<IAppTask*>::iterator cursor_;
  bool cursorMoved_ = false;
};

// The task thread's loop: until the stop event is set, runs the due tasks and sleeps until the
// next one falls due or the list wakes it. Without a list it sleeps until the stop.
void RunTaskThread(CAppTask* tasks, CEvent& stop);
