// Sprites: a rectangle on the logical screen with a visible flag, an alpha and a priority, and a
// queue of timed animation steps (moves, fades, visibility changes, transitions and
// sub-animations) that the animation task advances one tick at a time.
//
// A sprite whose priority is not kNoPriority lies on the sprite manager's draw list, ordered by
// ascending priority, so a larger priority is drawn on top. It must be taken off (priority
// kNoPriority) before it is destroyed; the destructor takes off a sprite still listed.
//
// Step timing: a step of duration d shows its interpolated values for elapsed ticks 1 .. d - 1
// and reaches its end values on the tick after that, when the next step starts and gets its first
// tick at once.
#pragma once
#include <cstdint>
#include <vector>

#include "graphics/device_object.h"
#include "graphics/sprite_step.h"
#include "platform/critical_section.h"
#include "platform/geometry.h"

class ILayer;
class IUserAnime;

class CSprite : public IRenderDeviceObject {
 public:
  static constexpr uint32_t kNoPriority = 0xFFFFFFFF;
  // NextStep modes.
  static constexpr uint32_t kIgnoreJumps = 1;
  static constexpr uint32_t kEndAtMarker = 2;
  // Stop modes.
  static constexpr uint32_t kStopNormal = 0;
  static constexpr uint32_t kStopAtMarker = 2;

  CSprite() = default;
  ~CSprite() override;

  // rectangle = (x, y, x + width, y + height); the priority is stored but the sprite is not put
  // on the draw list (SetPriority does that). 1.
  virtual int Create(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority);
  virtual void Release() = 0;

  virtual uint32_t GetPriority() { return priority_; }
  // Stores the priority, puts the sprite on the draw list or takes it off (kNoPriority), and
  // re-sorts the list.
  virtual void SetPriority(uint32_t priority);
  virtual void SetPaused(uint8_t paused) { paused_ = paused; }
  virtual int32_t IsVisible() { return visible_; }
  virtual uint8_t IsPaused() { return paused_; }

  virtual void Show() { ShowMode(0); }
  virtual void Hide() { ShowMode(1); }
  virtual void Refresh() { ShowMode(2); }
  // Stores the flag only; nothing is redrawn.
  virtual void SetVisible(int32_t visible) { visible_ = visible; }

  // Both values truncated toward zero.
  virtual void SetPositionF(float x, float y);
  virtual void SetPositionPoint(platform::Point point) { SetPosition(point.x, point.y); }
  // Moves the rectangle's top-left corner to (x, y), keeping its size.
  virtual void SetPosition(int32_t x, int32_t y);
  virtual platform::Point GetPosition();

  virtual void SetAlpha(int32_t alpha) { alpha_ = static_cast<float>(alpha); }
  // The alpha truncated to an integer.
  virtual int32_t GetAlpha() { return static_cast<int32_t>(alpha_); }

  virtual platform::Rect* GetRect() { return &rect_; }

  // True while a step runs.
  virtual bool IsAnimating() { return kinds_ != 0; }

  // Empties the queue (the running step, if any, keeps its state).
  virtual void ClearSteps() { steps_.clear(); }
  virtual int32_t GetStepCount() { return static_cast<int32_t>(steps_.size()); }
  virtual int32_t GetStepIndex() { return stepIndex_; }
  // The queued step at the index (0 .. GetStepCount() - 1).
  const CSpriteStep& GetStep(int32_t index) const { return steps_[static_cast<size_t>(index)]; }

  // Draws the sprite into the layer (software composition).
  virtual void Draw(ILayer* target) = 0;
  // Main thread, while a frame is drawn: whether the sprite drawn now by the device would cover
  // every pixel of the area (target pixels) with opaque ones, hiding whatever lies below it.
  virtual bool HidesArea(const platform::Rect&) { return false; }
  // The layer the sprite draws from and its type (ILayer::Type); none and 0 here.
  virtual ILayer* GetLayer() { return nullptr; }
  virtual int GetLayerType() { return 0; }

  // Mode 0 shows, 1 hides, 2 marks the picture changed; any other mode does nothing. A change
  // redraws the screen at once while drawing is possible.
  virtual void ShowMode(int32_t mode);

