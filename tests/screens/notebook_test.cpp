// The investigation notebook on sheets whose every piece is one flat colour, page pictures whose
// every row has a colour of its own (so a pixel tells which row of the picture lies there), the
// sample game's hit areas, fake voices that play for a while on the fixture's clock and the
// journal's confirmation box: the flag base, the list's pieces, the page stages, scrolling, the
// recorded voices, unlock-all, entry 30's rule, the results and the arrow keys.
#include "screens/system/notebook.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "screens/system/notebook_arrows.h"
#include "screens/system/notebook_layout.h"
#include "screens/system/notebook_stages.h"
#include "screens/system/system_frame.h"
#include "script/screen_registry.h"
#include "script/script_flags.h"
#include "support/flat_picture.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"
#include "support/system_frame_view.h"

namespace {

using namespace notebook;
using F = InputFrame;

constexpr uint32_t kBackground = 0xFF0A0B0C;
constexpr uint32_t kLastBackground = 0xFF0C0B0A;
constexpr uint32_t kMark = 0xFFE01020;
constexpr uint32_t kHelpPiece = 0xFF707070;
// The state sits in the green byte alone, so a test that masks with 0xFFFF00FF recognises the
// thumb whatever state it was drawn in.
constexpr uint32_t Thumb(int32_t state) { return 0xFF3000A0u | static_cast<uint32_t>(state) << 8; }
// The cut goes into the red byte and the state into the green: cut 2 in state 3 gives red 0x50 and
// green 140. Red fits its byte for cuts 0 to 23; cut 24 would carry into alpha, lose the carry
// there and read as red 0.
constexpr uint32_t ButtonColour(size_t cut, int32_t state) {
  return 0xFF000011u | static_cast<uint32_t>(0x40 + cut * 8) << 16 | static_cast<uint32_t>(state * 40 + 20) << 8;
}
// The list sheet: each 302 x 30 piece its column and row.
constexpr uint32_t ListPieceColour(int32_t x, int32_t y) {
  // A pixel of the piece in column 1, row 4 gives 0xFF010401, so the expected colour can be worked
  // out from any point inside the piece, its top left corner included.
  return 0xFF000001u | static_cast<uint32_t>(x / kRowWidth) << 16 | static_cast<uint32_t>(y / kRowHeight) << 8;
}
// A page picture's row y.
constexpr uint32_t PageRow(int32_t y) { return 0xFF000000u | static_cast<uint32_t>(y + 1); }
constexpr uint32_t kVoiceMs = 200;

// The sheet must be large enough for every piece painted below. PartsSheet's fill checks no
// bounds: a piece too far right would wrap into the next pixel row, and one too far down would
// write past the vector.
constexpr int32_t kPartsWidth = 880;
constexpr int32_t kPartsHeight = 560;

// Builds the parts sheet from the notebook's own layout tables, so a piece moved in the layout
// moves here too. Pixels outside the pieces stay 0, fully transparent, which is why the tests can
// take alpha 0 on a work layer to mean that nothing was drawn there.
ArchiveMember PartsSheet() {
  std::vector<uint32_t> pixels(size_t{kPartsWidth} * kPartsHeight, 0);
  const auto fill = [&pixels](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    for (int32_t row = y; row < y + h; ++row) std::fill_n(pixels.begin() + row * kPartsWidth + x, w, colour);
  };
  for (size_t i = 0; i < std::size(kButtonCuts); ++i) {
    const SheetCut& cut = kButtonCuts[i];
    // Each button has four state pictures, placed stepX and stepY apart from the first. The loop
    // index becomes the state in the colour, and the tests compare it with ColumnOf(state).
    for (int32_t s = 0; s < 4; ++s) {
      fill(cut.sheetX + cut.stepX * s, cut.sheetY + cut.stepY * s, cut.width, cut.height, ButtonColour(i, s));
    }
  }
  for (int32_t s = 0; s < 3; ++s)
    fill(kThumbPiece.x, kThumbPiece.y + kThumbHeight * s, kThumbWidth, kThumbHeight, Thumb(s));
  fill(kMarkPiece.x, kMarkPiece.y, kMarkSize, kMarkSize, kMark);
  fill(kHelpBarPiece.x, kHelpBarPiece.y, kHelpBarPieceWidth, kHelpBarPieceHeight, kHelpPiece);
  fill(kTabImages.x, kTabImages.y, 520, 152, 0xFF505050);
  return PictureMember(kPartsSheetName, kPartsWidth, kPartsHeight, pixels, {0, 0, kPartsWidth, kPartsHeight});
}

// Four columns of row pieces, 1890 / 30 = 63 rows deep: nine blocks of seven rows, each block
// serving four entries, which makes room for entries 0 to 35.
ArchiveMember ListSheet() {
  constexpr int32_t kWidth = 4 * kRowWidth;
  constexpr int32_t kHeight = 1890;
  std::vector<uint32_t> pixels(size_t{kWidth} * kHeight);
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) pixels[size_t(y) * kWidth + x] = ListPieceColour(x, y);
  }
  return PictureMember(kListSheetName, kWidth, kHeight, pixels, {0, 0, kWidth, kHeight});
}

// The picture is registered under the name PagePictureName gives, so the notebook finds it by
// entry number. The height is the full picture, before any stage cuts it.
ArchiveMember Page(int32_t entry, int32_t height) {
  std::vector<uint32_t> pixels(size_t{808} * height);
  for (int32_t y = 0; y < height; ++y) std::fill_n(pixels.begin() + y * 808, 808, PageRow(y));
  return PictureMember(PagePictureName(entry), 808, height, pixels, {0, 0, 808, height});
}

