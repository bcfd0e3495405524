#include "frame/app_task.h"

#include <algorithm>
#include <optional>

#include "frame/render_lock.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/event.h"
#include "platform/window_host.h"

bool IAppTask::IsDue(uint32_t now) const {
  if (!hasRun_) return true;
  const int32_t elapsed = platform::Elapsed(now, lastRun_);
  return elapsed > 0 && static_cast<uint32_t>(elapsed) > interval_;
}

uint32_t IAppTask::TimeToDue(uint32_t now) const {
  if (IsDue(now)) return 0;
  // Due once the clock reads one past last run + interval.
  const int64_t left = static_cast<int64_t>(interval_) + 1 - platform::Elapsed(now, lastRun_);
  return static_cast<uint32_t>(std::clamp<int64_t>(left, 1, CEvent::kInfinite - 1));
}

void CAppTask::AddTasks(const std::vector<IAppTask*>& tasks) {
  CSectionLock lock(lock_);
  for (IAppTask* task : tasks) AddTask(task);
}

void CAppTask::AddTask(IAppTask* task) {
  CSectionLock lock(lock_);
  if (std::find(tasks_.begin(), tasks_.end(), task) == tasks_.end()) tasks_.push_back(task);
  wake_.Set();
}

void CAppTask::SetStop(uint32_t value) {
  stop_.store(value, std::memory_order_relaxed);
  if (value == 0) wake_.Set();
}

uint32_t CAppTask::GetTimeToNextDue() {
  if (stop_.load(std::memory_order_relaxed) != 0) return CEvent::kInfinite;
  CSectionLock lock(lock_);
  uint32_t next = CEvent::kInfinite;
  const uint32_t now = GetTime();
  for (IAppTask* task : tasks_) next = std::min(next, task->TimeToDue(now));
  return next;
}

void CAppTask::RemoveTasks(const std::vector<IAppTask*>& tasks) {
  CSectionLock lock(lock_);
  for (IAppTask* task : tasks) RemoveTask(task);
}

void CAppTask::RemoveTask(IAppTask* task) {
  CSectionLock lock(lock_);
  const auto node = std::find(tasks_.begin(), tasks_.end(), task);
  if (node != tasks_.end()) EraseNode(node);
}

void CAppTask::Clear() {
  CSectionLock lock(lock_);
  tasks_.clear();
  if (passing_) {
    cursor_ = tasks_.end();
    cursorMoved_ = true;
  }
}

size_t CAppTask::GetCount() {
  CSectionLock lock(lock_);
  return tasks_.size();
}

void CAppTask::EraseNode(std::list<IAppTask*>::iterator node) {
  if (passing_ && node == cursor_) {
    cursor_ = tasks_.erase(node);
    cursorMoved_ = true;
  } else {
    tasks_.erase(node);
  }
}

uint32_t CAppTask::RunDue() {
  if (stop_.load(std::memory_order_relaxed) != 0) return 1;

  CSectionLock listLock(lock_);
  bool changed = false;
  bool ran = false;
  bool watched = false;  // a run changed something a wait may watch
  bool redrawn = false;
  uint32_t result = tasks_.empty() ? 1 : 0;
  {
    std::optional<CSectionLock> renderLock;
    if (IsDrawingReady()) renderLock.emplace(GetRenderLock());

    struct PassMark {
      bool& passing;
      explicit PassMark(bool& flag) : passing(flag) { passing = true; }
      ~PassMark() { passing = false; }
    } mark(passing_);

    for (cursor_ = tasks_.begin(); cursor_ != tasks_.end();) {
      IAppTask* task = *cursor_;
      cursorMoved_ = false;
      if (task->IsDue(GetTime())) {
        task->ClearChanged();
        task->ClearQuiet();
        task->Execute();
        task->SetLastRunTime(GetTime());
        ran = true;
        if (task->IsChanged()) changed = true;
        if (!task->IsQuiet()) watched = true;
      } else {
        result = 1;
      }
      if (!cursorMoved_) ++cursor_;
    }
    // Where another thread draws, asking for the frame only marks it and wakes that thread: it
    // is asked for before the render lock goes, so that nothing reading the draw list under the
    // lock (a capture that copies the window's picture) finds the change and no frame pending.
    if (changed && renderLock && !IsMainThread()) redrawn = CallRedrawHandler();
  }
  // Outside the render lock, still inside the list lock: the redraw takes the render lock itself
  // (and wakes the main thread); a run that drew nothing may still have ended what a wait watches.
  if (changed && !redrawn) redrawn = CallRedrawHandler();
  if (ran && watched && !redrawn) platform::WakeMessageLoop();
  return result;
}

void RunTaskThread(CAppTask* tasks, CEvent& stop) {
  if (!tasks) {
    stop.Wait();
    return;
  }
  while (!stop.Wait(0)) {
    tasks->RunDue();
    const uint32_t sleep = tasks->GetTimeToNextDue();
    tasks->OnSleep(sleep);
    CEvent::WaitAny({&stop, &tasks->GetWakeEvent()}, platform::RealWaitMs(sleep));
  }
}
