// What every screen a subsystem registers must do, run as one table over the registered screens:
// left alone with the pointer on nothing, on a button, and holding a drag still, its loop blocks
// and it shows no frame that looks like the one before; cancel does what the screen's rule says;
// a document code thrown while it runs (a load, a confirmed return to the title) leaves nothing of
// it on screen; and the cuts of its sheet land where the sample game's hit areas say.
//
// Each row says how to open its screen in the screen fixture. The sheet a row names is replaced by
// one whose every pixel tells where in the sheet it lies, so that a pixel on screen tells which
// cut was drawn there; the other pictures and the hit areas are the sample game's own.
#include "screen_conformance.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame/user_config.h"

namespace screen_conformance {
namespace {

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
    for (CSprite* sprite : ShownSprites()) {
      const platform::Rect& at = *sprite->GetRect();
      EXPECT_TRUE(before.count(sprite)) << "a sprite of the screen is still shown: priority " << sprite->GetPriority()
                                        << " at (" << at.left << ", " << at.top << ") - (" << at.right << ", "
                                        << at.bottom << ")";
    }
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
  RegisterGameScreens(MakeScreenContext);
  std::set<ScreenId> rows;
  for (const Row& row : Rows()) rows.insert(row.id);
  for (int id = static_cast<int>(ScreenId::kMessageWindow); id <= static_cast<int>(ScreenId::kLastScreen); ++id) {
    const auto screen = static_cast<ScreenId>(id);
    if (IsScreenRegistered(screen)) {
      EXPECT_TRUE(rows.count(screen)) << "registered screen " << id << " has no row";
    }
  }
  ClearScreenRegistry();
}

}  // namespace
}  // namespace screen_conformance
