// The paged actions on a real document with the player's frames. The screen's sheet and the bars
// of the message window's parts picture are cut by region, so a pixel of the base or button layer
// tells which bar or button lies there and in which state; the choices' texts are written into
// the message window's text layer, where their ink can be found.
#include "game/investigation_ex_select.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/normal_select.h"
#include "script/document.h"
#include "script/screen_registry.h"
#include "script/script_flags.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"

namespace {

using Journal = std::vector<std::string>;

// --- The game's pictures and areas ---------------------------------------------------------------

constexpr int32_t kSystemButtons = 8;
constexpr int32_t kStates = 4;
// Sheet regions: the system row's 0-7, the back button, the two bottom bands; the bar of the
// message window's parts picture.
constexpr int32_t kBackItem = 8;
constexpr int32_t kLeftBandItem = 9;
constexpr int32_t kRightBandItem = 10;
constexpr int32_t kBarItem = 11;
// The bands have one state: the others are pushed off the sheet.
constexpr int32_t kOffSheet = 4000;

std::vector<uint8_t> Sheet() {
  std::vector<SheetCut> regions;
  for (int32_t i = 0; i < kSystemButtons; ++i) regions.push_back({i, 0, 0, 52, 38, 80 + 52 * i, 0, 0, 38});
  regions.push_back({kBackItem, 0, 0, 78, 57, 1143, 854, 0, 57});
  regions.push_back({kLeftBandItem, 0, 0, 545, 30, 548, 30, 0, kOffSheet});
  regions.push_back({kRightBandItem, 0, 0, 513, 30, 548, 0, 0, kOffSheet});
  return MakeRegionSheet(regions, kStates, 1221, 1082);
}

constexpr int32_t kBackButton = 0x100;
constexpr int32_t kSystemButton0 = 0xF00;
std::vector<uint8_t> Areas() {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t i = 0; i < kSystemButtons; ++i) areas.push_back({0xF00 + i, 40 + 60 * i, 679, 92 + 60 * i, 717});
  areas.push_back({kBackButton, 1172, 660, 1250, 717});
  return MakeAreaFile(areas);
}

// The message window's parts picture: the bar's three states from y 440, 80 rows each.
constexpr int32_t kBarWidth = 682;
constexpr int32_t kBarHeight = 80;
std::unique_ptr<CSpriteLayer> BarSource() {
  std::unique_ptr<CSpriteLayer> source(CreateSpriteLayer(ILayer::kDib));
  EXPECT_EQ(source->Create(0, 0, kBarWidth, 680, CSprite::kNoPriority), 1);
  for (int32_t state = 0; state < 3; ++state) {
    source->FillRect(0, 440 + kBarHeight * state, kBarWidth, kBarHeight, RegionColour(kBarItem, state), 1);
  }
  return source;
}
uint32_t Bar(int32_t state) { return RegionColour(kBarItem, state); }

// The message window's text layer, as the script names it.
constexpr int32_t kTextLayer = 1;

// The bars stand at x 299 (centred on 1280); the probe column is clear of the centred texts.
constexpr int32_t kBarLeft = 299;
constexpr int32_t kProbeX = kBarLeft + 2;
constexpr int32_t kBottomOfBars = 660;  // the back button's top: the bars lie above it
constexpr platform::Point kAway = {20, 20};
platform::Point OnBar(int32_t top) { return {640, top + 40}; }
platform::Point OnSystemButton(int32_t i) { return {66 + 60 * i, 698}; }
constexpr platform::Point kOnBackButton = {1211, 688};
// The bars' tops: one page alone centred by its choices, the pages of a longer group under the
// previous-page bar's room, the next-page bar under the last choice.
constexpr int32_t kPagedTop = 31;
constexpr int32_t kPagedFirstChoice = 119;
constexpr int32_t kNextOnAFullPage = 471;

