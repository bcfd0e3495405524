// The bar's hint balloon and the notebook hint: CMesButton's members that draw and show them.
#include <string>

#include "frame/effect_wait.h"
#include "frame/settings.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "meswnd/hint_balloon.h"
#include "meswnd/mes_button.h"
#include "script/script_flags.h"

namespace {

// The notebook's blink: rounds, and how long each picture stays.
constexpr int32_t kNotebookBlinks = 5;
// Run to its end, the blink lasts about two seconds: 5 rounds of 400 ms.
constexpr uint32_t kNotebookBlinkMs = 400;
// Latch, Ctrl and Shift cut the blink short, as they cut the engine's other effects short.
constexpr uint32_t kNotebookSkipInputs =
    CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift;

}  // namespace

// The old hint is wiped first, whatever follows. The text is then drawn into a strip of the page
// layer, the balloon is built at the measured size, and the strip is laid over it. An id without a
// hint, or hints switched off, ends in HideHint instead.
void CMesButton::ShowHint(int32_t id, int32_t look) {
  using namespace mes_button;
  MesButtonParts& parts = Parts();
  CSpriteLayer* balloon = parts.balloon.get();
  if (!balloon || !parts.sheet) return;
  // Asked at every hover: a missing page layer is told where the window reveals its text, not here.
  CSpriteLayer* layer = FindSpriteLayer(SystemValue(CScriptFlags::kTextLayer));
  {
    ScreenRenderLock lock(*this);
    if (layer)
      layer->ClearRect(hint_balloon::kStripX, hint_balloon::kStripY, hint_balloon::kStripWidth,
                       hint_balloon::kStripHeight);
    balloon->ClearRect(0, 0, hint_balloon::kClearWidth, hint_balloon::kClearHeight);
  }
  CSpriteLayer* menu = parts.buttons[kMenu].get();
  CSpriteLayer* hide = parts.buttons[kHideWindow].get();
  // A missing menu button counts like a hidden one: no hints.
  const bool hintsOff = !menu || menu->IsVisible() == 0 || !Settings().IsMesHelpEnabled();
  const bool noHint = id == kNoButton || id == kWindowBody || id == kDisabledPress ||
                      (id == kHideWindow && (!hide || hide->IsVisible() == 0));
  if (hintsOff || noHint) {
    HideHint();
    return;
  }
  const std::string text = FindScreenText(ButtonHints(), id);
  const hint_balloon::InnerSize inner = hint_balloon::Measure(text);
  // With no current list, or no area for this id, the balloon is still built, but unplaced, and it
  // keeps the position it had.
  const HitAreaRecord* area = parts.current ? parts.current->Find(static_cast<uint32_t>(id)) : nullptr;
  const hint_balloon::Placement placement =
      area ? hint_balloon::Place(*area, inner, id == kHideWindow) : hint_balloon::Unplaced(inner);
  {
    ScreenRenderLock lock(*this);
    if (layer && parts.hintFont) hint_balloon::DrawText(*parts.hintFont, *layer, text);
    hint_balloon::Build(*balloon, *parts.sheet, inner, placement);
    // This has to follow Build, so that the text lies on top of the balloon's picture.
    if (layer) {
      const hint_balloon::InnerSize bounded = hint_balloon::Bounded(inner);
      balloon->Over(hint_balloon::kCorner, hint_balloon::kCorner, bounded.width, bounded.height, layer,
                    hint_balloon::kStripX, hint_balloon::kStripY);
    }
  }
  if (area) balloon->SetPosition(placement.x, placement.y);
  balloon->SetAlpha(255);
  balloon->SetVisible(1);
  if (look == 1) balloon->Refresh();
}

void CMesButton::HideHint() {
  if (CSpriteLayer* balloon = Parts().balloon.get()) balloon->Hide();
}

// Blocks while the notebook button blinks. With hints switched off, ShowHint hides the balloon but
// the button blinks all the same.
void CMesButton::ShowNotebookHint() {
  using namespace mes_button;
  MesButtonParts& parts = Parts();
  if (!partsHold_.IsHeld()) return;
  // Remembered so that the bar is closed at the end only if this call opened it.
  const bool opened = parts.barOpen != 1;
  if (opened) OpenBar(false);
  ShowHint(kNotebook, 1);
  for (int32_t round = 0; round < kNotebookBlinks; ++round) {
    // Leaving the loop early, here or on a skip, still runs the clean-up below it.
    if (!Host().PumpWaitTurn()) break;
    CEffectWait wait;
    wait.SetFlags(kNotebookSkipInputs);
    if (wait.IsSkipRequested() != 0) break;
    // Rounds 0, 2 and 4 show the on picture, 1 and 3 the normal one. The last round ends on, so
    // the button is drawn normal once more after the loop.
    DrawButton(kNotebook, round % 2 == 0 ? kOn : ItemState::kNormal);
    wait.SetStartTime(Host().GetTime());
    wait.Wait(kNotebookBlinkMs, 1);
  }
  DrawButton(kNotebook, ItemState::kNormal);
  {
    // ShowHint left its text in the page layer's strip, so hiding the balloon alone would leave
    // that text behind.
    ScreenRenderLock lock(*this);
    if (CSpriteLayer* layer = FindSpriteLayer(SystemValue(CScriptFlags::kTextLayer))) {
      layer->ClearRect(hint_balloon::kStripX, hint_balloon::kStripY, hint_balloon::kStripWidth,
                       hint_balloon::kStripHeight);
    }
    if (parts.balloon) parts.balloon->ClearRect(0, 0, hint_balloon::kClearWidth, hint_balloon::kClearHeight);
  }
  if (parts.balloon) {
    parts.balloon->SetVisible(0);
    parts.balloon->Refresh();
  }
  if (opened) CloseBar(false, true);
}
