// What every screen a subsystem registers must do, run as one table over the registered screens:
// left alone with the pointer on nothing, on a button, and holding a drag still, its loop blocks
// and it shows no frame that looks like the one before; cancel does what the screen's rule says;
// a document code thrown while it runs (a load, a confirmed return to the title) leaves nothing of
// it on screen; and the cuts of its sheet land where the sample game's hit areas say.
//
// Each row says how to open its screen in the screen fixture. The sheet a row names is replaced by
// one whose every pixel tells where in the sheet it lies, so that a pixel on screen tells which
// cut was drawn there; the other pictures and the hit areas are the sample game's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/win_app.h"
#include "graphics/layer_file.h"
#include "graphics/sprite.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_manager.h"
#include "meswnd/mes_button_parts.h"
#include "meswnd/mes_button_table.h"
#include "meswnd/mes_wnd.h"
#include "meswnd/normal_select.h"
#include "meswnd/screen_layers.h"
#include "platform/random_source.h"
#include "screens/backlog_screen.h"
#include "screens/config_layout.h"
#include "screens/config_screen.h"
#include "screens/dialog.h"
#include "screens/register_screens.h"
#include "screens/save_load_layout.h"
#include "screens/save_load_screen.h"
#include "screens/sound_config.h"
#include "screens/sound_config_layout.h"
#include "screens/staff_roll.h"
#include "screens/title_layout.h"
#include "screens/title_screen.h"
#include "screens/tutorial.h"
#include "script/document.h"
#include "script/history.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "support/sample_game_data.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"

namespace {

using F = InputFrame;

constexpr const char* kCancelSound = "sound ses_002.wav";
// Frames for a screen to open (its open animation, its first frames) before it is watched.
constexpr size_t kSettleFrames = 40;
// Frames watched once nothing changes any more.
constexpr size_t kWatchedFrames = 12;
constexpr platform::Point kNowhere = {3, 3};

// --- The sheet whose pixels tell their place -------------------------------------------------

// Every pixel opaque, its colour the sheet coordinates: x in blue and the low half of green, y in
// the high half of green and red.
uint32_t SheetPointColour(int32_t x, int32_t y) {
  const auto ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y);
  return 0xFF000000u | (uy >> 4 & 0xFF) << 16 | ((uy & 0x0F) << 4 | (ux >> 8 & 0x0F)) << 8 | (ux & 0xFF);
}
platform::Point SheetPointOf(uint32_t colour) {
  const uint32_t green = colour >> 8 & 0xFF;
  return {static_cast<int32_t>((colour & 0xFF) | (green & 0x0F) << 8),
          static_cast<int32_t>((green >> 4) | (colour >> 16 & 0xFF) << 4)};
}

// The size the sample game draws a sheet at, from its recipe's "sheet WIDTH HEIGHT" line.
platform::Point SampleSheetSize(const std::string& picture) {
  const std::string stem = picture.substr(0, picture.rfind('.'));
  std::ifstream recipe(std::string(VORLENT_SOURCE_DIR) + "/demo/sheets/" + stem + ".sheet");
  for (std::string line; std::getline(recipe, line);) {
    std::istringstream words(line);
    std::string word;
    platform::Point size{};
    if (words >> word && word == "sheet" && words >> size.x >> size.y) return size;
  }
  ADD_FAILURE() << "no recipe gives the size of " << picture;
  return {0, 0};
}

