#include "screens/extras/veyl_viewer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "frame/exceptions.h"
#include "graphics/fade_sprite.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "media/emote_char_sprite.h"
#include "media/emote_manager.h"
#include "media/emote_stage.h"
#include "platform/critical_section.h"
#include "platform/text_codec.h"
#include "screens/extras/veyl_viewer_text.h"
#include "script/game_parts.h"
#include "script/screen_document.h"
#include "script/script_document.h"
#include "ui/screen_animation.h"

using namespace veyl_viewer;

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr uint32_t kBasePriority = 8;
constexpr uint32_t kButtonPriority = 9;
constexpr int32_t kWholePixels = 1;
constexpr uint32_t kClear = 0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kScreenFadeTicks = 12;
constexpr int32_t kPartsFadeTicks = 16;
// The heroine: the stage's character 0, changing costume over 12 frames at full alpha.
constexpr int32_t kHeroine = 0;
constexpr int32_t kCostumeFadeFrames = 12;
constexpr int32_t kFullAlpha = 255;
// The heroine stands lower the larger she is drawn: this far at zoom 1, by variant.
constexpr float kZoomDrop[kVariants] = {150.0f, 180.0f};
constexpr int32_t kSmallestScale = 32;
constexpr float kScaleRange = 68.0f;
constexpr int32_t kPoseCycleLength = 6;
constexpr int32_t kWheelRows = 5;
// Unlock-all asks through the extras' box: its question 4, over the viewer.
constexpr int32_t kUnlockQuestion = 4;
constexpr int32_t kUnlockQuestionDepth = 11;

const char* const kCreateFailure = "行動選択モードの作成に失敗しました。";
// Followed by the costume's files that cannot be loaded, one a line.
const char* const kCostumeFailure = "この衣装のデータを読み込めませんでした。";

}  // namespace

CVeylViewer::CVeylViewer(const ScreenContext& context) : ExtrasFrame(context, omake_parts::kNoMode, kUnlockQuestion) {}

CVeylViewer::~CVeylViewer() { ReleaseParts(); }

// --- Parts ----------------------------------------------------------------------------------------

int CVeylViewer::CreateParts() {
  try {
    ScreenRenderLock lock(*this);
    viewerSheet_.reset(LoadPictureSprite(kViewerSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    tabSheet_.reset(LoadPictureSprite(kTabSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    base_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kBasePriority, ILayer::kTexture));
    buttons_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kButtonPriority, ILayer::kTexture));
  } catch (const CString&) {
    // A missing sheet: the message below says what failed.
  } catch (const CExecException&) {
  }
  if (!viewerSheet_ || !tabSheet_ || !base_ || !buttons_) {
    Host().ShowError(platform::Sjis(kCreateFailure), 0);
    return 0;
  }
  {
    ScreenRenderLock lock(*this);
    base_->SetVisible(false);
    buttons_->SetVisible(false);
  }
  if (!font_) {
    try {
      font_ = Host().MakeFont(kRowTextSize);
    } catch (const CExecException&) {
      font_.reset();
    }
    if (!font_) return 0;
  }
  return 1;
}

void CVeylViewer::ReleaseParts() {
  ScreenRenderLock lock(*this);
  tabSheet_.reset();
  viewerSheet_.reset();
  if (font_) {
    font_->Release();
    font_.reset();
  }
  base_.reset();
  buttons_.reset();
}

bool CVeylViewer::IsUnlocked(int32_t costume) const {
  return costume >= 0 && costume < kCostumes && unlocked_[static_cast<size_t>(costume)];
}

// --- Running --------------------------------------------------------------------------------------

CScriptValue CVeylViewer::Run() {
  try {
    ModalLoop();
  } catch (const tagDOCUMENT_CODE&) {
    // The story goes on elsewhere (a load, a return to the title) and decides what covers the
    // screen: the viewer takes its layers and the heroine away without closing the screen to black.
    PutAway();
    throw;
  }
  End();
  return result_;
}

void CVeylViewer::Show() {
  {
    ScreenRenderLock lock(*this);
    if (base_) base_->SetVisible(true);
    if (buttons_) buttons_->SetVisible(true);
  }
  RequestFrame();
  CFadeSprite* fade = context_.document ? context_.document->GetEffectSprite() : nullptr;
  if (fade && !Settings().IsSceneSkip()) fade->FadeIn(kScreenFadeTicks);
  partsShown_ = true;
}