// The sample game's own hit areas.
std::vector<uint8_t> GameAreas() {
  std::ifstream file(std::string(VORLENT_SOURCE_DIR) + "/demo/areas/notebook.txt");
  // This check does not stop the test. With the file absent the loop reads nothing and an area
  // file without areas is returned, so the failures that follow on clicks come from here.
  EXPECT_TRUE(file.is_open());
  std::vector<std::vector<int32_t>> areas;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int32_t group = 0, index = 0, left = 0, top = 0, right = 0, bottom = 0;
    words >> group >> index >> left >> top >> right >> bottom;
    // Group and index are packed into one id, the group above the low byte: group 2, index 5
    // becomes 517. The four edges follow in the order left, top, right, bottom.
    areas.push_back({group * 256 + index, left, top, right, bottom});
  }
  return MakeAreaFile(areas);
}

// Gives a point inside the area of an id, for Click to press. Rows and tabs are told apart by
// their group and the scroll bar by its id, since these are placed by other means than
// kButtonCuts. Whatever is left must be in kButtonCuts, and a tab must have a place, because both
// lookups are dereferenced unchecked.
platform::Point Middle(int32_t id) {
  if (HitId::Of(id).group == kRows) {
    const platform::Point at = RowPlace(static_cast<int32_t>(HitId::Of(id).index));
    return {at.x + kRowWidth / 2, at.y + kRowHeight / 2};
  }
  if (HitId::Of(id).group == kTabs)
    return {system_frame::FindTabPlace(static_cast<int32_t>(HitId::Of(id).index))->x + 26, 698};
  if (id == kScrollBar) return {kScrollBarArea.left + 20, kScrollBarArea.top + 200};
  const SheetCut* cut = FindSheetCut(kButtonCuts, id);
  return {cut->x + cut->width / 2, cut->y + cut->height / 2};
}
// The position in kButtonCuts is the number PartsSheet coloured the button with, so
// ButtonColour(CutIndex(id), ...) gives the colour to expect. The id must be in the table, as the
// result is a pointer difference.
size_t CutIndex(int32_t id) { return static_cast<size_t>(FindSheetCut(kButtonCuts, id) - kButtonCuts); }

// Voice channel 0 plays each voice for kVoiceMs of the fixture's clock.
class FakeVoice final : public IScreenVoice {
 public:
  FakeVoice(const uint32_t* now, std::vector<std::string>* journal) : now_(now), journal_(journal) {}
  // A voice ends by itself once the clock reaches until_; nobody has to tell the fake. The
  // notebook can therefore only notice the end by asking again on a later frame.
  bool IsPlaying(int32_t channel) override { return channel == 0 && platform::Elapsed(until_, *now_) > 0; }
  std::string GetName(int32_t) override { return std::string(); }
  void ForgetName(int32_t) override {}
  void Replay(int32_t) override {}
  void Play(const std::string& name, int32_t channel) override {
    journal_->push_back("play " + name + " on " + std::to_string(channel));
    until_ = *now_ + kVoiceMs;
  }
  void Stop(int32_t channel) override {
    journal_->push_back("stop " + std::to_string(channel));
    // Bringing the end time to the present makes IsPlaying false at once, without waiting for the
    // clock to move.
    until_ = *now_;
  }

 private:
  // Borrowed from the fixture and read afresh on each call, so the fake follows the clock as the
  // frames advance it. The journal is borrowed too, and both must outlive the fake.
  const uint32_t* now_;
  std::vector<std::string>* journal_;
  uint32_t until_ = 0;
};

