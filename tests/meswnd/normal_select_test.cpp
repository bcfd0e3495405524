// The choice menu on a real document, as the game parts make it, with the player's frames. The
// parts sheet is cut by region, so the colour of a pixel of the menu's sprite tells which plate
// state lies there; the other screens the menu opens are fakes that write to a journal.
#include "meswnd/normal_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bar_fixture.h"
#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "graphics/sprite_layer.h"
#include "meswnd/choice_layout.h"
#include "meswnd/mes_wnd.h"
#include "script/choice_save.h"
#include "script/document.h"
#include "script/history.h"
#include "script/screen_registry.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "support/noted_states.h"

namespace {

using namespace mes_button;
namespace layout = choice_layout;

constexpr int32_t kPlateItem = 14;  // the plate's region in the sheet, beside buttons 0-13
constexpr SheetCut kPlateCut = {
    kPlateItem, 0, 0, layout::kPlateWidth, layout::kPlateHeight, 0, layout::kSheetPlateY, 0, layout::kPlateHeight};
constexpr int32_t kLeft = (1280 - layout::kPlateWidth) / 2;
constexpr int32_t kProbeX = kLeft + 2;  // clear of the plates' centred texts
constexpr platform::Point kAway = {20, 20};
constexpr int32_t kHideAreaTop = 46;  // in the area file: the window at y 0
constexpr size_t kOpening = 40;       // frames in which any menu of the tests has opened
constexpr size_t kOpened = kOpening - 1;

uint32_t Plate(int32_t state) { return RegionColour(kPlateItem, state); }

std::vector<uint8_t> Sheet() {
  std::vector<SheetCut> cuts(ButtonCuts().begin(), ButtonCuts().end());
  cuts.push_back(kPlateCut);
  // Four states of the buttons; the plate's fourth lies outside the sheet and is left out.
  return MakeRegionSheet(cuts, 4, 1456, 680);
}

std::vector<uint8_t> BarAreas() {
  return MakeAreaFile({{kSave, kRowX, kRowY, kRowX + 44, kRowY + 36},
                       {kBacklog, kRowX + kRowStep * kBacklog, kRowY, kRowX + kRowStep * kBacklog + 44, kRowY + 36},
                       {kHideWindow, kHideX, kHideAreaTop, kHideX + 33, kHideAreaTop + 33},
                       {kWindowBody, 0, 0, 1280, 220}});
}

// The centre of a button's area on the screen.
platform::Point ButtonCentre(int32_t id) {
  if (id == kHideWindow) return {kHideX + 16, 505 + kHideAreaTop + 16};
  return {kRowX + kRowStep * id + 22, kRowY + 18};
}

struct Journal {
  std::vector<std::string> events;
};

class FakeScreen final : public IScreen {
 public:
  FakeScreen(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  CScriptValue DoModal() override {
    journal_->events.push_back(name_);
    return CScriptValue(-1);
  }

 private:
  Journal* journal_;
  std::string name_;
};

class FakeSaveScreen final : public ISaveScreen {
 public:
  explicit FakeSaveScreen(Journal* journal) : journal_(journal) {}
  CScriptValue DoModal() override {
    journal_->events.push_back("save");
    return CScriptValue(-1);
  }
  void AutoSave() override {
    CScriptFlags& flags = GetTalvirDoc()->GetFlags();
    journal_->events.push_back("auto save, value 54 = " +
                               std::to_string(flags.values[CScriptFlags::kValueAutoSaving].integer));
  }
  void QuickSave(int32_t) override {}
  void QuickLoad() override {}
  void Continue() override {}

 private:
  Journal* journal_;
};

class FakeBacklog final : public IBackLog {
 public:
  explicit FakeBacklog(Journal* journal) : journal_(journal) {}
  CScriptValue DoModal() override { return Run(0); }
  CScriptValue Run(int32_t) override {
    journal_->events.push_back("backlog");
    return CScriptValue(-1);
  }
  int32_t GetScrollPosition() override { return 0; }

 private:
  Journal* journal_;
};

class FakeDialog final : public IConfirmDialog {
 public:
  explicit FakeDialog(Journal* journal) : journal_(journal) {}
  int32_t Create(int32_t kind, int32_t depth) override {
    journal_->events.push_back("confirm " + std::to_string(kind) + " at " + std::to_string(depth));
    return 1;
  }
  CScriptValue DoModal() override { return CScriptValue(1); }  // no

