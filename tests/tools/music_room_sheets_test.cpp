// The sample game's music room (demo/sheets/music_p.sheet, musiclist_p.sheet, music_bg.sheet and
// demo/areas/soundmode.txt) against what the room cuts, draws and hit-tests: every part of the
// parts sheet lies in exactly one cut and every cut is painted whole, every list row reads its
// track's number and title (a locked one its number only), the hit areas stand where the room
// draws its items, and the background keeps clear where the room draws over it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "sample_sheets.h"
#include "screens/extras/music_mode_titles.h"
#include "screens/extras/music_room_layout.h"
#include "sheetmaker/sheet_recipe.h"

namespace {

using sheetmaker::Rect;
using namespace music_room;

// A cut's pictures lie at even steps from its first, so a state is only a multiple of the step.
// The volume knob below starts at 777, 60 and steps 0, 40: its state 2 is {777, 140, 43, 40}. The
// cut's place on the screen plays no part.
Rect SheetRect(const SheetCut& cut, int32_t state) {
  return {cut.sheetX + cut.stepX * state, cut.sheetY + cut.stepY * state, cut.width, cut.height};
}

// Built from the room's own layout constants, so a moved cut moves the expectation with it. Only
// the volume knob and the fill have corners written out here, and those must follow the sheet by
// hand.
std::vector<RecipeCut> PartsCuts() {
  std::vector<RecipeCut> cuts;
  const auto fourStates = [&](const std::string& what, const SheetCut& cut, const std::string& label) {
    for (int32_t s = 0; s < 4; ++s) cuts.push_back({what + " state " + std::to_string(s), SheetRect(cut, s), label});
  };
  const std::map<int32_t, std::pair<std::string, std::string>> names = {
      {kScrollUp, {"scroll up", ""}},        {kScrollDown, {"scroll down", ""}},
      {kReturn, {"back", "戻る"}},           {kUnlockAll, {"unlock all", ""}},
      {kCGGalleryTab, {"CG gallery", "CG"}}, {kSceneReplayTab, {"scene replay", "SCENE"}},
  };
  // `at` throws for an item that `names` lacks, so a new entry in kItemCuts needs its name and
  // label above.
  for (const SheetCut& cut : kItemCuts) fourStates(names.at(cut.item).first, cut, names.at(cut.item).second);
  fourStates("thumb", ThumbCut(0), "");
  // As the sheet lays them out: the knob under the track and its filled part.
  fourStates("volume knob", {kVolumeKnob, 0, 0, 43, 40, 777, 60, 0, 40}, "");
  cuts.push_back({"volume track", SheetRect(kVolumeTrack, 0), ""});
  cuts.push_back({"volume fill", {777, 30, kVolumeTrack.width, kVolumeTrack.height}, ""});
  const char* decorations[] = {"scroll track", "volume track decoration", "music panel", "help bar"};
  // Names pair with kDecorations by index alone: both lists must keep the same order and length.
  // Index 2, the panel, is the one that carries a word.
  for (size_t i = 0; i < std::size(kDecorations); ++i) {
    // The track's decoration is cut from the same corner as kVolumeTrack, already listed above; a
    // second entry would put that part in two cuts.
    if (kDecorations[i].sheetX == kVolumeTrack.sheetX && kDecorations[i].sheetY == kVolumeTrack.sheetY) continue;
    cuts.push_back({decorations[i], SheetRect(kDecorations[i], 0), i == 2 ? "MUSIC" : ""});
  }
  return cuts;
}

TEST(MusicRoomSheets, EveryPartLiesInOneCutAndEveryCutIsPaintedWhole) {
  ExpectPartsInOneCutAndCutsWhole(ReadSheet("music_p.sheet"), PartsCuts());
}

TEST(MusicRoomSheets, EveryRowReadsItsTrackAndHidesTheTitleUntilHeard) {
  const sheetmaker::Recipe recipe = ReadSheet("musiclist_p.sheet");
  for (int32_t track = 0; track < kTrackCount; ++track) {
    for (int32_t state = 0; state < 4; ++state) {
      SCOPED_TRACE(testing::Message() << "track " << track << " state " << state);
      // The visible row does not matter here, since only the place on the sheet is read; the track
      // and the state pick it.
      const Rect cut = SheetRect(RowCut(0, track), state);
      bool painted = false;
      std::vector<std::string> texts;
      for (const sheetmaker::Item& item : recipe.items) {
        for (size_t s = 0; s < item.states.size(); ++s) {
          const Rect rect = item.StateRect(s);
          if (!Overlap(rect, cut)) continue;
          EXPECT_TRUE(Inside(rect, cut)) << item.name << " reaches into the next row";
          const sheetmaker::Look& look = item.states[s].look;
          // Only an item that fills the cut exactly counts as its ground; a smaller painted one
          // would leave the row partly bare.
          if (rect == cut && look.paint) painted = true;
          if (look.text) texts.push_back(look.text->sjis);
        }
      }
      EXPECT_TRUE(painted);
      char number[16];
      // Tracks count from 0 but are shown from 1: track 0 reads "No.01" and two spaces, which
      // belong to the expected text.
      std::snprintf(number, sizeof number, "No.%02d  ", track + 1);
      const std::string title(*TrackTitle(track));
      const std::string expected = number + (state == ColumnOf(ItemState::kOff) ? std::string("？？？") : title);
      // Comparing whole lists asks for exactly one text in the cut, so a missing or a second one
      // fails too.
      EXPECT_EQ(texts, std::vector<std::string>{platform::Sjis(expected)});
    }
  }
}

// The areas of soundmode.txt by id.
std::map<int32_t, Rect> SampleAreas() {
  std::ifstream in(std::string(VORLENT_SOURCE_DIR) + "/demo/areas/soundmode.txt");
  // The function returns a value, so a fatal ASSERT cannot be used; an unopened file leaves the
  // map empty.
  EXPECT_TRUE(in);
  std::map<int32_t, Rect> areas;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    uint32_t group = 0, index = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    fields >> group >> index >> left >> top >> right >> bottom;
    EXPECT_TRUE(fields) << line;
    // The file gives edges, the map sizes: 10 20 110 60 becomes {10, 20, 100, 40}. A later line
    // with the same id replaces the earlier one.
    areas[HitId{group, index}.Value()] = {left, top, right - left, bottom - top};
  }
  return areas;
}

