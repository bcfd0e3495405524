// The backlog screen's input: hover, the arrow keys, the decide on each element, the replays and
// the thumb's drag (the drawing is in backlog_screen.cpp).
#include <algorithm>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/wait_turn.h"
#include "screens/system/backlog_screen.h"
#include "script/confirmation.h"
#include "script/game_parts.h"
#include "script/history.h"
#include "ui/hit_id.h"
#include "ui/scroll_bar.h"

using namespace backlog;

// --- Input ----------------------------------------------------------------------------------------

void CBacklogScreen::OnArrow(Arrow arrow) {
  // The target depends on which rows show a voiced entry at the present scroll position, so this
  // is read anew at each key press. Without a target the pointer stays where it is.
  const VoicedRows voiced = {RowHasVoice(0), RowHasVoice(1), RowHasVoice(2)};
  if (const std::optional<int32_t> target = ArrowTarget(hover_.Current(), arrow, voiced)) {
    const HitAreaRecord* area = hitAreas_.Find(static_cast<uint32_t>(*target));
    if (HitId::Of(*target).group == kRows && area) {
      // Onto the row's text rather than its centre.
      MovePointerTo({area->left + kRowPointX, area->top + kRowPointY});
    } else {
      hitAreas_.MoveCursorToArea(static_cast<uint32_t>(*target));
    }
  }
  // The pointer may just have moved, so the hover is brought up to date in the same pass; waiting
  // for the release then makes one press one step, however long the key is held.
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}

// A drag counts only from the thumb. The one-step buttons are drawn again afterwards because
// DrawElement picks their off state from the scroll position, which the drag may have changed.
// With the hover forgotten, the next Update highlights what then lies under the pointer.
void CBacklogScreen::OnMouseDrag() {
  if (hover_.Current() != kThumb) return;
  DragThumb();
  DrawElement(kOneOlder, ItemState::kNormal);
  DrawElement(kOneNewer, ItemState::kNormal);
  Host().Redraw();
  hover_.Forget();
}

void CBacklogScreen::OnDecide() {
  if (HitId::IsNone(hover_.Current())) return;
  const int32_t id = hover_.Current();
  const HitId hit = HitId::Of(id);
  const auto row = static_cast<int32_t>(hit.index);
  switch (hit.group) {
    case kRows:
      if (row < kPageSize && Settings().IsVoiceEnabled() && RowHasVoice(row)) {
        DecideRow(row);
        return;
      }
      break;
    case kCheckBoxes:
      if (row >= kPageSize || !RowHasVoice(row)) return;
      DecideCheckBox(row);
      break;
    case kResume:
      if (row < kPageSize) DecideResume(row);
      break;
    case kScroll:
      DecideScroll(hit.index, id);
      break;
    case kPages:
      DecidePage(hit.index, id);
      break;
    case kPlayChecked:
      if (AnyChecked()) {
        PlayDecideSound(0);
        PlayCheckedVoices();
      }
      break;
    case kTabs:
      // The sound settings tab is closed while the second mode word is 1.
      if (hit.index == system_frame::kTabSoundSettings && modeWord_ == 1) break;
      DecideTab(hit.index, [this] { PlayDecideSound(0); });
      break;
    default:
      break;
  }
  ISelect::OnDecide();
}

void CBacklogScreen::DecideRow(int32_t row) {
  PlayDecideSound(0);
  StopVoice();
  // DrawEntry comes before DrawElement because it clears the row's strip on the upper layer, the
  // row's button included. It also runs the entry's script, which fills the voice list that
  // PlayEntryVoices goes through.
  DrawEntry(row, ItemState::kPressed);
  DrawElement(RowId(row), ItemState::kPressed);
  DrawHelpLine(std::string());
  Host().Redraw();
  // PlayEntryVoices takes the decide key as a stop, so the press that started the replay must be
  // over first.
  WaitKeyRelease(CInput::kDecide);
  PlayEntryVoices();
  DrawEntry(row, ItemState::kNormal);
  DrawElement(RowId(row), ItemState::kNormal);
  DrawHelpLine(std::string());
  Host().Redraw();
  hover_.Forget();
}

void CBacklogScreen::DecideCheckBox(int32_t row) {
  // Ticks are kept by display index, not by row, so they stay with their entry while the page
  // scrolls: row 0 at position 4 has tick 4 + 3 - 1 - 0 = 6.
  const auto display = static_cast<size_t>(DisplayOfRow(row, position_));
  if (display < checks_.size()) checks_[display] = checks_[display] == 1 ? 0 : 1;
  DrawElement(kPlayCheckedId, ItemState::kNormal);
  SetHighlight(CheckId(row), ItemState::kLit, true);
}

void CBacklogScreen::DecideResume(int32_t row) {
  const int32_t entry = EntryOfRow(row);
  if (entry < 0) return;
  PlayDecideSound(0);
  SetHighlight(ResumeId(row), ItemState::kPressed, true);
  ISelect::OnDecide();
  if (!ConfirmResume()) {
    // Answered no: the backlog stays where it was, the button under the pointer drawn anew.
    hover_.Forget();
    return;
  }
  if (IMesWnd* window = context_.gameParts ? context_.gameParts->GetMessageWindow() : nullptr) window->ResetWindow();
  // RestorePoint gets the history index found above, which counts from the oldest entry, not the
  // row.
  if (CHistoryBuffer* history = History()) history->RestorePoint(entry);
}

bool CBacklogScreen::ConfirmResume() { return AskConfirmation(kConfirmKind, kConfirmDepth) == ConfirmAnswer::kYes; }

