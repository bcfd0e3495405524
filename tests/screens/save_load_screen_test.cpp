// The save and load screens run on a region-coloured sheet with fake slot operations, note box
// and confirmation: the list they start at, what they draw for used, selected, empty and shaded
// cards, and what the player's input does (results, sounds, slot operations, rows).
#include "screens/system/save_load_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/file.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/save_file_names.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/wait_turn.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_manager.h"
#include "save/save_directory.h"
#include "screens/system/dialog.h"
#include "screens/system/document_slots.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"
#include "support/system_frame_view.h"
#include "support/test_screen_host.h"

namespace {

using namespace save_load;
using F = InputFrame;

constexpr const char* kDecideSound = "ses_001.wav";
constexpr const char* kCancelSound = "ses_002.wav";

// The region sheet tells at most 16 cells apart, so the cells the tests look at get their own
// numbers and the rest share the last one.
constexpr int32_t kOtherCell = 15;
constexpr int32_t kLargeDigitItem = 1000;  // large digit d is kLargeDigitItem + d
constexpr int32_t kSmallDigitItem = 1100;
constexpr int32_t kQuickLabelItem = 1200;
constexpr int32_t kStates = 4;

int32_t Cell(int32_t item) {
  const std::pair<int32_t, int32_t> cells[] = {
      {kUsedCard, 0},
      {kSelectedCard, 1},
      {kEmptyCard, 2},
      {kLargeDigitItem + 0, 3},
      {kLargeDigitItem + 1, 4},
      {kLargeDigitItem + 2, 5},
      {kQuickLabelItem, 6},
      {kSmallDigitItem + 2, 7},
      {kSmallDigitItem + 5, 8},
      {Id(kNewest, kNewestQuick), 9},
      {Id(kPages, 9), 10},
      {Id(kPages, 10), 11},
      {Id(kPages, 11), 12},
      {Id(kScroll, kScrollUp), 13},
      {Id(kScroll, kScrollDown), 14},
  };
  for (const auto& [from, cell] : cells) {
    if (from == item) return cell;
  }
  return kOtherCell;
}
// The colour of a cell drawn in a state; single-state cells are painted in every state at the
// same place, the last one winning.
uint32_t Colour(int32_t item, int32_t state) { return RegionColour(Cell(item), state); }
uint32_t Flat(int32_t item) { return Colour(item, kStates - 1); }

std::vector<SheetCut> SheetCutsOfBothScreens() {
  std::vector<SheetCut> cuts;
  for (const SheetCut& cut : SheetCuts(ScreenKind::kLoad)) cuts.push_back(cut);
  for (int32_t d = 0; d < 10; ++d) {
    cuts.push_back({kLargeDigitItem + d, 0, 0, 33, 33, 910 + 33 * d, 710, 0, 0});
    cuts.push_back({kSmallDigitItem + d, 0, 0, 10, 11, 833 + 10 * d, 699, 0, 0});
  }
  cuts.push_back({kQuickLabelItem, 0, 0, 39, 40, 871, 710, 0, 0});
  for (SheetCut& cut : cuts) cut.item = Cell(cut.item);
  return cuts;
}
constexpr int32_t kBaseItem = 0;

// The hit areas: each item where the screens draw it.
std::vector<uint8_t> AreaFile() {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t i = 0; i < kShownCards; ++i) {
    const platform::Point at = ShownCardOrigin(i);
    areas.push_back({Id(kCards, static_cast<uint32_t>(i)), at.x, at.y, at.x + kCardWidth, at.y + kCardHeight});
  }
  for (const SheetCut& cut : SheetCuts(ScreenKind::kSave)) {
    if (HitId::IsNone(cut.item) || HitId::Of(cut.item).group == kDeleteButtons) continue;
    if (cut.item == Id(kScroll, kScrollBar)) continue;
    areas.push_back({cut.item, cut.x, cut.y, cut.x + cut.width, cut.y + cut.height});
  }
  areas.push_back({Id(kScroll, kScrollBar), 1214, 115, 1268, 626});
  areas.push_back({Id(kDeleteButtons, kDeleteMode), 887, 679, 939, 717});
  areas.push_back({Id(kDeleteButtons, kDeleteAll), 947, 679, 999, 717});
  for (const system_frame::TabPlace& tab : system_frame::kTabPlaces) {
    areas.push_back({Id(kTabs, static_cast<uint32_t>(tab.tab)), tab.x, 679, tab.x + 52, 717});
  }
  return MakeAreaFile(areas);
}

platform::Point CentreOf(int32_t id) {
  const HitId hit = HitId::Of(id);
  if (hit.group == kCards) {
    const platform::Point at = ShownCardOrigin(static_cast<int32_t>(hit.index));
    return {at.x + 100, at.y + 60};
  }
  if (id == Id(kDeleteButtons, kDeleteMode)) return {900, 690};
  if (id == Id(kDeleteButtons, kDeleteAll)) return {960, 690};
  if (hit.group == kTabs) return {system_frame::FindTabPlace(static_cast<int32_t>(hit.index))->x + 10, 690};
  const SheetCut* cut = FindSheetCut(SheetCuts(ScreenKind::kSave), id);
  return {cut->x + 5, cut->y + 5};
}
constexpr platform::Point kAway = {3, 3};

class RecordingSound : public IScreenSound {
 public:
  explicit RecordingSound(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t) override { journal_->push_back(name); }

 private:
  std::vector<std::string>* journal_;
};