std::vector<uint8_t> SheetOfPlaces(platform::Point size) {
  std::vector<uint8_t> pixels(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
  for (int32_t y = 0; y < size.y; ++y) {
    for (int32_t x = 0; x < size.x; ++x) {
      const uint32_t colour = SheetPointColour(x, y);
      std::memcpy(&pixels[(static_cast<size_t>(y) * static_cast<size_t>(size.x) + static_cast<size_t>(x)) * 4], &colour,
                  4);
    }
  }
  AkbPicture picture;
  picture.width = static_cast<uint32_t>(size.x);
  picture.height = static_cast<uint32_t>(size.y);
  picture.pixels = pixels.data();
  picture.right = size.x;
  picture.bottom = size.y;
  return BuildAkb(picture);
}

// --- The table ----------------------------------------------------------------------------------

// A screen opened for one run: whatever must live while it runs, and the run.
struct OpenedScreen {
  std::shared_ptr<void> holds;
  std::function<CScriptValue()> run;
};

// The cuts that may be drawn at a hit area (each in any of its four states).
struct SheetProbe {
  int32_t area;
  std::vector<SheetCut> cuts;
};

// What cancel does: the input, and the result, the journal from the cancel on, and whether the
// screen ends.
struct CancelRule {
  std::vector<InputFrame> input{};
  std::optional<int32_t> result{};  // none: the screen's result is not used
  std::vector<std::string> journal{};
  std::optional<bool> ends = true;             // none: the rule may end it or not
  std::optional<int32_t> rightClickSetting{};  // "/Config/System" for a screen that follows it
  std::function<void()> check{};               // what else the rule leaves, looked at after the run
};

class ScreenConformanceTest;

struct Row {
  ScreenId id{};
  const char* name = "";
  // Kept by the game parts from run to run (a screen made for one run goes as its owner unwinds).
  bool kept = false;
  std::vector<std::string> pictures{};  // of the sample game, as they are
  std::string sheet{};                  // the sheet the probes read, replaced by the sheet of places
  std::vector<std::string> areas{};     // of the sample game
  std::string script{};                 // the game's start script (none: one that ends at once)
  std::function<void(ScreenConformanceTest&)> prepare{};
  std::function<OpenedScreen(ScreenConformanceTest&)> open{};
  std::optional<int32_t> button{};  // the hit area of a button to rest on
  std::optional<int32_t> drag{};    // the hit area a drag starts in
  std::vector<CancelRule> cancels{};
  std::function<std::vector<SheetProbe>()> probes{};
  // Frames it takes to come to rest (its items' own animations).
  size_t settleFrames = kSettleFrames;
  // Taken before the screen opens: the check, after a document code passed through it, that
  // what it changed of the game's state is back (its sprites are looked at for every row).
  std::function<std::function<void()>(ScreenConformanceTest&)> restored{};
};

std::string NameOf(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }
void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class ScreenConformanceTest : public ScreenFixture, public ::testing::WithParamInterface<Row> {
 public:
  // What the rows open their screens with.
  using ScreenFixture::journal_;
  using ScreenFixture::tasks_;

  void SetUp() override {
    ScreenFixture::SetUp();
    const Row& row = GetParam();
    std::vector<ArchiveMember> layers;
    for (const std::string& picture : row.pictures) layers.push_back({picture, SampleGameMember("layer.arc", picture)});
    if (!row.sheet.empty()) layers.push_back({row.sheet, SheetOfPlaces(SampleSheetSize(row.sheet))});
    for (const std::string& area : row.areas) dataMembers_.push_back({area, SampleGameMember("data.arc", area)});
    // What a screen draws by chance (the title's slide show) is the same in every run.
    platform::SetRandomSeedSource([] { return 7u; });
    // The document makes the game parts from the screens registered.
    ClearScreenRegistry();
    RegisterMessageWindowScreens();
    RegisterSystemScreens();
    // Every screen but the confirmation itself asks the journal's box, which answers yes.
    if (row.id != ScreenId::kConfirmDialog) screen_fakes::RegisterJournalConfirm(&journal_, 0);
    SetScreenSound(&sound_);
    SetScreenSaveSlots(&slots_);
    Start({{"start.mes", row.script.empty() ? "end\n" : row.script}, {"main.mes", "end\n"}}, layers);
    CScriptFlags& flags = document_->GetFlags();
    flags.values.resize(80);
    flags.byteFlags.resize(3100);
    flags.raw.resize(6000);
    if (row.prepare) row.prepare(*this);
    RecordFrames();
    DrawAtWaits();
  }
  void TearDown() override {
    onPump_ = nullptr;
    platform::SetRandomSeedSource(nullptr);
    DeleteGameParts();
    ClearScreenRegistry();
    SetScreenSound(nullptr);
    SetScreenSaveSlots(nullptr);
    for (const char* key : {"/Config/System", "/Config/AutoRead", "/Config/OneMes", "/Config/TopPage"}) {
      SetConfigInt(key, 0);
    }
    ScreenFixture::TearDown();
  }

  // The centre of a hit area of the row's area files.
  std::optional<platform::Point> CentreOf(int32_t id) {
    for (const std::string& name : GetParam().areas) {
      for (const HitAreaRecord& area : SampleGameAreas(name)) {
        if (static_cast<int32_t>(area.id) == id)
          return platform::Point{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
      }
    }
    return std::nullopt;
  }

  // Runs the screen on the frames: the row's settling frames with the pointer on nothing, then
  // the frames given. `atWatch` runs as the pump of the frame `watchFrom` (counted in the frames
  // given) begins; turns_ from then on is returned.
  std::string Watch(OpenedScreen& screen, std::vector<InputFrame> frames, size_t watchFrom,
                    const std::function<void()>& atWatch = {}) {
    const size_t settle = GetParam().settleFrames;
    std::vector<InputFrame> all = Rest(kNowhere, settle);
    all.insert(all.end(), frames.begin(), frames.end());
    size_t pumps = 0;
    size_t mark = std::string::npos;
    onPump_ = [&] {
      if (pumps++ == settle + watchFrom) {
        mark = turns_.size();
        if (atWatch) atWatch();
      }
    };
    Script(std::move(all));
    result_ = screen.run();
    onPump_ = nullptr;
    if (mark == std::string::npos) {
      ADD_FAILURE() << "the screen ended before it was watched";
      return std::string();
    }
    return turns_.substr(mark);
  }

  // The turns of a watch up to the end of its frames.
  static std::string UntilTheEnd(const std::string& turns) { return turns.substr(0, turns.find('q')); }

  // The sprites shown now.
  static std::set<CSprite*> ShownSprites() {
    std::set<CSprite*> shown;
    if (CSpriteManager* manager = GetSpriteManager()) {
      for (CSprite* sprite : manager->GetSprites()) {
        if (sprite->IsVisible()) shown.insert(sprite);
      }
    }
    return shown;
  }

  OpenedScreen Open() {
    OpenedScreen screen = GetParam().open(*this);
    journal_.clear();
    return screen;
  }

  CTalvirDoc& Document() { return *document_; }
  // Frames with the pointer on nothing for what a row does before its screen runs.
  void GiveFrames(size_t frames) { Script(Rest(kNowhere, frames)); }
  // Runs the game's start script to its end.
  void RunScript() { RunToEnd(); }

  CScriptValue result_;
  screen_fakes::JournalSound sound_{&journal_};
  screen_fakes::JournalSaveSlots slots_{&journal_};
};

// The screen the registry makes for the id.
template <ScreenId id>
std::unique_ptr<ScreenOf<id>> Registered() {
  std::unique_ptr<ScreenOf<id>> screen = MakeScreen<id>();
  EXPECT_NE(screen, nullptr);
  return screen;
}

// The open and close animations of today's screens take their task list from the screen; the
// host's (the fixture's) is given to each kind that asks.
void GiveTaskList(IScreen* screen, CAppTask* tasks) {
  if (auto* page = dynamic_cast<ISettingsPage*>(screen)) page->SetAnimationTaskList(tasks);
  if (auto* list = dynamic_cast<ISaveLoad*>(screen)) list->SetAnimationTaskList(tasks);
  if (auto* box = dynamic_cast<CDialogBox*>(screen)) box->SetAnimationTaskList(tasks);
  if (auto* tutorial = dynamic_cast<CTutorial*>(screen)) tutorial->SetAnimationTaskList(tasks);
}

template <class Screen>
OpenedScreen Hold(std::unique_ptr<Screen> screen, std::function<CScriptValue(Screen&)> run) {
  std::shared_ptr<Screen> held(std::move(screen));
  return {held, [held, run] { return run(*held); }};
}

// The save and load pages as their screen runs them.
template <class Page>
OpenedScreen OpenSaveLoadPage(ScreenConformanceTest& test, std::unique_ptr<Page> page) {
  GiveTaskList(page.get(), &test.tasks_);
  page->SetSlots(&test.slots_);
  EXPECT_EQ(page->CreateParts(), 1);
  return Hold<Page>(std::move(page), [](Page& screen) { return screen.DoModal(); });
}

// The system tabs along the bottom of a system screen, each cut from its column of the sheet's tab
// images (from `images`, a row a state): tabs 0-5 in the first six columns, 8 in the seventh, 7
// in the eighth, 9 in the ninth.
std::vector<SheetProbe> TabProbes(platform::Point images) {
  constexpr std::pair<uint32_t, int32_t> kColumns[] = {{0, 0},   {1, 52},  {2, 104}, {3, 156}, {4, 208},
                                                       {5, 260}, {7, 416}, {8, 364}, {9, 468}};
  std::vector<SheetProbe> probes;
  for (const auto& [tab, column] : kColumns) {
    const int32_t id = HitId{15, tab}.Value();
    probes.push_back({id, {{id, 0, 0, 52, 38, images.x + column, images.y, 0, 38}}});
  }
  return probes;
}

std::vector<SheetProbe> Join(std::vector<SheetProbe> probes, const std::vector<SheetProbe>& more) {
  probes.insert(probes.end(), more.begin(), more.end());
  return probes;
}

std::vector<SheetProbe> SaveLoadProbes(save_load::ScreenKind kind) {
  using namespace save_load;
  std::vector<SheetProbe> probes;
  std::vector<SheetCut> cards;
  for (const SheetCut& cut : SheetCuts(kind)) {
    if (cut.item == kUsedCard || cut.item == kSelectedCard || cut.item == kEmptyCard) cards.push_back(cut);
    if (cut.item >= 0) probes.push_back({cut.item, {cut}});
  }
  for (int32_t card = 0; card < kShownCards; ++card) probes.push_back({Id(kCards, static_cast<uint32_t>(card)), cards});
  return Join(probes, TabProbes({832, 547}));
}

// The settings page's switches (on or off), effect-speed buttons and right-click choices.
std::vector<SheetProbe> SettingsPageProbes() {
  using namespace config_page;
  std::vector<SheetProbe> probes;
  for (uint32_t group = 0; group <= kEmote; ++group) {
    for (uint32_t index = 0; index < 9; ++index) {
      const int32_t id = Id(group, index);
      if (!SwitchPlace(id)) continue;
      probes.push_back(
          {id,
           {{id, 0, 0, kSwitchWidth, kSwitchHeight, kSwitchOnSheet.x, kSwitchOnSheet.y, 0, kSwitchHeight},
            {id, 0, 0, kSwitchWidth, kSwitchHeight, kSwitchOffSheet.x, kSwitchOffSheet.y, 0, kSwitchHeight}}});
    }
  }
  for (int32_t i = 0; i < kEffectSpeeds; ++i) {
    const int32_t id = Id(kEffectSpeed, static_cast<uint32_t>(i));
    probes.push_back({id, {{id, 0, 0, kEffectWidth, kEffectHeight, kEffectSheet.x, kEffectSheet.y, 0, kEffectHeight}}});
  }
  for (int32_t i = 0; i < kRightClickChoices; ++i) {
    const int32_t id = Id(kRightClick, static_cast<uint32_t>(i));
    const platform::Point at = ChoiceSheet(i, 0);
    probes.push_back({id, {{id, 0, 0, kChoiceWidth, kChoiceHeight, at.x, at.y, 0, kChoiceHeight}}});
  }
  return Join(probes, TabProbes({0, 0}));
}

// The sound page's switches, on or off.
std::vector<SheetProbe> SoundPageProbes() {
  using namespace sound_config;
  std::vector<SheetProbe> probes;
  std::vector<int32_t> switches = {kClickStopSwitch};
  for (int32_t c = 0; c < kCategories; ++c) switches.push_back(CategorySwitch(c));
  for (int32_t i = 0; i < kSpeakers; ++i) switches.push_back(SpeakerSwitch(i));
  for (int32_t id : switches) {
    SheetProbe probe{id, {}};
    for (bool on : {true, false}) {
      if (const SheetCut* cut = SwitchCut(id, on)) probe.cuts.push_back(*cut);
    }
    probes.push_back(probe);
  }
  return Join(probes, TabProbes({0, 0}));
}

// The cuts of a table whose items are the hit ids they are drawn at.
std::vector<SheetProbe> ProbesOfHitIds(std::span<const SheetCut> cuts) {
  std::vector<SheetProbe> probes;
  for (const SheetCut& cut : cuts) {
    if (cut.item >= 0) probes.push_back({cut.item, {cut}});
  }
  return probes;
}

// A sprite layer of the document's, 1280 x 720, off the draw list or at a priority.
void AddLayer(CTalvirDoc& document, int32_t number, uint32_t priority = CSprite::kNoPriority) {
  std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
  ASSERT_EQ(layer->Create(0, 0, 1280, 720, priority), 1);
  document.RegisterSpriteLayer(number, std::move(layer));
}

// The page layer the message window reveals from (as the script names it), its text cells, the
// button bar as a new game leaves it, and one message in the history.
void PrepareMessageWindow(ScreenConformanceTest& test, int32_t pageHeight) {
  MesButtonParts& parts = SharedMesButtonParts();
  parts.readSkipFlag = 0;
  parts.messageId = -1;
  parts.barOpen = 1;
  CTalvirDoc& document = test.Document();
  std::unique_ptr<CSpriteLayer> page(CreateSpriteLayer(ILayer::kDib));
  ASSERT_EQ(page->Create(0, 0, 1280, pageHeight, CSprite::kNoPriority), 1);
  page->FillRect(0, 0, 1280, pageHeight, 0xFF3366CC, 1);
  document.RegisterSpriteLayer(CMesWnd::kPageLayer, std::move(page));
  ScriptValues& values = document.GetFlags().systemValues;
  values[CScriptFlags::kTextLayer] = CScriptValue(CMesWnd::kPageLayer);
  values[CScriptFlags::kCellWidth] = CScriptValue(40);
  values[CScriptFlags::kLineHeight] = CScriptValue(50);
  CHistoryBuffer* history = document.GetScriptEngine().GetHistory();
  if (history->GetEntryCount() == 0) history->Create(8);
  history->Step();
  CHistoryEntry* entry = history->GetCurrentEntry();
  entry->AppendByte(0);  // a code block that ends at once
  for (int i = 0; i < 4; ++i) {
    entry->AppendTextByte(0x82);
    entry->AppendTextByte(0xA0);
  }
}

// The game parts' message window, its steps on the fixture's task list.
CMesWnd* MessageWindow(ScreenConformanceTest& test) {
  auto* window = dynamic_cast<CMesWnd*>(FindGameParts()->GetMessageWindow());
  EXPECT_NE(window, nullptr);
  if (window) window->SetAnimationTaskList(&test.tasks_);
  return window;
}

// The button bar's row; the hide button stands on the window, whose place its area is counted
// from.
std::vector<SheetProbe> ButtonBarProbes() {
  std::vector<SheetProbe> probes;
  for (const SheetCut& cut : mes_button::ButtonCuts()) {
    if (cut.item != mes_button::kHideWindow) probes.push_back({cut.item, {cut}});
  }
  return probes;
}

// The choices' registers and stores as a game sets them, and a selection group of three.
std::string ChoiceScript() {
  std::string script = "call 14 0 1000 0 7600 80\ncall 14 2 0\ncall 10 0 24 24\n";
  for (const auto& [value, n] : std::vector<std::pair<int, int>>{
           {24, 30}, {24, 31}, {24, 34}, {24, 35}, {0, 29}, {0, 46}, {0, 47}, {682, 48}, {480, 49}, {1, 53}}) {
    script += "stsys " + std::to_string(value) + " " + std::to_string(n) + "\n";
  }
  script += "call 1 0 3\n";
  for (int value = 0; value < 3; ++value) script += "item " + std::to_string(value) + " \"あ\"\n";
  return script + "end\n";
}

// The store as a game sizes it, the message text's registers, and eight logged messages, more
// than a page: the list scrolls.
std::string BacklogScript() {
  std::string source =
      "call 14 0 80 6000 4 3100\n"
      "call 22 0 16\n"
      "ldsys 55\nbor 0x80\nstsys 55\n"
      "call 10 0 32 32\n"
      "stsys 32 30\nstsys 40 31\nstsys 32 34\nstsys 32 35\n";
  for (int message = 0; message < 8; ++message) source += "call 22 2\ntext \"■■■■\"\ncall 22 3\n";
  return source + "end\n";
}

const std::vector<CancelRule> kSystemScreenCancels = {
    {ScreenFixture::KeyPress(kScanEscape), -1, {kCancelSound}},
    {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), -1, {kCancelSound}},
};

std::vector<Row> Rows() {
  using save_load::Id;
  return {
      {.id = ScreenId::kConfirmDialog,
       .name = "confirmation",
       .sheet = dialog_box::kSheetName,
       .areas = {dialog_box::kAreaName},
       .open =
           [](ScreenConformanceTest& test) {
             auto box = Registered<ScreenId::kConfirmDialog>();
             GiveTaskList(box.get(), &test.tasks_);
             EXPECT_EQ(box->Create(2, 200), 1);
             return Hold<IConfirmDialog>(std::move(box), [](IConfirmDialog& screen) { return screen.DoModal(); });
           },
       .button = 0,
       .cancels = kSystemScreenCancels,
       .probes =
           [] {
             std::vector<SheetProbe> probes;
             for (const SheetCut& cut : dialog_box::kItemCuts) probes.push_back({cut.item, {cut}});
             return probes;
           }},
      {.id = ScreenId::kTutorial,
       .name = "tutorial",
       .pictures = {tutorial::kPictureName},
       .sheet = tutorial::kButtonSheetName,
       .areas = {tutorial::kAreaName},
       .open =
           [](ScreenConformanceTest& test) {
             auto screen = Registered<ScreenId::kTutorial>();
             GiveTaskList(screen.get(), &test.tasks_);
             EXPECT_EQ(screen->CreateParts(), 1);
             return Hold<ITutorial>(std::move(screen), [](ITutorial& tutorial) { return tutorial.DoModal(); });
           },
       .button = tutorial::kOkButton,
       // Its result is not used.
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), std::nullopt, {}},
                   {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), std::nullopt, {}}},
       .probes =
           [] {
             return std::vector<SheetProbe>{{tutorial::kOkButton, {tutorial::kButtonCut}}};
           }},
      {.id = ScreenId::kLoad,
       .name = "load",
       .kept = true,
       .pictures = {"system_base.akb", "load_bg.akb"},
       .sheet = "save_load_p.akb",
       .areas = {save_load::kAreaName},
       .open =
           [](ScreenConformanceTest& test) {
             std::unique_ptr<IScreen> screen = Registered<ScreenId::kLoad>();
             auto* page = dynamic_cast<CLoadDialog*>(screen.get());
             EXPECT_NE(page, nullptr);
             (void)screen.release();
             return OpenSaveLoadPage(test, std::unique_ptr<CLoadDialog>(page));
           },
       .button = Id(save_load::kPages, 3),
       .drag = Id(save_load::kScroll, save_load::kScrollBar),
       .cancels = kSystemScreenCancels,
       .probes = [] { return SaveLoadProbes(save_load::ScreenKind::kLoad); }},
      // The registry's save screen runs these pages.
      {.id = ScreenId::kSave,
       .name = "save",
       .kept = true,
       .pictures = {"system_base.akb", "save_bg.akb"},
       .sheet = "save_load_p.akb",
       .areas = {save_load::kAreaName},
       .open =
           [](ScreenConformanceTest& test) {
             return OpenSaveLoadPage(test, std::make_unique<CSaveDialog>(MakeScreenContext()));
           },
       .button = Id(save_load::kPages, 3),
       .drag = Id(save_load::kScroll, save_load::kScrollBar),
       .cancels = kSystemScreenCancels,
       .probes = [] { return SaveLoadProbes(save_load::ScreenKind::kSave); }},
      {.id = ScreenId::kConfiguration,
       .name = "settings",
       .kept = true,
       .pictures = {"system_base.akb", "config_bg.akb"},
       .sheet = "config_p.akb",
       .areas = {"config00.area"},
       .open =
           [](ScreenConformanceTest& test) {
             std::unique_ptr<IScreen> screen = Registered<ScreenId::kConfiguration>();
             GiveTaskList(screen.get(), &test.tasks_);
             return Hold<IScreen>(std::move(screen), [](IScreen& page) { return page.DoModal(); });
           },
       .button = HitId{1, 0}.Value(),
       .drag = HitId{0, 1}.Value(),
       .cancels = kSystemScreenCancels,
       .probes = SettingsPageProbes},
      {.id = ScreenId::kSoundConfiguration,
       .name = "sound_settings",
       .kept = true,
       .pictures = {"system_base.akb", "sound_bg.akb"},
       .sheet = "sound_p.akb",
       .areas = {"config01.area"},
       .open =
           [](ScreenConformanceTest& test) {
             std::unique_ptr<IScreen> screen = Registered<ScreenId::kSoundConfiguration>();
             GiveTaskList(screen.get(), &test.tasks_);
             return Hold<IScreen>(std::move(screen), [](IScreen& page) { return page.DoModal(); });
           },
       .button = HitId{0, 0}.Value(),
       .drag = HitId{0, 1}.Value(),
       .cancels = kSystemScreenCancels,
       .probes = SoundPageProbes},
      {.id = ScreenId::kBacklog,
       .name = "backlog",
       .kept = true,
       .pictures = {"system_base.akb", backlog::kCoverName},
       .sheet = backlog::kSheetName,
       .areas = {backlog::kAreaName},
       .script = BacklogScript(),
       .prepare =
           [](ScreenConformanceTest& test) {
             AddLayer(test.Document(), backlog::kTextLayer);
             test.RunScript();
           },
       .open =
           [](ScreenConformanceTest& test) {
             std::unique_ptr<IBackLog> screen = Registered<ScreenId::kBacklog>();
             auto* backlog = dynamic_cast<CBacklogScreen*>(screen.get());
             EXPECT_NE(backlog, nullptr);
             backlog->SetAnimationTaskList(&test.tasks_);
             return Hold<IBackLog>(std::move(screen), [](IBackLog& log) { return log.Run(0); });
           },
       .button = backlog::kPageOlder,
       .drag = backlog::kThumb,
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), -1, {}},
                   {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), -1, {}}},
       // A row's voice button and check box show only for a voiced entry.
       .probes =
           [] {
             std::vector<SheetProbe> probes;
             for (const SheetProbe& probe : ProbesOfHitIds(backlog::SheetCuts())) {
               const uint32_t group = HitId::Of(probe.area).group;
               if (group != HitId::Of(backlog::RowId(0)).group && group != HitId::Of(backlog::CheckId(0)).group) {
                 probes.push_back(probe);
               }
             }
             return Join(probes, TabProbes({0, 0}));
           },
       // Its Part: the message window's text registers written back and the status bits as they were.
       .restored =
           [](ScreenConformanceTest& test) {
             const ScriptValues registers = test.Document().GetFlags().systemValues;
             return std::function<void()>([&test, registers] {
               const ScriptValues& now = test.Document().GetFlags().systemValues;
               for (size_t n : IBackLogBase::kWriteBackOrder) EXPECT_EQ(now[n].integer, registers[n].integer) << n;
               EXPECT_EQ(now[CScriptFlags::kStatus].integer, registers[CScriptFlags::kStatus].integer);
             });
           }},
      {.id = ScreenId::kTitle,
       .name = "title",
       .pictures = {title::kSlideSheetName, "Prism.akb"},
       .sheet = "title_p.akb",
       .areas = {title::kMainAreaName, title::kExtrasAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             CTalvirDoc& document = test.Document();
             document.RegisterSpriteLayer(
                 title::kItemSheetLayer,
                 std::unique_ptr<CSpriteLayer>(document.GetLayerFile()->LoadSprite(
                     "title_p.akb", nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0, 0)));
             AddLayer(document, title::kScreenLayer, 0);
           },
       .open =
           [](ScreenConformanceTest& test) {
             std::unique_ptr<ITitleScreen> screen = Registered<ScreenId::kTitle>();
             auto* title = dynamic_cast<CTitle*>(screen.get());
             EXPECT_NE(title, nullptr);
             title->SetTaskList(&test.tasks_);
             EXPECT_EQ(screen->CreateParts(), 1);
             return Hold<ITitleScreen>(std::move(screen), [](ITitleScreen& title) { return title.Run(0); });
           },
       .button = HitId{title::kMainMenu, title::kSettings}.Value(),
       // The main menu's cancel only waits for the key's release.
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), std::nullopt, {}, false}},
       .probes =
           [] {
             std::vector<SheetProbe> probes;
             for (int32_t number = 0; number < title::kItemsPerMenu; ++number) {
               probes.push_back({title::HitIdOf(number), {title::CutOf(title::kItems[static_cast<size_t>(number)])}});
             }
             return probes;
           },
       // The items bounce in one after another.
       .settleFrames = 200},
      {.id = ScreenId::kStaffRoll,
       .name = "staff_roll",
       .pictures = {"staff00.akb", "staff01a.akb", "staff01b.akb"},
       .prepare =
           [](ScreenConformanceTest& test) {
             AddLayer(test.Document(), CScreenLayers::kScreenLayer, 0);
             AddLayer(test.Document(), CScreenLayers::kImageLayer);
           },
       .open =
           [](ScreenConformanceTest&) {
             std::unique_ptr<IStaffRoll> screen = Registered<ScreenId::kStaffRoll>();
             if (auto* roll = dynamic_cast<CStaff*>(screen.get())) roll->SetMusicPlayer([](const std::string&) {});
             EXPECT_EQ(screen->CreateParts(0), 1);
             return Hold<IStaffRoll>(std::move(screen), [](IStaffRoll& roll) { return roll.DoModal(); });
           },
       // Without the status bit that allows it, cancel does nothing.
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), std::nullopt, {}, false}}},
      {.id = ScreenId::kMessageWindow,
       .name = "message_window",
       .kept = true,
       .pictures = {"skip.akb"},
       .sheet = "message_p.akb",
       .areas = {"mes_o.area", "mes_c.area"},
       .prepare = [](ScreenConformanceTest& test) { PrepareMessageWindow(test, 220); },
       .open =
           [](ScreenConformanceTest& test) {
             CMesWnd* window = MessageWindow(test);
             EXPECT_EQ(window->CreateParts(), 1);
             // Opened as the script opens it, the bar sliding in, before the wait.
             test.GiveFrames(kSettleFrames);
             window->ShowWindowAnimated(true);
             window->ResetWindow();
             return OpenedScreen{nullptr, [window] { return window->WaitClick(CScriptValue(-1), CScriptValue(0)); }};
           },
       .button = mes_button::kBacklog,
       // The right-click rule: 0 hides the window and goes on waiting; 1 switches auto advance on.
       .cancels = {{.input = ScreenFixture::ClickAt(kNowhere, CInput::kRightButton),
                    .ends = false,
                    .rightClickSetting = 0,
                    .check = [] { EXPECT_FALSE(FindGameParts()->GetMessageWindow()->IsShown()); }},
                   {.input = ScreenFixture::KeyPress(kScanEscape),
                    .ends = std::nullopt,
                    .rightClickSetting = 1,
                    .check = [] { EXPECT_TRUE(UserSettings().IsAutoRead()); }}},
       .probes = ButtonBarProbes,
       // Its Part's end of a wait: the status bit of a message shown back, and no save allowed.
       .restored =
           [](ScreenConformanceTest& test) {
             const bool shown = test.Document().GetFlags().TestStatus(0x80);
             const uint32_t game = FindGameParts()->GetGameStatus();
             return std::function<void()>([&test, shown, game] {
               EXPECT_EQ(test.Document().GetFlags().TestStatus(0x80), shown);
               EXPECT_EQ(FindGameParts()->GetGameStatus() & CGameParts::kCaptureAllowed,
                         game & CGameParts::kCaptureAllowed);
             });
           }},
      {.id = ScreenId::kChoiceMenu,
       .name = "choice_menu",
       .kept = true,
       .sheet = "message_p.akb",
       .areas = {"mes_o.area", "mes_c.area"},
       .script = ChoiceScript(),
       .prepare =
           [](ScreenConformanceTest& test) {
             PrepareMessageWindow(test, 728);
             test.RunScript();
           },
       .open =
           [](ScreenConformanceTest& test) {
             auto* menu = dynamic_cast<CNormalSelect*>(FindGameParts()->GetChoiceMenu());
             EXPECT_NE(menu, nullptr);
             menu->SetAnimationTaskList(&test.tasks_);
             MessageWindow(test);
             test.Document().GetScriptEngine().SetCurrentSelectGroup(3);
             return OpenedScreen{nullptr, [menu] { return menu->DoModal(); }};
           },
       .button = mes_button::kBacklog,
       // The right-click rule, 0: the menu hides with the cancel sound and waits to come back.
       .cancels = {{.input = ScreenFixture::ClickAt(kNowhere, CInput::kRightButton),
                    .journal = {kCancelSound},
                    .ends = false,
                    .rightClickSetting = 0,
                    .check = [] { EXPECT_FALSE(FindGameParts()->GetChoiceMenu()->IsShown()); }}}},
  };
}

