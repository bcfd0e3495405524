// The frame every extras screen stands in (the CG gallery, the scene replay, the music room and
// the heroine viewer), between the shared parts (omake_parts.h) and each screen's own tables:
//
// - Showing: the screen's page layer shows with a fade in from the cover, and hides faded out.
// - The pointer: the item under it is tracked by StepHover, each screen drawing its items by
//   DrawItem and its help line by DrawHelp.
// - The arrows move the pointer onto the item the screen's ArrowTarget names (MovePointerOnto
//   may put it on a particular spot of the item), then the pointer is tracked at once.
// - A decide decides the item under the pointer, then waits for the decide keys: the frame decides
//   the items every section's screen has (the way back, unlock-all and the section tabs), the
//   screen its own (Decide).
// - The wheel turns the screen's pages (or rows) by one step back or on (PageBy).
// - The section tab row: a tab per extras section on every section's screen but the viewer, hit
//   group 0xA with the section as index, each in one place and one piece of any screen's sheet.
//   A tab hands over to its section when that is open and not the one running.
// - The way back to the title: pressed, and the run ends with kResultToTitle.
// - The unlock-all button: pressed, the question of the screen asked, and a yes unlocks.
//
// The hand-over: the screen ends with kResultToSection + the section, having cleared the page the
// next screen opens at and stored the section asked for, both in the variable store's system
// values.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "screens/extras/omake_parts.h"
#include "script/extras_mode.h"
#include "ui/arrow_keys.h"
#include "ui/hit_id.h"
#include "ui/hover.h"
#include "ui/item_state.h"
#include "ui/sheet_cut.h"

namespace extras_frame {

// The hand-over's result and system values (script/extras_mode.h, which the extras command reads).
using extras_mode::kAskedSectionValue;
using extras_mode::kOpeningPageValue;
using extras_mode::kResultToSection;

// What the screen of a section gives the extras command when the player goes back to the title.
constexpr int32_t kResultToTitle = -1;

// The hit-id groups every section's screen has: the way back to the title and the unlock-all
// button, one of each.
constexpr uint32_t kReturnGroup = 3;
constexpr uint32_t kUnlockGroup = 4;

// The section tabs: group 0xA of each section's hit areas, the index the section.
constexpr uint32_t kSectionTabGroup = 0xA;
constexpr int32_t kSections = omake_parts::kTabSections;
constexpr int32_t SectionTab(int32_t section) {
  return HitId{kSectionTabGroup, static_cast<uint32_t>(section)}.Value();
}
// Section s's tab: its looks a step down from (210 s, 0) of the screen's sheet.
constexpr int32_t kTabWidth = 210;
constexpr int32_t kTabHeight = 164;
constexpr platform::Point kTabPlaces[] = {{38, 121}, {8, 300}, {38, 479}};
static_assert(std::size(kTabPlaces) == kSections, "a place for every section's tab");
constexpr SheetCut SectionTabCut(int32_t section) {
  return {SectionTab(section),
          kTabPlaces[section].x,
          kTabPlaces[section].y,
          kTabWidth,
          kTabHeight,
          kTabWidth * section,
          0,
          0,
          kTabHeight};
}

// The tabs a section's screen shows, top to bottom: every section's but its own.
constexpr std::array<int32_t, kSections - 1> OtherSectionTabs(int32_t own) {
  std::array<int32_t, kSections - 1> tabs{};
  size_t n = 0;
  for (int32_t section = 0; section < kSections; ++section) {
    if (section != own) tabs[n++] = SectionTab(section);
  }
  return tabs;
}
// A table of cuts kept as a plain array, so that a screen's table reads as one (its `cuts`).
template <size_t N>
struct CutTable {
  SheetCut cuts[N];
};
// A section's screen's own item cuts followed by the cuts of the tabs it shows.
template <size_t N>
constexpr CutTable<N + kSections - 1> WithOtherSectionTabs(int32_t own, const SheetCut (&items)[N]) {
  CutTable<N + kSections - 1> table{};
  size_t n = 0;
  for (const SheetCut& cut : items) table.cuts[n++] = cut;
  for (int32_t section = 0; section < kSections; ++section) {
    if (section != own) table.cuts[n++] = SectionTabCut(section);
  }
  return table;
}
// The arrow moves of the tabs a section's screen shows: up and down along the column, right to
// `beside` (the screen's item beside the column); none when `from` is not one of them.
constexpr std::optional<ArrowMoves> SectionTabMoves(int32_t own, int32_t from, int32_t beside) {
  const std::array<int32_t, kSections - 1> tabs = OtherSectionTabs(own);
  for (size_t n = 0; n < tabs.size(); ++n) {
    if (tabs[n] != from) continue;
    return ArrowMoves{
        from,
        {n > 0 ? tabs[n - 1] : kArrowStays, n + 1 < tabs.size() ? tabs[n + 1] : kArrowStays, kArrowStays, beside}};
  }
  return std::nullopt;
}

// The depth the extras' question box opens at over a section's screen.
constexpr int32_t kQuestionDepth = 3;

}  // namespace extras_frame

