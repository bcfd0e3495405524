/*
 * Shows one picture over the current screen and keeps it until the player decides on OK or
 * cancels. CreateParts has to load the picture and the button sheet before Begin fades the picture
 * in and sets running_; OK and cancel clear running_, and End fades the picture out. The button is
 * no sprite of its own: its looks are cut from the sheet and drawn into the picture. pointed_
 * holds the item under the cursor and links Update, OnArrow and OnDecide.
 */
#include "screens/tutorial.h"

#include <vector>

#include "frame/exceptions.h"
#include "frame/scan_codes.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "platform/text_codec.h"
#include "ui/hit_id.h"

using namespace tutorial;

namespace {

// The fades run to their end: neither the skip keys nor a request cut them short.
constexpr uint32_t kFadeFlags = 0x70;
constexpr uint32_t kFadeSkipMask = 15;

}  // namespace

CTutorial::CTutorial(const ScreenContext& context) : ISelect(context) {}

CTutorial::~CTutorial() { ReleaseParts(); }

// A CString thrown by one of the loads frees both sprites, so the null check below reports an
// unreadable area file as well as a missing picture.
int32_t CTutorial::CreateParts() {
  try {
    buttons_.reset(LoadPictureSprite(kButtonSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    picture_.reset(LoadPictureSprite(kPictureName, nullptr, ILayer::kTexture, kPriority, nullptr, 0, 0));
    std::vector<uint8_t> areas;
    ReadDataFile(kAreaName, areas);
    hitAreas_.Parse(areas.data(), areas.size());
  } catch (const CString&) {
    ReleaseParts();
  }
  if (!buttons_ || !picture_) {
    ReleaseParts();
    ShowAppError(platform::Sjis("チュートリアルパーツの作成に失敗しました。"), 0);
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
  pointed_ = HitId::kNone;
  DrawButton(kOkButton, kNormal);
  if (context_.sound) context_.sound->PlayEffect(kSoundName, kSoundChannel);
  Fade(true);
}

void CTutorial::End() { Fade(false); }

void CTutorial::Fade(bool in) {
  if (!picture_) return;
  CSpriteAnime anime;
  anime.SetTaskList(animationTasks_);
  picture_->ClearSteps();
  picture_->AddStep(CSpriteStep::Fade(kFadeTicks, in));
  anime.AddSprite(picture_.get());
  anime.Play(1, kFadeFlags, kFadeSkipMask, 0);
}

void CTutorial::DrawButton(int32_t item, int32_t state) {
  if (!picture_ || !buttons_ || item != kButtonCut.item) return;
  {
    // The render lock covers the drawing alone and is given back before Redraw.
    ScreenRenderLock lock(*this);
    DrawSheetCut(*picture_, *buttons_, kButtonCut, state);
  }
  Redraw();
}

// Draws on a change of item: the old one back to normal first, then the new one pointed.
void CTutorial::Update() {
  const int32_t hit = HitTestCursor();
  if (hit == pointed_) return;
  if (!HitId::IsNone(pointed_)) DrawButton(pointed_, kNormal);
  pointed_ = hit;
  if (!HitId::IsNone(hit)) DrawButton(hit, kPointed);
}

void CTutorial::OnDecide() {
  if (pointed_ == kOkButton) {
    DrawButton(kOkButton, kPressed);
    ISelect::OnDecide();
    DrawButton(kOkButton, kNormal);
    running_ = 0;
  }
  ISelect::OnDecide();
}

void CTutorial::OnCancel() {
  running_ = 0;
  ISelect::OnCancel();
}

void CTutorial::OnArrow(uint32_t scanCode) {
  // With nothing pointed at, an arrow key puts the cursor on OK, and the Update after it draws the
  // button pointed without waiting for the next pass.
  if (HitId::IsNone(pointed_)) hitAreas_.MoveCursorToArea(kOkButton);
  Update();
  WaitKeyRelease(scanCode);
}

void CTutorial::OnKeyUp() { OnArrow(kScanUp); }
void CTutorial::OnKeyDown() { OnArrow(kScanDown); }
void CTutorial::OnKeyLeft() { OnArrow(kScanLeft); }
void CTutorial::OnKeyRight() { OnArrow(kScanRight); }
