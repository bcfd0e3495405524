#include "screens/system/notebook_stages.h"

#include <algorithm>

namespace notebook_stages {

const StagedEntry* FindStagedEntry(int32_t entry) {
  const auto found = std::ranges::find(kStagedEntries, entry, &StagedEntry::entry);
  return found == std::end(kStagedEntries) ? nullptr : &*found;
}

PagePlan PlanPage(int32_t entry, int32_t height, uint8_t progress, bool bandKept) {
  PagePlan plan{std::nullopt, std::nullopt, height, std::nullopt};
  const StagedEntry* staged = FindStagedEntry(entry);
  if (staged == nullptr) return plan;

  std::array<int32_t, kMostCuts> cuts = staged->cuts;
  // A dropped band is closed up before the stage is applied, so that the cut lines below it still
  // meet their seams. A picture that does not reach the band's end has nothing below it to move,
  // and is left as it is.
  if (staged->band && !bandKept && height >= staged->band->end) {
    const Band& band = *staged->band;
    plan.bandMove = BandMove{band.end, band.start};
    plan.height -= band.Height();
    for (int32_t& cut : std::span(cuts.data(), static_cast<size_t>(staged->k))) {
      if (cut >= band.end) cut -= band.Height();
    }
  }

  int32_t v = progress;
  if (v > staged->k) {
    if (staged->aboveLast == AboveLast::kWholeWithoutMark) return plan;
    v = staged->k;
  }
  // A cut line at or beyond the picture's end leaves nothing to hide.
  if (v < staged->k && cuts[static_cast<size_t>(v)] < plan.height) {
    plan.cutFrom = cuts[static_cast<size_t>(v)];
    plan.height = *plan.cutFrom;
  }
  // With the band dropped, the band's own stage adds nothing, and its mark falls below the shown
  // part; the screen draws it all the same, where no one sees it.
  if (v > 0) plan.markRow = cuts[static_cast<size_t>(v - 1)] + kMarkBelowCut;
  return plan;
}

}  // namespace notebook_stages
