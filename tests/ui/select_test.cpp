// The screen base: the modal loop's dispatch, its waits and modes, and the services screens use.
// Screens built on the base rely on these tests instead of testing the loop again.
#include "ui/select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/scan_codes.h"
#include "frame/wait_turn.h"
#include "frame/win_app.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/script_flags.h"
#include "support/noted_states.h"
#include "support/screen_fixture.h"

namespace {

std::string Hex(uint32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", code);
  return text;
}

// A screen that writes each call of the loop into the journal. A call named in stopAt ends the
// screen instead of running the base behaviour, one named in quiet only skips the base; every
// other call runs it.
class JournalScreen : public ISelect {
 public:
  explicit JournalScreen(std::vector<std::string>* journal, std::set<std::string> stopAt = {},
                         std::set<std::string> quiet = {})
      : ISelect(MakeScreenContext()), journal_(journal), stopAt_(std::move(stopAt)), quiet_(std::move(quiet)) {}

  void SetClickedMode() { clickedMode_ = 1; }

  void Begin() override { Note("Begin"); }
  void End() override { Note("End"); }
  void Update() override { Note("Update"); }

#define JOURNALED(name)                \
  void name() override {               \
    if (!Note(#name)) ISelect::name(); \
  }
  JOURNALED(OnKeyDecide)
  JOURNALED(OnKeyCancel)
  JOURNALED(OnKeyDelete)
  JOURNALED(OnShift)
  JOURNALED(OnCtrl)
  JOURNALED(OnKeyBackspace)
  JOURNALED(OnKeySpace)
  JOURNALED(OnKeyTab)
  JOURNALED(OnKeyHome)
  JOURNALED(OnKeyEnd)
  JOURNALED(OnKeyPageUp)
  JOURNALED(OnKeyPageDown)
  // The four arrow keys reach one handler; the journal names the key's entry.
  void OnArrow(Arrow arrow) override {
    static constexpr const char* kEntries[] = {"OnKeyUp", "OnKeyDown", "OnKeyLeft", "OnKeyRight"};
    if (!Note(kEntries[static_cast<size_t>(arrow)])) ISelect::OnArrow(arrow);
  }
  JOURNALED(OnLeftClick)
  JOURNALED(OnRightClick)
  JOURNALED(OnMiddleClick)
  JOURNALED(OnMouseDrag)
  JOURNALED(OnDecide)
  JOURNALED(OnCancel)
#undef JOURNALED

  void OnWheel(int32_t value) override {
    if (!Note("OnWheel " + std::to_string(value))) ISelect::OnWheel(value);
  }
  void WaitKeyRelease(uint32_t code) override {
    Note("WaitKeyRelease " + Hex(code));
    ISelect::WaitKeyRelease(code);
  }
  int WaitKeyRepeat(uint32_t code) override {
    Note("WaitKeyRepeat " + Hex(code));
    return ISelect::WaitKeyRepeat(code);
  }

 private:
  // Logs the call; true when the base behaviour is to be skipped.
  bool Note(const std::string& call) {
    journal_->push_back(call);
    if (stopAt_.count(call)) {
      running_ = 0;
      return true;
    }
    return quiet_.count(call) != 0;
  }

  std::vector<std::string>* journal_;
  std::set<std::string> stopAt_;
  std::set<std::string> quiet_;
};

// Every handler of the key table ends the screen.
const std::set<std::string> kEveryKeyHandler = {
    "OnKeyDecide", "OnKeyCancel",  "OnKeyDelete",   "OnKeyBackspace", "OnKeySpace", "OnKeyTab",   "OnKeyHome",
    "OnKeyEnd",    "OnKeyPageUp",  "OnKeyPageDown", "OnKeyUp",        "OnKeyDown",  "OnKeyLeft",  "OnKeyRight",
    "OnLeftClick", "OnRightClick", "OnMiddleClick", "OnMouseDrag",    "OnWheel 1",  "OnWheel -2",
};

class SelectTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Start({{"start.mes", "end\n"}});
  }

  // The journal from the first Update on (Begin is always first).
  std::vector<std::string> RunScreen(JournalScreen& screen) {
    journal_.clear();
    result_ = screen.DoModal();
    EXPECT_FALSE(journal_.empty());
    if (!journal_.empty()) {
      EXPECT_EQ(journal_.front(), "Begin");
      EXPECT_EQ(journal_.back(), "End");
    }
    return journal_.size() < 2 ? journal_ : std::vector<std::string>(journal_.begin() + 1, journal_.end() - 1);
  }

