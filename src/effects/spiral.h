// The twirl of the whole screen picture around its centre (effects/twirl.h), its strength running
// from a start to an end value over the carrying step; at the end the twirled picture stays on the
// composed screen.
#pragma once
#include <cstdint>
#include <memory>

#include "effects/thread_effect.h"

struct ScreenLayerState;

class CSpiral final : public CThreadEffect {
 public:
  // The layer state is the game's, which the twirled screen picture is composed from.
  CSpiral(const ScreenContext& context, ScreenLayerState& layerState);
  ~CSpiral() override;

  int Create() override;
  int Release() override;
  int Begin() override;
  int End() override;
  int Step(int32_t frame, int32_t frames) override;

  // The start and end strengths, and two further words the maker sets (0 and 255) that the
  // twirl does not read.
  void SetParameters(int32_t start, int32_t end, int32_t spare1, int32_t spare2);

  // The screen as it was composed at Create, only read; and what the player sees.
  CSpriteLayer* GetSource() const { return source_.get(); }
  CSpriteLayer* GetOutput() const { return output_.get(); }

 private:
  // The source twirled by the strength into the output.
  void Draw(int32_t strength);

  ScreenLayerState& layerState_;
  std::unique_ptr<CSpriteLayer> source_;
  std::unique_ptr<CSpriteLayer> output_;
  int32_t start_ = 0;
  int32_t end_ = 0;
};
