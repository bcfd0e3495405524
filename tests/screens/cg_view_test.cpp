// The CG viewer on a game whose parts sheet tells by each pixel where in the sheet it lies, whose
// thumbnails and CG pictures are flat colours by position and variant: the grid's cells and bar by
// pixels, the page arrows and counter, a CG decided and stepped through across positions, the way
// back to the grid and out to the gallery, and the arrow keys' moves.
#include "screens/extras/cg_view.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_manager.h"
#include "script/cg_table.h"
#include "script/document.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/flat_picture.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"
#include "support/sheet_of_places.h"

namespace {

using Journal = std::vector<std::string>;
using cg_view::CellId;
using cg_view::kNextPage;
using cg_view::kPreviousPage;
using cg_view::kReturn;

// A point outside the grid and the bar, so that resting or clicking here touches no item.
constexpr platform::Point kAway = {20, 20};
constexpr platform::Point kSheetSize = {1280, 920};
// Each CG picture is a flat square on a transparent canvas: the rest of the screen shows black.
constexpr platform::Rect kCGSquare = {600, 300, 664, 364};
// Lies inside kCGSquare, so it shows the CG's colour while a CG is up. On the grid the same point
// falls on a cell.
constexpr platform::Point kInCGSquare = {620, 320};
// Frames for a transition to end before the next input.
constexpr size_t kSettle = 30;
// The positions whose thumbnail pictures the game holds.
constexpr int32_t kEntriesWithThumbnails[] = {0, 2, 3, 6, 12, 31};

// Position and variant each have a byte: variant 12 of position 3 is 0xFFA0030C. The A0 in red
// keeps thumbnails apart from the CG pictures, which have E0.
uint32_t ThumbnailColour(int32_t entry, int32_t variant) {
  return 0xFFA00000u | static_cast<uint32_t>(entry) << 8 | static_cast<uint32_t>(variant);
}
// Works from the number in the whole list: CG 260 is 0xFFE00104, so the colour alone tells which
// CG is on the screen.
uint32_t CGColour(uint32_t number) { return 0xFFE00000u | number; }
uint32_t Sheet(int32_t x, int32_t y) { return SheetPointColour(x, y); }

// A pixel and what it must show: of the frame, of the bottom-bar sprite (transparent where nothing
// is drawn) or of the background sprite, at a point of the screen. kShade: the shaded background
// of the frame, as at (10, 10).
enum class Source { kFrame, kBar, kBackground };
// A probe reads the composed frame unless told otherwise. The bar and the background are read from
// their own sprites where the frame would not tell whether something was drawn there or merely
// shows through.
struct Probe {
  platform::Point at;
  uint32_t colour;
  const char* what;
  Source source = Source::kFrame;
};
// A marker, not a colour: Misses replaces it by the colour the frame really has at (10, 10). It is
// distinct from cg_view::kShade, the colour in the background sprite itself.
constexpr uint32_t kShade = 1;
constexpr uint32_t kNothing = 0;
// The bar picture blended onto the background: its colour, the background's alpha.
uint32_t BarPicture(int32_t x, int32_t y) { return (Sheet(x, y) & 0xFFFFFF) | (cg_view::kShade & 0xFF000000); }

// Looks a position up in the game's own CG list, so names, counts and first numbers here follow
// that list. The index is not checked.
const cg_table::CGListEntry& Entry(int32_t entry) { return cg_table::CGList()[static_cast<size_t>(entry)]; }

// A position's thumbnails, four to a row, each one colour.
ArchiveMember Thumbnails(int32_t entry) {
  const auto count = static_cast<int32_t>(Entry(entry).count);
  // The picture is four cells wide even for two variants, and the cells without a variant stay
  // transparent. 13 variants need (13 + 3) / 4 = 4 rows, a height of 512.
  const uint32_t width = 4 * 228, height = static_cast<uint32_t>(128 * ((count + 3) / 4));
  std::vector<uint32_t> pixels(size_t{width} * height, 0);
  for (int32_t v = 0; v < count; ++v) {
    for (int32_t y = 0; y < 128; ++y) {
      for (int32_t x = 0; x < 228; ++x) {
        // Variant 5 lies in row 5 / 4 = 1 and column 5 % 4 = 1, so its pixels start at (228, 128).
        pixels[static_cast<size_t>((128 * (v / 4) + y) * static_cast<int32_t>(width) + 228 * (v % 4) + x)] =
            ThumbnailColour(entry, v);
      }
    }
  }
  return PictureMember(Entry(entry).thumbnail, width, height, pixels,
                       {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)});
}

// Makes a CG picture for the whole list but thumbnails for a few positions only, so a test may
// open no position outside kEntriesWithThumbnails.
std::vector<ArchiveMember> GamePictures() {
  std::vector<ArchiveMember> members = {{cg_sheet::kPartsSheetName, SheetOfPlaces(kSheetSize)}};
  for (int32_t entry : kEntriesWithThumbnails) members.push_back(Thumbnails(entry));
  // One canvas serves for every CG: each turn of the loop paints the same square over completely,
  // so nothing of the previous picture is left in it.
  std::vector<uint32_t> canvas(size_t{1280} * 720, 0);
  for (const cg_table::CGRow& row : cg_table::CGRows()) {
    // The table closes with a marker row that has no picture to make.
    if (row.number == cg_table::kEnd) break;
    for (int32_t y = kCGSquare.top; y < kCGSquare.bottom; ++y) {
      for (int32_t x = kCGSquare.left; x < kCGSquare.right; ++x)
        canvas[static_cast<size_t>(y * 1280 + x)] = CGColour(row.number);
    }
    members.push_back(PictureMember(row.picture, 1280, 720, canvas, kCGSquare));
  }
  return members;
}

