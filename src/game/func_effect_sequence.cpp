// Command 1002, the scripted effect sequences (effect_sequences.h). While skipping only the
// sub-number is taken: the arguments of sub 0 and the n of subs 2 and 4 stay on the stack.
#include "game/effect_sequences.h"
#include "game/func_exec.h"
#include "script/library_catalog.h"
#include "ui/screen_context.h"

void CFuncExec::EffectSequence(bool skipping) {
  const int32_t sub = PopInt();
  if (skipping) return;
  EffectSequences sequences(MakeScreenContext());
  switch (static_cast<EffectSequenceCommand>(sub)) {
    case EffectSequenceCommand::kTextReveal: {
      const int32_t x = PopInt();
      const int32_t y = PopInt();
      const int32_t w = PopInt();
      const int32_t h = PopInt();
      const int32_t pattern = PopInt();
      const int32_t frames = PopInt();
      if (!IsScriptRectangle("文字の表示範囲", x, y, w, h)) return;
      sequences.PlayTextReveal(x, y, w, h, pattern, frames);
      return;
    }
    case EffectSequenceCommand::kStarBurst:
      sequences.PlayStarBurst();
      return;
    case EffectSequenceCommand::kPictureFlash:
      sequences.PlayPictureFlash(PopInt());
      return;
    case EffectSequenceCommand::kScreenPulse:
      sequences.PlayScreenPulse();
      return;
    case EffectSequenceCommand::kFlashReveal:
      sequences.PlayFlashReveal(PopInt());
      return;
    case EffectSequenceCommand::kDoubleFlash:
      sequences.PlayDoubleFlash();
      return;
    case EffectSequenceCommand::kCrossFadeReveal:
      sequences.PlayCrossFadeReveal();
      return;
    default:
      return;
  }
}