// The slot operations on the test's directory; each writes what it does to the journal.
class FakeSlots final : public ISaveLoadSlots {
 public:
  FakeSlots(std::vector<std::string>* journal, std::function<std::vector<uint8_t>&()> raw)
      : journal_(journal), raw_(std::move(raw)) {}
  bool ReloadDirectory() override { return true; }
  bool SaveSlot(uint32_t slot, const std::string* note) override {
    journal_->push_back("save " + std::to_string(slot) + (note ? " " + *note : " -"));
    raw_()[slot * 47] = 1;
    return true;
  }
  bool QuickSave(bool) override {
    journal_->push_back("quick save");
    return true;
  }
  bool LoadSlot(uint32_t slot) override {
    journal_->push_back("load " + std::to_string(slot));
    if (restartOnLoad) throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
    return true;
  }
  bool DeleteSlot(uint32_t slot) override {
    journal_->push_back("delete " + std::to_string(slot));
    raw_()[slot * 47] = 0;
    return true;
  }
  bool DeleteAll() override {
    journal_->push_back("delete all");
    for (uint32_t slot = 0; slot < 120; ++slot) raw_()[slot * 47] = 0;
    return true;
  }
  bool ReadThumbnail(uint32_t, std::vector<uint8_t>*) override { return false; }

  bool restartOnLoad = false;  // as the game's load does: the story restarts from the slot

 private:
  std::vector<std::string>* journal_;
  std::function<std::vector<uint8_t>&()> raw_;
};

class FakeNote final : public ISaveNote {
 public:
  FakeNote(std::vector<std::string>* journal, int32_t shown, int32_t answer)
      : journal_(journal), shown_(shown), answer_(answer) {}
  int32_t Run(const std::string& note, bool used) override {
    journal_->push_back("note '" + note + "'" + (used ? " used" : " empty"));
    return shown_;
  }
  CScriptValue DoModal() override { return CScriptValue(answer_); }
  std::string GetText() const override { return "typed"; }

 private:
  std::vector<std::string>* journal_;
  int32_t shown_;
  int32_t answer_;
};

class FakeConfirm final : public IConfirmDialog {
 public:
  FakeConfirm(std::vector<std::string>* journal, int32_t answer) : journal_(journal), answer_(answer) {}
  int32_t Create(int32_t kind, int32_t depth) override {
    journal_->push_back("confirm " + std::to_string(kind) + " at " + std::to_string(depth));
    return 1;
  }
  CScriptValue DoModal() override { return CScriptValue(answer_); }

 private:
  std::vector<std::string>* journal_;
  int32_t answer_;
};

class SaveLoadScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_.push_back({"saveload.area", AreaFile()});
    StartGame();
    onPump_ = [this] { tasks_.RunDue(); };
  }
  // The game with the screens' pictures and any more the test gives.
  void StartGame(std::vector<ArchiveMember> morePictures = {}) {
    const SheetCut base = {kBaseItem, 0, 0, 1280, 720, 0, 0, 0, 0};
    std::vector<ArchiveMember> pictures = {
        {"system_base.akb", MakeRegionSheet({&base, 1}, 1, 1280, 720)},
        {"save_bg.akb", MakeRegionSheet({&base, 1}, 1, 1280, 720)},
        {"load_bg.akb", MakeRegionSheet({&base, 1}, 1, 1280, 720)},
        {"save_load_p.akb", MakeRegionSheet(SheetCutsOfBothScreens(), kStates, 1700, 900)}};
    pictures.insert(pictures.end(), morePictures.begin(), morePictures.end());
    Start({{"start.mes", "end\n"}}, pictures);
    Raw().assign(5693, 0);
  }
  void TearDown() override {
    onPump_ = nullptr;
    ClearScreenRegistry();
    ScreenFixture::TearDown();
  }

  std::vector<uint8_t>& Raw() { return MakeScreenContext().flags->raw; }
  void Use(int32_t slot, const std::string& note = "") {
    uint8_t* entry = Raw().data() + slot * 47;
    entry[0] = 1;
    entry[1] = 0xE9;  // 2025
    entry[2] = 0x07;
    std::copy(note.begin(), note.end(), entry + 13);
  }
  void SetLastOrdinary(int32_t slot) {
    Raw()[5687] = static_cast<uint8_t>(slot);
    Raw()[5688] = 0;
  }

  template <typename Screen>
  std::unique_ptr<Screen> Make(int32_t noteShown = 1, int32_t noteAnswer = 0, int32_t confirmAnswer = 0) {
    auto screen = std::make_unique<Screen>(Context());
    RegisterScreen<ScreenId::kConfirmDialog>(
        [this, confirmAnswer] { return std::unique_ptr<IConfirmDialog>(new FakeConfirm(&journal_, confirmAnswer)); });
    if constexpr (std::is_same_v<Screen, CSaveDialog>) {
      screen->SetSaveNoteMaker([this, noteShown, noteAnswer] {
        return std::unique_ptr<ISaveNote>(new FakeNote(&journal_, noteShown, noteAnswer));
      });
    }
    EXPECT_EQ(screen->CreateParts(), 1);
    return screen;
  }

  ScreenContext Context() {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    context.host = &host_;
    context.saveSlots = &slots_;
    return context;
  }

  static std::vector<F> Opening() { return std::vector<F>(20, F::At(kAway)); }
  static std::vector<F> Click(platform::Point point) {
    return {F::At(point), F::At(point), F::At(point, {CInput::kLeftButton}), F::At(point), F::At(point)};
  }
  static std::vector<F> Key(uint32_t code) { return {F({code}), F()}; }
  static std::vector<F> Join(std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames = Opening();
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  }

  CAppTask tasks_;
  TestScreenHost host_{&tasks_};
  RecordingSound sound_{&journal_};
  FakeSlots slots_{&journal_, [this]() -> std::vector<uint8_t>& { return Raw(); }};
};

