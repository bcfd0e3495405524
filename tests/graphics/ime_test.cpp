// Text entry through the input method: composition messages of the main window drive what the
// entry holds (text, cursor, the clause at the cursor, the finished text), always within the
// field's byte limit and at whole characters.
#include "graphics/ime.h"

#include <gtest/gtest.h>

#include <string>

#include "frame/input.h"
#include "frame/view.h"
#include "platform/input_method.h"
#include "platform/text_codec.h"

namespace {

std::string Sjis(const char* utf8) { return platform::Sjis(utf8); }

class ImeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ime_.CreateFont(), 1);
    field_.cellWidth = 22;
    field_.cellHeight = 22;
    field_.maxBytes = 8;
    field_.text = &shown_;
    ime_.BeginInput(field_);
    Dispatch();
  }
  void TearDown() override {
    ime_.EndInput();
    Dispatch();
    platform::SetImeOpenStatus(0, false);
    Dispatch();
    DestroyInput();
    DeleteView();
  }
  // The main window's queue through the view's hooks, as the message pump hands it on.
  static void Dispatch() {
    platform::Message message;
    while (platform::PeekAppMessage(&message)) {
      GetView()->GetHooks().Dispatch(message.window, message.message, message.wParam, message.lParam);
    }
  }

  CIme ime_;
  ImeEntryField field_;
  std::string shown_;
};

TEST_F(ImeTest, CompositionEventsDriveTheEntryState) {
  EXPECT_TRUE(platform::GetImeOpenStatus()) << "open while entry runs";
  platform::PostCompositionText(0, "みな", 2, 0);
  Dispatch();
  EXPECT_TRUE(ime_.IsComposing());
  EXPECT_EQ(ime_.GetState(), CIme::kComposing);
  EXPECT_EQ(ime_.GetComposition(), Sjis("みな"));
  EXPECT_EQ(ime_.GetCursor(), 4u);
  EXPECT_FALSE(ime_.IsHighlighted()) << "the cursor at the end";

  // Converting the second clause: the cursor stands on it and it is highlighted.
  platform::PostCompositionText(0, "港にて", 1, 2);
  Dispatch();
  EXPECT_EQ(ime_.GetComposition(), Sjis("港にて"));
  EXPECT_TRUE(ime_.IsHighlighted());
  EXPECT_EQ(ime_.ClauseAtCursor(), (std::pair<uint32_t, uint32_t>{2, 6}));

  // Past the 8-byte limit the text is cut at a whole character, and the cursor with it.
  platform::PostCompositionText(0, "aみなとに", 5, 0);
  Dispatch();
  EXPECT_EQ(ime_.GetComposition(), "a" + Sjis("みなと"));
  EXPECT_EQ(ime_.GetCursor(), 7u);

  platform::PostResultText(0, "a港😀に町へ");
  Dispatch();
  EXPECT_EQ(ime_.GetState(), CIme::kDone);
  EXPECT_EQ(ime_.GetResult(), "a" + Sjis("港に町")) << "the emoji dropped, cut before the character past 8 bytes";
  EXPECT_FALSE(ime_.IsComposing()) << "ended";

  // More finished text before the first was taken is added to it, still within the limit.
  platform::PostResultText(0, "xy");
  Dispatch();
  EXPECT_EQ(ime_.GetResult(), "a" + Sjis("港に町") + "x");
}

TEST_F(ImeTest, AnEmptiedCompositionEndsWithoutAResultAndNothingIsTakenWhenInactive) {
  platform::PostCompositionText(0, "か", 1, 0);
  platform::PostCompositionText(0, "", 0, 0);
  Dispatch();
  EXPECT_EQ(ime_.GetState(), CIme::kDone);
  EXPECT_EQ(ime_.GetResult(), "");
  EXPECT_EQ(ime_.GetComposition(), "");

  // Closed from the keyboard while entry runs: opened again.
  platform::SetImeOpenStatus(0, false);
  Dispatch();
  EXPECT_TRUE(platform::GetImeOpenStatus());

  ime_.EndInput();
  Dispatch();
  EXPECT_FALSE(platform::GetImeOpenStatus());
  platform::PostResultText(0, "港");
  Dispatch();
  EXPECT_EQ(ime_.GetState(), CIme::kNone);
  EXPECT_EQ(ime_.GetResult(), "");
}

}  // namespace
