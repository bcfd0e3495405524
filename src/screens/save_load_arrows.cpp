/*
 * Answers where the pointer goes when an arrow key is pressed on the save and load screens. A
 * constant table holds one target per direction for each starting item, and ArrowTarget searches
 * it row by row and returns the target's id or nothing. The ids are the same ones the hit areas
 * use, so the caller can move the cursor to the answer directly.
 */
#include "screens/save_load_arrows.h"

#include <array>

#include "screens/save_load_layout.h"

namespace save_load {

namespace {

constexpr int32_t kStay = -2;  // the key does not move the pointer from there
constexpr int32_t kNothing = -1;

constexpr int32_t Card(uint32_t i) { return Id(kCards, i); }
constexpr int32_t Page(uint32_t k) { return Id(kPages, k); }
constexpr int32_t Tab(uint32_t n) { return Id(kTabs, n); }
constexpr int32_t kQuick = Id(kNewest, kNewestQuick);
constexpr int32_t kAuto = Id(kNewest, kNewestAuto);
constexpr int32_t kUp = Id(kScroll, kScrollUp);
constexpr int32_t kDown = Id(kScroll, kScrollDown);
constexpr int32_t kBar = Id(kScroll, kScrollBar);
constexpr int32_t kMode = Id(kDeleteButtons, kDeleteMode);
constexpr int32_t kAll = Id(kDeleteButtons, kDeleteAll);

// The order of the four targets must match the numeric values of ArrowKey, because ArrowTarget
// uses the key as the index. From Card(7), for example, down gives kAll and right gives Page(9).
struct Move {
  int32_t from;
  std::array<int32_t, 4> to;  // up, down, left, right
};

constexpr Move kMoves[] = {
    {kNothing, {Card(0), Card(0), Card(0), Card(0)}}, {Card(0), {kQuick, Card(2), kStay, Card(1)}},
    {Card(1), {kAuto, Card(3), Card(0), Page(0)}},    {Card(2), {Card(0), Card(4), kStay, Card(3)}},
    {Card(3), {Card(1), Card(5), Card(2), Page(3)}},  {Card(4), {Card(2), Card(6), kStay, Card(5)}},
    {Card(5), {Card(3), Card(7), Card(4), Page(6)}},  {Card(6), {Card(4), Tab(0), kStay, Card(7)}},
    {Card(7), {Card(5), kAll, Card(6), Page(9)}},     {kQuick, {kStay, Card(0), kStay, kAuto}},
    {kAuto, {kStay, Card(1), kQuick, kUp}},           {Page(0), {kQuick, Page(1), Card(1), kUp}},
    {Page(1), {Page(0), Page(2), Card(1), kUp}},      {Page(2), {Page(1), Page(3), Card(1), kUp}},
    {Page(3), {Page(2), Page(4), Card(3), kUp}},      {Page(4), {Page(3), Page(5), Card(3), kUp}},
    {Page(5), {Page(4), Page(6), Card(3), kDown}},    {Page(6), {Page(5), Page(7), Card(5), kDown}},
    {Page(7), {Page(6), Page(8), Card(5), kDown}},    {Page(8), {Page(7), Page(9), Card(5), kDown}},
    {Page(9), {Page(8), Page(10), Card(7), kDown}},   {Page(10), {Page(9), Page(11), Card(7), kDown}},
    {Page(11), {Page(10), Tab(8), Card(7), kDown}},   {kUp, {kAuto, kDown, kAuto, kStay}},
    {kDown, {kUp, Tab(9), Page(11), kStay}},          {kBar, {kUp, kDown, Page(0), kStay}},
    {kMode, {Card(7), kStay, Tab(5), kAll}},          {kAll, {Card(7), kStay, kMode, Tab(7)}},
    {Tab(0), {Card(6), kStay, kStay, Tab(1)}},        {Tab(1), {Card(6), kStay, Tab(0), Tab(2)}},
    {Tab(2), {Card(6), kStay, Tab(1), Tab(3)}},       {Tab(3), {Card(6), kStay, Tab(2), Tab(4)}},
    {Tab(4), {Card(6), kStay, Tab(3), Tab(5)}},       {Tab(5), {Card(6), kStay, Tab(4), kMode}},
    {Tab(7), {Card(7), kStay, kAll, Tab(8)}},         {Tab(8), {Page(11), kStay, Tab(7), Tab(9)}},
    {Tab(9), {kDown, kStay, Tab(8), kStay}},
};

}  // namespace

std::optional<int32_t> ArrowTarget(int32_t highlighted, ArrowKey key) {
  // Negative ids all fold into kNothing, whose row sends each direction to Card(0), so the first
  // key press lands on the first card.
  if (highlighted < 0) highlighted = kNothing;
  for (const Move& move : kMoves) {
    if (move.from != highlighted) continue;
    const int32_t to = move.to[static_cast<size_t>(key)];
    if (to == kStay) return std::nullopt;
    return to;
  }
  // Reached for an item with no row of its own, such as Tab(6); the pointer then stays, as it does
  // for kStay.
  return std::nullopt;
}

}  // namespace save_load
