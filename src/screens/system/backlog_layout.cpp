/*
 * Holds the backlog's fixed tables of picture cuts and help texts, and converts between scroll
 * positions and the thumb's place. ThumbY and ThumbPosition are inverse to each other, one giving
 * the thumb's top and the other taking its centre, so a change to one needs the same change in the
 * other. HelpText first reduces ids that share a text to index 0 of their group and then looks
 * them up.
 */
#include "screens/system/backlog_layout.h"

#include <algorithm>

#include "screens/system/system_frame.h"
#include "ui/hit_id.h"
#include "ui/text_table.h"

namespace backlog {

namespace {

constexpr SheetCut Row(int32_t r) { return {RowId(r), 11, 68 + kRowPitch * r, 113, 113, 384, 152, 0, 113}; }
constexpr SheetCut Check(int32_t r) { return {CheckId(r), 52, 186 + kRowPitch * r, 34, 33, 98, 152, 0, 33}; }
constexpr SheetCut Resume(int32_t r) { return {ResumeId(r), 1008, 107 + kRowPitch * r, 74, 36, 132, 152, 0, 36}; }

constexpr SheetCut kCuts[] = {
    Row(0),
    Row(1),
    Row(2),
    Check(0),
    Check(1),
    Check(2),
    Resume(0),
    Resume(1),
    Resume(2),
    {kOneOlder, 1085, 24, 49, 44, 0, 152, 0, 44},
    {kOneNewer, 1085, 628, 49, 44, 49, 152, 0, 44},
    {kPageOlder, 1163, 209, 89, 80, 206, 152, 0, 80},
    {kPageNewer, 1163, 372, 89, 80, 295, 152, 0, 80},
    {kPlayCheckedId, 1155, 474, 113, 113, 497, 152, 0, 113},
    {kThumb, kTrackX, kTrackY, kTrackWidth, kThumbHeight, 610, 152, 0, kThumbHeight},
};

// Texts of single ids; the check boxes, resume buttons, the play button and the Right key's
// first target share one text per group.
constexpr ScreenText kTexts[] = {
    {kOneOlder, "１個前の履歴を表示します"},
    {kOneNewer, "１個次の履歴を表示します"},
    {kThumb, "履歴をスクロールします"},
    {Id(kCheckBoxes, 0), "連続音声再生したい履歴をチェックします"},
    {Id(kResume, 0), "この履歴の箇所からゲームを再開します"},
    {Id(kPlayChecked, 0), "チェックを付けた音声を連続再生します"},
    {kPageOlder, "１ページ分前の履歴を表示します"},
    {kPageNewer, "１ページ分後の履歴を表示します"},
    {Id(kRightStart, 0), "音声を再生します"},
    {TabId(7), "履歴画面から抜けます"},
};

}  // namespace

std::span<const SheetCut> SheetCuts() { return kCuts; }

// Position 0 gives 565 and the maximum gives 565 - 497 = 68, the track's top; 5 of 10 gives 565 -
// 248 = 317.
int32_t ThumbY(int32_t position, int32_t maximum) {
  if (maximum <= 0) return kThumbBottomY;
  return kThumbBottomY - static_cast<int32_t>(int64_t{position} * kThumbTravel / maximum);
}

int32_t ThumbPosition(int32_t centreY, int32_t maximum) {
  const int64_t travelled =
      std::clamp(int64_t{kThumbBottomY} + kThumbHeight / 2 - centreY, int64_t{0}, int64_t{kThumbTravel});
  // Works in tenths and adds 5 to round to the nearest. A thumb at 317 has its centre at 348 and
  // has travelled 248, so 49 tenths + 5 gives 5 again, where plain division would give 4.
  return static_cast<int32_t>((travelled * maximum * 10 / kThumbTravel + 5) / 10);
}

std::string HelpText(int32_t id) {
  if (HitId::IsNone(id)) return std::string();
  const HitId hit = HitId::Of(id);
  switch (hit.group) {
    case kCheckBoxes:
    case kResume:
    case kPlayChecked:
    case kRightStart:
      return FindScreenText(kTexts, Id(hit.group, 0));
    case system_frame::kTabGroup:
      if (std::string shared = system_frame::TabHelpText(static_cast<int32_t>(hit.index)); !shared.empty()) {
        return shared;
      }
      return FindScreenText(kTexts, id);
    default:
      return FindScreenText(kTexts, id);
  }
}

}  // namespace backlog
