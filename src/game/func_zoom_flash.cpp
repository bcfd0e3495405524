// Command 1005, the zoom flash: the screen grows by a fifth around its centre, the screen turns
// white at once, and with mode 0 the scene composed anew shows through as the white fades away;
// any other mode leaves the screen white for what the script does next. While skipping, mode 0
// only composes the scene and puts it on the screen, and any other mode does nothing.
#include "effects/host_render_lock.h"
#include "effects/zoom_flash.h"
#include "frame/effect_wait.h"
#include "game/func_exec.h"
#include "graphics/fade_sprite.h"
#include "graphics/sprite_layer.h"
#include "meswnd/screen_layers.h"
#include "script/library_catalog.h"
#include "script/screen_document.h"
#include "ui/screen_context.h"

namespace {

constexpr uint32_t kGrownShowsMs = 20;
constexpr uint32_t kWaitSkipFlags = CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kRevealTicks = 16;

}  // namespace

void CFuncExec::ZoomFlash(bool skipping) {
  const bool reveal = PopInt() == ToInt(ZoomFlashMode::kReveal);
  const ScreenContext context = MakeScreenContext();
  CScreenLayers layers(context, GameScreenLayerState());
  if (skipping) {
    if (!reveal) return;
    layers.Recompose();
    layers.StartScreenTransition(0);
    return;
  }
  IScreenHost& host = *context.host;
  IScreenDocument* document = context.document;
  if (CSpriteLayer* screen = document ? document->FindSpriteLayer(CScreenLayers::kScreenLayer) : nullptr) {
    const platform::Point size = host.GetScreenSize();
    {
      HostRenderLock lock(host);
      ZoomScreenCentre(screen, size.x, size.y);
    }
    if (host.IsDrawingReady()) host.RedrawAtOnce();
  }
  CEffectWait wait;
  wait.SetFlags(kWaitSkipFlags);
  wait.SetStartTime(host.GetTime());
  wait.Wait(kGrownShowsMs, 1);
  CFadeSprite* fade = document ? document->GetEffectSprite() : nullptr;
  if (fade) fade->FadeOut(kWhite, 0);
  if (!reveal) return;
  layers.Recompose();
  if (fade) fade->FadeIn(kRevealTicks);
}
