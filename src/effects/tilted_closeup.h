// The tilted close-up: the screen picture twice its size and turned, with a light overlay over
// it. The effect only makes and places the two sprites; its maker animates them with steps of its
// own.
#pragma once
#include <memory>

#include "effects/thread_effect.h"

class CS0501 final : public CThreadEffect {
 public:
  explicit CS0501(const ScreenContext& context);
  ~CS0501() override;

  int Create() override;
  int Release() override;

  CSpriteTexture* GetCopy() const { return copy_.get(); }
  CSpriteTexture* GetOverlay() const { return overlay_.get(); }

 private:
  std::unique_ptr<CSpriteTexture> copy_;
  std::unique_ptr<CSpriteTexture> overlay_;  // "eff04.akb"
};