// The gallery under the viewer: it notes each page it is asked to draw.
class JournalGallery final : public ICGGalleryPages {
 public:
  // The journal is borrowed and must outlive this object. It is the one the sound writes to, so
  // page turns and sounds appear in the order they happened.
  explicit JournalGallery(Journal* journal) : journal_(journal) {}
  void DrawPage(int32_t page, bool redraw) override {
    journal_->push_back("gallery page " + std::to_string(page) + (redraw ? " redrawn" : ""));
  }

 private:
  Journal* journal_;
};

// The centre of cell k on a page of `cells` cells, and of the bar's items.
platform::Point OnCell(int32_t cells, int32_t k) {
  // The place depends on the number of cells, as a smaller grid is centred: cell 0 lies at (166,
  // 152) on a page of twelve and at (405, 291) on a page of two.
  const platform::Point at = cg_view::CellPlace(cells, k);
  return {at.x + 117, at.y + 67};
}
// The middle of the left arrow, which starts at x 535 and is 54 wide. The return button runs from
// (1191, 655) to (1268, 711), which puts its middle at (1230, 683).
constexpr platform::Point kOnPreviousPage = {562, 691};
constexpr platform::Point kOnNextPage = {722, 691};
constexpr platform::Point kOnReturn = {1230, 683};

// The quiet frames give a fade or page change time to end, so that what is looked at after the
// step is the finished picture and the next input is not spent on a transition.
std::vector<InputFrame> Settled(std::vector<InputFrame> frames) {
  frames.insert(frames.end(), kSettle, InputFrame());
  return frames;
}
std::vector<InputFrame> Click(platform::Point at) { return Settled(ScreenFixture::ClickAt(at)); }
std::vector<InputFrame> Key(uint32_t code) { return Settled(ScreenFixture::KeyPress(code)); }
// The turn is in one frame and the next has none, so two calls joined, as in the paging test,
// count as two separate turns.
std::vector<InputFrame> Wheel(int32_t turns) { return Settled({InputFrame({}, turns), InputFrame()}); }