// Runs a real notebook on scripted input frames and reads the outcome from the script flags, the
// journal and the pixels of the layers. Run keeps the notebook from one call to the next, so a
// test that needs a first opening resets notebook_ beforehand; the flags last through the whole
// test unless it clears them.
class NoteBookTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The hit areas and pictures are prepared before Start, which is handed the pictures. The
    // flags come after it, because they are reached through the document.
    dataMembers_ = {{kAreaName, GameAreas()}};
    std::vector<ArchiveMember> pictures = {
        FlatPicture("system_base.akb", 1280, 720, 0xFF000000),
        FlatPicture(kBackgroundName, 1280, 720, kBackground),
        FlatPicture(kLastEntryBackgroundName, 1280, 720, kLastBackground),
        PartsSheet(),
        ListSheet(),
        FlatPicture(kTitleSheetName, 2121, 924, 0xFF404040),
    };
    // Entry 2's page is too short to scroll.
    for (const auto& [entry, height] : std::vector<std::pair<int32_t, int32_t>>{
             {0, 958}, {1, 960}, {2, 480}, {5, 1060}, {6, 2184}, {7, 2425}, {28, 700}, {30, 700}, {35, 700}}) {
      pictures.push_back(Page(entry, height));
    }
    Start({{"start.mes", "end\n"}}, pictures);
    CScriptFlags& flags = document_->GetFlags();
    // Byte indexes this vector without a check, so it must cover the highest flag used: a flag
    // number, plus 1000 for the range read outside a game, plus 120 for the mark that an entry was
    // shown.
    flags.byteFlags.assign(3100, 0);
    flags.values.resize(80);
    // The confirmation box answers 0, which means yes. A test that wants a no registers another
    // answer.
    screen_fakes::RegisterJournalConfirm(&journal_, 0);
    // The notebook opened from the title unless a test says otherwise (the start script leaves a
    // story running).
    SetInGame(false);
  }
  void TearDown() override {
    // The hook goes first because a test may have left one that captures its own locals. The
    // notebook goes next, before the base class takes down what its context was made from.
    onPump_ = nullptr;
    notebook_.reset();
    ClearScreenRegistry();
    ScreenFixture::TearDown();
  }

  CScriptFlags& Flags() { return document_->GetFlags(); }
  // Takes the absolute flag number: the caller adds the 1000 for the flags read outside a game. It
  // returns a reference, so it serves both to set and to check a flag.
  uint8_t& Byte(int32_t n) { return Flags().byteFlags[static_cast<size_t>(n)]; }
  // Only the bit of value 4 in the status changes; the other status bits keep what the start
  // script left in them.
  void SetInGame(bool inGame) {
    CScriptValue& status = Flags().systemValues[CScriptFlags::kStatus];
    status = CScriptValue(inGame ? status.integer | 4 : status.integer & ~4);
  }

  // Runs the notebook on the frames given, after its opening, and gives its result.
  int32_t Run(std::vector<F> frames) {
    // The context is built on every call but used only when there is no notebook yet. A notebook
    // that already exists keeps the one it was made with.
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    context.voice = &voice_;
    context.host = &host_;
    if (!notebook_) notebook_ = std::make_unique<CNoteBook>(context);
    // Thirty frames with the pointer resting at (5, 5) let the opening pass, so the caller's first
    // frame meets a notebook that takes input. The caller's frames must end in something that
    // leaves, such as Escape or a tab, for DoModal to return a result.
    std::vector<F> all(30, F::At({5, 5}));
    all.insert(all.end(), frames.begin(), frames.end());
    Script(all);
    return notebook_->DoModal().integer;
  }
  static std::vector<F> Click(int32_t id) { return Click(Middle(id)); }
  static std::vector<F> Click(platform::Point at) {
    // Two frames of hovering, one with the button down and two with it up again: the press and the
    // release are each seen as a change, and the item is already under the pointer when the press
    // comes.
    return {F::At(at), F::At(at), F::At(at, {CInput::kLeftButton}), F::At(at), F::At(at)};
  }
  // Negative turns scroll down. The two idle frames after the turn leave time for it to take
  // effect before the next input.
  static std::vector<F> Wheel(int32_t turns) { return {F({}, turns), F(), F()}; }
  static std::vector<F> Escape() { return ScreenFixture::KeyPress(kScanEscape); }
  static std::vector<F> Wait(size_t frames) { return std::vector<F>(frames, F::At({5, 5})); }

  // The work layers belong to the shared system frame, not to the notebook, so what was drawn last
  // can still be read after Run has returned.
  static uint32_t Upper(int32_t x, int32_t y) { return LayerPixel(SharedSystemFrame().upperWork.get(), x, y); }
  static uint32_t Lower(int32_t x, int32_t y) { return LayerPixel(SharedSystemFrame().lowerWork.get(), x, y); }
  uint32_t Picture(int32_t y) { return LayerPixel(notebook_->GetPagePicture(), 100, y); }
  // The row of the page picture the page view shows at its row y (0 for none).
  int32_t ViewRow(int32_t y) {
    // PageRow stores y + 1 in the colour, so 1 is taken off again: colour 0xFF000001 gives row 0.
    // A cleared pixel has no colour and gives -1, which no row of the picture matches.
    return static_cast<int32_t>(Lower(kPageView.left + 100, kPageView.top + y) & 0xFFFFFF) - 1;
  }

  // Members are destroyed in reverse order, so the journal outlives the two fakes that write to
  // it, and the notebook goes before all of them.
  std::vector<std::string> journal_;
  screen_fakes::JournalSound sound_{&journal_};
  FakeVoice voice_{&now_, &journal_};
  std::unique_ptr<CNoteBook> notebook_;
};

TEST_F(NoteBookTest, OutsideAGameTheSharedFlagsAreReadAndInAGameTheGamesOwn) {
  for (const bool inGame : {false, true}) {
    SCOPED_TRACE(inGame ? "in a game" : "outside a game");
    notebook_.reset();
    std::fill(Flags().byteFlags.begin(), Flags().byteFlags.end(), 0);
    SetInGame(inGame);
    // The ranges lie 1000 apart, and 1000 - base gives the other one: outside a game entry 0 is
    // flag 1900 and the decoy for entry 1 is flag 901; in a game they are 900 and 1901.
    const int32_t base = inGame ? 0 : 1000;
    // Entry 0 unlocked only in the range the notebook reads; entry 1 only in the other.
    Byte(base + 900) = kUnread;
    Byte(1000 - base + 901) = kUnread;
    EXPECT_EQ(Run(Join({Click(Row(1)), Click(Row(0)), Escape()})), -1);
    EXPECT_EQ(notebook_->GetFlagBase(), base);
    EXPECT_EQ(notebook_->GetShownEntry(), 0) << "entry 1 stays locked";
    EXPECT_EQ(Byte(base + 900), kRead);
    EXPECT_EQ(Byte(1000 - base + 901), kUnread);
    // Outside a game the entry's newest stage is not marked again.
    EXPECT_EQ(Byte(base + 1020), inGame ? 0 : 1);
  }
}