// The stores as a game sizes them, the text registers the choices are written with (cells of 24,
// the text layer), and group 3 with choices of the values given, each "あ".
std::string GameScript(const std::vector<int32_t>& values) {
  std::string script = LibraryCall(14, 0, {"1000", "0", "7600", "80"}) + LibraryCall(10, 0, {"24", "24"});
  for (const auto& [value, n] : std::vector<std::pair<int, int>>{
           {24, 30}, {24, 31}, {24, 34}, {24, 35}, {0, 29}, {0, 46}, {0, 47}, {682, 48}, {480, 49}, {kTextLayer, 53}}) {
    script += "stsys " + std::to_string(value) + " " + std::to_string(n) + "\n";
  }
  script += LibraryCall(1, 0, {"3"});
  for (int32_t value : values) script += "item " + std::to_string(value) + " \"あ\"\n";
  return script + "end\n";
}
std::vector<int32_t> Values(int32_t count, int32_t first) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i < count; ++i) values.push_back(first + i);
  return values;
}

// --- The fixture ---------------------------------------------------------------------------------

class ExSelectTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    onPump_ = [this] {
      if (probe_) probe_();
    };
  }
  void TearDown() override {
    onPump_ = nullptr;
    probe_ = nullptr;
    screen_.reset();
    bars_.reset();
    DeleteGameParts();
    ScreenFixture::TearDown();
  }

  // A game whose current selection group holds choices of these values, every one selectable.
  void StartGame(const std::vector<int32_t>& values, bool withAreas = true) {
    screen_.reset();
    DeleteGameParts();
    document_.reset();
    dataMembers_.clear();
    if (withAreas) dataMembers_.push_back({ex_select::kAreaFile, Areas()});
    Start({{"start.mes", GameScript(values)}}, {{investigation_frame::kSheetName, Sheet()}});
    std::unique_ptr<CSpriteLayer> text(CreateSpriteLayer(ILayer::kDib));
    ASSERT_EQ(text->Create(0, 0, 1280, 480, CSprite::kNoPriority), 1);
    document_->RegisterSpriteLayer(kTextLayer, std::move(text));
    RunToEnd();
    document_->GetScriptEngine().SetCurrentSelectGroup(3);
    for (int32_t value : values) Enable(value, 1);
    bars_ = BarSource();
    journal_.clear();
  }
  void Enable(int32_t value, uint8_t byte) {
    document_->GetFlags().raw.at(static_cast<size_t>(CNormalSelect::kEnableBytesStart + value)) = byte;
  }

  // The screen made; 1 when Create made it.
  int32_t MakeScreen(CSpriteLayer* barSource) {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    screen_ = std::make_unique<CExSelect>(context);
    return screen_->Create(barSource);
  }
  // The screen made and run over the frames after its opening.
  CScriptValue Run(const std::vector<InputFrame>& frames) {
    EXPECT_EQ(MakeScreen(bars_.get()), 1);
    Script(Join({Opening(), frames}));
    return screen_->DoModal();
  }

  // The base layer down the probe column, above the buttons.
  std::vector<uint32_t> Column() {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < kBottomOfBars; ++y) pixels.push_back(LayerPixel(screen_->GetBaseLayer(), kProbeX, y));
    return pixels;
  }
  // The column that bars of these tops give, each in state 0.
  static std::vector<uint32_t> ColumnOf(const std::vector<int32_t>& tops) {
    std::vector<uint32_t> pixels(kBottomOfBars, 0);
    for (int32_t top : tops) std::fill_n(pixels.begin() + top, kBarHeight, Bar(0));
    return pixels;
  }
  // The id the screen's hit test gives at a point.
  int32_t HitAt(platform::Point point) {
    screen_->MovePointerTo(point);
    return screen_->HitTestCursor();
  }
  CSpriteLayer* TextLayer() { return document_->FindSpriteLayer(kTextLayer); }
  // The box of the opaque pixels of a band of the text layer: left, top, right, bottom (exclusive),
  // empty when there are none; and the brightest red among them.
  struct Ink {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint32_t brightestRed = 0;
  };
  Ink InkOfBand(int32_t bandTop) {
    Ink ink{1280, 480, 0, 0, 0};
    for (int32_t y = bandTop; y < bandTop + kBarHeight; ++y) {
      for (int32_t x = 0; x < kBarWidth; ++x) {
        const uint32_t pixel = LayerPixel(TextLayer(), x, y);
        if (pixel >> 24 == 0) continue;
        ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1),
               std::max(ink.brightestRed, pixel >> 16 & 0xFF)};
      }
    }
    if (ink.right == 0) return {};
    return ink;
  }

  // Frames enough for the opening: the texts take a pump a step of their code, the fade twelve.
  static std::vector<InputFrame> Opening() { return Rest(kAway, 60); }
  static std::vector<InputFrame> Click(platform::Point at, uint32_t button = CInput::kLeftButton) {
    return {InputFrame::At(at), InputFrame::At(at, {button}), InputFrame::At(at), InputFrame::At(at)};
  }
  // A click on the next-page bar of a full page, and frames enough for the page that follows.
  static std::vector<InputFrame> TurnToNextPage() { return Join({Click(OnBar(kNextOnAFullPage)), Rest(kAway, 40)}); }

  Journal journal_;
  screen_fakes::JournalSound sound_{&journal_};
  std::function<void()> probe_;
  std::unique_ptr<CSpriteLayer> bars_;
  std::unique_ptr<CExSelect> screen_;
};