void CVeylViewer::End() {
  ISelect::OnWheel(0);
  FadeOutScreen();
  PutAway();
}

void CVeylViewer::PutAway() {
  {
    ScreenRenderLock lock(*this);
    if (base_) base_->SetVisible(false);
    if (buttons_) buttons_->SetVisible(false);
  }
  // The heroine belongs to the viewer: she leaves with it rather than stand over what follows.
  if (EmoteManager* stage = Stage()) {
    stage->HideAll(kCostumeFadeFrames);
    stage->FinishAll();
  }
  RequestFrame();
}

void CVeylViewer::Begin() {
  if (!BeginRun(kAreaName, kKnownAreas)) {
    // Without its areas the return could never be chosen, and cancel only hides the buttons: the
    // viewer goes back at once.
    running_ = 0;
    result_ = CScriptValue(-1);
  }
  zoom_ = 0.28f;
  scalePercent_ = 51;
  firstRow_ = 0;
  costume_ = 0;
  variant_ = 0;
  poseCycle_ = 0;
  action_ = -1;
  if (CanShowCostume(costume_, variant_)) ShowCostume();
  DrawAll();
  Show();
}

// --- Drawing --------------------------------------------------------------------------------------

void CVeylViewer::DrawAll() {
  if (!base_ || !buttons_ || !viewerSheet_) return;
  DrawCostumePicture();
  {
    ScreenRenderLock lock(*this);
    for (const BasePiece& piece : kBasePieces) {
      if (piece.alphaBlend) {
        base_->AlphaBlend(piece.x, piece.y, piece.width, piece.height, viewerSheet_.get(), piece.sheetX, piece.sheetY);
      } else {
        base_->Copy(piece.x, piece.y, piece.width, piece.height, viewerSheet_.get(), piece.sheetX, piece.sheetY,
                    kWholePixels);
      }
    }
  }
  poseTable_ = MakePoseTable();
  for (int32_t c = 0; c < kCostumes; ++c) {
    // Only exactly 1 unlocks: any other value a flag may hold (2 included) leaves the costume locked.
    unlocked_[static_cast<size_t>(c)] = true;
    if (GetFlagByte(kCostumeFlag + c) == 1) {
      DrawItem(Costume(c), ItemState::kNormal, false);
    } else {
      DrawLockedCostume(c);
      unlocked_[static_cast<size_t>(c)] = false;
    }
  }
  for (int32_t e = 0; e < kExpressions; ++e) DrawItem(Expression(e), ItemState::kNormal, false);
  for (int32_t id : {kPoseButton, kReturn, kHideButtons, kBlush, kUnlockAll}) DrawItem(id, ItemState::kNormal, false);
  DrawZoomControl(ItemState::kNormal, zoom_);
  DrawScrollThumb(firstRow_, ItemState::kNormal, false);
  DrawActionList(firstRow_, false);
}

void CVeylViewer::DrawCostumePicture() {
  if (!base_ || !viewerSheet_ || !tabSheet_) return;
  ScreenRenderLock lock(*this);
  const BasePiece& frame = kCostumeFrame;
  base_->Copy(frame.x, frame.y, frame.width, frame.height, viewerSheet_.get(), frame.sheetX, frame.sheetY,
              kWholePixels);
  const platform::Point from = CostumePictureInTab(costume_, variant_);
  base_->AlphaBlend(kCostumePictureAt.x, kCostumePictureAt.y, kCostumePictureSize, kCostumePictureSize, tabSheet_.get(),
                    from.x, from.y);
}

void CVeylViewer::DrawLockedCostume(int32_t costume) {
  if (!buttons_ || !viewerSheet_) return;
  ScreenRenderLock lock(*this);
  const SheetCut cut = CostumeCut(costume, variant_);
  buttons_->Copy(cut.x, cut.y, cut.width, cut.height, viewerSheet_.get(), kLockedCostume.x, kLockedCostume.y,
                 kWholePixels);
}

