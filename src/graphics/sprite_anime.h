// The animation task: plays the step queues of a set of sprites. Once started it is on the task
// list and the task thread advances every animating sprite by one tick every 15 ms under the
// render lock. The caller returns at once or blocks in a message loop until every queue is done;
// skip inputs and application requests cut the animation short, every sprite then jumping to the
// end state of its steps.
#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "frame/app_task.h"
#include "frame/effect_wait.h"

class CSprite;

class CSpriteAnime : public IAppTask {
 public:
  CSpriteAnime();
  // The argument is not used.
  explicit CSpriteAnime(int32_t unused);
  // Unregisters the task and finishes every sprite.
  ~CSpriteAnime() override;

  // Appends the sprite unless it is listed already. Sprites are not owned.
  void AddSprite(CSprite* sprite);
  void RemoveSprite(CSprite* sprite);

  // Starts every queue at its first step (its last with reverse) and registers the task. With
  // wait 1 the steps follow the display-effect speed setting and the call blocks until every
  // queue is done; then 1 when the play was cut short by a pending application request among
  // the parameter's bits (flag 1), else 0. A non-blocking play returns 0 at once. The flags are
  // the CEffectWait skip flags.
  int Play(int32_t wait, uint32_t flags, uint32_t parameter, int32_t reverse);
  // Play(1, Shift | Ctrl | latch, every request, forwards).
  int PlayAndWait(int32_t unused);
  // Ends the animation at once, every sprite at the end of its steps.
  void Finish();
  // Lets every queue run to its next marker step; with wait, blocks until they have (or until
  // Ctrl or a latch is down, when every sprite finishes at once) and unregisters the task.
  void Stop(int32_t wait);

  // One tick on the task thread.
  void Execute() override;

  // 1 when the last play was cut short by a skip.
  int32_t GetResult() const { return result_.load(); }
  bool IsRunning() const { return running_.load() != 0; }
  const std::vector<CSprite*>& GetSprites() const { return sprites_; }
  CEffectWait& GetWait() { return wait_; }

  // The task list the animation registers with; null (the default) means the running
  // application's list.
  void SetTaskList(CAppTask* tasks) { tasks_ = tasks; }

 private:
  CAppTask* TaskList() const;
  void RegisterTask();
  void UnregisterTask();

  CEffectWait wait_;
  std::atomic<int32_t> result_{0};  // written by the task thread on a skip
  std::atomic<int32_t> running_{0};
  std::vector<CSprite*> sprites_;
  CAppTask* tasks_ = nullptr;
};
