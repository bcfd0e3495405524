// The flash and wave: a black cover over the scene rises to a peak alpha and falls back (a dark
// flash), and once the wave is switched on two copies of the screen picture waver sideways over
// the scene, row by row along a sine, one against the other.
#pragma once
#include <cstdint>
#include <memory>

#include "effects/thread_effect.h"

class CS0402 final : public CThreadEffect {
 public:
  // The cover's alpha: rising for kRiseTicks, at its peak until kFallFrom, falling for
  // kRiseTicks, then clear.
  static constexpr int32_t kRiseTicks = 64;
  static constexpr int32_t kFallFrom = 72;
  // The wave copies fade in by one alpha a tick up to this.
  static constexpr int32_t kWaveAlpha = 64;
  static constexpr double kWaveAmplitude = 24.0;  // pixels

  explicit CS0402(const ScreenContext& context);
  ~CS0402() override;

  int Create() override;
  int Release() override;
  int Begin() override;
  int Step(int32_t frame, int32_t frames) override;

  // The wave is drawn from the next tick on (the scene-effect command's effect 3).
  void SetWave(int32_t on) { wave_ = on; }
  int32_t GetWave() const { return wave_; }
  int32_t GetPeak() const { return peak_; }
  int32_t GetWaveCounter() const { return counter_; }
  double GetPhase() const { return phase_; }
  CSpriteTexture* GetCover() const { return cover_.get(); }
  CSpriteTexture* GetWaveA() const { return waveA_.get(); }
  CSpriteTexture* GetWaveB() const { return waveB_.get(); }

  // The cover's alpha at a tick of the flash whose peak is given.
  static int32_t CoverAlpha(int32_t peak, int32_t frame);
  // The sideways shift of a row: the sine of the row's phase in degrees times the amplitude,
  // truncated, turned the other way for direction 0.
  static int32_t RowShift(double phase, double amplitude, int32_t direction);

 private:
  // Draws the screen picture into the sprite with each row shifted along the wave: the phase moves
  // on by one and each row's by `rowStep` degrees more.
  void DrawWave(CSpriteTexture* sprite, double rowStep, int32_t direction);

  std::unique_ptr<CSpriteTexture> cover_;
  std::unique_ptr<CSpriteTexture> waveA_;
  std::unique_ptr<CSpriteTexture> waveB_;
  int32_t peak_ = 0;
  int32_t counter_ = 0;
  int32_t wave_ = 0;
  double phase_ = 0.0;
};