void CVeylViewer::DrawItem(int32_t id, ItemState state, bool redraw) {
  if (HitId::IsNone(id) || !buttons_ || !viewerSheet_) return;
  const HitId hit = HitId::Of(id);
  const auto index = static_cast<int32_t>(hit.index);
  // A locked costume is drawn by DrawAll alone: it shows no other state and no help line.
  if (hit.group == kCostumeGroup && !IsUnlocked(index)) return;
  {
    ScreenRenderLock lock(*this);
    switch (hit.group) {
      case kCostumeGroup:
        DrawSheetCut(*buttons_, *viewerSheet_, CostumeCut(index, variant_),
                     ColumnOf(index == costume_ ? kChosen : state));
        break;
      case kExpressionGroup: {
        if (index >= kExpressions) break;
        const SheetCut cut = ExpressionCut(index);
        const ItemState shown = index == expression_ ? kChosen : state;
        if (shown == ItemState::kNormal) {
          buttons_->FillRect(cut.x, cut.y, cut.width, cut.height, kClear, kWholePixels);
        } else {
          DrawSheetCut(*buttons_, *viewerSheet_, cut, ColumnOf(shown));
        }
        break;
      }
      case kPoseGroup:
        DrawSheetCut(*buttons_, *viewerSheet_, PoseCut(variant_), ColumnOf(state));
        break;
      case kActionRowGroup: {
        CSpriteLayer* labels = FindSpriteLayer(kLabelLayer);
        if (index >= kShownRows || !labels) break;
        const int32_t shown = ColumnOf(firstRow_ + index == action_ ? kChosen : std::min(state, kChosen));
        const int32_t y = kRowTop + kRowHeight * index;
        buttons_->Copy(kRowX, y, kRowWidth, kRowHeight, labels, kRowWidth * shown, y, kWholePixels);
        break;
      }
      case kZoomGroup:
        DrawZoomControl(state, zoom_);
        break;
      case kScrollBarGroup:
        DrawScrollThumb(firstRow_, state, false);
        break;
      case kBlushGroup:
        DrawSheetItem(*buttons_, *viewerSheet_, kButtonCuts, id, ColumnOf(blush_ != 0 ? kBlushOn : state));
        break;
      default:
        DrawSheetItem(*buttons_, *viewerSheet_, kButtonCuts, id, ColumnOf(state));
        break;
    }
  }
  if (!redraw) return;
  if (hit.group <= kUnlockGroup) DrawHelpText(id);
  RequestFrame();
}

void CVeylViewer::DrawZoomControl(ItemState state, float zoom) {
  if (!buttons_ || !viewerSheet_) return;
  {
    ScreenRenderLock lock(*this);
    // zoom x 256 to the nearest whole number, halves up, in single precision.
    const auto knob = static_cast<int32_t>((zoom * static_cast<float>(kZoomRange) * 10.0f + 5.0f) / 10.0f);
    buttons_->SetAlphaRect(kZoomStrip.left, kZoomStrip.top, kZoomStrip.Width(), kZoomStrip.Height(), 0);
    if (state != ItemState::kOff) DrawSheetCut(*buttons_, *viewerSheet_, KnobCut(knob), ColumnOf(state));
  }
  RequestFrame();
}

void CVeylViewer::DrawScrollThumb(int32_t firstRow, ItemState state, bool redraw) {
  if (!buttons_ || !viewerSheet_) return;
  {
    ScreenRenderLock lock(*this);
    buttons_->ClearRect(kThumbColumn.left, kThumbColumn.top, kThumbColumn.Width(), kThumbColumn.Height());
    DrawSheetCut(*buttons_, *viewerSheet_, ThumbCut(firstRow), ColumnOf(state));
  }
  if (redraw) RequestFrame();
}