TEST_F(NoteBookTest, ListRowsShowLockedReadUnreadAndShownPieces) {
  struct Case {
    bool inGame;
    int32_t entry;
    int8_t value;
    bool shown;
  };
  const Case cases[] = {
      {false, 4, kLocked, false},       {false, 5, kRead, false},        {false, 6, kUnread, false},
      {false, 7, kUnreadInGame, false}, {true, 7, kUnreadInGame, false}, {true, 9, kUnread, true},
      {false, 13, kRead, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("entry " + std::to_string(c.entry) + " value " + std::to_string(c.value) +
                 (c.inGame ? " in a game" : ""));
    notebook_.reset();
    std::fill(Flags().byteFlags.begin(), Flags().byteFlags.end(), 0);
    SetInGame(c.inGame);
    const int32_t base = c.inGame ? 0 : 1000;
    // The case holds a signed value while the flags are unsigned bytes, so it is stored by its bit
    // pattern.
    Byte(base + kEntryFlags[c.entry]) = static_cast<uint8_t>(c.value);
    Run(Join({c.shown ? Click(Row(c.entry)) : Wait(1), Escape()}));
    // Entry n at (302 (n % 4), 30 (7 (n / 4) + s + k)), locked at 90 + 210 (n / 4); a shown entry is read.
    const bool unread = !c.shown && (c.value == kUnread || (c.value == kUnreadInGame && c.inGame));
    // Entry 7 with kUnreadInGame in a game: block 7 * 1, plus 4 for unread, is row 11 in column 3.
    // Outside a game it is row 7. Entry 13 shown is 7 * 3 + 2 = row 23 in column 1, and entry 4
    // locked is 3 + 7 = row 10.
    const int32_t pieceRow =
        c.value == kLocked ? 3 + 7 * (c.entry / 4) : 7 * (c.entry / 4) + (c.shown ? 2 : 0) + (unread ? 4 : 0);
    const platform::Point at = RowPlace(c.entry);
    EXPECT_EQ(Upper(at.x + 5, at.y + 5), ListPieceColour(kRowWidth * (c.entry % 4), kRowHeight * pieceRow));
  }
  // Rows past the last entry stay empty.
  Run(Join({Click(kNextPage), Click(kNextPage), Escape()}));
  // With 14 rows to a page the 36 entries fill pages 0 to 2. Row 8 of page 2 would be entry 2 * 14
  // + 8 = 36, one past the last.
  EXPECT_EQ(notebook_->GetListPage(), 2);
  EXPECT_EQ(Upper(RowPlace(8).x + 5, RowPlace(8).y + 5) >> 24, 0u) << "entry 36 does not exist";
}

TEST_F(NoteBookTest, APageButtonAtTheListsEndLooksUnavailableAndLeadsNowhere) {
  struct Case {
    int32_t nextClicks;
    int32_t page;
    ItemState previousState;
    ItemState nextState;
  };
  using S = ItemState;
  const Case cases[] = {
      {0, 0, S::kOff, S::kNormal},
      {1, 1, S::kNormal, S::kLit},  // the pointer stays on it
      {2, 2, S::kNormal, S::kOff},
      {3, 2, S::kNormal, S::kOff},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nextClicks) + " clicks on the next page");
    // A new notebook opens on the first page of the list, so the number of clicks alone decides
    // the page reached.
    notebook_.reset();
    std::vector<F> frames;
    for (int32_t click = 0; click < c.nextClicks; ++click) frames = Join({frames, Click(kNextPage)});
    Run(Join({frames, Escape()}));
    EXPECT_EQ(notebook_->GetListPage(), c.page);
    for (const auto& [id, state] : {std::pair{kPreviousPage, c.previousState}, std::pair{kNextPage, c.nextState}}) {
      const SheetCut* cut = FindSheetCut(kButtonCuts, id);
      // The button's picture is looked up in the colour's green byte, so this checks the state
      // drawn on the screen, not just a value the notebook keeps. After two clicks the pointer
      // still rests on the next-page button, and it must look off all the same.
      EXPECT_EQ(Upper(cut->x + 5, cut->y + 5), ButtonColour(CutIndex(id), ColumnOf(state))) << "button " << id;
    }
  }
}