// Left alone, the loop blocks before every pump and no frame repeats the one before.
void ExpectRestful(const std::string& turns, const std::string& what) {
  const std::string watched = ScreenConformanceTest::UntilTheEnd(turns);
  EXPECT_EQ(watched.find("pp"), std::string::npos) << what << ": the loop ran without blocking: " << watched;
  EXPECT_EQ(watched.find('F'), std::string::npos) << what << ": a frame showed what the one before showed: " << watched;
  EXPECT_NE(watched.find('b'), std::string::npos) << what << ": watched " << watched;
}

TEST_P(ScreenConformanceTest, LeftAloneTheLoopBlocksAndDrawsNothingNew) {
  const Row& row = GetParam();
  {
    OpenedScreen screen = Open();
    ExpectRestful(Watch(screen, Rest(kNowhere, kWatchedFrames), 0), "the pointer on nothing");
  }
  if (row.button) {
    const std::optional<platform::Point> on = CentreOf(*row.button);
    ASSERT_TRUE(on) << "no hit area " << *row.button;
    OpenedScreen screen = Open();
    // The pointer comes to the button and rests there.
    ExpectRestful(Watch(screen, Rest(*on, 3 + kWatchedFrames), 3), "the pointer on a button");
  }
  if (row.drag) {
    const std::optional<platform::Point> at = CentreOf(*row.drag);
    ASSERT_TRUE(at) << "no hit area " << *row.drag;
    OpenedScreen screen = Open();
    // Pressed there and held still: the press and what it moved (a list redrawn) are not watched.
    constexpr size_t kAnswerFrames = 10;
    std::vector<InputFrame> frames =
        Join({{F::At(*at)}, Rest(*at, kAnswerFrames + kWatchedFrames, {CInput::kLeftButton})});
    ExpectRestful(Watch(screen, frames, 1 + kAnswerFrames), "a drag held still");
  }
}

