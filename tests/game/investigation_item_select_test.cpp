// The evidence: which pieces the flag bytes hold and where they stand, what a decide on each gives,
// the auto save as the screen opens, the arrows' moves as a table, a hit-area file that names more
// slots than there are (refused), and a sheet that cannot be had.
#include "game/investigation_item_select.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "frame/scan_codes.h"
#include "game/investigation_screen_fixture.h"

namespace {

using namespace investigation_test;

constexpr uint32_t kStoryRunning = 0x4;  // the status bit the auto save waits for

// The evidence sheet: kind k's slot pictures as item k in three states; the large pictures as
// items 5-9 (each one colour, the last state's).
std::vector<uint8_t> EvidenceSheet() {
  // The large pictures are 410 square, three to a row below y = 624: item 9 (i = 4) lies at (410,
  // 1034). Two rows end at 624 + 820 = 1444, the sheet's height. Their step per state is 0, so the
  // states are painted over one another.
  std::vector<SheetCut> regions;
  for (int32_t k = 0; k < 5; ++k) regions.push_back(item_select::EvidenceCut(k));
  for (int32_t i = 0; i < 5; ++i) regions.push_back({5 + i, 0, 0, 410, 410, 410 * (i % 3), 624 + 410 * (i / 3), 0, 0});
  return MakeRegionSheet(regions, 3, 1230, 1444);
}

// The count can be raised past the real slots to build a file the screen has to refuse. Slots past
// the fifth share one place, which does not matter for that test.
std::vector<uint8_t> ItemSelectAreas(int32_t slots = item_select::kSlots) {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t s = 0; s < slots; ++s) {
    // A slot beyond the five stands to the right of the bottom row.
    const platform::Point at = s < 5 ? item_select::SlotPlace(s) : platform::Point{943, 382};
    areas.push_back({s, at.x, at.y, at.x + 208, at.y + 208});
  }
  for (const auto& area : SystemRowAreas()) areas.push_back(area);
  return MakeAreaFile(areas);
}

// Half of the 208-pixel square in from its corner, at the same places the area file uses.
platform::Point OnSlot(int32_t slot) {
  const platform::Point at = slot < 5 ? item_select::SlotPlace(slot) : platform::Point{943, 382};
  return {at.x + 104, at.y + 104};
}

class ItemSelectTest : public InvestigationScreenTest {
 protected:
  void SetUp() override {
    InvestigationScreenTest::SetUp();
    NewGame();
  }
  // Stores and pictures start afresh here, so flags and values have to be set after this call.
  // Passing false leaves the evidence sheet out of the archive.
  void NewGame(std::vector<uint8_t> areas = ItemSelectAreas(), bool withEvidenceSheet = true) {
    screen_.reset();
    std::vector<ArchiveMember> pictures;
    if (withEvidenceSheet) pictures.push_back({item_select::kEvidenceSheetName, EvidenceSheet()});
    StartGame({{item_select::kAreaName, std::move(areas)}}, true, std::move(pictures));
    // The story is not under way, so that no auto save runs unless a test puts it under way.
    document_->GetFlags().ClearStatusBits(kStoryRunning);
  }
  // Goes through kKindFlags, so the tests speak of kinds 0 to 4 and not of flag bytes. It only
  // adds pieces; NewGame is what empties the hands.
  void Hold(std::initializer_list<int32_t> kinds) {
    for (int32_t kind : kinds) SetFlagByte(static_cast<size_t>(item_select::kKindFlags[kind]), 1);
  }
  CItemSelect& Make() {
    screen_ = std::make_unique<CItemSelect>(Context());
    EXPECT_EQ(screen_->Create(), 1);
    return *screen_;
  }
  CScriptValue Run(std::vector<InputFrame> frames) {
    Script(AfterOpening(std::move(frames)));
    // Cleared after Create and before DoModal, so the journal holds what happens from the opening
    // on.
    journal_.clear();
    return screen_->DoModal();
  }
  // The kind a slot shows in the state, read from its colour; -1 for none.
  int32_t ShownKind(int32_t slot, int32_t state = 0) {
    // The middle of the slot's sprite. The regions differ in colour by kind and state, so asking
    // for state 0 on a lit slot gives -1.
    const uint32_t pixel = LayerPixel(screen_->EvidenceSprite(slot), 104, 104);
    for (int32_t k = 0; k < 5; ++k) {
      if (pixel == RegionColour(k, state)) return k;
    }
    return -1;
  }

  std::unique_ptr<CItemSelect> screen_;
};

