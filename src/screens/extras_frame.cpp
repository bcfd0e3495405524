/*
 * Holds the behaviour the extras screens share: arrow keys, wheel, decide, hover, section tabs and
 * the unlock-all question. Input acts on the item hover_ holds, and drawing goes through DrawItem
 * and DrawHelp. A section tab ends the screen by leaving a result and clearing running_.
 */
#include "screens/extras_frame.h"

#include "script/confirmation.h"

using namespace extras_frame;

ExtrasFrame::ExtrasFrame(const ScreenContext& context, omake_parts::Mode section)
    : IOmakeParts(context), section_(section) {}

// --- Input ----------------------------------------------------------------------------------------

void ExtrasFrame::OnArrow(Arrow arrow) {
  // Without a target the pointer stays, yet the update and the wait for the key's release still
  // take place.
  if (const std::optional<int32_t> target = ArrowTarget(arrow, hover_.Current())) MovePointerOnto(*target);
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}

void ExtrasFrame::MovePointerOnto(int32_t id) { MovePointerToArea(id); }

// A positive value pages back and a negative one forward; zero turns no page but still reaches the
// base class.
void ExtrasFrame::OnWheel(int32_t value) {
  if (value > 0) {
    PageBy(-1);
  } else if (value < 0) {
    PageBy(1);
  }
  ISelect::OnWheel(value);
}

void ExtrasFrame::OnDecide() {
  const int32_t id = hover_.Current();
  if (!HitId::IsNone(id)) Decide(id);
  WaitDecideRelease();
}

bool ExtrasFrame::TrackPointer() {
  return StepHover(
      hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItem(id, state); },
      [this](int32_t id) { DrawHelp(id); });
}

// Redraws at once so that the pressed look is on screen before the caller goes on to its work.
void ExtrasFrame::Press(int32_t id) {
  PlayDecideSound(omake_parts::kSoundChannel);
  DrawItem(id, ItemState::kPressed);
  Host().RedrawAtOnce();
}

// --- The section tabs -----------------------------------------------------------------------------

bool ExtrasFrame::IsSectionTab(int32_t id) {
  return !HitId::IsNone(id) && HitId::Of(id).group == kSectionTabGroup;
}

bool ExtrasFrame::IsSectionOpen(int32_t id) {
  return IsSectionTab(id) && IsModeAvailable(static_cast<int32_t>(HitId::Of(id).index));
}

std::string ExtrasFrame::SectionTabHelp(int32_t id) const {
  return omake_parts::SectionButtonHelp(section_, HitId::Of(id).index);
}

void ExtrasFrame::DecideSectionTab(int32_t id) {
  // Only the sections a screen has a tab for, whatever its area file says.
  const auto section = static_cast<int32_t>(HitId::Of(id).index);
  // The open section's own tab does nothing, and the bound is checked before the section's
  // availability is asked.
  if (section == section_ || section >= kSections || !IsSectionOpen(id)) return;
  Press(id);
  // The next section is to open at page 0. Both values and the result are set before running_ is
  // cleared, so they are in place when the screen ends.
  SetSystemValue(kOpeningPageValue, 0);
  SetSystemValue(kAskedSectionValue, section);
  result_ = CScriptValue(kResultToSection + section);
  running_ = 0;
}

// --- Unlock-all -----------------------------------------------------------------------------------

void ExtrasFrame::DecideUnlockAll(int32_t id, int32_t question, int32_t depth) {
  Press(id);
  // The button must be up before the question appears, so that the press that chose unlock-all is
  // over by then.
  WaitDecideRelease();
  DrawItem(id, ItemState::kNormal);
  // A box that could not be made is no yes: it has told the player so itself.
  if (AskExConfirmation(question, depth) != ConfirmAnswer::kYes) return;
  UnlockEverything();
}
