// Command 1002, the scripted effect sequences (effect_sequences.h). While skipping each sub takes
// its arguments, as it does when played, and nothing is played.
#include "effects/effect_sequences.h"
#include "game/func_exec.h"
#include "script/library_catalog.h"
#include "ui/screen_context.h"

void CFuncExec::EffectSequence(bool skipping) {
  const int32_t sub = PopInt();
  EffectSequences sequences(MakeScreenContext());
  switch (static_cast<EffectSequenceCommand>(sub)) {
    case EffectSequenceCommand::kTextReveal: {
      // Each argument is popped in a statement of its own: inside one call's argument list C++
      // would leave the order of the pops open, and the values could change places.
      const int32_t x = PopInt();
      const int32_t y = PopInt();
      const int32_t w = PopInt();
      const int32_t h = PopInt();
      const int32_t pattern = PopInt();
      const int32_t frames = PopInt();
      // The rectangle is tested only after all six pops, so a refused one leaves no argument on
      // the stack. Skipping is tested first, which keeps a skipped scene from reporting a bad
      // rectangle. The check shows the error itself; pattern and frames are passed on unchecked.
      if (skipping || !IsScriptRectangle("文字の表示範囲", x, y, w, h)) return;
      sequences.PlayTextReveal(x, y, w, h, pattern, frames);
      return;
    }
    case EffectSequenceCommand::kStarBurst:
      if (!skipping) sequences.PlayStarBurst();
      return;
    case EffectSequenceCommand::kPictureFlash: {
      const int32_t n = PopInt();
      if (!skipping) sequences.PlayPictureFlash(n);
      return;
    }
    case EffectSequenceCommand::kScreenPulse:
      if (!skipping) sequences.PlayScreenPulse();
      return;
    case EffectSequenceCommand::kFlashReveal: {
      const int32_t n = PopInt();
      if (!skipping) sequences.PlayFlashReveal(n);
      return;
    }
    case EffectSequenceCommand::kDoubleFlash:
      if (!skipping) sequences.PlayDoubleFlash();
      return;
    case EffectSequenceCommand::kCrossFadeReveal:
      if (!skipping) sequences.PlayCrossFadeReveal();
      return;
    // An unknown sub takes nothing beyond its own number.
    default:
      return;
  }
}
