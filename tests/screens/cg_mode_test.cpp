// The CG gallery on a sheet of flat, distinct pieces: which cells show a thumbnail, a locked look
// or a counter, the completion, paging, unlock-all, its results and the script's selection.
#include "screens/extras/cg_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "script/cg_table.h"
#include "script/document.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/flat_picture.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"

namespace {

using namespace cg_mode;
using F = InputFrame;

// The sheet's pieces, each one flat colour.
constexpr uint32_t kFrame = 0xFF101010;
constexpr uint32_t kHover = 0xFF202020;
constexpr uint32_t kPressed = 0xFF303030;
constexpr uint32_t kLocked = 0xFF404040;
constexpr uint32_t kSlash = 0xFF505050;
constexpr uint32_t kPercentSign = 0xFF606060;
constexpr uint32_t kHelpBarColour = 0xFF707070;
constexpr uint32_t kBackground = 0xFF0A0B0C;
// The digit goes into the green byte and the other bytes name the strip, so a failed comparison
// tells both: LargeDigit(4) is 0xFF200430, while SmallDigit(4) is 0xFF300440.
constexpr uint32_t LargeDigit(uint32_t d) { return 0xFF200030u | d << 8; }
constexpr uint32_t SmallDigit(uint32_t d) { return 0xFF300040u | d << 8; }
constexpr uint32_t PercentDigit(uint32_t d) { return 0xFF500050u | d << 8; }
// Red tells the cut and green the state, so cut 2 in state 3 is 0xFF508C11. Red grows by 8 from
// 0x40 and would wrap to 0 at cut 24, so the colours stay distinct for up to 24 cuts.
constexpr uint32_t ItemColour(size_t cut, int32_t state) {
  return 0xFF000011u | static_cast<uint32_t>(0x40 + cut * 8) << 16 | static_cast<uint32_t>(state * 40 + 20) << 8;
}
// The page pictures and a position's own thumbnails.
constexpr uint32_t PageThumbnail(int32_t page) { return 0xFF8000A0u | static_cast<uint32_t>(page) << 8; }
// Unlike a page picture, which is one colour throughout, this differs from variant to variant, so
// a test can tell which variant a cell was given.
constexpr uint32_t VariantThumbnail(int32_t v) { return 0xFF9000B0u | static_cast<uint32_t>(v) << 8; }

constexpr int32_t kSheetWidth = 1280;
constexpr int32_t kSheetHeight = 920;

// Paints the pieces at the places the gallery cuts them from, taking the cell pieces and the items
// from the gallery's own constants and the digit strips from literal coordinates. What is not
// filled stays 0, fully transparent.
ArchiveMember PartsSheet() {
  std::vector<uint32_t> pixels(size_t{kSheetWidth} * kSheetHeight, 0);
  // Nothing is clipped here: a rectangle that runs past the right edge would spill into the next
  // row, and one past the bottom would write beyond the vector. Where two fills overlap, the later
  // one wins.
  const auto fill = [&pixels](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    for (int32_t row = y; row < y + h; ++row) {
      std::fill_n(pixels.begin() + row * kSheetWidth + x, w, colour);
    }
  };
  fill(cg_sheet::kCellFrame.x, cg_sheet::kCellFrame.y, 234, 134, kFrame);
  fill(cg_sheet::kCursorHover.x, cg_sheet::kCursorHover.y, 234, 134, kHover);
  fill(cg_sheet::kCursorPressed.x, cg_sheet::kCursorPressed.y, 234, 134, kPressed);
  fill(cg_sheet::kLockedCell.x, cg_sheet::kLockedCell.y, 234, 134, kLocked);
  for (size_t i = 0; i < std::size(kItemCuts); ++i) {
    const SheetCut& cut = kItemCuts[i];
    // The four states of an item lie stepX and stepY apart, starting at the cut's sheet position,
    // and CutIndex gives back the same index that colours them here.
    for (int32_t s = 0; s < 4; ++s) {
      fill(cut.sheetX + cut.stepX * s, cut.sheetY + cut.stepY * s, cut.width, cut.height, ItemColour(i, s));
    }
  }
  // Large digits are 17 wide, so digit 4 starts at x 68 and the ten of them end at 170, where the
  // slash stands. The small digits follow it from 187, 14 apart. The percent digits are 43 wide
  // and end at 430, where the percent sign stands.
  for (uint32_t d = 0; d < 10; ++d) {
    fill(17 * static_cast<int32_t>(d), 734, 17, 26, LargeDigit(d));
    fill(187 + 14 * static_cast<int32_t>(d), 734, 14, 20, SmallDigit(d));
    fill(43 * static_cast<int32_t>(d), 686, 43, 48, PercentDigit(d));
  }
  fill(170, 734, 17, 26, kSlash);
  fill(430, 686, 43, 48, kPercentSign);
  fill(0, 656, 513, 30, kHelpBarColour);
  return PictureMember(cg_sheet::kPartsSheetName, kSheetWidth, kSheetHeight, pixels, {0, 0, kSheetWidth, kSheetHeight});
}

// A position's thumbnails, four to a row, each cell its own colour: as wide as its variants need.
ArchiveMember PositionThumbnails(const std::string& name, int32_t variants) {
  // Rounds up to whole rows: 13 variants make 4 rows and a picture 912 by 512, while 2 variants
  // make one row 456 wide.
  const int32_t rows = (variants + 3) / 4;
  const int32_t width = 228 * std::min(variants, 4);
  const int32_t height = 128 * rows;
  std::vector<uint32_t> pixels(size_t(width) * height);
  for (int32_t y = 0; y < height; ++y) {
    // The colour number comes from the cell's row and column, so y 130 and x 230 give 1 * 4 + 1 =
    // 5. In a last row that is not full, the spare cells are coloured on as if further variants
    // followed.
    for (int32_t x = 0; x < width; ++x) pixels[size_t(y) * width + x] = VariantThumbnail(y / 128 * 4 + x / 228);
  }
  return PictureMember(name, width, height, pixels, {0, 0, width, height});
}

// Builds the rows of the clickable areas, each an id followed by left, top, right and bottom. They
// come from the same CellPlace and kItemCuts that Middle uses, so a scripted click lands inside
// the area it is meant for.
std::vector<std::vector<int32_t>> Areas() {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t k = 0; k < 12; ++k) {
    const platform::Point at = CellPlace(k);
    areas.push_back({Cell(k), at.x, at.y, at.x + 234, at.y + 134});
  }
  for (const SheetCut& cut : kItemCuts)
    areas.push_back({cut.item, cut.x, cut.y, cut.x + cut.width, cut.y + cut.height});
  return areas;
}

