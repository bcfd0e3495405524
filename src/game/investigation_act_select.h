// The hub of an investigation scene: up to four large actions (investigate the room, talk to
// someone, move elsewhere, present evidence), each offered while its flag byte is set, a skip
// button where the scene offers one, and the frame's system row.
//
// The actions available fill the slots in their own order, top row first; the result is the
// action's number (1 investigate, 2 talk, 3 move, 4 present evidence), or 100 for a skip the
// player confirmed.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/investigation_frame.h"
#include "script/called_screens.h"

namespace act_select {

constexpr const char* kAreaName = "actselect.area";
constexpr const char* kFailureMessage = "行動選択モードの作成に失敗しました。";

enum Action : int32_t { kInvestigate = 0, kTalk = 1, kMove = 2, kPresent = 3 };
constexpr int32_t kActions = 4;
constexpr int32_t kSlots = 4;
// What "actselect.area" may hold: the slots, the skip button and the system row.
constexpr HitAreaGroup kKnownAreas[] = {{investigation_frame::kChoiceGroup, kSlots},
                                        investigation_frame::kExtraButtonAreas,
                                        investigation_frame::kSystemRowAreas};

// Each slot is a sprite of its own above the frame.
constexpr int32_t kActionWidth = 380;
constexpr int32_t kActionHeight = 134;
constexpr uint32_t kActionPriority = 22;
// Slot s: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
constexpr platform::Point SlotPlace(int32_t slot) { return {201 + 498 * (slot % 2), 211 + 180 * (slot / 2)}; }
// Action k's image in its slot's sprite: (380 k, 152) of the sheet, a row of 134 per state.
constexpr SheetCut ActionCut(int32_t action) {
  return {action, 0, 0, kActionWidth, kActionHeight, kActionWidth * action, 152, 0, kActionHeight};
}

constexpr int32_t kSkipButton = investigation_frame::kExtraButton;
constexpr SheetCut kSkipCut = {kSkipButton, 1197, 679, 52, 38, 1093, 0, 0, 38};
constexpr SheetCut kTitlePlate = investigation_frame::TitlePlateCut(754);

// The byte flags: action k is offered while byte k is set; byte 3007 set withdraws the skip the
// command offers; byte 3008 records that the skip's tutorial has been seen.
constexpr int32_t kFirstActionFlag = 0;
constexpr int32_t kSkipWithdrawnFlag = 3007;
constexpr int32_t kSkipTutorialSeenFlag = 3008;

// The skip's confirmation box: kind and depth.
constexpr int32_t kSkipQuestion = 5;
constexpr int32_t kSkipQuestionDepth = 23;

constexpr int32_t kSkipResult = 100;

constexpr ScreenText kActionTips[] = {
    {kInvestigate, "部屋の中を調べる"},
    {kTalk, "人物と会話する"},
    {kMove, "他の場所へ移動する"},
    {kPresent, "証拠品をつきつける"},
};
constexpr const char* kSkipTip = "行動選択をスキップします";

// The slots as the flag bytes fill them: the action each shows, none for an empty one.
using SlotActions = investigation_frame::SlotKinds<kSlots>;
inline SlotActions FillSlots(const std::array<bool, kActions>& offered) {
  return investigation_frame::FillSlots(offered);
}

// Where an arrow leads from an id of the screen (a slot, the skip, the system row), or none.
std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from, const SlotActions& slots,
                                   bool skipOffered);

}  // namespace act_select

class CActSelect final : public CInvestigationFrame, public IActSelect {
 public:
  explicit CActSelect(const ScreenContext& context);
  ~CActSelect() override;

  int32_t Create() override;
  // The argument offers the skip button.
  CScriptValue Run(int32_t skipSwitch) override;

  void Begin() override;
  int32_t HitTestCursor() override;

  const act_select::SlotActions& Slots() const { return slots_; }
  bool SkipOffered() const { return skipOffered_; }
  CSpriteLayer* ActionSprite(int32_t slot) const { return actionSprites_[static_cast<size_t>(slot)].get(); }

 protected:
  void DrawOwnItem(int32_t id, ItemState state) override;
  void DecideOwnItem(int32_t id) override;
  std::string ToolTipOf(int32_t id) override;
  std::vector<CSprite*> ChoiceSprites(bool holdingOnly) override;
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;
  bool OffersExtraButton() override { return skipOffered_; }

 private:
  void Layout();
  void DecideAction(int32_t slot);
  void DecideSkip();

  std::array<std::unique_ptr<CSpriteLayer>, act_select::kSlots> actionSprites_;
  act_select::SlotActions slots_{};
  int32_t skipSwitch_ = 0;
  bool skipOffered_ = false;
};