class ExtrasFrame : public IOmakeParts {
 public:
  // section: the screen's own section (omake_parts::kNoMode for the viewer, which has no tabs);
  // unlockQuestion: the extras question box's question unlock-all asks on the screen.
  ExtrasFrame(const ScreenContext& context, omake_parts::Mode section, int32_t unlockQuestion);

  void Show() override { ShowPage(PageLayer()); }
  void Hide() override { HidePage(PageLayer(), PageHideTicks()); }
  bool IsShown() override { return IsPageShown(PageLayer()); }
  void OnArrow(Arrow arrow) override;
  void OnWheel(int32_t value) override;
  void OnDecide() override;

 protected:
  // --- What each screen gives ---
  // The layer its page is drawn on, which shows and hides with the screen (none: the screen shows
  // its layers itself), and the ticks the page takes to fade out as the screen hides.
  virtual CSpriteLayer* PageLayer() { return nullptr; }
  virtual int32_t PageHideTicks() { return kScreenStepTicks; }
  // Draws one of its items in a look, asking for the frame itself.
  virtual void DrawItem(int32_t id, ItemState state) = 0;
  // The help line of the item (HitId::kNone: the pointer is on none).
  virtual void DrawHelp(int32_t id) = 0;
  // A decide on one of the screen's own items under the pointer (never HitId::kNone).
  virtual void Decide(int32_t id) = 0;
  // Where an arrow leads from the item under the pointer (HitId::kNone for none); none: it stays.
  virtual std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) = 0;
  // The wheel: -1 a step back, 1 a step on, where the screen has one.
  virtual void PageBy(int32_t step) = 0;
  // Puts the pointer on the item an arrow led to (the frame: the middle of its area).
  virtual void MovePointerOnto(int32_t id);
  // After a yes to the unlock-all question: everything the screen offers unlocked and drawn.
  virtual void UnlockEverything() {}

  // --- What the frame gives the screen ---
  // The start of a run: the wheel and the pointer forgotten, the screen's hit areas read afresh and
  // the run on. An area file that cannot be read is told to the player: false.
  bool BeginRun(const std::string& areaName, std::span<const HitAreaGroup> known);
  // The background (sprite layer 0) as the section opened, from its copy (layer 1): the help bar
  // cut from the sheet onto it and the completion in large digits; the help line drawn afresh.
  // Without a percent none is drawn.
  void RestoreBackground(CSpriteLayer* sheet, const SheetCut& helpBar, CutBlend blend, std::optional<uint32_t> percent);
  // The help line (UTF-8) in the box of the target, with a frame when it changed.
  void ShowHelpLine(const std::string& text, ILayer* target, const platform::Rect& box);
  // The item under the pointer drawn at rest and the one reached lit, with its help line, when the
  // pointer passed to another item; true then.
  bool TrackPointer();
  // The decide sound and the item shown pressed at once.
  void Press(int32_t id);
  // Whether the id is a section tab, and whether its section may be entered from here.
  static bool IsSectionTab(int32_t id);
  bool IsSectionOpen(int32_t id);
  // The unlock-all button pressed and let go, then the question; a yes unlocks everything.
  void DecideUnlockAll(int32_t id, int32_t depth = extras_frame::kQuestionDepth);

  HoverTracker hover_;

 private:
  // A decide on an item of a group every section's screen has; false for any other item.
  bool DecideSharedItem(int32_t id);
  // A tab whose section is open: pressed, and the screen ends handing over to the section.
  // Nothing for a closed one or the section running.
  void DecideSectionTab(int32_t id);

  omake_parts::Mode section_;
  int32_t unlockQuestion_;
};