// Runs the real viewer on steps of scripted frames and looks at it between them. The viewer gets a
// real parts sheet but a gallery that merely keeps a journal, so no gallery is drawn beneath it.
class CGViewTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Start({{"start.mes", "end\n"}}, GamePictures());
    CScriptFlags& flags = document_->GetFlags();
    flags.byteFlags.resize(3400);
    // The two layers the viewer works with have to be registered before it runs. The covering
    // layer is left out, and the one test about it adds it.
    for (int32_t layer : {cg_view::kCompositionLayer, cg_view::kLoadLayer}) AddLayer(layer, CSprite::kNoPriority);
    // The fixture owns the sheet and lends the viewer a plain pointer, so one loaded sheet serves
    // each viewer a test opens.
    sheet_.reset(document_->GetLayerFile()->LoadSprite(cg_sheet::kPartsSheetName, nullptr, ILayer::kDib,
                                                       CSprite::kNoPriority, nullptr, 0, 0, 0));
    ASSERT_NE(sheet_, nullptr);
    RecordFrames();
    DrawAtWaits();
  }
  void TearDown() override {
    onPump_ = nullptr;
    // The view goes before the sheet it points to, and both go before the base class takes down
    // the document.
    view_.reset();
    sheet_.reset();
    ScreenFixture::TearDown();
  }

  // The document takes the layer over. A failed assertion leaves this function only, and the test
  // that called it goes on.
  void AddLayer(int32_t number, uint32_t priority) {
    std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
    ASSERT_EQ(layer->Create(0, 0, 1280, 720, priority), 1);
    document_->RegisterSpriteLayer(number, std::move(layer));
  }
  void See(const std::vector<uint32_t>& numbers) {
    for (uint32_t n : numbers) cg_table::SetSeen(document_->GetFlags(), n);
  }
  // Call it before Open. With this value the viewer chooses the page of variants it starts on: in
  // the grid test 12 still gives page 0 and 15 gives page 1.
  void SetOpeningValue(int32_t value) {
    document_->GetFlags().systemValues[cg_view::kOpeningVariantValue] = CScriptValue(value);
  }

  CCGView& Open(int32_t entry) {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    // The previous viewer is destroyed once the new one is built, so a reference from an earlier
    // call is no longer valid after this.
    view_ = std::make_unique<CCGView>(context, entry, sheet_.get(), &gallery_);
    return *view_;
  }
  // Runs the viewer on the steps' frames (the pointer first away from everything), a few quiet
  // frames after them. look(i, journal) runs once step i's frames are used up, with the journal
  // written since the step before, while the viewer still shows what they left. The result, or
  // none when the frames ran out before the viewer ended.
  using Look = std::function<void(size_t, const Journal&)>;
  std::optional<int32_t> Run(const std::vector<std::vector<InputFrame>>& steps, const Look& look = {}) {
    // This first frame counts too: with steps of 5 and 3 frames, ends holds 6 and 9.
    std::vector<InputFrame> all = {InputFrame::At(kAway)};
    std::vector<size_t> ends;
    for (const std::vector<InputFrame>& step : steps) {
      all.insert(all.end(), step.begin(), step.end());
      ends.push_back(all.size());
    }
    // These give the last step its look, which happens on the pump after its frames. They also
    // leave something unread when the viewer ends during the last step, which is how the end is
    // told from running out of frames.
    all.insert(all.end(), 4, InputFrame());
    size_t pumps = 0, next = 0, mark = 0;
    onPump_ = [&] {
      // pumps is the number of pumps before this one, so equality means that the step's frames
      // have all been taken in. One step is looked at per pump: a step after the first must have
      // at least one frame, or its end would equal the one before and be passed by.
      if (next < ends.size() && pumps == ends[next]) {
        // A copy of what was written since the last look, so each step is compared with its own
        // sounds and page turns.
        const Journal since(journal_.begin() + static_cast<std::ptrdiff_t>(mark), journal_.end());
        mark = journal_.size();
        if (look) look(next, since);
        ++next;
      }
      ++pumps;
    };
    Script(std::move(all));
    // Wiped after Open and before the loop, so that the first step's journal holds nothing from
    // building the viewer or from an earlier run.
    journal_.clear();
    const CScriptValue result = view_->DoModal();
    // The callback refers to locals of this function and must not outlive it. If DoModal throws,
    // this line is skipped, so the test that throws sets up its own callback.
    onPump_ = nullptr;
    looked_ = next;
    // With no frames left the loop was stopped from outside, and its result says nothing about the
    // viewer. Callers use EXPECT_FALSE on the result to state that the viewer was still running.
    if (FramesLeft() == 0) return std::nullopt;
    return result.integer;
  }

  // Where the viewer stands.
  struct Where {
    CCGView::Mode mode;
    int32_t entry;
    int32_t page;
    // Counted within the position and not within the page: variant 13 is cell 1 of page 1.
    int32_t variant;
    bool operator==(const Where&) const = default;
    // Found by GoogleTest through the argument's type, so a failed comparison prints words instead
    // of raw bytes.
    friend void PrintTo(const Where& where, std::ostream* out) {
      *out << (where.mode == CCGView::Mode::kChoosing ? "choosing" : "viewing") << " entry " << where.entry << " page "
           << where.page << " variant " << where.variant;
    }
  };
  // While a CG is viewed, the page is still that of the grid left behind. It catches up with the
  // variant when the viewer goes back to the grid.
  Where Now() const { return {view_->GetMode(), view_->GetEntry(), view_->GetVariantPage(), view_->GetVariant()}; }

  // The probes the viewer's screen does not bear out, each with what it shows.
  std::vector<std::string> Misses(const std::vector<Probe>& probes) const;

  std::unique_ptr<CSpriteLayer> sheet_;
  // Declared before sound_ and gallery_ and so destroyed after them if left alone. The reset in
  // TearDown makes the viewer go while both still exist.
  std::unique_ptr<CCGView> view_;
  size_t looked_ = 0;  // steps looked at in the last run
  screen_fakes::JournalSound sound_{&journal_};
  JournalGallery gallery_{&journal_};
};

std::vector<std::string> CGViewTest::Misses(const std::vector<Probe>& probes) const {
  std::vector<std::string> misses;
  // Read from the present frame at each call, because the shade there is the result of blending
  // and has no fixed value to compare with.
  const uint32_t shade = FramePixel(10, 10);
  for (const Probe& probe : probes) {
    const uint32_t expected = probe.colour == kShade ? shade : probe.colour;
    uint32_t shown = 0;
    switch (probe.source) {
      case Source::kFrame:
        shown = FramePixel(probe.at.x, probe.at.y);
        break;
      case Source::kBar:
        // The bar sprite has its own origin at kBarY, while probes are given in screen
        // coordinates.
        shown = LayerPixel(view_->GetBarSprite(), probe.at.x, probe.at.y - cg_view::kBarY);
        break;
      case Source::kBackground:
        shown = LayerPixel(view_->GetBackgroundSprite(), probe.at.x, probe.at.y);
        break;
    }
    if (shown == expected) continue;
    // Turns a wrong colour back into the sheet point it would come from, so the message tells
    // which piece was drawn instead. For a colour that is not from the sheet, the point means
    // nothing.
    const platform::Point point = SheetPointOf(shown);
    char text[200];
    std::snprintf(text, sizeof text, "%s: shows %08X (sheet point (%d, %d)), not %08X", probe.what, shown, point.x,
                  point.y, expected);
    misses.push_back(text);
  }
  return misses;
}