TEST(MusicRoomSheets, HitAreasStandWhereTheRoomDrawsItsItems) {
  std::map<int32_t, Rect> expected;
  for (int32_t r = 0; r < kVisibleRows; ++r) {
    const SheetCut row = RowCut(r, 0);
    expected[Row(r)] = {row.x, row.y, row.width, row.height};
  }
  for (const SheetCut& cut : kItemCuts) expected[cut.item] = {cut.x, cut.y, cut.width, cut.height};
  // The thumb's whole run, and the volume knob's.
  const SheetCut top = ThumbCut(0);
  // From the thumb's top at the first row to its bottom at the last: tops at 100 and 400 with a
  // height of 50 give a run of 350.
  expected[kScrollThumb] = {top.x, top.y, top.width, ThumbCut(kLastFirstRow).y + kThumbHeight - top.y};
  expected[kVolumeKnob] = {kVolumeArea.left, kVolumeArea.top, kVolumeArea.Width(), kVolumeArea.Height()};
  // Map equality works both ways: an area the room does not expect fails as a missing one does.
  EXPECT_EQ(SampleAreas(), expected);
}

TEST(MusicRoomSheets, TheBackgroundKeepsTheRoomsOwnPartsClear) {
  const sheetmaker::Recipe recipe = ReadSheet("music_bg.sheet");
  EXPECT_EQ(recipe.width, 1280);
  EXPECT_EQ(recipe.height, 720);
  std::vector<Rect> drawnOver = {{kRowX, kRowY, kRowWidth, kRowHeight * kVisibleRows},
                                 {kVolumeArea.left, kVolumeArea.top, kVolumeArea.Width(), kVolumeArea.Height()},
                                 {kHelpBox.left, kHelpBox.top, kHelpBox.Width(), kHelpBox.Height()}};
  for (const SheetCut& cut : kItemCuts) drawnOver.push_back({cut.x, cut.y, cut.width, cut.height});
  int32_t words = 0;
  for (const sheetmaker::Item& item : recipe.items) {
    if (!item.states[0].look.text) continue;
    SCOPED_TRACE(item.name);
    ++words;
    for (const Rect& place : drawnOver) EXPECT_FALSE(Overlap(item.rect, place)) << "a word under the room's parts";
  }
  // Without a single word the loop above would pass having compared nothing.
  EXPECT_GT(words, 0) << "the screen is not named";
}

}  // namespace