void CVeylViewer::DrawActionList(int32_t firstRow, bool redraw) {
  CSpriteLayer* labels = FindSpriteLayer(kLabelLayer);
  CSpriteLayer* list = FindSpriteLayer(kListLayer);
  if (!labels || !list || !buttons_) return;
  {
    ScreenRenderLock lock(*this);
    labels->FillRect(0, 0, kScreenWidth, kScreenHeight, kClear, kWholePixels);
    list->FillRect(0, 0, kScreenWidth, kScreenHeight, kClear, kWholePixels);
    for (int32_t r = 0; r < kShownRows; ++r) {
      const int32_t y = kRowTop + kRowHeight * r;
      const int32_t action = firstRow + r;
      const std::string label = platform::Sjis(ActionLabel(action));
      for (int32_t s = 0; s < 3; ++s) {
        DrawText(label, labels, kRowColours[s], kRowTextSize, {kRowWidth * s, y, kRowWidth * (s + 1), y + kRowHeight});
      }
      list->Copy(kRowX, y, kRowWidth, kRowHeight, labels, action == action_ ? kRowWidth * ColumnOf(kChosen) : 0, y,
                 kWholePixels);
    }
    buttons_->Copy(kRowX, kRowTop, kRowWidth, kListHeight, list, kRowX, kRowTop, kWholePixels);
  }
  if (redraw) RequestFrame();
}

void CVeylViewer::DrawHelpText(int32_t id) {
  if (!buttons_) return;
  ScreenRenderLock lock(*this);
  buttons_->FillRect(kHelpBox.left, kHelpBox.top, kHelpBox.Width(), kHelpBox.Height(), kClear, kWholePixels);
  if (HitId::IsNone(id)) return;
  const std::string text = HelpText(id, variant_);
  if (!text.empty()) DrawText(platform::Sjis(text), buttons_.get(), kWhite, kHelpTextSize, kHelpBox);
}

void CVeylViewer::DrawText(std::string_view sjis, ILayer* target, uint32_t colour, int32_t size,
                           const platform::Rect& box) {
  if (!font_ || !target) return;
  DrawBoxText(*font_, sjis, *target, colour, size, box, GetTextStyleFlags());
}

void CVeylViewer::FadeParts(bool in) {
  ScreenAnimation animation(Host().GetTaskList());
  for (CSpriteLayer* layer : {base_.get(), buttons_.get()}) {
    if (!layer) continue;
    CSpriteStep step(kPartsFadeTicks);
    step.kind = CSpriteStep::kAlpha;
    step.alphaFrom = in ? 0 : 255;
    step.alphaTo = in ? 255 : 0;
    {
      CSectionLock hold(layer->GetLock());
      layer->ClearSteps();
      layer->AddStep(step);
    }
    animation.Add(layer);
  }
  animation.Play();
  partsShown_ = in;
}

// --- Input ----------------------------------------------------------------------------------------

void CVeylViewer::Update() {
  // Hidden parts answer only decide and cancel.
  if (partsShown_) TrackPointer();
}

void CVeylViewer::DrawHelp(int32_t id) {
  if (!HitId::IsNone(id)) return;
  DrawHelpText(HitId::kNone);
  RequestFrame();
}

std::optional<int32_t> CVeylViewer::ArrowTarget(Arrow arrow, int32_t from) {
  if (!partsShown_) return std::nullopt;
  return veyl_viewer::ArrowTarget(arrow, HitId::IsNone(from) ? std::nullopt : std::optional<int32_t>(from));
}

void CVeylViewer::MovePointerOnto(int32_t id) {
  if (id == kZoom) {
    MoveCursorToZoom(static_cast<int32_t>(zoom_ * static_cast<float>(kZoomRange)));
  } else {
    MovePointerToArea(id);
  }
}

void CVeylViewer::MoveCursorToZoom(int32_t knob) { MovePointerTo({kZoomOrigin + knob, kZoomKnobY}); }

void CVeylViewer::PageBy(int32_t step) {
  if (!partsShown_) return;
  const int32_t row = std::clamp(firstRow_ + step * kWheelRows, 0, kLastFirstRow);
  if (row == firstRow_) return;
  firstRow_ = row;
  DrawActionList(firstRow_, false);
  DrawScrollThumb(firstRow_, ItemState::kNormal, true);
}

void CVeylViewer::OnMouseDrag() {
  if (!partsShown_ || HitId::IsNone(hover_.Current())) return;
  const uint32_t group = HitId::Of(hover_.Current()).group;
  if (group == kZoomGroup) DragZoom();
  if (group == kScrollBarGroup) DragScrollBar();
}

void CVeylViewer::OnDecide() {
  if (!partsShown_) {
    ISelect::OnDecide();
    FadeParts(true);
    return;
  }
  if (!HitId::IsNone(hover_.Current())) Decide(hover_.Current());
  ISelect::OnDecide();
}