  CScriptValue result_;
};

TEST_F(SelectTest, EachFrameHandlesTheFirstInputOfTheKeyTableOnly) {
  struct Case {
    InputFrame frame;
    std::vector<std::string> calls;  // after Update, in the first frame
  };
  const Case cases[] = {
      {{{kScanEnter, kScanEscape}}, {"OnKeyDecide"}},
      {{{kScanKeypadEnter, kScanSpace}}, {"OnKeyDecide"}},
      {{{kScanEscape, kScanDelete}}, {"OnKeyCancel"}},
      {{{kScanKeypad0}}, {"OnKeyCancel"}},
      {{{kScanDelete, kScanBackspace}}, {"OnKeyDelete"}},
      {{{kScanBackspace, kScanSpace}}, {"OnKeyBackspace"}},
      {{{kScanSpace, kScanTab}}, {"OnKeySpace"}},
      {{{kScanTab, kScanHome}}, {"OnKeyTab"}},
      {{{kScanHome, kScanEnd}}, {"OnKeyHome"}},
      {{{kScanEnd, kScanPageUp}}, {"OnKeyEnd"}},
      {{{kScanPageUp, kScanPageDown}}, {"OnKeyPageUp"}},
      {{{kScanPageDown, kScanUp}}, {"OnKeyPageDown"}},
      {{{kScanUp, kScanDown}}, {"OnKeyUp"}},
      {{{kScanDown, kScanLeft}}, {"OnKeyDown"}},
      {{{kScanLeft, kScanRight}}, {"OnKeyLeft"}},
      {{{kScanRight, CInput::kLeftButton}}, {"OnKeyRight"}},
      {{{CInput::kLeftButton}, 1}, {"OnLeftClick"}},
      {{{CInput::kRightButton}}, {"OnRightClick"}},
      {{{CInput::kMiddleButton}, 1}, {"OnMiddleClick"}},
      {{{}, 1, true}, {"OnWheel 1"}},
      {{{}, -2}, {"OnWheel -2"}},
      {{{}, 0, true}, {"OnMouseDrag"}},
      // Ctrl, then Shift, every frame before the table.
      {{{kScanLeftControl, kScanRightShift, kScanEnter}}, {"OnCtrl", "OnShift", "OnKeyDecide"}},
      {{{kScanRightControl, kScanTab}}, {"OnCtrl", "OnKeyTab"}},
  };
  for (const Case& c : cases) {
    JournalScreen screen(&journal_, kEveryKeyHandler);
    Script({c.frame});
    std::vector<std::string> expected = {"Update"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(RunScreen(screen), expected) << c.calls.back();
  }

  // Nothing on: an idle frame each pump until the program ends.
  JournalScreen idle(&journal_, kEveryKeyHandler);
  Script({{}, {}});
  EXPECT_EQ(RunScreen(idle), (std::vector<std::string>{"Update", "Update"}));
}

TEST_F(SelectTest, TheLoopSaysOnceEachRunThatItReadsInputFromNowOn) {
  NotedStates noted;
  // Noted after Begin, whose opening reads no input, and before the first frame.
  class OpeningScreen final : public JournalScreen {
   public:
    OpeningScreen(std::vector<std::string>* journal, NotedStates* noted)
        : JournalScreen(journal, {"OnKeyDecide"}), noted_(noted) {}
    void Begin() override {
      JournalScreen::Begin();
      readyAtBegin_ = noted_->Details("screen-ready").size();
    }
    size_t readyAtBegin_ = 99;

   private:
    NotedStates* noted_;
  };
  OpeningScreen screen(&journal_, &noted);
  Script({{{kScanEnter}}});
  EXPECT_EQ(RunScreen(screen), (std::vector<std::string>{"Update", "OnKeyDecide"}));
  EXPECT_EQ(screen.readyAtBegin_, 0u);
  EXPECT_EQ(noted.Details("screen-ready").size(), 1u);
  Script({{{kScanEnter}}});
  RunScreen(screen);
  EXPECT_EQ(screen.readyAtBegin_, 1u);
  EXPECT_EQ(noted.Details("screen-ready").size(), 2u);
}

TEST_F(SelectTest, AHandlerThatEndsTheScreenStopsTheFrame) {
  // Update ending the screen reads no input that frame.
  JournalScreen byUpdate(&journal_, {"Update"});
  Script({{{kScanEnter}}});
  EXPECT_EQ(RunScreen(byUpdate), std::vector<std::string>{"Update"});

  // Ctrl ending it: Shift is still read in the same step, the key table no longer.
  JournalScreen byCtrl(&journal_, {"OnCtrl"});
  Script({{{kScanLeftControl, kScanLeftShift, kScanEnter}}});
  EXPECT_EQ(RunScreen(byCtrl), (std::vector<std::string>{"Update", "OnCtrl", "OnShift"}));

  // Shift ending it: after Ctrl, before the table.
  JournalScreen byShift(&journal_, {"OnShift"});
  Script({{{kScanLeftControl, kScanLeftShift, kScanEnter}}});
  EXPECT_EQ(RunScreen(byShift), (std::vector<std::string>{"Update", "OnCtrl", "OnShift"}));
  EXPECT_EQ(FramesLeft(), 0u) << "the pump after the handler still runs once";
}

TEST_F(SelectTest, DecideAndCancelWaitForEachOfTheirKeysInOrder) {
  JournalScreen decide(&journal_);
  // Enter held two frames, then the left button one frame, then nothing.
  Script({{{kScanEnter}}, {{kScanEnter}}, {{CInput::kLeftButton}}, {}, {}});
  EXPECT_EQ(RunScreen(decide), (std::vector<std::string>{"Update", "OnKeyDecide", "OnDecide", "WaitKeyRelease 1C",
                                                         "WaitKeyRelease 9C", "WaitKeyRelease 200", "Update"}));

  JournalScreen cancel(&journal_);
  Script({{{kScanEscape}}, {{kScanDelete}}, {}});
  EXPECT_EQ(RunScreen(cancel),
            (std::vector<std::string>{"Update", "OnKeyCancel", "OnCancel", "WaitKeyRelease 1", "WaitKeyRelease D3",
                                      "WaitKeyRelease 201", "WaitKeyRelease 52"}));
}

TEST_F(SelectTest, AHeldArrowRepeatsAfterTheRepeatDelay) {
  struct Clocked : JournalScreen {
    using JournalScreen::JournalScreen;
    std::vector<uint32_t> times;
    void OnArrow(Arrow arrow) override {
      times.push_back(GetTime());
      JournalScreen::OnArrow(arrow);
    }
  } held(&journal_);
  // Up held for 50 frames of 16 ms: the first press, then one repeat per 300 ms.
  Script(std::vector<InputFrame>(50, InputFrame{{kScanUp}}));
  held.DoModal();
  ASSERT_EQ(held.times.size(), 3u);
  for (size_t i = 1; i < held.times.size(); ++i) {
    const uint32_t gap = held.times[i] - held.times[i - 1];
    EXPECT_GE(gap, ISelect::kKeyRepeatDelayMs);
    EXPECT_LE(gap, ISelect::kKeyRepeatDelayMs + 2 * kFrameMs);
  }
  // While the key is held every block ends at the millisecond its repeat falls due.
  ASSERT_FALSE(blocks_.empty());
  for (const BlockRecord& block : blocks_) {
    const uint32_t end = block.at + block.timeoutMs;
    EXPECT_TRUE(std::any_of(held.times.begin(), held.times.end(),
                            [end](uint32_t pressed) { return end == pressed + ISelect::kKeyRepeatDelayMs; }))
        << "a block from " << block.at << " for " << block.timeoutMs << " ms";
  }

  // Released before the delay: the next frame does not see it again.
  JournalScreen released(&journal_);
  Script({{{kScanDown}}, {{kScanDown}}, {}, {}});
  EXPECT_EQ(RunScreen(released), (std::vector<std::string>{"Update", "OnKeyDown", "WaitKeyRepeat D0", "Update"}));
}

// An idle frame, or a handler running again on what the frame before saw, blocks until the
// next event or deadline; the fixture's block returns at once, as if something came.
TEST_F(SelectTest, BetweenFramesTheLoopBlocksUntilAnEventOrItsNextDeadline) {
  struct Screen : JournalScreen {
    using JournalScreen::JournalScreen;
    std::optional<uint32_t> deadline;
    std::optional<uint32_t> GetNextDeadline() override { return deadline; }
  };
  const InputFrame home{{kScanHome}};  // its handler returns at once
  struct Case {
    const char* what;
    std::vector<InputFrame> frames;
    std::optional<uint32_t> deadlineAfter;  // from the start; the frames come 16 ms apart
    bool clickedMode, noIdlePause;
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"idle", {{}, {}}, {}, false, false, {"Update", "block", "Update", "block"}},
      {"idle to a deadline", {{}, {}}, 100, false, false, {"Update", "block 84", "Update", "block 68"}},
      {"a deadline come", {{}, {}}, 20, false, false, {"Update", "block 4", "Update"}},
      {"a key held",
       {home, home, home, home},
       {},
       false,
       false,
       {"Update", "OnKeyHome", "Update", "OnKeyHome", "block", "Update", "OnKeyHome", "Update", "OnKeyHome", "block"}},
      {"a key held to a deadline",
       {home, home},
       100,
       false,
       false,
       {"Update", "OnKeyHome", "Update", "OnKeyHome", "block 68"}},
      {"a key pressed while blocked",
       {{}, home, home},
       {},
       false,
       false,
       {"Update", "block", "Update", "OnKeyHome", "Update", "OnKeyHome", "block"}},
      {"clicked mode", {{}, {}}, {}, true, false, {"Update", "block 1", "Update", "block"}},
      {"no idle pause asked",
       {{}, home, home},
       {},
       false,
       true,
       {"Update", "Update", "OnKeyHome", "Update", "OnKeyHome"}},
  };
  logBlocks_ = true;
  for (const Case& c : cases) {
    Screen screen(&journal_);
    if (c.deadlineAfter) screen.deadline = now_ + *c.deadlineAfter;
    if (c.clickedMode) screen.SetClickedMode();
    if (c.noIdlePause) screen.SetStatusBits(CScriptFlags::kStatusNoIdlePause);
    Script(c.frames);
    EXPECT_EQ(RunScreen(screen), c.journal) << c.what;
    screen.ClearStatusBits(CScriptFlags::kStatusNoIdlePause);
  }
}

TEST_F(SelectTest, TheEndOfTheProgramEndsTheLoopAndEveryWait) {
  // The program ends while Enter is still held: the release wait gives up, the loop ends.
  JournalScreen screen(&journal_);
  Script({{{kScanEnter}}, {{kScanEnter}}});
  journal_.clear();
  screen.DoModal();
  EXPECT_EQ(journal_.back(), "End");
  EXPECT_EQ(screen.IsRunning(), 1u) << "the screen did not end itself";
  // A repeat wait counts the end of the program as the delay passed.
  Script({});
  EXPECT_EQ(screen.WaitKeyRepeat(kScanUp), 1);
  // A screen whose first pump already sees the end runs Begin and End only.
  JournalScreen late(&journal_);
  journal_.clear();
  late.DoModal();
  EXPECT_EQ(journal_, (std::vector<std::string>{"Begin", "End"}));
}

TEST_F(SelectTest, OneWheelTurnReachesTheScreenOnce) {
  IMouse* mouse = GetInput()->GetMouse();
  // A turn before DoModal is forgotten.
  mouse->SetWheel(3);
  JournalScreen screen(&journal_);
  Script({{{}, 1}, {}, {}});
  screen.DoModal();
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "OnWheel 1"), 1);
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "OnWheel 3"), 0);
  EXPECT_EQ(mouse->GetWheel(), 0);
}

TEST_F(SelectTest, ClickedModeTakesAFreshReleaseInTheFirstFrameOnly) {
  const auto clickBeforeTheScreen = [this] {
    Script({{{CInput::kLeftButton}}, {}});
    PumpWaitTurn();
    PumpWaitTurn();
  };
  clickBeforeTheScreen();
  JournalScreen plain(&journal_, {}, {"OnLeftClick"});
  Script({{}});
  EXPECT_EQ(RunScreen(plain), std::vector<std::string>{"Update"}) << "a released button is not held";

  clickBeforeTheScreen();
  JournalScreen clicked(&journal_, {}, {"OnLeftClick"});
  clicked.SetClickedMode();
  Script({{}, {}, {}});
  EXPECT_EQ(RunScreen(clicked), (std::vector<std::string>{"Update", "OnLeftClick", "Update", "Update"}));
  EXPECT_EQ(GetInput()->GetMouse()->IsLeftClicked(), 0u) << "the loop clears the clicks it leaves";
}

}  // namespace
