/*
 * Keeps the heroine's look as plain values and passes it to the stage's EmoteManager, looked up
 * afresh at each use. Costume and variant are only stored until Show sends the whole look at once;
 * expression, blush, zoom and sub timeline steps reach the stage straight away. Without a stage
 * the values still change, and a later Show brings her on with them.
 */
#include "screens/extras/veyl_heroine.h"

#include "media/emote_char_sprite.h"
#include "media/emote_manager.h"
#include "media/emote_stage.h"
#include "script/game_parts.h"
#include "ui/screen_context.h"

using namespace veyl_viewer;

namespace {

// The heroine: the stage's character 0, changing costume over 12 frames at full alpha.
constexpr int32_t kHeroine = 0;
constexpr int32_t kCostumeFadeFrames = 12;
constexpr int32_t kFullAlpha = 255;
// She stands lower the larger she is drawn: this far at zoom 1, by variant.
constexpr float kZoomDrop[kVariants] = {150.0f, 180.0f};
constexpr int32_t kSmallestScale = 32;
constexpr float kScaleRange = 68.0f;
constexpr int32_t kPoseCycleLength = 6;

}  // namespace

VeylHeroine::VeylHeroine(const ScreenContext& context) : context_(context), poseTable_(MakePoseTable()) {}

// The two size values must agree: ZoomTo would give 32 + 19 (0.28 * 68 = 19.04, cut) = 51. Action
// -1 means none, which PlayAction tests before it looks up the old pose.
void VeylHeroine::Reset() {
  zoom_ = 0.28f;
  scalePercent_ = 51;
  costume_ = 0;
  variant_ = 0;
  poseCycle_ = 0;
  action_ = -1;
}

EmoteManager* VeylHeroine::Stage() {
  auto* stage = context_.gameParts ? dynamic_cast<EmoteStage*>(context_.gameParts->GetEmoteCharacters()) : nullptr;
  return stage ? &stage->GetManager() : nullptr;
}

CEmoteCharSprite* VeylHeroine::Character() {
  EmoteManager* stage = Stage();
  return stage ? stage->FindCharacter(kHeroine) : nullptr;
}

// Cut toward zero: zoom 0.28 gives 42 in variant 0 and 50 (from 50.4) in any other.
int32_t VeylHeroine::ZoomDrop() const { return static_cast<int32_t>(zoom_ * kZoomDrop[variant_ == 0 ? 0 : 1]); }

std::vector<std::string> VeylHeroine::MissingFiles(int32_t costume, int32_t variant) {
  EmoteManager* stage = Stage();
  return stage ? stage->FindUnloadable(CostumeFiles(costume, variant)) : std::vector<std::string>{};
}

void VeylHeroine::Show() {
  EmoteManager* stage = Stage();
  if (!stage) return;
  stage->ShowEmoteCharacter(CostumeFiles(costume_, variant_), kHeroine, scalePercent_, kCostumeFadeFrames, kFullAlpha);
  stage->SetFace(expression_, blush_, kHeroine);
  stage->SetSubTimeline(kHeroine, subTimeline_);
  stage->MoveCharacter(kHeroine, 0, ZoomDrop());
  stage->FinishAll();
}

void VeylHeroine::Change() {
  Leave();
  Show();
}

void VeylHeroine::Leave() {
  if (EmoteManager* stage = Stage()) {
    stage->HideAll(kCostumeFadeFrames);
    stage->FinishAll();
  }
}

void VeylHeroine::SetVariant(int32_t variant) {
  variant_ = variant;
  subTimeline_ = 0;
}

void VeylHeroine::SetExpression(int32_t expression) {
  expression_ = expression;
  if (EmoteManager* stage = Stage()) stage->SetFace(expression_, blush_, kHeroine);
}

void VeylHeroine::ToggleBlush() {
  blush_ = blush_ != 0 ? 0 : 1;
  if (EmoteManager* stage = Stage()) stage->SetFace(expression_, blush_, kHeroine);
}

void VeylHeroine::ZoomTo(float zoom) {
  zoom_ = zoom;
  scalePercent_ = kSmallestScale + static_cast<int32_t>(zoom_ * kScaleRange);
  if (EmoteManager* stage = Stage()) {
    stage->SetScale(scalePercent_);
    stage->MoveCharacter(kHeroine, 0, ZoomDrop());
  }
}

// The count runs on and only its remainder by 6 matters: from 0, six steps give sub timeline 1, 2,
// variant 1, sub timeline 1, 2, variant 0. A variant is only returned, not worn, since the caller
// must first check that its files can be loaded.
std::optional<int32_t> VeylHeroine::StepPoseCycle() {
  ++poseCycle_;
  switch (poseCycle_ % kPoseCycleLength) {
    case 0:
      return 0;
    case 3:
      return 1;
    default:
      // 1 and 4 show sub timeline 1, 2 and 5 sub timeline 2.
      subTimeline_ = poseCycle_ % 3;
      if (EmoteManager* stage = Stage()) stage->SetSubTimeline(kHeroine, subTimeline_);
      return std::nullopt;
  }
}

void VeylHeroine::PlayAction(int32_t action) {
  if (action < 0 || action >= kActions) return;
  CEmoteCharSprite* heroine = Character();
  // The old action decides whether its pose must be cleared, so this comes before action_ is
  // overwritten.
  if (heroine && action_ >= 0 && PoseNeedsClearing(poseTable_[static_cast<size_t>(action_)])) heroine->ClearPose();
  action_ = action;
  if (heroine) heroine->SetPose(poseTable_[static_cast<size_t>(action_)]);
}