// Cells are 239 apart across and 139 down, and the grid is centred by its columns: two make 478,
// which puts cell 0 at (1280 - 478) / 2 + 4 = 405. On a full page cell 11 lies at 166 + 3 * 239 =
// 883 and 152 + 2 * 139 = 430.
TEST_F(CGViewTest, TheGridShowsSeenVariantsLockedCellsAndTheBar) {
  struct Case {
    const char* what;
    int32_t entry;
    std::vector<uint32_t> seen;
    int32_t openingValue;  // system value 17
    std::vector<Probe> probes;
  } const cases[] = {
      {"one of two seen: two cells, 478 wide, centred",
       0,
       {0},
       0,
       {{{408, 294}, ThumbnailColour(0, 0), "cell 0's thumbnail, 3 pixels in"},
        {{635, 421}, ThumbnailColour(0, 0), "its far corner"},
        {{406, 292}, kShade, "no frame around it"},
        {{404, 300}, kShade, "left of the grid"},
        {{644, 291}, Sheet(630, 402), "cell 1 locked"},
        {{877, 424}, Sheet(863, 535), "its far corner"},
        {{878, 300}, kShade, "right of the grid"},
        {{1191, 655}, Sheet(630, 536), "the return button"},
        {{1268, 711}, Sheet(707, 592), "its far corner"},
        {{562, 683}, kNothing, "no left arrow", Source::kBar},
        {{626, 680}, kNothing, "no counter", Source::kBar},
        {{722, 683}, kNothing, "no right arrow", Source::kBar},
        {{10, 700}, BarPicture(10, 900), "the bar picture blended in", Source::kBackground},
        {{10, 10}, cg_view::kShade, "the shade", Source::kBackground}}},
      {"36 variants, none seen, the opening value 12 still page 0 of 3",
       6,
       {},
       12,
       {{{166, 152}, Sheet(630, 402), "cell 0 locked, at the grid's corner"},
        {{883 + 233, 430 + 133}, Sheet(863, 535), "cell 11's far corner"},
        {{535, 663}, Sheet(864, 120), "the left arrow unavailable on the first page"},
        {{695, 663}, Sheet(918, 0), "the right arrow"},
        {{626, 667}, Sheet(17, 734), "page 1 in large digits"},
        {{609, 667}, kNothing, "no tens", Source::kBar},
        {{639, 673}, Sheet(170, 734), "the slash"},
        {{666, 679}, Sheet(187 + 3 * 14, 734), "3 pages in small digits"},
        {{660, 684}, kNothing, "no tens", Source::kBar}}},
      {"13 variants, the opening value 15 is page 1: one cell, centred",
       3,
       {19},
       15,
       {{{527, 294}, ThumbnailColour(3, 12), "variant 12's thumbnail"},
        {{523, 300}, kShade, "left of the cell"},
        {{535, 663}, Sheet(864, 0), "the left arrow"},
        {{695, 663}, Sheet(918, 120), "the right arrow unavailable on the last page"},
        {{626, 667}, Sheet(34, 734), "page 2"},
        {{666, 679}, Sheet(187 + 2 * 14, 734), "of 2"}}},
  };
  for (const Case& c : cases) {
    // The cases share one document, so what an earlier case had seen is cleared first.
    document_->GetFlags().byteFlags.assign(3400, 0);
    See(c.seen);
    SetOpeningValue(c.openingValue);
    Open(c.entry);
    // Stands until the look replaces it, so a run in which the look is not reached fails instead
    // of passing with nothing checked.
    std::vector<std::string> misses = {"never looked"};
    // One empty step: the look comes right after the opening frame with the pointer away, before
    // any input.
    Run({{}}, [&](size_t, const Journal&) { misses = Misses(c.probes); });
    EXPECT_TRUE(misses.empty()) << c.what << ": " << ::testing::PrintToString(misses);
  }
}

// A locked cell still becomes the hover item but gets no cursor, so the hover id and the pixel are
// checked separately. The return button's lit state lies one button height further down the sheet,
// at 536 + 57 = 593.
TEST_F(CGViewTest, TheCursorComesOntoSeenCellsOnlyAndTheBarsItemsLightUp) {
  See({0});
  struct Case {
    platform::Point pointer;
    int32_t hover;
    Probe probe;
  } const cases[] = {
      {OnCell(2, 0), CellId(0), {{405, 291}, Sheet(630, 134), "the cursor on the seen cell"}},
      {OnCell(2, 1), CellId(1), {{644, 291}, Sheet(630, 402), "no cursor on the locked cell"}},
      {kOnReturn, kReturn, {{1191, 655}, Sheet(630, 593), "the return button pointed at"}},
  };
  for (const Case& c : cases) {
    Open(0);
    std::vector<std::string> misses = {"never looked"};
    Run({{InputFrame::At(c.pointer), InputFrame::At(c.pointer)}},
        [&](size_t, const Journal&) { misses = Misses({c.probe}); });
    EXPECT_EQ(view_->GetHoverItem(), c.hover) << c.probe.what;
    EXPECT_TRUE(misses.empty()) << ::testing::PrintToString(misses);
  }
}

