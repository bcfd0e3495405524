// The CG gallery's layout: its hit ids, where each item stands and which piece of the parts sheet
// it shows in each state, its help lines, and where the arrow keys lead.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "screens/extras/cg_sheet.h"
#include "screens/extras/extras_frame.h"
#include "ui/arrow_keys.h"
#include "ui/hit_id.h"
#include "ui/sheet_cut.h"

namespace cg_mode {

constexpr const char* kAreaName = "cgmode.area";
constexpr int32_t kPages = 3;
// The first-variant thumbnails of a page's positions, in one picture per page.
constexpr const char* kPageThumbnails[kPages] = {"cgmode_thm00.akb", "cgmode_thm01.akb", "cgmode_thm02.akb"};

// Hit-id groups of "cgmode.area".
enum Group : uint32_t {
  kCellGroup = 0,       // positions 0-11 of the page
  kPageArrowGroup = 1,  // 0 previous, 1 next
  kPageTabGroup = 2,    // pages 0-2
  kReturnGroup = extras_frame::kReturnGroup,
  kUnlockGroup = extras_frame::kUnlockGroup,
  kModeTabGroup = extras_frame::kSectionTabGroup,
};
// What "cgmode.area" may hold; the section tabs lead to the three sections of the extras.
constexpr HitAreaGroup kKnownAreas[] = {{kCellGroup, 12},        {kPageArrowGroup, 2},
                                        {kPageTabGroup, kPages}, {kReturnGroup, 1},
                                        {kUnlockGroup, 1},       {kModeTabGroup, extras_frame::kSections}};
constexpr int32_t kPreviousPage = HitId{kPageArrowGroup, 0}.Value();
constexpr int32_t kNextPage = HitId{kPageArrowGroup, 1}.Value();
constexpr int32_t PageTab(int32_t page) { return HitId{kPageTabGroup, static_cast<uint32_t>(page)}.Value(); }
constexpr int32_t kReturn = HitId{kReturnGroup, 0}.Value();
constexpr int32_t kUnlockAll = HitId{kUnlockGroup, 0}.Value();
constexpr int32_t kSceneReplayTab = extras_frame::SectionTab(omake_parts::kSceneReplay);
constexpr int32_t kMusicRoomTab = extras_frame::SectionTab(omake_parts::kMusicRoom);
constexpr int32_t Cell(int32_t index) { return HitId{kCellGroup, static_cast<uint32_t>(index)}.Value(); }

// Cell k of the page on the screen.
constexpr platform::Point CellPlace(int32_t k) {
  return {276 + cg_sheet::kCellStepX * (k % cg_sheet::kCellsPerRow),
          164 + cg_sheet::kCellStepY * (k / cg_sheet::kCellsPerRow)};
}

// The items drawn on the page sprite, a state a step down the sheet. The current page's tab
// shows its pressed look.
constexpr SheetCut kOwnItemCuts[] = {
    {kPreviousPage, 551, 586, cg_sheet::kArrowWidth, cg_sheet::kArrowHeight, cg_sheet::kPreviousArrowInSheet.x,
     cg_sheet::kPreviousArrowInSheet.y, 0, cg_sheet::kArrowHeight},
    {kNextPage, 889, 586, cg_sheet::kArrowWidth, cg_sheet::kArrowHeight, cg_sheet::kNextArrowInSheet.x,
     cg_sheet::kNextArrowInSheet.y, 0, cg_sheet::kArrowHeight},
    {PageTab(0), 619, 586, 74, 40, 972, 0, 0, 40},
    {PageTab(1), 709, 586, 74, 40, 1046, 0, 0, 40},
    {PageTab(2), 799, 586, 74, 40, 1120, 0, 0, 40},
    {kReturn, 1191, 651, cg_sheet::kReturnWidth, cg_sheet::kReturnHeight, cg_sheet::kReturnInSheet.x,
     cg_sheet::kReturnInSheet.y, 0, cg_sheet::kReturnHeight},
    {kUnlockAll, 1203, 9, 71, 64, 708, 536, 0, 64},
};
// Then the other sections' tabs.
inline constexpr auto kItemCutTable = extras_frame::WithOtherSectionTabs(omake_parts::kCGGallery, kOwnItemCuts);
inline constexpr const auto& kItemCuts = kItemCutTable.cuts;
constexpr int32_t kCurrentTabState = 2;
// Unlock-all asks the extras' question box its question 0.
constexpr int32_t kUnlockQuestion = 0;

// The help bar, on the background, and the help line's box in it.
constexpr SheetCut kHelpBar = {0, 664, 690, 513, 30, 0, 656, 0, 0};
constexpr platform::Rect kHelpBox = {782, 700, 1166, 716};

// The counter of seen variants over a cell with several, from the cell's corner.
constexpr cg_sheet::CounterPlaces kSeenCounter = {{141, 95}, {158, 95}, {173, 99}, {184, 107}, {198, 107}, true};

// The help line of an item (UTF-8; "" for none). A cell's line names its CG by page and index.
std::string HelpText(int32_t id, int32_t page);

// Where an arrow key leads from the item under the pointer (none: every key goes to cell 0);
// present says which cells the page has. None: the pointer stays.
std::optional<int32_t> ArrowTarget(Arrow arrow, std::optional<int32_t> from,
                                   const std::array<bool, cg_sheet::kCellsPerPage>& present);

}  // namespace cg_mode