// Gives the point to click for an item. A cell is 234 by 134, hence the offsets 117 and 67.
// Another id must have an entry in kItemCuts, as the cut found is used without a check.
platform::Point Middle(int32_t id) {
  if (HitId::Of(id).group == kCellGroup) {
    const platform::Point at = CellPlace(static_cast<int32_t>(HitId::Of(id).index));
    return {at.x + 117, at.y + 67};
  }
  const SheetCut* cut = FindSheetCut(kItemCuts, id);
  return {cut->x + cut->width / 2, cut->y + cut->height / 2};
}

// Subtracting the table's start turns the found entry into its index, the number PartsSheet passed
// to ItemColour. The id must be in kItemCuts.
size_t CutIndex(int32_t id) { return static_cast<size_t>(FindSheetCut(kItemCuts, id) - kItemCuts); }

// Sets up a document with the flat pictures and runs a real gallery on scripted frames. The
// gallery outlives Run, so a test can read the pixels of its page sprite and of the background
// layer after the modal loop has ended.
class CGModeTest : public ScreenFixture {
 protected:
  // The area file must be in dataMembers_ before Start, and the layers and flags can be set only
  // after it, because they belong to the document that Start makes.
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_ = {{kAreaName, MakeAreaFile(Areas())}};
    std::vector<ArchiveMember> pictures = {PartsSheet(), PositionThumbnails("cg_hg010000_00.akb", 2),
                                           PositionThumbnails("cg_hg010100_00.akb", 4),
                                           PositionThumbnails("cg_hg010200_00.akb", 13)};
    // One page picture holds a grid of four by three thumbnails of 228 by 128, which gives 912 by
    // 384.
    for (int32_t page = 0; page < kPages; ++page) {
      pictures.push_back(FlatPicture(kPageThumbnails[page], 912, 384, PageThumbnail(page)));
    }
    Start({{"start.mes", "end\n"}}, pictures);
    CScriptFlags& flags = document_->GetFlags();
    // Long enough for the flags the tests index directly, 3003 and 3004, and zeroed so that no CG
    // counts as seen at the start.
    flags.byteFlags.assign(3400, 0);
    flags.values.resize(100);
    // Background reads layer 0, so its fill is what shows where the gallery draws nothing. Layer 5
    // is 61 pixels wider than the fill, and those columns keep what Create left in them.
    for (int32_t number : {0, 1, 5}) {
      std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
      ASSERT_TRUE(layer->Create(0, 0, number == 5 ? 1341 : 1280, 720, CSprite::kNoPriority));
      layer->FillRect(0, 0, 1280, 720, kBackground, 1);
      document_->RegisterSpriteLayer(number, std::move(layer));
    }
    // The current mode is not kept in this fixture's members, so TearDown has to put it back to
    // kNoMode or it would reach the next test.
    extras_mode::SetCurrent(omake_parts::kCGGallery);
    // The gallery's fades play on the fixture's clock.
    if (CFadeSprite* fade = document_->GetEffectSprite()) fade->SetTaskList(&tasks_);
  }
  // The pump callback goes first because it may hold references to locals of a finished test. The
  // gallery goes before the base class takes down the surroundings it was built on.
  void TearDown() override {
    onPump_ = nullptr;
    gallery_.reset();
    ClearScreenRegistry();
    extras_mode::SetCurrent(omake_parts::kNoMode);
    ScreenFixture::TearDown();
  }

  CScriptFlags& Flags() { return document_->GetFlags(); }
  // The numbers run through the whole CG list, not within a position: position 0 has 0 and 1,
  // position 1 has 2, position 2 has 3 to 6 and position 3 has 7 to 19.
  void See(std::initializer_list<uint32_t> numbers) {
    for (uint32_t n : numbers) cg_table::SetSeen(Flags(), n);
  }

  // Runs a gallery on the frames given, after its opening (the fade-in from the cover an earlier
  // run left), and gives its result.
  int32_t Run(std::vector<F> frames) {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    // On a repeated call the new gallery is built before the assignment destroys the old one, so
    // for a moment both exist.
    gallery_ = std::make_unique<CCGMode>(context);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(gallery_->CreateParts(), 1);
    // The opening takes up these thirty frames with the pointer resting in the corner, so the
    // frames of the test start on a gallery that is ready for input.
    std::vector<F> all(30, F::At({5, 5}));
    all.insert(all.end(), frames.begin(), frames.end());
    Script(all);
    return gallery_->DoModal().integer;
  }
  // Two frames of pointing come before the press, so the item is already under the pointer when
  // the button goes down, and two frames after it let the release be handled.
  static std::vector<F> Click(int32_t id) {
    const platform::Point at = Middle(id);
    return {F::At(at), F::At(at), F::At(at, {CInput::kLeftButton}), F::At(at), F::At(at)};
  }
  static std::vector<F> Escape() { return ScreenFixture::KeyPress(kScanEscape); }

  // Needs a gallery, so call Run first. The coordinates are those CellPlace gives.
  uint32_t Page(int32_t x, int32_t y) { return LayerPixel(gallery_->GetPageSprite(), x, y); }
  uint32_t Background(int32_t x, int32_t y) { return LayerPixel(document_->FindSpriteLayer(0), x, y); }

  // The order matters: sound_ takes the address of journal_, and members are destroyed from the
  // last to the first, so the gallery goes before the sound and the sound before the journal.
  std::vector<std::string> journal_;
  screen_fakes::JournalSound sound_{&journal_};
  std::unique_ptr<CCGMode> gallery_;
};

