#include "frame/app_task.h"

#include <algorithm>
#include <optional>

#include "frame/render_lock.h"
#include "frame/win_app.h"
#include "platform/clock.h"
#include "platform/event.h"

bool IAppTask::IsDue(uint32_t now) const {
  if (!hasRun_) return true;
  const int32_t elapsed = platform::Elapsed(now, lastRun_);
  return elapsed > 0 && static_cast<uint32_t>(elapsed) > interval_;
}

void CAppTask::AddTasks(const std::vector<IAppTask*>& tasks) {
  CSectionLock lock(lock_);
  for (IAppTask* task : tasks) AddTask(task);
}

void CAppTask::AddTask(IAppTask* task) {
  CSectionLock lock(lock_);
  if (std::find(tasks_.begin(), tasks_.end(), task) == tasks_.end()) tasks_.push_back(task);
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
        task->Execute();
        task->SetLastRunTime(GetTime());
        if (task->IsChanged()) changed = true;
      } else {
        result = 1;
      }
      if (!cursorMoved_) ++cursor_;
    }
  }
  // Outside the render lock, still inside the list lock: the redraw takes the render lock itself.
  if (changed) CallRedrawHandler();
  return result;
}

void RunTaskThread(CAppTask* tasks, CEvent& stop) {
  while (!stop.Wait(0)) {
    platform::SleepMs(tasks ? tasks->RunDue() : 1);
  }
}