TEST_F(CGViewTest, TheArrowsAndTheWheelTurnTheVariantPages) {
  // Position 6 begins at number 47 and has 36 variants, three pages of twelve. Variant 12 is thus
  // cell 0 of page 1, the one cell there that shows a thumbnail.
  See({47 + 12});
  Open(6);
  struct Step {
    const char* what;
    std::vector<InputFrame> input;
    int32_t page;
    Journal journal;
    std::vector<Probe> probes;
  } const steps[] = {
      {"the left arrow on the first page", Click(kOnPreviousPage), 0, {}, {}},
      {"the right arrow",
       Click(kOnNextPage),
       1,
       {"sound ses_001.wav"},
       {{{169, 155}, ThumbnailColour(6, 12), "variant 12 in cell 0"},
        {{626, 667}, Sheet(34, 734), "page 2"},
        {{535, 663}, Sheet(864, 0), "the left arrow available"},
        {{695, 663}, Sheet(918, 40), "the right arrow still pointed at"}}},
      {"the wheel turned back", Wheel(1), 0, {}, {{{166, 152}, Sheet(630, 402), "variant 0 locked"}}},
      {"the wheel turned back on the first page", Wheel(1), 0, {}, {}},
      {"the wheel turned on twice", Join({Wheel(-1), Wheel(-1)}), 2, {}, {{{626, 667}, Sheet(51, 734), "page 3"}}},
      {"the right arrow on the last page", Click(kOnNextPage), 2, {}, {}},
      {"the left arrow", Click(kOnPreviousPage), 1, {"sound ses_001.wav"}, {}},
  };
  std::vector<std::vector<InputFrame>> input;
  for (const Step& step : steps) input.push_back(step.input);
  // The arrows sound when they turn a page and the wheel turns it silently. At either end neither
  // does anything, which the empty journals of those steps show.
  EXPECT_FALSE(Run(input, [&](size_t i, const Journal& journal) {
    const Step& step = steps[i];
    EXPECT_EQ(view_->GetVariantPage(), step.page) << step.what;
    EXPECT_EQ(journal, step.journal) << step.what;
    const std::vector<std::string> misses = Misses(step.probes);
    EXPECT_TRUE(misses.empty()) << step.what << ": " << ::testing::PrintToString(misses);
  }));
  // The checks sit in the callback, so without this a run that stopped early would pass unchecked.
  EXPECT_EQ(looked_, std::size(steps));
}

TEST_F(CGViewTest, DecidingASeenCellShowsItsCGFullScreen) {
  // Only the second variant is seen, so the first click falls on a locked cell and must leave the
  // viewer choosing, without a sound.
  See({1});
  Open(0);
  // Some other shape is set first, so that the standard arrow found at the end must come from the
  // viewer.
  GetInput()->GetMouse()->SetCursorShape(platform::kExamineCursorResource);
  struct Step {
    const char* what;
    std::vector<InputFrame> input;
    CCGView::Mode mode;
    Journal journal;
    std::vector<Probe> probes;
  } const steps[] = {
      {"a locked cell", Click(OnCell(2, 0)), CCGView::Mode::kChoosing, {}, {}},
      {"a seen cell",
       Click(OnCell(2, 1)),
       CCGView::Mode::kViewing,
       {"sound ses_001.wav"},
       {{kInCGSquare, CGColour(1), "the CG"},
        {{kCGSquare.left - 1, kCGSquare.top}, 0xFF000000, "opaque black around it"},
        {{10, 10}, 0xFF000000, "over the whole screen"},
        {{1191, 655}, 0xFF000000, "no bar"}}},
  };
  EXPECT_FALSE(Run({steps[0].input, steps[1].input}, [&](size_t i, const Journal& journal) {
    const Step& step = steps[i];
    EXPECT_EQ(view_->GetMode(), step.mode) << step.what;
    EXPECT_EQ(journal, step.journal) << step.what;
    const std::vector<std::string> misses = Misses(step.probes);
    EXPECT_TRUE(misses.empty()) << step.what << ": " << ::testing::PrintToString(misses);
  }));
  EXPECT_EQ(looked_, 2u);
  // Reads the picture's own sprite as well as the frame, so the CG is known to be there and not in
  // another layer.
  EXPECT_EQ(LayerPixel(view_->GetPictureSprite(), kInCGSquare.x, kInCGSquare.y), CGColour(1));
  EXPECT_EQ(view_->GetVariant(), 1);
  EXPECT_EQ(GetInput()->GetMouse()->GetCursorShape(), -1) << "the standard arrow over a CG";
}

// The CGs seen in the stepping tests: position 0's second, position 2's first and third, position
// 6's fourteenth (its second page), position 12's first (the gallery's second page) and the last.
const std::vector<uint32_t> kSeenAcrossTheList = {1, 3, 5, 47 + 13, 165, 260};

TEST_F(CGViewTest, EveryWayToStepGoesToTheNextOrPreviousSeenCG) {
  struct Case {
    const char* what;
    std::vector<InputFrame> input;
    int32_t entry;
    int32_t variant;
  } const cases[] = {
      {"Right: over the unseen fourth variant to position 6", Key(kScanRight), 6, 13},
      {"Left: back over the unseen second variant", Key(kScanLeft), 2, 0},
      {"Backspace", Key(kScanBackspace), 2, 0},
      {"the wheel turned on", Wheel(-1), 6, 13},
      {"the wheel turned back", Wheel(1), 2, 0},
      {"Ctrl", Settled({InputFrame({kScanLeftControl}), InputFrame()}), 6, 13},
      {"a click", Click(kAway), 6, 13},
      {"Enter", Key(kScanEnter), 6, 13},
      {"Up does nothing", Key(kScanUp), 2, 2},
  };
  // Position 2 has the numbers 3 to 6, of which 3 and 5 are seen. From 5 the next seen one is 60,
  // variant 13 of position 6, and the previous one is 3, variant 0 of position 2.
  See(kSeenAcrossTheList);
  for (const Case& c : cases) {
    Open(2);
    std::optional<Where> where;
    uint32_t shown = 0;
    // The first step decides cell 2, CG 5, so each case starts from the same CG. The look then
    // skips that step and notes the result of the input under test.
    EXPECT_FALSE(Run({Click(OnCell(4, 2)), c.input}, [&](size_t i, const Journal&) {
      if (i != 1) return;
      where = Now();
      shown = FramePixel(kInCGSquare.x, kInCGSquare.y);
    }));
    // The page stays 0 even for variant 13, which belongs to page 1, because stepping alone does
    // not move the grid.
    const Where expected = {CCGView::Mode::kViewing, c.entry, 0, c.variant};
    EXPECT_EQ(where, expected) << c.what;
    // Position 6 starts at 47, so variant 13 must show CG 47 + 13 = 60.
    const uint32_t number = Entry(c.entry).first + static_cast<uint32_t>(c.variant);
    EXPECT_EQ(shown, CGColour(number)) << c.what;
  }
}

