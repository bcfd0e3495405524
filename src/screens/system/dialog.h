// The game's yes/no confirmation boxes. CDialog asks before saves, loads, deletions, quitting and
// returns to the title; each of its kinds can be switched off by the player (the settings'
// dialog switches), in the settings or with the do-not-ask mark in the box, and a switched-off
// kind answers yes without showing anything. CDialogEx asks in the extras and investigation screens:
// a header line over its message, no switch and no mark.
//
// Both are made on their caller's stack, built for one kind at a depth (the box lies over the
// screen at that priority), run with DoModal and destroyed: the result is 0 yes, 1 no, -1
// cancelled. Every picture is cut from "dialog_p.akb"; the hit areas come from "dialog.area".
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/geometry.h"
#include "script/game_parts.h"
#include "ui/arrow_keys.h"
#include "ui/hover.h"
#include "ui/item_state.h"
#include "ui/select.h"
#include "ui/sheet_cut.h"

class CSpriteLayer;

namespace dialog_box {

constexpr const char* kSheetName = "dialog_p.akb";
constexpr const char* kAreaName = "dialog.area";
// Yes and no, and the mark.
constexpr HitAreaGroup kKnownAreas[] = {{0, 2}, {1, 1}};

// The box's frame on the screen and in the sheet (at the sheet's origin).
constexpr int32_t kFrameX = 338;
constexpr int32_t kFrameY = 115;
constexpr int32_t kFrameWidth = 605;
constexpr int32_t kFrameHeight = 276;

// The items in their looks: the yes and no buttons (at rest, lit, pressed) and the mark (the
// same, and ticked in the fourth column).
constexpr ItemState kTicked = ItemState::kOff;
extern const SheetCut kItemCuts[3];

// The message picture of each CDialog kind: pictures 0-4 in the sheet's first column, 5-9 in the
// second.
constexpr int32_t kDialogKinds = 17;
int32_t MessagePicture(int32_t kind);
// The sheet origin of message picture i (440 by 40).
SheetCut MessageCut(int32_t picture);
// The CDialogEx header (380 by 29) and the message of its kind (380 by 51).
SheetCut ExHeaderCut();
SheetCut ExMessageCut(int32_t kind);
constexpr int32_t kExKinds = 6;

constexpr uint32_t kShade = 0x7F000000;  // black at half alpha under the box

}  // namespace dialog_box

// What the boxes of "dialog_p.akb" share (the two confirmations and the save note box): the build
// of the layer and the sheet, the show animation, the highlight, the arrow keys, the items'
// drawing over the frame and the cancel.
class CDialogBox : public ISelect {
 public:
  explicit CDialogBox(const ScreenContext& context);
  ~CDialogBox() override;

  void Begin() override;
  void End() override;
  void Update() override;
  void OnCancel() override;
  void OnArrow(Arrow arrow) override;

  CSpriteLayer* GetLayer() const { return layer_.get(); }
  // The item under the pointer (dialog_arrows::kNothing for none).
  int32_t Highlighted() const { return hover_.Current(); }

 protected:
  // Loads the sheet, makes the layer at the depth, draws the box (DrawBox) and reads the hit
  // areas: 1, or -1 when something could not be made or loaded.
  int32_t Build(int32_t kind, int32_t depth);
  virtual void DrawBox() = 0;
  virtual bool HasMark() const = 0;
  // The box's items and hit areas, and where its frame lies in the sheet (drawn at kFrameX,
  // kFrameY): the confirmations' unless a box says otherwise.
  virtual std::span<const SheetCut> ItemCuts() const;
  virtual const char* AreaName() const { return dialog_box::kAreaName; }
  // The ids its hit-area file may hold.
  virtual std::span<const HitAreaGroup> KnownAreas() const { return dialog_box::kKnownAreas; }
  virtual platform::Point FrameInSheet() const { return {0, 0}; }
  // Where the arrow keys move the pointer from the highlighted item: the confirmations' table
  // unless a box says otherwise.
  virtual std::span<const ArrowMoves> ArrowTable() const;
  // The sprites the box fades in when it shows.
  virtual std::vector<CSpriteLayer*> ShownLayers() const { return {layer_.get()}; }
  // The item in the state over its place on the frame; the mark shows ticked while its kind is
  // switched off.
  virtual void DrawItem(int32_t item, ItemState state);
  // The yes and no buttons' part of the decide; false for any other item.
  bool DecideButton();
  // The do-not-ask mark's part: its kind's switch turned over; false for any other item.
  bool DecideMark();
  void Show() override;

  HoverTracker hover_;
  uint32_t kind_ = 0;
  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> layer_;
};

class CDialog final : public CDialogBox, public IConfirmDialog {
 public:
  explicit CDialog(const ScreenContext& context);
  // 1 built, 0 switched off (nothing shown), -1 failure.
  int32_t Create(int32_t kind, int32_t depth) override;
  void OnDecide() override;

 protected:
  void DrawBox() override;
  bool HasMark() const override { return true; }
  void DrawItem(int32_t item, ItemState state) override;
};

class CDialogEx final : public CDialogBox, public IConfirmDialog {
 public:
  explicit CDialogEx(const ScreenContext& context);
  // 1 built, -1 failure.
  int32_t Create(int32_t kind, int32_t depth) override;
  void OnDecide() override;

 protected:
  void DrawBox() override;
  bool HasMark() const override { return false; }
  void DrawItem(int32_t item, ItemState state) override;
};
