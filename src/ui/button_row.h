// A row of buttons under one hit-id group (the system screens' tabs, the investigation screens'
// system buttons), each cut from a sheet in one of the item looks (ui/item_state.h; pressed is,
// for a tab, the screen that is open). The row's rule may hold a button in a look of its own: that
// look is drawn whatever look is asked for, and a button held off neither sounds nor acts when it
// is decided.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

#include "platform/geometry.h"
#include "ui/item_state.h"
#include "ui/sheet_cut.h"

class ILayer;
class ISelect;

class ButtonRow {
 public:
  struct Look {
    uint32_t group = 0;
    // One cut per button, its item the button's index; x and y on the button's target, the sheet
    // position from the row's sheet origin.
    std::span<const SheetCut> cuts;
    CutBlend blend = CutBlend::kCopy;
    // Translucent images laid over the target (kOver) need the place cleared first, or one
    // state would show through the next.
    bool clearFirst = false;
  };
  // rule(index): kNormal to draw the look asked for, or the look the button is held in.
  // target(index): the layer the button is drawn on (its own sprite, or the screen's button
  // layer); null draws nothing.
  ButtonRow(const Look& look, std::function<ItemState(uint32_t)> rule, std::function<ILayer*(uint32_t)> target);

  // Where the images of state 0 start in the sheet (each screen's sheet holds them elsewhere).
  void SetSheet(ILayer* sheet, platform::Point origin) {
    sheet_ = sheet;
    origin_ = origin;
  }
  ILayer* GetSheet() const { return sheet_; }

  // The button of a hit id of this row, or none.
  std::optional<uint32_t> IndexOf(int32_t id) const;
  const SheetCut* FindCut(uint32_t index) const;
  // The rule's look of the button, kNormal when it leaves the look to the caller.
  ItemState HeldState(uint32_t index) const { return rule_ ? rule_(index) : ItemState::kNormal; }
  bool IsUnavailable(uint32_t index) const { return HeldState(index) == ItemState::kOff; }

  // Draws the button in the state asked for, or in the state the rule holds it in. False for an
  // index the row has not.
  bool Draw(ISelect& screen, uint32_t index, ItemState state) const;
  // Every button in the state asked for (held ones in theirs).
  void DrawAll(ISelect& screen, ItemState state) const;

  // The decide on a button: false (nothing drawn, nothing played) when it is unavailable; else
  // sound(), the button drawn pressed (and a frame asked for), and a wait until the decide keys
  // are let go; true.
  bool Press(ISelect& screen, uint32_t index, const std::function<void()>& sound) const;

 private:
  Look look_;
  std::function<ItemState(uint32_t)> rule_;
  std::function<ILayer*(uint32_t)> target_;
  ILayer* sheet_ = nullptr;
  platform::Point origin_{};
};
