// The investigation notebook's input: hover and the help line, the arrow keys, the decide on each
// item, scrolling the page, the recorded voices and unlock-all (the drawing is in notebook.cpp).
#include <algorithm>

#include "graphics/sprite_layer.h"
#include "screens/notebook.h"
#include "screens/notebook_layout.h"
#include "screens/notebook_stages.h"
#include "script/confirmation.h"
#include "ui/hit_id.h"

using namespace notebook;

namespace {

// The effect channel of the decide sound, as on the other system screens.
constexpr int32_t kEffectChannel = 4;

}  // namespace

// --- Hover and the voices -------------------------------------------------------------------------

void CNoteBook::Update() {
  // The recorded voices are chained here: once the channel falls silent, the next one starts, and
  // voicePlaying_ stays true throughout. After the last, the index returns to 0 and the button
  // takes the look the pointer calls for.
  if (voicePlaying_ && context_.voice && !context_.voice->IsPlaying(kVoiceChannel)) {
    if (++voiceIndex_ < kVoiceCount) {
      context_.voice->Play(kRecordedVoices[voiceIndex_], kVoiceChannel);
    } else {
      voicePlaying_ = false;
      voiceIndex_ = 0;
      DrawItem(kVoice, hover_.Current() == kVoice ? kHighlighted : kNormal);
      Present();
    }
  }
  const std::optional<HoverTracker::Change> change = hover_.Track(HitTestCursor());
  // Nothing is redrawn unless the pointer has moved to another item.
  if (!change) return;
  DrawItem(change->from, kNormal);
  DrawItem(change->to, kHighlighted);
  DrawHelpLine(change->to);
  Present();
}

// Works only while the voice entry is shown. Stopping doesn't keep the place: voiceIndex_ goes
// back to 0 and the next start begins with the first voice.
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
  DrawItem(kVoice, kHighlighted);
  Present();
}

// --- Keys and the wheel ---------------------------------------------------------------------------

void CNoteBook::OnArrow(Arrow arrow, uint32_t scanCode) {
  // Unlock-all can be reached by key only when the flags in use are the shared ones, the same
  // condition UnlockAll checks.
  if (const std::optional<int32_t> target = ArrowTarget(hover_.Current(), arrow, flagBase_ == kSharedFlagBase)) {
    MovePointerToArea(*target);
  }
  // Takes in the pointer's new place at once, so the highlight and help line change before the
  // wait for the key.
  Update();
  WaitKeyRepeat(scanCode);
}

void CNoteBook::OnWheel(int32_t value) {
  // A positive wheel value moves towards the top of the page, so it lowers the position.
  if (scrollEnabled_ && value != 0) ScrollTo(scroll_ + (value > 0 ? -kScrollStep : kScrollStep), kNormal);
  ISelect::OnWheel(value);
}

void CNoteBook::OnCancel() {
  result_ = CScriptValue(-1);
  running_ = 0;
  closeMode_ = 0;
  WaitCancelRelease();
}

// --- Scrolling ------------------------------------------------------------------------------------

void CNoteBook::ScrollTo(int32_t position, int32_t thumbState) {
  // std::clamp needs an upper bound no lower than the lower one, hence the inner max. With
  // largestScroll_ at 100, a position of 130 becomes 100.
  position = std::clamp(position, 0, std::max(largestScroll_, 0));
  // An unchanged position draws nothing, not even the thumb in thumbState; callers that need a new
  // thumb look must draw it themselves, as DragBar does.
  if (position == scroll_) return;
  scroll_ = position;
  DrawPageView();
  DrawScrollBar(thumbState);
  Present();
}

