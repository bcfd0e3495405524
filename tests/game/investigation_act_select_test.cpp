// The action choice: which actions the flag bytes offer and where they stand, the skip the
// command offers, what a decide on each item gives, the arrows' moves as a table, and a part
// that cannot be made.
#include "game/investigation_act_select.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frame/scan_codes.h"
#include "game/investigation_screen_fixture.h"

namespace {

using namespace investigation_test;

// Each row is an id followed by left, top, right and bottom. The slots take ids 0 to 3 and are 380
// by 134, placed where the screen's own SlotPlace puts them, so clicks stay on target if the slots
// move. The skip is 0x100, and the system row's ids come from the shared fixture.
std::vector<uint8_t> ActSelectAreas() {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t s = 0; s < 4; ++s) {
    const platform::Point at = act_select::SlotPlace(s);
    areas.push_back({s, at.x, at.y, at.x + 380, at.y + 134});
  }
  areas.push_back({0x100, 1197, 679, 1249, 717});
  for (const auto& area : SystemRowAreas()) areas.push_back(area);
  return MakeAreaFile(areas);
}

// The middle of a slot's area: 190 and 67 are half of 380 and 134, the same offset ShownAction
// reads its pixel from.
platform::Point OnSlot(int32_t slot) {
  const platform::Point at = act_select::SlotPlace(slot);
  return {at.x + 190, at.y + 67};
}
// The middle of area 0x100: (1197 + 1249) / 2 = 1223 and (679 + 717) / 2 = 698. It serves both as
// the click point and as the pixel SkipPixel reads.
constexpr platform::Point kOnSkip = {1223, 698};

class ActSelectTest : public InvestigationScreenTest {
 protected:
  void SetUp() override {
    InvestigationScreenTest::SetUp();
    NewGame();
  }
  // Table tests call this for each case, because they count on the flag bytes of the case before
  // being gone. The old screen is destroyed first, as it was built on the previous game's context.
  // Without areas the archive lacks the file that Create needs.
  void NewGame(bool withAreas = true) {
    screen_.reset();
    std::vector<ArchiveMember> data;
    if (withAreas) data.push_back({act_select::kAreaName, ActSelectAreas()});
    StartGame(data);
  }
  // Action k is offered by flag byte k. This only sets bytes, so offers add up until the next
  // NewGame.
  void Offer(std::initializer_list<int32_t> actions) {
    for (int32_t action : actions) SetFlagByte(static_cast<size_t>(action), 1);
  }
  // EXPECT rather than ASSERT, since gtest's ASSERT macros need a function returning void.
  CActSelect& Make() {
    screen_ = std::make_unique<CActSelect>(Context());
    EXPECT_EQ(screen_->Create(), 1);
    return *screen_;
  }
  // The journal is emptied just before the run, so it then holds only what the run caused. A
  // result of 0 means the frames ran out with nothing decided.
  CScriptValue Run(std::vector<InputFrame> frames, int32_t skip = 0) {
    Script(AfterOpening(std::move(frames)));
    journal_.clear();
    return screen_->Run(skip);
  }
  // The action a slot shows in the state, read from its colour; -1 for none.
  int32_t ShownAction(int32_t slot, int32_t state = 0) {
    // The point is relative to the slot's own layer, unlike SkipPixel's, which is in screen
    // coordinates. An action drawn in another state than the one asked for also gives -1.
    const uint32_t pixel = LayerPixel(screen_->ActionSprite(slot), 190, 67);
    for (int32_t k = 0; k < 4; ++k) {
      if (pixel == RegionColour(kFirstActionItem + k, state)) return k;
    }
    return -1;
  }
  uint32_t SkipPixel() { return LayerPixel(screen_->GetButtonLayer(), kOnSkip.x, kOnSkip.y); }

  // Kept after Run returns, so that tests can still read its layers and current id.
  std::unique_ptr<CActSelect> screen_;
};

TEST_F(ActSelectTest, TheOfferedActionsFillTheSlotsInTheirOrder) {
  struct Case {
    std::vector<int32_t> offered;
    // Offered actions close up without gaps: 1 and 3 land in slots 0 and 1, leaving slots 2 and 3
    // empty.
    std::array<int32_t, 4> shown;  // per slot, -1 empty
  } const cases[] = {
      {{}, {-1, -1, -1, -1}},   {{0, 1, 2, 3}, {0, 1, 2, 3}}, {{1, 3}, {1, 3, -1, -1}},
      {{2, 3}, {2, 3, -1, -1}}, {{0, 2, 3}, {0, 2, 3, -1}},
  };
  for (const Case& c : cases) {
    NewGame();
    for (int32_t action : c.offered) SetFlagByte(static_cast<size_t>(action), 1);
    Make();
    Run({});
    std::array<int32_t, 4> shown{};
    for (int32_t slot = 0; slot < 4; ++slot) shown[static_cast<size_t>(slot)] = ShownAction(slot);
    EXPECT_EQ(shown, c.shown) << c.offered.size() << " offered";
  }
}

