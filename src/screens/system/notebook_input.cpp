// The investigation notebook's input: hover and the help line, the arrow keys, the decide on each
// item, scrolling the page, the recorded voices and unlock-all (the drawing is in notebook.cpp).
#include <algorithm>

#include "graphics/sprite_layer.h"
#include "screens/system/notebook.h"
#include "screens/system/notebook_layout.h"
#include "screens/system/notebook_stages.h"
#include "script/confirmation.h"
#include "ui/hit_id.h"

using namespace notebook;

namespace {

// The effect channel of the decide sound, as on the other system screens.
constexpr int32_t kEffectChannel = 4;

}  // namespace

// --- Hover and the voices -------------------------------------------------------------------------

void CNoteBook::Update() {
  // A silent channel while voicePlaying_ is set means the current recording has ended, so the next
  // one starts. After the last, voiceIndex_ goes from 4 to 5, equals kVoiceCount, and the sequence
  // stops with the button redrawn for the pointer's present place.
  if (voicePlaying_ && context_.voice && !context_.voice->IsPlaying(kVoiceChannel)) {
    if (++voiceIndex_ < kVoiceCount) {
      context_.voice->Play(kRecordedVoices[voiceIndex_], kVoiceChannel);
    } else {
      voicePlaying_ = false;
      voiceIndex_ = 0;
      DrawItem(kVoice, hover_.Current() == kVoice ? ItemState::kLit : ItemState::kNormal);
      Present();
    }
  }
  if (StepHover(
          hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItem(id, state); },
          [this](int32_t id) { DrawHelpLine(id); })) {
    Present();
  }
}

// Starts or stops the recordings, only while kVoiceEntry is shown. Stopping must clear
// voicePlaying_, or Update would take the silence for a finished recording and play the next. The
// index returns to 0 either way, so a restart begins with the first recording.
void CNoteBook::ToggleVoices() {
  if (shownEntry_ != kVoiceEntry || !context_.voice) return;
  if (voicePlaying_) {
    context_.voice->Stop(kVoiceChannel);
    voicePlaying_ = false;
  } else {
    voicePlaying_ = true;
    context_.voice->Play(kRecordedVoices[0], kVoiceChannel);
  }
  voiceIndex_ = 0;
  DrawItem(kVoice, ItemState::kLit);
  Present();
}

// --- Keys and the wheel ---------------------------------------------------------------------------

void CNoteBook::OnArrow(Arrow arrow) {
  if (const std::optional<int32_t> target = ArrowTarget(hover_.Current(), arrow, flagBase_ == kSharedFlagBase)) {
    MovePointerToArea(*target);
  }
  // Hover is stepped at once, so the highlight and the help line follow the moved pointer before
  // the wait for the key repeat.
  Update();
  WaitKeyRepeat(ScanCodeOf(arrow));
}

void CNoteBook::OnWheel(int32_t value) {
  // A positive wheel value moves towards the top. Overshooting is harmless because ScrollTo
  // clamps: from 4, one step up asks for -6 and ends at 0.
  if (scrollEnabled_ && value != 0) ScrollTo(scroll_ + (value > 0 ? -kScrollStep : kScrollStep), ItemState::kNormal);
  ISelect::OnWheel(value);
}

// Closes with the same result and close mode as the leave button, but without its sound and
// pressed image.
void CNoteBook::OnCancel() {
  result_ = CScriptValue(-1);
  running_ = 0;
  closeMode_ = 0;
  WaitCancelRelease();
}

// --- Scrolling ------------------------------------------------------------------------------------

void CNoteBook::ScrollTo(int32_t position, ItemState thumbState) {
  // The inner max keeps the upper bound from falling below 0, since std::clamp needs its bounds in
  // order. An unchanged position returns early and draws nothing.
  position = std::clamp(position, 0, std::max(pageBar_.Largest(), 0));
  if (position == scroll_) return;
  scroll_ = position;
  DrawPageView();
  DrawScrollBar(thumbState);
  Present();
}

// Runs a whole drag of the thumb, reached from both a decide and a mouse drag on the bar. Each
// position goes through ScrollTo with kPressed, so the thumb keeps its pressed look while it
// moves; afterwards it takes the state that fits the pointer.
void CNoteBook::DragBar() {
  if (!scrollEnabled_) return;
  DrawScrollBar(ItemState::kPressed);
  Present();
  pageBar_.Drag(*this, [this](int32_t position) { ScrollTo(position, ItemState::kPressed); });
  DrawScrollBar(hover_.Current() == kScrollBar ? ItemState::kLit : ItemState::kNormal);
  Present();
}

void CNoteBook::OnMouseDrag() {
  if (hover_.Current() == kScrollBar) DragBar();
}

// --- Decide ---------------------------------------------------------------------------------------

void CNoteBook::OnDecide() {
  const int32_t id = hover_.Current();
  if (!HitId::IsNone(id)) Decide(id);
  ISelect::OnDecide();
}

