// The confirmation boxes: what Create gives and draws for each kind and switch, the answers and
// journals of the player's inputs, the do-not-ask mark, and the extras' box without a switch.
#include "screens/system/dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "graphics/sprite_layer.h"
#include "script/document_fixture.h"
#include "support/screen_fixture.h"
#include "support/test_screen_host.h"

namespace {

// The region sheet's items (RegionColour's item numbers).
enum SheetItem : int32_t { kYesCell = 0, kNoCell = 1, kMarkCell = 2, kFrameCell = 3, kExHeaderCell = 4 };
// Cells 5 to 14 hold the ten message pictures and 15 to 20 the six messages of the extras' box, so
// picture 9 ends at 14 just before kind 0 begins at 15. Another picture would need the second base
// moved, or two cells would share a colour and a test could not tell them apart.
int32_t MessageCell(int32_t picture) { return 5 + picture; }
int32_t ExMessageCell(int32_t kind) { return 15 + kind; }
// Single-state cells are painted once per state of the sheet at the same place: the last wins.
constexpr int32_t kStates = 4;
uint32_t Flat(int32_t cell) { return RegionColour(cell, kStates - 1); }

// The sheet as the boxes cut it: the frame at the origin, the ten message pictures in two
// columns from (605, 0), the buttons and the mark in their states, the extras' header and
// messages.
std::vector<SheetCut> SheetCuts() {
  // The last two numbers of a cut are the step from one state to the next: the buttons step down
  // by their own height of 51 and the mark by 21. The frame and the extras' header have a step of
  // zero, so their four states land on the same pixels and Flat gives the colour that remains.
  std::vector<SheetCut> cuts = {
      {kYesCell, 0, 0, 94, 51, 605, 200, 0, 51},      {kNoCell, 0, 0, 94, 51, 699, 200, 0, 51},
      {kMarkCell, 0, 0, 20, 21, 858, 200, 0, 21},     {kFrameCell, 0, 0, 605, 276, 0, 0, 0, 0},
      {kExHeaderCell, 0, 0, 380, 29, 878, 200, 0, 0},
  };
  const int32_t pictureOrigins[10][2] = {{605, 0},  {605, 40},  {605, 80},  {605, 120},  {605, 160},
                                         {1045, 0}, {1045, 40}, {1045, 80}, {1045, 120}, {1045, 160}};
  for (int32_t i = 0; i < 10; ++i) {
    cuts.push_back({MessageCell(i), 0, 0, 440, 40, pictureOrigins[i][0], pictureOrigins[i][1], 0, 0});
  }
  // These start at 229, right under the header that begins at 200 and is 29 high, and follow one
  // another every 51 rows: kind 5 starts at 484 and ends at 535, inside the sheet's 632.
  for (int32_t kind = 0; kind < 6; ++kind)
    cuts.push_back({ExMessageCell(kind), 0, 0, 380, 51, 878, 229 + 51 * kind, 0, 0});
  return cuts;
}

// Points on the screen.
constexpr platform::Point kOnYes = {541, 320};
constexpr platform::Point kOnNo = {741, 320};
// The hit area runs from 656 to 816 but the mark's picture is just 20 wide. The point stays near
// the left edge because it is both clicked and read back as a pixel.
constexpr platform::Point kOnMark = {670, 361};
// Outside the three hit areas and the frame, so it highlights nothing and its pixel shows the
// shade.
constexpr platform::Point kAway = {5, 5};
constexpr platform::Point kInMessage = {426, 240};
constexpr platform::Point kInFrame = {368, 145};
constexpr platform::Point kInExHeader = {455, 220};
constexpr platform::Point kInExMessage = {455, 250};

// Writes the names of the effects, in the order played, into a journal it does not own; the
// journal must outlive it.
class RecordingSound : public IScreenSound {
 public:
  explicit RecordingSound(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t) override { journal_->push_back(name); }