// Checks on the picture itself what PlanPage works out. Entry 6 without its band loses rows 1292
// to 1395, 104 rows: its cut at 1864 moves up to 1760, row 1292 shows picture row 1396 and row
// 1759 shows 1863.
TEST_F(NoteBookTest, PageStagesCutMoveAndMarkTheRealPicture) {
  struct Case {
    const char* what;
    int32_t entry;
    uint8_t progress;
    std::optional<int32_t> bandFlag;                // set to 0; null: no band
    int32_t height;                                 // shown rows
    std::vector<std::pair<int32_t, int32_t>> rows;  // a row of the page and the picture row it shows
    std::optional<int32_t> mark;
  };
  const Case cases[] = {
      {"entry 0 at its first stage", 0, 1, std::nullopt, 638, {{0, 0}, {637, 637}}, 292},
      {"entry 0 at its last stage", 0, 2, std::nullopt, 958, {{957, 957}}, 654},
      {"entry 0 beyond it counts as the last", 0, 9, std::nullopt, 958, {{957, 957}}, 654},
      {"entry 1 beyond its last stage", 1, 5, std::nullopt, 960, {{959, 959}}, 656},
      {"entry 6 without its band", 6, 4, 986, 1760, {{1291, 1291}, {1292, 1396}, {1759, 1863}}, 1308},
      {"entry 5 without its band shows no more at its band's stage", 5, 1, 985, 221, {{220, 220}}, 237},
      {"entry 7 beyond its last stage", 7, 7, std::nullopt, 2425, {{2424, 2424}}, std::nullopt},
      {"entry 2 has no stages", 2, 3, std::nullopt, 480, {{479, 479}}, std::nullopt},
  };
  SetInGame(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(Flags().byteFlags.begin(), Flags().byteFlags.end(), 0);
    Byte(kEntryFlags[c.entry]) = kRead;
    // An entry without stages has no table row and no progress flag, so for entry 2 the progress
    // value of the case is not stored anywhere.
    if (const notebook_stages::StagedEntry* staged = notebook_stages::FindStagedEntry(c.entry)) {
      Byte(staged->progressFlag) = c.progress;
      // The flags were just cleared, which leaves a band out. A case that does not name a band
      // flag wants the whole page, so the band is brought in here.
      if (staged->band && !c.bandFlag) Byte(staged->band->flag) = 1;
    }
    Byte(kEntryFlags[c.entry] + 120) = 1;  // read in a game: no effect there
    // One notebook serves all the cases. Entry 0 is shown cut to 638 rows and then with all 958,
    // so showing an entry has to start again from the full picture, not from the one cut before.
    Run(Join({Click(Row(c.entry)), Escape()}));
    ASSERT_EQ(notebook_->GetShownEntry(), c.entry);
    EXPECT_EQ(notebook_->GetPageHeight(), c.height);
    for (const auto& [row, source] : c.rows) {
      EXPECT_EQ(Picture(row), PageRow(source)) << "row " << row;
    }
    if (c.height < notebook_->GetPagePicture()->GetHeight()) {
      EXPECT_EQ(Picture(c.height) >> 24, 0u) << "the rows below the page are cleared";
    }
    // The mark is looked for on the whole picture, not only in its shown rows: entry 5 shows 221
    // rows while its mark lies at 237, in the cleared part, and must be there all the same.
    if (c.mark) {
      EXPECT_EQ(LayerPixel(notebook_->GetPagePicture(), 10, *c.mark + 10), kMark);
      // The row just above must not carry the mark, so the mark starts at the planned row and not
      // earlier.
      EXPECT_NE(LayerPixel(notebook_->GetPagePicture(), 10, *c.mark - 1), kMark);
    } else {
      EXPECT_NE(LayerPixel(notebook_->GetPagePicture(), 10, 10), kMark);
    }
  }
}

// The first showing draws the mark at row 292 and notes that the entry was shown. The second finds
// that note and leaves the picture's own row 302 where the mark was.
TEST_F(NoteBookTest, OutsideAGameAnEntryShownOnceIsNotMarkedAgain) {
  Byte(1000 + 900) = kRead;
  Byte(1000 + 940) = 1;
  Run(Join({Click(Row(0)), Escape()}));
  ASSERT_EQ(notebook_->GetShownEntry(), 0);
  EXPECT_EQ(LayerPixel(notebook_->GetPagePicture(), 10, 292 + 10), kMark);
  Run(Join({Click(Row(0)), Escape()}));
  EXPECT_EQ(LayerPixel(notebook_->GetPagePicture(), 10, 292 + 10), PageRow(302));
}