TEST_F(ActSelectTest, TheSkipIsOfferedByTheCommandUnlessTheStoryWithdrawsIt) {
  // The skip needs both a nonzero argument and a clear flag; either one alone leaves it out.
  struct Case {
    int32_t argument;
    uint8_t withdrawn;
    bool offered;
  } const cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false}, {0, 1, false}};
  for (const Case& c : cases) {
    NewGame();
    SetFlagByte(act_select::kSkipWithdrawnFlag, c.withdrawn);
    Make();
    // The pointer rests on the skip's place: a skip not offered shows nothing and gives no id.
    Run({InputFrame::At(kOnSkip), InputFrame::At(kOnSkip)}, c.argument);
    EXPECT_EQ(screen_->SkipOffered(), c.offered);
    // State 1 is the lit colour, expected because the pointer rests on the skip. The braces turn
    // the byte into an int, which would otherwise print as a character.
    EXPECT_EQ(SkipPixel(), c.offered ? RegionColour(kSkipItem, 1) : 0u) << c.argument << " " << int{c.withdrawn};
    EXPECT_EQ(screen_->CurrentId(), c.offered ? act_select::kSkipButton : HitId::kNone);
  }
}

TEST_F(ActSelectTest, ADecideGivesTheActionOrTheConfirmedSkip) {
  struct Case {
    const char* what;
    std::vector<int32_t> offered;
    platform::Point at;
    int32_t confirmAnswer;  // 0 yes, 1 no
    uint8_t tutorialSeen;
    // An action's result is its number plus one, not its slot: action 2 shown in slot 0 gives 3. A
    // confirmed skip gives 100.
    int32_t result;  // 0: the screen went on until the frames ran out
    Journal journal;
  } const cases[] = {
      {"investigate", {0, 1, 2, 3}, OnSlot(0), 0, 0, 1, {"sound ses_001.wav"}},
      {"present evidence", {0, 1, 2, 3}, OnSlot(3), 0, 0, 4, {"sound ses_001.wav"}},
      {"move, in the first slot", {2}, OnSlot(0), 0, 0, 3, {"sound ses_001.wav"}},
      {"an empty slot", {2}, OnSlot(1), 0, 0, 0, {}},
      {"the skip, first time", {0}, kOnSkip, 0, 0, 100, {"sound ses_001.wav", "tutorial", "confirm 5"}},
      {"the skip, tutorial seen", {0}, kOnSkip, 0, 1, 100, {"sound ses_001.wav", "confirm 5"}},
      {"the skip, answered no", {0}, kOnSkip, 1, 1, 0, {"sound ses_001.wav", "confirm 5"}},
  };
  for (const Case& c : cases) {
    NewGame();
    for (int32_t action : c.offered) SetFlagByte(static_cast<size_t>(action), 1);
    SetFlagByte(act_select::kSkipTutorialSeenFlag, c.tutorialSeen);
    screen_fakes::RegisterJournalConfirm(&journal_, c.confirmAnswer);
    Make();
    // The skip is offered in every case, so the action rows also show that its presence does not
    // disturb them.
    EXPECT_EQ(Run(Click(c.at), 1).integer, c.result) << c.what;
    EXPECT_EQ(journal_, c.journal) << c.what;
    // Using the skip leaves the flag at 1, turning 0 to 1 the first time; a decide elsewhere keeps
    // it as it was. The skip rows are told apart by x alone, so no slot's middle may have x 1223.
    EXPECT_EQ(document_->GetFlags().byteFlags[act_select::kSkipTutorialSeenFlag],
              c.at.x == kOnSkip.x ? 1 : c.tutorialSeen)
        << c.what;
  }
}

TEST_F(ActSelectTest, TheSkipsTutorialIsShownWithTheScreenPutAside) {
  Offer({0, 1});
  Make();
  // Starts true so that the test also fails if the tutorial never appears and the hook below never
  // runs.
  bool screenShown = true;
  whileTutorialShown_ = [&] {
    screenShown = screen_->GetButtonLayer()->IsVisible() != 0 || screen_->ActionSprite(0)->IsVisible() != 0;
  };
  // Answered no: the screen goes on, shown again.
  screen_fakes::RegisterJournalConfirm(&journal_, 1);
  bool shownAfter = false;
  // Samples only once the question has been logged and while frames remain, so neither the time
  // before the tutorial nor the end of the run counts. The last sample stands.
  onPump_ = [&] {
    if (FramesLeft() > 0 && !journal_.empty() && journal_.back() == "confirm 5") {
      shownAfter = screen_->IsShown() && screen_->GetButtonLayer()->IsVisible() != 0;
    }
  };
  EXPECT_EQ(Run(Click(kOnSkip), 1).integer, 0);
  onPump_ = nullptr;
  EXPECT_EQ(journal_, (Journal{"sound ses_001.wav", "tutorial", "confirm 5"}));
  EXPECT_FALSE(screenShown) << "the screen's layers lay over the tutorial";
  EXPECT_TRUE(shownAfter) << "the screen came back after it";
}

