/*
 * Runs a small modal overlay made of one picture with an OK button. CreateParts has to succeed
 * first, because drawing and fading return at once without the pictures. Begin draws the button
 * and fades in, the input handlers follow the hover and clear running_, and End fades out. The
 * button is drawn into the picture itself, so both fade as one.
 */
#include "screens/system/tutorial.h"

#include <optional>
#include <string>
#include <vector>

#include "frame/exceptions.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "platform/text_codec.h"
#include "ui/hit_id.h"
#include "ui/screen_animation.h"

using namespace tutorial;

CTutorial::CTutorial(const ScreenContext& context) : ISelect(context) {}

CTutorial::~CTutorial() { ReleaseParts(); }

int32_t CTutorial::CreateParts() {
  std::string missing;
  try {
    // Loaded without a draw priority, as the sheet serves only as the source that DrawButton
    // copies from.
    buttons_.reset(LoadPictureSprite(kButtonSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    picture_.reset(LoadPictureSprite(kPictureName, nullptr, ILayer::kTexture, kPriority, nullptr, 0, 0));
    LoadHitAreas(kAreaName, kKnownAreas);
  } catch (const CString& archiveSays) {
    // Matters most when the hit areas fail after both pictures have loaded: emptying them here is
    // what makes the test below report the failure.
    ReleaseParts();
    // What the archive said of the member that is missing or refused: the player is told which.
    missing = archiveSays.GetText();
  }
  if (!buttons_ || !picture_) {
    ReleaseParts();
    Host().ShowError(
        platform::Sjis("チュートリアルパーツの作成に失敗しました。") + (missing.empty() ? "" : "\n" + missing), 0);
    return 0;
  }
  return 1;
}

void CTutorial::ReleaseParts() {
  ScreenRenderLock lock(*this);
  picture_.reset();
  buttons_.reset();
}

void CTutorial::Begin() {
  running_ = 1;
  // Drops the hover of an earlier showing, so the tracker agrees with the button drawn at rest
  // next.
  hover_.Forget();
  DrawButton(kOkButton, ItemState::kNormal);
  if (context_.sound) context_.sound->PlayEffect(kSoundName, kSoundChannel);
  Fade(true);
}

void CTutorial::End() { Fade(false); }

void CTutorial::Fade(bool in) {
  if (!picture_) return;
  // The overlay's fade is shorter than the screens' own steps; it plays as they do.
  ScreenAnimation fade(Host().GetTaskList());
  picture_->ClearSteps();
  picture_->AddStep(CSpriteStep::Fade(kFadeTicks, in));
  fade.Add(picture_.get());
  fade.Play();
}

void CTutorial::DrawButton(int32_t item, ItemState state) {
  if (!picture_ || !buttons_ || item != kButtonCut.item) return;
  {
    ScreenRenderLock lock(*this);
    DrawSheetCut(*picture_, *buttons_, kButtonCut, ColumnOf(state));
  }
  Host().Redraw();
}

void CTutorial::Update() {
  StepHover(hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawButton(id, state); });
}

void CTutorial::OnDecide() {
  if (hover_.Current() == kOkButton) {
    DrawButton(kOkButton, ItemState::kPressed);
    ISelect::OnDecide();
    DrawButton(kOkButton, ItemState::kNormal);
    running_ = 0;
  }
  ISelect::OnDecide();
}

void CTutorial::OnCancel() {
  running_ = 0;
  ISelect::OnCancel();
}

void CTutorial::OnArrow(Arrow arrow) {
  // With nothing under the pointer, an arrow key brings it to OK; the Update that follows takes up
  // the new position before the wait for the key's release.
  if (HitId::IsNone(hover_.Current())) hitAreas_.MoveCursorToArea(kOkButton);
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}