uint32_t LowerPixel(platform::Point at) { return LayerPixel(SharedSystemFrame().lowerWork.get(), at.x, at.y); }
uint32_t UpperPixel(platform::Point at) { return LayerPixel(SharedSystemFrame().upperWork.get(), at.x, at.y); }
platform::Point OnCard(int32_t index, int32_t x, int32_t y) {
  const platform::Point at = ShownCardOrigin(index);
  return {at.x + x, at.y + y};
}

TEST_F(SaveLoadScreenTest, TheListStartsAtTheLastSavedSlotsThirdRow) {
  struct Case {
    bool save;
    int32_t last;
    bool used;
    int32_t topRow;
  };
  const Case cases[] = {{true, 37, true, 16},  {false, 37, true, 16}, {true, 99, true, 46},
                        {false, 99, true, 47}, {true, 37, false, 0},  {false, 37, false, 0}};
  for (const Case& c : cases) {
    Raw().assign(5693, 0);
    if (c.used) Use(c.last);
    SetLastOrdinary(c.last);
    journal_.clear();
    std::unique_ptr<ISaveLoad> screen;
    if (c.save) {
      screen = Make<CSaveDialog>();
    } else {
      screen = Make<CLoadDialog>();
    }
    Script(Join({Key(kScanEscape)}));
    EXPECT_EQ(screen->DoModal().integer, -1);
    EXPECT_EQ(screen->GetTopRow(), c.topRow) << (c.save ? "save " : "load ") << c.last;
    EXPECT_EQ(journal_, std::vector<std::string>{kCancelSound});
  }
}

TEST_F(SaveLoadScreenTest, CardsShowTheirPictureNumberAndShade) {
  Use(0);
  Use(1);
  SetLastOrdinary(1);
  {
    auto save = Make<CSaveDialog>();
    Script(Join({Key(kScanEscape)}));
    save->DoModal();
    EXPECT_EQ(LowerPixel(OnCard(0, 2, 120)), Colour(kUsedCard, 0));
    EXPECT_EQ(LowerPixel(OnCard(1, 2, 120)), Colour(kSelectedCard, 0)) << "the last saved slot";
    EXPECT_EQ(LowerPixel(OnCard(2, 2, 120)), Colour(kEmptyCard, 0));
    // Slot 0 is numbered 001, slot 1 002.
    EXPECT_EQ(LowerPixel(OnCard(0, 445, 8)), Flat(kLargeDigitItem + 0));
    EXPECT_EQ(LowerPixel(OnCard(0, 515, 8)), Flat(kLargeDigitItem + 1));
    EXPECT_EQ(LowerPixel(OnCard(1, 515, 8)), Flat(kLargeDigitItem + 2));
    // The scroll up button at row 0 and the quick and auto pages are not available here.
    EXPECT_EQ(UpperPixel(CentreOf(Id(kScroll, kScrollUp))), Colour(Id(kScroll, kScrollUp), 3));
    EXPECT_EQ(UpperPixel(CentreOf(Id(kScroll, kScrollDown))), Colour(Id(kScroll, kScrollDown), 0));
    EXPECT_EQ(UpperPixel(CentreOf(Id(kPages, 10))), Colour(Id(kPages, 10), 3));
    EXPECT_EQ(UpperPixel(CentreOf(Id(kPages, 11))), Colour(Id(kPages, 11), 3));
    EXPECT_EQ(UpperPixel(CentreOf(Id(kPages, 9))), Colour(Id(kPages, 9), 0));
  }
  {
    // Slot 100 shows the quick label and 01.
    auto load = Make<CLoadDialog>();
    Script(Join({Click(CentreOf(Id(kPages, kQuickPage))), Key(kScanEscape)}));
    load->DoModal();
    EXPECT_EQ(load->GetTopRow(), 50);
    EXPECT_EQ(LowerPixel(OnCard(0, 440, 6)), Flat(kQuickLabelItem));
    EXPECT_EQ(LowerPixel(OnCard(0, 480, 8)), Flat(kLargeDigitItem + 0));
    EXPECT_EQ(LowerPixel(OnCard(0, 515, 8)), Flat(kLargeDigitItem + 1));
  }
  {
    // In the delete mode the auto saves' cards are shaded and stay in state 0 under the pointer.
    Use(112);
    auto load = Make<CLoadDialog>();
    std::vector<uint32_t> samples;
    onPump_ = [&] {
      tasks_.RunDue();
      if (load->IsDeleteMode()) samples.push_back(LowerPixel(OnCard(2, 2, 120)));
    };
    Script(Join({Click(CentreOf(Id(kPages, kAutoPage))), Click(CentreOf(Id(kDeleteButtons, kDeleteMode))),
                 std::vector<F>(3, F::At(OnCard(2, 100, 60))), Click(CentreOf(Id(kTabs, 7)))}));
    EXPECT_EQ(load->DoModal().integer, -1);
    EXPECT_TRUE(load->IsDeleteMode());
    const uint32_t plain = Colour(kUsedCard, 0);
    const uint32_t shaded = LowerPixel(OnCard(2, 2, 120));
    EXPECT_NE(shaded, plain);
    for (int shift = 0; shift < 24; shift += 8) EXPECT_LT((shaded >> shift) & 0xFF, ((plain >> shift) & 0xFF) + 1u);
    ASSERT_FALSE(samples.empty());
    for (uint32_t sample : samples) EXPECT_EQ(sample, shaded) << "never highlighted";
  }
}