void CVeylViewer::Decide(int32_t id) {
  const HitId hit = HitId::Of(id);
  const auto index = static_cast<int32_t>(hit.index);
  switch (hit.group) {
    case kCostumeGroup:
      if (IsUnlocked(index)) DecideCostume(index);
      break;
    case kExpressionGroup:
      if (index < kExpressions) DecideExpression(index);
      break;
    case kPoseGroup:
      DecidePose();
      break;
    case kActionRowGroup:
      if (index < kShownRows) DecideActionRow(index);
      break;
    case kZoomGroup:
      DragZoom();
      break;
    case kReturnGroup:
      DecideReturn();
      break;
    case kScrollBarGroup:
      DragScrollBar();
      DrawScrollThumb(firstRow_, ItemState::kNormal, true);
      hover_.Forget();
      break;
    case kHideGroup:
      DecideHide();
      break;
    case kBlushGroup:
      DecideBlush();
      break;
    case kUnlockGroup:
      DecideUnlockAll(kUnlockAll, kUnlockQuestionDepth);
      break;
    default:
      break;
  }
}

void CVeylViewer::OnCancel() {
  if (partsShown_) {
    PlayCancelSound(omake_parts::kSoundChannel);
    ISelect::OnWheel(0);
    FadeParts(false);
  } else {
    ISelect::OnCancel();
    FadeParts(true);
  }
  WaitCancelRelease();
}

void CVeylViewer::Press(int32_t id, bool sound) {
  if (sound) PlayDecideSound(omake_parts::kSoundChannel);
  DrawItem(id, kChosen, true);
  ISelect::OnDecide();
}

void CVeylViewer::DecideCostume(int32_t costume) {
  Press(Costume(costume), true);
  if (!CanShowCostume(costume, variant_)) {
    // She stays in the costume she wears, which stays the chosen one.
    DrawItem(Costume(costume), hover_.Current() == Costume(costume) ? ItemState::kLit : ItemState::kNormal, true);
    return;
  }
  const int32_t old = costume_;
  costume_ = costume;
  DrawItem(Costume(old), ItemState::kNormal, false);
  DrawItem(Costume(costume_), kChosen, false);
  DrawCostumePicture();
  ChangeCostume();
}

void CVeylViewer::DecideExpression(int32_t expression) {
  Press(Expression(expression), true);
  const int32_t old = expression_;
  expression_ = expression;
  DrawItem(Expression(old), ItemState::kNormal, false);
  DrawItem(Expression(expression_), kChosen, true);
  if (EmoteManager* stage = Stage()) stage->SetFace(expression_, blush_, kHeroine);
}

void CVeylViewer::DecidePose() {
  Press(kPoseButton, true);
  ++poseCycle_;
  switch (poseCycle_ % kPoseCycleLength) {
    case 0:
      SwitchVariant(0);
      break;
    case 3:
      SwitchVariant(1);
      break;
    default:
      // 1 and 4 show sub timeline 1, 2 and 5 sub timeline 2.
      subTimeline_ = poseCycle_ % 3;
      if (EmoteManager* stage = Stage()) stage->SetSubTimeline(kHeroine, subTimeline_);
      break;
  }
}

void CVeylViewer::SwitchVariant(int32_t variant) {
  // A file set that cannot be loaded leaves her as she is; the cycle goes on from there.
  if (CanShowCostume(costume_, variant)) {
    variant_ = variant;
    subTimeline_ = 0;
    for (int32_t c = 0; c < kCostumes; ++c) DrawItem(Costume(c), ItemState::kNormal, false);
    DrawCostumePicture();
    ChangeCostume();
  }
  DrawItem(kPoseButton, ItemState::kNormal, true);
}

void CVeylViewer::DecideActionRow(int32_t row) {
  Press(ActionRow(row), true);
  PlayAction(firstRow_ + row);
  DrawActionList(firstRow_, true);
}

void CVeylViewer::DecideReturn() {
  PlayCancelSound(omake_parts::kSoundChannel);
  DrawItem(kReturn, kChosen, true);
  ISelect::OnDecide();
  DrawItem(kReturn, ItemState::kNormal, true);
  ISelect::OnWheel(0);
  running_ = 0;
  result_ = CScriptValue(-1);
}

