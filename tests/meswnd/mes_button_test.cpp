// The button bar's loop: which handler a frame's input reaches when several keys are down at
// once, the skip latch's advance where advancing is allowed, and read-skip's timed advance.
#include "meswnd/mes_button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "platform/clock.h"
#include "script/read_buffer.h"
#include "script/script_engine.h"
#include "support/screen_fixture.h"

namespace {

// The bar with handlers that note what reached them and end the loop.
class RecordingBar final : public CMesButton {
 public:
  RecordingBar(const ScreenContext& context, bool advanceAllowed, std::vector<std::string>* journal)
      : CMesButton(context, advanceAllowed), journal_(journal) {}

  // Puts the bar in read-skip by hand: the flag goes into the bar's parts and the earliest advance
  // time into the bar itself, so no button press or setting is involved.
  void StartReadSkip(uint32_t earliest) {
    Parts().readSkipFlag = 1;
    readSkipTime_ = earliest;
  }

  void OnKeyDecide() override { Note("enter"); }
  void OnLeftClick() override { Note("left click"); }
  void OnKeyCancel() override { Note("escape"); }
  void OnRightClick() override { Note("right click"); }
  void OnKeyDelete() override { Note("delete"); }
  void OnKeyBackspace() override { Note("backspace"); }
  // The hovered id goes into the note as well. With no button under the pointer the tests expect
  // it to be -2.
  void OnDecide() override { Note("advance " + std::to_string(GetHoveredId())); }

  void ShowWindowAnimated(bool) override {}
  void ApplyWindowColor() override {}
  void ResetWindow() override {}
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override { return {}; }

 private:
  void Note(const std::string& what) {
    journal_->push_back(what);
    // Ending the loop at the first handler makes the journal show which key won. A second handler
    // reached in the same frame would add an entry and fail the comparison.
    running_ = 0;
  }
  std::vector<std::string>* journal_;
};

class MesButtonTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Start({{"start.mes", "end\n"}}, {});
  }
  // The parts are shared beyond a single bar, so the read-skip flag and the message id are put
  // back here, or the next test would start with them.
  void TearDown() override {
    SharedMesButtonParts().Get().readSkipFlag = 0;
    SharedMesButtonParts().Get().messageId = -1;
    ScreenFixture::TearDown();
  }
  std::unique_ptr<RecordingBar> MakeBar(bool advanceAllowed) {
    return std::make_unique<RecordingBar>(MakeScreenContext(), advanceAllowed, &journal_);
  }
};

TEST_F(MesButtonTest, ThePressedKeysReachTheHandlerInTheBarsOrder) {
  const struct {
    const char* what;
    // All of these go down in the same frame, so only the bar's own order of checks can decide
    // between them, not the order in the list.
    std::vector<uint32_t> held;
    bool skipLatch;
    bool advanceAllowed;
    const char* handler;
  } cases[] = {
      {"the left button before Escape", {kScanEscape, CInput::kLeftButton}, false, true, "left click"},
      {"Enter before the left button", {kScanEnter, CInput::kLeftButton}, false, true, "enter"},
      {"keypad 0 before the right button", {kScanKeypad0, CInput::kRightButton}, false, true, "escape"},
      {"the right button before Delete", {kScanDelete, CInput::kRightButton}, false, true, "right click"},
      {"Delete before the skip latch", {kScanDelete}, true, true, "delete"},
      {"the skip latch advances before Backspace", {kScanBackspace}, true, true, "advance -2"},
      {"the skip latch does not advance the choice menu", {kScanBackspace}, true, false, "backspace"},
  };
  for (const auto& c : cases) {
    std::unique_ptr<RecordingBar> bar = MakeBar(c.advanceAllowed);
    bar->SetSkipLatch(c.skipLatch);
    journal_.clear();
    // The second frame holds nothing, so the keys are released again after the one frame that
    // matters.
    Script({InputFrame(c.held), InputFrame()});
    bar->DoModal();
    EXPECT_EQ(journal_, std::vector<std::string>{c.handler}) << c.what;
    // The latch is turned off again so that no later case or test starts out skipping.
    bar->SetSkipLatch(false);
  }
}

TEST_F(MesButtonTest, ReadSkipAdvancesAReadMessageAtItsTime) {
  CReadBuffer* record = MakeScreenContext().engine->GetReadBuffer();
  ASSERT_NE(record, nullptr);
  record->Resize(64);
  // Only id 5 is marked read. Id 6 lies inside the record but is unread, and id 1000 lies beyond
  // its end, which gives the cases below their three kinds of message.
  record->Mark(5);
  const struct {
    const char* what;
    int32_t messageId;
    bool advanceAllowed;
    bool advances;
    size_t boxes;  // error boxes shown while it waits
  } cases[] = {
      {"a read message", 5, true, true, 0},
      {"a message without an id", -1, true, true, 0},
      {"an unread message waits for the player", 6, true, false, 0},
      {"a message beyond the record is unread, told once", 1000, true, false, 1},
      {"the choice menu does not advance", 5, false, false, 0},
  };
  for (const auto& c : cases) {
    std::unique_ptr<RecordingBar> bar = MakeBar(c.advanceAllowed);
    bar->SetCurrentMessageId(c.messageId);
    // The 40 scripted frames of 16 ms cover 640 ms, well past these 200 ms, so a case that does
    // not advance has been given the time to do so.
    const uint32_t earliest = now_ + 200;
    bar->StartReadSkip(earliest);
    journal_.clear();
    messages_.clear();
    Script(std::vector<InputFrame>(40));
    bar->DoModal();
    if (c.advances) {
      // Exactly one entry is expected: the advance came through OnDecide, and no key handler ran.
      EXPECT_EQ(journal_, std::vector<std::string>{"advance -2"}) << c.what;
      // Elapsed gives the first time minus the second as a signed number, so a negative value
      // would mean an advance before the earliest time.
      EXPECT_GE(platform::Elapsed(now_, earliest), 0) << c.what << ": not before its time";
    } else {
      EXPECT_TRUE(journal_.empty()) << c.what;
    }
    // The unreadable id stays current for the whole wait, yet a single box is expected, so the
    // error must not be repeated frame by frame.
    EXPECT_EQ(messages_.size(), c.boxes) << c.what;
  }
}

}  // namespace