TEST_F(CGModeTest, SeenPositionsShowTheirFirstSeenThumbnailAndCountersTheOthersALock) {
  // Position 0: its first variant of two; position 1: nothing; position 3: four of its thirteen,
  // the first of them its second variant.
  See({0, 8, 9, 10, 11});
  EXPECT_EQ(Run(Escape()), -1);
  const platform::Point cell0 = CellPlace(0);
  // The frame is 234 by 134 and the thumbnail 228 by 128, which leaves a border of 3 pixels. The
  // corner therefore shows the frame, and a point 10 pixels in shows the thumbnail.
  EXPECT_EQ(Page(cell0.x, cell0.y), kFrame);
  EXPECT_EQ(Page(cell0.x + 10, cell0.y + 10), PageThumbnail(0)) << "a first variant comes from the page's picture";
  EXPECT_EQ(Page(CellPlace(1).x + 10, CellPlace(1).y + 10), kLocked);
  EXPECT_EQ(Page(CellPlace(2).x + 10, CellPlace(2).y + 10), kLocked);
  const platform::Point cell3 = CellPlace(3);
  EXPECT_EQ(Page(cell3.x + 10, cell3.y + 10), VariantThumbnail(1)) << "another from the position's own picture";
  // "4/13": the seen count right-aligned on the slash, the count after it.
  const struct {
    platform::Point at;
    uint32_t colour;
  } counter[] = {
      {{cell3.x + 158, cell3.y + 95}, LargeDigit(4)},
      {{cell3.x + 141, cell3.y + 95}, VariantThumbnail(1)},
      {{cell3.x + 173, cell3.y + 99}, kSlash},
      {{cell3.x + 184, cell3.y + 107}, SmallDigit(1)},
      {{cell3.x + 198, cell3.y + 107}, SmallDigit(3)},
      {{cell0.x + 158, cell0.y + 95}, LargeDigit(1)},
      {{cell0.x + 184, cell0.y + 107}, SmallDigit(2)},
      {{cell0.x + 198, cell0.y + 107}, PageThumbnail(0)},
      {{CellPlace(1).x + 184, CellPlace(1).y + 107}, kLocked},
  };
  // One pixel in from the corner of a digit's place is enough, as the digits are flat. The places
  // lie 17 apart for large digits (141, 158) and 14 apart for small ones (184, 198), and an unused
  // place must show what lies beneath.
  for (const auto& [at, colour] : counter) {
    EXPECT_EQ(Page(at.x + 1, at.y + 1), colour) << at.x << ", " << at.y;
  }
  // Five of 261 seen: 1%, the sign after it, on the background over its help bar.
  EXPECT_EQ(Background(1126 + 1, 97 + 1), PercentDigit(1));
  // The places are 43 apart: the sign at 1169 follows the units at 1126, and the tens at 1083 stay
  // empty. 5 * 100 / 261 is about 1.9, so the 1 also shows that the percentage is cut off, not
  // rounded.
  EXPECT_EQ(Background(1169 + 1, 97 + 1), kPercentSign);
  EXPECT_EQ(Background(1083 + 1, 97 + 1), kBackground);
  EXPECT_EQ(Background(664 + 1, 690 + 1), kHelpBarColour);
}

