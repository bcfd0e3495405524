#include "game/investigation_map_select.h"

#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "ui/opening_auto_save.h"

using namespace map_select;
using investigation_frame::SystemButtonId;

namespace map_select {

std::optional<int32_t> RoomRowOf(ItemState state, bool marked) {
  switch (state) {
    case ItemState::kNormal:
      // A room at rest looks the same visited or not: the mark shows only as it lights.
      return kRowNormal;
    case ItemState::kLit:
      return marked ? kRowPointedMarked : kRowPointed;
    case ItemState::kPressed:
      return marked ? kRowPressedMarked : kRowPressed;
    default:
      return std::nullopt;
  }
}

std::optional<int32_t> RoomOf(int32_t id) {
  if (HitId::IsNone(id)) return std::nullopt;
  const HitId hit = HitId::Of(id);
  if (hit.group != investigation_frame::kChoiceGroup || hit.index >= static_cast<uint32_t>(kRooms)) {
    return std::nullopt;
  }
  return static_cast<int32_t>(hit.index);
}

std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) {
  constexpr int32_t kFirstRoom = 0;
  constexpr int32_t kLastRoom = kRooms - 1;
  constexpr int32_t kFirstSystemButton = SystemButtonId(investigation_frame::kConfiguration);

  if (const std::optional<int32_t> room = RoomOf(from)) {
    // The rooms stand in one row above the system row.
    switch (arrow) {
      case Arrow::kUp:
        return std::nullopt;
      case Arrow::kDown:
        return kFirstSystemButton;
      case Arrow::kLeft:
        return *room > kFirstRoom ? std::optional<int32_t>(*room - 1) : std::nullopt;
      case Arrow::kRight:
        return *room < kLastRoom ? std::optional<int32_t>(*room + 1) : std::nullopt;
    }
    return std::nullopt;
  }
  const HitId hit = HitId::Of(from);
  const bool onBack = from == kBackButton;
  const bool onSystemRow = !HitId::IsNone(from) && hit.group == investigation_frame::kSystemGroup &&
                           hit.index < investigation_frame::kSystemButtons;
  if (!onBack && !onSystemRow) return std::nullopt;
  switch (arrow) {
    case Arrow::kUp:
      return kFirstRoom;
    case Arrow::kDown:
      return std::nullopt;
    case Arrow::kLeft:
    case Arrow::kRight:
      // The row ends at the back button's place whether the scene offers it or not: without it
      // the pointer rests on nothing there, and the next key starts again from the first room.
      return CInvestigationFrame::AlongSystemRow(arrow, from, true);
  }
  return std::nullopt;
}

}  // namespace map_select

CMapSelect::CMapSelect(const ScreenContext& context) : CInvestigationFrame(context) {}

CMapSelect::~CMapSelect() {
  ScreenRenderLock lock(*this);
  plan_.reset();
}

int32_t CMapSelect::Create() {
  return CreateFrame(kFailureMessage, investigation_frame::kToolTipCanvas, [this] {
    LoadHitAreas(kAreaName, kKnownAreas);
    plan_.reset(LoadPictureSprite(kPlanSheetName, nullptr, ILayer::kTexture, CSprite::kNoPriority, nullptr, 0, 0));
    return plan_ != nullptr;
  });
}

CScriptValue CMapSelect::Run(int32_t backSwitch) {
  backSwitch_ = backSwitch;
  return DoModal();
}

void CMapSelect::Begin() {
  running_ = 1;
  hover_.Forget();
  Layout();
  PlayOpenAnimation();
  // Where the player cannot go back, the game as it stands before the move is saved. A screen
  // that makes no save has no guard of its own to put down: value 54 is left as it is.
  if (backSwitch_ == kBackSwitchSave) AutoSaveAsScreenOpens(*this);
}

void CMapSelect::Layout() {
  {
    ScreenRenderLock lock(*this);
    for (const SheetCut& cut : kPlanCuts) DrawSheetCut(*BaseLayer(), *plan_, cut, ColumnOf(ItemState::kNormal));
  }
  for (int32_t room = 0; room < kRooms; ++room) {
    const auto r = static_cast<size_t>(room);
    enabled_[r] = GetFlagByte(kFirstRoomFlag + room) != 0;
    marked_[r] = enabled_[r] && GetFlagByte(kFirstMarkFlag + room) != 0;
    if (enabled_[r]) {
      DrawOwnItem(room, ItemState::kNormal);
    } else {
      // A room that cannot be entered is part of the plan, greyed, not a button.
      ScreenRenderLock lock(*this);
      DrawSheetCut(*BaseLayer(), *plan_, RoomCut(room), kRowUnavailable);
    }
  }
  DrawBands();
  {
    ScreenRenderLock lock(*this);
    DrawSheetCut(*BaseLayer(), *Sheet(), kTitlePlate, ColumnOf(ItemState::kNormal));
  }
  DrawSystemRow();
  ShowToolTip(HitId::kNone);
  DrawOwnItem(kBackButton, ItemState::kNormal);
}

int32_t CMapSelect::HitTestCursor() {
  const int32_t id = CInvestigationFrame::HitTestCursor();
  // Where no way back is offered its place is empty: no tool-tip, nothing to decide.
  return id == kBackButton && !BackOffered() ? HitId::kNone : id;
}

void CMapSelect::DrawOwnItem(int32_t id, ItemState state) {
  ScreenRenderLock lock(*this);
  if (id == kBackButton) {
    if (BackOffered()) DrawSheetCut(*ButtonLayer(), *Sheet(), investigation_frame::kBackButtonCut, ColumnOf(state));
    return;
  }
  const std::optional<int32_t> room = RoomOf(id);
  if (!room || !enabled_[static_cast<size_t>(*room)]) return;
  const std::optional<int32_t> row = RoomRowOf(state, marked_[static_cast<size_t>(*room)]);
  if (row) DrawSheetCut(*ButtonLayer(), *plan_, RoomCut(*room), *row);
}

void CMapSelect::DecideOwnItem(int32_t id) {
  if (id == kBackButton) {
    if (!BackOffered()) return;
    PressItem(id);
    result_ = CScriptValue(investigation_frame::kBackResult);
    running_ = 0;
    return;
  }
  const std::optional<int32_t> room = RoomOf(id);
  if (!room || !enabled_[static_cast<size_t>(*room)]) return;  // no sound, nothing chosen
  PressItem(id);
  result_ = CScriptValue(*room + 1);
  running_ = 0;
}

void CMapSelect::OnCancel() {
  if (!BackOffered()) {
    CInvestigationFrame::OnCancel();
    return;
  }
  PlayCancelSound(investigation_frame::kSoundChannel);
  result_ = CScriptValue(investigation_frame::kBackResult);
  running_ = 0;
  WaitCancelRelease();
}

std::string CMapSelect::ToolTipOf(int32_t id) {
  if (id == kBackButton) return BackOffered() ? platform::Sjis(investigation_frame::kBackButtonTip) : std::string();
  if (HitId::Of(id).group == investigation_frame::kChoiceGroup) {
    const std::optional<int32_t> room = RoomOf(id);
    if (!room || !enabled_[static_cast<size_t>(*room)]) return std::string();
    return FindScreenText(kRoomTips, *room);
  }
  return CInvestigationFrame::ToolTipOf(id);
}

std::optional<int32_t> CMapSelect::ArrowTarget(Arrow arrow, int32_t from) {
  return map_select::ArrowTarget(arrow, from);
}
