/*
 * Turns the highlighted hit id and an arrow key into the hit id the pointer should go to. Ids in
 * the tab group go through FromTab, which settles the up key itself and leaves the other keys to
 * the system frame's tab walk. Ids outside that group, and the case of no highlight, are looked up
 * in kMoves. Nothing is stored between calls, so the answer depends on the two arguments alone.
 */
#include "screens/system/save_load_arrows.h"

#include "screens/system/save_load_layout.h"
#include "screens/system/system_frame.h"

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
constexpr int32_t kSettingsTab = Tab(system_frame::kTabSettings);
constexpr int32_t kTitleTab = Tab(system_frame::kTabTitle);
constexpr int32_t kQuitTab = Tab(system_frame::kTabQuit);
constexpr int32_t kTabBeforeGap = Tab(system_frame::kLastScreenTab);
constexpr int32_t kTabAfterGap = Tab(system_frame::kFirstLeavingTab);

// Targets stand in the order up, down, left, right: from Card(0), up leads to the quick button,
// down to Card(2), left stays and right leads to Card(1). Tabs have no row here, because
// ArrowTarget hands their group to FromTab first.
constexpr ArrowMoves kMoves[] = {
    {HitId::kNone, {Card(0), Card(0), Card(0), Card(0)}}, {Card(0), {kQuick, Card(2), kArrowStays, Card(1)}},
    {Card(1), {kAuto, Card(3), Card(0), Page(0)}},        {Card(2), {Card(0), Card(4), kArrowStays, Card(3)}},
    {Card(3), {Card(1), Card(5), Card(2), Page(3)}},      {Card(4), {Card(2), Card(6), kArrowStays, Card(5)}},
    {Card(5), {Card(3), Card(7), Card(4), Page(6)}},      {Card(6), {Card(4), kSettingsTab, kArrowStays, Card(7)}},
    {Card(7), {Card(5), kAll, Card(6), Page(9)}},         {kQuick, {kArrowStays, Card(0), kArrowStays, kAuto}},
    {kAuto, {kArrowStays, Card(1), kQuick, kUp}},         {Page(0), {kQuick, Page(1), Card(1), kUp}},
    {Page(1), {Page(0), Page(2), Card(1), kUp}},          {Page(2), {Page(1), Page(3), Card(1), kUp}},
    {Page(3), {Page(2), Page(4), Card(3), kUp}},          {Page(4), {Page(3), Page(5), Card(3), kUp}},
    {Page(5), {Page(4), Page(6), Card(3), kDown}},        {Page(6), {Page(5), Page(7), Card(5), kDown}},
    {Page(7), {Page(6), Page(8), Card(5), kDown}},        {Page(8), {Page(7), Page(9), Card(5), kDown}},
    {Page(9), {Page(8), Page(10), Card(7), kDown}},       {Page(10), {Page(9), Page(11), Card(7), kDown}},
    {Page(11), {Page(10), kTitleTab, Card(7), kDown}},    {kUp, {kAuto, kDown, kAuto, kArrowStays}},
    {kDown, {kUp, kQuitTab, Page(11), kArrowStays}},      {kBar, {kUp, kDown, Page(0), kArrowStays}},
    {kMode, {Card(7), kArrowStays, kTabBeforeGap, kAll}}, {kAll, {Card(7), kArrowStays, kMode, kTabAfterGap}},
};

// The delete buttons stand between the bar's two groups: the tab row crosses through them.
constexpr system_frame::TabWalk kTabWalk = {.throughDefaults = false, .rightOfScreens = kMode, .leftOfLeaving = kAll};

// Up from a tab: from the screens' tabs to the lower left card, from each leaving tab to what
// stands above it.
int32_t UpFromTab(int32_t n) {
  // Two of these reverse moves in kMoves: Page(11) goes down to the title tab and kDown to the
  // quit tab. Card(7) goes down to kAll instead, so the leave tab's way up has no mirror there.
  switch (n) {
    case system_frame::kTabLeave:
      return Card(7);
    case system_frame::kTabTitle:
      return Page(11);
    case system_frame::kTabQuit:
      return kDown;
    default:
      return Card(6);
  }
}

std::optional<int32_t> FromTab(int32_t n, Arrow arrow) {
  // This test has to come before UpFromTab, whose default would answer Card(6) even for a number
  // that is not on the tab row.
  if (!system_frame::OnTabRow(n, kTabWalk)) return std::nullopt;
  if (arrow == Arrow::kUp) return UpFromTab(n);
  return system_frame::TabBeside(n, arrow, kTabWalk);
}

}  // namespace

std::optional<int32_t> ArrowTarget(int32_t highlighted, Arrow arrow) {
  if (!HitId::IsNone(highlighted)) {
    const HitId hit = HitId::Of(highlighted);
    if (hit.group == kTabs) return FromTab(static_cast<int32_t>(hit.index), arrow);
  }
  // Whatever value counts as none is looked up as HitId::kNone, the key of the table's first row.
  return LookUpArrow(kMoves, HitId::IsNone(highlighted) ? HitId::kNone : highlighted, arrow);
}

}  // namespace save_load
