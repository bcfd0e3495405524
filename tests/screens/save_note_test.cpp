// The save note box: what it shows for an empty and a used slot, the text the player types and
// edits (never past 32 bytes, cut at whole characters), and the answers of its buttons and keys.
#include "screens/system/save_note.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/view.h"
#include "graphics/sprite_layer.h"
#include "platform/input_method.h"
#include "platform/text_codec.h"
#include "support/screen_fixture.h"
#include "support/test_screen_host.h"

namespace {

// These numbers tie a cut in the sheet to the colour a test expects: RegionColour gets the same
// value as the cut's first field.
enum SheetItem : int32_t {
  kYesCell = 0,
  kNoCell,
  kMarkCell,
  kClearCell,
  kNoteFrameCell,
  kEmptySlotMessage,
  kUsedSlotMessage
};
constexpr int32_t kStates = 4;
// State 3, the last of the four, is what the tests expect of the two message pictures, whose cuts
// end in 0, 0. The buttons, whose cuts end in their own height, are looked up by the state they
// should be in, such as 0 for the idle clear button.
uint32_t Flat(int32_t cell) { return RegionColour(cell, kStates - 1); }

// The cuts must stay inside the 1485 by 632 sheet that SetUp asks for. They fill it exactly: the
// second message ends at 1045 + 440 = 1485 and the note frame at 276 + 356 = 632.
std::vector<SheetCut> SheetCuts() {
  return {
      {kYesCell, 0, 0, 94, 51, 605, 200, 0, 51},         {kNoCell, 0, 0, 94, 51, 699, 200, 0, 51},
      {kMarkCell, 0, 0, 20, 21, 858, 200, 0, 21},        {kClearCell, 0, 0, 65, 58, 793, 200, 0, 58},
      {kNoteFrameCell, 0, 0, 605, 356, 0, 276, 0, 0},    {kEmptySlotMessage, 0, 0, 440, 40, 605, 0, 0, 0},
      {kUsedSlotMessage, 0, 0, 440, 40, 1045, 80, 0, 0},  // pictures 0 and 7
  };
}

// The four points to click must lie inside the rectangles SetUp writes to savenote.area; yes, for
// example, is the middle of 494 to 588 and 375 to 426. Move both together.
constexpr platform::Point kOnYes = {541, 400};
constexpr platform::Point kOnNo = {741, 400};
constexpr platform::Point kOnMark = {670, 440};
constexpr platform::Point kOnClear = {845, 320};
constexpr platform::Point kAway = {5, 5};
constexpr platform::Point kInMessage = {426, 240};
// Left of the clear button, whose rectangle starts at x = 813, so the pixel read is the field's
// own colour.
constexpr platform::Point kInField = {800, 340};

std::string Sjis(const char* utf8) { return platform::Sjis(utf8); }

class SaveNoteTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // Each entry is an item number, then left, top, right and bottom: the yes area is 588 - 494 =
    // 94 wide and 426 - 375 = 51 high, the size of its cut.
    dataMembers_.push_back({"savenote.area", MakeAreaFile({{0, 494, 375, 588, 426},
                                                           {1, 694, 375, 788, 426},
                                                           {256, 656, 426, 816, 455},
                                                           {512, 813, 294, 878, 352}})});
    const std::vector<SheetCut> cuts = SheetCuts();
    Start({{"start.mes", "end\n"}}, {{"dialog_p.akb", MakeRegionSheet(cuts, kStates, 1485, 632)}});
    onPump_ = [this] {
      tasks_.RunDue();
      // What the player types arrives with the frame it was typed in, through the input method
      // and the main window's hooks.
      if (!typing_.empty()) {
        // Posted before the dispatch below, so the text reaches the hooks in the same pump; one
        // entry per pump keeps the texts apart.
        platform::PostResultText(0, typing_.front());
        typing_.pop_front();
      }
      DispatchWindowMessages();
    };
  }
  void TearDown() override {
    // Some tests put in a pump that refers to their own local variables, which are gone by now, so
    // it must not be called again.
    onPump_ = nullptr;
    // The first argument is the switch, the second the kind: 0 for empty slots, 1 for used ones.
    // Tests turn kinds off, and a kind left off would make Run return 0 in a later test.
    UserSettings().SetDialogEnabled(1, 0);
    UserSettings().SetDialogEnabled(1, 1);
    ScreenFixture::TearDown();
  }

  std::unique_ptr<CSaveNote> Make() {
    ScreenContext context = MakeScreenContext();
    context.host = &host_;
    return std::make_unique<CSaveNote>(context);
  }
  // Enough idle frames for the fade-in; then the frames given, typing one text per frame.
  std::vector<InputFrame> Frames(std::vector<InputFrame> after) {
    std::vector<InputFrame> frames(20, InputFrame::At(kAway));
    frames.insert(frames.end(), after.begin(), after.end());
    return frames;
  }

  // Empties the queue on each call, handing the messages to the view's hooks, since no real window
  // loop runs here to do it.
  static void DispatchWindowMessages() {
    platform::Message message;
    while (platform::PeekAppMessage(&message)) {
      GetView()->GetHooks().Dispatch(message.window, message.message, message.wParam, message.lParam);
    }
  }

  // Declared before host_, which is given its address, so it is built first and destroyed last.
  CAppTask tasks_;
  TestScreenHost host_{&tasks_};
  std::deque<std::string> typing_;  // UTF-8, one entry a frame, from the first frame on
};