// Second variants are used because a first variant would come from the page's picture and the
// position's own picture would not be needed. Number 1 is in position 0 and number 4 in position
// 2, whose numbers start at 3.
TEST_F(CGModeTest, PositionPicturesOfEverySizeAreEachLoadedWhole) {
  // The second variants of positions 0 (a picture two cells wide) and 2 (four cells wide), the
  // narrower loaded first.
  See({1, 4});
  EXPECT_EQ(Run(Escape()), -1);
  for (int32_t k : {0, 2}) {
    EXPECT_EQ(Page(CellPlace(k).x + 10, CellPlace(k).y + 10), VariantThumbnail(1)) << "cell " << k;
  }
}

TEST_F(CGModeTest, PagesTurnByArrowsTabsAndWheelWithinTheThree) {
  See({0});
  std::vector<int32_t> pages;
  std::vector<uint32_t> lastCells;
  // Looks at the page at each pump and notes it when it changes, with a pixel of cell 8 as drawn
  // at that moment. Before the gallery exists or has a page there is nothing to read.
  onPump_ = [&] {
    if (!gallery_ || gallery_->GetPage() < 0) return;
    if (pages.empty() || pages.back() != gallery_->GetPage()) {
      pages.push_back(gallery_->GetPage());
      const platform::Point cell8 = CellPlace(8);
      lastCells.push_back(Page(cell8.x + 10, cell8.y + 10));
    }
  };
  // Three of these inputs must do nothing: the previous arrow on page 0, the next arrow on page 2
  // and the last wheel turn, back on page 0. They leave no entry in pages, so the expected list is
  // just 0, 1, 2, 0.
  std::vector<F> frames = Join({Click(kPreviousPage),
                                Click(kNextPage),
                                {F(std::vector<uint32_t>{}, -1), F(std::vector<uint32_t>{})},
                                Click(kNextPage),
                                Click(PageTab(0)),
                                {F(std::vector<uint32_t>{}, 1), F(std::vector<uint32_t>{})},
                                Escape()});
  EXPECT_EQ(Run(frames), -1);
  EXPECT_EQ(pages, (std::vector<int32_t>{0, 1, 2, 0}));
  // Fatal, because the lines after it index into the vector.
  ASSERT_EQ(lastCells.size(), 4u);
  EXPECT_EQ(lastCells[0], kLocked);
  EXPECT_EQ(lastCells[2], 0u) << "page 2 has eight positions";
  // On page 0 there is no page before: its arrow shows unavailable.
  EXPECT_EQ(Page(551 + 2, 586 + 2), ItemColour(CutIndex(kPreviousPage), 3));
  // The tab of the page shown has a look of its own, in place of the ordinary states.
  EXPECT_EQ(Page(619 + 2, 586 + 2), ItemColour(CutIndex(PageTab(0)), kCurrentTabState));
}