TEST_F(CGViewTest, SteppingAcrossTheListAndBackToTheGridAndTheGallery) {
  See(kSeenAcrossTheList);
  Open(0);
  using Mode = CCGView::Mode;
  struct Step {
    const char* what;
    std::vector<InputFrame> input;
    Where where;
    Journal journal;
  } const steps[] = {
      {"the second variant decided", Click(OnCell(2, 1)), {Mode::kViewing, 0, 0, 1}, {"sound ses_001.wav"}},
      {"on to position 2", Key(kScanRight), {Mode::kViewing, 2, 0, 0}, {}},
      {"on within it", Key(kScanRight), {Mode::kViewing, 2, 0, 2}, {}},
      {"on to position 6's second page", Key(kScanRight), {Mode::kViewing, 6, 0, 13}, {}},
      {"on to position 12, on the gallery's second page", Key(kScanRight), {Mode::kViewing, 12, 0, 0}, {}},
      {"cancel: position 12's grid; the gallery turns to its page",
       Key(kScanEscape),
       {Mode::kChoosing, 12, 0, 0},
       {"gallery page 1 redrawn"}},
  };
  std::vector<std::vector<InputFrame>> input;
  for (const Step& step : steps) input.push_back(step.input);
  // One cancel more than the table has rows. It ends the viewer, so it has no expected state of
  // its own.
  input.push_back(Key(kScanEscape));
  const std::optional<int32_t> result = Run(input, [&](size_t i, const Journal& journal) {
    // The closing cancel has no row in steps, and indexing with it would read past the array.
    if (i >= std::size(steps)) return;
    EXPECT_EQ(Now(), steps[i].where) << steps[i].what;
    EXPECT_EQ(journal, steps[i].journal) << steps[i].what;
  });
  // Also tells that the viewer ended during the closing cancel: otherwise that step would have
  // been looked at too and the number would be one higher.
  EXPECT_EQ(looked_, std::size(steps));
  EXPECT_EQ(result, 12 * 256) << "cancel on the grid ends the viewer with the position it shows";
}

TEST_F(CGViewTest, SteppingPastEitherEndOfTheListGoesBackToTheGrid) {
  using Mode = CCGView::Mode;
  struct Case {
    const char* what;
    int32_t entry;
    std::vector<std::vector<InputFrame>> input;
    Where where;
    Journal journal;  // of the last step
    int32_t result;   // of a cancel after it
  } const cases[] = {
      {"on from the last seen CG",
       31,
       {Click(OnCell(2, 1)), Key(kScanRight)},
       {Mode::kChoosing, 31, 0, 1},
       {},
       31 * 256},
      {"back from the first seen CG", 0, {Click(OnCell(2, 1)), Key(kScanLeft)}, {Mode::kChoosing, 0, 0, 1}, {}, 0},
      {"on from the last seen CG, reached from another page of the gallery",
       2,
       {Click(OnCell(4, 0)), Key(kScanRight), Key(kScanRight), Key(kScanRight), Key(kScanRight), Key(kScanRight)},
       {Mode::kChoosing, 31, 0, 1},
       {"gallery page 2 redrawn"},
       31 * 256},
  };
  See(kSeenAcrossTheList);
  // In the last case the viewer steps from 3 over 5, 60, 165 and 260 and then off the end.
  // Position 31 is on gallery page 31 / 12 = 2 and position 2 on page 0, so the gallery must
  // redraw. The other two cases end where they began and leave the journal empty.
  for (const Case& c : cases) {
    Open(c.entry);
    std::vector<std::vector<InputFrame>> input = c.input;
    // The added cancel falls on the grid and ends the viewer, which gives the position shown as a
    // multiple of 256: 31 * 256 = 7936.
    input.push_back(Key(kScanEscape));
    std::optional<Where> where;
    Journal journal;
    // Starts as true, so the test fails if the look is not reached.
    bool pictureShown = true;
    const std::optional<int32_t> result = Run(input, [&](size_t i, const Journal& since) {
      // The steps before the last one only lead up to the end of the list, so what they leave is
      // not compared.
      if (i != c.input.size() - 1) return;
      where = Now();
      journal = since;
      pictureShown = view_->GetPictureSprite()->IsVisible() != 0;
    });
    EXPECT_EQ(where, c.where) << c.what;
    EXPECT_EQ(journal, c.journal) << c.what;
    EXPECT_FALSE(pictureShown) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
  }
}

