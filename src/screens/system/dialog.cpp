/*
 * Builds a confirmation box as one screen-sized layer cut from a single sheet, then answers the
 * player's input on it. Create checks the kind and calls Build, which loads the sheet, has the
 * derived class paint the whole box through DrawBox and reads the hit areas. After that just
 * single items are repainted: hovering, deciding and the mark go through DrawItem, which first
 * restores the shade and frame under the item. A decision or a cancel stores the result and clears
 * running_, while the mark leaves the box open.
 */
#include "screens/system/dialog.h"

#include <optional>
#include <vector>

#include "frame/exceptions.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "screens/system/dialog_arrows.h"
#include "ui/hit_id.h"
#include "ui/screen_animation.h"

namespace dialog_box {

// In each row the item is followed by its place on the screen, its size, its origin in the sheet
// and the step from one look to the next. The looks are stacked downwards, so the step equals the
// item's height: the ticked mark, fourth look, starts at 200 + 3 * 21 = 263.
const SheetCut kItemCuts[3] = {
    {dialog_arrows::kYes, 494, 295, 94, 51, 605, 200, 0, 51},
    {dialog_arrows::kNo, 694, 295, 94, 51, 699, 200, 0, 51},
    {dialog_arrows::kMark, 660, 351, 20, 21, 858, 200, 0, 21},
};

namespace {

// Indexed by kind; kinds 9 to 16 share picture 3 with kind 3.
constexpr int32_t kMessagePictures[kDialogKinds] = {0, 7, 5, 3, 1, 2, 6, 8, 4, 3, 3, 3, 3, 3, 3, 3, 3};
constexpr int32_t kMessagesPerColumn = 5;
constexpr int32_t kMessageWidth = 440;
constexpr int32_t kMessageHeight = 40;
constexpr int32_t kMessageSheetX = 605;
constexpr platform::Point kMessageAt = {421, 235};

constexpr int32_t kExWidth = 380;
constexpr int32_t kExHeaderHeight = 29;
constexpr int32_t kExMessageHeight = 51;
constexpr int32_t kExSheetX = 878;
constexpr int32_t kExSheetY = 200;
constexpr platform::Point kExHeaderAt = {450, 215};
constexpr platform::Point kExMessageAt = {450, 244};

}  // namespace

// A kind outside the table gives -1, which CDialog::Create turns into a refusal before anything is
// loaded.
int32_t MessagePicture(int32_t kind) { return kind >= 0 && kind < kDialogKinds ? kMessagePictures[kind] : -1; }

// The pictures fill the sheet five to a column. Picture 7 is in the second column, third place: x
// = 605 + 440 = 1045, y = 2 * 40 = 80.
SheetCut MessageCut(int32_t picture) {
  return {picture,
          kMessageAt.x,
          kMessageAt.y,
          kMessageWidth,
          kMessageHeight,
          kMessageSheetX + picture / kMessagesPerColumn * kMessageWidth,
          picture % kMessagesPerColumn * kMessageHeight,
          0,
          0};
}

SheetCut ExHeaderCut() {
  return {0, kExHeaderAt.x, kExHeaderAt.y, kExWidth, kExHeaderHeight, kExSheetX, kExSheetY, 0, 0};
}

// The messages follow the header downwards in the sheet, one per kind: kind 2 starts at 200 + 29 +
// 2 * 51 = 331.
SheetCut ExMessageCut(int32_t kind) {
  return {kind,
          kExMessageAt.x,
          kExMessageAt.y,
          kExWidth,
          kExMessageHeight,
          kExSheetX,
          kExSheetY + kExHeaderHeight + kExMessageHeight * kind,
          0,
          0};
}

}  // namespace dialog_box

using namespace dialog_box;

namespace {

// The label beside the mark on the frame, and a plain stretch of the frame that covers it in
// the box without a mark.
constexpr platform::Rect kPlainFrame = {206, 248, 206 + 123, 248 + 19};
constexpr platform::Point kMarkLabel = {345, 237};

// The shade fills the whole layer, so it has to come before the frame and everything drawn on it.
void ShadeAndFrame(ILayer& layer, ILayer& sheet) {
  layer.FillRect(0, 0, layer.GetWidth(), layer.GetHeight(), kShade, 1);
  layer.Over(kFrameX, kFrameY, kFrameWidth, kFrameHeight, &sheet, 0, 0);
}

void DrawButtons(ILayer& layer, ILayer& sheet, bool withMark) {
  for (const SheetCut& cut : kItemCuts) {
    if (cut.item == dialog_arrows::kMark && !withMark) continue;
    DrawSheetCut(layer, sheet, cut, ColumnOf(ItemState::kNormal), CutBlend::kOver);
  }
}

}  // namespace

