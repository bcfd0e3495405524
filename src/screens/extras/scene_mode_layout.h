// The scene replay's layout: its scene table, its hit ids, where each item stands and which piece
// of the parts sheet it shows in each state, the pieces of a cell and of its preview, its help
// lines, and where the arrow keys lead.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "screens/extras/extras_frame.h"
#include "ui/hit_id.h"
#include "ui/sheet_cut.h"

namespace scene_mode {

constexpr const char* kAreaName = "scmode.area";
constexpr const char* kPartsSheetName = "SceneMode_p.akb";
// Every scene's still, three to a row, a page's three rows under the page before's.
constexpr const char* kThumbnailSheetName = "scene_thumb.akb";
// A scene's preview pictures, side by side: "scene_thumb%02d.akb" with the scene's number.
std::string PreviewPictureName(int32_t scene);

// The scene table: per page, per cell, the byte flag that says the scene was seen; -1 for a cell
// with no scene. A scene's number is its cell plus nine per page before it.
constexpr int32_t kPages = 1;
constexpr int32_t kCellsPerPage = 9;
constexpr int32_t kCellsPerRow = 3;
constexpr int32_t kNoScene = -1;
// The completion counts the same flags (omake_parts::kSceneSeenFlags).
using omake_parts::kSceneSeenFlags;
constexpr std::array<std::array<int32_t, kCellsPerPage>, kPages> kSceneFlags = {{
    {kSceneSeenFlags[0], kSceneSeenFlags[1], kSceneSeenFlags[2], kSceneSeenFlags[3], kSceneSeenFlags[4],
     kSceneSeenFlags[5], kSceneSeenFlags[6], kSceneSeenFlags[7], kNoScene},
}};
constexpr int32_t SceneNumber(int32_t page, int32_t cell) { return page * kCellsPerPage + cell; }

// A cell: a frame with the still inside it, kThumbnailInset pixels in.
constexpr int32_t kCellWidth = 262;
constexpr int32_t kCellHeight = 150;
constexpr int32_t kThumbnailWidth = 256;
constexpr int32_t kThumbnailHeight = 144;
constexpr int32_t kThumbnailInset = 3;
constexpr int32_t kCellStepX = 290;
constexpr int32_t kCellStepY = 157;
constexpr platform::Point CellPlace(int32_t cell) {
  return {324 + kCellStepX * (cell % kCellsPerRow), 160 + kCellStepY * (cell / kCellsPerRow)};
}
// The cell's still in the thumbnail sheet.
constexpr platform::Point ThumbnailInSheet(int32_t page, int32_t cell) {
  return {kThumbnailWidth * (cell % kCellsPerRow), kThumbnailHeight * (cell / kCellsPerRow + page * kCellsPerRow)};
}

// Pieces of the parts sheet, each a cell's size: the frame of a played cell (clear inside), the
// look laid over the pointed cell's preview, and a cell not played yet.
constexpr platform::Point kCellFrame = {630, 0};
constexpr platform::Point kPointedOverlay = {630, 150};
constexpr platform::Point kLockedCell = {630, 450};

// The preview: its pictures held one after another, each kHoldMs, then cross-faded into the next
// over kFadeMs; the first one's fade starts kFirstHoldMs after the preview does.
constexpr int32_t kPreviewFrames = 3;
constexpr int32_t kPreviewSheetWidth = 1068;
constexpr int32_t kPreviewSheetHeight = 200;
constexpr int32_t kHoldMs = 1000;
constexpr int32_t kFadeMs = 1000;
constexpr int32_t kFirstHoldMs = 500;

// Hit-id groups of "scmode.area".
enum Group : uint32_t {
  kCellGroup = 0,       // cells 0-8 of the page
  kPageArrowGroup = 1,  // 0 previous, 1 next
  kPageTabGroup = 2,    // one per page
  kBackGroup = extras_frame::kReturnGroup,
  kUnlockGroup = extras_frame::kUnlockGroup,
  kSectionGroup = extras_frame::kSectionTabGroup,
};
// What "scmode.area" may hold; the section buttons lead to the three sections of the extras.
constexpr HitAreaGroup kKnownAreas[] = {{kCellGroup, kCellsPerPage}, {kPageArrowGroup, 2},
                                        {kPageTabGroup, kPages},     {kBackGroup, 1},
                                        {kUnlockGroup, 1},           {kSectionGroup, extras_frame::kSections}};
constexpr int32_t Cell(int32_t index) { return HitId{kCellGroup, static_cast<uint32_t>(index)}.Value(); }
constexpr int32_t kPreviousPage = HitId{kPageArrowGroup, 0}.Value();
constexpr int32_t kNextPage = HitId{kPageArrowGroup, 1}.Value();
constexpr int32_t PageTab(int32_t page) { return HitId{kPageTabGroup, static_cast<uint32_t>(page)}.Value(); }
constexpr int32_t kBack = HitId{kBackGroup, 0}.Value();
constexpr int32_t kUnlockAll = HitId{kUnlockGroup, 0}.Value();
constexpr int32_t kCGGalleryButton = extras_frame::SectionTab(omake_parts::kCGGallery);
constexpr int32_t kMusicRoomButton = extras_frame::SectionTab(omake_parts::kMusicRoom);

// The first page tab's pictures in the sheet, clear of the cell pieces (630-892 across, 0-600
// down) and left of the page arrows' (from 1186 across); a page's tab would stand 80 to the right.
constexpr platform::Point kFirstTabInSheet = {906, 104};

// The items drawn on the page sprite, a state (0 normal, 1 pointed, 2 pressed, 3 not available)
// a step down the sheet. There is a tab per page; the current page's shows its pressed look.
constexpr SheetCut kOwnItemCuts[] = {
    {kPreviousPage, 1148, 274, 80, 56, 1186, 104, 0, 56},
    {kNextPage, 1148, 430, 80, 56, 1266, 104, 0, 56},
    {PageTab(0), 1148, 336, 80, 42, kFirstTabInSheet.x, kFirstTabInSheet.y, 0, 42},
    {kBack, 1191, 651, 78, 57, 630, 600, 0, 57},
    {kUnlockAll, 1203, 9, 71, 64, 708, 600, 0, 64},
};
// Then the other sections' tabs.
inline constexpr auto kItemCutTable = extras_frame::WithOtherSectionTabs(omake_parts::kSceneReplay, kOwnItemCuts);
inline constexpr const auto& kItemCuts = kItemCutTable.cuts;
static_assert(kPages == 1, "a page tab per page in kItemCuts (46 down the screen per page)");
constexpr int32_t kCurrentTabState = 2;
// The scene replay's own section button, shown as the section running, between the other two.
constexpr SheetCut kSidePanel = {-1, 8, 300, 210, 164, 210, 328, 0, 0};

// The page leaves in one longer step than the other extras pages take.
constexpr int32_t kPageHideTicks = 16;

// The help bar, blended onto the background, and the help line's box in it.
constexpr SheetCut kHelpBar = {-1, 664, 690, 513, 30, 0, 656, 0, 0};
constexpr platform::Rect kHelpBox = {782, 700, 1166, 716};

// What the screen tells the extras command besides a scene (0-7) to replay or a hand-over: back
// to the title.
constexpr int32_t kResultBack = extras_frame::kResultToTitle;
// Unlock-all asks the extras' question box its question 1.
constexpr int32_t kUnlockQuestion = 1;
// The page the scene replay opens at (left at 0 by a hand-over), and the section a hand-over
// asked for.
constexpr size_t kRememberedPage = extras_frame::kOpeningPageValue;
constexpr size_t kSectionAsked = extras_frame::kAskedSectionValue;

// The help line of an item (UTF-8; "" for none); a cell's names its scene.
std::string HelpText(int32_t id, int32_t page);

// Where an arrow key leads from the item under the pointer (none: every key goes to cell 0);
// used says which cells of the page hold a scene. None: the pointer stays.
std::optional<int32_t> ArrowTarget(Arrow arrow, std::optional<int32_t> from,
                                   const std::array<bool, kCellsPerPage>& used);

}  // namespace scene_mode