TEST_F(NoteBookTest, ThePageScrollsByButtonsWheelAndDragWithinItsLimits) {
  SetInGame(true);
  // Entry 0 whole: 958 rows, 435 to scroll.
  Byte(900) = kRead;
  Byte(940) = 2;
  struct Case {
    const char* what;
    std::vector<F> frames;
    int32_t scroll;
  };
  // The page view is 523 rows high, so a page of 958 rows scrolls by at most 435.
  const int32_t largest = 958 - 523;
  // The bar's travel starts at y 145 and is 457 long. A press at 145 + 228 = 373 scrolls to 228 *
  // 435 / 457 = 217.02, rounded to 217; the expected value below does the same in tenths plus 5. A
  // press at 620 lies beyond the travel and is held at 435, and a drag to 130 lies before it and
  // is held at 0.
  const platform::Point middle = {kScrollBarArea.left + 20, 145 + 457 / 2};
  const Case cases[] = {
      {"scroll down", Click(kScrollDown), 10},
      {"scroll down twice", Join({Click(kScrollDown), Click(kScrollDown)}), 20},
      {"scroll up at the top", Click(kScrollUp), 0},
      {"the wheel down", Wheel(-1), 10},
      {"the wheel up at the top", Wheel(1), 0},
      {"a press on the bar's middle", Click(middle), ((457 / 2) * largest * 10 / 457 + 5) / 10},
      {"a press below the bar's end", Click(platform::Point{middle.x, 620}), largest},
      {"a drag up to the top",
       {F::At(middle), F::At(middle, {CInput::kLeftButton}), F::At({middle.x, 300}, {CInput::kLeftButton}),
        F::At({middle.x, 130}, {CInput::kLeftButton}), F::At({middle.x, 130})},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clicking the row again shows the page from its top, so no case inherits the scroll of the
    // one before.
    Run(Join({Click(Row(0)), c.frames, Escape()}));
    EXPECT_EQ(notebook_->GetScroll(), c.scroll);
    EXPECT_EQ(notebook_->GetLargestScroll(), largest);
    EXPECT_EQ(ViewRow(0), c.scroll);
    // Row 522 is the last of the view. Together with row 0 it shows that the view is a plain copy
    // of the picture from the scroll position on.
    EXPECT_EQ(ViewRow(522), c.scroll + 522);
    // The thumb moves the other way round, from scroll to place: scroll 217 gives 119 + 217 * 457
    // / 435 = 346, rounded down.
    const int32_t thumb = 119 + c.scroll * 457 / largest;
    EXPECT_EQ(Upper(kScrollBarArea.left + 5, thumb + 2) & 0xFFFF00FF, Thumb(0) & 0xFFFF00FF);
    // The pixel just below the thumb must be transparent, which catches a thumb drawn earlier and
    // not wiped when it moved.
    EXPECT_EQ(Upper(kScrollBarArea.left + 5, thumb + kThumbHeight + 1) >> 24, 0u);
  }
}

TEST_F(NoteBookTest, AShortPageCannotScroll) {
  SetInGame(true);
  Byte(kEntryFlags[2]) = kRead;
  // Every way of scrolling is tried: the button, the wheel and a press on the bar. The page's 480
  // rows are fewer than the view's 523, so none may move it.
  Run(Join({Click(Row(2)), Click(kScrollDown), Wheel(-1), Click(platform::Point{1230, 500}), Escape()}));
  EXPECT_FALSE(notebook_->IsScrollEnabled());
  EXPECT_EQ(notebook_->GetScroll(), 0);
  EXPECT_EQ(ViewRow(479), 479);
  EXPECT_EQ(Lower(kPageView.left + 100, kPageView.top + 480) >> 24, 0u) << "nothing below the page";
  EXPECT_EQ(Upper(1211 + 5, 119 + 5) >> 24, 0u) << "no thumb";
  const SheetCut* down = FindSheetCut(kButtonCuts, kScrollDown);
  EXPECT_EQ(Upper(down->x + 5, down->y + 5), ButtonColour(CutIndex(kScrollDown), ColumnOf(ItemState::kOff)));
}

TEST_F(NoteBookTest, TheRecordedVoicesPlayInTurnOnlyWithEntry28) {
  SetInGame(true);
  Byte(kEntryFlags[28]) = kRead;
  Byte(kEntryFlags[30]) = kRead;
  // The last page starts at entry 28, so entry 30 is its row 2. The list must already be on that
  // page when the row is clicked.
  const auto onLastPage = [](int32_t entry) { return Row(entry - kRowsPerPage * 2); };
  // Entry 30 shown: the voice button is not there and does nothing.
  Run(Join({Click(kNextPage), Click(kNextPage), Click(onLastPage(30)), Click(kVoice), Escape()}));
  EXPECT_EQ(
      std::count_if(journal_.begin(), journal_.end(), [](const std::string& e) { return e.rfind("play", 0) == 0; }), 0);
  const SheetCut* voice = FindSheetCut(kButtonCuts, kVoice);
  EXPECT_EQ(Upper(voice->x + 5, voice->y + 5) >> 24, 0u);
  // Entry 28: all five in turn, then the sequence ends by itself.
  journal_.clear();
  // Five voices of kVoiceMs take a second of the fixture's clock. The 90 idle frames let them all
  // run out, so the sequence ends through the voices finishing and not through Escape.
  Run(Join({Click(kNextPage), Click(kNextPage), Click(onLastPage(28)), Click(kVoice), Wait(90), Escape()}));
  std::vector<std::string> plays;
  // The journal also holds button sounds and stops, so only the play entries are kept; their order
  // is the order of playing.
  for (const std::string& entry : journal_) {
    if (entry.rfind("play", 0) == 0) plays.push_back(entry);
  }
  EXPECT_EQ(plays,
            (std::vector<std::string>{"play rv_b0155.ogg on 0", "play rv_c0201.ogg on 0", "play rv_b0156.ogg on 0",
                                      "play rv_c0202.ogg on 0", "play rv_c0203.ogg on 0"}));
  EXPECT_FALSE(notebook_->IsVoicePlaying());
  // Left while a voice plays: the channel is stopped.
  journal_.clear();
  Run(Join({Click(kNextPage), Click(kNextPage), Click(onLastPage(28)), Click(kVoice), Escape()}));
  EXPECT_EQ(journal_.back(), "stop 0");
}

TEST_F(NoteBookTest, UnlockAllAsksOutsideAGameAndUnlocksEveryEntryAtItsLastStage) {
  for (const int32_t answer : {1, 0}) {
    SCOPED_TRACE(answer == 0 ? "yes" : "no");
    // Both answers start from a new notebook and cleared flags, since the yes would otherwise
    // leave everything unlocked for the other.
    notebook_.reset();
    std::fill(Flags().byteFlags.begin(), Flags().byteFlags.end(), 0);
    screen_fakes::RegisterJournalConfirm(&journal_, answer);
    journal_.clear();
    Byte(1000 + 900) = kRead;  // entry 0, read
    Byte(1000 + 902) = kRead;  // entry 2, read
    Byte(1000 + 940) = 2;      // entry 0's page already at its last stage
    std::vector<uint32_t> rowsAfterUnlock;
    // Leaving turns unread entries into read ones, so the unread look exists only while the
    // notebook is open. The hook copies the three list pixels two frames before the input ends,
    // after the unlocking, and the check for an empty vector keeps it to one copy.
    onPump_ = [&] {
      if (notebook_ && rowsAfterUnlock.empty() && FramesLeft() == 2) {
        for (int32_t entry : {0, 1, 2}) rowsAfterUnlock.push_back(Upper(RowPlace(entry).x + 5, RowPlace(entry).y + 5));
      }
    };
    EXPECT_EQ(Run(Join({Click(kUnlockAll), Escape()})), -1);
    // The hook holds references to locals of this pass of the loop, so it must be gone before they
    // are.
    onPump_ = nullptr;
    const bool yes = answer == 0;
    EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "confirm 3"), 1);
    for (int32_t flag : kEntryFlags) {
      // After a yes every entry ends up read, even those that were unlocked as unread, because the
      // notebook has been left by now. After a no only the two set above are read.
      EXPECT_EQ(Byte(1000 + flag), yes || flag == 900 || flag == 902 ? kRead : kLocked) << flag;
      EXPECT_EQ(Byte(1000 + flag + 120), yes ? 1 : 0) << flag;
    }
    for (const notebook_stages::UnlockStep& step : notebook_stages::kUnlockSteps) {
      // After a no every stage flag is still 0 except 940, which keeps the 2 it was given.
      EXPECT_EQ(Byte(1000 + step.flag), yes ? step.finalValue : (step.flag == 940 ? 2 : 0)) << step.flag;
    }
    EXPECT_EQ(Byte(900), 0) << "the game's flags are left alone";
    // Before leaving: entry 0, read and at its last stage already, stays read; entry 1 (locked, its
    // page gains stages) shows unread; entry 2 (read, no stages) read.
    ASSERT_EQ(rowsAfterUnlock.size(), 3u);
    EXPECT_EQ(rowsAfterUnlock[0], ListPieceColour(0, 0));
    // Entry 1 is in the first block, column 1: row 4 is its unread piece and row 3 its locked one.
    EXPECT_EQ(rowsAfterUnlock[1], ListPieceColour(kRowWidth, kRowHeight * (yes ? 4 : 3)));
    EXPECT_EQ(rowsAfterUnlock[2], ListPieceColour(2 * kRowWidth, 0));
  }
  // In a game it is not offered.
  journal_.clear();
  SetInGame(true);
  Run(Join({Click(kUnlockAll), Escape()}));
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), "confirm 3"), 0);
  EXPECT_EQ(Byte(900), 0);
  // The done flag is spent once: opening it again in a game unlocks nothing there.
  EXPECT_EQ(Byte(905), 0);
}