 private:
  std::vector<std::string>* journal_;
};

// Gives the boxes a painted sheet and an area file whose ids are 0 for yes, 1 for no and 256 for
// the mark, then swaps in a recording sound and a test host. The dialog switches live in
// UserSettings, outside the fixture, so a test's changes to them have to be undone.
class DialogTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_.push_back(
        {"dialog.area", MakeAreaFile({{0, 494, 295, 588, 346}, {1, 694, 295, 788, 346}, {256, 656, 347, 816, 376}})});
    const std::vector<SheetCut> cuts = SheetCuts();
    Start({{"start.mes", "end\n"}}, {{"dialog_p.akb", MakeRegionSheet(cuts, kStates, 1485, 632)}});
    // The host is built on tasks_, so the tasks due are run from the fixture's pump while a box is
    // in its modal loop.
    onPump_ = [this] { tasks_.RunDue(); };
  }
  void TearDown() override {
    // The pump's lambda uses this fixture's tasks_, so it is dropped before the base is torn down.
    onPump_ = nullptr;
    // Turns kinds 0 to 16 back on, since a switch left off would make a later Create answer 0 and
    // draw nothing.
    for (int kind = 0; kind < 17; ++kind) UserSettings().SetDialogEnabled(1, kind);
    ScreenFixture::TearDown();
  }

  // The context carries the addresses of sound_ and host_, so a box must be gone before the
  // fixture is.
  template <typename Box>
  std::unique_ptr<Box> Make() {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    context.host = &host_;
    return std::make_unique<Box>(context);
  }
  // Needs a box whose Create gave 1: a switched-off kind has no layer to read.
  static uint32_t Pixel(CDialogBox& box, platform::Point at) { return LayerPixel(box.GetLayer(), at.x, at.y); }

  // Enough idle frames for the box's fade-in, the pointer away from every item.
  static std::vector<InputFrame> Opening() { return std::vector<InputFrame>(20, InputFrame::At(kAway)); }

  // Declared before host_, which takes its address, and so destroyed after it.
  CAppTask tasks_;
  TestScreenHost host_{&tasks_};
  RecordingSound sound_{&journal_};
};

TEST_F(DialogTest, EachKindShowsItsMessagePictureOverTheFrame) {
  struct Case {
    int32_t kind;
    int32_t picture;
  };
  // Kinds and pictures do not run in step: kind 1 shows picture 7, which is cell 12, and kinds 3,
  // 9, 12 and 16 share picture 3.
  const Case cases[] = {{0, 0}, {1, 7}, {2, 5}, {3, 3}, {4, 1},  {5, 2},
                        {6, 6}, {7, 8}, {8, 4}, {9, 3}, {12, 3}, {16, 3}};
  for (const Case& c : cases) {
    auto box = Make<CDialog>();
    ASSERT_EQ(box->Create(c.kind, 105), 1) << c.kind;
    CSpriteLayer* layer = box->GetLayer();
    // The layer sits one above the priority passed in, 105 here.
    EXPECT_EQ(layer->GetPriority(), 106u);
    EXPECT_EQ(Pixel(*box, kInMessage), Flat(MessageCell(c.picture))) << "kind " << c.kind;
    EXPECT_EQ(Pixel(*box, kAway), 0x7F000000u) << "the shade under the box";
    EXPECT_EQ(Pixel(*box, kInFrame), Flat(kFrameCell));
    EXPECT_EQ(Pixel(*box, kOnYes), RegionColour(kYesCell, 0));
    EXPECT_EQ(Pixel(*box, kOnNo), RegionColour(kNoCell, 0));
    EXPECT_EQ(Pixel(*box, kOnMark), RegionColour(kMarkCell, 0));
  }
}

