// The investigation notebook's layout: its pictures and hit ids, the entries' byte flags, where the
// list rows, the page view, the scroll bar and the buttons stand and which pieces of the sheets
// they show, the scroll bar's arithmetic, and the help lines.
#pragma once
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>

#include "platform/geometry.h"
#include "screens/system/system_frame.h"
#include "ui/help_line.h"
#include "ui/hit_id.h"
#include "ui/item_state.h"
#include "ui/scroll_bar.h"
#include "ui/sheet_cut.h"

namespace notebook {

constexpr const char* kPartsSheetName = "archive00_p.akb";  // buttons, thumb, mark, tabs, help bar
constexpr const char* kListSheetName = "archive_p.akb";     // the list rows
constexpr const char* kTitleSheetName = "archive_t.akb";    // the entries' titles
constexpr const char* kAreaName = "notebook.area";
constexpr const char* kBackgroundName = "archive_bg.akb";
// The last entry tells of the end of the case, and the notebook changes its look while it is open.
constexpr const char* kLastEntryBackgroundName = "archive_bg01.akb";
constexpr int32_t kLastEntry = 35;
// Entry n's page picture.
std::string PagePictureName(int32_t entry);

constexpr int32_t kEntries = 36;
constexpr int32_t kRowsPerPage = 14;
constexpr int32_t kListPages = 3;
// Each entry's byte flag, in list order (the story numbered them as it met them).
constexpr int32_t kEntryFlags[kEntries] = {900, 901, 902, 903, 904, 905, 906, 907, 908, 909, 910, 911,
                                           912, 913, 914, 915, 916, 917, 918, 919, 920, 921, 922, 924,
                                           925, 929, 926, 936, 930, 927, 935, 934, 931, 933, 932, 928};
// An entry's flag value.
enum EntryState : int8_t { kLocked = 0, kRead = 1, kUnreadInGame = 2, kUnread = 3 };
// Set for an entry once shown outside a game: its page's newest stage is no longer marked there.
constexpr int32_t kSeenOutsideGameOffset = 120;

// The flags an entry reads are byte flags base + n: a game in progress (status bit 0x4) uses its
// own, else the notebook works on the range every save shares.
constexpr int32_t kGameFlagBase = 0;
constexpr int32_t kSharedFlagBase = 1000;
constexpr uint32_t kStatusGameInProgress = 0x4;

// The entry whose page has recorded voices, and the voices in the order they play.
constexpr int32_t kVoiceEntry = 28;
constexpr const char* kRecordedVoices[] = {"rv_b0155.ogg", "rv_c0201.ogg", "rv_b0156.ogg", "rv_c0202.ogg",
                                           "rv_c0203.ogg"};
constexpr int32_t kVoiceCount = static_cast<int32_t>(std::size(kRecordedVoices));
constexpr int32_t kVoiceChannel = 0;
// Showing this entry brings entry 0's page to its last stage and marks it unread.
constexpr int32_t kFinalRuleEntry = 30;
constexpr int32_t kFinalRuleProgressFlag = 940;
constexpr int8_t kFinalRuleProgress = 2;

// Hit-id groups of "notebook.area".
enum Group : uint32_t {
  kRows = 0,  // list rows 0-13
  kScroll = 1,
  kLeaveGroup = 2,
  kListPageGroup = 3,
  kVoiceGroup = 4,
  kUnlockGroup = 5,
  kTabs = 15,
};
// What "notebook.area" may hold.
constexpr HitAreaGroup kKnownAreas[] = {{kRows, kRowsPerPage},  {kScroll, 3},     {kLeaveGroup, 1},
                                        {kListPageGroup, 2},    {kVoiceGroup, 1}, {kUnlockGroup, 1},
                                        system_frame::kTabAreas};
constexpr int32_t Row(int32_t row) { return HitId{kRows, static_cast<uint32_t>(row)}.Value(); }
constexpr int32_t kScrollUp = HitId{kScroll, 0}.Value();
constexpr int32_t kScrollDown = HitId{kScroll, 1}.Value();
constexpr int32_t kScrollBar = HitId{kScroll, 2}.Value();
constexpr int32_t kLeave = HitId{kLeaveGroup, 0}.Value();
constexpr int32_t kPreviousPage = HitId{kListPageGroup, 0}.Value();
constexpr int32_t kNextPage = HitId{kListPageGroup, 1}.Value();
constexpr int32_t kVoice = HitId{kVoiceGroup, 0}.Value();
constexpr int32_t kUnlockAll = HitId{kUnlockGroup, 0}.Value();
constexpr int32_t Tab(int32_t n) { return HitId{kTabs, static_cast<uint32_t>(n)}.Value(); }

// --- The list -------------------------------------------------------------------------------------
constexpr int32_t kRowWidth = 302;
constexpr int32_t kRowHeight = 30;
constexpr platform::Point RowPlace(int32_t row) { return {16, 137 + 32 * row}; }
// The entry a row of a list page shows, or nothing past the last entry.
std::optional<int32_t> EntryOfRow(int32_t listPage, int32_t row);
// The piece of "archive_p.akb" a row shows for the entry in its flag value: the locked piece, or the
// entry's piece read or unread, plain or as the shown entry. Value 2 counts as unread only in a
// game (flag base 0).
platform::Point ListPiece(int32_t entry, int8_t value, bool shown, int32_t flagBase);
bool IsUnread(int8_t value, int32_t flagBase);

// --- The page -------------------------------------------------------------------------------------
constexpr platform::Rect kPageView = {385, 130, 385 + 808, 130 + 523};
constexpr int32_t kScrollStep = 10;
constexpr platform::Point kTitleAt = {492, 35};
constexpr int32_t kTitleWidth = 707;
constexpr int32_t kTitleHeight = 77;
constexpr int32_t kTitlesPerColumn = 12;
constexpr platform::Point TitlePiece(int32_t entry) {
  return {kTitleWidth * (entry / kTitlesPerColumn), kTitleHeight * (entry % kTitlesPerColumn)};
}
// The unseen-content mark, copied onto the page picture at x 0.
constexpr platform::Point kMarkPiece = {364, 76};
constexpr int32_t kMarkSize = 46;
// The help bar's piece, laid on the background each time an entry is shown.
constexpr platform::Point kHelpBarPiece = {364, 0};
constexpr int32_t kHelpBarPieceWidth = 513;
constexpr int32_t kHelpBarPieceHeight = 30;
constexpr platform::Point kHelpBarPieceAt = {540, 687};
// The frame's own help bar lies over the leave button and the help line: the notebook lays its help
// bar on the background instead and gives the frame's an empty piece of the sheet, through which
// both show.
constexpr platform::Point kEmptyHelpBar = {364, 30};
// Where the sheet holds the tab images (state 0 row).
constexpr platform::Point kTabImages = {0, 400};

// --- The scroll bar -------------------------------------------------------------------------------
constexpr platform::Rect kScrollBarArea = {1211, 119, 1211 + 49, 119 + 508};
constexpr int32_t kThumbWidth = 49;
constexpr int32_t kThumbHeight = 51;
constexpr int32_t kThumbTravel = 457;
constexpr platform::Point kThumbPiece = {702, 152};  // state s at y + 51 s
// The thumb stands for the page's scroll position; it is dragged by its middle: the pointer's y
// from 145 is the track.
constexpr ScrollBar::Geometry kPageBar = {kScrollBarArea.left, kScrollBarArea.top, kThumbWidth,
                                          kThumbHeight,        kThumbTravel,       145};

// --- Buttons --------------------------------------------------------------------------------------
// Scroll up and down, leave, the list page arrows, the voices and unlock-all, a state a step down.
extern const SheetCut kButtonCuts[7];

// The help line: white 16-pixel text on the help bar's piece.
extern const HelpLineLook kHelpLook;
constexpr int32_t kHelpCanvasWidth = 522;
constexpr int32_t kHelpCanvasHeight = 24;

// The help text of an item, Shift-JIS: a row's for the entry it shows (its value given), "" for
// none or an empty row.
std::string HelpText(int32_t id, int32_t listPage, int8_t entryValue);
// The entry's title as its help line says it, UTF-8.
const char* EntryTitle(int32_t entry);

}  // namespace notebook