TEST_F(SaveLoadScreenTest, InputRunsTheSlotOperationsAndMovesTheList) {
  struct Case {
    const char* what;
    bool save;
    std::vector<F> frames;
    int32_t result;
    std::vector<std::string> journal;
    int32_t topRow;
    int32_t noteShown = 1;
    int32_t noteAnswer = 0;
  };
  const std::string esc = kCancelSound;
  const std::string ok = kDecideSound;
  const Case cases[] = {
      {"a card saves with the typed note",
       true,
       Join({Click(CentreOf(Id(kCards, 3))), Key(kScanEscape)}),
       -1,
       {ok, "note '' empty", "save 3 typed", esc},
       0},
      {"a used card shows its note",
       true,
       Join({Click(CentreOf(Id(kCards, 0))), Key(kScanEscape)}),
       -1,
       {ok, "note 'old' used", "save 0 typed", esc},
       0},
      {"a switched-off note saves without one",
       true,
       Join({Click(CentreOf(Id(kCards, 3))), Key(kScanEscape)}),
       -1,
       {ok, "note '' empty", "save 3 -", esc},
       0,
       0},
      {"no in the note saves nothing",
       true,
       Join({Click(CentreOf(Id(kCards, 3))), Key(kScanEscape)}),
       -1,
       {ok, "note '' empty", esc},
       0,
       1,
       1},
      {"the newest quick button saves",
       true,
       Join({Click(CentreOf(Id(kNewest, 0))), Key(kScanEscape)}),
       -1,
       {"quick save", esc},
       0},
      {"a used card asks and loads",
       false,
       Join({Click(CentreOf(Id(kCards, 0))), Key(kScanEscape)}),
       -1,
       {ok, "confirm 2 at 118", "load 0", esc},
       0},
      {"an empty card on the load screen does nothing",
       false,
       Join({Click(CentreOf(Id(kCards, 3))), Key(kScanEscape)}),
       -1,
       {esc},
       0},
      {"page 3 shows slots from 30",
       false,
       Join({Click(CentreOf(Id(kPages, 3))), Key(kScanEscape)}),
       -1,
       {ok, esc},
       15},
      {"the save screen has no quick page",
       true,
       Join({Click(CentreOf(Id(kPages, 10))), Key(kScanEscape)}),
       -1,
       {esc},
       0},
      {"the bar jumps to the pointer (save)", true, Join({Click({1240, 346}), Key(kScanEscape)}), -1, {esc}, 20},
      {"the bar jumps to the pointer (load)", false, Join({Click({1240, 346}), Key(kScanEscape)}), -1, {esc}, 25},
      {"scroll down, then up at the top does nothing",
       true,
       Join({Click(CentreOf(Id(kScroll, 1))), Click(CentreOf(Id(kScroll, 1))), Click(CentreOf(Id(kScroll, 0))),
             Key(kScanEscape)}),
       -1,
       {esc},
       1},
      {"the wheel scrolls a row",
       false,
       Join({{F({}, -1), F(), F({}, -1), F(), F({}, 1), F()}, Key(kScanEscape)}),
       -1,
       {esc},
       1},
      {"delete all asks and clears",
       true,
       Join({Click(CentreOf(Id(kDeleteButtons, kDeleteAll))), Key(kScanEscape)}),
       -1,
       {ok, "confirm 3 at 118", "delete all", esc},
       0},
      {"delete all does nothing in the delete mode",
       true,
       Join({Click(CentreOf(Id(kDeleteButtons, kDeleteMode))), Click(CentreOf(Id(kDeleteButtons, kDeleteAll))),
             Key(kScanEscape), Key(kScanEscape)}),
       -1,
       {ok, esc, esc},
       0},
      {"a card in the delete mode asks and deletes",
       false,
       Join({Click(CentreOf(Id(kDeleteButtons, kDeleteMode))), Click(CentreOf(Id(kCards, 0))), Key(kScanEscape)}),
       -1,
       {ok, ok, "confirm 5 at 118", "delete 0", esc},
       0},
      {"the leave tab", true, Join({Click(CentreOf(Id(kTabs, 7)))}), -1, {esc}, 0},
      {"the settings tab", false, Join({Click(CentreOf(Id(kTabs, 0)))}), 0, {ok}, 0},
      {"the own tab does nothing", true, Join({Click(CentreOf(Id(kTabs, 3))), Key(kScanEscape)}), -1, {esc}, 0},
      {"the notebook tab is closed before the notebook is",
       true,
       Join({Click(CentreOf(Id(kTabs, 5))), Key(kScanEscape)}),
       -1,
       {esc},
       0},
      {"an arrow with nothing highlighted goes to card 0",
       true,
       Join({Key(kScanDown), Key(kScanEnter), Key(kScanEscape)}),
       -1,
       {ok, "note 'old' used", "save 0 typed", esc},
       0},
  };
  for (const Case& c : cases) {
    Raw().assign(5693, 0);
    Use(0, "old");
    journal_.clear();
    std::unique_ptr<ISaveLoad> screen;
    if (c.save) {
      screen = Make<CSaveDialog>(c.noteShown, c.noteAnswer);
    } else {
      screen = Make<CLoadDialog>();
    }
    Script(c.frames);
    EXPECT_EQ(screen->DoModal().integer, c.result) << c.what;
    EXPECT_EQ(journal_, c.journal) << c.what;
    EXPECT_EQ(screen->GetTopRow(), c.topRow) << c.what;
  }
}

