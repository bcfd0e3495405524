#include "screens/system/save_load_arrows.h"

#include "screens/system/save_load_layout.h"

namespace save_load {

namespace {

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

constexpr ArrowMoves kMoves[] = {
    {HitId::kNone, {Card(0), Card(0), Card(0), Card(0)}},  {Card(0), {kQuick, Card(2), kArrowStays, Card(1)}},
    {Card(1), {kAuto, Card(3), Card(0), Page(0)}},         {Card(2), {Card(0), Card(4), kArrowStays, Card(3)}},
    {Card(3), {Card(1), Card(5), Card(2), Page(3)}},       {Card(4), {Card(2), Card(6), kArrowStays, Card(5)}},
    {Card(5), {Card(3), Card(7), Card(4), Page(6)}},       {Card(6), {Card(4), Tab(0), kArrowStays, Card(7)}},
    {Card(7), {Card(5), kAll, Card(6), Page(9)}},          {kQuick, {kArrowStays, Card(0), kArrowStays, kAuto}},
    {kAuto, {kArrowStays, Card(1), kQuick, kUp}},          {Page(0), {kQuick, Page(1), Card(1), kUp}},
    {Page(1), {Page(0), Page(2), Card(1), kUp}},           {Page(2), {Page(1), Page(3), Card(1), kUp}},
    {Page(3), {Page(2), Page(4), Card(3), kUp}},           {Page(4), {Page(3), Page(5), Card(3), kUp}},
    {Page(5), {Page(4), Page(6), Card(3), kDown}},         {Page(6), {Page(5), Page(7), Card(5), kDown}},
    {Page(7), {Page(6), Page(8), Card(5), kDown}},         {Page(8), {Page(7), Page(9), Card(5), kDown}},
    {Page(9), {Page(8), Page(10), Card(7), kDown}},        {Page(10), {Page(9), Page(11), Card(7), kDown}},
    {Page(11), {Page(10), Tab(8), Card(7), kDown}},        {kUp, {kAuto, kDown, kAuto, kArrowStays}},
    {kDown, {kUp, Tab(9), Page(11), kArrowStays}},         {kBar, {kUp, kDown, Page(0), kArrowStays}},
    {kMode, {Card(7), kArrowStays, Tab(5), kAll}},         {kAll, {Card(7), kArrowStays, kMode, Tab(7)}},
    {Tab(0), {Card(6), kArrowStays, kArrowStays, Tab(1)}}, {Tab(1), {Card(6), kArrowStays, Tab(0), Tab(2)}},
    {Tab(2), {Card(6), kArrowStays, Tab(1), Tab(3)}},      {Tab(3), {Card(6), kArrowStays, Tab(2), Tab(4)}},
    {Tab(4), {Card(6), kArrowStays, Tab(3), Tab(5)}},      {Tab(5), {Card(6), kArrowStays, Tab(4), kMode}},
    {Tab(7), {Card(7), kArrowStays, kAll, Tab(8)}},        {Tab(8), {Page(11), kArrowStays, Tab(7), Tab(9)}},
    {Tab(9), {kDown, kArrowStays, Tab(8), kArrowStays}},
};

}  // namespace

std::optional<int32_t> ArrowTarget(int32_t highlighted, Arrow arrow) {
  return LookUpArrow(kMoves, HitId::IsNone(highlighted) ? HitId::kNone : highlighted, arrow);
}

}  // namespace save_load