// --- Layout ------------------------------------------------------------------------------------

TEST_F(ExSelectTest, TheBarsStandByTheNumberOfChoicesAndThePage) {
  struct Case {
    int32_t count;
    int32_t turns;  // clicks on the next-page bar
    std::vector<int32_t> choiceTops;
    std::optional<int32_t> previousTop;
    std::optional<int32_t> nextTop;
  } const cases[] = {
      {0, 0, {}, std::nullopt, std::nullopt},
      {3, 0, {115, 203, 291}, std::nullopt, std::nullopt},  // (720 - 225 - 3 x 88) / 2
      {4, 0, {71, 159, 247, 335}, std::nullopt, std::nullopt},
      {9, 0, {119, 207, 295, 383}, std::nullopt, kNextOnAFullPage},
      {9, 1, {119, 207, 295, 383}, kPagedTop, kNextOnAFullPage},
      {9, 2, {kPagedFirstChoice}, kPagedTop, std::nullopt},
      {5, 1, {kPagedFirstChoice}, kPagedTop, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.count) + " choices, page " + std::to_string(c.turns);
    StartGame(Values(c.count, 10));
    std::vector<InputFrame> frames;
    for (int32_t turn = 0; turn < c.turns; ++turn) frames = Join({frames, TurnToNextPage()});
    frames = Join({frames, Rest(kAway, 4)});
    std::vector<uint32_t> column;
    probe_ = [&] {
      if (FramesLeft() == 1) column = Column();
    };
    Run(frames);
    probe_ = nullptr;
    EXPECT_EQ(screen_->GetPage(), c.turns) << what;

    std::vector<int32_t> tops = c.choiceTops;
    if (c.previousTop) tops.push_back(*c.previousTop);
    if (c.nextTop) tops.push_back(*c.nextTop);
    EXPECT_EQ(column, ColumnOf(tops)) << what;

    // Each bar's area is its own; beside the bars and between them lies nothing.
    std::map<int32_t, int32_t> idOfTop;
    for (size_t r = 0; r < c.choiceTops.size(); ++r) idOfTop[c.choiceTops[r]] = static_cast<int32_t>(r);
    if (c.previousTop) idOfTop[*c.previousTop] = 4;
    if (c.nextTop) idOfTop[*c.nextTop] = 5;
    for (int32_t y = 0; y < kBottomOfBars; y += 3) {
      int32_t expected = -1;
      for (const auto& [top, id] : idOfTop) {
        if (y >= top && y < top + kBarHeight) expected = id;
      }
      EXPECT_EQ(HitAt({kBarLeft, y}), expected) << what << " at y " << y;
      EXPECT_EQ(HitAt({kBarLeft + kBarWidth - 1, y}), expected) << what << " at y " << y;
      EXPECT_EQ(HitAt({kBarLeft - 1, y}), -1) << what << " at y " << y;
      EXPECT_EQ(HitAt({kBarLeft + kBarWidth, y}), -1) << what << " at y " << y;
    }

    // The texts sit centred in their bands of the text layer: "あ" from x 329, 28 below the band's
    // top; the page bars' arrows in the bands from 320 and 400.
    for (size_t r = 0; r < c.choiceTops.size(); ++r) {
      const int32_t band = static_cast<int32_t>(r) * kBarHeight;
      const Ink ink = InkOfBand(band);
      EXPECT_GE(ink.left, 329) << what << " choice " << r;
      EXPECT_LE(ink.right, 329 + 24) << what << " choice " << r;
      EXPECT_GE(ink.top, band + 28) << what << " choice " << r;
      EXPECT_LE(ink.bottom, band + 28 + 24) << what << " choice " << r;
    }
    for (int32_t r = static_cast<int32_t>(c.choiceTops.size()); r < 4; ++r) {
      EXPECT_EQ(InkOfBand(r * kBarHeight).right, 0) << what << " no choice " << r;
    }
    EXPECT_EQ(InkOfBand(320).right != 0, c.previousTop.has_value()) << what << " ▲";
    EXPECT_EQ(InkOfBand(400).right != 0, c.nextTop.has_value()) << what << " ▼";
    EXPECT_TRUE(messages_.empty()) << what << ": " << messages_.front();
  }
}