TEST_P(ScreenConformanceTest, CancelFollowsTheScreensRule) {
  for (const CancelRule& cancel : GetParam().cancels) {
    if (cancel.rightClickSetting) SetConfigInt("/Config/System", *cancel.rightClickSetting);
    OpenedScreen screen = Open();
    // Frames enough for a close animation after it.
    std::vector<InputFrame> frames = Join({cancel.input, Rest(kNowhere, kSettleFrames)});
    Watch(screen, frames, 0, [this] { journal_.clear(); });
    if (cancel.ends) {
      EXPECT_EQ(FramesLeft() > 0, *cancel.ends);
    }
    if (cancel.ends == true && cancel.result) {
      EXPECT_EQ(result_.integer, *cancel.result);
    }
    EXPECT_EQ(journal_, cancel.journal);
    if (cancel.check) cancel.check();
  }
}

TEST_P(ScreenConformanceTest, ADocumentCodeThrownWhileItRunsLeavesNothingOfItShown) {
  const Row& row = GetParam();
  std::set<CSprite*> before;
  const std::function<void()> expectStateBack = row.restored ? row.restored(*this) : std::function<void()>();
  const auto expectNothingShown = [&] {
    for (CSprite* sprite : ShownSprites()) EXPECT_TRUE(before.count(sprite)) << "a sprite of the screen is still shown";
  };
  {
    OpenedScreen screen = Open();
    // What the scene shows as the screen starts to run (a message window already open, say).
    before = ShownSprites();
    size_t pumps = 0;
    onPump_ = [&] {
      if (pumps++ == row.settleFrames) throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kNewMainScript};
    };
    Script(Rest(kNowhere, row.settleFrames + 5));
    EXPECT_THROW(screen.run(), tagDOCUMENT_CODE);
    onPump_ = nullptr;
    // A screen the game parts keep has put itself away; one made for the run goes with its owner.
    if (row.kept) expectNothingShown();
  }
  expectNothingShown();
  if (expectStateBack) expectStateBack();
}

