// Command 993, the screen shake. While skipping the sub-command and the strength of sub-command 2
// are taken and nothing else happens.
#include "effects/host_render_lock.h"
#include "effects/shake_thread.h"
#include "frame/text_util.h"
#include "game/func_exec.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "meswnd/screen_layers.h"
#include "platform/critical_section.h"
#include "platform/text_codec.h"
#include "script/library_catalog.h"
#include "script/screen_document.h"
#include "ui/screen_context.h"

namespace {

// The screen picture copied whole into the target.
void CopyScreenImage(IScreenDocument* document, CSpriteLayer* target) {
  CSpriteLayer* image = document ? document->FindSpriteLayer(CScreenLayers::kImageLayer) : nullptr;
  // With no document, no picture layer or no target, nothing is copied and no error is told.
  if (image && target) target->Copy(0, 0, CShakeThread::kWidth, CShakeThread::kHeight, image, 0, 0, 1);
}

}  // namespace

void CFuncExec::DropShake() {
  // With no shake this does nothing, so creating and releasing can both call it unconditionally.
  if (!shake_) return;
  if (animeTask_) {
    HostRenderLock lock(*MakeScreenContext().host);
    // The task lists the shake's layer, and the layer's step names the shake itself. Both ties
    // must be undone, under the render lock, before the shake is freed.
    animeTask_->Finish();
    animeTask_->RemoveSprite(shake_->GetLayer());
  }
  shake_->Release();
  shake_.reset();
}

void CFuncExec::Shake(bool skipping) {
  const int32_t sub = PopInt();
  // Sub-command 2's strength is taken also while skipping, so the stack stays balanced.
  const bool takesStrength = sub == ToInt(ShakeCommand::kTakePicture);
  const int32_t strength = takesStrength ? PopInt() : 0;
  if (skipping) return;
  const ScreenContext context = MakeScreenContext();
  switch (static_cast<ShakeCommand>(sub)) {
    case ShakeCommand::kCreate: {
      // The old shake is dropped first, so a failed creation leaves none, and the later
      // sub-commands then find a null shake and do nothing.
      DropShake();
      auto shake = std::make_unique<CShakeThread>();
      if (!shake->Create()) {
        context.host->ShowScriptError(platform::Sjis("レイヤーオブジェクトの作成に失敗しました。"));
        return;
      }
      shake_ = std::move(shake);
      return;
    }
    case ShakeCommand::kRelease:
      DropShake();
      return;
    case ShakeCommand::kTakePicture:
      // The range is tested before the shake, so a bad strength is reported even when there is no
      // shake to give it to.
      if (!CShakeThread::IsStrength(strength)) {
        context.host->ShowScriptError(Format(platform::Sjis("揺れの強さ %d は 0 から %d までです。").c_str(), strength,
                                             CShakeThread::kMaxStrength));
        return;
      }
      if (!shake_) return;
      CopyScreenImage(context.document, shake_->GetLayer());
      shake_->SetStrength(strength);
      return;
    case ShakeCommand::kStart: {
      if (!shake_ || !animeTask_) return;
      CSpriteLayer* layer = shake_->GetLayer();
      {
        HostRenderLock lock(*context.host);
        CSectionLock spriteLock(layer->GetLock());
        // Without the clearing, a second start would add its steps behind the first pair. The two
        // steps form a loop: one tick of the shake, then back to the start, so it repeats until
        // the task is finished. The render lock is taken before the layer's, the same order as in
        // the scene effects.
        layer->ClearSteps();
        layer->AddStep(CSpriteStep::SubAnime(1, shake_.get()));
        layer->AddStep(CSpriteStep::JumpToStart());
      }
      animeTask_->SetTaskList(context.host->GetTaskList());
      animeTask_->AddSprite(layer);
      // The call does not wait, so the script runs on while the screen shakes.
      animeTask_->Play(0, 0, 15, 0);
      return;
    }
    case ShakeCommand::kPrepareLayer: {
      if (!shake_) return;
      CSpriteLayer* transition =
          context.document ? context.document->FindSpriteLayer(CScreenLayers::kTransitionLayer) : nullptr;
      if (!transition) return;
      CopyScreenImage(context.document, transition);
      // The alpha goes to 0 before the layer is made visible, so the fresh copy does not appear at
      // the alpha the layer had before.
      transition->SetAlpha(0);
      transition->SetVisible(1);
      shake_->KeepTransitionLayer(transition);
      return;
    }
    default:
      return;
  }
}
