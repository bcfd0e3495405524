// The investigation notebook's page stages. An entry whose page grows with the story keeps all its
// stages stacked downwards in one tall picture; a progress flag tells how far the story has come,
// and the notebook hides the stages not reached yet and marks the newest one. This file holds the
// tables and works out what to do to the picture; drawing it is the notebook screen's business.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace notebook_stages {

// The page picture is this wide; every move and cut spans the whole width from x 0.
constexpr int32_t kPageWidth = 808;
// The unseen-content mark stands this far below the top of the part a stage adds, so that it sits
// inside the new text instead of on the seam.
constexpr int32_t kMarkBelowCut = 16;
// The most cut lines any entry has.
constexpr int32_t kMostCuts = 6;

// What a progress value beyond the last stage means differs by entry: for some the story keeps
// counting past the notebook's stages, for others such a value is how the story says "everything
// is known" and nothing is left to point at.
enum class AboveLast : uint8_t {
  kCountsAsLast,      // shown as the last stage, with its mark
  kWholeWithoutMark,  // the whole picture, and no mark
};

// A band of rows that forms a stage of its own and stays in the picture only while its flag is set
// (it tells of a branch of the story the player may never see).
struct Band {
  int32_t start;  // first row of the band
  int32_t end;    // first row after it
  int32_t flag;   // byte flag that keeps it
  constexpr int32_t Height() const { return end - start; }
};

struct StagedEntry {
  int32_t entry;
  int32_t progressFlag;
  // Rows of the page picture where the page ends for the progress values 0 to k - 1.
  std::array<int32_t, kMostCuts> cuts;
  int32_t k;
  std::optional<Band> band;
  AboveLast aboveLast;
};

// Entries not listed have no stages and always show their whole picture without the mark.
constexpr StagedEntry kStagedEntries[] = {
    {0, 940, {276, 638}, 2, std::nullopt, AboveLast::kCountsAsLast},
    {1, 941, {640}, 1, std::nullopt, AboveLast::kCountsAsLast},
    {3, 943, {482}, 1, std::nullopt, AboveLast::kCountsAsLast},
    {4, 944, {220}, 1, std::nullopt, AboveLast::kCountsAsLast},
    {5, 945, {221, 506, 740}, 3, Band{221, 506, 985}, AboveLast::kWholeWithoutMark},
    {6, 946, {456, 716, 1292, 1396, 1864}, 5, Band{1292, 1396, 986}, AboveLast::kWholeWithoutMark},
    {7, 947, {462, 904, 1140, 1298, 1534, 2105}, 6, std::nullopt, AboveLast::kWholeWithoutMark},
    {8, 948, {352, 950, 1210, 1344, 1866}, 5, Band{1210, 1344, 988}, AboveLast::kWholeWithoutMark},
    {9, 949, {250, 666, 926, 1680, 2022}, 5, std::nullopt, AboveLast::kWholeWithoutMark},
    {10, 950, {1052}, 1, std::nullopt, AboveLast::kCountsAsLast},
    {12, 952, {145}, 1, std::nullopt, AboveLast::kCountsAsLast},
    {14, 954, {245, 740}, 2, std::nullopt, AboveLast::kWholeWithoutMark},
    {17, 957, {117}, 1, std::nullopt, AboveLast::kCountsAsLast},
    {20, 960, {170, 352}, 2, Band{170, 352, 1000}, AboveLast::kWholeWithoutMark},
};

// The staged entry's row of the table, or null for an entry without stages.
const StagedEntry* FindStagedEntry(int32_t entry);

// Rows from `from` to the picture's height move up to `to`; the height falls by from - to.
struct BandMove {
  int32_t from;
  int32_t to;
};

// What to do to an entry's page picture, in order: the band move, then the cut (the alpha cleared
// from that row down, the picture taking it as its height), then the mark.
struct PagePlan {
  std::optional<BandMove> bandMove;
  std::optional<int32_t> cutFrom;
  int32_t height;  // the page's height once all of the above is done
  std::optional<int32_t> markRow;
};

// `height` is the page picture's as loaded; `progress` is the progress flag's byte as stored
// (unsigned, so that a large value reads as beyond the last stage); `bandKept` is whether the
// entry's band flag is set, ignored for entries without a band.
PagePlan PlanPage(int32_t entry, int32_t height, uint8_t progress, bool bandKept);

// Unlocking everything sets each progress and band flag to its final value, so that each page shows
// its last stage; where a flag was short of it, the entry gained content and is marked unread.
struct UnlockStep {
  int32_t flag;
  int32_t finalValue;
  int32_t entryFlagMarkedUnread;
};

constexpr UnlockStep kUnlockSteps[] = {
    {940, 2, 900}, {941, 1, 901}, {943, 1, 903}, {944, 1, 904}, {945, 3, 905}, {946, 5, 906},
    {947, 6, 907}, {948, 5, 908}, {949, 5, 909}, {950, 1, 910}, {952, 1, 912}, {954, 2, 914},
    {957, 1, 917}, {960, 2, 920}, {985, 1, 905}, {986, 1, 906}, {988, 1, 908}, {1000, 1, 920},
};

}  // namespace notebook_stages
