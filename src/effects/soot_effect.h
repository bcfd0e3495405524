// The soot flakes: small dark flakes that rise from the bottom of the screen and sway as they go,
// a few at a time (mode 0), many at a time (mode 1, with the "soot2.akb" haze coming in through
// its pattern) or lighter flakes drifting right (mode 2).
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "effects/thread_effect.h"

class CSootEff final : public CThreadEffect {
 public:
  static constexpr int32_t kSlots = 128;
  static constexpr const char* kPictureName = "soot.akb";
  static constexpr const char* kHazeName = "soot2.akb";
  // The haze's pattern, and the ticks it takes to come in: the first tenth of the maker's 640-tick
  // run, so that it is there while the first flakes are still low on the screen.
  static constexpr int32_t kHazePattern = 45;
  static constexpr int32_t kHazeTicks = 64;

  // One flake: its sprite shows an 8 x 8 square of the soot picture.
  struct Particle {
    std::unique_ptr<CSpriteTexture> sprite;
    float x = 0.0f;
    float y = 0.0f;
    int32_t delay = 0;  // ticks before it starts to rise
    int32_t mode = 0;   // the effect's mode when it was made
    float riseSpeed = 0.0f;
    int32_t frame = 0;  // ticks it has risen
    double swayAmplitude = 0.0;
    double swayPhase = 0.0;
    bool alive = false;
  };

  explicit CSootEff(const ScreenContext& context);
  ~CSootEff() override;

  int Create() override;
  int Release() override;
  int Step(int32_t frame, int32_t frames) override;

  // 0, 1 or 2, set by the maker after Create.
  void SetMode(int32_t mode) { mode_ = mode; }
  int32_t GetMode() const { return mode_; }

  // Null for a free slot.
  const Particle* GetParticle(int32_t slot) const { return slots_[static_cast<size_t>(slot)].get(); }
  CSpriteLayer* GetPicture() const { return picture_.get(); }
  CSpriteTexture* GetHaze() const { return haze_.get(); }
  int32_t GetCountdown() const { return countdown_; }
  int32_t GetLiveCount() const { return liveCount_; }

 private:
  // When the countdown runs out, a new group of flakes in the free slots, and the next countdown.
  void Spawn();
  // The flake's sway, speed and first look, from an engine of its own.
  static void SetUp(Particle& particle);
  static void Advance(Particle& particle);
  // Recounts the living flakes and frees the slots of the dead.
  void Sweep();

  std::array<std::unique_ptr<Particle>, kSlots> slots_;
  std::unique_ptr<CSpriteLayer> picture_;  // "soot.akb", only read
  std::unique_ptr<CSpriteTexture> haze_;   // "soot2.akb"
  int32_t countdown_ = 0;
  int32_t liveCount_ = 0;
  int32_t mode_ = 0;
};
