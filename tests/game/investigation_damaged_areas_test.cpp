// A damaged hit-area file on every investigation screen: empty, a part of a record, a count the
// size does not match, or an id the screen does not know. Each is refused as a missing file is:
// the screen is not made (its command gives the script its error result instead of a screen with
// nothing to click), and the player is told which file.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/investigation_act_select.h"
#include "game/investigation_area_select.h"
#include "game/investigation_ex_select.h"
#include "game/investigation_item_select.h"
#include "game/investigation_map_select.h"
#include "game/investigation_screen_fixture.h"
#include "graphics/layer_file.h"

namespace {

using namespace investigation_test;

// Runs five real screens against hit-area files built in memory, first whole and then damaged. A
// table gives each screen its file name, a valid set of areas, ids it must refuse and a function
// that makes it. The fixture starts a new game around one such file, makes the screen and hands
// back the result of Create, while the messages collect in the fixture. The whole-file test gives
// the damage test its meaning: since the undamaged file is accepted, a refusal comes from the
// damage alone.
struct Screen {
  const char* name;
  const char* areaFile;
  std::vector<std::vector<int32_t>> areas;  // a whole file the screen takes
  std::vector<int32_t> unknownIds;          // ids it does not know
  std::function<int32_t(const ScreenContext&, CSpriteLayer* bars)> create;
};

// Takes its argument by value and appends the system row's records to that copy, so each table
// entry lists just what its screen has beyond the row.
std::vector<std::vector<int32_t>> With(std::vector<std::vector<int32_t>> areas) {
  for (const auto& area : SystemRowAreas()) areas.push_back(area);
  return areas;
}

const std::vector<Screen>& Screens() {
  // Each record is an id followed by its box. Known ids differ by screen: 0x100 belongs to four of
  // them but is refused by the evidence screen, and id 1 is listed as unknown for exploration but
  // not for the paged actions, though both read the same file name.
  static const std::vector<Screen> screens = {
      {"action choice", "actselect.area", With({{0, 201, 211, 581, 345}, {0x100, 1197, 679, 1249, 717}}),
       {4, 0x101, 0x200, 0xF08},
       [](const ScreenContext& context, CSpriteLayer*) { return CActSelect(context).Create(); }},
      {"room movement", "mapselect.area", With({{5, 1029, 259, 1195, 557}, {0x100, 1172, 660, 1250, 717}}),
       {6, 200, 0x101, 0xF08},
       [](const ScreenContext& context, CSpriteLayer*) { return CMapSelect(context).Create(); }},
      {"evidence", "itemselect.area", With({{4, 673, 382, 881, 590}}),
       {5, 0x100, 0xF08},
       [](const ScreenContext& context, CSpriteLayer*) { return CItemSelect(context).Create(); }},
      {"exploration", "areaselect.area", With({{0x100, 1172, 660, 1250, 717}}),
       {0, 1, 0x101, 0xF08},
       [](const ScreenContext& context, CSpriteLayer*) { return CAreaSelect(context).Create(); }},
      {"paged actions", "areaselect.area", With({{0x100, 1172, 660, 1250, 717}}),
       {0, 0x101, 0xF08},
       [](const ScreenContext& context, CSpriteLayer* bars) { return CExSelect(context).Create(bars); }},
  };
  return screens;
}

std::vector<uint8_t> Bytes(std::initializer_list<uint8_t> bytes) { return bytes; }

class DamagedHitAreasTest : public InvestigationScreenTest {
 protected:
  // The screen made on a game whose data holds the file as given; the pictures every screen needs
  // are there.
  int32_t Make(const Screen& screen, std::vector<uint8_t> file) {
    const std::vector<uint8_t> picture = MakeRegionSheet({}, 1, 1143, 1788);
    StartGame({{screen.areaFile, std::move(file)}}, true, {{"move01_p.akb", picture}, {"pursue_p.akb", picture}});
    // Only the paged actions use this layer; the other creators ignore it. The fixture owns it,
    // and the screen gets a raw pointer that stays valid for the whole call.
    bars_.reset(CreateSpriteLayer(ILayer::kDib));
    bars_->Create(0, 0, 1280, 720, CSprite::kNoPriority);
    // Anything told while the game started is dropped, so the tests count only what making the
    // screen reports.
    messages_.clear();
    return screen.create(Context(), bars_.get());
  }
  // The layer is released before the base fixture takes down what it set up.
  void TearDown() override {
    bars_.reset();
    InvestigationScreenTest::TearDown();
  }

  std::unique_ptr<CSpriteLayer> bars_;
};

TEST_F(DamagedHitAreasTest, EveryScreenTakesAWholeFileOfItsOwnIds) {
  for (const Screen& screen : Screens()) {
    EXPECT_EQ(Make(screen, MakeAreaFile(screen.areas)), 1) << screen.name;
    EXPECT_TRUE(messages_.empty()) << screen.name << ": " << messages_.front();
  }
}

TEST_F(DamagedHitAreasTest, EveryScreenRefusesADamagedFileAndNamesIt) {
  struct Damage {
    std::string what;
    // A function of the screen, because some damages start from that screen's own whole file.
    std::function<std::vector<uint8_t>(const Screen&)> file;
    const char* told;
  };
  const std::vector<Damage> damages = {
      {"empty", [](const Screen&) { return std::vector<uint8_t>{}; }, "壊れています"},
      {"7 bytes", [](const Screen&) { return Bytes({1, 0, 0, 0, 0, 1, 0}); }, "壊れています"},
      {"no record", [](const Screen&) { return Bytes({0, 0, 0, 0}); }, "壊れています"},
      {"a record cut short",
       [](const Screen& screen) {
         std::vector<uint8_t> file = MakeAreaFile(screen.areas);
         // The count at the front stays as it was while the last record loses its end.
         file.resize(file.size() - 7);
         return file;
       },
       "壊れています"},
      {"a count past its records",
       [](const Screen& screen) {
         std::vector<uint8_t> file = MakeAreaFile(screen.areas);
         // Raises only the count's first byte, so the file claims one record more than it holds.
         file[0] = static_cast<uint8_t>(file[0] + 1);
         return file;
       },
       "壊れています"},
      {"garbage", [](const Screen&) { return std::vector<uint8_t>(29, 0x41); }, "壊れています"},
  };
  for (const Screen& screen : Screens()) {
    // A fresh copy for each screen keeps one screen's unknown ids from being tried on the next:
    // the evidence screen gets the 6 common damages and its own 3 ids, 9 in all.
    std::vector<Damage> all = damages;
    for (int32_t id : screen.unknownIds) {
      all.push_back({"unknown id " + std::to_string(id),
                     [id](const Screen& s) {
                       std::vector<std::vector<int32_t>> areas = s.areas;
                       // The added record is well formed and counted, so only its id can be
                       // refused, which is why a different message is expected.
                       areas.push_back({id, 600, 600, 650, 650});
                       return MakeAreaFile(areas);
                     },
                     "この画面にない項目"});
    }
    for (const Damage& damage : all) {
      SCOPED_TRACE(std::string(screen.name) + ", " + damage.what);
      EXPECT_EQ(Make(screen, damage.file(screen)), 0) << "the screen is not made";
      // Stops the test here, because the next checks read the first message; exactly one also
      // rules out a second report of the same file.
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_NE(messages_[0].find(screen.areaFile), std::string::npos) << messages_[0];
      EXPECT_NE(messages_[0].find(damage.told), std::string::npos) << messages_[0];
    }
  }
}

}  // namespace
