// What a right click does where the story waits, by the player's setting: the screen's own part
// of each action, and the menus the game parts open.
#include "ui/right_click_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/settings.h"
#include "frame/user_config.h"
#include "script/screen_registry.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"
#include "ui/screen_context.h"

namespace {

// Writes into the journal the menu pages below also use, so one list shows the order of calls
// across the screen and the pages. The journal is not owned and must outlive the screen.
class JournalRightClickScreen final : public IRightClickScreen {
 public:
  explicit JournalRightClickScreen(std::vector<std::string>* journal) : journal_(journal) {}
  void HideByRightClick() override { journal_->push_back("hide"); }
  void AutoReadSwitched(bool on) override { journal_->push_back(on ? "auto read on" : "auto read off"); }
  void ReadSkipSwitched(bool on) override { journal_->push_back(on ? "read skip on" : "read skip off"); }
  void ShowAfterMenu() override { journal_->push_back("shown again"); }

 private:
  std::vector<std::string>* journal_;
};

// A system-menu page that closes the menu at once.
class JournalPage final : public IScreen {
 public:
  JournalPage(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  CScriptValue DoModal() override {
    journal_->push_back("menu " + name_);
    return CScriptValue(CGameParts::kPageClose);
  }

 private:
  std::vector<std::string>* journal_;
  std::string name_;
};

// Passes DoModal on to a JournalPage it holds, since the save screen has to be an ISaveScreen and
// JournalPage is final. The other saving calls do nothing and leave no trace in the journal.
class SaveJournalPage final : public ISaveScreen {
 public:
  explicit SaveJournalPage(std::vector<std::string>* journal) : page_(journal, "save") {}
  CScriptValue DoModal() override { return page_.DoModal(); }
  void AutoSave() override {}
  void QuickSave(int32_t) override {}
  void QuickLoad() override {}
  void Continue() override {}

 private:
  JournalPage page_;
};

// Puts journalling pages in place of the three menu screens, so that a menu the rule opens leaves
// its name in the journal and closes again without input.
class RightClickRuleTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Start({{"start.mes", "end\n"}});
    RegisterScreen<ScreenId::kConfiguration>(
        [this] { return std::make_unique<JournalPage>(&journal_, "configuration"); });
    RegisterScreen<ScreenId::kLoad>([this] { return std::make_unique<JournalPage>(&journal_, "load"); });
    RegisterScreen<ScreenId::kSave>([this] { return std::make_unique<SaveJournalPage>(&journal_); });
    GetGameParts()->CreateParts();
    // The cases write the save flag by index, which needs the element to be there already.
    document_->GetFlags().values.resize(80);
  }
  // Undoes the set-up from its end. The registered factories capture this fixture, so the registry
  // has to be emptied before the fixture is gone.
  void TearDown() override {
    DeleteGameParts();
    ClearScreenRegistry();
    ScreenFixture::TearDown();
  }
};

// Settings 4 and 5 each depend on one condition and fall back to the configuration menu without
// it: 4 needs an existing save, 5 the capture allowed. Their fallback rows switch the other
// condition on, to show that it does not help.
TEST_F(RightClickRuleTest, TheSettingChoosesTheActionAndTheMenuItOpens) {
  struct Case {
    int32_t setting;
    bool saveExists, captureAllowed;
    bool acts;
    std::vector<std::string> journal;
  };
  // The last two rows lie outside the settings 0 to 5: the rule reports that it did not act and
  // calls nothing on the screen.
  const Case cases[] = {
      {0, false, false, true, {"hide"}},
      {1, false, false, true, {"auto read on"}},
      {2, true, true, true, {"menu configuration", "shown again"}},
      {3, false, false, true, {"read skip on"}},
      {4, true, false, true, {"menu load", "shown again"}},
      {4, false, true, true, {"menu configuration", "shown again"}},
      {5, false, true, true, {"menu save", "shown again"}},
      {5, true, false, true, {"menu configuration", "shown again"}},
      {6, true, true, false, {}},
      {-1, true, true, false, {}},
  };
  CGameParts* parts = GetGameParts();
  for (const Case& c : cases) {
    SetConfigInt("/Config/System", c.setting);
    // Both switches go back to off for each case, because an earlier one may have turned them;
    // "auto read on" and "read skip on" are expected from that start.
    SetConfigInt("/Config/AutoRead", 0);
    SetConfigInt("/Config/OneMes", 0);
    document_->GetFlags().values[CScriptFlags::kValueSaveExists] = CScriptValue(c.saveExists ? 1 : 0);
    if (c.captureAllowed) {
      parts->SetGameStatus(CGameParts::kCaptureAllowed);
    } else {
      // The game parts live on through the loop, so the status a former case set has to be cleared
      // explicitly.
      parts->ClearGameStatus(CGameParts::kCaptureAllowed);
    }
    journal_.clear();
    JournalRightClickScreen screen(&journal_);
    EXPECT_EQ(RunRightClickRule(MakeScreenContext(), screen), c.acts) << c.setting;
    EXPECT_EQ(journal_, c.journal) << c.setting << (c.saveExists ? " save" : "")
                                   << (c.captureAllowed ? " capture" : "");
  }
}

// The switches are read back from the settings as well as from the journal, so telling the screen
// without storing the new value would fail. Auto read starts on and is run twice: off, then on
// again from the value the first run stored.
TEST_F(RightClickRuleTest, TheSwitchesTurnEachWayAndAMenuNeedsTheGameParts) {
  JournalRightClickScreen screen(&journal_);
  SetConfigInt("/Config/System", 1);
  SetConfigInt("/Config/AutoRead", 1);
  RunRightClickRule(MakeScreenContext(), screen);
  EXPECT_FALSE(UserSettings().IsAutoRead());
  RunRightClickRule(MakeScreenContext(), screen);
  EXPECT_TRUE(UserSettings().IsAutoRead());
  SetConfigInt("/Config/System", 3);
  SetConfigInt("/Config/OneMes", 1);
  RunRightClickRule(MakeScreenContext(), screen);
  EXPECT_FALSE(UserSettings().IsOneMes());
  EXPECT_EQ(journal_, (std::vector<std::string>{"auto read off", "auto read on", "read skip off"}));

  // Without game parts no menu opens; the screen shows itself again all the same.
  journal_.clear();
  // Only this copy of the context loses its game parts; the fixture's own stay until TearDown.
  ScreenContext context = MakeScreenContext();
  context.gameParts = nullptr;
  // These are the settings that open a menu. The rule still returns true for them, and the journal
  // gets "shown again" three times with no "menu" entry before it.
  for (int32_t setting : {2, 4, 5}) {
    SetConfigInt("/Config/System", setting);
    EXPECT_TRUE(RunRightClickRule(context, screen));
  }
  EXPECT_EQ(journal_, (std::vector<std::string>(3, "shown again")));
}

}  // namespace
