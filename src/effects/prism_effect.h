// The drifting light of the title screen: up to 20 small "Prism.akb" sprites that appear one
// after another at random places in the lower part of the screen, float up and to the right,
// twinkle and go out. A periodic task (every 15 ms) on the task thread: the title makes it, switches
// it on and lists it as it begins, and switches it off as it ends; particles already flying keep
// moving until each one ends.
//
// Threads: Create and the destructor run on the main thread while the task is off the list; the
// particles are touched only by the task after that. The switch is the one thing the main thread
// writes while the task runs, and is atomic.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "frame/app_task.h"

class CAppTask;
class CLayerFile;
class CSpriteTexture;

class CPrismEffect final : public IAppTask {
 public:
  static constexpr int32_t kParticles = 20;
  static constexpr const char* kPictureName = "Prism.akb";
  static constexpr uint32_t kPriority = 30;
  static constexpr uint32_t kSpacingBound = 500;  // the most milliseconds between two appearances
  static constexpr uint32_t kTwinkleSteps = 8;    // task runs per twinkle phase
  // Alpha by twinkle phase.
  static constexpr std::array<int32_t, 10> kTwinkle = {48, 48, 92, 0, 48, 48, 48, 48, 48, 48};
  // A particle ends on reaching this column or this row.
  static constexpr float kRightEdge = 1280.0f;
  static constexpr float kTopEdge = 64.0f;

  struct Particle {
    std::unique_ptr<CSpriteTexture> sprite;
    float x = 0.0f;
    float y = 0.0f;
    float verticalSpeed = 0.0f;
    float scale = 0.0f;
    float horizontalSpeed = 0.0f;
    int32_t active = 0;
    uint32_t birth = 0;
    uint32_t twinkle = 0;  // counts the runs; its eighths step through the twinkle table
    uint32_t lifetime = 0;
  };

  // The task list it is put on (null: the application's).
  explicit CPrismEffect(CAppTask* tasks = nullptr);
  // Takes the task off its list, then deletes the particles.
  ~CPrismEffect() override;

  // The 20 particles' sprites from the layer file: type 2 at priority 30, scaling about (32, 32),
  // hidden, alpha 128, inactive. 0 when a sprite cannot be made (nothing is kept then).
  int Create(CLayerFile& layers);

  // 1 lets new particles appear, 0 stops them appearing. Any thread.
  void SetSwitch(int32_t on) { switch_.store(on, std::memory_order_relaxed); }
  int32_t GetSwitch() const { return switch_.load(std::memory_order_relaxed); }
  void AddToTaskList();
  void RemoveFromTaskList();

  // The task step: a new particle when one is free and its time has come, then every active
  // particle moved, twinkled and ended when its time is up or it leaves the area.
  void Execute() override;

  const Particle& GetParticle(int32_t index) const { return particles_[static_cast<size_t>(index)]; }
  int32_t CountActive() const;
  uint32_t GetNextAppearance() const { return nextAppearance_; }

 private:
  void Start(Particle& particle, uint32_t now);
  void Free();
  CAppTask* TaskList() const;

  std::array<Particle, kParticles> particles_;
  uint32_t nextAppearance_ = 0;
  std::atomic<int32_t> switch_{0};
  uint32_t spacingBound_ = kSpacingBound;
  CAppTask* tasks_;
};
