// Command 999, the full-screen overlay. It acts also while skipping: the scene rebuilt beneath it
// must stay hidden however fast the player goes.
#include "effects/screen_overlay.h"
#include "game/func_exec.h"
#include "graphics/sprite_layer.h"
#include "meswnd/screen_layers.h"
#include "platform/text_codec.h"
#include "script/library_catalog.h"
#include "script/screen_document.h"
#include "ui/screen_context.h"

void CFuncExec::Overlay() {
  const int32_t sub = PopInt();
  const ScreenContext context = MakeScreenContext();
  switch (static_cast<OverlayCommand>(sub)) {
    case OverlayCommand::kSlideIn:
    case OverlayCommand::kShow: {
      // The old overlay goes before the new one is made, so when the making fails no earlier
      // overlay is left on the holder.
      if (overlay_) overlay_->Clear();
      CSpriteLayer* image = context.document ? context.document->FindSpriteLayer(CScreenLayers::kImageLayer) : nullptr;
      std::unique_ptr<ScreenOverlay> made = ScreenOverlay::Make(image);
      if (!made) {
        context.host->ShowScriptError(platform::Sjis("レイヤーオブジェクトの作成に失敗しました。"));
        return;
      }
      // The holder is made at the first show and again after a release, so until then the other
      // sub-commands must allow for it being null.
      if (!overlay_) overlay_ = std::make_unique<ScreenOverlayHolder>();
      ScreenOverlay& overlay = overlay_->Replace(std::move(made));
      if (sub == ToInt(OverlayCommand::kSlideIn)) {
        overlay.SlideIn(context.host->GetTaskList());
      } else {
        overlay.Show();
      }
      return;
    }
    case OverlayCommand::kSlideOut:
      // Two cases end here: no holder yet or any more, and a holder that has been emptied.
      if (!overlay_ || !overlay_->Get()) return;
      overlay_->Get()->SlideOut(context.host->GetTaskList());
      // Only the overlay goes; the holder stays for the next show, whereas kRelease frees the
      // holder itself.
      overlay_->Clear();
      return;
    case OverlayCommand::kRelease:
      overlay_.reset();
      return;
    default:
      return;
  }
}
