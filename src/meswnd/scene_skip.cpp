#include "meswnd/scene_skip.h"

#include "frame/input.h"
#include "frame/settings.h"
#include "graphics/fade_sprite.h"
#include "graphics/sprite_layer.h"
#include "meswnd/drawing_lock.h"
#include "meswnd/mes_button_parts.h"
#include "save/slot_reload.h"
#include "script/func_flag.h"
#include "script/screen_document.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "ui/screen_context.h"

namespace scene_skip {

namespace {

// The layer the scene is drawn on, blanked over the logical screen before the restart.
constexpr int32_t kSceneLayer = 0;
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

void BlankScreen(const ScreenContext& context, IScreenDocument& document) {
  {
    DrawingLock lock(*context.host);
    if (CSpriteLayer* scene = document.FindSpriteLayer(kSceneLayer)) {
      scene->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, 1);
    }
  }
  if (CFadeSprite* fade = document.GetEffectSprite()) fade->FadeOut(0, 0);
}

}  // namespace

void Stop(const ScreenContext& context) {
  context.settings->SetSceneSkip(false);
  if (context.input) context.input->SetSkipLatch(0);
  MesButtonParts& parts = SharedMesButtonParts().Get();
  if (parts.skipIndicator) {
    parts.skipIndicator->Hide();
    parts.skipIndicator.reset();
  }
}

void EndAtUnreadMessage(const ScreenContext& context) {
  if (!context.settings->IsSceneSkip()) return;
  Stop(context);
  IScreenDocument* document = context.document;
  if (!document || !context.flags) return;
  // The restarted game knows by this bit that it comes from the temporary save; a restart that
  // does not happen leaves the word as it was.
  const bool wasRestored = context.flags->TestStatus(CScriptFlags::kStatusSnapshot);
  context.flags->SetStatusBits(CScriptFlags::kStatusSnapshot);
  CFuncFlag().SaveFlagFile(0);
  if (!SaveAndReloadSlot(document->GetStoryState(), document->GetChoiceSave(), kRestartSlot)) {
    if (!wasRestored) document->GetFlags().ClearStatusBits(CScriptFlags::kStatusSnapshot);
    return;
  }
  // Only a restart that is certain blanks the scene: without one the player reads on in it.
  BlankScreen(context, *document);
  SharedMesButtonParts().Get().barOpen = context.settings->GetMesWndOpen();
  throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
}

}  // namespace scene_skip