TEST_F(DialogTest, ASwitchedOffKindAnswersAtOnceAndAFailureSaysSo) {
  for (int32_t kind : {0, 4, 6, 8}) {
    UserSettings().SetDialogEnabled(0, kind);
    auto box = Make<CDialog>();
    EXPECT_EQ(box->Create(kind, 200), 0) << kind;
    EXPECT_EQ(box->GetLayer(), nullptr) << "nothing drawn for kind " << kind;
  }
  // Kind 16 is the last, so 17 fails with -1, kept distinct from the 0 of a switched-off kind.
  EXPECT_EQ(Make<CDialog>()->Create(17, 200), -1) << "a kind past the table";

  // Kind 2 is used next because the loop above left it switched on; kind 4, for one, would answer
  // 0 before the absent sheet mattered.
  Start({{"start.mes", "end\n"}});  // no sheet
  EXPECT_EQ(Make<CDialog>()->Create(2, 118), -1);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("dialog_p.akb"), std::string::npos) << messages_.back();
}

TEST_F(DialogTest, InputGivesItsAnswerAndTheMarkTogglesTheSwitch) {
  using F = InputFrame;
  const auto at = [](platform::Point point, std::vector<uint32_t> keys = {}) { return F::At(point, std::move(keys)); };
  // Three frames: the pointer arrives, the button goes down, the button is let go. The release
  // lets a second click on the same point count as a new one.
  const auto click = [&](platform::Point point, uint32_t button = CInput::kLeftButton) {
    return std::vector<F>{at(point), at(point, {button}), at(point)};
  };
  // The empty frame releases the key, so two presses of the same arrow are two moves.
  const auto key = [](uint32_t code) { return std::vector<F>{F({code}), F()}; };
  const auto join = [](std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames;
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  };
  // The result is 0 for yes, 1 for no and -1 for a cancel; switchAfter is 1 while kind 4 still
  // asks. In the last case, down goes from nothing to yes, down again to the mark, enter ticks it
  // with ses_001 and leaves the box open, and escape ends it with -1 and ses_002.
  struct Case {
    const char* what;
    std::vector<F> frames;
    int32_t result;
    int32_t switchAfter;
    std::vector<std::string> sounds;
  };
  const Case cases[] = {
      {"click on yes", click(kOnYes), 0, 1, {"ses_001.wav"}},
      {"click on no", click(kOnNo), 1, 1, {"ses_002.wav"}},
      {"escape cancels", key(kScanEscape), -1, 1, {"ses_002.wav"}},
      {"a right click cancels", click(kAway, CInput::kRightButton), -1, 1, {"ses_002.wav"}},
      {"enter with nothing highlighted does nothing",
       join({key(kScanEnter), key(kScanEscape)}),
       -1,
       1,
       {"ses_002.wav"}},
      {"the mark switches the question off and the box stays",
       join({click(kOnMark), key(kScanEscape)}),
       -1,
       0,
       {"ses_001.wav", "ses_002.wav"}},
      {"the mark twice switches it on again",
       join({click(kOnMark), click(kOnMark), click(kOnYes)}),
       0,
       1,
       {"ses_001.wav", "ses_001.wav", "ses_001.wav"}},
      {"left goes to yes", join({key(kScanLeft), key(kScanEnter)}), 0, 1, {"ses_001.wav"}},
      {"right from nothing goes to yes, then to no",
       join({key(kScanRight), key(kScanRight), key(kScanEnter)}),
       1,
       1,
       {"ses_002.wav"}},
      {"down, down reaches the mark",
       join({key(kScanDown), key(kScanDown), key(kScanEnter), key(kScanEscape)}),
       -1,
       0,
       {"ses_001.wav", "ses_002.wav"}},
  };
  for (const Case& c : cases) {
    // A case that ticks the mark leaves kind 4 off, and the next Create would then give 0 instead
    // of 1.
    UserSettings().SetDialogEnabled(1, 4);
    journal_.clear();
    auto box = Make<CDialog>();
    ASSERT_EQ(box->Create(4, 200), 1);
    std::vector<F> frames = Opening();
    frames.insert(frames.end(), c.frames.begin(), c.frames.end());
    Script(frames);
    const CScriptValue result = box->DoModal();
    EXPECT_EQ(result.integer, c.result) << c.what;
    EXPECT_EQ(UserSettings().IsDialogEnabled(4) ? 1 : 0, c.switchAfter) << c.what;
    EXPECT_EQ(journal_, c.sounds) << c.what;
    // The layer outlives DoModal, hidden, which is why the mark's pixel can still be read below.
    EXPECT_EQ(box->GetLayer()->IsVisible(), 0) << c.what << ": the box is hidden at its end";
    const uint32_t mark =
        RegionColour(kMarkCell, ColumnOf(c.switchAfter == 0 ? dialog_box::kTicked : ItemState::kNormal));
    if (c.switchAfter == 0) {
      EXPECT_EQ(Pixel(*box, kOnMark), mark) << c.what << ": the mark shows ticked";
    }
  }
}