 private:
  Journal* journal_;
};

class RecordingSound final : public IScreenSound {
 public:
  void PlayEffect(const std::string& name, int32_t channel) override {
    played.push_back(name + " on " + std::to_string(channel));
  }
  std::vector<std::string> played;
};

// The stores as a game sizes them, flag file 0 written, and the choices' text registers: cells of
// 24, plain white text, the frame of the six bands of the page layer (layer 1).
std::string SetUpScript() {
  std::string script = LibraryCall(14, 0, {"1000", "0", "7600", "80"});
  script += LibraryCall(14, 2, {"0"});
  script += LibraryCall(10, 0, {"24", "24"});
  for (const auto& [value, n] : std::vector<std::pair<int, int>>{
           {24, 30}, {24, 31}, {24, 34}, {24, 35}, {0, 29}, {0, 46}, {0, 47}, {682, 48}, {480, 49}, {1, 53}}) {
    script += "stsys " + std::to_string(value) + " " + std::to_string(n) + "\n";
  }
  return script;
}

// Selection groups n with `count` choices valued 0, 1, ...
std::string Group(int32_t n, int32_t count) {
  std::string script = LibraryCall(1, 0, {std::to_string(n)});
  for (int32_t value = 0; value < count; ++value) script += "item " + std::to_string(value) + " \"あ\"\n";
  return script;
}

class NormalSelectTest : public BarFixture {
 protected:
  void SetUp() override {
    BarFixture::SetUp();
    SetScreenSound(&sound_);
    RegisterMessageWindowScreens(MakeScreenContext);
    RegisterScreen<ScreenId::kSave>([this] { return std::make_unique<FakeSaveScreen>(&journal_); });
    RegisterScreen<ScreenId::kLoad>([this] { return std::make_unique<FakeScreen>(&journal_, "load"); });
    RegisterScreen<ScreenId::kConfiguration>(
        [this] { return std::make_unique<FakeScreen>(&journal_, "configuration"); });
    RegisterScreen<ScreenId::kBacklog>([this] { return std::make_unique<FakeBacklog>(&journal_); });
    RegisterScreen<ScreenId::kConfirmDialog>([this] { return std::make_unique<FakeDialog>(&journal_); });
    dataMembers_ = {{"mes_o.area", BarAreas()}, {"mes_c.area", BarAreas()}};
    onPump_ = [this] {
      if (probe_) probe_();
    };
  }
  void TearDown() override {
    onPump_ = nullptr;
    DeleteGameParts();
    ClearScreenRegistry();
    SetScreenSound(nullptr);
    for (const char* key : {"/Config/System", "/Config/AutoRead", "/Config/OneMes"}) SetConfigInt(key, 0);
    SetConfigInt("/Config/AutoSave/Enable", 1);
    BarFixture::TearDown();
  }

  // The game started with the set-up and the script given, run to its end unless told not to.
  void StartGame(const std::string& script, bool run = true) {
    Start({{"start.mes", script}}, {{"message_p.akb", Sheet()}});
    AddPageLayer(1, 728);
    menu_ = dynamic_cast<CNormalSelect*>(FindGameParts()->GetChoiceMenu());
    ASSERT_NE(menu_, nullptr);
    if (run) RunToEnd();
  }
  // Groups 3, 4 and 5 with as many choices, for the menu run through Choose.
  void StartMenus() { StartGame(SetUpScript() + Group(3, 3) + Group(4, 4) + Group(5, 5) + "end\n"); }

  // The menu run over group n with the frames; the result's integer.
  int32_t Choose(int32_t group, std::vector<InputFrame> frames) {
    document_->GetScriptEngine().SetCurrentSelectGroup(group);
    Script(std::move(frames));
    return menu_->DoModal().integer;
  }
  void Enable(int32_t value, uint8_t byte) {
    document_->GetFlags().raw.at(static_cast<size_t>(CNormalSelect::kEnableBytesStart + value)) = byte;
  }
  // Each pump reads the menu sprite's pixels at x kProbeX on these rows.
  void ProbeRows(std::vector<int32_t> rows) {
    rows_ = std::move(rows);
    seen_.clear();
    probe_ = [this] {
      std::vector<uint32_t> pixels;
      for (int32_t y : rows_) pixels.push_back(LayerPixel(menu_->GetSprite(), kProbeX, y));
      seen_.push_back(pixels);
    };
  }
  // A message in the history, so that the backlog has something to show.
  void RecordMessage() {
    CHistoryBuffer* history = document_->GetScriptEngine().GetHistory();
    if (history->GetEntryCount() == 0) history->Create(8);
    history->Step();
    history->GetCurrentEntry()->AppendByte(0);  // a code block that ends at once
    history->GetCurrentEntry()->AppendTextByte(0x82);
    history->GetCurrentEntry()->AppendTextByte(0xA0);
  }