TEST_F(ItemSelectTest, ThePiecesHeldFillTheSlotsInKindOrder) {
  // Pieces close up without gaps: holding 0, 2 and 4 fills slots 0 to 2. {4, 3} shows that the
  // order of getting them is ignored, as kind 3 still comes first.
  struct Case {
    std::vector<int32_t> held;
    std::array<int32_t, 5> shown;  // per slot, -1 empty
  } const cases[] = {
      {{}, {-1, -1, -1, -1, -1}},
      {{0, 1, 2, 3, 4}, {0, 1, 2, 3, 4}},
      {{0, 2, 4}, {0, 2, 4, -1, -1}},
      {{4, 3}, {3, 4, -1, -1, -1}},
  };
  for (const Case& c : cases) {
    NewGame();
    // The flags are set before Make, so the screen is made with the pieces already held.
    for (int32_t kind : c.held) Hold({kind});
    Make();
    Run({});
    std::array<int32_t, 5> shown{};
    for (int32_t slot = 0; slot < 5; ++slot) shown[static_cast<size_t>(slot)] = ShownKind(slot);
    EXPECT_EQ(shown, c.shown) << c.held.size() << " held";
  }
}

TEST_F(ItemSelectTest, ADecidePresentsThePieceInTheSlot) {
  // The result is the kind plus one, not the slot plus one: with 0 and 2 held, slot 1 shows kind 2
  // and gives 3. An empty slot neither sounds nor ends the screen.
  struct Case {
    const char* what;
    std::vector<int32_t> held;
    int32_t slot;
    int32_t result;  // 0: the screen went on until the frames ran out
    Journal journal;
  } const cases[] = {
      {"the key", {0, 1, 2, 3, 4}, 0, 1, {"sound ses_001.wav"}},
      {"the photograph, in the last slot", {0, 1, 2, 3, 4}, 4, 5, {"sound ses_001.wav"}},
      {"the watch, second of what is held", {0, 2}, 1, 3, {"sound ses_001.wav"}},
      {"an empty slot", {0, 2}, 3, 0, {}},
      {"nothing held", {}, 0, 0, {}},
  };
  for (const Case& c : cases) {
    NewGame();
    for (int32_t kind : c.held) Hold({kind});
    Make();
    EXPECT_EQ(Run(Click(OnSlot(c.slot))).integer, c.result) << c.what;
    EXPECT_EQ(journal_, c.journal) << c.what;
  }
}

TEST_F(ItemSelectTest, TheScreenSavesAsItOpensOnlyWhereThePassageAllowsIt) {
  // The first case is the only one that saves; each of the others changes a single condition from
  // it, so a failure names the condition at fault.
  struct Case {
    const char* what;
    size_t value;  // a value of the store set to 1 (0: none)
    bool autoSaveOn;
    bool storyRunning;
    bool saves;
  } const cases[] = {
      {"a passage that allows it", 0, true, true, true},
      {"jumps disabled (68)", 68, true, true, false},
      {"no saving (69)", 69, true, true, false},
      {"a save running (54)", 54, true, true, false},
      {"a scene passage (51)", 51, true, true, false},
      {"the auto save switched off", 0, false, true, false},
      {"before the story is under way", 0, true, false, false},
  };
  for (const Case& c : cases) {
    NewGame();
    Hold({0});
    CScriptFlags& flags = document_->GetFlags();
    if (c.value != 0) flags.values[c.value] = CScriptValue(1);
    // Set after NewGame, which clears this bit.
    if (c.storyRunning) flags.SetStatusBits(kStoryRunning);
    UserSettings().SetAutoSaveEnabled(c.autoSaveOn ? 1 : 0);
    Make();
    Run({});
    // The entry carries the guard's value at the time of the save, so this checks that it was up
    // during the save, and the last check that it is down again.
    const Journal expected = c.saves ? Journal{"auto save, guard 1"} : Journal{};
    Journal saves;
    for (const std::string& entry : journal_) {
      // rfind with position 0 matches at the start of the entry only, a test for the prefix. Other
      // entries are of no interest here.
      if (entry.rfind("auto save", 0) == 0) saves.push_back(entry);
    }
    EXPECT_EQ(saves, expected) << c.what;
    EXPECT_EQ(flags.values[CScriptFlags::kValueAutoSaving].integer, 0) << c.what << ": the guard is down after it";
  }
  // The setting is shared, so it is put back on for the tests that follow.
  UserSettings().SetAutoSaveEnabled(1);
}