TEST_F(CGViewTest, CancelWhileViewingGoesBackToThePageOfTheCGShownLast) {
  // Variants 0 and 13 of position 6. The first is decided on page 0 and the step goes to the
  // second, so the page to return to differs from the page left: 13 / 12 = 1, cell 13 % 12 = 1.
  See({47, 47 + 13});
  Open(6);
  std::vector<std::string> misses = {"never looked"};
  std::optional<Where> where;
  Journal journal;
  const std::optional<int32_t> result = Run(
      {Click(OnCell(12, 0)), Key(kScanRight), Key(kScanEscape), Key(kScanEscape)}, [&](size_t i, const Journal& since) {
        // Step 2 is the first cancel, from the CG to the grid. The second cancel ends the viewer.
        if (i != 2) return;
        where = Now();
        journal = since;
        // Cell 5 is in row 1 and column 1, at (166 + 239, 152 + 139) = (405, 291). The point (620,
        // 320) is therefore (215, 29) inside it, and finding the locked piece there shows that the
        // CG is gone.
        misses = Misses({{{626, 667}, Sheet(34, 734), "page 2"},
                         {{169 + 239, 155}, ThumbnailColour(6, 13), "variant 13 in cell 1"},
                         {kInCGSquare, Sheet(630 + 215, 402 + 29), "locked cell 5 where the CG was"}});
      });
  EXPECT_EQ(where, (Where{CCGView::Mode::kChoosing, 6, 1, 13}));
  EXPECT_TRUE(misses.empty()) << ::testing::PrintToString(misses);
  EXPECT_EQ(journal, Journal{}) << "no sound, and the gallery stays on its page";
  EXPECT_EQ(result, 6 * 256);
}

// The function needs no viewer, only the number of cells on the page and whether the bar has
// arrows. Down from the lowest cell of a column leads to the left arrow if there are several pages
// and to return otherwise, and up from the left arrow goes to the last cell, index cells - 1.
TEST(CGViewArrows, TheArrowKeysFollowTheTable) {
  constexpr int32_t kNone = HitId::kNone;
  struct Case {
    const char* what;
    Arrow arrow;
    int32_t from;
    int32_t cells;
    bool severalPages;
    std::optional<int32_t> to;
  } const cases[] = {
      {"nothing under the pointer", Arrow::kLeft, kNone, 5, false, CellId(0)},
      {"nothing under the pointer, Up", Arrow::kUp, kNone, 12, true, CellId(0)},
      {"up from the top row", Arrow::kUp, CellId(2), 12, true, std::nullopt},
      {"up a row", Arrow::kUp, CellId(6), 12, true, CellId(2)},
      {"down a row", Arrow::kDown, CellId(1), 12, true, CellId(5)},
      {"down onto a missing cell, one page", Arrow::kDown, CellId(3), 6, false, kReturn},
      {"down onto a missing cell, several pages", Arrow::kDown, CellId(3), 6, true, kPreviousPage},
      {"down from the last row", Arrow::kDown, CellId(9), 12, true, kPreviousPage},
      {"left from column 0", Arrow::kLeft, CellId(4), 12, true, std::nullopt},
      {"left", Arrow::kLeft, CellId(5), 12, true, CellId(4)},
      {"right", Arrow::kRight, CellId(5), 12, true, CellId(6)},
      {"right from column 3", Arrow::kRight, CellId(3), 12, true, std::nullopt},
      {"right onto a missing cell", Arrow::kRight, CellId(4), 5, true, std::nullopt},
      {"a cell not on the page", Arrow::kUp, CellId(7), 5, true, std::nullopt},
      {"up from the left arrow: the last cell", Arrow::kUp, kPreviousPage, 7, true, CellId(6)},
      {"right from the left arrow", Arrow::kRight, kPreviousPage, 7, true, kNextPage},
      {"left from the left arrow", Arrow::kLeft, kPreviousPage, 7, true, std::nullopt},
      {"down from the left arrow", Arrow::kDown, kPreviousPage, 7, true, std::nullopt},
      {"up from the right arrow", Arrow::kUp, kNextPage, 12, true, CellId(11)},
      {"left from the right arrow", Arrow::kLeft, kNextPage, 12, true, kPreviousPage},
      {"right from the right arrow", Arrow::kRight, kNextPage, 12, true, kReturn},
      {"up from return", Arrow::kUp, kReturn, 2, false, CellId(1)},
      {"left from return, several pages", Arrow::kLeft, kReturn, 2, true, kNextPage},
      {"left from return, no arrows on the bar", Arrow::kLeft, kReturn, 2, false, std::nullopt},
      {"right from return", Arrow::kRight, kReturn, 2, true, std::nullopt},
      {"down from return", Arrow::kDown, kReturn, 2, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cg_view::ArrowTarget(c.arrow, c.from, c.cells, c.severalPages), c.to) << c.what;
  }
}

