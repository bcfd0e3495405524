#include "screens/system/save_note.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "graphics/glyph_font.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "platform/window_host.h"
#include "screens/system/dialog_arrows.h"

using namespace dialog_box;

namespace {

// The box: the confirmation's frame, taller, from the sheet's second frame; over the screen at
// the save screen's depth.
constexpr platform::Point kNoteFrame = {0, 276};
constexpr int32_t kNoteFrameHeight = 356;
constexpr int32_t kDepth = 118;
constexpr int32_t kClear = 512;

// The field: its background on the box, and the text layer over it.
constexpr platform::Rect kField = {410, 314, 410 + 395, 314 + 28};
constexpr uint32_t kFieldColour = 0xFF2A0E14;
constexpr platform::Point kTextAt = {410, 316};
constexpr int32_t kTextWidth = 395;
constexpr int32_t kTextHeight = 24;
constexpr uint32_t kTextPriority = kDepth + 2;
constexpr int32_t kFontCell = 22;
constexpr int32_t kByteAdvance = 12;  // a one-byte character; a two-byte one takes two
constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr int32_t kCaretWidth = 2;
constexpr uint32_t kCaretColour = 0xFFFFFFFF;
// The composition: a full-width character takes two one-byte steps, on the field's colour; the
// clause being converted stands out.
constexpr int32_t kFullWidthAdvance = 2 * kByteAdvance;
constexpr uint32_t kCompositionBackground = 0x2A0E14;
constexpr uint32_t kClauseColour = 0x88CCFF;
constexpr uint32_t kClauseBackground = 0xFFFFFF;

constexpr SheetCut kNoteCuts[] = {
    {dialog_arrows::kYes, 494, 375, 94, 51, 605, 200, 0, 51},
    {dialog_arrows::kNo, 694, 375, 94, 51, 699, 200, 0, 51},
    {dialog_arrows::kMark, 660, 430, 20, 21, 858, 200, 0, 21},
    {kClear, 813, 294, 65, 58, 793, 200, 0, 58},
};

// Where the arrow keys put the pointer: up and down run from the buttons to the clear button
// and the mark; left and right between the buttons.
constexpr ArrowMoves kNoteMoves[] = {
    {dialog_arrows::kNothing, {dialog_arrows::kYes, dialog_arrows::kYes, dialog_arrows::kYes, dialog_arrows::kYes}},
    {dialog_arrows::kYes, {kClear, dialog_arrows::kMark, kArrowStays, dialog_arrows::kNo}},
    {dialog_arrows::kNo, {kClear, dialog_arrows::kMark, dialog_arrows::kYes, kArrowStays}},
    {dialog_arrows::kMark, {dialog_arrows::kNo, kArrowStays, kArrowStays, kArrowStays}},
    {kClear, {kArrowStays, dialog_arrows::kNo, kArrowStays, kArrowStays}},
};

}  // namespace

CSaveNote::CSaveNote(const ScreenContext& context) : CDialogBox(context) {}

CSaveNote::~CSaveNote() {
  textLayer_.reset();
  font_.reset();
}

int32_t CSaveNote::Run(const std::string& comment, bool used) {
  const int32_t kind = used ? 1 : 0;
  if (!Settings().IsDialogEnabled(kind)) return 0;
  try {
    font_ = Host().MakeFont(kFontCell);
  } catch (const CExecException& failure) {
    Host().ShowError(failure.GetMessage(), 0);
    return -1;
  }
  if (!ime_.CreateFont()) return -1;
  // The text layer first: the box's drawing writes the text into it.
  textLayer_.reset(CreateSprite(kTextAt.x, kTextAt.y, kTextWidth, kTextHeight, kTextPriority, ILayer::kTexture));
  if (!textLayer_) return -1;
  text_ = comment.substr(0, static_cast<size_t>(SjisFitLength(comment, kTextLimit)));
  return Build(kind, kDepth);
}

std::span<const SheetCut> CSaveNote::ItemCuts() const { return kNoteCuts; }

platform::Point CSaveNote::FrameInSheet() const { return kNoteFrame; }

std::span<const ArrowMoves> CSaveNote::ArrowTable() const { return kNoteMoves; }

void CSaveNote::DrawBox() {
  layer_->FillRect(0, 0, layer_->GetWidth(), layer_->GetHeight(), kShade, 1);
  layer_->Over(kFrameX, kFrameY, kFrameWidth, kNoteFrameHeight, sheet_.get(), kNoteFrame.x, kNoteFrame.y);
  layer_->FillRect(kField.left, kField.top, kField.Width(), kField.Height(), kFieldColour, 1);
  DrawSheetCut(*layer_, *sheet_, MessageCut(MessagePicture(static_cast<int32_t>(kind_))), 0, CutBlend::kAlphaBlend);
  for (const SheetCut& cut : kNoteCuts) {
    const ItemState state = cut.item == dialog_arrows::kMark && !Settings().IsDialogEnabled(static_cast<int32_t>(kind_))
                                ? kTicked
                                : ItemState::kNormal;
    DrawSheetCut(*layer_, *sheet_, cut, ColumnOf(state), CutBlend::kOver);
  }
  DrawText();
}