TEST_F(ExSelectTest, AnEmptyGroupShowsOnlyTheBackButtonAndTheSystemRow) {
  StartGame({});
  std::vector<uint32_t> column;
  uint32_t leftBand = 0, rightBand = 0, back = 0, systemButton = 0;
  probe_ = [&] {
    if (FramesLeft() != 1) return;
    column = Column();
    leftBand = LayerPixel(screen_->GetBaseLayer(), 10, 700);
    rightBand = LayerPixel(screen_->GetBaseLayer(), 1100, 700);
    back = LayerPixel(screen_->GetButtonLayer(), 1200, 690);
    systemButton = LayerPixel(screen_->GetButtonLayer(), 66, 698);
  };
  Run(Rest(kAway, 4));
  EXPECT_EQ(column, ColumnOf({}));
  EXPECT_EQ(leftBand, RegionColour(kLeftBandItem, 0));
  EXPECT_EQ(rightBand, RegionColour(kRightBandItem, 0));
  EXPECT_EQ(back, RegionColour(kBackItem, 0));
  EXPECT_EQ(systemButton, RegionColour(0, 0));
}

// --- Deciding ------------------------------------------------------------------------------------

TEST_F(ExSelectTest, ADecideEndsTheScreenByWhatLiesUnderThePointer) {
  // Three choices valued 20, 21 and 22 at 115, 203 and 291: selectable, grey (byte 0), white but
  // not to be chosen (byte 2).
  struct Case {
    const char* what;
    std::vector<InputFrame> input;
    int32_t result;
    Journal journal;
  } const cases[] = {
      {"a selectable choice", Click(OnBar(115)), 21, {"sound ses_001.wav"}},
      {"a grey choice, then back", Join({Click(OnBar(203)), Click(kOnBackButton)}), 100, {"sound ses_001.wav"}},
      {"a choice with byte 2, then back", Join({Click(OnBar(291)), Click(kOnBackButton)}), 100, {"sound ses_001.wav"}},
      {"the back button", Click(kOnBackButton), 100, {"sound ses_001.wav"}},
      {"a right click", Click(OnBar(115), CInput::kRightButton), 100, {"sound ses_002.wav"}},
      {"escape", KeyPress(kScanEscape), 100, {"sound ses_002.wav"}},
  };
  for (const Case& c : cases) {
    StartGame({20, 21, 22});
    Enable(21, 0);
    Enable(22, 2);
    CScriptFlags& flags = document_->GetFlags();
    flags.systemValues[CScriptFlags::kTextColour] = CScriptValue(0x123456);
    const CScriptValue result = Run(Join({c.input, Rest(kAway, 4)}));
    EXPECT_EQ(result.type, 0) << c.what;
    EXPECT_EQ(result.integer, c.result) << c.what;
    EXPECT_EQ(journal_, c.journal) << c.what;
    EXPECT_EQ(screen_->IsRunning(), 0u) << c.what << ": the screen ended itself";
    // The script writes plain white after the screen, and the bars are gone.
    EXPECT_EQ(flags.systemValues[CScriptFlags::kTextColour].integer, 0xFFFFFF) << c.what;
    EXPECT_EQ(LayerPixel(screen_->GetBaseLayer(), kProbeX, 116), 0u) << c.what;
  }
}

