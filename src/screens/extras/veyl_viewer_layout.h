// The heroine viewer's layout: its hit ids, the pieces of the base layer, where each item stands
// and which piece of the viewer sheet it shows in each state, the costumes' file codes, the pose
// each action plays, the help lines and where the arrow keys lead.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "ui/arrow_keys.h"
#include "ui/hit_id.h"
#include "ui/item_state.h"
#include "ui/scroll_bar.h"
#include "ui/sheet_cut.h"

namespace veyl_viewer {

constexpr const char* kViewerSheetName = "viewer_p.akb";
constexpr const char* kTabSheetName = "tab_p.akb";
constexpr const char* kAreaName = "VeylViewer.area";

constexpr int32_t kCostumes = 12;
constexpr int32_t kExpressions = 14;
constexpr int32_t kVariants = 2;
constexpr int32_t kActions = 180;
constexpr int32_t kShownRows = 18;
constexpr int32_t kLastFirstRow = kActions - kShownRows;  // 162
// The byte flag that unlocks costume c: kCostumeFlag + c, unlocked when exactly 1.
constexpr int32_t kCostumeFlag = 3010;

// Hit-id groups of "VeylViewer.area".
enum Group : uint32_t {
  kCostumeGroup = 0,     // costumes 0-11
  kExpressionGroup = 1,  // expressions 0-13
  kPoseGroup = 2,
  kActionRowGroup = 3,  // the action list's rows 0-17
  kZoomGroup = 4,
  kReturnGroup = 5,
  kScrollBarGroup = 6,
  kHideGroup = 7,
  kBlushGroup = 8,
  kUnlockGroup = 9,
};
// What "VeylViewer.area" may hold.
constexpr HitAreaGroup kKnownAreas[] = {{kCostumeGroup, kCostumes},
                                        {kExpressionGroup, kExpressions},
                                        {kPoseGroup, 1},
                                        {kActionRowGroup, kShownRows},
                                        {kZoomGroup, 1},
                                        {kReturnGroup, 1},
                                        {kScrollBarGroup, 1},
                                        {kHideGroup, 1},
                                        {kBlushGroup, 1},
                                        {kUnlockGroup, 1}};
constexpr int32_t Costume(int32_t c) { return HitId{kCostumeGroup, static_cast<uint32_t>(c)}.Value(); }
constexpr int32_t Expression(int32_t e) { return HitId{kExpressionGroup, static_cast<uint32_t>(e)}.Value(); }
constexpr int32_t ActionRow(int32_t r) { return HitId{kActionRowGroup, static_cast<uint32_t>(r)}.Value(); }
constexpr int32_t kPoseButton = HitId{kPoseGroup, 0}.Value();
constexpr int32_t kZoom = HitId{kZoomGroup, 0}.Value();
constexpr int32_t kReturn = HitId{kReturnGroup, 0}.Value();
constexpr int32_t kScrollBar = HitId{kScrollBarGroup, 0}.Value();
constexpr int32_t kHideButtons = HitId{kHideGroup, 0}.Value();
constexpr int32_t kBlush = HitId{kBlushGroup, 0}.Value();
constexpr int32_t kUnlockAll = HitId{kUnlockGroup, 0}.Value();

// The looks of the items the viewer names: the chosen costume, expression and action show their
// pressed look, the blush button its fourth look while the blush is on.
constexpr ItemState kChosen = ItemState::kPressed;
constexpr ItemState kBlushOn = ItemState::kOff;

// --- The base layer ---------------------------------------------------------------------------

struct BasePiece {
  int32_t x, y, width, height;
  int32_t sheetX, sheetY;
  bool alphaBlend;  // blended over what lies beneath, else copied whole
};
// The pieces drawn under the items besides the costume picture and its frame.
constexpr BasePiece kBasePieces[] = {
    {670, 620, 316, 68, 0, 672, false},     // zoom track
    {834, 8, 444, 105, 710, 672, false},    // top-right plate
    {1003, 131, 261, 487, 1712, 0, false},  // action list frame
    {1236, 158, 20, 440, 1690, 0, true},    // scroll-bar track
    {613, 695, 373, 20, 710, 777, false},   // help-line plate
    {245, 272, 157, 36, 710, 797, false},   // blush label
};
constexpr BasePiece kCostumeFrame = {245, 21, 243, 243, 467, 672, false};
// The costume picture inside the frame, from the tab sheet: four costumes to a row, three rows
// per variant.
constexpr int32_t kCostumePictureSize = 224;
constexpr platform::Point kCostumePictureAt = {254, 30};
constexpr platform::Point CostumePictureInTab(int32_t costume, int32_t variant) {
  return {kCostumePictureSize * (costume % 4), kCostumePictureSize * (3 * variant + costume / 4)};
}

// --- The items on the button layer --------------------------------------------------------------

// Costume c's button in a variant (states 0-2 a row apart); a locked costume shows kLockedCostume.
constexpr int32_t kCostumeSize = 112;
constexpr SheetCut CostumeCut(int32_t c, int32_t variant) {
  return {Costume(c),
          kCostumeSize * (c % 2),
          23 + kCostumeSize * (c / 2),
          kCostumeSize,
          kCostumeSize,
          kCostumeSize * c,
          336 * variant,
          0,
          kCostumeSize};
}
constexpr platform::Point kLockedCostume = {0, 740};
// Expression e's cell over the costume picture: pointed and chosen from the sheet; normal is the
// cell cleared, so that the picture beneath shows.
constexpr int32_t kExpressionSize = 56;
constexpr SheetCut ExpressionCut(int32_t e) {
  return {Expression(e),
          254 + kExpressionSize * (e % 4),
          30 + kExpressionSize * (e / 4),
          kExpressionSize,
          kExpressionSize,
          376,
          672,
          0,
          kExpressionSize};
}
constexpr SheetCut PoseCut(int32_t variant) {
  return {kPoseButton, 290, 504, 173, 183, variant == 0 ? 1517 : 1344, 0, 0, 183};
}
// The buttons whose look does not change with the variant.
constexpr SheetCut kButtonCuts[] = {
    {kReturn, 1172, 660, 78, 57, 1344, 549, 0, 57},
    {kHideButtons, 1081, 660, 78, 57, 1422, 549, 0, 57},
    {kBlush, 358, 273, 34, 33, 1154, 672, 0, 33},
    {kUnlockAll, 999, 655, 71, 64, 1188, 672, 0, 64},
};

// The action list: rows 24 high from y 162, their labels drawn into the document's layer 1 in a
// column per state and the rows shown copied through layer 3.
constexpr int32_t kRowX = 1005;
constexpr int32_t kRowTop = 162;
constexpr int32_t kRowWidth = 224;
constexpr int32_t kRowHeight = 24;
constexpr int32_t kListHeight = 443;
constexpr int32_t kLabelLayer = 1;
constexpr int32_t kListLayer = 3;
constexpr uint32_t kRowColours[] = {0xFFFFFF, 0xFF0000, 0xFFFF00};  // normal, lit, chosen
// "アクション%03d" for the action counted from 1.
std::string ActionLabel(int32_t action);

// The zoom control: the strip the knob moves along, the knob (a state a step down), and where a
// press measures from (the knob's centre at zoom 0).
constexpr platform::Rect kZoomStrip = {672, 632, 988, 687};
constexpr SheetCut KnobCut(int32_t knob) { return {kZoom, 672 + knob, 632, 60, 55, 316, 672, 0, 55}; }
constexpr int32_t kZoomOrigin = 702;
constexpr int32_t kZoomRange = 256;
constexpr int32_t kZoomKnobY = 659;
// The scroll bar: the column cleared and the thumb (a state a step down) along it. The thumb
// stands for the first row shown and is dragged by its middle: the pointer's y from 178.
constexpr platform::Rect kThumbColumn = {1229, 150, 1264, 605};
constexpr ScrollBar kActionBar{{1229, 150, 35, 50, 405, 178}, kLastFirstRow};
constexpr SheetCut ThumbCut(int32_t firstRow) {
  return {kScrollBar, 1229, kActionBar.ThumbTop(firstRow), 35, 50, 432, 672, 0, 50};
}

// The help line's box on the button layer.
constexpr platform::Rect kHelpBox = {648, 696, 978, 712};
constexpr int32_t kHelpTextSize = 16;
constexpr int32_t kRowTextSize = 24;

// --- Data ---------------------------------------------------------------------------------------

// The pose action a (0-179) plays: the a-th of 0-183 counted without 29, 75, 121 and 167.
int32_t PoseOfAction(int32_t action);
std::array<int32_t, kActions> MakePoseTable();
// Whether an action of this pose must have its pose cleared before the next one starts.
bool PoseNeedsClearing(int32_t pose);

// The heroine's data files for a costume and variant: "t" + "a"/"b" + code + "_h0007.psb" and
// "_h0813.psb".
std::vector<std::string> CostumeFiles(int32_t costume, int32_t variant);

// The help line of an item (UTF-8; "" for none); an expression's line depends on the variant.
std::string HelpText(int32_t id, int32_t variant);

// Where an arrow key leads from the item under the pointer (none: every key leads to costume 0).
// kZoom stands for the zoom knob (MoveCursorToZoom); none: the pointer stays.
std::optional<int32_t> ArrowTarget(Arrow arrow, std::optional<int32_t> from);

}  // namespace veyl_viewer
