/*
 * Turns hit ids into help lines and arrow keys into the next item. ArrowTarget splits by where the
 * pointer is: cells go through FromCell, which needs the page's present cells, the section tabs
 * through the extras' shared moves, and the page's other items through a fixed table. It keeps no
 * state between calls.
 */
#include "screens/extras/cg_mode_layout.h"

#include <cstdio>

namespace cg_mode {

namespace {

using cg_sheet::kCellsPerPage;
using cg_sheet::kCellsPerRow;

// The buffer holds 63 bytes and the terminator; snprintf cuts longer text rather than overrunning.
std::string Formatted(const char* format, int32_t value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

bool Present(const std::array<bool, kCellsPerPage>& present, int32_t cell) {
  return cell >= 0 && cell < kCellsPerPage && present[static_cast<size_t>(cell)];
}

// Left and up need no check, because the present cells run unbroken from cell 0, so a lower index
// is present too; right and down can meet the end of the list and then stay.
std::optional<int32_t> FromCell(Arrow arrow, int32_t i, const std::array<bool, kCellsPerPage>& present) {
  const int32_t column = i % kCellsPerRow;
  switch (arrow) {
    case Arrow::kUp:
      return i < kCellsPerRow ? kUnlockAll : Cell(i - kCellsPerRow);
    case Arrow::kDown:
      if (i < 2 * kCellsPerRow) {
        if (Present(present, i + kCellsPerRow)) return Cell(i + kCellsPerRow);
        return std::nullopt;
      }
      // The bottom row leads to the row of page items below it.
      switch (i) {
        case 8:
          return kPreviousPage;
        case 9:
          return PageTab(0);
        case 10:
          return PageTab(2);
        default:
          return kReturn;
      }
    case Arrow::kLeft:
      return column == 0 ? kSceneReplayTab : Cell(i - 1);
    case Arrow::kRight:
      if (column < kCellsPerRow - 1 && Present(present, i + 1)) return Cell(i + 1);
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::string HelpText(int32_t id, int32_t page) {
  const HitId hit = HitId::Of(id);
  switch (hit.group) {
    case kCellGroup:
      // The pictures carry no number: the help counts them as a player does, the first cell of
      // the first page being CG01.
      return Formatted("CG%02dを表示します", page * kCellsPerPage + static_cast<int32_t>(hit.index) + 1);
    case kPageArrowGroup:
      return hit.index == 0 ? "1ページ前を開きます" : "1ページ後ろを開きます";
    case kPageTabGroup:
      return Formatted("%dページを開きます", static_cast<int32_t>(hit.index) + 1);  // tab 0 reads 1
    case kReturnGroup:
      return "タイトル画面に戻ります";
    case kUnlockGroup:
      return "未解放のCGも全て解放状態にします";
    case kModeTabGroup:
      return omake_parts::SectionButtonHelp(omake_parts::kCGGallery, hit.index);
    default:
      return "";
  }
}

std::optional<int32_t> ArrowTarget(Arrow arrow, std::optional<int32_t> from,
                                   const std::array<bool, kCellsPerPage>& present) {
  if (!from || HitId::IsNone(*from)) return Cell(0);
  const int32_t id = *from;
  const HitId hit = HitId::Of(id);
  if (hit.group == kCellGroup && hit.index < static_cast<uint32_t>(kCellsPerPage)) {
    return FromCell(arrow, static_cast<int32_t>(hit.index), present);
  }
  // Yields nothing for an id that is not a section tab, and the table below takes over.
  if (const auto tabMoves = extras_frame::SectionTabMoves(omake_parts::kCGGallery, id, Cell(0))) {
    return ArrowMoveOrStay(tabMoves->To(arrow));
  }
  // The targets are in the order up, down, left, right: from kNextPage up leads to cell 10, down
  // stays, left leads to the third page tab and right to kReturn.
  static constexpr ArrowMoves kMoves[] = {
      {kPreviousPage, {Cell(9), kArrowStays, kMusicRoomTab, PageTab(0)}},
      {kNextPage, {Cell(10), kArrowStays, PageTab(2), kReturn}},
      {PageTab(0), {Cell(9), kArrowStays, kPreviousPage, PageTab(1)}},
      {PageTab(1), {Cell(10), kArrowStays, PageTab(0), PageTab(2)}},
      {PageTab(2), {Cell(10), kArrowStays, PageTab(1), kNextPage}},
      {kReturn, {Cell(11), kArrowStays, kNextPage, kArrowStays}},
      {kUnlockAll, {kArrowStays, Cell(3), Cell(3), kArrowStays}},
  };
  return LookUpArrow(kMoves, id, arrow);
}

}  // namespace cg_mode