// Entry 0 is set back to read before the second showing. Flag 940 is at 2 by then, so nothing is
// left to bring forward and entry 0 must not turn unread again.
TEST_F(NoteBookTest, ShowingEntry30BringsEntry0ToItsLastStageOnce) {
  SetInGame(true);
  Byte(kEntryFlags[30]) = kRead;
  Byte(900) = kRead;
  const std::vector<F> showEntry30 = Join({Click(kNextPage), Click(kNextPage), Click(Row(30 - 28))});
  Run(Join({showEntry30, Escape()}));
  EXPECT_EQ(Byte(900), kUnread);
  EXPECT_EQ(Byte(940), 2);
  Byte(900) = kRead;
  Run(Join({showEntry30, Escape()}));
  EXPECT_EQ(Byte(900), kRead) << "nothing more the second time";
}

TEST_F(NoteBookTest, Entry35ChangesTheBackgroundWhileItIsShown) {
  SetInGame(true);
  for (int32_t entry : {30, 35}) Byte(kEntryFlags[entry]) = kRead;
  const std::vector<F> lastPage = Join({Click(kNextPage), Click(kNextPage)});
  // Reads the notebook's own background layer, which lies beneath the shared work layers and so is
  // not hidden by what they show.
  const auto background = [this](int32_t x, int32_t y) { return LayerPixel(notebook_->GetBackground(), x, y); };
  Run(Join({lastPage, Click(Row(35 - 28)), Escape()}));
  EXPECT_EQ(background(10, 10), kLastBackground);
  // The help bar piece is part of the background layer, so it has to be drawn again whenever the
  // background picture changes, in both directions.
  EXPECT_EQ(background(kHelpBarPieceAt.x + 5, kHelpBarPieceAt.y + 5), kHelpPiece);
  Run(Join({lastPage, Click(Row(35 - 28)), Click(Row(30 - 28)), Escape()}));
  EXPECT_EQ(background(10, 10), kBackground);
  EXPECT_EQ(background(kHelpBarPieceAt.x + 5, kHelpBarPieceAt.y + 5), kHelpPiece);
}

TEST_F(NoteBookTest, WhatTheScreenBeforeDrewOnTheSharedWorkLayersIsGone) {
  // The settings screen, handing over by its tab, leaves its whole page on both work layers, which
  // lie over the notebook's own background.
  constexpr uint32_t kOtherScreen = 0xFF405060;
  ScreenContext context = MakeScreenContext();
  context.host = &host_;
  // The notebook is made here so that its parts can be created before the layers are painted over.
  // Run then finds notebook_ set and opens this one, with the other screen's colour already lying
  // on both layers.
  notebook_ = std::make_unique<CNoteBook>(context);
  ASSERT_EQ(notebook_->CreateParts(), 1);
  for (CSpriteLayer* work : {SharedSystemFrame().upperWork.get(), SharedSystemFrame().lowerWork.get()}) {
    work->FillRect(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, kOtherScreen, 1);
  }
  Run(Escape());
  // Right of the list and above the page view; in the page view; below the list.
  for (const platform::Point at : {platform::Point{700, 100}, platform::Point{kPageView.left + 50, kPageView.top + 50},
                                   platform::Point{100, 660}}) {
    SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
    // No entry has been clicked, so the lower layer must be fully transparent at each point. The
    // upper layer may hold pieces of the notebook's own, so there only the foreign colour is ruled
    // out.
    EXPECT_EQ(Lower(at.x, at.y) >> 24, 0u);
    EXPECT_NE(Upper(at.x, at.y), kOtherScreen);
  }
}

