/*
 * Works out the viewer's lookups that are more than a constant: pose numbers, file names, help
 * lines and arrow moves. ArrowTarget computes the moves inside the three grids (costumes,
 * expressions, action rows) from row and column, and takes those of the single buttons from a
 * table. In the grid functions an empty result means the pointer stays. Nothing here keeps state,
 * so the functions can be called in any order.
 */
#include "screens/extras/veyl_viewer_layout.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace veyl_viewer {

namespace {

// The poses no action plays (the poses of the costume changes).
constexpr int32_t kSkippedPoses[] = {29, 75, 121, 167};
// The poses that hold the heroine where the next action would not start from.
constexpr int32_t kPosesToClear[] = {0, 1, 10, 46, 47, 56, 92, 93, 102, 138, 139, 148};
// The costumes' codes in their file names.
constexpr const char* kCostumeCodes[kCostumes] = {"00", "01", "02", "03", "10", "11",
                                                  "20", "21", "30", "31", "40", "41"};

// Indexed by costume number, in the same order as kCostumeCodes; the two lists must be changed
// together.
constexpr const char* kCostumeNames[kCostumes] = {
    "衣装：制服",     "衣装：私服",     "衣装：体操服", "衣装：水着",       "衣装：浴衣",     "衣装：パジャマ",
    "衣装：メイド服", "衣装：巫女装束", "衣装：ドレス", "衣装：冬のコート", "衣装：エプロン", "衣装：着ぐるみ",
};
// Expression 0 reads the same in both variants, which is why the table below starts at expression
// 1 and has one column fewer than there are expressions.
constexpr const char* kPlainExpression = "表情：通常";
// Expressions 1-13 in each variant.
constexpr const char* kExpressionNames[kVariants][kExpressions - 1] = {
    {"表情：笑顔", "表情：怒り", "表情：悲しみ", "表情：驚き", "表情：ウインク", "表情：穏やか", "表情：疑い",
     "表情：照れ", "表情：困惑", "表情：泣き顔", "表情：ジト目", "表情：得意顔", "表情：眠そう"},
    {"表情：微笑み", "表情：むくれ顔", "表情：しょんぼり", "表情：びっくり", "表情：いたずら顔", "表情：安らぎ",
     "表情：思案顔", "表情：はにかみ", "表情：焦り", "表情：涙目", "表情：呆れ顔", "表情：自慢顔", "表情：うとうと"},
};

// Costumes stand in two columns of six rows: costume 7 is row 3, column 1. Right from the right
// column leaves the grid, from costumes 1, 3 and 5 to expressions 0, 4 and 12, and from the lower
// ones to the pose button.
std::optional<int32_t> FromCostume(Arrow arrow, int32_t c) {
  const int32_t row = c / 2;
  const int32_t column = c % 2;
  switch (arrow) {
    case Arrow::kUp:
      return row == 0 ? std::nullopt : std::optional<int32_t>(Costume(c - 2));
    case Arrow::kDown:
      return row == kCostumes / 2 - 1 ? std::nullopt : std::optional<int32_t>(Costume(c + 2));
    case Arrow::kLeft:
      return column == 0 ? std::nullopt : std::optional<int32_t>(Costume(c - 1));
    case Arrow::kRight:
      if (column == 0) return Costume(c + 1);
      if (c == 1) return Expression(0);
      if (c == 3) return Expression(4);
      if (c == 5) return Expression(12);
      return kPoseButton;
  }
  return std::nullopt;
}

// Expressions stand four to a row, with only 12 and 13 in the last.
std::optional<int32_t> FromExpression(Arrow arrow, int32_t e) {
  const int32_t row = e / 4;
  const int32_t column = e % 4;
  switch (arrow) {
    case Arrow::kUp:
      return row == 0 ? std::nullopt : std::optional<int32_t>(Expression(e - 4));
    case Arrow::kDown:
      // Below 10 and 11 there is no cell (10 + 4 = 14), so they lead to the blush button as the
      // last row does; 9 still leads to 13.
      return e >= 10 ? kBlush : Expression(e + 4);
    case Arrow::kLeft:
      if (column != 0) return Expression(e - 1);
      // Expressions 0 and 4 lead to costume 1, 8 and 12 to costume 3.
      return e < 8 ? Costume(1) : Costume(3);
    case Arrow::kRight:
      // The right edge is 3, 7, 11 and also 13, which ends the short last row.
      if (column == 3 || e == kExpressions - 1) return ActionRow(0);
      return Expression(e + 1);
  }
  return std::nullopt;
}

// r is a row on screen, not an action number: up from row 0 stays put, whatever the list is
// scrolled to.
std::optional<int32_t> FromActionRow(Arrow arrow, int32_t r) {
  switch (arrow) {
    case Arrow::kUp:
      return r == 0 ? std::nullopt : std::optional<int32_t>(ActionRow(r - 1));
    case Arrow::kDown:
      return r == kShownRows - 1 ? kHideButtons : ActionRow(r + 1);
    case Arrow::kLeft:
      return r < 8 ? Expression(3) : kPoseButton;
    case Arrow::kRight:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Counts from 1, so action 0 reads 001. In UTF-8 the five kana take 15 bytes; with three digits
// and the terminator that is 19 of the 32.
std::string ActionLabel(int32_t action) {
  char text[32];
  std::snprintf(text, sizeof text, "アクション%03d", action + 1);
  return text;
}

// Each skipped pose at or below the number reached so far pushes it up by one, so kSkippedPoses
// must stay in ascending order. Action 28 gives 28 and action 29 gives 30; action 74 becomes 75 at
// the first step, then 76 at the second; action 179 passes all four and gives 183.
int32_t PoseOfAction(int32_t action) {
  int32_t pose = action;
  for (int32_t skipped : kSkippedPoses) {
    if (pose >= skipped) ++pose;
  }
  return pose;
}

std::array<int32_t, kActions> MakePoseTable() {
  std::array<int32_t, kActions> table{};
  for (int32_t a = 0; a < kActions; ++a) table[static_cast<size_t>(a)] = PoseOfAction(a);
  return table;
}

bool PoseNeedsClearing(int32_t pose) {
  return std::find(std::begin(kPosesToClear), std::end(kPosesToClear), pose) != std::end(kPosesToClear);
}

// A costume outside 0-11 is clamped to the nearest one, and any variant but 0 counts as "b".
// Costume 4 in variant 1 gives tb10_h0007.psb and tb10_h0813.psb.
std::vector<std::string> CostumeFiles(int32_t costume, int32_t variant) {
  const std::string base =
      std::string("t") + (variant == 0 ? "a" : "b") + kCostumeCodes[std::clamp(costume, 0, kCostumes - 1)];
  return {base + "_h0007.psb", base + "_h0813.psb"};
}

std::string HelpText(int32_t id, int32_t variant) {
  const HitId hit = HitId::Of(id);
  const auto index = static_cast<int32_t>(hit.index);
  switch (hit.group) {
    case kCostumeGroup:
      return index < kCostumes ? kCostumeNames[index] : "";
    case kExpressionGroup:
      if (index == 0) return kPlainExpression;
      // Expression 1 is entry 0 of its variant's row; index 0 has already returned above, so the
      // subtraction can't go below zero.
      return index < kExpressions ? kExpressionNames[variant == 0 ? 0 : 1][index - 1] : "";
    case kPoseGroup:
      return "ポーズを変更します";
    case kActionRowGroup:
      return "アクションモーションを再生します";
    case kZoomGroup:
      return "ヴェイロリンの拡大率を変更します";
    case kReturnGroup:
      return "ヴェイルViewer画面から戻ります";
    case kScrollBarGroup:
      return "アクションリストをスクロールします";
    case kHideGroup:
      return "各種ボタン類を非表示にします";
    case kBlushGroup:
      return "頬の赤らめのON/OFFを切り替えます";
    case kUnlockGroup:
      return "未解放の衣装も全て解放します";
    default:
      return "";
  }
}

std::optional<int32_t> ArrowTarget(Arrow arrow, std::optional<int32_t> from) {
  if (!from || HitId::IsNone(*from)) return Costume(0);
  const HitId hit = HitId::Of(*from);
  const auto index = static_cast<int32_t>(hit.index);
  if (hit.group == kCostumeGroup && index < kCostumes) return FromCostume(arrow, index);
  if (hit.group == kExpressionGroup && index < kExpressions) return FromExpression(arrow, index);
  if (hit.group == kActionRowGroup && index < kShownRows) return FromActionRow(arrow, index);
  // The buttons outside the grids. ActionRow(17) is the last row shown, so these entries have to
  // follow kShownRows if it changes.
  static constexpr ArrowMoves kMoves[] = {
      {kPoseButton, {kBlush, kArrowStays, Costume(9), kZoom}},
      {kZoom, {ActionRow(17), kArrowStays, kPoseButton, kUnlockAll}},
      {kReturn, {ActionRow(17), kArrowStays, kHideButtons, kArrowStays}},
      {kScrollBar, {kArrowStays, kHideButtons, ActionRow(0), kArrowStays}},
      {kHideButtons, {ActionRow(17), kArrowStays, kUnlockAll, kReturn}},
      {kBlush, {Expression(12), kPoseButton, Costume(5), ActionRow(0)}},
      {kUnlockAll, {ActionRow(17), kArrowStays, kZoom, kHideButtons}},
  };
  return LookUpArrow(kMoves, *from, arrow);
}

}  // namespace veyl_viewer
