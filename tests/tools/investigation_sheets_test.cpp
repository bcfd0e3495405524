// The sample game's evidence sheet (demo/sheets/pursue_p.sheet) and floor-plan sheet
// (demo/sheets/move01_p.sheet) against the rectangles the evidence and room screens cut from them:
// every part drawn inside the one picture it belongs to, each picture naming its object, and the
// floor plan sharing pixels with the room rows only where the screen's layout puts them together.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "platform/text_codec.h"
#include "sample_sheets.h"
#include "sheetmaker/sheet_recipe.h"
#include "support/test_support.h"

namespace {

using sheetmaker::Rect;

// The evidence screen's slot pictures: kind k's state s at (kSlotSide k, kSlotSide s); and the
// pictures the show-evidence command enlarges: item i at (kLargeSide (i mod 3),
// kLargeTop + kLargeSide (i div 3)).
constexpr int32_t kSlotSide = 208;
constexpr int32_t kSlotStates = 3;
constexpr int32_t kLargeSide = 410;
constexpr int32_t kLargeTop = kSlotSide * kSlotStates;
constexpr int32_t kLargePerRow = 3;
constexpr std::array<const char*, 5> kEvidenceNames = {"鍵", "手帳", "懐中時計", "手紙", "写真"};

// The room screen's pictures: room r's row s at (kRoomWidth r, kRoomHeight s); row 1 and 2 light a
// marked room, rows 4 and 5 an unmarked one; and the floor plan's two halves.
constexpr int32_t kRoomWidth = 166;
constexpr int32_t kRoomHeight = 298;
constexpr int32_t kRoomRows = 6;
constexpr int32_t kPressedMarkedRow = 2;
constexpr std::array<const char*, 6> kRoomNames = {"書斎", "居間", "台所", "寝室", "玄関", "庭"};
constexpr const char* kVisitedMark = "済";
constexpr std::array<Rect, 2> kPlanHalves = {Rect{0, 554, 604, 421}, Rect{604, 554, 539, 421}};

std::string Sjis(const char* utf8) { return platform::Utf8ToCp932(utf8).value_or("?"); }

struct Cut {
  Rect rect;
  std::string name;  // the object the picture shows, in Shift-JIS
};

std::vector<Cut> EvidenceCuts() {
  std::vector<Cut> cuts;
  for (int32_t kind = 0; kind < static_cast<int32_t>(kEvidenceNames.size()); ++kind) {
    for (int32_t state = 0; state < kSlotStates; ++state) {
      cuts.push_back({{kSlotSide * kind, kSlotSide * state, kSlotSide, kSlotSide}, Sjis(kEvidenceNames[kind])});
    }
  }
  for (int32_t item = 0; item < static_cast<int32_t>(kEvidenceNames.size()); ++item) {
    const Rect rect{kLargeSide * (item % kLargePerRow), kLargeTop + kLargeSide * (item / kLargePerRow), kLargeSide,
                    kLargeSide};
    cuts.push_back({rect, Sjis(kEvidenceNames[item])});
  }
  return cuts;
}

Rect RoomCut(int32_t room, int32_t row) { return {kRoomWidth * room, kRoomHeight * row, kRoomWidth, kRoomHeight}; }

TEST(InvestigationSheets, EvidencePartsLieInOnePictureAndEachPictureNamesItsPiece) {
  const sheetmaker::Recipe recipe = ReadSheet("pursue_p.sheet");
  const std::vector<Cut> cuts = EvidenceCuts();
  std::vector<std::vector<std::string>> texts(cuts.size());
  for (const sheetmaker::Item& item : recipe.items) {
    for (size_t state = 0; state < item.states.size(); ++state) {
      SCOPED_TRACE(item.name + " " + item.states[state].name);
      const Rect rect = item.StateRect(state);
      const auto holding =
          std::count_if(cuts.begin(), cuts.end(), [&](const Cut& cut) { return Inside(rect, cut.rect); });
      ASSERT_EQ(holding, 1) << "drawn across pictures or outside them";
      const size_t cut =
          std::find_if(cuts.begin(), cuts.end(), [&](const Cut& c) { return Inside(rect, c.rect); }) - cuts.begin();
      if (item.states[state].look.text) texts[cut].push_back(item.states[state].look.text->sjis);
    }
  }
  for (size_t i = 0; i < cuts.size(); ++i) {
    EXPECT_EQ(texts[i], std::vector<std::string>{cuts[i].name}) << "picture " << i;
  }
}

// A piece's slot picture and its large picture are one drawing at two sizes: the same parts, in the
// same colours, at the same places relative to the drawing's bounds.
TEST(InvestigationSheets, EvidenceSlotAndLargePictureDrawThePieceAlike) {
  const sheetmaker::Recipe recipe = ReadSheet("pursue_p.sheet");
  // Parts are named slot_PIECE_PART and large_PIECE_PART; the frame of a picture (its card, well,
  // name and rule) differs between the two sizes by design.
  std::map<std::string, std::map<std::string, std::map<std::string, const sheetmaker::Item*>>> drawings;
  for (const sheetmaker::Item& item : recipe.items) {
    const size_t first = item.name.find('_');
    const size_t second = item.name.find('_', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string part = item.name.substr(second + 1);
    if (part == "well" || part == "name" || part == "rule") continue;
    drawings[item.name.substr(0, first)][item.name.substr(first + 1, second - first - 1)][part] = &item;
  }
  ASSERT_EQ(drawings["slot"].size(), kEvidenceNames.size());
  ASSERT_EQ(drawings["large"].size(), kEvidenceNames.size());
  const auto bounds = [](const std::map<std::string, const sheetmaker::Item*>& parts) {
    int32_t left = std::numeric_limits<int32_t>::max(), top = left;
    int32_t right = std::numeric_limits<int32_t>::min(), bottom = right;
    for (const auto& [name, item] : parts) {
      left = std::min(left, item->rect.x);
      top = std::min(top, item->rect.y);
      right = std::max(right, item->rect.x + item->rect.width);
      bottom = std::max(bottom, item->rect.y + item->rect.height);
    }
    return Rect{left, top, right - left, bottom - top};
  };
  for (const auto& [piece, small] : drawings["slot"]) {
    SCOPED_TRACE(piece);
    const auto& large = drawings["large"][piece];
    ASSERT_EQ(small.size(), large.size());
    const Rect smallBounds = bounds(small), largeBounds = bounds(large);
    for (const auto& [part, item] : small) {
      SCOPED_TRACE(part);
      ASSERT_TRUE(large.count(part));
      const sheetmaker::Item& big = *large.at(part);
      EXPECT_EQ(item->shape, big.shape);
      ASSERT_EQ(item->states[0].look.paint.has_value(), big.states[0].look.paint.has_value());
      if (item->states[0].look.paint) {
        EXPECT_EQ(item->states[0].look.paint->from, big.states[0].look.paint->from);
        EXPECT_EQ(item->states[0].look.paint->to, big.states[0].look.paint->to);
      }
      // Within 3% of the drawing's size: rounding each part to whole pixels at the small size.
      const auto near = [](int32_t a, const Rect& ab, int32_t b, const Rect& bb, bool horizontal) {
        const double fa = static_cast<double>(a) / (horizontal ? ab.width : ab.height);
        const double fb = static_cast<double>(b) / (horizontal ? bb.width : bb.height);
        return std::abs(fa - fb) < 0.03;
      };
      EXPECT_TRUE(near(item->rect.x - smallBounds.x, smallBounds, big.rect.x - largeBounds.x, largeBounds, true));
      EXPECT_TRUE(near(item->rect.y - smallBounds.y, smallBounds, big.rect.y - largeBounds.y, largeBounds, false));
      EXPECT_TRUE(near(item->rect.width, smallBounds, big.rect.width, largeBounds, true));
      EXPECT_TRUE(near(item->rect.height, smallBounds, big.rect.height, largeBounds, false));
    }
  }
}

// A room's parts are drawn in every row, each row inside the room's column; the plan's own parts
// once, inside one of its halves. Each row names its room, and only the rows that light a marked
// room show the mark: a marked room at rest is drawn from row 0, as an unmarked one is.
TEST(InvestigationSheets, RoomPartsLieInTheirRowsAndOnlyMarkedRoomsLitShowTheMark) {
  const sheetmaker::Recipe recipe = ReadSheet("move01_p.sheet");
  std::map<std::pair<int32_t, int32_t>, std::vector<std::string>> texts;  // by (room, row)
  for (const sheetmaker::Item& item : recipe.items) {
    SCOPED_TRACE(item.name);
    if (item.states.size() == 1) {
      EXPECT_TRUE(std::any_of(kPlanHalves.begin(), kPlanHalves.end(), [&](const Rect& half) {
        return Inside(item.rect, half);
      })) << "a part of the plan outside its halves";
      continue;
    }
    ASSERT_EQ(item.states.size(), static_cast<size_t>(kRoomRows));
    const int32_t room = item.rect.x / kRoomWidth;
    ASSERT_LT(room, static_cast<int32_t>(kRoomNames.size()));
    for (int32_t row = 0; row < kRoomRows; ++row) {
      EXPECT_TRUE(Inside(item.StateRect(row), RoomCut(room, row))) << "row " << row;
      if (item.states[row].look.text) texts[{room, row}].push_back(item.states[row].look.text->sjis);
    }
  }
  for (int32_t room = 0; room < static_cast<int32_t>(kRoomNames.size()); ++room) {
    for (int32_t row = 0; row < kRoomRows; ++row) {
      SCOPED_TRACE("room " + std::to_string(room) + " row " + std::to_string(row));
      const std::vector<std::string>& written = texts[{room, row}];
      EXPECT_EQ(std::count(written.begin(), written.end(), Sjis(kRoomNames[room])), 1);
      const bool litMarked = row == 1 || row == 2;
      EXPECT_EQ(std::count(written.begin(), written.end(), Sjis(kVisitedMark)), litMarked ? 1 : 0);
    }
  }
}

// The plan's halves lie over rows 1-3 of the room columns. Rows 1 and 3 (a marked room lit, a room
// not available) and the plan must both look whole, so where they share pixels every part drawn
// there is the plan's plain paper; only row 2 (a marked room pressed) gives way to the plan.
TEST(InvestigationSheets, TheFloorPlanSharesOnlyPaperWithTheRoomRowsItMustNotBreak) {
  const sheetmaker::Recipe recipe = ReadSheet("move01_p.sheet");
  ASSERT_TRUE(recipe.background && !recipe.background->gradient);
  const sheetmaker::Colour paper = recipe.background->from;
  std::vector<Rect> shared;
  for (int32_t room = 0; room < static_cast<int32_t>(kRoomNames.size()); ++room) {
    for (int32_t row = 0; row < kRoomRows; ++row) {
      if (row == kPressedMarkedRow) continue;
      for (const Rect& half : kPlanHalves) {
        const Rect cut = RoomCut(room, row);
        const int32_t left = std::max(cut.x, half.x), top = std::max(cut.y, half.y);
        const int32_t right = std::min(cut.x + cut.width, half.x + half.width);
        const int32_t bottom = std::min(cut.y + cut.height, half.y + half.height);
        if (right > left && bottom > top) shared.push_back({left, top, right - left, bottom - top});
      }
    }
  }
  ASSERT_FALSE(shared.empty()) << "the plan no longer lies over the rooms' rows";
  int32_t checked = 0;
  for (const sheetmaker::Item& item : recipe.items) {
    for (size_t state = 0; state < item.states.size(); ++state) {
      const Rect rect = item.StateRect(state);
      if (std::none_of(shared.begin(), shared.end(), [&](const Rect& r) { return Overlap(rect, r); })) continue;
      SCOPED_TRACE(item.name + " " + item.states[state].name);
      ++checked;
      const sheetmaker::Look& look = item.states[state].look;
      EXPECT_EQ(item.shape, sheetmaker::Shape::Cell);
      EXPECT_EQ(item.radius, 0);
      ASSERT_TRUE(look.paint.has_value());
      EXPECT_FALSE(look.paint->gradient.has_value());
      EXPECT_EQ(look.paint->from, paper);
      EXPECT_FALSE(look.border.has_value());
      EXPECT_FALSE(look.text.has_value());
    }
  }
  EXPECT_GT(checked, 0);
}

}  // namespace