void CVeylViewer::DecideHide() {
  Press(kHideButtons, true);
  DrawItem(kHideButtons, ItemState::kNormal, true);
  FadeParts(false);
}

void CVeylViewer::DecideBlush() {
  Press(kBlush, true);
  blush_ = blush_ != 0 ? 0 : 1;
  if (EmoteManager* stage = Stage()) stage->SetFace(expression_, blush_, kHeroine);
  DrawItem(kBlush, ItemState::kLit, true);
}

void CVeylViewer::UnlockEverything() {
  for (int32_t c = 0; c < kCostumes; ++c) SetFlagByte(kCostumeFlag + c, 1);
  if (base_) {
    ScreenRenderLock lock(*this);
    base_->FillRect(0, 0, kScreenWidth, kScreenHeight, kClear, kWholePixels);
  }
  DrawAll();
  RequestFrame();
}

void CVeylViewer::DragZoom() {
  int32_t shown = -1;
  const auto pass = [this, &shown] {
    const int32_t v = std::clamp(GetCursorPoint().x - kZoomOrigin, 0, kZoomRange);
    // A pointer held still shows nothing new.
    if (v == shown) return;
    shown = v;
    zoom_ = static_cast<float>(v) / static_cast<float>(kZoomRange);
    scalePercent_ = kSmallestScale + static_cast<int32_t>(zoom_ * kScaleRange);
    if (EmoteManager* stage = Stage()) {
      stage->SetScale(scalePercent_);
      stage->MoveCharacter(kHeroine, 0, ZoomDrop());
    }
    DrawZoomControl(ItemState::kLit, zoom_);
    RequestFrame();
  };
  pass();
  DragWhileHeld(pass);
}

void CVeylViewer::DragScrollBar() {
  kActionBar.Drag(*this, [this](int32_t row) {
    firstRow_ = row;
    DrawActionList(firstRow_, false);
    DrawScrollThumb(firstRow_, ItemState::kLit, true);
  });
}

// --- The heroine ----------------------------------------------------------------------------------

EmoteManager* CVeylViewer::Stage() {
  auto* stage = context_.gameParts ? dynamic_cast<EmoteStage*>(context_.gameParts->GetEmoteCharacters()) : nullptr;
  return stage ? &stage->GetManager() : nullptr;
}

CEmoteCharSprite* CVeylViewer::Heroine() {
  EmoteManager* stage = Stage();
  return stage ? stage->FindCharacter(kHeroine) : nullptr;
}

int32_t CVeylViewer::ZoomDrop() const { return static_cast<int32_t>(zoom_ * kZoomDrop[variant_ == 0 ? 0 : 1]); }

bool CVeylViewer::CanShowCostume(int32_t costume, int32_t variant) {
  EmoteManager* stage = Stage();
  if (!stage) return true;
  const std::vector<std::string> missing = stage->FindUnloadable(CostumeFiles(costume, variant));
  if (missing.empty()) return true;
  // One box for the costume, however many of its files are missing; she is not touched.
  std::string text = platform::Sjis(kCostumeFailure);
  for (const std::string& name : missing) text += "\n" + name;
  Host().ShowError(text, 0);
  return false;
}

void CVeylViewer::ShowCostume() {
  EmoteManager* stage = Stage();
  if (!stage) return;
  stage->ShowEmoteCharacter(CostumeFiles(costume_, variant_), kHeroine, scalePercent_, kCostumeFadeFrames, kFullAlpha);
  stage->SetFace(expression_, blush_, kHeroine);
  stage->SetSubTimeline(kHeroine, subTimeline_);
  stage->MoveCharacter(kHeroine, 0, ZoomDrop());
  stage->FinishAll();
}

void CVeylViewer::ChangeCostume() {
  if (EmoteManager* stage = Stage()) {
    stage->HideAll(kCostumeFadeFrames);
    stage->FinishAll();
  }
  ShowCostume();
}

void CVeylViewer::PlayAction(int32_t action) {
  if (action < 0 || action >= kActions) return;
  CEmoteCharSprite* heroine = Heroine();
  if (heroine && action_ >= 0 && PoseNeedsClearing(poseTable_[static_cast<size_t>(action_)])) heroine->ClearPose();
  action_ = action;
  if (heroine) heroine->SetPose(poseTable_[static_cast<size_t>(action_)]);
}