// --- What both boxes share -------------------------------------------------------------------------

CDialogBox::CDialogBox(const ScreenContext& context) : ISelect(context) {}

CDialogBox::~CDialogBox() {
  layer_.reset();
  sheet_.reset();
}

// kind_ is set before anything else because DrawBox picks the message by it.
int32_t CDialogBox::Build(int32_t kind, int32_t depth) {
  kind_ = static_cast<uint32_t>(kind);
  // Whatever the box guards is refused when it cannot be made, so the player is always told why.
  const auto fail = [this](const std::string& reason) {
    Host().ShowError(platform::Sjis("ダイアログの作成に失敗しました。") + (reason.empty() ? "" : "\n" + reason), 0);
    return -1;
  };
  const auto unreadable = [](const char* name) {
    return Format(platform::Sjis("%s を読み込めません").c_str(), platform::DisplayPath(name).c_str());
  };
  try {
    CSpriteLayer* sheet =
        LoadPictureSprite(kSheetName, sheet_.get(), ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0);
    if (!sheet) return fail(unreadable(kSheetName));
    // Ownership is taken only on the first load. On a later one the held sheet was itself handed
    // to the loader, and resetting the pointer to the object it already holds would destroy it.
    if (!sheet_) sheet_.reset(sheet);
    layer_.reset(CreateSprite(0, 0, 1280, 720, static_cast<uint32_t>(depth) + 1, ILayer::kTexture));
    if (!layer_) return fail("");
    {
      // The render lock covers the painting alone and is released before the hit areas are read.
      ScreenRenderLock lock(*this);
      DrawBox();
    }
    LoadHitAreas(AreaName(), KnownAreas());
  } catch (const CExecException& failure) {
    // Both exception types end here as a message and -1, so a caller of Create has just the return
    // value to check.
    return fail(failure.GetMessage());
  } catch (const CString& failure) {
    return fail(failure.GetText());
  }
  // A box without its yes and no buttons could never be answered.
  if (!hitAreas_.Find(static_cast<uint32_t>(dialog_arrows::kYes)) ||
      !hitAreas_.Find(static_cast<uint32_t>(dialog_arrows::kNo))) {
    return fail(unreadable(AreaName()));
  }
  return 1;
}

std::span<const SheetCut> CDialogBox::ItemCuts() const { return kItemCuts; }

std::span<const ArrowMoves> CDialogBox::ArrowTable() const { return dialog_arrows::Moves(HasMark()); }

void CDialogBox::Show() {
  if (!layer_) return;
  ScreenAnimation fadeIn(Host().GetTaskList());
  for (CSpriteLayer* layer : ShownLayers()) fadeIn.Fade(layer, true);
  fadeIn.Play();
}

void CDialogBox::Begin() {
  running_ = 1;
  hover_.Forget();
  Show();
}

void CDialogBox::End() {
  if (layer_) layer_->Hide();
}

// The callback goes through the virtual DrawItem, so a derived box's own rule for the mark also
// holds while hovering.
void CDialogBox::Update() {
  StepHover(hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItem(id, state); });
}

void CDialogBox::DrawItem(int32_t item, ItemState state) {
  const SheetCut* cut = FindSheetCut(ItemCuts(), item);
  if (!cut || !layer_ || !sheet_) return;
  {
    ScreenRenderLock lock(*this);
    const platform::Point frame = FrameInSheet();
    // The item's old look is wiped by laying the shade and the matching piece of frame again;
    // otherwise the new look would be blended over the old one. The piece is found by taking the
    // frame's screen origin off the item's place: for yes, 494 - 338 = 156 and 295 - 115 = 180 in
    // the sheet.
    layer_->FillRect(cut->x, cut->y, cut->width, cut->height, kShade, 1);
    layer_->Over(cut->x, cut->y, cut->width, cut->height, sheet_.get(), frame.x + cut->x - kFrameX,
                 frame.y + cut->y - kFrameY);
    DrawSheetCut(*layer_, *sheet_, *cut, ColumnOf(state), CutBlend::kOver);
  }
  Host().Redraw();
}

// Returns false before changing anything when neither button is highlighted, so CDialog can go on
// to try the mark.
bool CDialogBox::DecideButton() {
  const int32_t item = Highlighted();
  if (item == dialog_arrows::kYes) {
    PlayDecideSound(0);
    result_ = CScriptValue(0);
  } else if (item == dialog_arrows::kNo) {
    PlayCancelSound(0);
    result_ = CScriptValue(1);
  } else {
    return false;
  }
  running_ = 0;
  DrawItem(item, ItemState::kPressed);
  ISelect::OnDecide();
  return true;
}

