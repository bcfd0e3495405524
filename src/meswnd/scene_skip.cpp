#include "meswnd/scene_skip.h"

#include <optional>

#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/settings.h"
#include "frame/win_app.h"
#include "graphics/fade_sprite.h"
#include "graphics/sprite_layer.h"
#include "meswnd/mes_button_parts.h"
#include "script/document.h"
#include "script/func_flag.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "script/slot_reload.h"
#include "ui/screen_context.h"

namespace scene_skip {

namespace {

// The layer the scene is drawn on, blanked over the logical screen before the restart.
constexpr int32_t kSceneLayer = 0;
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

void BlankScreen(CTalvirDoc& document) {
  std::optional<CSectionLock> lock;
  if (IsDrawingReady()) lock.emplace(GetRenderLock());
  if (CSpriteLayer* scene = document.FindSpriteLayer(kSceneLayer)) {
    scene->FillRect(0, 0, kScreenWidth, kScreenHeight, 0, 1);
  }
  lock.reset();
  if (CFadeSprite* fade = document.GetEffectSprite()) fade->FadeOut(0, 0);
}

}  // namespace

void Stop(const ScreenContext& context) {
  UserSettings().SetSceneSkip(false);
  if (context.input) context.input->SetSkipLatch(0);
  MesButtonParts& parts = SharedMesButtonParts();
  if (parts.skipIndicator) {
    parts.skipIndicator->Hide();
    parts.skipIndicator.reset();
  }
}

void EndAtUnreadMessage(const ScreenContext& context) {
  if (!UserSettings().IsSceneSkip()) return;
  Stop(context);
  CTalvirDoc* document = context.document;
  if (!document || !context.flags) return;
  // The restarted game knows by this bit that it comes from the temporary save; a restart that
  // does not happen leaves the word as it was.
  const bool wasRestored = context.flags->TestStatus(CScriptFlags::kStatusSnapshot);
  context.flags->SetStatusBits(CScriptFlags::kStatusSnapshot);
  CFuncFlag().SaveFlagFile(0);
  if (!SaveAndReloadSlot(*document, kRestartSlot)) {
    if (!wasRestored) document->GetFlags().ClearStatusBits(CScriptFlags::kStatusSnapshot);
    return;
  }
  // Only a restart that is certain blanks the scene: without one the player reads on in it.
  BlankScreen(*document);
  SharedMesButtonParts().barOpen = GetConfigInt("/Config/MesWnd/WndOpen", 1);
  throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
}

}  // namespace scene_skip