// Gives the sound and the pressed image before the action itself. The caller must draw the item
// again if the screen stays open, or it would go on looking pressed.
void CNoteBook::Press(int32_t id) {
  PlayDecideSound(kEffectChannel);
  DrawItem(id, ItemState::kPressed);
  Host().RedrawAtOnce();
}

void CNoteBook::Decide(int32_t id) {
  const HitId hit = HitId::Of(id);
  switch (hit.group) {
    case kRows:
      DecideRow(static_cast<int32_t>(hit.index));
      return;
    case kScroll:
      if (id == kScrollBar) {
        DragBar();
      } else if (id == kScrollUp && scrollEnabled_ && scroll_ > 0) {
        // The step may pass either end, as ScrollTo clamps it: with a largest scroll of 95, a step
        // down from 90 stops at 95.
        ScrollTo(scroll_ - kScrollStep, ItemState::kNormal);
      } else if (id == kScrollDown && scrollEnabled_ && scroll_ < pageBar_.Largest()) {
        ScrollTo(scroll_ + kScrollStep, ItemState::kNormal);
      }
      return;
    case kLeaveGroup:
      if (id != kLeave) return;
      Press(id);
      result_ = CScriptValue(-1);
      running_ = 0;
      closeMode_ = 0;
      return;
    case kListPageGroup:
      // List pages run from 0 to 2, so the arrow at either end does nothing, not even a sound.
      if ((id == kPreviousPage && listPage_ > 0) || (id == kNextPage && listPage_ < kListPages - 1)) {
        Press(id);
        DrawList(listPage_ + (id == kPreviousPage ? -1 : 1));
        DrawItem(id, ItemState::kLit);
        Present();
      }
      return;
    case kVoiceGroup:
      if (id == kVoice) ToggleVoices();
      return;
    case kUnlockGroup:
      if (id == kUnlockAll && IsOffered(id)) {
        Press(id);
        UnlockAll();
      }
      return;
    case kTabs:
      DecideTab(hit.index, [this] { PlayDecideSound(kEffectChannel); });
      return;
    default:
      return;
  }
}

void CNoteBook::DecideRow(int32_t row) {
  // A hit area beyond the list's rows, or a row past the last entry, is no entry.
  const std::optional<int32_t> entry = EntryOfRow(listPage_, row);
  // Ignores an empty row, the entry already shown and a locked entry.
  if (!entry || *entry == shownEntry_ || GetFlagByte(kEntryFlags[*entry]) == kLocked) return;
  PlayDecideSound(kEffectChannel);
  // Kept before ShowEntry changes the shown entry, because the old row must lose its shown look
  // too.
  const int32_t previous = shownEntry_;
  ShowEntry(*entry);
  // Only a row on the visible list page is redrawn: previous entry 17 is row 3 of page 1. The test
  // for >= 0 matters, since -1 / 14 is 0 in C++ and would pass for page 0.
  if (previous >= 0 && previous / kRowsPerPage == listPage_) DrawRow(previous % kRowsPerPage);
  DrawRow(row);
  Present();
}

// --- Unlock-all -----------------------------------------------------------------------------------

void CNoteBook::UnlockAll() {
  if (flagBase_ != kSharedFlagBase) return;
  // A box that cannot be made is no yes.
  if (AskExConfirmation(kUnlockQuestion, kUnlockQuestionDepth) != ConfirmAnswer::kYes) {
    // Press left the button in its pressed image, so any answer but yes has to restore it.
    DrawItem(kUnlockAll, hover_.Current() == kUnlockAll ? ItemState::kLit : ItemState::kNormal);
    Present();
    return;
  }
  flagBase_ = kSharedFlagBase;
  // Entries already unlocked become read, even those that were unread; locked ones become unread.
  // This must come before the stage steps below, which mark some entries unread again.
  for (int32_t flag : kEntryFlags) {
    SetFlagByte(flag, GetFlagByte(flag) != kLocked ? kRead : kUnread);
    SetFlagByte(flag + kSeenOutsideGameOffset, 1);
  }
  // A page that gains stages has new content to read.
  for (const notebook_stages::UnlockStep& step : notebook_stages::kUnlockSteps) {
    // Compared before any final value is written. With both in one loop, a step sharing its flag
    // with an earlier one would find the value already final and leave its entry unmarked.
    if (GetFlagByte(step.flag) != step.finalValue) SetFlagByte(step.entryFlagMarkedUnread, kUnread);
  }
  for (const notebook_stages::UnlockStep& step : notebook_stages::kUnlockSteps) {
    SetFlagByte(step.flag, static_cast<int8_t>(step.finalValue));
  }
  ChooseFlagBase();
  // Back to no entry shown: the picture, height, scroll and bar range are cleared together so that
  // none of them describes a page that is gone.
  shownEntry_ = -1;
  page_.reset();
  pageHeight_ = scroll_ = 0;
  pageBar_.SetLargest(0);
  scrollEnabled_ = false;
  // The last entry may have changed the background, so the usual one is drawn again before the
  // frame.
  DrawBackground(kBackgroundName);
  DrawFrame();
  hover_.Forget();
  unlockedAll_ = true;
  Present();
}