TEST_F(ExSelectTest, AChoiceThatCannotBeChosenIsNeitherLitNorPressed) {
  StartGame({20, 21, 22});
  Enable(21, 0);
  Enable(22, 2);
  const int32_t tops[] = {115, 203, 291};
  std::vector<uint32_t> looks[3];  // the states each bar showed, in order
  probe_ = [&] {
    for (size_t i = 0; i < 3; ++i) {
      const uint32_t pixel = LayerPixel(screen_->GetBaseLayer(), kProbeX, tops[i] + 1);
      if (looks[i].empty() || looks[i].back() != pixel) looks[i].push_back(pixel);
    }
  };
  // Over the grey one, over the one with byte 2, each clicked; then the first chosen.
  EXPECT_EQ(
      Run(Join({Click(OnBar(203)), Rest(OnBar(203), 3), Click(OnBar(291)), Rest(OnBar(291), 3), Click(OnBar(115))}))
          .integer,
      21);
  EXPECT_EQ(looks[1], std::vector<uint32_t>({0, Bar(0)})) << "the grey choice";
  EXPECT_EQ(looks[2], std::vector<uint32_t>({0, Bar(0)})) << "byte 2";
  EXPECT_EQ(looks[0], std::vector<uint32_t>({0, Bar(0), Bar(1), Bar(2)})) << "the selectable choice";
  // Only a byte of 0 makes the text grey.
  EXPECT_EQ(InkOfBand(0).brightestRed, 0xFFu);
  EXPECT_EQ(InkOfBand(80).brightestRed, 0x80u);
  EXPECT_EQ(InkOfBand(160).brightestRed, 0xFFu);
}

// --- Pages -------------------------------------------------------------------------------------

TEST_F(ExSelectTest, ThePageBarsTurnThePageAndTheChoicesFollowIt) {
  // Nine choices valued 30-38: page 0 the first four, page 1 the next four, page 2 the last.
  StartGame(Values(9, 30));
  std::vector<int32_t> pages;
  probe_ = [&] {
    if (pages.empty() || pages.back() != screen_->GetPage()) pages.push_back(screen_->GetPage());
  };
  const CScriptValue result = Run(Join({TurnToNextPage(), TurnToNextPage(), Click(OnBar(kPagedTop)), Rest(kAway, 40),
                                        Click(OnBar(kPagedFirstChoice + 88))}));
  EXPECT_EQ(pages, (std::vector<int32_t>{0, 1, 2, 1}));
  EXPECT_EQ(result.integer, 36) << "the second choice of page 1: value 35 + 1";
  EXPECT_EQ(journal_, Journal(4, "sound ses_001.wav")) << "each page turn sounds as a decide";

  // Five choices: the last page has one, and where a second or a next-page bar would be, nothing.
  StartGame(Values(5, 40));
  journal_.clear();
  EXPECT_EQ(Run(Join({TurnToNextPage(), Click(OnBar(kPagedFirstChoice + 88)), Click(OnBar(kNextOnAFullPage)),
                      Click(OnBar(kPagedFirstChoice))}))
                .integer,
            45);
  EXPECT_EQ(journal_, Journal(2, "sound ses_001.wav"));

  // A pointer left on the next-page bar finds the new page's one under it, lit.
  StartGame(Values(9, 30));
  uint32_t nextBar = 0;
  probe_ = [&] {
    if (FramesLeft() == 1) nextBar = LayerPixel(screen_->GetBaseLayer(), kProbeX, kNextOnAFullPage + 1);
  };
  Run(Join({Click(OnBar(kNextOnAFullPage)), Rest(OnBar(kNextOnAFullPage), 40)}));
  EXPECT_EQ(screen_->GetPage(), 1);
  EXPECT_EQ(nextBar, Bar(1));
}

// --- Pointer, tool-tip and arrows ---------------------------------------------------------------