void CBacklogScreen::DecideScroll(uint32_t index, int32_t id) {
  if (index == kScrollBar) {
    DragThumb();
    DrawElement(kOneOlder, ItemState::kNormal);
    DrawElement(kOneNewer, ItemState::kNormal);
    DrawThumb(ItemState::kNormal);
    Host().Redraw();
    hover_.Forget();
    return;
  }
  if (index > kNewer) return;
  const bool older = index == kOlder;
  if (older ? position_ >= maximumScroll_ : position_ <= 0) return;
  PlayDecideSound(0);
  SetHighlight(id, ItemState::kPressed, true);
  position_ += older ? 1 : -1;
  DrawPage(ItemState::kNormal, true);
  hover_.Forget();
}

void CBacklogScreen::DecidePage(uint32_t index, int32_t id) {
  if (index > kNewer) return;
  const bool older = index == kOlder;
  if (older ? position_ >= maximumScroll_ : position_ <= 0) return;
  PlayDecideSound(0);
  SetHighlight(id, ItemState::kPressed, true);
  ISelect::OnDecide();
  // A page step stops at the ends: with a maximum of 10, older from 9 gives min(12, 10) = 10, and
  // newer from 2 gives max(-1, 0) = 0.
  position_ = older ? std::min(position_ + kPageSize, maximumScroll_) : std::max(position_ - kPageSize, 0);
  DrawPage(ItemState::kNormal, true);
  hover_.Forget();
}

// --- Voices ---------------------------------------------------------------------------------------

bool CBacklogScreen::PlayEntryVoices() {
  bool interrupted = false;
  for (int32_t i = 0; !interrupted && PlayVoice(i) != 0; ++i) {
    while (context_.voice && context_.voice->IsPlaying(0)) {
      if (PumpFrame() == 0 || GetButton(CInput::kDecide) || GetButton(CInput::kCancel)) {
        StopVoice();
        interrupted = true;
        break;
      }
      Host().WaitForChange(kNoDeadline);  // the voice's end wakes it
    }
  }
  // The key that stopped the replay must be up before the screen reads input again, or the same
  // press could also count as a decide or as leaving. Wheel turns made meanwhile are dropped too.
  WaitKeyRelease(CInput::kDecide);
  WaitKeyRelease(CInput::kCancel);
  ClearWheel();
  if (context_.voice) context_.voice->ClearListedNames();
  return !interrupted;
}

void CBacklogScreen::PlayCheckedVoices() {
  SetHighlight(kPlayCheckedId, ItemState::kPressed, true);
  for (uint32_t code : decideKeys_) WaitKeyRelease(code);
  bool interrupted = false;
  // Display indices count from the newest, so going down from the last one plays the oldest ticked
  // entry first. The ticks themselves stay set.
  for (auto display = static_cast<int32_t>(checks_.size()) - 1; display >= 0; --display) {
    if (interrupted || GetButton(CInput::kCancel) || PumpFrame() == 0) break;
    if (checks_[static_cast<size_t>(display)] != 1) continue;
    if (display < position_ || display > position_ + kPageSize - 1) {
      // An entry off the page is brought to the top row where the range allows: display 7 gives
      // position 5 and row 5 - 7 + 3 - 1 = 0, while display 1 gives position 0 and row 1.
      position_ = std::min(std::max(display - (kPageSize - 1), 0), maximumScroll_);
      DrawPage(ItemState::kNormal, true);
    }
    const int32_t row = position_ - display + kPageSize - 1;
    StopVoice();
    DrawEntry(row, ItemState::kPressed);
    SetHighlight(RowId(row), ItemState::kPressed, true);
    interrupted = !PlayEntryVoices();
    DrawEntry(row, ItemState::kNormal);
    SetHighlight(RowId(row), ItemState::kNormal, true);
  }
  SetHighlight(kPlayCheckedId, ItemState::kNormal, true);
  hover_.Forget();
}

// --- The scroll bar -------------------------------------------------------------------------------

// The backlog's arithmetic of the thumb's drag: the thumb keeps where it was grabbed and stays in
// the track; the scroll position is the one whose thumb centre lies nearest.
class CBacklogScreen::ThumbDrag final : public IScrollBarOwner {
 public:
  explicit ThumbDrag(CBacklogScreen& screen) : screen_(screen) {}

  platform::Rect ThumbRect() override {
    const int32_t top = ThumbY(screen_.position_, screen_.maximumScroll_);
    return {kTrackX, top, kTrackX + kTrackWidth, top + kThumbHeight};
  }
  void JumpTo(int32_t y) override {
    // A press on the track: the thumb's centre comes to the pointer.
    screen_.position_ = ThumbPosition(y, screen_.maximumScroll_);
    screen_.DrawPage(ItemState::kPressed, true);
  }
  void Grab(int32_t y) override { grab_ = y - ThumbY(screen_.position_, screen_.maximumScroll_); }
  void DragTo(int32_t y) override {
    // With the thumb's top at 565, a grab at 580 keeps 15. Dragging to 400 puts the top at 385 and
    // the centre at 416, which is position 4 of a maximum of 10.
    const int32_t top = std::clamp(y - grab_, kTrackY, kThumbBottomY);
    const int32_t moved = ThumbPosition(top + kThumbHeight / 2, screen_.maximumScroll_);
    if (moved == screen_.position_) return;
    screen_.position_ = moved;
    screen_.DrawPage(ItemState::kPressed, true);
  }
  void LetGo() override { screen_.DrawThumb(ItemState::kNormal); }

 private:
  CBacklogScreen& screen_;
  int32_t grab_ = 0;
};

void CBacklogScreen::DragThumb() {
  // With a maximum of 0 DrawThumb draws no thumb, so there is nothing to drag.
  if (maximumScroll_ == 0) return;
  ThumbDrag drag(*this);
  DragScrollBar(*this, drag);
}
