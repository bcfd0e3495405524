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
#include "graphics/sprite.h"
#include "graphics/sprite_manager.h"
#include "meswnd/mes_wnd.h"
#include "screens/config_screen.h"
#include "screens/dialog.h"
#include "screens/register_screens.h"
#include "screens/save_load_layout.h"
#include "screens/save_load_screen.h"
#include "screens/sound_config.h"
#include "screens/tutorial.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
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
  std::vector<InputFrame> input;
  std::optional<int32_t> result;  // none: the screen's result is not used
  std::vector<std::string> journal;
  bool ends = true;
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
    // The document makes the game parts from the screens registered.
    ClearScreenRegistry();
    RegisterMessageWindowScreens();
    RegisterSystemScreens();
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

  // Runs the screen on the frames: the first kSettleFrames with the pointer on nothing, then the
  // frames given. `atWatch` runs as the pump of the frame `watchFrom` (counted in the frames
  // given) begins; turns_ from then on is returned.
  std::string Watch(OpenedScreen& screen, std::vector<InputFrame> frames, size_t watchFrom,
                    const std::function<void()>& atWatch = {}) {
    std::vector<InputFrame> all = Rest(kNowhere, kSettleFrames);
    all.insert(all.end(), frames.begin(), frames.end());
    size_t pumps = 0;
    size_t mark = std::string::npos;
    onPump_ = [&] {
      if (pumps++ == kSettleFrames + watchFrom) {
        mark = turns_.size();
        if (atWatch) atWatch();
      }
    };
    Script(std::move(all));
    result_ = screen.run();
    onPump_ = nullptr;
    if (mark == std::string::npos) return "the screen ended before it was watched";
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
  page->SetConfirmMaker([&test] {
    return std::unique_ptr<IConfirmDialog>(std::make_unique<screen_fakes::JournalConfirm>(&test.journal_, 0));
  });
  EXPECT_EQ(page->CreateParts(), 1);
  return Hold<Page>(std::move(page), [](Page& screen) { return screen.DoModal(); });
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
  return probes;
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
       .probes = [] { return std::vector<SheetProbe>{{tutorial::kOkButton, {tutorial::kButtonCut}}}; }},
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
       .open = [](ScreenConformanceTest& test) {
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
       .cancels = kSystemScreenCancels},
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
       .cancels = kSystemScreenCancels},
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
    // Pressed there and held still: the press and the first turns of the drag are not watched.
    std::vector<InputFrame> frames = Join({{F::At(*at)}, Rest(*at, 4 + kWatchedFrames, {CInput::kLeftButton})});
    ExpectRestful(Watch(screen, frames, 5), "a drag held still");
  }
}

TEST_P(ScreenConformanceTest, CancelFollowsTheScreensRule) {
  for (const CancelRule& cancel : GetParam().cancels) {
    OpenedScreen screen = Open();
    // Frames enough for a close animation after it.
    std::vector<InputFrame> frames = Join({cancel.input, Rest(kNowhere, kSettleFrames)});
    Watch(screen, frames, 0, [this] { journal_.clear(); });
    EXPECT_EQ(FramesLeft() > 0, cancel.ends);
    if (cancel.ends && cancel.result) {
      EXPECT_EQ(result_.integer, *cancel.result);
    }
    EXPECT_EQ(journal_, cancel.journal);
  }
}

TEST_P(ScreenConformanceTest, ADocumentCodeThrownWhileItRunsLeavesNothingOfItShown) {
  const std::set<CSprite*> before = ShownSprites();
  const auto expectNothingShown = [&] {
    for (CSprite* sprite : ShownSprites()) EXPECT_TRUE(before.count(sprite)) << "a sprite of the screen is still shown";
  };
  {
    OpenedScreen screen = Open();
    size_t pumps = 0;
    onPump_ = [&] {
      if (pumps++ == kSettleFrames) throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kNewMainScript};
    };
    Script(Rest(kNowhere, kSettleFrames + 5));
    EXPECT_THROW(screen.run(), tagDOCUMENT_CODE);
    onPump_ = nullptr;
    // A screen the game parts keep has put itself away; one made for the run goes with its owner.
    if (GetParam().kept) expectNothingShown();
  }
  expectNothingShown();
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
  if (probes.empty()) GTEST_SKIP() << "the row names no cuts to look for";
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
            misplaced.push_back("area " + std::to_string(probe.area) + " (" + std::to_string(area.left) + ", " +
                                std::to_string(area.top) + ") - (" + std::to_string(area.right) + ", " +
                                std::to_string(area.bottom) + "): " +
                                (found ? "the cut lies at (" + std::to_string(found->left) + ", " +
                                             std::to_string(found->top) + ") - (" + std::to_string(found->right) +
                                             ", " + std::to_string(found->bottom) + ")"
                                       : std::string("no cut of the item is drawn there")));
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