TEST_F(CGModeTest, UnlockAllAsksFirstAndOnYesMarksEveryCG) {
  // The refusal runs first because both runs share one set of flags: after a yes everything would
  // already be seen, and a no could not be told from it. The answer 0 means yes.
  for (const int32_t answer : {1, 0}) {
    SCOPED_TRACE(answer == 0 ? "yes" : "no");
    screen_fakes::RegisterJournalConfirm(&journal_, answer);
    EXPECT_EQ(Run(Join({Click(kUnlockAll), Escape()})), -1);
    const bool yes = answer == 0;
    // The first, a middle and the last of the 261 numbers stand for the whole list.
    for (uint32_t n : {0u, 130u, 260u}) EXPECT_EQ(cg_table::IsSeen(Flags(), n), yes) << n;
    // The units digit is 0 either way, for 0% and for 100%. The hundreds place, two digits of 43
    // to the left at 1040, is what tells them apart.
    EXPECT_EQ(Background(1126 + 1, 98), PercentDigit(0));
    EXPECT_EQ(Background(1040 + 1, 98), yes ? PercentDigit(1) : kBackground);
    EXPECT_EQ(Page(CellPlace(5).x + 10, CellPlace(5).y + 10), yes ? PageThumbnail(0) : kLocked);
  }
}

TEST_F(CGModeTest, ResultsLeaveTheExtrasOrHandOverToAnOpenSection) {
  struct Case {
    const char* what;
    std::vector<int32_t> openFlags;
    std::vector<F> frames;
    int32_t result;
    std::vector<std::string> journal;
  };
  const std::string decide = "sound ses_001.wav";
  const std::string cancel = "sound ses_002.wav";
  const Case cases[] = {
      {"return", {}, Click(kReturn), -1, {decide}},
      {"cancel", {}, Escape(), -1, {cancel}},
      {"a closed section's tab does nothing", {}, Join({Click(kSceneReplayTab), Escape()}), -1, {cancel}},
      {"the scene replay, open", {3003}, Click(kSceneReplayTab), 257, {decide}},
      {"the music room, open", {3004}, Click(kMusicRoomTab), 258, {decide}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share the document and the journal, so sounds and open sections of an earlier case
    // are wiped before the next one.
    journal_.clear();
    std::fill(Flags().byteFlags.begin(), Flags().byteFlags.end(), 0);
    for (int32_t flag : c.openFlags) Flags().byteFlags[static_cast<size_t>(flag)] = 1;
    // A value other than 0, so that the 0 expected after a handover can only come from the
    // gallery.
    Flags().systemValues[17] = CScriptValue(5);
    EXPECT_EQ(Run(c.frames), c.result);
    EXPECT_EQ(journal_, c.journal);
    // A handover gives 256 plus a section number: 257 leaves 1 in system value 19 and 258 leaves
    // 2. For -1 there is no section to check.
    if (c.result > 256) {
      EXPECT_EQ(Flags().systemValues[19].integer, c.result - 256);
      EXPECT_EQ(Flags().systemValues[17].integer, 0);
    }
  }
}

TEST_F(CGModeTest, TheScriptsSelectionOpensTheViewerOnItsPositionAndPage) {
  See({187});  // position 14: page 1, cell 2
  // Value 16 asks the gallery to open on the selection in value 18. It must read 0 afterwards, or
  // the request would still stand for a later run.
  Flags().systemValues[16] = CScriptValue(1);
  Flags().systemValues[18] = CScriptValue(16 + 2);  // page 1 of 16 items, cell 2
  // The viewer takes the first cancel (back to the gallery, which stays on the page), the
  // gallery the second.
  const std::vector<F> frames = Join({ScreenFixture::ClickAt({5, 5}, CInput::kRightButton), Escape()});
  EXPECT_EQ(Run(frames), -1);
  EXPECT_EQ(Flags().systemValues[16].integer, 0);
  EXPECT_EQ(gallery_->GetPage(), 1);
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "sound ses_002.wav"), 1) << "one cancel ended the gallery";
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "sound ses_001.wav"), 0) << "the script's choice is silent";
}