TEST_F(ItemSelectTest, TheArrowsFollowTheTable) {
  using investigation_frame::FillSlots;
  // Slots 0 to 2 form the top row and 3 and 4 the bottom one. FillSlots packs what is held to the
  // front: three pieces leave the whole bottom row empty, and four leave only slot 4 empty.
  const item_select::SlotKinds all = FillSlots(std::array<bool, 5>{true, true, true, true, true});
  const item_select::SlotKinds three = FillSlots(std::array<bool, 5>{true, false, true, false, true});
  const item_select::SlotKinds four = FillSlots(std::array<bool, 5>{true, true, true, true, false});
  const item_select::SlotKinds none{};
  // No target (nullopt) means the arrow has nowhere to go. Down onto an empty slot falls through
  // to the system row's first button, 0xF00, and up from that row tries the bottom row before the
  // top.
  struct Case {
    const char* what;
    Arrow arrow;
    int32_t from;
    // A reference to one of the four fills above, which outlive the table.
    const item_select::SlotKinds& slots;
    std::optional<int32_t> to;
  } const cases[] = {
      {"up from the bottom row", Arrow::kUp, 3, all, 1},
      {"up from the right of the bottom row", Arrow::kUp, 4, all, 2},
      {"up from the top row", Arrow::kUp, 1, all, std::nullopt},
      {"down from the first slot", Arrow::kDown, 0, all, 3},
      {"down from the second slot", Arrow::kDown, 1, all, 3},
      {"down from the third slot", Arrow::kDown, 2, all, 4},
      {"down from the first slot, bottom row empty", Arrow::kDown, 0, three, 0xF00},
      {"down from the third slot onto an empty one", Arrow::kDown, 2, four, 0xF00},
      {"down from the bottom row", Arrow::kDown, 3, all, 0xF00},
      {"left along the top row", Arrow::kLeft, 2, all, 1},
      {"left from the bottom row's left", Arrow::kLeft, 3, all, std::nullopt},
      {"left along the bottom row", Arrow::kLeft, 4, all, 3},
      {"right along the top row", Arrow::kRight, 1, all, 2},
      {"right from the top row's end", Arrow::kRight, 2, all, std::nullopt},
      {"right along the bottom row", Arrow::kRight, 3, all, 4},
      {"from an empty slot", Arrow::kUp, 3, three, 0xF00},
      {"up from the system row, bottom row first", Arrow::kUp, 0xF02, all, 3},
      {"up from the system row, top row when the bottom is empty", Arrow::kUp, 0xF02, three, 0},
      {"up with nothing held", Arrow::kUp, 0xF02, none, std::nullopt},
      {"down from the system row", Arrow::kDown, 0xF02, all, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(item_select::ArrowTarget(c.arrow, c.from, c.slots), c.to) << c.what;
  }
}

TEST_F(ItemSelectTest, TheKeysWalkFromNothingToTheFirstSlotAndOn) {
  Hold({0, 1, 2, 3, 4});
  Make();
  // Right with nothing under the pointer goes to slot 0, and down from there to slot 3. The empty
  // frames between release the key, so the second press counts as a new one.
  Run({InputFrame({kScanRight}), InputFrame(), InputFrame({kScanDown}), InputFrame(), InputFrame()});
  EXPECT_EQ(screen_->CurrentId(), 3);
  EXPECT_EQ(ShownKind(3, 1), 3) << "the slot under the pointer is lit";
}

TEST_F(ItemSelectTest, AFileNamingSlotsBeyondTheFiveIsRefused) {
  // Seven slots put ids 5 and 6 in the file, past the last valid slot, 4.
  NewGame(ItemSelectAreas(7));
  // Made directly, because Make expects creation to succeed.
  CItemSelect screen(Context());
  EXPECT_EQ(screen.Create(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find(item_select::kAreaName), std::string::npos) << messages_[0];
}

TEST_F(ItemSelectTest, WithoutTheEvidenceSheetTheScreenIsNotMadeAndThePlayerIsToldWhich) {
  NewGame(ItemSelectAreas(), false);
  CItemSelect screen(Context());
  EXPECT_EQ(screen.Create(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  // The message has to begin with the screen's own text and also name the missing sheet, so both
  // parts are checked.
  EXPECT_EQ(messages_[0].rfind("証拠品選択モードの作成に失敗しました。", 0), 0u) << messages_[0];
  EXPECT_NE(messages_[0].find(item_select::kEvidenceSheetName), std::string::npos) << messages_[0];
}

}  // namespace