  // Applies the start values of the running step's kinds.
  virtual void BeginStep();
  // Set-ups of the kinds of a step being started; NextStep adds each kind to the running kinds.
  virtual void SetupDelay(const CSpriteStep& step);
  virtual void SetupMove(const CSpriteStep& step);
  virtual void SetupVisible(const CSpriteStep& step);
  virtual void SetupAlpha(const CSpriteStep& step);
  virtual void SetupSubAnime(const CSpriteStep& step);
  virtual void SetupLink(const CSpriteStep&) {}
  virtual void SetupPattern(const CSpriteStep&) {}
  virtual void SetupCrossFade(const CSpriteStep&) {}
  virtual void SetupRotation(const CSpriteStep&) {}
  virtual void SetupScale(const CSpriteStep&) {}

  // Hooks for the kinds that derived sprites carry out.
  virtual void OnStepsFinished() {}
  virtual void OnStepReverse() {}
  virtual void BeginStepEx(uint32_t /*kinds*/, int32_t /*duration*/) {}
  virtual void UpdateStepEx(uint32_t /*kinds*/, int32_t /*elapsed*/, int32_t /*duration*/) {}
  // One tick of interpolation of the running step.
  virtual void UpdateStep();
  virtual void FinishStepEx(uint32_t /*kinds*/) {}

  // Transformations of texture sprites; nothing here.
  virtual void SetAngle(float) {}
  virtual void SetRotationCenter(int32_t, int32_t) {}
  virtual void SetScalingCenter(int32_t, int32_t) {}

  // Appends a copy of the step to the queue.
  void AddStep(const CSpriteStep& step) { steps_.push_back(step); }
  // One tick of the step engine, under the sprite lock.
  void Update();
  // Starts the step at the step index, following jumps and passing markers as the mode says
  // (kIgnoreJumps, kEndAtMarker), and moves the index on. Empties the queue when the index runs
  // off either end, at a marker with kEndAtMarker, or when no step can be run.
  void NextStep(uint32_t mode);
  // Starts the clock of a step of d ticks, shortened by the display-effect speed setting when
  // this sprite follows it.
  void SetStepTime(uint32_t d);
  // The running step jumps to its end values.
  void FinishStep();
  // Every remaining step applied to its end (jumps not followed), under the sprite lock.
  void FinishSteps();

  // Playing state set by the animation task.
  void SetReverse(uint8_t reverse) { reverse_ = reverse; }
  void SetSpeedSetting(uint8_t setting) { speedSetting_ = setting; }
  uint8_t GetSpeedSetting() const { return speedSetting_; }
  void SetStepIndex(int32_t index) { stepIndex_ = index; }
  void SetStopMode(uint32_t mode) { stopMode_ = mode; }
  uint32_t GetStopMode() const { return stopMode_; }
  uint32_t GetCurrentKinds() const { return kinds_; }
  int32_t GetDuration() const { return duration_; }
  int32_t GetDelayCount() const { return delayCount_; }
  CCriticalSection& GetLock() { return lock_; }

 protected:
  uint32_t priority_ = kNoPriority;
  int32_t visible_ = 0;
  platform::Rect rect_;
  float alpha_ = 255.0f;
  CCriticalSection lock_;
  uint32_t kinds_ = 0;     // kinds of the running step; 0 = none
  int32_t elapsed_ = 0;    // ticks of the running step, 1 at its start
  int32_t duration_ = 1;   // length of the running step, at least 1
  int32_t stepIndex_ = 0;  // next step to start; may reach -1 when playing backwards
  uint8_t reverse_ = 0;
  uint8_t speedSetting_ = 0;
  uint8_t paused_ = 0;
  uint32_t stopMode_ = kStopNormal;
  std::vector<CSpriteStep> steps_;
  int32_t delayCount_ = 0;
  platform::Point moveFrom_;
  platform::Point moveTo_;
  uint8_t alphaFrom_ = 0;
  uint8_t alphaTo_ = 0;
  int32_t visibleValue_ = 0;
  IUserAnime* subAnime_ = nullptr;  // not owned
};