TEST_F(CGModeTest, WithoutItsSheetTheGalleryIsNotMadeAndSaysWhy) {
  // The document from SetUp holds the sheet, so it is replaced by one started without pictures.
  // CreateParts must then give 0 and leave one message that names the file.
  document_.reset();
  Start({{"start.mes", "end\n"}});
  CCGMode gallery(MakeScreenContext());
  EXPECT_EQ(gallery.CreateParts(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("CGmode_p.akb"), std::string::npos) << messages_[0];
}

TEST(CGModeArrows, KeysLeadAlongTheGridAndAroundIt) {
  // Tells which of the page's twelve cells hold a position. The table uses a full page and one
  // with eight, like the last page, whose bottom row is empty.
  std::array<bool, 12> full{};
  full.fill(true);
  std::array<bool, 12> eight{};
  std::fill_n(eight.begin(), 8, true);
  struct Case {
    std::optional<int32_t> from;
    Arrow arrow;
    // A reference, so the two arrays above must outlive the table.
    const std::array<bool, 12>& present;
    // No value means that the arrow leads nowhere and the pointer stays.
    std::optional<int32_t> to;
  };
  const Case cases[] = {
      {std::nullopt, Arrow::kLeft, full, Cell(0)},
      {Cell(2), Arrow::kUp, full, kUnlockAll},
      {Cell(6), Arrow::kUp, full, Cell(2)},
      {Cell(4), Arrow::kDown, full, Cell(8)},
      {Cell(4), Arrow::kDown, eight, std::nullopt},
      {Cell(8), Arrow::kDown, full, kPreviousPage},
      {Cell(9), Arrow::kDown, full, PageTab(0)},
      {Cell(10), Arrow::kDown, full, PageTab(2)},
      {Cell(11), Arrow::kDown, full, kReturn},
      {Cell(4), Arrow::kLeft, full, kSceneReplayTab},
      {Cell(5), Arrow::kLeft, full, Cell(4)},
      {Cell(3), Arrow::kRight, full, std::nullopt},
      {Cell(7), Arrow::kRight, eight, std::nullopt},
      {Cell(6), Arrow::kRight, eight, Cell(7)},
      {kPreviousPage, Arrow::kLeft, full, kMusicRoomTab},
      {kNextPage, Arrow::kRight, full, kReturn},
      {PageTab(2), Arrow::kRight, full, kNextPage},
      {PageTab(1), Arrow::kUp, full, Cell(10)},
      {kReturn, Arrow::kRight, full, std::nullopt},
      {kUnlockAll, Arrow::kLeft, full, Cell(3)},
      {kSceneReplayTab, Arrow::kDown, full, kMusicRoomTab},
      {kMusicRoomTab, Arrow::kUp, full, kSceneReplayTab},
      {kMusicRoomTab, Arrow::kRight, full, Cell(0)},
  };
  // The grid is four wide, so up and down change a cell's index by 4. From the bottom row, each
  // column leads to its own item of the bar: 8 to the previous arrow, 9 and 10 to page tabs, 11 to
  // the return button.
  for (const Case& c : cases) {
    EXPECT_EQ(ArrowTarget(c.arrow, c.from, c.present), c.to)
        << (c.from ? *c.from : -1) << " arrow " << static_cast<int>(c.arrow);
  }
}

TEST(CGModeHelp, EachItemSaysWhatItDoes) {
  // The cells count from 1 as a player counts the pictures, which carry no number of their own.
  EXPECT_EQ(HelpText(Cell(0), 0), "CG01を表示します");
  // Twelve cells to a page: cell 3 on page 1 is 1 * 12 + 3 + 1 = 16.
  EXPECT_EQ(HelpText(Cell(3), 1), "CG16を表示します");
  EXPECT_EQ(HelpText(PageTab(2), 0), "3ページを開きます");
  EXPECT_EQ(HelpText(kMusicRoomTab, 0), "音楽鑑賞モードに移動します");
  EXPECT_EQ(HelpText(kUnlockAll, 0), "未解放のCGも全て解放状態にします");
}

}  // namespace
