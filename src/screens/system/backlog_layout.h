// The backlog screen's layout: its hit ids, where each element is drawn and cut from the parts
// sheet "log_p.akb", the rows and the entries they show, the scroll bar's arithmetic and the
// help texts. The sheet holds the system tabs at its origin (four states 38 apart), the help
// bar's background at (520, 0), and below them every button, each state under the one before.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "screens/system/system_frame.h"
#include "ui/hit_id.h"
#include "ui/item_state.h"
#include "ui/sheet_cut.h"

namespace backlog {

constexpr const char* kSheetName = "log_p.akb";
constexpr const char* kCoverName = "log_cover.akb";
constexpr const char* kAreaName = "backlog00.area";

// Hit-area groups of the ids (HitId).
enum Group : uint32_t {
  kRows = 0,         // entry row r: clicking replays its voices
  kCheckBoxes = 2,   // the check box of row r
  kResume = 3,       // the resume button of row r
  kScroll = 4,       // one entry older, one newer, the scroll bar
  kPages = 5,        // one page older, one newer
  kPlayChecked = 6,  // the checked voices one after another
  kRightStart = 10,  // where the Right key goes from nowhere
  kTabs = 15,
};
enum ScrollIndex : uint32_t { kOlder = 0, kNewer = 1, kScrollBar = 2 };

constexpr int32_t Id(uint32_t group, uint32_t index) { return HitId{group, index}.Value(); }
constexpr int32_t RowId(int32_t row) { return Id(kRows, static_cast<uint32_t>(row)); }
constexpr int32_t CheckId(int32_t row) { return Id(kCheckBoxes, static_cast<uint32_t>(row)); }
constexpr int32_t ResumeId(int32_t row) { return Id(kResume, static_cast<uint32_t>(row)); }
constexpr int32_t TabId(int32_t tab) { return Id(kTabs, static_cast<uint32_t>(tab)); }
constexpr int32_t kOneOlder = Id(kScroll, kOlder);
constexpr int32_t kOneNewer = Id(kScroll, kNewer);
constexpr int32_t kThumb = Id(kScroll, kScrollBar);
constexpr int32_t kPageOlder = Id(kPages, kOlder);
constexpr int32_t kPageNewer = Id(kPages, kNewer);
constexpr int32_t kPlayCheckedId = Id(kPlayChecked, 0);
constexpr int32_t kRightStartId = Id(kRightStart, 0);
// The tab numbers the screen draws (those without a tab draw nothing).
constexpr int32_t kLastTabNumber = 10;

constexpr int32_t kPageSize = 3;
// What "backlog00.area" may hold.
constexpr HitAreaGroup kKnownAreas[] = {
    {kRows, kPageSize}, {kCheckBoxes, kPageSize}, {kResume, kPageSize}, {kScroll, 3},
    {kPages, 2},        {kPlayChecked, 1},        {kRightStart, 1},     system_frame::kTabAreas};
// The sprite layer the entries' text is drawn into while the backlog runs.
constexpr int32_t kTextLayer = 4;
// The text registers while the backlog runs: the area's left, top, right and bottom.
constexpr int32_t kTextLeft = 136;
constexpr int32_t kTextTop = 0;
constexpr int32_t kTextRight = 976;
constexpr int32_t kTextBottom = 720;
constexpr uint32_t kTextColour = 0xFFFFFFFF;
constexpr uint32_t kReplayColour = 0x0000FF;  // the entry whose voices are playing

// Row r's text strip in the text layer and the lower work layer starts at kRowTop + kRowPitch r;
// its buttons' strip on the upper layer, kRowTop + kButtonStripPitch r.
constexpr int32_t kRowTop = 34;
constexpr int32_t kRowPitch = 208;
constexpr int32_t kStripHeight = 200;
constexpr int32_t kTextStripWidth = 1008;
constexpr int32_t kComposeLeft = 124;  // the strip composited onto the lower layer from here
constexpr int32_t kButtonStripPitch = 207;
constexpr int32_t kButtonStripWidth = 868;
// Where a key puts the pointer on a row, from the row area's top-left corner.
constexpr int32_t kRowPointX = 650;
constexpr int32_t kRowPointY = 98;

// The scroll track on the upper layer and the thumb that runs in it, the newest entries at the
// bottom.
constexpr int32_t kTrackX = 1082;
constexpr int32_t kTrackY = 68;
constexpr int32_t kTrackWidth = 54;
constexpr int32_t kTrackHeight = 560;
constexpr int32_t kThumbHeight = 63;
constexpr int32_t kThumbBottomY = 565;  // the thumb's top at the newest entries
constexpr int32_t kThumbTravel = 497;   // from there to the track's top

// The check box's image while checked.
constexpr int32_t kCheckedSheetX = 98;
constexpr int32_t kCheckedSheetY = 251;

// What the backlog leaves in the player's backlog mode as it opens.
constexpr int32_t kBackLogMode = 100;

// Where the help bar's background lies in the sheet, and the tab images' origin.
constexpr int32_t kHelpBarSheetX = 520;
constexpr int32_t kHelpBarSheetY = 0;
constexpr int32_t kTabSheetX = 0;
constexpr int32_t kTabSheetY = 0;

// Every element the screen cuts from the sheet, at its place on the upper layer; the thumb's y
// is the track's top (ThumbY gives its place).
std::span<const SheetCut> SheetCuts();

// The thumb's top for a scroll position (0 newest) of a maximum; the bottom when the maximum is 0.
int32_t ThumbY(int32_t position, int32_t maximum);
// The scroll position whose thumb centre lies nearest to y.
int32_t ThumbPosition(int32_t centreY, int32_t maximum);

// The display index (0 newest) row r shows at a scroll position; the bottom row is the newest.
constexpr int32_t DisplayOfRow(int32_t row, int32_t position) { return position + kPageSize - 1 - row; }
// The history entry of a display index among count entries, or -1.
constexpr int32_t EntryOfDisplay(int32_t display, int32_t count) {
  const int32_t entry = count - 1 - display;
  return display >= 0 && entry >= 0 && entry < count ? entry : -1;
}

// The Shift-JIS help text of a hit id ("" for one without).
std::string HelpText(int32_t id);

}  // namespace backlog