// Follows the pointer until the button is let go. The thumb is drawn pressed first because
// ScrollTo may find nothing to move, and follow runs once before the loop so that a plain press on
// the bar already jumps there.
void CNoteBook::DragBar() {
  if (!scrollEnabled_) return;
  const auto follow = [this] { ScrollTo(DragPosition(GetCursorPoint().y, largestScroll_), kPressed); };
  DrawScrollBar(kPressed);
  follow();
  Present();
  DragWhileHeld(follow);
  // After the drag the thumb goes back to the look that fits the item hover_ holds.
  DrawScrollBar(hover_.Current() == kScrollBar ? kHighlighted : kNormal);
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

void CNoteBook::Press(int32_t id) {
  PlayDecideSound(kEffectChannel);
  DrawItem(id, kPressed);
  Host().RedrawAtOnce();
}

// Sorts the decide by the hit id's group, then checks the exact id, since a group can hold several
// items or ids that name none. Buttons with nothing to do, such as scroll-up at position 0 or next
// page on the last page, make no sound.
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
        ScrollTo(scroll_ - kScrollStep, kNormal);
      } else if (id == kScrollDown && scrollEnabled_ && scroll_ < largestScroll_) {
        ScrollTo(scroll_ + kScrollStep, kNormal);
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
      if ((id == kPreviousPage && listPage_ > 0) || (id == kNextPage && listPage_ < kListPages - 1)) {
        Press(id);
        DrawList(listPage_ + (id == kPreviousPage ? -1 : 1));
        // Press left the button in its pressed look; the pointer is still on it, so it returns to
        // highlighted.
        DrawItem(id, kHighlighted);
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
      // The sound is handed over as a callback, leaving it to DecideTab whether and when it is
      // played.
      DecideTab(hit.index, [this] { PlayDecideSound(kEffectChannel); });
      return;
    default:
      return;
  }
}

void CNoteBook::DecideRow(int32_t row) {
  // A hit area beyond the list's rows, or a row past the last entry, is no entry.
  const std::optional<int32_t> entry = EntryOfRow(listPage_, row);
  // The empty check must come first, as the entry is then used as an index into kEntryFlags.
  // Choosing the entry already shown does nothing, so its page keeps its scroll position.
  if (!entry || *entry == shownEntry_ || GetFlagByte(kEntryFlags[*entry]) == kLocked) return;
  PlayDecideSound(kEffectChannel);
  // Kept from before ShowEntry, because the row that loses its mark has to be redrawn too.
  const int32_t previous = shownEntry_;
  ShowEntry(*entry);
  // The old entry is redrawn only if its row is on the list page in view. With ten rows a page,
  // for example, entry 23 would be row 3 of page 2. After UnlockAll previous is -1 and there is no
  // old row.
  if (previous >= 0 && previous / kRowsPerPage == listPage_) DrawRow(previous % kRowsPerPage);
  DrawRow(row);
  Present();
}

// --- Unlock-all -----------------------------------------------------------------------------------

void CNoteBook::UnlockAll() {
  if (flagBase_ != kSharedFlagBase) return;
  // A box that cannot be made is no yes.
  if (AskExConfirmation(kUnlockQuestion, kUnlockQuestionDepth) != ConfirmAnswer::kYes) {
    DrawItem(kUnlockAll, hover_.Current() == kUnlockAll ? kHighlighted : kNormal);
    Present();
    return;
  }
  flagBase_ = kSharedFlagBase;
  for (int32_t flag : kEntryFlags) {
    // Entries that were already open count as read, and those just unlocked as unread.
    SetFlagByte(flag, GetFlagByte(flag) != kLocked ? kRead : kUnread);
    SetFlagByte(flag + kSeenOutsideGameOffset, 1);
  }
  // A page that gains stages has new content to read.
  for (const notebook_stages::UnlockStep& step : notebook_stages::kUnlockSteps) {
    // Has to come after the loop above, which would otherwise set these marks back to read. It
    // also needs the stage flags as they were: the values are written in a pass of their own, so
    // that no step finds a flag already at its final value because an earlier step wrote it.
    if (GetFlagByte(step.flag) != step.finalValue) SetFlagByte(step.entryFlagMarkedUnread, kUnread);
  }
  for (const notebook_stages::UnlockStep& step : notebook_stages::kUnlockSteps) {
    SetFlagByte(step.flag, static_cast<int8_t>(step.finalValue));
  }
  ChooseFlagBase();
  // The page is emptied: with -1 no entry counts as shown, so DecideRow accepts any open row
  // again, and the scroll values go to zero with the page they belonged to.
  shownEntry_ = -1;
  page_.reset();
  pageHeight_ = largestScroll_ = scroll_ = 0;
  scrollEnabled_ = false;
  DrawBackground(kBackgroundName);
  DrawFrame();
  // The screen has been drawn afresh, so the hover starts again from no item.
  hover_.Forget();
  unlockedAll_ = true;
  Present();
}