// Follows the moves in a running viewer, where each key starts from the item the last one reached.
// Position 6 has full pages: down leads over cells 0, 4 and 8 to the left arrow. Position 0 has
// two cells on one page, so down leads straight to return, and left from there goes nowhere.
TEST_F(CGViewTest, TheArrowKeysMoveThePointerOverTheGridAndTheBar) {
  struct Case {
    int32_t entry;
    std::vector<uint32_t> keys;
    int32_t hover;
  } const cases[] = {
      {6, {kScanDown}, CellId(0)},
      {6, {kScanDown, kScanDown, kScanDown, kScanDown}, kPreviousPage},
      {6, {kScanDown, kScanDown, kScanDown, kScanDown, kScanRight, kScanRight}, kReturn},
      {6, {kScanDown, kScanDown, kScanDown, kScanDown, kScanRight, kScanRight, kScanUp}, CellId(11)},
      {0, {kScanRight, kScanRight, kScanRight}, CellId(1)},
      {0, {kScanRight, kScanDown, kScanLeft}, kReturn},
  };
  See({0, 47});
  for (const Case& c : cases) {
    Open(c.entry);
    std::vector<std::vector<InputFrame>> input;
    // Without the settling frames: moving the pointer starts no transition to wait for.
    for (uint32_t key : c.keys) input.push_back(ScreenFixture::KeyPress(key));
    EXPECT_FALSE(Run(input));
    EXPECT_EQ(view_->GetHoverItem(), c.hover) << "entry " << c.entry << ", " << c.keys.size() << " keys";
  }
}

TEST_F(CGViewTest, LeftAloneTheViewerWaitsAndDrawsNothingNew) {
  See({0});
  Open(0);
  // Settled, then the pointer resting on nothing, on a cell, and on the CG decided.
  const std::vector<std::vector<InputFrame>> input = {Rest(kAway, 5), Rest(kAway, 12), Rest(OnCell(2, 0), 14),
                                                      Settled(ScreenFixture::ClickAt(OnCell(2, 0))),
                                                      Rest(OnCell(2, 0), 12)};
  // Each mark is the length of turns_ when a step ended, so marks[i - 1] to marks[i] is what the
  // loop did during step i.
  std::vector<size_t> marks;
  Run(input, [&](size_t, const Journal&) { marks.push_back(turns_.size()); });
  // Fatal, because the checks after it index marks up to 4.
  ASSERT_EQ(marks.size(), input.size());
  const auto expectRestful = [&](size_t from, size_t to, const char* what) {
    // Watched from the first block on: the frames before it take in the step's first input.
    const std::string watched = turns_.substr(marks[from], marks[to] - marks[from]);
    // Without a 'b' find gives npos, and adding 1 wraps to 0, so the whole stretch is watched and
    // a loop that did not block at all is still caught.
    const std::string resting = watched.substr(std::min(watched.size(), watched.find('b') + 1));
    // Two pumps in a row mean that the loop went round without waiting in between.
    EXPECT_EQ(resting.find("pp"), std::string::npos) << what << ": the loop ran without blocking: " << watched;
    EXPECT_EQ(resting.find('F'), std::string::npos) << what << ": a frame showed the same: " << watched;
  };
  expectRestful(0, 1, "on nothing");
  expectRestful(1, 2, "on a cell");
  // Step 3, in which the CG is decided and fades in, is left out, as new frames are expected
  // there.
  expectRestful(3, 4, "viewing the CG");
}

TEST_F(CGViewTest, OpeningTakesTheCoveringLayerAway) {
  AddLayer(cg_view::kCoveringLayer, 3);
  // Shown before the viewer opens, so the viewer has something to take away.
  document_->FindSpriteLayer(cg_view::kCoveringLayer)->SetVisible(1);
  Open(0);
  // Starts as true, so a run without a look fails the check.
  bool coveringShown = true;
  Run({Rest(kAway, kSettle)}, [&](size_t, const Journal&) {
    coveringShown = document_->FindSpriteLayer(cg_view::kCoveringLayer)->IsVisible() != 0;
  });
  EXPECT_FALSE(coveringShown);
  EXPECT_EQ(view_->GetBackgroundSprite()->IsVisible(), 0) << "put away as the viewer ends";
}

TEST_F(CGViewTest, ALoadThrownWhileACGIsShownLeavesNoSpriteOfTheViewerBehind) {
  See({0});
  // Counted before the viewer exists, so the same number at the end means that its sprites are
  // gone from the manager.
  const size_t listed = GetSpriteManager()->GetSprites().size();
  Open(0);
  size_t pumps = 0;
  onPump_ = [&] {
    // The pumps add up to one for the pointer put away, three for the click and kSettle for the
    // transition, so the throw comes when the CG is fully shown. The ten frames of rest after that
    // are spare, to keep the script from ending first.
    if (++pumps == 1 + 3 + kSettle) throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kNewMainScript};
  };
  Script(Join({{InputFrame::At(kAway)}, Click(OnCell(2, 0)), Rest(kAway, 10)}));
  // DoModal is called directly, since Run would leave its own callback in place when the exception
  // passes through it.
  EXPECT_THROW(view_->DoModal(), tagDOCUMENT_CODE);
  onPump_ = nullptr;
  // Still viewing and with sprites listed: the loop was left without its usual ending, so the
  // cleaning up is left to the destructor.
  EXPECT_EQ(view_->GetMode(), CCGView::Mode::kViewing);
  EXPECT_GT(GetSpriteManager()->GetSprites().size(), listed);
  // The gallery's stack unwinds through the viewer.
  view_.reset();
  EXPECT_EQ(GetSpriteManager()->GetSprites().size(), listed);
}

}  // namespace
