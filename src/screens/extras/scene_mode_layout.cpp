/*
 * Turns the hit ids of the scene replay's items into help lines and arrow-key targets, and builds
 * the preview pictures' file names. Help and arrows both split an id into group and index and
 * choose by those; no state is kept between calls. For the arrows, cells and page tabs have
 * functions of their own, the section tabs follow moves shared with the other extras, and a small
 * table covers the remaining items.
 */
#include "screens/extras/scene_mode_layout.h"

#include <cstdio>

namespace scene_mode {

namespace {

// The buffer holds 63 bytes and the terminator; snprintf cuts off what is longer, so a longer text
// needs a larger buffer.
std::string Formatted(const char* format, int32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// The range check lets callers pass a neighbour off the page, which counts as unused.
bool Used(const std::array<bool, kCellsPerPage>& used, int32_t cell) {
  return cell >= 0 && cell < kCellsPerPage && used[static_cast<size_t>(cell)];
}

std::optional<int32_t> IfUsed(const std::array<bool, kCellsPerPage>& used, int32_t cell) {
  if (Used(used, cell)) return Cell(cell);
  return std::nullopt;
}

// Up and left go unchecked because the scenes fill the page from cell 0; down and right can meet
// an empty cell. With cell 8 empty, down from 5 and right from 7 stay, while down from 7 reaches
// the back button.
std::optional<int32_t> FromCell(Arrow arrow, int32_t i, const std::array<bool, kCellsPerPage>& used) {
  const int32_t column = i % kCellsPerRow;
  const bool bottomRow = i >= kCellsPerPage - kCellsPerRow;
  switch (arrow) {
    case Arrow::kUp:
      if (i >= kCellsPerRow) return Cell(i - kCellsPerRow);
      return std::nullopt;
    case Arrow::kDown:
      return bottomRow ? std::optional<int32_t>(kBack) : IfUsed(used, i + kCellsPerRow);
    case Arrow::kLeft:
      return column == 0 ? kCGGalleryButton : Cell(i - 1);
    case Arrow::kRight:
      return column == kCellsPerRow - 1 ? std::optional<int32_t>(kUnlockAll) : IfUsed(used, i + 1);
  }
  return std::nullopt;
}

// The page column's items lead left to the grid's last column, to its top cell when it holds a
// scene.
int32_t IntoTheGrid(const std::array<bool, kCellsPerPage>& used) {
  return Used(used, kCellsPerRow - 1) ? Cell(kCellsPerRow - 1) : Cell(kCellsPerRow - 2);
}

// The page tabs stand in a column between the arrows: up from the first is the previous page,
// down from the last the next.
std::optional<int32_t> FromTab(Arrow arrow, int32_t n, const std::array<bool, kCellsPerPage>& used) {
  // With one page, tab 0 is both first and last: up gives the previous-page arrow, down the
  // next-page arrow.
  switch (arrow) {
    case Arrow::kUp:
      return n == 0 ? kPreviousPage : PageTab(n - 1);
    case Arrow::kDown:
      return n == kPages - 1 ? kNextPage : PageTab(n + 1);
    case Arrow::kLeft:
      return IntoTheGrid(used);
    case Arrow::kRight:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string PreviewPictureName(int32_t scene) { return Formatted("scene_thumb%02d.akb", scene); }

std::string HelpText(int32_t id, int32_t page) {
  const HitId hit = HitId::Of(id);
  switch (hit.group) {
    case kCellGroup:
      // Counted as a player counts the stills, from 01, as the CG gallery counts its cells.
      return Formatted("シーン%02dを再生します", SceneNumber(page, static_cast<int32_t>(hit.index)) + 1);
    case kPageArrowGroup:
      return hit.index == 0 ? "1ページ前を開きます" : "1ページ後ろを開きます";
    case kPageTabGroup:
      return Formatted("%dページを開きます", static_cast<int32_t>(hit.index) + 1);  // tab 0 reads 1
    case kBackGroup:
      return "タイトル画面に戻ります";
    case kSectionGroup:
      return omake_parts::SectionButtonHelp(omake_parts::kSceneReplay, hit.index);
    default:
      return "";
  }
}

std::optional<int32_t> ArrowTarget(Arrow arrow, std::optional<int32_t> from,
                                   const std::array<bool, kCellsPerPage>& used) {
  if (!from || HitId::IsNone(*from)) return Cell(0);
  const int32_t id = *from;
  const HitId hit = HitId::Of(id);
  if (hit.group == kCellGroup && hit.index < static_cast<uint32_t>(kCellsPerPage)) {
    return FromCell(arrow, static_cast<int32_t>(hit.index), used);
  }
  if (hit.group == kPageTabGroup && hit.index < static_cast<uint32_t>(kPages)) {
    return FromTab(arrow, static_cast<int32_t>(hit.index), used);
  }
  if (const auto tabMoves = extras_frame::SectionTabMoves(omake_parts::kSceneReplay, id, Cell(0))) {
    return ArrowMoveOrStay(tabMoves->To(arrow));
  }
  // Each row lists up, down, left, right. Cells 7 and 2 are fixed and not checked against used, so
  // they must keep holding scenes if the scene table changes.
  const ArrowMoves moves[] = {
      {kPreviousPage, {kArrowStays, PageTab(0), IntoTheGrid(used), kArrowStays}},
      {kNextPage, {PageTab(kPages - 1), kBack, IntoTheGrid(used), kArrowStays}},
      {kBack, {kUnlockAll, kArrowStays, Cell(7), kArrowStays}},
      {kUnlockAll, {kArrowStays, kBack, Cell(2), kArrowStays}},
  };
  return LookUpArrow(moves, id, arrow);
}

}  // namespace scene_mode