TEST_F(SaveLoadScreenTest, NothingThePageBeforeLeftOnTheWorkLayersShowsThrough) {
  // The settings pages load their whole background onto the frame's lower work layer.
  constexpr uint32_t kLeftBehind = 0xFF123456;
  constexpr platform::Point kBesideTheNewestButtons = {100, 60};
  for (const bool save : {true, false}) {
    std::unique_ptr<ISaveLoad> screen;
    if (save) {
      screen = Make<CSaveDialog>();
    } else {
      screen = Make<CLoadDialog>();
    }
    for (CSpriteLayer* work : {SharedSystemFrame().lowerWork.get(), SharedSystemFrame().upperWork.get()}) {
      ASSERT_NE(work, nullptr);
      work->FillRect(0, 0, 1280, 720, kLeftBehind, 1);
    }
    Script(Join({Key(kScanEscape)}));
    screen->DoModal();
    EXPECT_EQ(LowerPixel(kBesideTheNewestButtons) >> 24, 0u) << (save ? "save" : "load");
    EXPECT_EQ(UpperPixel(kBesideTheNewestButtons) >> 24, 0u) << (save ? "save" : "load");
    EXPECT_EQ(LowerPixel(OnCard(0, 2, 120)), Colour(kEmptyCard, 0)) << "the cards are drawn after";
  }
}

// Where the screen's own picture (its heading) lies on the draw list against the frame's base,
// which shares its priority: -1 under it, 1 over it, 0 when either is missing.
int32_t OwnPictureAgainstBase() {
  CSprite* base = SharedSystemFrame().basePicture.get();
  int32_t basePlace = -1, ownPlace = -1, place = 0;
  for (CSprite* sprite : GetSpriteManager()->GetSprites()) {
    if (sprite == base) {
      basePlace = place;
    } else if (sprite->GetPriority() == system_frame::kBasePriority) {
      ownPlace = place;
    }
    ++place;
  }
  if (basePlace < 0 || ownPlace < 0) return 0;
  return ownPlace > basePlace ? 1 : -1;
}

TEST_F(SaveLoadScreenTest, TheScreensOwnPictureLiesOverTheFramesBaseOnEveryRun) {
  // A picture loaded as a new sprite joins the draw list at priority 0 before it is raised to the
  // base's, so on the first run it would keep its place before the base; and the frame is built
  // anew when every screen has let it go while each screen keeps its picture for its next run.
  for (const bool save : {true, false}) {
    std::unique_ptr<ISaveLoad> screen;
    if (save) {
      screen = Make<CSaveDialog>();
    } else {
      screen = Make<CLoadDialog>();
    }
    for (const char* run : {"first run", "run after the frame was built anew"}) {
      Script(Join({Key(kScanEscape)}));
      screen->DoModal();
      EXPECT_EQ(OwnPictureAgainstBase(), 1) << (save ? "save, " : "load, ") << run;
      screen->ReleaseParts();
      ASSERT_FALSE(SharedSystemFrame().IsBuilt());
    }
  }
}

TEST_F(SaveLoadScreenTest, TheNewestQuickButtonShowsTheFirstUsedQuickSlot) {
  Use(101);
  Use(5);
  // The load screen neither highlights nor chooses it while slot 100 is empty.
  auto load = Make<CLoadDialog>();
  Script(Join({Click(CentreOf(Id(kNewest, kNewestQuick))), Key(kScanEscape)}));
  EXPECT_EQ(load->DoModal().integer, -1);
  EXPECT_EQ(journal_, std::vector<std::string>{kCancelSound});
  // Its date comes from slot 101: year 25 in small digits from (613, 100).
  EXPECT_EQ(LowerPixel({613, 101}), Flat(kSmallDigitItem + 2));
  EXPECT_EQ(LowerPixel({623, 101}), Flat(kSmallDigitItem + 5));
  EXPECT_EQ(LowerPixel({380, 20}), Colour(Id(kNewest, kNewestQuick), 0));
}

using Points = std::vector<std::pair<int32_t, int32_t>>;
// The whitish pixels that show on the upper work layer in the area: the help line's text (a line
// cleared keeps its colours, transparent).
Points WhiteIn(platform::Rect area) {
  Points white;
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) {
      const uint32_t pixel = UpperPixel({x, y});
      if ((pixel & 0xC0) == 0xC0 && (pixel & 0xC000) == 0xC000 && (pixel & 0xC00000) == 0xC00000 && pixel >> 24 != 0) {
        white.emplace_back(x, y);
      }
    }
  }
  return white;
}
constexpr platform::Rect kHelpStrip = {505, 695, 505 + 432, 695 + 18};

