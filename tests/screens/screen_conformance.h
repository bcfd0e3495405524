// The conformance table every registered screen runs (screen_conformance_test.cpp): how a row
// opens its screen in the screen fixture, and what it says of the screen's cancel, its buttons,
// drags, sheet cuts and the state it must leave; the fixture the table runs on.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/user_config.h"
#include "graphics/sprite.h"
#include "graphics/sprite_manager.h"
#include "platform/random_source.h"
#include "screens/register_screens.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/sample_game_data.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"
#include "support/sheet_of_places.h"

namespace screen_conformance {

using F = InputFrame;

constexpr const char* kCancelSound = "sound ses_002.wav";
// Frames for a screen to open (its open animation, its first frames) before it is watched.
constexpr size_t kSettleFrames = 40;
// Frames watched once nothing changes any more.
constexpr size_t kWatchedFrames = 12;
constexpr platform::Point kNowhere = {3, 3};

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
  std::vector<std::string> data{};      // other members of the sample game's data archive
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
  // For a test of what the screen does with a damaged area file: the bytes the data archive holds
  // for one of the row's area files, made from the sample's (none: the member is missing).
  std::function<std::optional<std::vector<uint8_t>>(const std::string& area, std::vector<uint8_t> sample)> areaFile{};
};

inline std::string NameOf(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }
inline void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

class ScreenConformanceTest : public ScreenFixture, public ::testing::WithParamInterface<Row> {
 public:
  // What the rows open their screens with.
  using ScreenFixture::journal_;

  void SetUp() override {
    ScreenFixture::SetUp();
    const Row& row = GetParam();
    std::vector<ArchiveMember> layers;
    for (const std::string& picture : row.pictures) layers.push_back({picture, SampleGameMember("layer.arc", picture)});
    if (!row.sheet.empty()) layers.push_back({row.sheet, SheetOfPlaces(SampleSheetSize(row.sheet))});
    for (const std::string& area : row.areas) {
      std::optional<std::vector<uint8_t>> bytes = SampleGameMember("data.arc", area);
      if (row.areaFile) bytes = row.areaFile(area, std::move(*bytes));
      if (bytes) dataMembers_.push_back({area, std::move(*bytes)});
    }
    for (const std::string& member : row.data) dataMembers_.push_back({member, SampleGameMember("data.arc", member)});
    // What a screen draws by chance (the title's slide show) is the same in every run.
    platform::SetRandomSeedSource([] { return 7u; });
    // The document makes the game parts from the screens registered.
    ClearScreenRegistry();
    RegisterGameScreens(MakeScreenContext);
    // Every screen but the confirmation itself asks the journal's box, which answers yes.
    if (row.id != ScreenId::kConfirmDialog && row.id != ScreenId::kConfirmDialogEx) {
      screen_fakes::RegisterJournalConfirm(&journal_, 0);
    }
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
  // The task list the fixture runs at every pump.
  CAppTask& Tasks() { return tasks_; }
  // Frames with the pointer on nothing for what a row does before its screen runs.
  void GiveFrames(size_t frames) { Script(Rest(kNowhere, frames)); }
  // Runs the game's start script to its end.
  void RunScript() { RunToEnd(); }

  CScriptValue result_;
  screen_fakes::JournalSound sound_{&journal_};
  screen_fakes::JournalSaveSlots slots_{&journal_};
};

// Every row, one per screen the subsystems register (screen_conformance_rows.cpp).
std::vector<Row> Rows();

}  // namespace screen_conformance
