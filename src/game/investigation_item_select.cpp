/*
 * Runs the evidence choice: flag bytes decide which kinds are held, the kinds are placed in slots,
 * and the slots drive drawing, arrows, tool-tips and the decision. Create makes the sheet and the
 * slot sprites that Begin draws into, so it has to succeed first. Begin reads the flags afresh
 * through Layout, and the handlers then work from slots_ until a decide stores the result and
 * clears running_. Ids carry a slot, while pictures, names and results go by the kind in it.
 */
#include "game/investigation_item_select.h"

#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "ui/opening_auto_save.h"

using namespace item_select;
using investigation_frame::SystemButtonId;

namespace item_select {

namespace {

constexpr int32_t kFirstSystemButton = SystemButtonId(investigation_frame::kConfiguration);

bool Holds(const SlotKinds& slots, int32_t slot) {
  return slot >= 0 && slot < kSlots && slots[static_cast<size_t>(slot)].has_value();
}

bool OnTopRow(int32_t slot) { return slot < 3; }

// Steps between held slots; none means that this layout offers no step that way.
std::optional<int32_t> FromSlot(Arrow arrow, int32_t slot, const SlotKinds& slots) {
  // An empty slot leads to the system row whichever way.
  if (!Holds(slots, slot)) return kFirstSystemButton;
  switch (arrow) {
    case Arrow::kUp:
      // From the bottom row, 3 leads to 1 and 4 to 2. If that slot is empty, no other top piece is
      // tried.
      if (!OnTopRow(slot) && Holds(slots, slot - 2)) return slot - 2;
      return std::nullopt;
    case Arrow::kDown: {
      if (!OnTopRow(slot)) return kFirstSystemButton;
      // The first slot leads to the left one below, the others to the one two places on.
      const int32_t below = slot == 0 ? 3 : slot + 2;
      // From slot 2 the place below is 4; with 4 empty the arrow goes to the system row even if 3
      // is held.
      return Holds(slots, below) ? below : kFirstSystemButton;
    }
    case Arrow::kLeft:
      // Slot 3 starts the bottom row: without its own test, 3 - 1 would lead left to slot 2 at the
      // far end of the top row.
      if (slot != 0 && slot != 3 && Holds(slots, slot - 1)) return slot - 1;
      return std::nullopt;
    case Arrow::kRight:
      if (slot != 2 && slot != 4 && Holds(slots, slot + 1)) return slot + 1;
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from, const SlotKinds& slots) {
  const HitId hit = HitId::Of(from);
  if (hit.group == investigation_frame::kChoiceGroup && hit.index < kSlots) {
    return FromSlot(arrow, static_cast<int32_t>(hit.index), slots);
  }
  const bool onSystemRow =
      hit.group == investigation_frame::kSystemGroup && hit.index < investigation_frame::kSystemButtons;
  // Other arrows on the system row give none here, which the member ArrowTarget hands on to the
  // frame.
  if (!onSystemRow || arrow != Arrow::kUp) return std::nullopt;
  // Up to the first piece held, the bottom row first.
  for (int32_t slot : {3, 4, 0, 1, 2}) {
    if (Holds(slots, slot)) return slot;
  }
  return std::nullopt;
}

}  // namespace item_select

CItemSelect::CItemSelect(const ScreenContext& context) : CInvestigationFrame(context) {}

CItemSelect::~CItemSelect() {
  // The sprites are reset in the body because the lock ends with it, before the members' own
  // destructors run.
  ScreenRenderLock lock(*this);
  for (auto& sprite : evidence_) sprite.reset();
  evidenceSheet_.reset();
}

int32_t CItemSelect::Create() {
  return CreateFrame(kFailureMessage, kToolTipCanvas, [this] {
    LoadHitAreas(kAreaName, kKnownAreas);
    evidenceSheet_.reset(
        LoadPictureSprite(kEvidenceSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    if (!evidenceSheet_) return false;
    for (int32_t slot = 0; slot < kSlots; ++slot) {
      const platform::Point at = SlotPlace(slot);
      auto& sprite = evidence_[static_cast<size_t>(slot)];
      sprite.reset(CreateSprite(at.x, at.y, kEvidenceSize, kEvidenceSize, kEvidencePriority, ILayer::kTexture));
      if (!sprite) return false;
    }
    return true;
  });
}

void CItemSelect::Begin() {
  running_ = 1;
  hover_.Forget();
  Layout();
  PlayOpenAnimation();
  AutoSaveAsScreenOpens(*this);
}

void CItemSelect::Layout() {
  // Indexed by kind, not by slot: held[2] follows flag byte 212.
  std::array<bool, kKinds> held{};
  for (int32_t kind = 0; kind < kKinds; ++kind) {
    held[static_cast<size_t>(kind)] = GetFlagByte(kKindFlags[kind]) != 0;
  }
  slots_ = investigation_frame::FillSlots(held);
  {
    ScreenRenderLock lock(*this);
    // Wipes what an earlier opening drew, since DrawOwnItem leaves an empty slot's sprite
    // untouched.
    for (auto& sprite : evidence_) sprite->FillRect(0, 0, kEvidenceSize, kEvidenceSize, 0, 1);
    DrawSheetCut(*BaseLayer(), *Sheet(), kTitlePlate, ColumnOf(ItemState::kNormal));
  }
  for (int32_t slot = 0; slot < kSlots; ++slot) DrawOwnItem(slot, ItemState::kNormal);
  DrawBands();
  DrawSystemRow();
  ShowToolTip(HitId::kNone);
}


void CItemSelect::DrawOwnItem(int32_t id, ItemState state) {
  const HitId hit = HitId::Of(id);
  if (hit.group != investigation_frame::kChoiceGroup || hit.index >= kSlots) return;
  const std::optional<int32_t> kind = slots_[hit.index];
  if (!kind) return;
  ScreenRenderLock lock(*this);
  // The slot picks the sprite and the kind picks the picture: kind 2 in slot 0 is cut from x = 416
  // into the first sprite.
  DrawSheetCut(*evidence_[hit.index], *evidenceSheet_, EvidenceCut(*kind), ColumnOf(state));
}

void CItemSelect::DecideOwnItem(int32_t id) {
  const HitId hit = HitId::Of(id);
  if (hit.group != investigation_frame::kChoiceGroup || hit.index >= kSlots) return;
  const std::optional<int32_t> kind = slots_[hit.index];
  if (!kind) return;  // an empty slot: no sound, nothing presented
  PressItem(id);
  // Kind 2 gives 3 whichever slot it stands in.
  result_ = CScriptValue(*kind + 1);
  running_ = 0;
}

std::string CItemSelect::ToolTipOf(int32_t id) {
  if (id == SystemButtonId(investigation_frame::kNotebook)) return platform::Sjis(kNotebookTip);
  const HitId hit = HitId::Of(id);
  if (hit.group == investigation_frame::kChoiceGroup) {
    // The index is tested first because slots_ is read with it unchecked.
    if (hit.index >= kSlots || !slots_[hit.index]) return std::string();
    return FindScreenText(kEvidenceNames, *slots_[hit.index]);
  }
  return CInvestigationFrame::ToolTipOf(id);
}

std::vector<CSprite*> CItemSelect::ChoiceSprites(bool holdingOnly) {
  return investigation_frame::SlotSprites(evidence_, slots_, holdingOnly);
}

std::optional<int32_t> CItemSelect::ArrowTarget(Arrow arrow, int32_t from) {
  // The slots' own steps come first; the frame is asked only when they give none.
  if (std::optional<int32_t> target = item_select::ArrowTarget(arrow, from, slots_)) return target;
  return CInvestigationFrame::ArrowTarget(arrow, from);
}