// The wheel moves the rows under a pointer that stays on card 2: whatever slot comes there is drawn
// highlighted and named by the help line, and the slot that was lit moves on in its normal state.
// An empty card that comes under the pointer on the load screen is not lit and leaves the line
// empty; a turn past the first row moves nothing and, as every turn does first, empties the line.
TEST_F(SaveLoadScreenTest, TheWheelLightsTheCardThatComesUnderThePointer) {
  constexpr int32_t kPointed = 2;
  struct Case {
    const char* what;
    bool save;
    int32_t usedSlots;  // slots 0 to this one less are used
    std::vector<int32_t> turns;
    int32_t topRow;
    bool lit;
    bool named;  // the help line shows a text
  };
  const Case cases[] = {
      {"down a row", true, 10, {-1}, 1, true, true},
      {"down two rows and back one", true, 10, {-1, -1, 1}, 1, true, true},
      {"up at the first row", true, 10, {1}, 0, true, false},
      {"down a row onto a used card (load)", false, 5, {-1}, 1, true, true},
      {"down two rows onto an empty card (load)", false, 5, {-1, -1}, 2, false, false},
  };
  const platform::Point pointer = CentreOf(Id(kCards, kPointed));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Raw().assign(5693, 0);
    for (int32_t slot = 0; slot < c.usedSlots; ++slot) Use(slot);
    SetLastOrdinary(99);  // empty: no card shows the selected picture
    std::unique_ptr<ISaveLoad> screen;
    if (c.save) {
      screen = Make<CSaveDialog>();
    } else {
      screen = Make<CLoadDialog>();
    }
    std::vector<F> frames = {F::At(pointer), F::At(pointer), F::At(pointer)};
    for (const int32_t turn : c.turns) {
      F turned = F::At(pointer);
      turned.wheel = turn;
      frames.insert(frames.end(), {turned, F::At(pointer), F::At(pointer)});
    }
    Script(Join({frames, Key(kScanEscape)}));
    screen->DoModal();
    ASSERT_EQ(screen->GetTopRow(), c.topRow);
    for (int32_t card = 0; card < kShownCards; ++card) {
      const int32_t slot = card + 2 * c.topRow;
      const int32_t picture = slot < c.usedSlots ? kUsedCard : kEmptyCard;
      const int32_t state = ColumnOf(card == kPointed && c.lit ? ItemState::kLit : ItemState::kNormal);
      EXPECT_EQ(LowerPixel(OnCard(card, 2, 120)), Colour(picture, state)) << "card " << card;
    }
    EXPECT_EQ(WhiteIn(kHelpStrip).empty(), !c.named);
  }
}

// The help line is written white into the upper work layer's strip from (505, 695), 432 by 18:
// nothing with the pointer on nothing, and a line of its own for a card and for a page button;
// nothing white is drawn beside the strip.
TEST_F(SaveLoadScreenTest, TheHelpLineIsDrawnInItsStrip) {
  const auto whiteIn = WhiteIn;
  const platform::Rect strip = kHelpStrip;
  const platform::Rect around[] = {{480, 680, 505, 720}, {505 + 432, 680, 960, 720}, {505, 713, 505 + 432, 720}};
  std::vector<Points> lines;
  Use(0);
  for (platform::Point pointer : {kAway, CentreOf(Id(kCards, 0)), CentreOf(Id(kPages, 3))}) {
    auto load = Make<CLoadDialog>();
    Script(Join({{F::At(pointer), F::At(pointer), F::At(pointer)}, Key(kScanEscape)}));
    load->DoModal();
    lines.push_back(whiteIn(strip));
    for (const platform::Rect& beside : around) EXPECT_TRUE(whiteIn(beside).empty()) << pointer.x;
  }
  EXPECT_TRUE(lines[0].empty());
  EXPECT_GT(lines[1].size(), 40u);
  EXPECT_GT(lines[2].size(), 40u);
  EXPECT_NE(lines[1], lines[2]);
}

TEST_F(SaveLoadScreenTest, ALoadPutsTheScreenAwayBeforeTheStoryRestarts) {
  Use(0);
  slots_.restartOnLoad = true;
  auto load = Make<CLoadDialog>();
  Script(Join({Click(CentreOf(Id(kCards, 0)))}));
  EXPECT_THROW(load->DoModal(), tagDOCUMENT_CODE);
  EXPECT_EQ(journal_.back(), "load 0");
  const system_frame::Parts& frame = SharedSystemFrame();
  EXPECT_FALSE(frame.upperWork->IsVisible());
  EXPECT_FALSE(frame.lowerWork->IsVisible());
  EXPECT_FALSE(frame.helpBar->IsVisible());
  EXPECT_FALSE(frame.basePicture->IsVisible());
}

TEST_F(SaveLoadScreenTest, DraggingTheThumbMovesTheListByRows) {
  struct Case {
    int32_t startSlot;
    std::vector<int32_t> moves;  // pointer y, frame by frame, from a press on the thumb
    int32_t topRow;
  };
  // Row 10's thumb spans y 214-276 on the save screen, row 40's 514-576.
  const Case cases[] = {
      {24, {235, 240, 245, 250, 255}, 12},
      {84, {700, 700}, 46},
      {84, {700, 630}, 46},
      {84, {700, 580}, 45},
  };
  for (const Case& c : cases) {
    Raw().assign(5693, 0);
    Use(c.startSlot);
    SetLastOrdinary(c.startSlot);
    auto save = Make<CSaveDialog>();
    const int32_t start = ThumbOrigin(ScreenKind::kSave, StartingTopRow(ScreenKind::kSave, c.startSlot, true)).y + 15;
    std::vector<F> frames = Opening();
    frames.push_back(F::At({1240, start}));
    frames.push_back(F::At({1240, start}, {CInput::kLeftButton}));
    for (int32_t y : c.moves) frames.push_back(F::At({1240, y}, {CInput::kLeftButton}));
    frames.push_back(F::At({1240, c.moves.back()}));
    frames.push_back(F::At(kAway));
    for (const F& frame : Key(kScanEscape)) frames.push_back(frame);
    Script(frames);
    save->DoModal();
    EXPECT_EQ(save->GetTopRow(), c.topRow) << c.startSlot << " to " << c.moves.back();
  }
}

