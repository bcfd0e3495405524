// The evidence: the pieces of evidence the player holds, as square pictures in five slots (three
// above, two below), each piece held while its flag byte is set. A decide on a piece presents it:
// the result is its kind + 1. The screen makes an auto save as it opens, so that a wrong piece
// presented can be taken back.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/investigation_frame.h"
#include "script/called_screens.h"

namespace item_select {

constexpr const char* kAreaName = "itemselect.area";
constexpr const char* kFailureMessage = "証拠品選択モードの作成に失敗しました。";
// The sheet of the evidence pictures: the slots' and the large ones the show-evidence command
// brings up.
constexpr const char* kEvidenceSheetName = "pursue_p.akb";

constexpr int32_t kKinds = 5;
constexpr int32_t kSlots = 5;
// What "itemselect.area" may hold: the slots and the system row (the screen has no further button).
constexpr HitAreaGroup kKnownAreas[] = {{investigation_frame::kChoiceGroup, kSlots},
                                        investigation_frame::kSystemRowAreas};
// The byte flag that makes each kind held, in kind order.
constexpr int32_t kKindFlags[kKinds] = {224, 231, 212, 213, 816};

// Each slot is a sprite of its own above the frame.
constexpr int32_t kEvidenceSize = 208;
constexpr uint32_t kEvidencePriority = 22;
// Slots 0-2 along the top row, 3 and 4 centred below them.
constexpr platform::Point SlotPlace(int32_t slot) {
  return slot < 3 ? platform::Point{266 + 270 * slot, 142} : platform::Point{403 + 270 * (slot - 3), 382};
}
// Kind k's picture in its slot's sprite: (208 k, 0) of the evidence sheet, a row of 208 per state.
constexpr SheetCut EvidenceCut(int32_t kind) {
  return {kind, 0, 0, kEvidenceSize, kEvidenceSize, kEvidenceSize * kind, 0, 0, kEvidenceSize};
}

// This screen's tool-tip canvas is larger than the other screens'.
constexpr platform::Point kToolTipCanvas = {616, 32};
constexpr SheetCut kTitlePlate = {0, 940, 29, 340, 80, 1221, 854, 0, 0};

// The pieces' names, their tool-tips, in kind order.
constexpr ScreenText kEvidenceNames[] = {
    {0, "鍵"}, {1, "手帳"}, {2, "懐中時計"}, {3, "手紙"}, {4, "写真"},
};
// The notebook button reads as the archive of the evidence here.
constexpr const char* kNotebookTip = "アーカイブを開きます";

using SlotKinds = investigation_frame::SlotKinds<kSlots>;

// Where an arrow leads from an id of the screen (a slot or the system row), or none.
std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from, const SlotKinds& slots);

}  // namespace item_select

class CItemSelect final : public CInvestigationFrame, public IItemSelect {
 public:
  explicit CItemSelect(const ScreenContext& context);
  ~CItemSelect() override;

  int32_t Create() override;

  void Begin() override;

  const item_select::SlotKinds& Slots() const { return slots_; }
  CSpriteLayer* EvidenceSprite(int32_t slot) const { return evidence_[static_cast<size_t>(slot)].get(); }

 protected:
  void DrawOwnItem(int32_t id, ItemState state) override;
  void DecideOwnItem(int32_t id) override;
  std::string ToolTipOf(int32_t id) override;
  std::vector<CSprite*> ChoiceSprites(bool holdingOnly) override;
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;

 private:
  void Layout();

  std::unique_ptr<CSpriteLayer> evidenceSheet_;
  std::array<std::unique_ptr<CSpriteLayer>, item_select::kSlots> evidence_;
  item_select::SlotKinds slots_{};
};
