// The effect sprite that covers the whole logical screen at priority 15. Fading the screen out
// shows the cover and raises its alpha (or reveals it through a transition pattern); fading in
// lowers its alpha (or lets it vanish through a pattern) and hides it. Each fade builds one step,
// plays it with an animation of its own and returns when it is done (skip inputs end it at once
// in its final state).
//
// Between fades the cover is either hidden (the screen is seen) or visible at alpha 255 (the
// screen is covered by the cover's picture). A fade called in the other state does nothing, so
// repeated fade-outs or fade-ins are harmless.
//
// Durations are in animation ticks (15 ms); colours are 0x00RRGGBB, and kKeepPicture leaves the
// cover's picture as it is.
#pragma once
#include <cstdint>

#include "graphics/sprite_texture.h"

class CAppTask;

class CFadeSprite : public CSpriteTexture {
 public:
  static constexpr uint32_t kPriority = 15;
  static constexpr uint32_t kKeepPicture = 0xFFFFFFFF;

  CFadeSprite() = default;

  // A cover of the logical screen's size at (0, 0), on the draw list at kPriority. The argument
  // is not used. 1; throws as CSpriteTexture::Create when the picture cannot be made.
  int Create(int32_t unused);
  using CSpriteTexture::Create;

  // The cover vanishes by alpha.
  void FadeIn(int32_t duration);
  // The cover, filled with the opaque colour first, comes into view by alpha.
  void FadeOut(uint32_t colour, int32_t duration);
  // The cover vanishes through the pattern, its picture kept whole.
  void FadePattern(int32_t pattern, int32_t duration);
  // The cover, filled with the opaque colour first, comes into view through the pattern.
  void FadeOutColor(uint32_t colour, int32_t pattern, int32_t duration);

  // The task list the fades' animations register with; null (the default) means the running
  // application's list.
  void SetTaskList(CAppTask* tasks) { tasks_ = tasks; }

 private:
  void Fill(uint32_t colour);
  // Queues the step and plays it to its end; withPlayAndWait picks the pattern fades' play.
  void Play(const CSpriteStep& step, bool withPlayAndWait);

  CAppTask* tasks_ = nullptr;
};