// A drag that reaches the next row first shows the list moved by half a row (the cards picture
// from half a row further on), then the list at the new row.
TEST_F(SaveLoadScreenTest, DraggingShowsTheHalfRowStepBeforeTheNewRow) {
  Use(24);
  SetLastOrdinary(24);
  auto save = Make<CSaveDialog>();
  SetMainThread();  // as in the game: a redraw asked for is drawn when the screen next waits
  // Which vertical offset of the cards picture the list shows at each present (-1: none of them).
  std::vector<int32_t> shown;
  config_->script->onPresent = [&] {
    CSpriteLayer* cards = save->GetCardLayer();
    int32_t offset = -1;
    for (int32_t candidate : {kHalfRowUp, kCardRowStep, kHalfRowDown}) {
      bool same = true;
      for (int32_t dy = 0; dy < kShownRows.bottom - kShownRows.top && same; dy += 7) {
        same = LowerPixel({kListOrigin.x + 100, kListOrigin.y + dy}) == LayerPixel(cards, 100, candidate + dy);
      }
      if (same) offset = candidate;
    }
    shown.push_back(offset);
  };
  const int32_t start = ThumbOrigin(ScreenKind::kSave, StartingTopRow(ScreenKind::kSave, 24, true)).y + 15;
  std::vector<F> frames = Opening();
  for (int32_t y : {start, start, start + 10, start + 10}) {
    frames.push_back(F::At({1240, y}, {CInput::kLeftButton}));
  }
  frames.push_back(F::At({1240, start + 10}));
  for (const F& frame : Key(kScanEscape)) frames.push_back(frame);
  Script(frames);
  save->DoModal();
  ForgetMainThread();
  config_->script->onPresent = nullptr;
  EXPECT_EQ(save->GetTopRow(), 11);
  const auto half = std::find(shown.begin(), shown.end(), kHalfRowDown);
  ASSERT_NE(half, shown.end());
  EXPECT_NE(std::find(half, shown.end(), kCardRowStep), shown.end());
}

// Left alone the screen asks for no frame and waits for the player: with the pointer resting on
// nothing, resting on a card, and holding the scroll thumb still, every turn blocks without a
// time-out and draws nothing once the pointer has come to rest.
TEST_F(SaveLoadScreenTest, RestingAndHoldingTheThumbStillDrawNothingAndBlock) {
  Use(0);
  auto save = Make<CSaveDialog>();
  struct Turn {
    uint32_t redraws;
    size_t blocks;
  };
  std::vector<Turn> turns;
  onPump_ = [&] {
    tasks_.RunDue();
    turns.push_back({host_.CountRedraws(), blocks_.size()});
  };
  constexpr size_t kRest = 8;
  const platform::Point thumb = {1240, ThumbOrigin(ScreenKind::kSave, 0).y + 15};
  std::vector<F> frames = Opening();
  const auto rest = [&frames](F frame) {
    const size_t from = frames.size() + 2;  // the pointer arrives and is answered first
    frames.insert(frames.end(), kRest + 2, frame);
    return from;
  };
  const size_t onNothing = rest(F::At(kAway));
  const size_t onCard = rest(F::At(CentreOf(Id(kCards, 0))));
  frames.push_back(F::At(thumb));
  const size_t holding = rest(F::At(thumb, {CInput::kLeftButton}));
  frames.push_back(F::At(thumb));
  for (const F& frame : Key(kScanEscape)) frames.push_back(frame);
  Script(frames);
  EXPECT_EQ(save->DoModal().integer, -1);
  for (const size_t from : {onNothing, onCard, holding}) {
    for (size_t turn = from; turn + 1 < from + kRest; ++turn) {
      EXPECT_EQ(turns[turn + 1].redraws, turns[turn].redraws) << "a frame asked for at turn " << turn;
      EXPECT_EQ(turns[turn + 1].blocks, turns[turn].blocks + 1) << "no block at turn " << turn;
      EXPECT_EQ(blocks_[turns[turn].blocks].timeoutMs, kNoDeadline) << turn;
    }
  }
  EXPECT_EQ(save->GetTopRow(), 0);
}

TEST_F(SaveLoadScreenTest, AMissingSheetFailsThePartsAndSaysWhich) {
  const SheetCut base = {kBaseItem, 0, 0, 1280, 720, 0, 0, 0, 0};
  Start({{"start.mes", "end\n"}}, {{"system_base.akb", MakeRegionSheet({&base, 1}, 1, 1280, 720)}});
  auto save = std::make_unique<CSaveDialog>(MakeScreenContext());
  EXPECT_EQ(save->CreateParts(), 0);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_.back().find("save_load_p.akb"), std::string::npos) << messages_.back();
  EXPECT_EQ(save->GetCardLayer(), nullptr);
}

TEST_F(SaveLoadScreenTest, OnTheGamesOwnSlotsACardSavesIntoFlagFileZerosDirectory) {
  // The note box for an empty slot switched off: the card saves at once, without a note.
  UserSettings().SetDialogEnabled(0, 0);
  MakeScreenContext().flags->values.resize(80);
  CDocumentSaveSlots documentSlots;
  documentSlots.SetContextMaker(MakeScreenContext);
  ScreenContext context = Context();
  context.saveSlots = &documentSlots;
  auto save = std::make_unique<CSaveDialog>(context);
  Script(Join({Click(CentreOf(Id(kCards, 5))), Key(kScanEscape)}));
  EXPECT_EQ(save->DoModal().integer, -1);
  UserSettings().SetDialogEnabled(1, 0);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(MakeFlagFileName(0), &bytes), WholeFileRead::kRead);
  CScriptFlags system;
  ASSERT_TRUE(system.Deserialize(bytes));
  EXPECT_TRUE(CSaveDirectory(system.raw).Get(5).used);
  EXPECT_EQ(CSaveDirectory(system.raw).GetLastOrdinarySlot(), 5);
  EXPECT_EQ(save->GetSelectedSlot(), 5);
  EXPECT_EQ(LowerPixel(OnCard(5, 2, 120)), Colour(kSelectedCard, 0)) << "the slot just saved is the selected one";
}

