/*
 * Works out which picture, sheet piece, entry and text belong to a list row or hit id, and holds
 * the tables for the buttons and the help line. The functions keep no state: the caller passes in
 * the list page, the entry's flag value and the flag base. EntryOfRow links a row to its entry,
 * and HelpText relies on it to name the right title.
 */
#include "screens/system/notebook_layout.h"

#include <cstdio>

#include "platform/text_codec.h"
#include "screens/system/system_frame.h"
#include "ui/text_table.h"

namespace notebook {

namespace {

// Each group of four entries has seven rows of pieces in the list sheet: read, (none), shown read,
// locked, unread, (none), shown unread.
constexpr int32_t kPieceRowsPerGroup = 7;
constexpr int32_t kEntriesPerGroup = 4;
constexpr int32_t kLockedRow = 3;
// This offset and kUnreadRows add up: shown and unread together give row 6 of the group.
constexpr int32_t kShownRows = 2;
constexpr int32_t kUnreadRows = 4;

constexpr const char* kEntryTitles[kEntries] = {
    "書斎の様子", "家政婦の証言",   "夜の鐘の音", "門番の話",       "宿の女将",         "ヴォルレントの町",
    "屋敷の主人", "事件の夜の動き", "書斎の金庫", "消えた鍵",       "書斎の窓",         "机の上の手帳",
    "逆さまの本", "止まった時計",   "扉の鍵穴",   "傾いた絵画",     "居間の暖炉",       "寝室の机",
    "懐中時計",   "鐘楼",           "鐘守の話",   "町の子の噂",     "案内人",           "丘の上の光",
    "宿の部屋",   "ガラスの庭",     "旅人の荷物", "五つの分かれ道", "封の切られた手紙", "家政婦の秘密",
    "事件の解決", "金庫の中身",     "十時十分",   "鍵穴の傷",       "ヴェイロリン",     "旅の終わり",
};

constexpr const char* kLockedTitle = "【？？？？？？？？】";

// Rows are absent because their text depends on the entry. The tab line serves only if TabHelpText
// has no text for that tab.
constexpr ScreenText kItemTexts[] = {
    {kScrollUp, "上へスクロールします"},
    {kScrollDown, "下へスクロールします"},
    {kScrollBar, "スクロールします"},
    {kLeave, "捜査手帳画面から抜けます"},
    {Tab(system_frame::kTabLeave), "捜査手帳画面から抜けます"},
    {kPreviousPage, "捜査手帳項目リストを１ページ戻します"},
    {kNextPage, "捜査手帳項目リストを１ページ進めます"},
    {kVoice, "録音音声を再生します"},
    {kUnlockAll, "全ての捜査手帳項目を解放します"},
};

}  // namespace

const SheetCut kButtonCuts[7] = {
    {kScrollUp, 1211, 70, 49, 45, 0, 0, 0, 45},        {kScrollDown, 1211, 631, 49, 45, 50, 0, 0, 45},
    {kPreviousPage, 110, 100, 110, 34, 100, 0, 0, 34}, {kNextPage, 110, 590, 110, 34, 100, 140, 0, 34},
    {kUnlockAll, 1205, 12, 60, 48, 212, 0, 0, 48},     {kVoice, 336, 52, 148, 44, 364, 152, 0, 44},
    {kLeave, 236, 634, 136, 38, 520, 152, 0, 38},
};

// The text box lies inside the help bar's piece, 10 pixels right of and 3 below its corner at
// (540, 687).
const HelpLineLook kHelpLook = {.wrap = HelpLineLook::Wrap::kBottomAligned,
                                .boxWidth = 496,
                                .boxHeight = kHelpCanvasHeight,
                                .textSize = 16,
                                .colour = 0xFFFFFF,
                                .cleared = {496, kHelpCanvasHeight},
                                .copied = {496, kHelpCanvasHeight},
                                .at = {550, 690}};

// File numbers start at 1: entry 0 gives "archive_w01.akb", entry 35 "archive_w36.akb".
std::string PagePictureName(int32_t entry) {
  char name[32];
  std::snprintf(name, sizeof name, "archive_w%02d.akb", entry + 1);
  return name;
}

// Three pages of 14 rows hold 42 places for 36 entries, so on page 2 row 7 is entry 35 and rows 8
// to 13 are empty.
std::optional<int32_t> EntryOfRow(int32_t listPage, int32_t row) {
  if (listPage < 0 || listPage >= kListPages || row < 0 || row >= kRowsPerPage) return std::nullopt;
  const int32_t entry = kRowsPerPage * listPage + row;
  if (entry >= kEntries) return std::nullopt;
  return entry;
}

bool IsUnread(int8_t value, int32_t flagBase) {
  return value == kUnread || (value == kUnreadInGame && flagBase == kGameFlagBase);
}

// Four entries share a group, side by side. Entry 5, shown and unread, is column 1 of group 1: x
// 302, row 7 + 2 + 4 = 13, y 390. A locked entry has one piece whether shown or not, here row 10,
// y 300.
platform::Point ListPiece(int32_t entry, int8_t value, bool shown, int32_t flagBase) {
  const int32_t x = kRowWidth * (entry % kEntriesPerGroup);
  const int32_t groupRow = kPieceRowsPerGroup * (entry / kEntriesPerGroup);
  if (value == kLocked) return {x, kRowHeight * (groupRow + kLockedRow)};
  const int32_t row = groupRow + (shown ? kShownRows : 0) + (IsUnread(value, flagBase) ? kUnreadRows : 0);
  return {x, kRowHeight * row};
}

const char* EntryTitle(int32_t entry) { return entry >= 0 && entry < kEntries ? kEntryTitles[entry] : ""; }

// entryValue counts only for rows and must belong to the entry that row shows on listPage. A
// locked entry gets the masked title, so its name stays hidden.
std::string HelpText(int32_t id, int32_t listPage, int8_t entryValue) {
  if (HitId::IsNone(id)) return std::string();
  const HitId hit = HitId::Of(id);
  if (hit.group == kRows) {
    const std::optional<int32_t> entry = EntryOfRow(listPage, static_cast<int32_t>(hit.index));
    if (!entry) return std::string();
    if (entryValue == kLocked) return platform::Sjis(kLockedTitle);
    return platform::Sjis(std::string("【") + kEntryTitles[*entry] + "】を閲覧します");
  }
  if (hit.group == kTabs) {
    std::string shared = system_frame::TabHelpText(static_cast<int32_t>(hit.index));
    if (!shared.empty()) return shared;
  }
  return FindScreenText(kItemTexts, id);
}

}  // namespace notebook
