// The floating pieces: three pieces of a picture drift from where they lie on the background to
// their resting places and then bob up and down there, each pausing a little at random between
// its moves.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "effects/effect_random.h"
#include "effects/thread_effect.h"

class CS0405 final : public CThreadEffect {
 public:
  static constexpr int32_t kPieces = 3;
  // The first move's length in ticks, and each bob's after it.
  static constexpr int32_t kFirstMoveTicks = 200;
  static constexpr int32_t kBobTicks = 32;

  struct Point {
    float x = 0.0f;
    float y = 0.0f;
  };
  struct Piece {
    std::unique_ptr<CSpriteTexture> sprite;
    int32_t phase = 0;  // 0-3: up or down, back to rest, down or up, back to rest
    int32_t frame = 0;
    int32_t frames = kFirstMoveTicks;
    int32_t pause = 0;
    int32_t lastDraw = 0;  // its parity chooses which way the piece bobs first
    Point from;
    Point to;
    Point rest;
    EffectRandom random;
  };

  explicit CS0405(const ScreenContext& context);
  ~CS0405() override;

  int Create() override;
  int Release() override;
  int Step(int32_t frame, int32_t frames) override;

  const Piece& GetPiece(int32_t n) const { return pieces_[n]; }

 private:
  // The piece's next move once it has reached the end of the last.
  void NextMove(Piece& piece);

  EffectRandom random_;
  std::array<std::unique_ptr<CSpriteTexture>, kPieces> holders_;
  std::array<Piece, kPieces> pieces_;
};
