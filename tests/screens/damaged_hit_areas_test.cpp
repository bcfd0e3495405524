// A damaged hit-area file on every screen outside the investigation that reads one: empty, 7
// bytes, a record cut short, or an id the screen does not know. Each is refused as a missing file
// is (the missing file is the table's first column): the player is told once, naming the file, and
// is not left on a screen with nothing to click. A screen that cannot work without its areas is
// not made and gives its failure; one made all the same can still be left.
//
// The screens are made as the conformance table makes them (its rows, with one area file swapped).
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "frame/hit_area.h"
#include "frame/scan_codes.h"
#include "meswnd/mes_wnd.h"
#include "screen_conformance.h"
#include "screens/system/dialog.h"
#include "screens/system/save_note.h"
#include "screens/title/title_layout.h"
#include "screens/title/title_screen.h"
#include "ui/hit_id.h"

namespace screen_conformance {
namespace {

// An id no screen knows.
constexpr uint32_t kUnknownId = 0xFE07;

// What a screen does when one of its area files cannot be read.
struct Screen {
  const char* row;   // the conformance row the screen is made by
  const char* area;  // the file damaged
  // A screen not made: making it gives its failure.
  std::function<int32_t(ScreenConformanceTest&)> make{};
  int32_t notMade = 0;
  // A screen made all the same (by the row's open, unless given): the player leaves with these
  // frames and the result; with no result, the screen stays until the program ends.
  std::function<OpenedScreen(ScreenConformanceTest&)> open{};
  std::function<std::vector<InputFrame>(ScreenConformanceTest&)> leave{};
  std::optional<int32_t> leftWith{};
};

struct Damage {
  const char* name;
  std::function<std::optional<std::vector<uint8_t>>(std::vector<uint8_t> sample)> file;
  bool refused;  // told as a damaged file (not as a missing one)
};

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

const std::vector<Damage>& Damages() {
  static const std::vector<Damage> damages = {
      {"missing", [](std::vector<uint8_t>) { return std::nullopt; }, false},
      {"empty", [](std::vector<uint8_t>) { return std::vector<uint8_t>{}; }, true},
      {"seven_bytes", [](std::vector<uint8_t>) { return std::vector<uint8_t>{1, 0, 0, 0, 0, 1, 0}; }, true},
      {"record_cut_short",
       [](std::vector<uint8_t> sample) {
         sample.resize(sample.size() - 7);
         return sample;
       },
       true},
      {"unknown_id",
       [](std::vector<uint8_t> sample) {
         const uint32_t count = static_cast<uint32_t>(sample[0] | sample[1] << 8 | sample[2] << 16 | sample[3] << 24);
         PutU32(sample, 0, count + 1);
         const size_t at = sample.size();
         sample.resize(at + CHitAreaList::kRecordSize);
         PutU32(sample, at, kUnknownId);
         PutU32(sample, at + 4, 600);
         PutU32(sample, at + 8, 600);
         PutU32(sample, at + 12, 650);
         PutU32(sample, at + 16, 650);
         return sample;
       },
       true},
  };
  return damages;
}

std::vector<InputFrame> Escape(ScreenConformanceTest&) { return ScreenFixture::KeyPress(kScanEscape); }

const std::vector<Screen>& Screens() {
  static const std::vector<Screen> screens = {
      {.row = "title",
       .area = title::kMainAreaName,
       // The main menu stays with nothing to choose, as without the file: the game is left by its
       // quit (the window menu or closing the window).
       .leave = Escape},
      {.row = "title",
       .area = title::kExtrasAreaName,
       .open =
           [](ScreenConformanceTest&) {
             std::unique_ptr<ITitleScreen> screen = MakeScreen<ScreenId::kTitle>();
             EXPECT_EQ(screen->CreateParts(), 1);
             std::shared_ptr<ITitleScreen> held(std::move(screen));
             return OpenedScreen{held, [held] { return held->Run(title::kExtrasMenu); }};
           },
       // Back to the main menu, whose items bounce in; new game is chosen there.
       .leave =
           [](ScreenConformanceTest& test) {
             const std::optional<platform::Point> newGame =
                 test.CentreOf(HitId{title::kMainMenu, title::kNewGame}.Value());
             EXPECT_TRUE(newGame);
             return ScreenFixture::Join({ScreenFixture::KeyPress(kScanEscape), ScreenFixture::Rest(kNowhere, 200),
                                         ScreenFixture::ClickAt(newGame.value_or(kNowhere))});
           },
       .leftWith = HitId{title::kMainMenu, title::kNewGame}.Value() + 1},
      {.row = "confirmation",
       .area = dialog_box::kAreaName,
       .make = [](ScreenConformanceTest&) { return MakeScreen<ScreenId::kConfirmDialog>()->Create(2, 200); },
       .notMade = -1},
      {.row = "confirmation_ex",
       .area = dialog_box::kAreaName,
       .make = [](ScreenConformanceTest&) { return MakeScreen<ScreenId::kConfirmDialogEx>()->Create(5, 23); },
       .notMade = -1},
      {.row = "save_note",
       .area = "savenote.area",
       .make = [](ScreenConformanceTest&) { return CSaveNote(MakeScreenContext()).Run("", true); },
       .notMade = -1},
      {.row = "tutorial",
       .area = "tutorial.area",
       .make = [](ScreenConformanceTest&) { return MakeScreen<ScreenId::kTutorial>()->CreateParts(); },
       .notMade = 0},
      {.row = "load", .area = "saveload.area", .leave = Escape, .leftWith = -1},
      {.row = "save", .area = "saveload.area", .leave = Escape, .leftWith = -1},
      {.row = "settings", .area = "config00.area", .leave = Escape, .leftWith = -1},
      {.row = "sound_settings", .area = "config01.area", .leave = Escape, .leftWith = -1},
      {.row = "backlog", .area = "backlog00.area", .leave = Escape, .leftWith = -1},
      {.row = "cg_gallery", .area = "cgmode.area", .leave = Escape, .leftWith = -1},
      {.row = "scene_replay", .area = "scmode.area", .leave = Escape, .leftWith = -1},
      {.row = "music_room", .area = "soundmode.area", .leave = Escape, .leftWith = -1},
      {.row = "notebook", .area = "notebook.area", .leave = Escape, .leftWith = -1},
      {.row = "heroine_viewer", .area = "VeylViewer.area", .leave = Escape, .leftWith = -1},
      {.row = "message_window",
       .area = "mes_o.area",
       .make =
           [](ScreenConformanceTest&) {
             return dynamic_cast<CMesWnd&>(*FindGameParts()->GetMessageWindow()).CreateParts();
           },
       .notMade = 0},
      {.row = "message_window",
       .area = "mes_c.area",
       .make =
           [](ScreenConformanceTest&) {
             return dynamic_cast<CMesWnd&>(*FindGameParts()->GetMessageWindow()).CreateParts();
           },
       .notMade = 0},
  };
  return screens;
}

// The save note is asked by the save screen, not made by the registry: a row of its own.
Row SaveNoteRow() {
  return {.id = ScreenId::kSave, .name = "save_note", .sheet = dialog_box::kSheetName, .areas = {"savenote.area"}};
}

struct Case {
  const Screen* screen;
  const Damage* damage;
  Row row;
};

std::string Stem(const std::string& area) { return area.substr(0, area.find('.')); }

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = [] {
    std::vector<Row> rows = Rows();
    rows.push_back(SaveNoteRow());
    std::vector<Case> all;
    for (const Screen& screen : Screens()) {
      const Row* found = nullptr;
      for (const Row& row : rows) {
        if (row.name == std::string(screen.row)) found = &row;
      }
      if (!found) {
        ADD_FAILURE() << "no row " << screen.row;
        continue;
      }
      for (const Damage& damage : Damages()) {
        Row row = *found;
        static std::deque<std::string> names;  // the rows' names live as long as the table
        names.push_back(std::string(screen.row) + "_" + Stem(screen.area) + "_" + damage.name);
        row.name = names.back().c_str();
        const std::string area = screen.area;
        row.areaFile = [area, &damage](const std::string& name, std::vector<uint8_t> sample) {
          return name == area ? damage.file(std::move(sample)) : std::optional<std::vector<uint8_t>>(std::move(sample));
        };
        all.push_back({&screen, &damage, std::move(row)});
      }
    }
    return all;
  }();
  return cases;
}

std::vector<Row> CaseRows() {
  std::vector<Row> rows;
  for (const Case& c : Cases()) rows.push_back(c.row);
  return rows;
}

class DamagedHitAreaTest : public ScreenConformanceTest {
 protected:
  const Case& ThisCase() const {
    for (const Case& c : Cases()) {
      if (std::string(c.row.name) == GetParam().name) return c;
    }
    throw std::logic_error("no case");
  }
};

TEST_P(DamagedHitAreaTest, RefusedAsMissingNamingItAndThePlayerIsNotTrapped) {
  const Case& c = ThisCase();
  const Screen& screen = *c.screen;
  messages_.clear();
  if (screen.make) {
    EXPECT_EQ(screen.make(*this), screen.notMade) << "the screen is not made";
  } else {
    OpenedScreen opened = screen.open ? screen.open(*this) : GetParam().open(*this);
    std::vector<InputFrame> frames = Rest(kNowhere, GetParam().settleFrames);
    if (screen.leave) {
      const std::vector<InputFrame> leave = screen.leave(*this);
      frames.insert(frames.end(), leave.begin(), leave.end());
    }
    const std::vector<InputFrame> after = Rest(kNowhere, kSettleFrames);
    frames.insert(frames.end(), after.begin(), after.end());
    Script(std::move(frames));
    const CScriptValue result = opened.run();
    if (screen.leftWith) {
      EXPECT_GT(FramesLeft(), 0u) << "the player could not leave";
      EXPECT_EQ(result.integer, *screen.leftWith);
    } else {
      EXPECT_EQ(FramesLeft(), 0u) << "the screen stays, as without the file";
    }
  }
  ASSERT_EQ(messages_.size(), 1u) << ::testing::PrintToString(messages_);
  EXPECT_NE(messages_[0].find(screen.area), std::string::npos) << messages_[0];
  if (c.damage->refused) {
    EXPECT_NE(messages_[0].find("当たり判定ファイル"), std::string::npos) << messages_[0];
  }
}

INSTANTIATE_TEST_SUITE_P(EveryScreen, DamagedHitAreaTest, ::testing::ValuesIn(CaseRows()), NameOf);

}  // namespace
}  // namespace screen_conformance