TEST_F(DialogTest, APointerRestingOnAnItemOrOnNothingAsksForNoFrame) {
  auto box = Make<CDialog>();
  ASSERT_EQ(box->Create(4, 200), 1);
  std::vector<InputFrame> frames = Opening();
  frames.insert(frames.end(), 20, InputFrame::At(kOnYes));
  frames.insert(frames.end(), 20, InputFrame::At(kAway));
  frames.insert(frames.end(), {InputFrame::At(kAway, {kScanEscape}), InputFrame::At(kAway)});
  Script(frames);
  EXPECT_EQ(box->DoModal().integer, -1);
  // The count covers the whole run, so the opening frames and the forty resting ones must add
  // nothing to the two changes of highlight.
  EXPECT_EQ(host_.CountRedraws(), 2u) << "yes highlighted as the pointer came, and back as it left";
}

TEST_F(DialogTest, TheExtrasBoxHasAHeaderNoMarkAndNoSwitch) {
  for (int32_t kind = 0; kind < 6; ++kind) {
    // Switches off the very kind about to be made, so a Create that consulted the switch would
    // give 0 and fail here.
    UserSettings().SetDialogEnabled(0, kind);
    auto box = Make<CDialogEx>();
    ASSERT_EQ(box->Create(kind, 3), 1) << "a switched-off kind " << kind << " still asks";
    EXPECT_EQ(Pixel(*box, kInExHeader), Flat(kExHeaderCell));
    EXPECT_EQ(Pixel(*box, kInExMessage), Flat(ExMessageCell(kind))) << kind;
    EXPECT_EQ(Pixel(*box, kOnMark), Flat(kFrameCell)) << "no mark";
    EXPECT_EQ(Pixel(*box, kOnYes), RegionColour(kYesCell, 0));
  }
  EXPECT_EQ(Make<CDialogEx>()->Create(6, 3), -1);

  // The mark's area does nothing in this box; up goes to yes.
  UserSettings().SetDialogEnabled(1, 2);
  journal_.clear();
  auto box = Make<CDialogEx>();
  ASSERT_EQ(box->Create(2, 3), 1);
  std::vector<InputFrame> frames = Opening();
  // The click on the mark's place must leave nothing highlighted, up then moves to yes, and enter
  // answers 0.
  for (const InputFrame& frame :
       {InputFrame::At(kOnMark), InputFrame::At(kOnMark, {CInput::kLeftButton}), InputFrame::At(kOnMark),
        InputFrame({kScanUp}), InputFrame(), InputFrame({kScanEnter}), InputFrame()}) {
    frames.push_back(frame);
  }
  Script(frames);
  EXPECT_EQ(box->DoModal().integer, 0);
  EXPECT_TRUE(UserSettings().IsDialogEnabled(2));
  // A single sound, that of the answer, shows that the click on the mark's place and the arrow
  // were silent.
  EXPECT_EQ(journal_, std::vector<std::string>{"ses_001.wav"});
}

}  // namespace
