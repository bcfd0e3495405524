/*
 * Pins down the rules of the button bar as plain data, with no window or loop running. A set of
 * conditions goes into the state lookup, and the answers for all 14 buttons come back as one
 * string of digits, so a change in any button shows up even in a case about another. The second
 * test takes the sheet cuts of the same buttons and follows their steps to the picture of a later
 * state.
 */
#include "meswnd/mes_button_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using mes_button::Conditions;

// A read message in the window with everything available: saves exist, the history holds a
// message, the notebook is open.
Conditions Ready() {
  Conditions c;
  c.messageRead = true;
  c.loadAllowed = true;
  c.quickLoadAllowed = true;
  c.historyEmpty = false;
  c.notebookOpen = true;
  return c;
}

// The 14 states as digits, button 0 first.
std::string States(const Conditions& c) {
  std::string states;
  // The string position is the button id only as long as each column is a single digit. A column
  // of 10 or more would shift all the digits after it.
  for (int32_t id = 0; id < mes_button::kButtonCount; ++id) states += std::to_string(ColumnOf(mes_button::ButtonState(id, c)));
  return states;
}

TEST(MesButtonTable, StatesFollowTheModesAndTheScriptsSwitches) {
  const struct {
    const char* what;
    std::function<void(Conditions&)> change;
    // A 0 is a usable button, 2 a toggle shown on and 3 a disabled button, so "00002002000000" has
    // buttons 4 and 7 on and the rest usable.
    const char* states;  // buttons 0..13
  } cases[] = {
      {"everything available", [](Conditions&) {}, "00000000000000"},
      {"skipping in the window: all but skip and hide disabled, skip on", [](Conditions& c) { c.skip = true; },
       "33333333323330"},
      {"skipping in the choice menu: save, load, quick save and load, backlog, settings usable",
       [](Conditions& c) {
         // Skipping alone disables buttons 0 to 3, but together with the choice menu they stay
         // usable, so the two flags have to be judged together.
         c.skip = true;
         c.fromChoice = true;
       },
       "00003303320330"},
      {"scene skip unavailable on an unread message", [](Conditions& c) { c.messageRead = false; }, "00000300000000"},
      {"scene skip unavailable in the choice menu", [](Conditions& c) { c.fromChoice = true; }, "00000300000000"},
      {"scene skip unavailable where jumping is off", [](Conditions& c) { c.jumpDisabled = true; }, "00000300000000"},
      {"notebook closed until its flag is set", [](Conditions& c) { c.notebookOpen = false; }, "00000000000300"},
      {"no saving: save, load, quick save, quick load, scene skip and notebook disabled",
       [](Conditions& c) { c.noSave = true; }, "33330300000300"},
      {"no save yet: load disabled", [](Conditions& c) { c.loadAllowed = false; }, "03000000000000"},
      {"no quick save yet: quick load disabled", [](Conditions& c) { c.quickLoadAllowed = false; }, "00030000000000"},
      {"empty history: backlog disabled", [](Conditions& c) { c.historyEmpty = true; }, "00000030000000"},
      {"read-skip on a read message: only read-skip itself and hide",
       [](Conditions& c) {
         c.readSkipFlag = true;
         c.oneMes = true;
       },
       "33333333233330"},
      {"read-skip on an unread message: the menu button stays disabled, scene skip too",
       [](Conditions& c) {
         c.readSkipFlag = true;
         c.oneMes = true;
         c.messageRead = false;
       },
       "00000300200030"},
      {"read-skip in the choice menu on a read message",
       [](Conditions& c) {
         c.readSkipFlag = true;
         c.oneMes = true;
         c.fromChoice = true;
       },
       "00000303230030"},
      {"toggles shown on: voice loop, auto",
       [](Conditions& c) {
         c.voiceLoop = true;
         c.autoRead = true;
       },
       "00002002000000"},
  };
  for (const auto& entry : cases) {
    // Each case starts from a fresh Ready(), so its digits come from its own change alone.
    Conditions c = Ready();
    entry.change(c);
    EXPECT_EQ(States(c), entry.states) << entry.what;
  }
  // The ids just outside 0 to 13 must answer kNormal too.
  EXPECT_EQ(mes_button::ButtonState(-1, Ready()), ItemState::kNormal);
  EXPECT_EQ(mes_button::ButtonState(14, Ready()), ItemState::kNormal);
}

TEST(MesButtonTable, PicturesStepOneRowPerState) {
  const auto cuts = mes_button::ButtonCuts();
  ASSERT_EQ(cuts.size(), 14u);
  const SheetCut* backlog = FindSheetCut(cuts, mes_button::kBacklog);
  ASSERT_NE(backlog, nullptr);
  // Three steps from the first picture lead to column 3, the disabled one. The x sum must be 946
  // and the y sum 440 + 108 = 548.
  EXPECT_EQ(backlog->sheetX + backlog->stepX * 3, 946);
  EXPECT_EQ(backlog->sheetY + backlog->stepY * 3, 440 + 36 * 3);
  const SheetCut* hide = FindSheetCut(cuts, mes_button::kHideWindow);
  ASSERT_NE(hide, nullptr);
  EXPECT_EQ(hide->sheetY + hide->stepY * 2, 584 + 33 * 2);
  EXPECT_EQ(hide->width, 33);
}

}  // namespace