TEST_F(ExSelectTest, OnlyTheBackButtonOfItsOwnHasAToolTip) {
  StartGame({20});
  // The opaque pixels of the tool-tip line beside the system row, by the id under the pointer.
  std::map<int32_t, int32_t> inkBy;
  probe_ = [&] {
    int32_t ink = 0;
    for (int32_t y = 695; y < 713; ++y) {
      for (int32_t x = 716; x < 1094; x += 2) ink += LayerPixel(screen_->GetButtonLayer(), x, y) >> 24 != 0;
    }
    inkBy[screen_->CurrentId()] = ink;
  };
  Run(Join({Rest(OnBar(247), 4), Rest(kOnBackButton, 4), Rest(OnBar(247), 4), Rest(OnSystemButton(0), 4)}));
  EXPECT_EQ(inkBy[0], 0);
  EXPECT_GT(inkBy[kBackButton], 20);
  EXPECT_GT(inkBy[kSystemButton0], 20);
}

TEST_F(ExSelectTest, ArrowsWalkTheBarsThePageBarsAndTheSystemRow) {
  struct Case {
    int32_t count;
    int32_t turns;
    platform::Point from;
    uint32_t key;
    int32_t to;
  } const cases[] = {
      {9, 0, kAway, kScanDown, 0},  // nothing under the pointer: the first choice
      {9, 0, OnBar(119), kScanUp, 0},
      {9, 0, OnBar(207), kScanUp, 0},
      {9, 0, OnBar(119), kScanDown, 1},
      {9, 0, OnBar(383), kScanDown, 5},
      {9, 0, OnBar(kNextOnAFullPage), kScanUp, 3},
      {9, 0, OnBar(kNextOnAFullPage), kScanDown, kSystemButton0},
      {9, 0, OnSystemButton(3), kScanUp, 5},
      {9, 0, OnSystemButton(3), kScanDown, kSystemButton0 + 3},
      {9, 0, OnBar(207), kScanLeft, 1},
      {9, 0, OnBar(207), kScanRight, 1},
      {9, 1, OnBar(kPagedTop), kScanUp, 4},
      {9, 1, OnBar(kPagedTop), kScanDown, 0},
      {9, 1, OnBar(119), kScanUp, 4},
      {9, 2, OnBar(119), kScanDown, kSystemButton0},
      {9, 2, OnSystemButton(0), kScanUp, 0},
      {5, 1, OnBar(119), kScanDown, kSystemButton0},
      {3, 0, OnBar(291), kScanDown, kSystemButton0},
      {3, 0, OnSystemButton(5), kScanUp, 2},
      {0, 0, OnSystemButton(5), kScanUp, kSystemButton0 + 5},
      {0, 0, kOnBackButton, kScanLeft, kSystemButton0 + 7},
      {0, 0, OnSystemButton(7), kScanRight, kBackButton},
      {0, 0, kOnBackButton, kScanUp, kBackButton},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.count) + " choices, page " + std::to_string(c.turns) + ", from " +
                             std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " key " +
                             std::to_string(c.key);
    StartGame(Values(c.count, 10));
    std::vector<InputFrame> frames;
    for (int32_t turn = 0; turn < c.turns; ++turn) frames = Join({frames, TurnToNextPage()});
    frames = Join({frames, Rest(c.from, 2), KeyPress(c.key), {InputFrame()}});
    Run(frames);
    EXPECT_EQ(screen_->GetPage(), c.turns) << what;
    EXPECT_EQ(screen_->CurrentId(), c.to) << what;
  }
}

// --- Parts ---------------------------------------------------------------------------------------

TEST_F(ExSelectTest, CreateFailsWithoutItsAreasOrItsBars) {
  StartGame({20}, false);
  EXPECT_EQ(MakeScreen(bars_.get()), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0].rfind("行動選択モードの作成に失敗しました。", 0), 0u) << messages_[0];
  EXPECT_NE(messages_[0].find(ex_select::kAreaFile), std::string::npos) << "the member missing is named";

  StartGame({20});
  EXPECT_EQ(MakeScreen(nullptr), 0);
  EXPECT_EQ(messages_, std::vector<std::string>{"行動選択モードの作成に失敗しました。"});
}

}  // namespace