// A backlog jump puts back the store of a message before the first save: no directory entry and
// no save or continue recorded. The folder's saves are still there, and a screen that opens takes
// them from flag file 0, so the load tab is offered again.
TEST_F(SaveLoadScreenTest, AScreenOpenedAfterAJumpBackToBeforeTheFirstSaveStillOffersTheLoad) {
  CScriptFlags& flags = *MakeScreenContext().flags;
  flags.values.resize(80);
  const CScriptFlags beforeTheSave = flags;
  CDocumentSaveSlots documentSlots;
  documentSlots.SetContextMaker(MakeScreenContext);
  ASSERT_TRUE(documentSlots.SaveSlot(5, nullptr));
  ASSERT_EQ(flags.values[CScriptFlags::kValueSaveExists].integer, 1);
  ScreenContext context = Context();
  context.saveSlots = &documentSlots;
  for (const bool save : {true, false}) {
    flags = beforeTheSave;
    std::unique_ptr<ISaveLoad> screen;
    if (save) {
      screen = std::make_unique<CSaveDialog>(context);
    } else {
      screen = std::make_unique<CLoadDialog>(context);
    }
    Script(Join({Key(kScanEscape)}));
    EXPECT_EQ(screen->DoModal().integer, -1);
    EXPECT_EQ(flags.values[CScriptFlags::kValueSaveExists].integer, 1) << save;
    EXPECT_EQ(flags.values[CScriptFlags::kValueContinueExists].integer, 1) << save;
    EXPECT_EQ(screen->GetTabState(Id(kTabs, system_frame::kTabLoad)), save ? ItemState::kNormal : ItemState::kPressed)
        << save;
    EXPECT_EQ(screen->GetSelectedSlot(), 5) << save;
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A question whose box cannot be made is never taken for a yes: with the box's sheet or hit
// areas missing or damaged, nothing is deleted or loaded, and the player is told which file.
TEST_F(SaveLoadScreenTest, ABoxThatCannotBeMadeRefusesItsActionAndSaysWhichFile) {
  const SheetCut frame = {0, 0, 0, dialog_box::kFrameWidth, dialog_box::kFrameHeight, 0, 0, 0, 0};
  const std::vector<uint8_t> sheet = MakeRegionSheet({&frame, 1}, 1, 1485, 632);
  const std::vector<uint8_t> areas =
      MakeAreaFile({{0, 494, 295, 588, 346}, {1, 694, 295, 788, 346}, {256, 656, 347, 816, 376}});
  const auto cut = [](const std::vector<uint8_t>& bytes) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10);
  };
  struct Fault {
    const char* what;
    const char* file;
    std::optional<std::vector<uint8_t>> sheet;
    std::optional<std::vector<uint8_t>> areas;
  };
  const Fault faults[] = {
      {"sheet missing", dialog_box::kSheetName, std::nullopt, areas},
      {"sheet cut short", dialog_box::kSheetName, cut(sheet), areas},
      {"areas missing", dialog_box::kAreaName, sheet, std::nullopt},
      {"areas cut short", dialog_box::kAreaName, sheet, cut(areas)},
  };
  const std::string ok = kDecideSound;
  const std::string esc = kCancelSound;
  struct Action {
    const char* what;
    bool save;
    std::vector<F> frames;
    std::vector<std::string> journal;
  };
  const Action actions[] = {
      {"delete all", true, Join({Click(CentreOf(Id(kDeleteButtons, kDeleteAll))), Key(kScanEscape)}), {ok, esc}},
      {"delete one",
       false,
       Join({Click(CentreOf(Id(kDeleteButtons, kDeleteMode))), Click(CentreOf(Id(kCards, 0))), Key(kScanEscape),
             Key(kScanEscape)}),
       {ok, ok, esc, esc}},
      {"load", false, Join({Click(CentreOf(Id(kCards, 0))), Key(kScanEscape)}), {ok, esc}},
  };
  const std::vector<ArchiveMember> saveLoadData = dataMembers_;
  for (const Fault& fault : faults) {
    dataMembers_ = saveLoadData;
    if (fault.areas) dataMembers_.push_back({dialog_box::kAreaName, *fault.areas});
    std::vector<ArchiveMember> dialogSheet;
    if (fault.sheet) dialogSheet.push_back({dialog_box::kSheetName, *fault.sheet});
    StartGame(dialogSheet);
    for (const Action& action : actions) {
      const std::string what = std::string(action.what) + ", " + fault.what;
      Raw().assign(5693, 0);
      Use(0, "old");
      journal_.clear();
      messages_.clear();
      std::unique_ptr<ISaveLoad> screen;
      if (action.save) {
        screen = Make<CSaveDialog>();
      } else {
        screen = Make<CLoadDialog>();
      }
      RegisterScreen<ScreenId::kConfirmDialog>(
          [this] { return std::unique_ptr<IConfirmDialog>(std::make_unique<CDialog>(Context())); });
      Script(action.frames);
      EXPECT_EQ(screen->DoModal().integer, -1) << what;
      EXPECT_EQ(journal_, action.journal) << what;
      EXPECT_TRUE(CSaveDirectory(Raw()).Get(0).used) << what;
      EXPECT_EQ(messages_.size(), 1u) << what;
      const std::string told = messages_.empty() ? "" : messages_.front();
      EXPECT_NE(told.find("ダイアログの作成に失敗しました"), std::string::npos) << what << ": " << told;
      EXPECT_NE(told.find(fault.file), std::string::npos) << what << ": " << told;
    }
  }
}

}  // namespace
