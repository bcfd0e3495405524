/*
 * Carries an extras screen through its input. The hover tracker holds the id under the pointer,
 * arrows and the wheel go on to the screen's virtual calls, and a decide goes to the shared items
 * first and to the screen only when none of them takes it. Drawing also goes through the screen's
 * DrawItem, so a press made here shows in the screen's own look. A run starts in BeginRun with
 * running_ at 1, and a shared item ends it by storing result_ and setting running_ to 0.
 */
#include "screens/extras/extras_frame.h"

#include "frame/exceptions.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/confirmation.h"

using namespace extras_frame;

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kWholePixels = 1;
// The document's layers: the background shown, and the copy it is restored from.
constexpr int32_t kBackgroundLayer = 0;
constexpr int32_t kBackgroundCopyLayer = 1;

}  // namespace

ExtrasFrame::ExtrasFrame(const ScreenContext& context, omake_parts::Mode section, int32_t unlockQuestion)
    : IOmakeParts(context), section_(section), unlockQuestion_(unlockQuestion) {}

// --- The run and the background -----------------------------------------------------------------

bool ExtrasFrame::BeginRun(const std::string& areaName, std::span<const HitAreaGroup> known) {
  ISelect::OnWheel(0);
  hover_.Forget();
  hitAreas_.Clear();
  running_ = 1;
  try {
    LoadHitAreas(areaName, known);
  } catch (const CString& missing) {
    Host().ShowScriptError(missing.GetText());
    // running_ is already 1 and stays so: a caller that passes over the false still has a running
    // screen.
    return false;
  }
  return true;
}

void ExtrasFrame::RestoreBackground(CSpriteLayer* sheet, const SheetCut& helpBar, CutBlend blend,
                                    std::optional<uint32_t> percent) {
  CSpriteLayer* background = FindSpriteLayer(kBackgroundLayer);
  CSpriteLayer* copy = FindSpriteLayer(kBackgroundCopyLayer);
  if (background && sheet) {
    ScreenRenderLock lock(*this);
    // The copy wipes the last help bar first; without it a blended bar would be laid over its own
    // earlier drawing.
    if (copy) background->Copy(0, 0, kScreenWidth, kScreenHeight, copy, 0, 0, kWholePixels);
    DrawSheetCut(*background, *sheet, helpBar, 0, blend);
  }
  ForgetHelpText();
  if (percent) DrawPercent(sheet, *percent);
}

void ExtrasFrame::ShowHelpLine(const std::string& text, ILayer* target, const platform::Rect& box) {
  if (target && DrawHelpText(platform::Sjis(text), target, box)) RequestFrame();
}

// --- Input ----------------------------------------------------------------------------------------

void ExtrasFrame::OnArrow(Arrow arrow) {
  // With no target the pointer stays put, but the update and the wait for the key still happen.
  if (const std::optional<int32_t> target = ArrowTarget(arrow, hover_.Current())) MovePointerOnto(*target);
  Update();
  WaitKeyRelease(ScanCodeOf(arrow));
}

void ExtrasFrame::MovePointerOnto(int32_t id) { MovePointerToArea(id); }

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
  // Decide gets only a real id from outside the shared groups; with nothing under the pointer only
  // the wait remains.
  if (!HitId::IsNone(id) && !DecideSharedItem(id)) Decide(id);
  WaitDecideRelease();
}

bool ExtrasFrame::DecideSharedItem(int32_t id) {
  switch (HitId::Of(id).group) {
    case kReturnGroup:
      Press(id);
      result_ = CScriptValue(kResultToTitle);
      running_ = 0;
      return true;
    case kUnlockGroup:
      DecideUnlockAll(id);
      return true;
    case kSectionTabGroup:
      DecideSectionTab(id);
      // True even for a closed tab: the group uses up the decide, so the screen's own Decide is
      // not asked about it.
      return true;
    default:
      return false;
  }
}

bool ExtrasFrame::TrackPointer() {
  return StepHover(
      hover_, HitTestCursor(), [this](int32_t id, ItemState state) { DrawItem(id, state); },
      [this](int32_t id) { DrawHelp(id); });
}

void ExtrasFrame::Press(int32_t id) {
  PlayDecideSound(omake_parts::kSoundChannel);
  DrawItem(id, ItemState::kPressed);
  Host().RedrawAtOnce();
}

// --- The section tabs -----------------------------------------------------------------------------

bool ExtrasFrame::IsSectionTab(int32_t id) { return !HitId::IsNone(id) && HitId::Of(id).group == kSectionTabGroup; }

bool ExtrasFrame::IsSectionOpen(int32_t id) {
  return IsSectionTab(id) && IsModeAvailable(static_cast<int32_t>(HitId::Of(id).index));
}

void ExtrasFrame::DecideSectionTab(int32_t id) {
  // Only the sections a screen has a tab for, whatever its area file says.
  const auto section = static_cast<int32_t>(HitId::Of(id).index);
  // The bound is checked before the section is asked about: with three sections, an index of 3
  // stops here.
  if (section == section_ || section >= kSections || !IsSectionOpen(id)) return;
  Press(id);
  SetSystemValue(kOpeningPageValue, 0);
  SetSystemValue(kAskedSectionValue, section);
  result_ = CScriptValue(kResultToSection + section);
  running_ = 0;
}

// --- Unlock-all -----------------------------------------------------------------------------------

void ExtrasFrame::DecideUnlockAll(int32_t id, int32_t depth) {
  Press(id);
  WaitDecideRelease();
  // Back at rest before the question opens, so the button does not stay pressed behind the box or
  // after a no.
  DrawItem(id, ItemState::kNormal);
  // A box that could not be made is no yes: it has told the player so itself.
  if (AskExConfirmation(unlockQuestion_, depth) != ConfirmAnswer::kYes) return;
  UnlockEverything();
}