  // The frames of an opening menu, the pointer away from the plates: the plates' texts take a
  // pump for each step of their code (four for a plate), the fade twelve ticks.
  static std::vector<InputFrame> Opened() { return std::vector<InputFrame>(kOpening, InputFrame::At(kAway)); }
  static void Then(std::vector<InputFrame>& frames, std::vector<InputFrame> more) {
    frames.insert(frames.end(), more.begin(), more.end());
  }
  static std::vector<InputFrame> Click(platform::Point at, uint32_t button = CInput::kLeftButton) {
    return {InputFrame::At(at), InputFrame::At(at, {button}), InputFrame::At(at), InputFrame::At(at)};
  }
  static platform::Point PlateAt(int32_t top) { return {640, top + 40}; }

  Journal journal_;
  RecordingSound sound_;
  CNormalSelect* menu_ = nullptr;
  std::function<void()> probe_;
  std::vector<int32_t> rows_;
  std::vector<std::vector<uint32_t>> seen_;
};

TEST_F(NormalSelectTest, FourChoicesStandOnOnePageCentredFromRow71) {
  StartMenus();
  for (int32_t value = 0; value < 4; ++value) Enable(value, 1);
  // Rows at the plates' edges and the gaps between them; 423-503 is where a next-page plate
  // would lie, 31-70 a previous-page one.
  ProbeRows({40, 70, 71, 150, 151, 158, 159, 238, 239, 247, 335, 414, 415, 430, 500});
  std::vector<InputFrame> frames = Opened();
  Then(frames, {InputFrame::At(PlateAt(159))});
  Then(frames, std::vector<InputFrame>(3, InputFrame::At(PlateAt(159))));
  EXPECT_EQ(Choose(4, frames), -1) << "nothing was chosen";
  ASSERT_GT(seen_.size(), kOpened + 2);
  const uint32_t none = 0;
  const std::vector<uint32_t> opened = {none, none,     Plate(0), Plate(0), none, none, Plate(0), Plate(0),
                                        none, Plate(0), Plate(0), Plate(0), none, none, none};
  EXPECT_EQ(seen_[kOpened], opened);
  // The pointer on the second plate lights it.
  std::vector<uint32_t> hovered = opened;
  hovered[6] = hovered[7] = Plate(1);
  EXPECT_EQ(seen_.back(), hovered);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A plate is drawn as the pointer enters it, and not again while the pointer rests there: a
// mark put on the lit plate stays.
TEST_F(NormalSelectTest, APlateUnderARestingPointerIsDrawnOnce) {
  StartMenus();
  for (int32_t value = 0; value < 4; ++value) Enable(value, 1);
  constexpr uint32_t kMark = 0xFF0A0B0C;
  constexpr int32_t kRow = 200;  // in the second plate
  bool marked = false;
  std::vector<uint32_t> afterwards;
  probe_ = [&] {
    const uint32_t pixel = LayerPixel(menu_->GetSprite(), kProbeX, kRow);
    if (marked) {
      afterwards.push_back(pixel);
    } else if (pixel == Plate(1)) {
      menu_->GetSprite()->FillRect(kProbeX, kRow, 1, 1, kMark, 1);
      marked = true;
    }
  };
  std::vector<InputFrame> frames = Opened();
  Then(frames, std::vector<InputFrame>(10, InputFrame::At(PlateAt(159))));
  EXPECT_EQ(Choose(4, frames), -1);
  ASSERT_GE(afterwards.size(), 5u);
  for (uint32_t pixel : afterwards) EXPECT_EQ(pixel, kMark);
}

TEST_F(NormalSelectTest, FiveChoicesTakeTwoPagesTurnedByTheArrowPlates) {
  StartMenus();
  for (int32_t value = 0; value < 5; ++value) Enable(value, 1);
  // The previous-page plate's room (31-110), the first and last choice of page 0 (119-198,
  // 383-462) and the next-page plate (471-550).
  ProbeRows({31, 110, 119, 198, 207, 383, 462, 471, 550, 551});
  std::vector<InputFrame> frames = Opened();
  Then(frames, Click(PlateAt(471)));
  Then(frames, std::vector<InputFrame>(12, InputFrame::At(kAway)));  // page 1 drawn
  EXPECT_EQ(Choose(5, frames), -1);
  ASSERT_GT(seen_.size(), kOpened + 4);
  const uint32_t none = 0;
  const uint32_t plate = Plate(0);
  EXPECT_EQ(seen_[kOpened], (std::vector<uint32_t>{none, none, plate, plate, plate, plate, plate, plate, plate, none}))
      << "page 0: four choices from 119 under the room of the previous-page plate, the next-page plate under them";
  EXPECT_EQ(seen_.back(), (std::vector<uint32_t>{plate, plate, plate, plate, none, none, none, none, none, none}))
      << "page 1: the previous-page plate at the stack's top, the fifth choice under it";
  EXPECT_EQ(menu_->GetPage(), 1);
  EXPECT_EQ(sound_.played, std::vector<std::string>{"ses_001.wav on 4"}) << "the page turn's decide sound";
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(NormalSelectTest, ThePagePlatesCarryTheirArrows) {
  StartMenus();
  for (int32_t value = 0; value < 5; ++value) Enable(value, 1);
  // The arrow's square on each page plate: a centred 24-pixel character 28 below the plate's top.
  const auto arrowInked = [this](int32_t top) {
    int32_t inked = 0;
    for (int32_t y = top + 28; y < top + 52; ++y) {
      for (int32_t x = kLeft + 329; x < kLeft + 353; ++x) inked += LayerPixel(menu_->GetSprite(), x, y) != Plate(0);
    }
    return inked;
  };
  std::vector<int32_t> inked;
  probe_ = [&] { inked.push_back(arrowInked(menu_->GetPage() == 0 ? 471 : 31)); };
  std::vector<InputFrame> frames = Opened();
  Then(frames, Click(PlateAt(471)));
  Then(frames, std::vector<InputFrame>(12, InputFrame::At(kAway)));  // page 1 drawn
  Choose(5, frames);
  ASSERT_GT(inked.size(), kOpened + 4);
  EXPECT_GT(inked[kOpened], 20) << "▼ on page 0";
  EXPECT_GT(inked.back(), 20) << "▲ on page 1";
}

TEST_F(NormalSelectTest, EnableBytesMakeAChoiceGreyWhiteOrSelectable) {
  StartMenus();
  Enable(0, 0);  // grey
  Enable(1, 2);  // white, but not to be chosen
  Enable(2, 1);
  // Three plates from (720 - 225 - 264) / 2 = 115; the pointer goes over each and clicks it.
  const int32_t tops[] = {115, 203, 291};
  ProbeRows({tops[0] + 1, tops[1] + 1, tops[2] + 1});
  // The brightest red of each text band of the page layer, where the texts were drawn.
  const auto brightest = [this](int32_t band) {
    uint32_t red = 0;
    CSpriteLayer* page = document_->FindSpriteLayer(1);
    for (int32_t y = band; y < band + layout::kPlateHeight; ++y) {
      for (int32_t x = 300; x < 400; ++x) {
        const uint32_t pixel = LayerPixel(page, x, y);
        if (pixel >> 24 != 0) red = std::max(red, pixel >> 16 & 0xFF);
      }
    }
    return red;
  };
  std::vector<uint32_t> reds;
  const std::function<void()> rows = probe_;
  probe_ = [&] {
    rows();
    if (seen_.size() == kOpened + 1) reds = {brightest(0), brightest(80), brightest(160)};
  };
  std::vector<InputFrame> frames = Opened();
  for (int32_t top : tops) Then(frames, Click(PlateAt(top)));
  Then(frames, std::vector<InputFrame>(5, InputFrame::At(kAway)));
  EXPECT_EQ(Choose(3, frames), 3) << "the third choice, value 2 + 1";
  EXPECT_EQ(reds, (std::vector<uint32_t>{0x80, 0xFF, 0xFF}));
  // Only the selectable choice lit up under the pointer and was pressed; only it was decided,
  // with the decide sound.
  std::vector<uint32_t> looks[3];
  ASSERT_GT(seen_.size(), kOpened);
  for (size_t frame = kOpened; frame < seen_.size(); ++frame) {
    const std::vector<uint32_t>& pixels = seen_[frame];
    for (size_t i = 0; i < 3; ++i) {
      if (std::find(looks[i].begin(), looks[i].end(), pixels[i]) == looks[i].end()) looks[i].push_back(pixels[i]);
    }
  }
  EXPECT_EQ(looks[0], std::vector<uint32_t>{Plate(0)});
  EXPECT_EQ(looks[1], std::vector<uint32_t>{Plate(0)});
  EXPECT_EQ(looks[2], (std::vector<uint32_t>{Plate(0), Plate(1), Plate(2)}));
  EXPECT_EQ(sound_.played, std::vector<std::string>{"ses_001.wav on 4"});
}

TEST_F(NormalSelectTest, TheResultIsTheValuePlusOneAndTheSnapshotKeepsIt) {
  // Two choice points, the menu at the first: choosing there as before keeps the second one;
  // choosing differently, or for the first time, drops it.
  const struct {
    int32_t earlier;  // the value recorded at the first before (-1: none)
    size_t kept;      // snapshots left
  } cases[] = {{-1, 1}, {1, 2}, {3, 1}};
  for (const auto& c : cases) {
    StartMenus();
    for (int32_t value = 0; value < 4; ++value) Enable(value, 1);
    CChoiceSave& snapshots = *document_->GetChoiceSave();
    document_->TakeChoiceSnapshot();
    if (c.earlier != -1) snapshots.SetChoice(c.earlier);
    document_->TakeChoiceSnapshot();
    snapshots.SetCurrent(0);
    std::vector<InputFrame> frames = Opened();
    Then(frames, Click(PlateAt(71)));  // value 0
    EXPECT_EQ(Choose(4, frames), 1) << c.earlier;
    EXPECT_EQ(snapshots.Get(0).chosen, 1) << c.earlier;
    EXPECT_EQ(snapshots.GetCount(), c.kept) << c.earlier;
    menu_ = nullptr;
    DeleteGameParts();
    document_.reset();
  }
}

TEST_F(NormalSelectTest, AChoiceOutsideTheRawStoreIsGreyAndReportedOnce) {
  StartMenus();
  document_->GetFlags().raw.resize(CNormalSelect::kEnableBytesStart + 2);
  Enable(0, 1);
  Enable(1, 1);
  ProbeRows({71 + 88 * 2 + 1, 71 + 88 * 3 + 1});
  std::vector<InputFrame> frames = Opened();
  Then(frames, Click(PlateAt(71 + 88 * 3)));
  EXPECT_EQ(Choose(4, frames), -1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("7502"), std::string::npos) << messages_[0];
  for (const std::vector<uint32_t>& pixels : seen_) {
    EXPECT_NE(pixels[1], Plate(1)) << "a choice without its byte does not light up";
  }
}

// The menu takes the save directory from flag file 0. Without the file (the save folder deleted
// while the game runs) there are no saves: the directory is empty, and nothing is reported.
TEST_F(NormalSelectTest, WithoutFlagFile0TheDirectoryIsEmptyAndNothingIsReported) {
  StartMenus();
  for (int32_t value = 0; value < 4; ++value) Enable(value, 1);
  std::vector<uint8_t>& raw = document_->GetFlags().raw;
  std::fill_n(raw.begin(), CNormalSelect::kSharedRawBytes, uint8_t{7});  // saves listed before
  messages_.clear();
  std::filesystem::remove_all(SaveFile(""));
  std::vector<InputFrame> frames = Opened();
  Then(frames, Click(PlateAt(71)));
  EXPECT_EQ(Choose(4, frames), 1);
  EXPECT_TRUE(messages_.empty()) << messages_[0];
  EXPECT_EQ(std::count(raw.begin(), raw.begin() + CNormalSelect::kSharedRawBytes, 0), CNormalSelect::kSharedRawBytes);
}

TEST_F(NormalSelectTest, AnEmptyGroupIsAScriptErrorAndNoMenu) {
  StartMenus();
  const size_t before = journal_.events.size();
  EXPECT_EQ(Choose(9, Opened()), -1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(journal_.events.size(), before) << "no auto save";
  EXPECT_EQ(menu_->GetSprite()->IsVisible(), 0);
}

// The right-click action by "/Config/System" and script value 69; the menu stays open (and
// unanswered) after each but the one that hides it.
TEST_F(NormalSelectTest, CancelActsByTheSettings) {
  struct Case {
    int32_t system;
    int32_t value69;
    int32_t value53;
    std::vector<std::string> events;
    const char* changedKey;  // a setting the action turns on, or null
  } const cases[] = {
      {1, 0, 0, {}, "/Config/AutoRead"},
      {2, 0, 0, {"configuration"}, nullptr},
      {3, 0, 0, {}, "/Config/OneMes"},
      {4, 0, 1, {"load"}, nullptr},
      {4, 0, 0, {"configuration"}, nullptr},
      {5, 0, 0, {"save"}, nullptr},
      {6, 0, 0, {}, nullptr},
      {0, 1, 0, {"confirm 7 at 105"}, nullptr},
      {0, 2, 0, {}, nullptr},
  };
  for (const Case& c : cases) {
    StartMenus();
    SetConfigInt("/Config/System", c.system);
    SetConfigInt("/Config/AutoRead", 0);
    SetConfigInt("/Config/OneMes", 0);
    SetConfigInt("/Config/AutoSave/Enable", 0);
    for (int32_t value = 0; value < 4; ++value) Enable(value, 1);
    CScriptFlags& flags = document_->GetFlags();
    flags.values[69] = CScriptValue(c.value69);
    flags.values[53] = CScriptValue(c.value53);
    journal_.events.clear();
    bool shownAfter = false;
    probe_ = [&] { shownAfter = menu_->IsShown() && menu_->GetSprite()->IsVisible() != 0; };
    std::vector<InputFrame> frames = Opened();
    Then(frames, Click(kAway, CInput::kRightButton));
    EXPECT_EQ(Choose(4, frames), -1) << c.system << " " << c.value69;
    EXPECT_EQ(journal_.events, c.events) << c.system << " " << c.value69;
    EXPECT_TRUE(shownAfter) << c.system << " " << c.value69;
    if (c.changedKey) {
      EXPECT_EQ(GetConfigInt(c.changedKey, 0), 1) << c.system;
    }
    probe_ = nullptr;
    menu_ = nullptr;
    DeleteGameParts();
    document_.reset();
  }
}

TEST_F(NormalSelectTest, CancelWithSystem0HidesTheMenuUntilTheNextClick) {
  StartMenus();
  SetConfigInt("/Config/AutoSave/Enable", 0);
  for (int32_t value = 0; value < 4; ++value) Enable(value, 1);
  std::vector<int32_t> visible;
  probe_ = [&] { visible.push_back(menu_->GetSprite()->IsVisible()); };
  std::vector<InputFrame> frames = Opened();
  Then(frames, Click(kAway, CInput::kRightButton));
  // The click on a plate only brings the menu back; it chooses nothing.
  Then(frames, Click(PlateAt(71)));
  Then(frames, std::vector<InputFrame>(3, InputFrame::At(kAway)));
  EXPECT_EQ(Choose(4, frames), -1);
  ASSERT_GT(visible.size(), kOpened + 8);
  EXPECT_EQ(visible[kOpened], 1);
  EXPECT_EQ(visible[kOpened + 4], 0) << "hidden by the right click";
  EXPECT_EQ(visible.back(), 1) << "shown by the click";
  EXPECT_EQ(sound_.played, std::vector<std::string>{"ses_002.wav on 4"}) << "the cancel sound, no decide";
}

TEST_F(NormalSelectTest, TheBarStaysLiveUnderTheMenu) {
  StartMenus();
  SetConfigInt("/Config/AutoSave/Enable", 0);
  for (int32_t value = 0; value < 4; ++value) Enable(value, 1);
  RecordMessage();
  std::vector<int32_t> visible;
  probe_ = [&] { visible.push_back(menu_->GetSprite()->IsVisible()); };
  // The save button, the backlog button, a forward wheel turn (the backlog again), then the hide
  // button.
  std::vector<InputFrame> frames = Opened();
  Then(frames, Click(ButtonCentre(kSave)));
  Then(frames, Click(ButtonCentre(kBacklog)));
  Then(frames, {InputFrame({}, 1), InputFrame::At(kAway), InputFrame::At(kAway)});
  Then(frames, Click(ButtonCentre(kHideWindow)));
  EXPECT_EQ(Choose(4, frames), -1);
  EXPECT_EQ(journal_.events, (std::vector<std::string>{"save", "backlog", "backlog"}));
  ASSERT_FALSE(visible.empty());
  EXPECT_EQ(visible.back(), 0) << "the hide button hid the menu";
}

TEST_F(NormalSelectTest, ArrowKeysPutThePointerOnThePlatesAndTheBar) {
  StartMenus();
  SetConfigInt("/Config/AutoSave/Enable", 0);
  for (int32_t value = 0; value < 3; ++value) Enable(value, 1);
  std::vector<int32_t> items;
  probe_ = [&] { items.push_back(menu_->GetCurrentItem()); };
  std::vector<InputFrame> frames = Opened();
  for (int i = 0; i < 4; ++i) Then(frames, {InputFrame({kScanDown}), InputFrame(), InputFrame()});
  EXPECT_EQ(Choose(3, frames), -1);
  std::vector<int32_t> walked;
  for (int32_t item : items) {
    if (walked.empty() || walked.back() != item) walked.push_back(item);
  }
  // Down from nothing to the first plate, then the second and third, then to the bar's hide
  // button (no plate).
  EXPECT_EQ(walked, (std::vector<int32_t>{-1, 0, 1, 2, -1}));
  const platform::Point hide = ButtonCentre(kHideWindow);
  const platform::Point pointer = menu_->GetCursorPoint();
  EXPECT_NEAR(pointer.x, hide.x, 1);
  EXPECT_NEAR(pointer.y, hide.y, 1);
}

TEST_F(NormalSelectTest, TheAutoSaveComesBeforeTheChoiceUnlessSomethingStopsIt) {
  struct Case {
    size_t value;  // set to 1 (0: none)
    int32_t enabled;
    bool returnToTitle;   // status bit 4
    const char* skipped;  // the reason noted for the tests; null: saved
  } const cases[] = {{0, 1, true, nullptr},
                     {68, 1, true, "value 68"},
                     {69, 1, true, "value 69"},
                     {54, 1, true, "value 54"},
                     {51, 1, true, "value 51"},
                     {0, 0, true, "switched off"},
                     {0, 1, false, "status bit 4 clear"}};
  for (const Case& c : cases) {
    StartMenus();
    SetConfigInt("/Config/AutoSave/Enable", c.enabled);
    for (int32_t value = 0; value < 4; ++value) Enable(value, 1);
    if (c.value != 0) document_->GetFlags().values[c.value] = CScriptValue(1);
    if (!c.returnToTitle) document_->GetFlags().ClearStatusBits(4);
    journal_.events.clear();
    NotedStates noted;
    Choose(4, Opened());
    const std::vector<std::string> expected =
        c.skipped ? std::vector<std::string>{} : std::vector<std::string>{"auto save, value 54 = 1"};
    EXPECT_EQ(journal_.events, expected) << "value " << c.value << ", enabled " << c.enabled;
    const std::vector<std::string> notes = c.skipped ? std::vector<std::string>{c.skipped} : std::vector<std::string>{};
    EXPECT_EQ(noted.Details("auto-save-skipped"), notes) << "value " << c.value << ", enabled " << c.enabled;
    EXPECT_EQ(document_->GetFlags().values[54].integer, 0) << "value " << c.value;
    menu_ = nullptr;
    DeleteGameParts();
    document_.reset();
  }
}

// Three choice points in a row, each with its menu, and a fourth at the end; once there, the
// script takes moves from a list (1 back, 2 forward) at each choice point it comes to. The list,
// and a log of the stores found at each choice point, are raw bytes from 6000, which a restore
// leaves as they are. Each visit logs the choice point, byte flags 10-12 (the chosen
// values + 1) and value 12, set just before the third choice point.
std::string ThreeChoicesStory() {
  std::string story = ".restore 0 top\n.choice 0 c0\n.choice 1 c1\n.choice 2 c2\n.choice 3 c3\n";
  story += SetUpScript();
  story += "ldsys 55\nband 0x10000\njz fresh\nldsys 55\nsub 0x10000\nstsys 55\ncall 1 8\nend\n";
  story += "fresh:\nstrb 1 6000\nstrb 1 6001\nstrb 2 6002\nstrb 2 6003\nstrb 0 6004\n";
  story += "strb 1 7500\nstrb 1 7501\n";
  story += "savepoint 0\ntop:\n";
  const auto visit = [](int k) {
    const std::string n = std::to_string(k);
    std::string part;
    // The log entry: five bytes at 6100 + 5 x the visit count (raw byte 6099).
    const char* fields[] = {nullptr, "ldb 10", "ldb 11", "ldb 12", "ldval 12"};
    for (int f = 0; f < 5; ++f) {
      part += f == 0 ? "push " + n + "\n" : std::string(fields[f]) + "\n";
      part += "ldrb 6099\nmul 5\nadd " + std::to_string(6100 + f) + "\nstrb\n";
    }
    part += "ldrb 6099\nadd 1\nstrb 6099\n";
    // The next move, once the story has come to its end (raw byte 6097).
    if (k == 3) part += "strb 1 6097\n";
    part += "ldrb 6097\njz stay" + n + "\n";
    part += "ldrb 6098\nadd 6000\nldrb\nstval 50\n";
    part += "ldval 50\njz stay" + n + "\nldrb 6098\nadd 1\nstrb 6098\n";
    part += "ldval 50\neq 1\njz forward" + n + "\ncall 1 3\nforward" + n + ":\ncall 1 4\nstay" + n + ":\n";
    return part;
  };
  for (int k = 0; k < 3; ++k) {
    const std::string n = std::to_string(k);
    if (k == 2) story += "stval 7 12\n";
    story += "choicepoint " + n + "\nc" + n + ":\n" + visit(k);
    story += Group(k + 1, 2) + LibraryCall(1, 2) + "stb " + std::to_string(10 + k) + "\n";
  }
  story += "choicepoint 3\nc3:\n" + visit(3) + "end\n";
  return story;
}

TEST_F(NormalSelectTest, BackAndForwardAcrossThreeChoicesRestoreTheStores) {
  SetConfigInt("/Config/AutoSave/Enable", 0);
  // Two plates from (720 - 225 - 176) / 2 = 159: value 0, then value 1 from 247.
  std::vector<InputFrame> frames = Opened();
  Then(frames, Click(PlateAt(247)));
  Then(frames, Opened());
  Then(frames, Click(PlateAt(159)));
  Then(frames, Opened());
  Then(frames, Click(PlateAt(247)));
  Script(frames);
  StartGame(ThreeChoicesStory(), false);
  RunToEnd();
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  const std::vector<uint8_t>& raw = document_->GetFlags().raw;
  EXPECT_EQ(raw[6099], 8) << "visits";
  std::vector<std::vector<int>> visits;
  for (int v = 0; v < raw[6099] && v < 20; ++v) {
    visits.push_back({raw[6100 + 5 * v], raw[6101 + 5 * v], raw[6102 + 5 * v], raw[6103 + 5 * v], raw[6104 + 5 * v]});
  }
  const std::vector<std::vector<int>> expected = {
      {0, 0, 0, 0, 0},  // the first choice: value 1 chosen
      {1, 2, 0, 0, 0},  // the second: value 0
      {2, 2, 1, 0, 7},  // the third: value 1
      {3, 2, 1, 2, 7},  // all three made; back
      {2, 2, 1, 0, 7},  // the third as it was before its choice; back
      {1, 2, 0, 0, 0},  // the second, before value 12 was set; forward
      {2, 2, 1, 0, 7},  // forward
      {3, 2, 1, 2, 7},  // all three again
  };
  EXPECT_EQ(visits, expected);
  const CChoiceSave& snapshots = *document_->GetChoiceSave();
  EXPECT_EQ(snapshots.GetCount(), 4u);
  EXPECT_EQ(snapshots.GetCurrent(), 3);
  EXPECT_EQ(snapshots.Get(0).chosen, 2);
  EXPECT_EQ(snapshots.Get(1).chosen, 1);
  EXPECT_EQ(snapshots.Get(2).chosen, 2);
}

}  // namespace
