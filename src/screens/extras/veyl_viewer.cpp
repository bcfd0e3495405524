#include "screens/extras/veyl_viewer.h"

#include "platform/text_codec.h"
#include "script/script_document.h"
#include "ui/slider.h"

using namespace veyl_viewer;

namespace {

// The zoom knob's drag: the pointer's x from the strip's start over the zoom's range.
constexpr SliderTrack kZoomTrack = {kZoomOrigin, kZoomRange};
// Unlock-all asks through the extras' box: its question 4, over the viewer.
constexpr int32_t kUnlockQuestion = 4;
constexpr int32_t kUnlockQuestionDepth = 11;

const char* const kCreateFailure = "行動選択モードの作成に失敗しました。";

}  // namespace

CVeylViewer::CVeylViewer(const ScreenContext& context)
    : ExtrasFrame(context, omake_parts::kNoMode, kUnlockQuestion),
      canvas_(*this),
      actions_(*this, canvas_),
      heroine_(context_),
      costumes_(*this, canvas_, heroine_),
      items_(*this, canvas_, costumes_, actions_, heroine_) {}

CVeylViewer::~CVeylViewer() { ReleaseParts(); }

// --- Parts ----------------------------------------------------------------------------------------

int CVeylViewer::CreateParts() {
  if (!canvas_.MakeLayers()) {
    Host().ShowError(platform::Sjis(kCreateFailure), 0);
    return 0;
  }
  return canvas_.MakeFont() ? 1 : 0;
}

void CVeylViewer::ReleaseParts() { canvas_.Release(); }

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
  canvas_.SetVisible(true);
  // Both layers are the page: shown, they fade in from the cover together.
  ShowPage(nullptr);
  partsShown_ = true;
}

void CVeylViewer::End() {
  ISelect::OnWheel(0);
  FadeOutScreen();
  PutAway();
}

void CVeylViewer::PutAway() {
  canvas_.SetVisible(false);
  // The heroine belongs to the viewer: she leaves with it rather than stand over what follows.
  heroine_.Leave();
  RequestFrame();
}

void CVeylViewer::Begin() {
  if (!BeginRun(kAreaName, kKnownAreas)) {
    // Without its areas the return could never be chosen, and cancel only hides the buttons: the
    // viewer goes back at once.
    running_ = 0;
    result_ = CScriptValue(-1);
  }
  heroine_.Reset();
  actions_.Reset();
  if (costumes_.CanWear(heroine_.Costume(), heroine_.Variant())) heroine_.Show();
  items_.DrawAll();
  Show();
}

// --- Drawing --------------------------------------------------------------------------------------

void CVeylViewer::DrawItem(int32_t id, ItemState state, bool redraw) {
  if (!items_.Draw(id, state)) return;
  if (!redraw) return;
  if (HitId::Of(id).group <= kUnlockGroup) canvas_.DrawHelpText(id, heroine_.Variant());
  RequestFrame();
}

void CVeylViewer::DrawHelp(int32_t id) {
  if (!HitId::IsNone(id)) return;
  canvas_.DrawHelpText(HitId::kNone, heroine_.Variant());
  RequestFrame();
}

void CVeylViewer::FadeParts(bool in) {
  canvas_.Fade(in);
  partsShown_ = in;
}

// --- Input ----------------------------------------------------------------------------------------

void CVeylViewer::Update() {
  // Hidden parts answer only decide and cancel.
  if (partsShown_) TrackPointer();
}

std::optional<int32_t> CVeylViewer::ArrowTarget(Arrow arrow, int32_t from) {
  if (!partsShown_) return std::nullopt;
  return veyl_viewer::ArrowTarget(arrow, HitId::IsNone(from) ? std::nullopt : std::optional<int32_t>(from));
}

void CVeylViewer::MovePointerOnto(int32_t id) {
  if (id == kZoom) {
    MovePointerTo({kZoomTrack.origin + kZoomTrack.KnobOffset(heroine_.Zoom()), kZoomKnobY});
  } else {
    MovePointerToArea(id);
  }
}

void CVeylViewer::PageBy(int32_t step) {
  if (partsShown_ && actions_.PageBy(step, heroine_.Action())) RequestFrame();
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
      actions_.DrawThumb(ItemState::kNormal);
      RequestFrame();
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
  // Refused, she stays in the costume she wears, which stays the chosen one.
  if (!costumes_.Choose(costume)) {
    DrawItem(Costume(costume), hover_.Current() == Costume(costume) ? ItemState::kLit : ItemState::kNormal, true);
  }
}

void CVeylViewer::DecideExpression(int32_t expression) {
  Press(Expression(expression), true);
  const int32_t old = heroine_.Expression();
  heroine_.SetExpression(expression);
  DrawItem(Expression(old), ItemState::kNormal, false);
  DrawItem(Expression(expression), kChosen, true);
}

void CVeylViewer::DecidePose() {
  Press(kPoseButton, true);
  const std::optional<int32_t> variant = heroine_.StepPoseCycle();
  if (!variant) return;
  // A variant she cannot wear leaves her as she is; the cycle goes on from there.
  costumes_.ChooseVariant(*variant);
  DrawItem(kPoseButton, ItemState::kNormal, true);
}

void CVeylViewer::DecideActionRow(int32_t row) {
  Press(ActionRow(row), true);
  heroine_.PlayAction(actions_.FirstRow() + row);
  actions_.Draw(heroine_.Action());
  RequestFrame();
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
  heroine_.ToggleBlush();
  DrawItem(kBlush, ItemState::kLit, true);
}

void CVeylViewer::UnlockEverything() {
  for (int32_t c = 0; c < kCostumes; ++c) SetFlagByte(kCostumeFlag + c, 1);
  canvas_.ClearBase();
  items_.DrawAll();
  RequestFrame();
}

void CVeylViewer::DragZoom() {
  DragSlider(*this, kZoomTrack, true, [this](float zoom) {
    heroine_.ZoomTo(zoom);
    canvas_.DrawZoomControl(ItemState::kLit, heroine_.Zoom());
    RequestFrame();
  });
}

void CVeylViewer::DragScrollBar() {
  actions_.Drag(heroine_.Action(), [this] { RequestFrame(); });
}