bool CDialogBox::DecideMark() {
  if (Highlighted() != dialog_arrows::kMark) return false;
  const auto kind = static_cast<int32_t>(kind_);
  PlayDecideSound(0);
  // The switch is turned before the drawing because CDialog::DrawItem reads it: once the kind is
  // off, both draws below show the tick; once it is on again, they show pressed and then normal.
  // running_ is left alone, so the question still waits for its answer.
  Settings().SetDialogEnabled(Settings().IsDialogEnabled(kind) ? 0 : 1, kind);
  DrawItem(dialog_arrows::kMark, ItemState::kPressed);
  ISelect::OnDecide();
  DrawItem(dialog_arrows::kMark, ItemState::kNormal);
  return true;
}

void CDialogBox::OnCancel() {
  PlayCancelSound(0);
  running_ = 0;
  result_ = CScriptValue(-1);
  ISelect::OnCancel();
}

// The key moves the pointer itself, not the highlight. Update then hit-tests the new position at
// once, so keys and mouse share one way of highlighting.
void CDialogBox::OnArrow(Arrow arrow) {
  if (const std::optional<int32_t> target = LookUpArrow(ArrowTable(), Highlighted(), arrow)) {
    hitAreas_.MoveCursorToArea(static_cast<uint32_t>(*target));
  }
  Update();
  WaitKeyRepeat(ScanCodeOf(arrow));
}

// --- The box with a switch ---------------------------------------------------------------------------

CDialog::CDialog(const ScreenContext& context) : CDialogBox(context) {}

// The switch is asked first, so a switched-off kind loads nothing. Its 0 is not a failure and
// leaves no layer to show.
int32_t CDialog::Create(int32_t kind, int32_t depth) {
  if (!Settings().IsDialogEnabled(kind)) return 0;
  if (MessagePicture(kind) < 0) return -1;
  return Build(kind, depth);
}

void CDialog::DrawBox() {
  ShadeAndFrame(*layer_, *sheet_);
  DrawSheetCut(*layer_, *sheet_, MessageCut(MessagePicture(static_cast<int32_t>(kind_))), 0, CutBlend::kAlphaBlend);
  // The mark can be drawn at rest here because Create lets only a switched-on kind get this far.
  DrawButtons(*layer_, *sheet_, true);
}

// While the kind is off the tick replaces every other look of the mark, hover and press included.
void CDialog::DrawItem(int32_t item, ItemState state) {
  const auto kind = static_cast<int32_t>(kind_);
  CDialogBox::DrawItem(item, item == dialog_arrows::kMark && !Settings().IsDialogEnabled(kind) ? kTicked : state);
}

void CDialog::OnDecide() {
  if (!DecideButton()) DecideMark();
}

// --- The extras' box ---------------------------------------------------------------------------------

CDialogEx::CDialogEx(const ScreenContext& context) : CDialogBox(context) {}

int32_t CDialogEx::Create(int32_t kind, int32_t depth) {
  if (kind < 0 || kind >= kExKinds) return -1;
  return Build(kind, depth);
}

void CDialogEx::DrawBox() {
  // The label is covered in the sheet, not in the layer, and before the frame is taken from it.
  // DrawItem restores the frame from the same sheet, so the label cannot come back with a repaint.
  sheet_->Copy(kMarkLabel.x, kMarkLabel.y, kPlainFrame.right - kPlainFrame.left, kPlainFrame.bottom - kPlainFrame.top,
               sheet_.get(), kPlainFrame.left, kPlainFrame.top, 1);
  ShadeAndFrame(*layer_, *sheet_);
  DrawSheetCut(*layer_, *sheet_, ExHeaderCut(), 0, CutBlend::kAlphaBlend);
  DrawSheetCut(*layer_, *sheet_, ExMessageCut(static_cast<int32_t>(kind_)), 0, CutBlend::kAlphaBlend);
  DrawButtons(*layer_, *sheet_, false);
}

void CDialogEx::DrawItem(int32_t item, ItemState state) {
  // The hit-area file is shared with the box that has a mark, so the pointer may still land on the
  // mark's area; nothing may appear there.
  if (item == dialog_arrows::kMark) return;
  CDialogBox::DrawItem(item, state);
}

void CDialogEx::OnDecide() { DecideButton(); }
