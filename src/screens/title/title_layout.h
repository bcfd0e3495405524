// The title screen's layout and timing: the menu items (six of the main menu; the extras menu's, an
// item for each extras section, the notebook page and back; all along the bottom of the screen),
// where each is cut from the item sheet and when it is available; the bounce by which items jump into place and fall
// away; and the choice of the next picture of the slide show.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "script/extras_sections.h"
#include "script/script_flags.h"
#include "ui/hit_id.h"
#include "ui/item_state.h"
#include "ui/sheet_cut.h"

namespace title {

// Hit groups of "title.area" (the main menu) and "title2.area" (the extras menu).
enum Menu : uint32_t { kMainMenu = 0, kExtrasMenu = 1 };
constexpr const char* kMainAreaName = "title.area";
constexpr const char* kExtrasAreaName = "title2.area";
constexpr const char* kSlideSheetName = "titlea_p.akb";
constexpr int32_t kItemSheetLayer = 5;  // the screen layer that holds the item sheet
constexpr int32_t kScreenLayer = 0;     // the slide show blends its pictures into it

// The main menu's items.
enum MainItem : uint32_t { kNewGame = 0, kContinue = 1, kLoad = 2, kSettings = 3, kExtras = 4, kQuit = 5 };
constexpr int32_t kMainItemCount = kQuit + 1;
// The extras menu's items: a section's each, by its mode (its result is 257 + the mode, the item's
// hit id + 1), then the notebook page and back.
constexpr uint32_t kNotebookItem = extras_sections::kCount;
constexpr uint32_t kBackItem = kNotebookItem + 1;
constexpr int32_t kExtrasItemCount = kBackItem + 1;
constexpr int32_t kItemCount = kMainItemCount + kExtrasItemCount;
constexpr int32_t ItemsIn(uint32_t menu) { return menu == kExtrasMenu ? kExtrasItemCount : kMainItemCount; }
// Each menu's file holds its own menu's items.
constexpr HitAreaGroup kMainAreas[] = {{kMainMenu, kMainItemCount}};
constexpr HitAreaGroup kExtrasAreas[] = {{kExtrasMenu, kExtrasItemCount}};
constexpr int32_t kItemHeight = 62;
constexpr int32_t kExtrasSheetY = 248;
constexpr int32_t kRestY = 652;   // where items come to rest
constexpr int32_t kEnterY = 720;  // where they jump in from
constexpr float kAwayY = 800.0f;  // where they fall to when their menu goes
constexpr uint32_t kItemPriority = 1;

// An item's pressed look is its chosen one.
constexpr ItemState kChosen = ItemState::kPressed;

constexpr int32_t kNotebookPage = 5;  // the system menu's notebook page

// What makes an item available.
enum class Condition {
  kAlways,
  kValue,     // a value of the variable store is not 0
  kFlagByte,  // a byte flag is not 0
};

struct Item {
  uint32_t group;
  uint32_t index;
  int32_t screenX;
  int32_t width;
  int32_t sheetX;
  Condition condition;
  int32_t number;  // the value or byte flag tested
};

inline constexpr Item kMainMenuItems[] = {
    {kMainMenu, kNewGame, 188, 115, 0, Condition::kAlways, 0},
    {kMainMenu, kContinue, 335, 161, 115, Condition::kValue, CScriptFlags::kValueContinueExists},
    {kMainMenu, kLoad, 528, 101, 276, Condition::kValue, CScriptFlags::kValueSaveExists},
    {kMainMenu, kSettings, 661, 101, 377, Condition::kAlways, 0},
    {kMainMenu, kExtras, 795, 78, 767, Condition::kAlways, 0},
    {kMainMenu, kQuit, 905, 186, 845, Condition::kAlways, 0},
};
static_assert(std::size(kMainMenuItems) == kMainItemCount);
// A section's item on the extras menu, offered while its open flag is set.
constexpr Item SectionItem(const extras_sections::Section& section) {
  const extras_sections::TitleItem& item = section.titleItem;
  return {kExtrasMenu,     static_cast<uint32_t>(section.mode),
          item.screenX,    item.width,
          item.sheetX,     section.openFlag ? Condition::kFlagByte : Condition::kAlways,
          section.openFlag};
}
constexpr Item kNotebookMenuItem = {kExtrasMenu, kNotebookItem, 916, 103, 599, Condition::kFlagByte, 3006};
constexpr Item kBackMenuItem = {kExtrasMenu, kBackItem, 1050, 57, 702, Condition::kAlways, 0};

// Every item, by its number: the main menu's, then the extras menu's.
inline constexpr std::array<Item, kItemCount> kItems = [] {
  std::array<Item, kItemCount> items{};
  size_t next = 0;
  for (const Item& item : kMainMenuItems) items[next++] = item;
  for (const extras_sections::Section& section : extras_sections::kSections) items[next++] = SectionItem(section);
  items[next++] = kNotebookMenuItem;
  items[next++] = kBackMenuItem;
  return items;
}();

// Item numbers run from 0: the main menu's, then the extras menu's.
constexpr int32_t ItemNumber(uint32_t group, uint32_t index) {
  return (group == kExtrasMenu ? kMainItemCount : 0) + static_cast<int32_t>(index);
}
// An item's place in its own menu.
constexpr int32_t IndexInMenu(int32_t number) { return number < kMainItemCount ? number : number - kMainItemCount; }
constexpr int32_t ItemNumberOf(int32_t hitId) {
  const HitId id = HitId::Of(hitId);
  return id.group <= kExtrasMenu && static_cast<int32_t>(id.index) < ItemsIn(id.group) ? ItemNumber(id.group, id.index)
                                                                                       : -1;
}
constexpr int32_t HitIdOf(int32_t number) {
  return HitId{kItems[static_cast<size_t>(number)].group, kItems[static_cast<size_t>(number)].index}.Value();
}
// The item's cut: its sheet rectangle in state 0, drawn at the item sprite's own top left.
constexpr SheetCut CutOf(const Item& item) {
  return {ItemNumber(item.group, item.index),
          0,
          0,
          item.width,
          kItemHeight,
          item.sheetX,
          item.group == kExtrasMenu ? kExtrasSheetY : 0,
          0,
          kItemHeight};
}

// --- The bounce ---------------------------------------------------------------------------------

// An item's motion: it falls by a gravity of 0.98 a step and bounces at its target, each bounce
// half as fast, until the bounce speed truncates to 0.
struct Motion {
  float velocity = 0.0f;
  float y = 0.0f;
  uint32_t delay = 0;  // milliseconds after the time base at which it starts
  int32_t active = 0;
  float target = 0.0f;
};
constexpr float kGravity = 0.98f;
constexpr float kBounce = -0.5f;
constexpr float kJumpVelocity = -16.0f;
constexpr uint32_t kDelayPerItem = 100;

// The motion of an item entering: from y 720 at velocity -16 towards its rest.
constexpr Motion EnteringMotion(uint32_t index) {
  return {kJumpVelocity, static_cast<float>(kEnterY), index * kDelayPerItem, 1, static_cast<float>(kRestY)};
}
// One step of an active motion; a motion that comes to rest ends, its delay set for item
// `number`'s next start.
void StepMotion(Motion& motion, int32_t number);

// --- The slide show ------------------------------------------------------------------------------

constexpr int32_t kSlideWidth = 447;
constexpr int32_t kSlideHeight = 341;
constexpr int32_t kSlideColumns = 3;
constexpr int32_t kSlideX = 602;
constexpr int32_t kSlideY = 13;
constexpr uint32_t kSlidePriority = 1;
constexpr int32_t kSlideFadeStep = 16;
constexpr uint32_t kSlideWaitMs = 5000;
// The pictures shown; picture 3 of the sheet never is.
inline constexpr std::array<int32_t, 4> kSlidePictures = {0, 1, 2, 4};
enum SlideState : int32_t { kChoose = 0, kFadeIn = 1, kWait = 2 };

// The picture after `shown`: one of the other three, the draw's remainder by 3 choosing.
int32_t NextSlide(int32_t shown, uint32_t draw);
// A picture's top-left corner on the slide sheet.
constexpr int32_t SlideSheetX(int32_t picture) { return picture % kSlideColumns * kSlideWidth; }
constexpr int32_t SlideSheetY(int32_t picture) { return picture / kSlideColumns * kSlideHeight; }

}  // namespace title
