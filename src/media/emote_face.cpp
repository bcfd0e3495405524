/*
 * Cross-fades between two character sprites that share one animation. Show moves the current
 * sprite to the previous slot when the file list changes and prepares a hidden replacement; FadeIn
 * and FadeOut queue steps and list the sprites on the animation, and Finish plays them and drops
 * the previous one. The animation holds plain pointers, so a face leaves its list before it is
 * deleted.
 */
#include "media/emote_face.h"

#include "frame/settings.h"
#include "graphics/sprite_step.h"
#include "media/emote_char_sprite.h"
#include "media/emote_manager.h"

namespace {

// Blocking, not skippable: CEffectWait's flags 0x70 and every request in the skip mask.
constexpr uint32_t kFinishFlags = 0x70;
constexpr uint32_t kFinishMask = 15;
constexpr int32_t kFadeInAfterPrevious = 8;

}  // namespace

EmoteFace::EmoteFace(EmoteManager* manager, CAppTask* tasks) : manager_(manager), tasks_(tasks) {
  if (tasks) animation_.SetTaskList(tasks);
}

// Release does nothing while scenes are skipped, so its steps are repeated here without that
// check. Left to the members' own destruction, animation_ would go first, before the faces it may
// still list.
EmoteFace::~EmoteFace() {
  ClearAnimationSprites();
  DeleteFace(std::move(previous_));
  DeleteFace(std::move(current_));
}

void EmoteFace::ClearAnimationSprites() {
  // A copy, because RemoveSprite may change the animation's own list during the loop.
  const std::vector<CSprite*> sprites = animation_.GetSprites();
  for (CSprite* sprite : sprites) animation_.RemoveSprite(sprite);
}

void EmoteFace::DeleteFace(std::unique_ptr<CEmoteCharSprite> face) {
  if (face) animation_.RemoveSprite(face.get());
}

void EmoteFace::Show(const std::vector<std::string>& files) {
  if (UserSettings().IsSceneSkip()) return;
  if (current_ && !HasSameFiles(files)) {
    // An earlier previous face the window did not finish has nothing left to show.
    DeleteFace(std::move(previous_));
    previous_ = std::move(current_);
    previous_->SetPriority(kPreviousOrder);
    previous_->AddStep(CSpriteStep::Fade(kFrames, false));
  }
  EmoteCharParam param;
  param.order = kOrder;
  param.id = 0;
  param.x = kX;
  param.y = kY;
  param.scale = kScale;
  param.code = 0;
  param.fadeFrames = kFrames;
  param.alpha = 255;
  param.animation = &animation_;
  param.files = files;
  platform::IEmoteDevice* device = manager_ ? manager_->GetDevice() : nullptr;
  if (!current_) {
    current_ = std::make_unique<CEmoteCharSprite>(tasks_);
    current_->Setup(param, device, 0);
    current_->SetVisible(0);
  } else {
    // Reached only with unchanged files: id 0 and code 0 match the face's own, so Setup moves it
    // without loading players.
    current_->Setup(param, device, 0);
  }
  if (previous_) current_->CopyLipSync(*previous_);
  // Drops what Setup queued on the current face. The previous face keeps its fade-out step and is
  // listed again by FadeIn.
  current_->ClearSteps();
  ClearAnimationSprites();
}

void EmoteFace::FadeIn() {
  if (UserSettings().IsSceneSkip() || !current_ || current_->IsVisible() != 0) return;
  // With a previous face the new one fades in over 8 frames while the old one takes 16 to fade
  // out.
  current_->AddStep(CSpriteStep::Fade(previous_ ? kFadeInAfterPrevious : kFrames, true));
  animation_.AddSprite(current_.get());
  if (previous_) animation_.AddSprite(previous_.get());
}

void EmoteFace::Appear() {
  if (UserSettings().IsSceneSkip()) return;
  // While a previous face exists, it is the one on show, and the current one stays hidden until
  // FadeIn.
  if (previous_) {
    if (previous_->IsVisible() == 0) previous_->SetVisible(1);
  } else if (current_ && current_->IsVisible() == 0) {
    current_->SetAlpha(255);
    current_->SetVisible(1);
  }
}

void EmoteFace::FadeOut() {
  if (UserSettings().IsSceneSkip() || !current_ || current_->IsVisible() == 0) return;
  current_->AddStep(CSpriteStep::Fade(kFrames, false));
  animation_.AddSprite(current_.get());
}

void EmoteFace::Hide() {
  if (UserSettings().IsSceneSkip()) return;
  CEmoteCharSprite* face = previous_ ? previous_.get() : current_.get();
  if (face && face->IsVisible() != 0) face->SetVisible(0);
}

void EmoteFace::Finish() {
  if (UserSettings().IsSceneSkip()) return;
  animation_.Play(1, kFinishFlags, kFinishMask, 0);
  RemovePrevious();
}

void EmoteFace::RemovePrevious() {
  if (UserSettings().IsSceneSkip()) return;
  ClearAnimationSprites();
  DeleteFace(std::move(previous_));
}

// Order counts: the same names in another order make a different face.
bool EmoteFace::HasSameFiles(const std::vector<std::string>& files) {
  return current_ && current_->GetFiles() == files;
}

void EmoteFace::StopLipSync() {
  if (UserSettings().IsSceneSkip()) return;
  if (current_) current_->StopLipSync();
  if (previous_) previous_->StopLipSync();
}

void EmoteFace::FinishDeviceReset() {
  if (UserSettings().IsSceneSkip()) return;
  if (current_) current_->FinishDeviceReset();
}

void EmoteFace::Release() {
  if (UserSettings().IsSceneSkip()) return;
  ClearAnimationSprites();
  DeleteFace(std::move(previous_));
  DeleteFace(std::move(current_));
}
