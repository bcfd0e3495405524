/*
 * Runs the screen on which the player picks one of up to four actions or a skip. Begin turns flag
 * bytes into the two facts the rest relies on, the action held by each slot and whether the skip
 * is offered, and Layout draws from them. Hit testing, drawing, tool-tips, arrow keys and
 * decisions consult that same state, so an empty slot or a withdrawn skip can be neither seen nor
 * chosen. A decision stores result_ and clears running_, and whatever is not a slot or the skip is
 * left to CInvestigationFrame.
 */
#include "game/investigation_act_select.h"

#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/confirmation.h"
#include "script/screen_registry.h"

using namespace act_select;
using investigation_frame::SystemButtonId;

namespace act_select {

namespace {

// The range is checked before the array is read, so a caller may ask about a neighbour that does
// not exist.
bool Holds(const SlotActions& slots, int32_t slot) {
  return slot >= 0 && slot < kSlots && slots[static_cast<size_t>(slot)].has_value();
}

constexpr int32_t kFirstSystemButton = SystemButtonId(investigation_frame::kConfiguration);

// Slots form a two by two grid: slot / 2 is the row and slot % 2 the column. From slot 3, Up leads
// to 1 and Left to 2, if those hold an action. No value means the pointer stays.
std::optional<int32_t> FromSlot(Arrow arrow, int32_t slot, const SlotActions& slots) {
  // An empty slot leads to the system row whichever way.
  if (!Holds(slots, slot)) return kFirstSystemButton;
  const bool bottom = slot >= 2;
  const bool right = slot % 2 == 1;
  switch (arrow) {
    case Arrow::kUp:
      if (bottom && Holds(slots, slot - 2)) return slot - 2;
      return std::nullopt;
    case Arrow::kDown:
      // With actions in slots 0, 1 and 2 only, Down from 0 leads to 2, but Down from 1 finds slot
      // 3 empty and goes to the system row.
      if (bottom || !Holds(slots, slot + 2)) return kFirstSystemButton;
      return slot + 2;
    case Arrow::kLeft:
      if (right && Holds(slots, slot - 1)) return slot - 1;
      return std::nullopt;
    case Arrow::kRight:
      if (!right && Holds(slots, slot + 1)) return slot + 1;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from, const SlotActions& slots,
                                   bool skipOffered) {
  const HitId hit = HitId::Of(from);
  if (hit.group == investigation_frame::kChoiceGroup && hit.index < kSlots) {
    return FromSlot(arrow, static_cast<int32_t>(hit.index), slots);
  }
  // The skip button is treated as part of the system row: Up and Down act alike from either, and
  // Left and Right run along the row.
  const bool onSkip = from == kSkipButton;
  const bool onSystemRow =
      hit.group == investigation_frame::kSystemGroup && hit.index < investigation_frame::kSystemButtons;
  if (!onSkip && !onSystemRow) return std::nullopt;
  switch (arrow) {
    case Arrow::kUp:
      // Up to the first action held, the bottom row first.
      for (int32_t slot : {2, 3, 0, 1}) {
        // With two actions, in slots 0 and 1, the empty slots 2 and 3 are passed over and the
        // answer is 0.
        if (Holds(slots, slot)) return slot;
      }
      return std::nullopt;
    case Arrow::kDown:
      return std::nullopt;
    case Arrow::kLeft:
    case Arrow::kRight:
      return CInvestigationFrame::AlongSystemRow(arrow, from, skipOffered);
  }
  return std::nullopt;
}

}  // namespace act_select

CActSelect::CActSelect(const ScreenContext& context) : CInvestigationFrame(context) {}

CActSelect::~CActSelect() {
  // The sprites are released here and not left to the member destructors, which run after this
  // body has ended and the lock is gone.
  ScreenRenderLock lock(*this);
  for (auto& sprite : actionSprites_) sprite.reset();
}

int32_t CActSelect::Create() {
  return CreateFrame(kFailureMessage, investigation_frame::kToolTipCanvas, [this] {
    LoadHitAreas(kAreaName, kKnownAreas);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      // Slot 3, for example, lies at x = 201 + 498 = 699 and y = 211 + 180 = 391.
      const platform::Point at = SlotPlace(slot);
      auto& sprite = actionSprites_[static_cast<size_t>(slot)];
      sprite.reset(CreateSprite(at.x, at.y, kActionWidth, kActionHeight, kActionPriority, ILayer::kTexture));
      if (!sprite) return false;
    }
    return true;
  });
}

CScriptValue CActSelect::Run(int32_t skipSwitch) {
  // Stored before DoModal, because Begin works out from it whether the skip is offered.
  skipSwitch_ = skipSwitch;
  return DoModal();
}

void CActSelect::Begin() {
  running_ = 1;
  hover_.Forget();
  // The command offers the skip; the story withdraws it while byte 3007 is set.
  skipOffered_ = skipSwitch_ != 0 && GetFlagByte(kSkipWithdrawnFlag) == 0;
  // Layout draws the skip button by skipOffered_, so it has to follow the line that sets it.
  Layout();
  PlayOpenAnimation();
}

void CActSelect::Layout() {
  std::array<bool, kActions> offered{};
  for (int32_t action = 0; action < kActions; ++action) {
    offered[static_cast<size_t>(action)] = GetFlagByte(kFirstActionFlag + action) != 0;
  }
  // The slots close up over actions not offered. With only bytes 0 and 2 set, slot 0 holds action
  // 0, slot 1 holds action 2, and slots 2 and 3 are empty.
  slots_ = FillSlots(offered);
  {
    ScreenRenderLock lock(*this);
    // DrawOwnItem draws nothing for an empty slot, so without this clearing a slot would keep its
    // image from an earlier run.
    for (auto& sprite : actionSprites_) sprite->FillRect(0, 0, kActionWidth, kActionHeight, 0, 1);
    DrawSheetCut(*BaseLayer(), *Sheet(), kTitlePlate, ColumnOf(ItemState::kNormal));
  }
  // A slot's number is also its item id, here and in the arrow moves and PressItem.
  for (int32_t slot = 0; slot < kSlots; ++slot) DrawOwnItem(slot, ItemState::kNormal);
  DrawBands();
  DrawSystemRow();
  DrawOwnItem(kSkipButton, ItemState::kNormal);
  ShowToolTip(HitId::kNone);
}

int32_t CActSelect::HitTestCursor() {
  const int32_t id = CInvestigationFrame::HitTestCursor();
  // Where no skip is offered its place is empty: no tool-tip, nothing to decide.
  return id == kSkipButton && !skipOffered_ ? HitId::kNone : id;
}

void CActSelect::DrawOwnItem(int32_t id, ItemState state) {
  ScreenRenderLock lock(*this);
  if (id == kSkipButton) {
    if (skipOffered_) DrawSheetCut(*ButtonLayer(), *Sheet(), kSkipCut, ColumnOf(state));
    return;
  }
  const HitId hit = HitId::Of(id);
  if (hit.group != investigation_frame::kChoiceGroup || hit.index >= kSlots) return;
  const std::optional<int32_t> action = slots_[hit.index];
  if (!action) return;
  // The sprite goes by slot but the image by action: action 2 in slot 1 is cut from x = 380 * 2 =
  // 760 of the sheet and drawn in sprite 1.
  DrawSheetCut(*actionSprites_[hit.index], *Sheet(), ActionCut(*action), ColumnOf(state));
}

void CActSelect::DecideOwnItem(int32_t id) {
  if (id == kSkipButton) {
    if (skipOffered_) DecideSkip();
    return;
  }
  const HitId hit = HitId::Of(id);
  if (hit.group == investigation_frame::kChoiceGroup && hit.index < kSlots)
    DecideAction(static_cast<int32_t>(hit.index));
}

void CActSelect::DecideAction(int32_t slot) {
  const std::optional<int32_t> action = slots_[static_cast<size_t>(slot)];
  if (!action) return;  // an empty slot: no sound, nothing chosen
  PressItem(slot);
  // The result names the action, not the slot: action 2 gives 3 wherever it stands.
  result_ = CScriptValue(*action + 1);
  running_ = 0;
}

void CActSelect::DecideSkip() {
  PressItem(kSkipButton);
  if (GetFlagByte(kSkipTutorialSeenFlag) == 0) {
    // Set before the tutorial is made, so one that cannot be created is not tried again at the
    // next skip.
    SetFlagByte(kSkipTutorialSeenFlag, 1);
    // How the skip works is shown once; what the tutorial returns is not used. The overlay lies
    // under the screen's layers, which would hide most of it: the screen stands aside meanwhile.
    if (std::unique_ptr<ITutorial> tutorial = MakeScreen<ScreenId::kTutorial>()) {
      if (tutorial->CreateParts() != 0) {
        Hide();
        tutorial->DoModal();
        Show();
      }
    }
  }
  // A box that cannot be made is no yes: the screen stays open.
  if (AskExConfirmation(kSkipQuestion, kSkipQuestionDepth) != ConfirmAnswer::kYes) return;
  // 100 lies outside the actions' results of 1 to 4, so the script can tell a skip from an action.
  result_ = CScriptValue(kSkipResult);
  running_ = 0;
}

std::string CActSelect::ToolTipOf(int32_t id) {
  if (id == kSkipButton) return skipOffered_ ? platform::Sjis(kSkipTip) : std::string();
  const HitId hit = HitId::Of(id);
  if (hit.group == investigation_frame::kChoiceGroup) {
    // The index is checked first, as slots_ has only kSlots entries; an empty slot gives an empty
    // text.
    if (hit.index >= kSlots || !slots_[hit.index]) return std::string();
    return FindScreenText(kActionTips, *slots_[hit.index]);
  }
  return CInvestigationFrame::ToolTipOf(id);
}

std::vector<CSprite*> CActSelect::ChoiceSprites(bool holdingOnly) {
  return investigation_frame::SlotSprites(actionSprites_, slots_, holdingOnly);
}

std::optional<int32_t> CActSelect::ArrowTarget(Arrow arrow, int32_t from) {
  // The qualification is needed: inside the class the plain name finds this member, which hides
  // the free function.
  return act_select::ArrowTarget(arrow, from, slots_, skipOffered_);
}