// A pixel of the frame as the sheet point it tells, or as its colour when it is no sheet's.
std::string PixelText(uint32_t pixel) {
  const platform::Point point = SheetPointOf(pixel);
  char text[64];
  std::snprintf(text, sizeof text, "sheet point (%d, %d), colour %08X", point.x, point.y, pixel);
  return text;
}

// Where in the area the middle of a cut (in any of its states) shows, if anywhere: the cut then
// lies there whole, drawn without scaling.
std::optional<platform::Rect> FindCutIn(const HitAreaRecord& area, const SheetCut& cut,
                                        const std::function<uint32_t(int32_t, int32_t)>& pixel) {
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) {
      const platform::Point drawn = SheetPointOf(pixel(x, y));
      for (int32_t state = 0; state < 4; ++state) {
        if (drawn.x == cut.sheetX + cut.stepX * state + cut.width / 2 &&
            drawn.y == cut.sheetY + cut.stepY * state + cut.height / 2) {
          const int32_t left = x - cut.width / 2, top = y - cut.height / 2;
          return platform::Rect{left, top, left + cut.width, top + cut.height};
        }
      }
    }
  }
  return std::nullopt;
}

TEST_P(ScreenConformanceTest, ItsSheetCutsLandWhereTheSampleGamesAreasSay) {
  const Row& row = GetParam();
  const std::vector<SheetProbe> probes = row.probes ? row.probes() : std::vector<SheetProbe>{};
  // The staff roll has no hit areas; the choice menu lays its plates out as it opens, and its bar
  // is the message window's.
  if (probes.empty()) GTEST_SKIP() << "the screen has no area file of its own to hold its cuts to";
  OpenedScreen screen = Open();
  std::vector<std::string> misplaced;
  size_t looked = 0;
  const auto pixel = [this](int32_t x, int32_t y) { return FramePixel(x, y); };
  // Read as the screen rests, before its end puts it away.
  Watch(screen, Rest(kNowhere, 2), 1, [&] {
    for (const SheetProbe& probe : probes) {
      for (const std::string& name : row.areas) {
        for (const HitAreaRecord& area : SampleGameAreas(name)) {
          if (static_cast<int32_t>(area.id) != probe.area) continue;
          ++looked;
          std::optional<platform::Rect> found;
          for (const SheetCut& cut : probe.cuts) {
            if (!found) found = FindCutIn(area, cut, pixel);
          }
          const bool within = found && found->left >= area.left && found->top >= area.top &&
                              found->right <= area.right && found->bottom <= area.bottom;
          if (!within) {
            misplaced.push_back(
                "area " + std::to_string(probe.area) + " (" + std::to_string(area.left) + ", " +
                std::to_string(area.top) + ") - (" + std::to_string(area.right) + ", " + std::to_string(area.bottom) +
                "): " +
                (found ? "the cut lies at (" + std::to_string(found->left) + ", " + std::to_string(found->top) +
                             ") - (" + std::to_string(found->right) + ", " + std::to_string(found->bottom) + ")"
                       : "no cut of the item is drawn there; its middle shows " +
                             PixelText(FramePixel((area.left + area.right) / 2, (area.top + area.bottom) / 2))));
          }
        }
      }
    }
  });
  EXPECT_GT(looked, 0u);
  EXPECT_TRUE(misplaced.empty()) << ::testing::PrintToString(misplaced);
}

INSTANTIATE_TEST_SUITE_P(Registered, ScreenConformanceTest, ::testing::ValuesIn(Rows()), NameOf);

// Every screen a subsystem registers runs the table: a screen added later needs its row.
TEST(ScreenConformanceTable, EveryRegisteredScreenHasARow) {
  ClearScreenRegistry();
  RegisterMessageWindowScreens();
  RegisterSystemScreens();
  std::set<ScreenId> rows;
  for (const Row& row : Rows()) rows.insert(row.id);
  // The registry's ids run from the message window to the confirmation box.
  for (int id = static_cast<int>(ScreenId::kMessageWindow); id <= static_cast<int>(ScreenId::kConfirmDialog); ++id) {
    const auto screen = static_cast<ScreenId>(id);
    if (IsScreenRegistered(screen)) {
      EXPECT_TRUE(rows.count(screen)) << "registered screen " << id << " has no row";
    }
  }
  ClearScreenRegistry();
}

}  // namespace