TEST_F(ActSelectTest, ASkipWhoseQuestionCannotBeAskedIsRefused) {
  // With no maker for the dialog, the skip ends like an answer of no: the screen goes on until the
  // frames run out. The tutorial is marked as seen so that only the question is in play.
  RegisterScreen<ScreenId::kConfirmDialogEx>(nullptr);
  SetFlagByte(act_select::kSkipTutorialSeenFlag, 1);
  Make();
  EXPECT_EQ(Run(Click(kOnSkip), 1).integer, 0);
}

TEST_F(ActSelectTest, TheArrowsFollowTheTable) {
  using act_select::FillSlots;
  // Slots 0 and 1 form the top row, 2 and 3 the bottom. FillSlots packs the actions, so in "one"
  // action 2 sits in slot 0, and in "three" slot 3 is empty.
  const act_select::SlotActions all = FillSlots({true, true, true, true});
  const act_select::SlotActions three = FillSlots({true, true, true, false});
  const act_select::SlotActions one = FillSlots({false, false, true, false});
  const act_select::SlotActions none = FillSlots({false, false, false, false});
  struct Case {
    const char* what;
    Arrow arrow;
    int32_t from;
    const act_select::SlotActions& slots;
    bool skip;
    // No value means the arrow moves nowhere. 0xF00, the system row's first button, is also where
    // a move lands when it leaves the slots downward or starts on an empty one.
    std::optional<int32_t> to;
  } const cases[] = {
      {"up to the top row", Arrow::kUp, 2, all, false, 0},
      {"up from the top row", Arrow::kUp, 1, all, false, std::nullopt},
      {"down to the bottom row", Arrow::kDown, 1, all, false, 3},
      {"down from the bottom row", Arrow::kDown, 2, all, false, 0xF00},
      {"down onto an empty slot", Arrow::kDown, 1, three, false, 0xF00},
      {"left along the row", Arrow::kLeft, 3, all, false, 2},
      {"left from the left", Arrow::kLeft, 2, all, false, std::nullopt},
      {"right onto an empty slot", Arrow::kRight, 2, three, false, std::nullopt},
      {"right along the row", Arrow::kRight, 0, all, false, 1},
      {"from an empty slot", Arrow::kLeft, 3, three, false, 0xF00},
      {"up from the system row, bottom row first", Arrow::kUp, 0xF03, all, false, 2},
      {"up from the system row to the only action", Arrow::kUp, 0xF03, one, false, 0},
      {"up with no action", Arrow::kUp, 0xF03, none, false, std::nullopt},
      {"down from the system row", Arrow::kDown, 0xF03, all, false, std::nullopt},
      {"left along the system row", Arrow::kLeft, 0xF03, all, false, 0xF02},
      {"left from the first button", Arrow::kLeft, 0xF00, all, false, std::nullopt},
      {"right from the last button to the skip", Arrow::kRight, 0xF07, all, true, 0x100},
      {"right from the last button, no skip", Arrow::kRight, 0xF07, all, false, std::nullopt},
      {"left from the skip", Arrow::kLeft, 0x100, all, true, 0xF07},
      {"right from the skip", Arrow::kRight, 0x100, all, true, std::nullopt},
      {"up from the skip", Arrow::kUp, 0x100, three, true, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(act_select::ArrowTarget(c.arrow, c.from, c.slots, c.skip), c.to) << c.what;
  }
}

TEST_F(ActSelectTest, TheKeysWalkFromNothingToTheFirstSlotAndOn) {
  Offer({0, 1, 2, 3});
  Make();
  // Right enters at slot 0 from nothing, then down goes to slot 2 below it. The empty frames
  // release each key, so the next counts as a new press.
  Run({InputFrame({kScanRight}), InputFrame(), InputFrame({kScanDown}), InputFrame(), InputFrame()});
  EXPECT_EQ(screen_->CurrentId(), 2);
  EXPECT_EQ(ShownAction(2, 1), 2) << "the slot under the pointer is lit";
}

TEST_F(ActSelectTest, WithoutItsHitAreasTheScreenIsNotMadeAndThePlayerIsToldWhy) {
  NewGame(false);
  // Made directly, because Make expects Create to succeed.
  CActSelect screen(Context());
  EXPECT_EQ(screen.Create(), 0);
  // ASSERT stops here if there is no message, as the lines below index the first one. Finding the
  // text at position 0 means the message starts with it.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("行動選択モードの作成に失敗しました。", 0), 0u) << messages_[0];
  EXPECT_NE(messages_[0].find(act_select::kAreaName), std::string::npos) << messages_[0];
}

}  // namespace