void CSaveNote::DrawItem(int32_t item, ItemState state) {
  const auto kind = static_cast<int32_t>(kind_);
  CDialogBox::DrawItem(item, item == dialog_arrows::kMark && !Settings().IsDialogEnabled(kind) ? kTicked : state);
}

void CSaveNote::DrawText() {
  if (!textLayer_) return;
  textLayer_->FillRect(0, 0, kTextWidth, kTextHeight, 0, 1);
  for (size_t i = 0; i < text_.size();) {
    const bool wide = IsSjisLeadByte(static_cast<unsigned char>(text_[i])) && i + 1 < text_.size();
    const int32_t x = kByteAdvance * static_cast<int32_t>(i);
    if (font_) font_->DrawText(text_.c_str() + i, x, 1, kTextColour, 0, textLayer_.get(), 0);
    i += wide ? 2 : 1;
  }
  DrawCaret();
  // Before the frame that shows it: the end-to-end tests type a character at a time and wait for
  // the field to take each before typing the next.
  if (Host().IsWatched()) Host().NoteState("note-text", platform::ToDisplayUtf8(text_));
}

void CSaveNote::DrawCaret() {
  if (!textLayer_) return;
  const auto length = static_cast<int32_t>(text_.size());
  const uint32_t colour = caretOn_ && length <= kTextLimit ? kCaretColour : 0;
  textLayer_->FillRect(kByteAdvance * length, 0, kCaretWidth, kTextHeight, colour, 1);
}

void CSaveNote::RestartEntry() {
  ime_.EndInput();
  roomLeft_ = std::max(0, kTextLimit - static_cast<int32_t>(text_.size()));
  ImeEntryField field;
  field.cellWidth = kFontCell;
  field.cellHeight = kFontCell;
  field.fullWidthAdvance = kFullWidthAdvance;
  field.glyphFlags = CGlyphFont::kAlphaBlend;
  field.textColour = kTextColour;
  field.highlightColour = kClauseColour;
  field.highlightBackground = kClauseBackground;
  field.background = kCompositionBackground;
  field.top = 0;
  field.right = kTextWidth;
  field.bottom = kTextHeight;
  field.maxBytes = roomLeft_;
  field.text = &composing_;
  field.layer = textLayer_.get();
  ime_.BeginInput(field);
}

void CSaveNote::Begin() {
  // Entry is open while the box fades in: what the player types then is kept.
  RestartEntry();
  CDialogBox::Begin();
  caretTime_ = Host().GetTime() + kCaretBlinkMs;
}

void CSaveNote::End() {
  ime_.EndInput();
  CDialogBox::End();
  if (textLayer_) textLayer_->Hide();
}

void CSaveNote::TakeComposition() {
  const int32_t caretX = kByteAdvance * static_cast<int32_t>(text_.size());
  ime_.EditText(caretX, 1, kTextWidth - caretX);
  const std::string& finished = ime_.GetState() == CIme::kDone ? ime_.GetResult() : std::string();
  text_ += finished.substr(0, static_cast<size_t>(SjisFitLength(finished, roomLeft_)));
  {
    ScreenRenderLock lock(*this);
    DrawText();
  }
  Host().Redraw();
  RestartEntry();
  WaitKeyRelease(kScanBackspace);
}

void CSaveNote::Update() {
  if (platform::Elapsed(Host().GetTime(), caretTime_) >= 0) {
    caretOn_ = !caretOn_;
    {
      ScreenRenderLock lock(*this);
      DrawCaret();
    }
    Host().Redraw();
    caretTime_ = Host().GetTime() + kCaretBlinkMs;
  }
  // Letters typed without a composition finish in the turn they arrive in: they are taken too.
  if ((ime_.IsComposing() || ime_.GetState() == CIme::kDone) && static_cast<int32_t>(text_.size()) <= kTextLimit) {
    TakeComposition();
  }
  CDialogBox::Update();
}

void CSaveNote::OnDecide() {
  if (DecideButton() || DecideMark()) return;
  if (Highlighted() == kClear) {
    PlayDecideSound(0);
    DrawItem(kClear, ItemState::kPressed);
    text_.clear();
    {
      ScreenRenderLock lock(*this);
      DrawText();
    }
    Host().Redraw();
    RestartEntry();
    ISelect::OnDecide();
    DrawItem(kClear, ItemState::kLit);
  }
}

void CSaveNote::OnKeyBackspace() {
  if (!text_.empty()) {
    // Whole characters only: a two-byte character goes with both its bytes.
    text_.resize(static_cast<size_t>(SjisFitLength(text_, static_cast<int32_t>(text_.size()) - 1)));
    {
      ScreenRenderLock lock(*this);
      DrawText();
    }
    Host().Redraw();
    RestartEntry();
  }
  WaitKeyRelease(kScanBackspace);
}