TEST_F(NoteBookTest, TabsAndLeavingGiveTheirResults) {
  struct Case {
    const char* what;
    std::vector<F> frames;
    int32_t result;
    std::vector<std::string> journal;
  };
  const std::string decide = "sound ses_001.wav";
  const Case cases[] = {
      {"leave", Click(kLeave), -1, {decide}},
      {"cancel", Escape(), -1, {}},
      {"the leave tab", Click(Tab(7)), -1, {decide}},
      {"the settings tab", Click(Tab(0)), 0, {decide}},
      {"the sound settings tab", Click(Tab(1)), 1, {decide}},
      {"its own tab does nothing", Join({Click(Tab(5)), Escape()}), -1, {}},
      {"the save tab outside a game does nothing", Join({Click(Tab(3)), Escape()}), -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole journal is compared, so it is cleared for each case; an extra sound fails the test
    // as surely as a missing one. The two tabs that do nothing are followed by Escape, which gives
    // the -1, and must leave the journal empty.
    journal_.clear();
    EXPECT_EQ(Run(c.frames), c.result);
    EXPECT_EQ(journal_, c.journal);
  }
}

// ArrowTarget depends only on its three arguments, so no notebook is needed. An empty result means
// the arrow leads nowhere. The unlock button can be reached only when it is offered: up from the
// scroll-up button leads to it then, and nowhere otherwise.
TEST(NoteBookArrowsTest, ArrowKeysFollowTheTable) {
  struct Case {
    int32_t from;
    Arrow arrow;
    bool unlockOffered;
    std::optional<int32_t> to;
  };
  const Case cases[] = {
      {HitId::kNone, Arrow::kDown, false, Row(0)},
      {Row(0), Arrow::kUp, false, kPreviousPage},
      {Row(3), Arrow::kUp, false, Row(2)},
      {Row(13), Arrow::kDown, false, kNextPage},
      {Row(3), Arrow::kDown, false, Row(4)},
      {Row(3), Arrow::kLeft, false, std::nullopt},
      {Row(3), Arrow::kRight, false, kScrollUp},
      {kScrollUp, Arrow::kUp, true, kUnlockAll},
      {kScrollUp, Arrow::kUp, false, std::nullopt},
      {kScrollUp, Arrow::kDown, false, kScrollDown},
      {kScrollUp, Arrow::kLeft, false, kPreviousPage},
      {kScrollDown, Arrow::kUp, false, kScrollUp},
      {kScrollDown, Arrow::kDown, false, kLeave},
      {kScrollDown, Arrow::kLeft, false, kNextPage},
      {kScrollBar, Arrow::kLeft, false, Row(0)},
      {kScrollBar, Arrow::kUp, false, std::nullopt},
      {kLeave, Arrow::kUp, false, kScrollDown},
      {kLeave, Arrow::kLeft, false, Tab(5)},
      {kPreviousPage, Arrow::kDown, false, Row(0)},
      {kPreviousPage, Arrow::kRight, false, kScrollUp},
      {kNextPage, Arrow::kDown, false, Tab(0)},
      {kNextPage, Arrow::kRight, false, kScrollDown},
      {kUnlockAll, Arrow::kDown, true, kScrollUp},
      {kUnlockAll, Arrow::kLeft, true, kPreviousPage},
      {Tab(3), Arrow::kUp, false, kNextPage},
      {Tab(3), Arrow::kDown, false, std::nullopt},
      {Tab(0), Arrow::kLeft, false, std::nullopt},
      {Tab(3), Arrow::kLeft, false, Tab(2)},
      {Tab(5), Arrow::kRight, false, kLeave},
      {Tab(8), Arrow::kRight, false, Tab(9)},
      {Tab(9), Arrow::kRight, false, std::nullopt},
      {Row(14), Arrow::kDown, false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrowTarget(c.from, c.arrow, c.unlockOffered), c.to)
        << std::hex << c.from << " arrow " << static_cast<int>(c.arrow);
  }
}

// The help text takes the row, the list page and the entry's value. Row 1 on page 2 is entry 2 *
// 14 + 1 = 29, and row 8 there would be entry 36, which gives an empty text even with a read
// value. A locked entry shows question marks, so its title is not given away.
TEST(NoteBookLayoutTest, HelpLinesNameTheEntryOrHideALockedOne) {
  EXPECT_EQ(HelpText(Row(0), 0, kRead), platform::Sjis(std::string("【") + EntryTitle(0) + "】を閲覧します"));
  EXPECT_EQ(HelpText(Row(1), 2, kUnread), platform::Sjis(std::string("【") + EntryTitle(29) + "】を閲覧します"));
  EXPECT_EQ(HelpText(Row(0), 0, kLocked), platform::Sjis("【？？？？？？？？】"));
  EXPECT_EQ(HelpText(Row(8), 2, kRead), "") << "no entry 36";
  EXPECT_EQ(HelpText(kUnlockAll, 0, kLocked), platform::Sjis("全ての捜査手帳項目を解放します"));
  EXPECT_EQ(HelpText(Tab(7), 0, kLocked), platform::Sjis("捜査手帳画面から抜けます"));
  // An entry added without a title would show empty brackets in the help line, so every number
  // below kEntries is checked.
  for (int32_t entry = 0; entry < kEntries; ++entry) EXPECT_STRNE(EntryTitle(entry), "") << entry;
}

}  // namespace
