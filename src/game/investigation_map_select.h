// The rooms of a floor plan: six rooms, each entered while its flag byte is set and drawn greyed
// into the plan otherwise; a room already visited carries a mark that shows in its lit pictures.
// Where the scene lets the player go back (the back switch), a back button and a right click go
// back to the action choice; otherwise the right click follows the player's rule, and the screen
// saves the game as it opens, so that a wrong move can be taken back.
//
// The result is the room entered + 1, or 100 to go back.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "game/investigation_frame.h"
#include "script/called_screens.h"

class CSpriteLayer;

namespace map_select {

constexpr const char* kAreaName = "mapselect.area";
constexpr const char* kFailureMessage = "行動選択モードの作成に失敗しました。";
// The floor plan and the rooms' pictures, a sheet of their own.
constexpr const char* kPlanSheetName = "move01_p.akb";

constexpr int32_t kRooms = 6;
constexpr int32_t kRoomWidth = 166;
constexpr int32_t kRoomHeight = 298;
// Room r on the screen: three rooms on each side of the plan's middle.
constexpr platform::Point kRoomPlaces[kRooms] = {{131, 259}, {301, 259}, {471, 259},
                                                 {689, 259}, {859, 259}, {1029, 259}};
constexpr platform::Point RoomPlace(int32_t room) { return kRoomPlaces[room]; }

// The rows of a room's column on the plan sheet. A marked room lights with the rows of its mark.
enum RoomRow : int32_t {
  kRowNormal = 0,
  kRowPointedMarked = 1,
  kRowPressedMarked = 2,
  kRowUnavailable = 3,
  kRowPointed = 4,
  kRowPressed = 5,
};
// The row a room is drawn from at rest, lit or pressed; none for the look of an item that is off.
std::optional<int32_t> RoomRowOf(ItemState state, bool marked);
// Room r's picture: the column at x = 166 r of the plan sheet, a row of 298 per sheet row.
constexpr SheetCut RoomCut(int32_t room) {
  return {room, RoomPlace(room).x, RoomPlace(room).y, kRoomWidth, kRoomHeight, kRoomWidth * room, 0, 0, kRoomHeight};
}

// The plan's two halves, from the plan sheet onto the base layer.
constexpr SheetCut kPlanCuts[] = {
    {0, 50, 156, 604, 421, 0, 554, 0, 0},
    {1, 672, 156, 539, 421, 604, 554, 0, 0},
};
constexpr SheetCut kTitlePlate = investigation_frame::TitlePlateCut(554);

constexpr int32_t kBackButton = investigation_frame::kExtraButton;
// The back switches: the way back offered, or the save made as the screen opens.
constexpr int32_t kBackSwitchOffered = 1;
constexpr int32_t kBackSwitchSave = 0;
// What "mapselect.area" may hold: the rooms, the back button and the system row.
constexpr HitAreaGroup kKnownAreas[] = {{investigation_frame::kChoiceGroup, kRooms},
                                        investigation_frame::kExtraButtonAreas,
                                        investigation_frame::kSystemRowAreas};

// The byte flags: room r can be entered while byte r is set, and has been visited while byte
// 810 + r is.
constexpr int32_t kFirstRoomFlag = 0;
constexpr int32_t kFirstMarkFlag = 810;

// The room's move, named after the room the plan shows.
constexpr ScreenText kRoomTips[] = {
    {0, "書斎へ移動する"}, {1, "居間へ移動する"}, {2, "台所へ移動する"},
    {3, "寝室へ移動する"}, {4, "玄関へ移動する"}, {5, "庭へ移動する"},
};

// The room an id names, or none for any other id (a room past the plan's six among them).
std::optional<int32_t> RoomOf(int32_t id);

// Where an arrow leads from an id of the screen (a room, the back button, the system row), or none.
std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from);

}  // namespace map_select

class CMapSelect final : public CInvestigationFrame, public IMapSelect {
 public:
  explicit CMapSelect(const ScreenContext& context);
  ~CMapSelect() override;

  int32_t Create() override;
  // The argument offers the back button (1) or makes the screen save as it opens (0).
  CScriptValue Run(int32_t backSwitch) override;

  void Begin() override;
  int32_t HitTestCursor() override;
  // With the back button offered the right click goes back; else the frame's right click.
  void OnCancel() override;

  bool RoomEnabled(int32_t room) const { return enabled_[static_cast<size_t>(room)]; }
  bool RoomMarked(int32_t room) const { return marked_[static_cast<size_t>(room)]; }
  // Only a switch of 1 offers the way back; 0 saves as the screen opens; any other value does
  // neither.
  bool BackOffered() const { return backSwitch_ == map_select::kBackSwitchOffered; }

 protected:
  void DrawOwnItem(int32_t id, ItemState state) override;
  void DecideOwnItem(int32_t id) override;
  std::string ToolTipOf(int32_t id) override;
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;

 private:
  void Layout();

  std::unique_ptr<CSpriteLayer> plan_;
  int32_t backSwitch_ = 0;
  std::array<bool, map_select::kRooms> enabled_{};
  std::array<bool, map_select::kRooms> marked_{};
};