TEST_F(SaveNoteTest, EachSlotAsksWithItsKindAndASwitchedOffKindSavesWithoutAsking) {
  for (const bool used : {false, true}) {
    auto box = Make();
    ASSERT_EQ(box->Run(Sjis("港にて"), used), 1);
    EXPECT_EQ(box->GetLayer()->GetPriority(), 119u);
    EXPECT_EQ(box->GetTextLayer()->GetPriority(), 120u);
    EXPECT_EQ(LayerPixel(box->GetLayer(), kInMessage.x, kInMessage.y),
              Flat(used ? kUsedSlotMessage : kEmptySlotMessage));
    EXPECT_EQ(LayerPixel(box->GetLayer(), kInField.x, kInField.y), 0xFF2A0E14u) << "the field";
    EXPECT_EQ(LayerPixel(box->GetLayer(), kOnClear.x, kOnClear.y), RegionColour(kClearCell, 0));
    EXPECT_EQ(box->GetText(), Sjis("港にて"));
  }
  UserSettings().SetDialogEnabled(0, 1);
  auto box = Make();
  // 0 is also what DoModal gives for yes, so a question switched off counts as agreed.
  EXPECT_EQ(box->Run(Sjis("港にて"), true), 0);
  EXPECT_EQ(box->GetLayer(), nullptr) << "nothing shown";
  // A comment from a file longer than the field is cut at a whole character.
  UserSettings().SetDialogEnabled(1, 1);
  auto longer = Make();
  // 31 letters and a two-byte character make 33 bytes. Cutting at 32 would leave half of the
  // character, so the text ends at 31.
  ASSERT_EQ(longer->Run(std::string(31, 'a') + Sjis("あ"), true), 1);
  EXPECT_EQ(longer->GetText(), std::string(31, 'a'));
}

TEST_F(SaveNoteTest, TypedTextIsAddedEditedAndKeptWithinThirtyTwoBytes) {
  using F = InputFrame;
  // A frame with the key held, then one with it released, so that it counts as a single press.
  const auto key = [](uint32_t code) { return std::vector<F>{F({code}), F()}; };
  // The pointer rests on the spot for a frame before the press and stays there for the release.
  const auto click = [](platform::Point at) {
    return std::vector<F>{F::At(at), F::At(at, {CInput::kLeftButton}), F::At(at)};
  };
  const auto join = [](std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames;
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  };
  struct Case {
    const char* what;
    std::string comment;  // Shift-JIS
    std::vector<std::string> typing;
    std::vector<F> frames;
    int32_t result;
    std::string text;  // Shift-JIS
  };
  // The cut case traced: 29 letters plus "bc" make 31 bytes, and the next character needs two, so
  // it and the one after it are dropped. The results are 0 for yes, 1 for no and -1 for escape;
  // the last two leave the text as it was.
  const Case cases[] = {
      {"typed text is added to the comment",
       Sjis("港"),
       {"の", "灯", "1"},
       join({{F(), F(), F(), F()}, click(kOnYes)}),
       0,
       Sjis("港の灯1")},
      {"what does not fit is cut at a whole character",
       std::string(29, 'a'),
       {"bcあい"},
       join({{F(), F()}, click(kOnYes)}),
       0,
       std::string(29, 'a') + "bc"},
      {"backspace takes a whole two-byte character",
       Sjis("aあ"),
       {},
       join({key(kScanBackspace), click(kOnYes)}),
       0,
       "a"},
      {"backspace on an empty text does nothing", "", {}, join({key(kScanBackspace), click(kOnYes)}), 0, ""},
      {"clear empties the text and typing goes on",
       Sjis("古いメモ"),
       {},
       join({click(kOnClear), click(kOnYes)}),
       0,
       ""},
      {"no keeps nothing", Sjis("港"), {}, click(kOnNo), 1, Sjis("港")},
      {"escape cancels", Sjis("港"), {}, key(kScanEscape), -1, Sjis("港")},
  };
  for (const Case& c : cases) {
    auto box = Make();
    ASSERT_EQ(box->Run(c.comment, true), 1) << c.what;
    typing_.assign(c.typing.begin(), c.typing.end());
    Script(Frames(c.frames));
    EXPECT_EQ(box->DoModal().integer, c.result) << c.what;
    EXPECT_EQ(box->GetText(), c.text) << c.what;
    EXPECT_LE(box->GetText().size(), 32u) << c.what;
    // The text is drawn where it stands: some pixel of its first character shows.
    bool inked = false;
    // A one-byte character is 12 pixels wide and a two-byte one 24, so this block covers the first
    // or the left half of the second. An empty text skips the scan and expects no ink.
    for (int32_t y = 0; y < 24 && !c.text.empty(); ++y) {
      for (int32_t x = 0; x < 12; ++x) inked |= (LayerPixel(box->GetTextLayer(), x, y) >> 24) != 0;
    }
    EXPECT_EQ(inked, !c.text.empty()) << c.what;
    EXPECT_EQ(box->GetLayer()->IsVisible(), 0) << c.what;
  }
}

TEST_F(SaveNoteTest, TheCompositionShowsInTheFieldAndItsResultIsAdded) {
  auto box = Make();
  ASSERT_EQ(box->Run("a", true), 1);
  // The field's top row, where no glyph reaches: the first composed character's cell and the
  // clause being converted after it.
  constexpr int32_t kFirstCell = 12 + 1;
  // The letter "a" takes 12 pixels and the first composed character 24; one more pixel steps
  // inside the cell, giving x = 13 and x = 37.
  constexpr int32_t kSecondCell = 12 + 24 + 1;
  int32_t frame = 0;
  std::vector<std::pair<uint32_t, uint32_t>> during;
  onPump_ = [&] {
    tasks_.RunDue();
    ++frame;
    if (frame == 22) platform::PostCompositionText(0, "みなと", 1, 2);
    // Read between the composition at frame 22 and its result at frame 27, leaving some frames for
    // the drawing.
    if (frame == 25) {
      during.emplace_back(LayerPixel(box->GetTextLayer(), kFirstCell, 0),
                          LayerPixel(box->GetTextLayer(), kSecondCell, 0));
    }
    if (frame == 27) platform::PostResultText(0, "港");
    DispatchWindowMessages();
  };
  std::vector<InputFrame> frames(14, InputFrame::At(kAway));
  for (const auto& point : {kOnYes, kOnYes, kOnYes}) frames.push_back(InputFrame::At(point));
  // Twenty idle frames come first, so the press falls on the 36th frame, well after the result
  // text has arrived.
  frames[15].held = {CInput::kLeftButton};
  Script(Frames(frames));
  EXPECT_EQ(box->DoModal().integer, 0);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_EQ(during[0].first, 0xFF2A0E14u) << "the composed text on the field's colour";
  EXPECT_EQ(during[0].second, 0xFFFFFFFFu) << "the clause being converted stands out";
  EXPECT_EQ(box->GetText(), "a" + Sjis("港"));
  EXPECT_EQ(LayerPixel(box->GetTextLayer(), kFirstCell, 0), 0u) << "the composition gave way to the text";
}

TEST_F(SaveNoteTest, TheMarkSwitchesTheQuestionOffAndTheCaretBlinks) {
  auto box = Make();
  ASSERT_EQ(box->Run("", false), 1);
  std::vector<InputFrame> frames = {
      InputFrame::At(kOnMark), InputFrame::At(kOnMark, {CInput::kLeftButton}), InputFrame::At(kOnMark),
      InputFrame::At(kOnYes),  InputFrame::At(kOnYes, {CInput::kLeftButton}),  InputFrame::At(kOnYes)};
  Script(Frames(frames));
  EXPECT_EQ(box->DoModal().integer, 0);
  EXPECT_FALSE(UserSettings().IsDialogEnabled(0)) << "later saves into empty slots ask no more";
  EXPECT_TRUE(UserSettings().IsDialogEnabled(1));

  // The caret: a white bar at the text's end, on and off every 300 ms, and the box waits for
  // its next blink rather than turning.
  UserSettings().SetDialogEnabled(1, 0);
  auto blinking = Make();
  ASSERT_EQ(blinking->Run("ab", false), 1);
  std::vector<uint32_t> caret;
  onPump_ = [&] {
    tasks_.RunDue();
    // x = 24 is just past the two 12-pixel letters of "ab", and y = 10 is within the height of the
    // line.
    caret.push_back(LayerPixel(blinking->GetTextLayer(), 24, 10));
  };
  Script(std::vector<InputFrame>(80, InputFrame::At(kAway)));
  blinking->DoModal();
  EXPECT_NE(std::find(caret.begin(), caret.end(), 0xFFFFFFFFu), caret.end());
  EXPECT_NE(std::find(caret.begin(), caret.end(), 0u), caret.end());
  ASSERT_FALSE(blocks_.empty());
  bool blockedForTheBlink = false;
  // A timeout of 0 is no wait, and one above 300 would sleep past a blink; a single wait in
  // between is enough.
  for (const BlockRecord& block : blocks_) blockedForTheBlink |= block.timeoutMs > 0 && block.timeoutMs <= 300;
  EXPECT_TRUE(blockedForTheBlink);
}

}  // namespace
