// The scene replay on a sheet of flat, distinct pieces: which cells show a still or a lock, its
// results and the extras record, unlock-all, the page items on its one page, the arrow keys, and
// the preview's cross-fade and the frames it asks for.
#include "screens/extras/scene_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/event.h"
#include "script/document.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/flat_picture.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"

namespace {

using namespace scene_mode;
using F = InputFrame;

// The sheet's pieces, each one flat colour; the pointed look only along the cell's top.
constexpr uint32_t kFrame = 0xFF101010;
constexpr uint32_t kOverlay = 0xFF202020;
constexpr uint32_t kLocked = 0xFF404040;
constexpr uint32_t kSidePanelColour = 0xFF505050;
constexpr uint32_t kPercentSign = 0xFF606060;
constexpr uint32_t kHelpBarColour = 0xFF707070;
constexpr uint32_t kBackground = 0xFF0A0B0C;
// Two rows are enough to tell the looks apart: a pixel in row 0 or 1 of a pointed cell shows the
// overlay, while one further down still shows the frame or the picture under it.
constexpr int32_t kOverlayRows = 2;
// The digit goes into the green byte, so the digits differ from each other: 7 gives 0xFF500750.
constexpr uint32_t PercentDigit(uint32_t d) { return 0xFF500050u | d << 8; }
// The item's place in kItemCuts goes into the red byte and its state into the green one, so a
// single pixel names both. Cut 0 in state 3 is red 0x40 and green 3 * 40 + 20 = 140, that is
// 0xFF408C11. Red stays within its byte up to cut 23.
constexpr uint32_t ItemColour(size_t cut, int32_t state) {
  return 0xFF000011u | static_cast<uint32_t>(0x40 + cut * 8) << 16 | static_cast<uint32_t>(state * 40 + 20) << 8;
}
// The stills, and each scene's preview pictures.
constexpr uint32_t Still(int32_t cell) { return 0xFF8000A0u | static_cast<uint32_t>(cell) << 8; }
// The picture number is in red and the scene in green: scene 3, picture 1 is 0xFF700399. A
// cross-fade within a scene therefore moves red, while the other bytes have the same value at both
// ends.
constexpr uint32_t PreviewColour(int32_t scene, int32_t frame) {
  return 0xFF000000u | static_cast<uint32_t>(0x30 + 0x40 * frame) << 16 | static_cast<uint32_t>(scene) << 8 | 0x99;
}

constexpr int32_t kSheetWidth = 1346;
constexpr int32_t kSheetHeight = 856;

using Pixels = std::vector<uint32_t>;

// Nothing is clipped here: the rectangle must lie wholly inside the pixels, whose rows are `width`
// long.
void Fill(Pixels& pixels, int32_t width, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
  for (int32_t row = y; row < y + h; ++row) std::fill_n(pixels.begin() + row * width + x, w, colour);
}

// The sheet starts as zeros, so whatever is not filled below stays fully transparent and cannot be
// mistaken for one of the pieces.
Pixels SheetPixels() {
  Pixels pixels(size_t{kSheetWidth} * kSheetHeight, 0);
  const auto fill = [&pixels](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    Fill(pixels, kSheetWidth, x, y, w, h, colour);
  };
  fill(kCellFrame.x, kCellFrame.y, kCellWidth, kCellHeight, kFrame);
  // Only the top rows of the overlay piece get a colour. The rest stays transparent, which lets
  // the cell's frame and picture show through when the overlay is laid over them.
  fill(kPointedOverlay.x, kPointedOverlay.y, kCellWidth, kOverlayRows, kOverlay);
  fill(kLockedCell.x, kLockedCell.y, kCellWidth, kCellHeight, kLocked);
  for (size_t i = 0; i < std::size(kItemCuts); ++i) {
    const SheetCut& cut = kItemCuts[i];
    // The four states of an item lie on the sheet at a fixed step from each other, sideways or
    // downwards as its cut says.
    for (int32_t s = 0; s < 4; ++s) {
      fill(cut.sheetX + cut.stepX * s, cut.sheetY + cut.stepY * s, cut.width, cut.height, ItemColour(i, s));
    }
  }
  fill(kSidePanel.sheetX, kSidePanel.sheetY, kSidePanel.width, kSidePanel.height, kSidePanelColour);
  // The digits stand side by side, 43 pixels each: 7 starts at x 301, and 9 ends at 430, where the
  // percent sign begins.
  for (uint32_t d = 0; d < 10; ++d) fill(43 * static_cast<int32_t>(d), 686, 43, 48, PercentDigit(d));
  fill(430, 686, 43, 48, kPercentSign);
  fill(0, 656, 513, 30, kHelpBarColour);
  return pixels;
}

ArchiveMember PartsSheet() {
  return PictureMember(kPartsSheetName, kSheetWidth, kSheetHeight, SheetPixels(), {0, 0, kSheetWidth, kSheetHeight});
}

ArchiveMember Stills() {
  constexpr int32_t kWidth = 3 * kThumbnailWidth;
  constexpr int32_t kHeight = 3 * kThumbnailHeight;
  Pixels pixels(size_t{kWidth} * kHeight);
  // The cell without a scene gets a still too. If the screen drew it, its colour would show, so an
  // empty ninth cell on the page proves that nothing was drawn there.
  for (int32_t cell = 0; cell < kCellsPerPage; ++cell) {
    const platform::Point at = ThumbnailInSheet(0, cell);
    Fill(pixels, kWidth, at.x, at.y, kThumbnailWidth, kThumbnailHeight, Still(cell));
  }
  return PictureMember(kThumbnailSheetName, kWidth, kHeight, pixels, {0, 0, kWidth, kHeight});
}

Pixels PreviewPixels(int32_t scene) {
  constexpr int32_t kWidth = kPreviewFrames * kThumbnailWidth;
  Pixels pixels(size_t{kWidth} * kThumbnailHeight);
  // The pictures of one scene lie in a single row, picture f starting at f thumbnail widths.
  for (int32_t f = 0; f < kPreviewFrames; ++f) {
    Fill(pixels, kWidth, f * kThumbnailWidth, 0, kThumbnailWidth, kThumbnailHeight, PreviewColour(scene, f));
  }
  return pixels;
}

ArchiveMember PreviewPicture(int32_t scene) {
  constexpr int32_t kWidth = kPreviewFrames * kThumbnailWidth;
  return PictureMember(PreviewPictureName(scene), kWidth, kThumbnailHeight, PreviewPixels(scene),
                       {0, 0, kWidth, kThumbnailHeight});
}

// The colour of `from` cross-faded towards `to` by the level, as the blitter mixes each byte.
uint32_t Mixed(int32_t level, uint32_t to, uint32_t from) {
  // Each product is divided by 255 and rounded down on its own before the two are added, so a byte
  // equal on both sides can lose one. At level 127, red 0x70 over 0x30 gives 55 + 24 = 79, blue
  // 0x99 over 0x99 gives 76 + 76 = 152 instead of 153, and alpha gives 127 + 128 = 255. Adding
  // first and dividing once would miss the expected pixels.
  uint32_t mixed = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const uint32_t a = to >> shift & 0xFF;
    const uint32_t b = from >> shift & 0xFF;
    mixed |= (static_cast<uint32_t>(level) * a / 255 + static_cast<uint32_t>(255 - level) * b / 255) << shift;
  }
  return mixed;
}

// Each record is the id followed by left, top, right and bottom. The places come from the same
// CellPlace and kItemCuts that Middle uses, so a click aimed by Middle lands in the area of its
// id.
std::vector<std::vector<int32_t>> Areas() {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t cell = 0; cell < kCellsPerPage; ++cell) {
    const platform::Point at = CellPlace(cell);
    areas.push_back({Cell(cell), at.x, at.y, at.x + kCellWidth, at.y + kCellHeight});
  }
  for (const SheetCut& cut : kItemCuts)
    areas.push_back({cut.item, cut.x, cut.y, cut.x + cut.width, cut.y + cut.height});
  return areas;
}

// A cell's place is worked out from its index and another item's is looked up in kItemCuts. The
// cut found is used unchecked, so `id` must belong to one of the two.
platform::Point Middle(int32_t id) {
  if (HitId::Of(id).group == kCellGroup) {
    const platform::Point at = CellPlace(static_cast<int32_t>(HitId::Of(id).index));
    return {at.x + kCellWidth / 2, at.y + kCellHeight / 2};
  }
  const SheetCut* cut = FindSheetCut(kItemCuts, id);
  return {cut->x + cut->width / 2, cut->y + cut->height / 2};
}

// The distance from the start of kItemCuts is the same index that SheetPixels gave to ItemColour,
// which makes the colours comparable.
size_t CutIndex(int32_t id) { return static_cast<size_t>(FindSheetCut(kItemCuts, id) - kItemCuts); }

const std::string kDecide = "sound ses_001.wav";

class SceneModeTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_ = {{kAreaName, MakeAreaFile(Areas())}};
    std::vector<ArchiveMember> pictures = {PartsSheet(), Stills()};
    for (int32_t scene = 0; scene < 8; ++scene) pictures.push_back(PreviewPicture(scene));
    Start({{"start.mes", "end\n"}}, pictures);
    CScriptFlags& flags = document_->GetFlags();
    // The flags must reach past 3109, the highest number the tests index directly. All zero means
    // that no scene has been seen and no section is open.
    flags.byteFlags.assign(3200, 0);
    flags.values.resize(100);
    // Both layers start in one known colour, so a pixel of layer 0 that still has it was not drawn
    // on. The document takes ownership of each layer.
    for (int32_t number : {0, 1}) {
      std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
      ASSERT_TRUE(layer->Create(0, 0, 1280, 720, CSprite::kNoPriority));
      layer->FillRect(0, 0, 1280, 720, kBackground, 1);
      document_->RegisterSpriteLayer(number, std::move(layer));
    }
    // The fades play on the fixture's clock.
    if (CFadeSprite* fade = document_->GetEffectSprite()) fade->SetTaskList(&tasks_);
  }
  void TearDown() override {
    // The pump callbacks capture locals of the test body by reference, and those are gone by now,
    // so the callback is dropped before anything else. The screen goes next, while the fixture it
    // was built on still stands.
    onPump_ = nullptr;
    screen_.reset();
    ClearScreenRegistry();
    // The current extras mode is kept outside the fixture, so it is put back here or the next test
    // would start with it.
    extras_mode::SetCurrent(omake_parts::kNoMode);
    ScreenFixture::TearDown();
  }

  CScriptFlags& Flags() { return document_->GetFlags(); }
  // Cells are those of the first page. Flags are only set, never cleared, so a test that runs
  // several cases has to zero them itself.
  void See(std::initializer_list<int32_t> cells) {
    for (int32_t cell : cells) Flags().byteFlags[static_cast<size_t>(kSceneFlags[0][static_cast<size_t>(cell)])] = 1;
  }

  // Runs a screen on the frames given, after its opening, and gives its result.
  int32_t Run(std::vector<F> frames) {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    context.host = &host_;
    // The screen stays alive after its run so that tests can read its page and preview. The next
    // Run replaces it, and the old one is destroyed only once the new one has been built.
    screen_ = std::make_unique<CHScMode>(context);
    EXPECT_EQ(screen_->CreateParts(), 1);
    // Thirty frames with the pointer at a spot over no item let the opening pass, so the first
    // frame of the test meets a screen that is ready for input.
    std::vector<F> all(30, F::At({5, 5}));
    all.insert(all.end(), frames.begin(), frames.end());
    Script(all);
    return screen_->DoModal().integer;
  }
  // The pointer rests on the item for two frames before the button goes down for one, and stays
  // there for two more. The item is thus pointed at before the press, and the release falls on it
  // as well.
  static std::vector<F> Click(int32_t id) {
    const platform::Point at = Middle(id);
    return {F::At(at), F::At(at), F::At(at, {CInput::kLeftButton}), F::At(at), F::At(at)};
  }

  uint32_t Page(int32_t x, int32_t y) { return LayerPixel(screen_->GetPageSprite(), x, y); }
  uint32_t Background(int32_t x, int32_t y) { return LayerPixel(document_->FindSpriteLayer(0), x, y); }
  // Ten pixels in is past the frame's border and inside the still, whereas one pixel in, as some
  // checks read, is the frame itself.
  uint32_t InCell(int32_t cell) { return Page(CellPlace(cell).x + 10, CellPlace(cell).y + 10); }

  std::vector<std::string> journal_;
  screen_fakes::JournalSound sound_{&journal_};
  // Declared after the journal and the sound it is given a pointer to, so it would be destroyed
  // before them even without TearDown.
  std::unique_ptr<CHScMode> screen_;
};

TEST_F(SceneModeTest, SeenScenesShowTheirStillsUnseenOnesALockThatIgnoresDecide) {
  See({0, 2, 7});
  // A played scene ends the run with its own number as the result, so reaching kResultBack also
  // shows that the click on the locked cell 1 did not start it.
  EXPECT_EQ(Run(Join({Click(Cell(1)), Click(kBack)})), kResultBack);
  EXPECT_EQ(journal_, std::vector<std::string>{kDecide}) << "the locked scene made no sound";
  for (int32_t cell : {0, 2, 7}) {
    EXPECT_EQ(InCell(cell), Still(cell)) << cell;
    EXPECT_EQ(Page(CellPlace(cell).x + 1, CellPlace(cell).y + 1), kFrame) << cell;
  }
  for (int32_t cell : {1, 3, 4, 5, 6}) EXPECT_EQ(InCell(cell), kLocked) << cell;
  EXPECT_EQ(InCell(8), 0u) << "the ninth cell holds no scene";
  EXPECT_EQ(screen_->Playable(), (std::array<bool, 9>{true, false, true, false, false, false, false, true, false}));
  EXPECT_EQ(Page(8 + 5, 300 + 5), kSidePanelColour);
  // Three of eight: 37%, on the background over its help bar.
  EXPECT_EQ(Background(1126 + 1, 97 + 1), PercentDigit(7));
  // The places are one digit width apart: hundreds at 1040, tens at 1083, units at 1126 and the
  // percent sign at 1169.
  EXPECT_EQ(Background(1083 + 1, 97 + 1), PercentDigit(3));
  EXPECT_EQ(Background(1169 + 1, 97 + 1), kPercentSign);
  EXPECT_EQ(Background(664 + 1, 690 + 1), kHelpBarColour);
}

TEST_F(SceneModeTest, ResultsAndTheExtrasRecord) {
  struct Case {
    const char* what;
    std::vector<int32_t> openFlags;
    std::vector<F> frames;
    int32_t result;
    int32_t rememberedPage;  // system value 17 after the run
    int32_t sectionAsked;    // system value 19 after the run
    size_t sounds;
  };
  // 5 and 9 are the values put in before each run, so finding them afterwards means the run left
  // them alone. Back keeps both; a scene stores its page, 0; an open section stores the page and
  // its own number, 0 for the gallery and 2 for the music room.
  const Case cases[] = {
      {"a seen scene", {}, Click(Cell(2)), 2, 0, 9, 1},
      {"back", {}, Click(kBack), kResultBack, 5, 9, 1},
      {"the CG gallery, open", {3002}, Click(kCGGalleryButton), 256, 0, 0, 1},
      {"the music room, open", {3004}, Click(kMusicRoomButton), 258, 0, 2, 1},
      {"a closed section does nothing", {}, Join({Click(kMusicRoomButton), Click(kBack)}), kResultBack, 5, 9, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    // The cases share one document, so flags set by the case before are cleared first; otherwise a
    // section opened there would still be open.
    std::fill(Flags().byteFlags.begin(), Flags().byteFlags.end(), 0);
    See({2});
    for (int32_t flag : c.openFlags) Flags().byteFlags[static_cast<size_t>(flag)] = 1;
    // A remembered page the screen has not opens the first.
    Flags().systemValues[kRememberedPage] = CScriptValue(5);
    Flags().systemValues[kSectionAsked] = CScriptValue(9);
    EXPECT_EQ(Run(c.frames), c.result);
    EXPECT_EQ(screen_->GetPage(), 0);
    EXPECT_EQ(journal_, std::vector<std::string>(c.sounds, kDecide));
    EXPECT_EQ(Flags().systemValues[kRememberedPage].integer, c.rememberedPage);
    EXPECT_EQ(Flags().systemValues[kSectionAsked].integer, c.sectionAsked);
    EXPECT_EQ(screen_->GetPreview()->GetScene(), -1) << "no preview outlives the screen";
  }
}

TEST_F(SceneModeTest, UnlockAllAsksAndOnlyAYesUnlocksEveryScene) {
  struct Case {
    const char* what;
    std::optional<int32_t> answer;  // none: the box cannot be made
    bool unlocks;
  };
  const Case cases[] = {{"yes", 0, true}, {"no", 1, false}, {"no box", std::nullopt, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::fill(Flags().byteFlags.begin(), Flags().byteFlags.end(), 0);
    See({0});
    if (c.answer) {
      // The journal's box gives the answer it was registered with: 0 is yes and 1 is no.
      screen_fakes::RegisterJournalConfirm(&journal_, *c.answer);
    } else {
      // The factory hands back no dialog at all. The screen must take that like a no and carry on
      // until back is clicked.
      RegisterScreen<ScreenId::kConfirmDialogEx>([] { return std::unique_ptr<IConfirmDialog>(); });
    }
    journal_.clear();
    EXPECT_EQ(Run(Join({Click(kUnlockAll), Click(kBack)})), kResultBack);
    if (c.answer) {
      EXPECT_EQ(journal_[1], "confirm 1");
    }
    // Scene 0 was seen from the start, so these seven flags are the rest of the eight scenes. 3109
    // is the first number past them and must not be touched.
    for (int32_t flag = 3102; flag <= 3108; ++flag) {
      EXPECT_EQ(Flags().byteFlags[static_cast<size_t>(flag)], c.unlocks ? 1 : 0) << flag;
    }
    EXPECT_EQ(Flags().byteFlags[3109], 0);
    EXPECT_EQ(InCell(7), c.unlocks ? Still(7) : kLocked);
    // One scene of eight is 12.5%, shown as 12: the hundreds place stays bare background and the
    // units show 2. All eight give 100, with 1 in the hundreds and 0 in the units.
    EXPECT_EQ(Background(1040 + 1, 97 + 1), c.unlocks ? PercentDigit(1) : kBackground);
    EXPECT_EQ(Background(1126 + 1, 97 + 1), c.unlocks ? PercentDigit(0) : PercentDigit(2));
  }
}

TEST_F(SceneModeTest, OnItsOnePageThePageArrowsAreGreyAndDoNothing) {
  See({0});
  std::vector<int32_t> pages;
  onPump_ = [&] {
    // A negative page means none has been opened yet. Only changes are recorded, so a turn to
    // another page and back would leave three entries instead of one.
    if (screen_ && screen_->GetPage() >= 0 && (pages.empty() || pages.back() != screen_->GetPage())) {
      pages.push_back(screen_->GetPage());
    }
  };
  const std::vector<F> frames = Join({Click(kPreviousPage),
                                      Click(kNextPage),
                                      Click(PageTab(0)),
                                      {F(std::vector<uint32_t>{}, 1), F(std::vector<uint32_t>{})},
                                      {F(std::vector<uint32_t>{}, -1), F(std::vector<uint32_t>{})},
                                      Click(kBack)});
  EXPECT_EQ(Run(frames), kResultBack);
  EXPECT_EQ(pages, std::vector<int32_t>{0});
  EXPECT_EQ(journal_, std::vector<std::string>{kDecide}) << "only back sounded";
  EXPECT_EQ(Page(1148 + 2, 274 + 2), ItemColour(CutIndex(kPreviousPage), 3));
  EXPECT_EQ(Page(1148 + 2, 430 + 2), ItemColour(CutIndex(kNextPage), 3));
  // The tab of the open page is drawn in its own state, not in state 3 that the two arrows show.
  EXPECT_EQ(Page(1148 + 2, 336 + 2), ItemColour(CutIndex(PageTab(0)), kCurrentTabState));
}

TEST_F(SceneModeTest, APointedSceneShowsItsPreviewAndAHeldPictureAsksForNoFrame) {
  See({0, 4});
  const platform::Point on = Middle(Cell(4));
  uint32_t startedAt = 0;
  int framesAtStart = 0;
  int framesWhileHeld = 0;
  int framesInTheFade = 0;
  DrawAtWaits();
  onPump_ = [&] {
    if (!screen_) return;
    const int32_t scene = screen_->GetPreview()->GetScene();
    // Zero stands for "not started yet", so the start time and the count of frames are taken once,
    // at the first pump that finds scene 4 in the preview.
    if (scene == 4 && startedAt == 0) {
      // The pump after the one whose Update started it, the hover's frame asked for.
      startedAt = now_;
      framesAtStart = Presents();
    }
    if (startedAt == 0) return;
    const int32_t since = static_cast<int32_t>(now_ - startedAt);
    // The first picture is held for half a second more; the task runs at every pump meanwhile.
    if (since < kHoldMs - kFirstHoldMs - 2 * static_cast<int32_t>(kFrameMs)) framesWhileHeld = Presents();
    // Both counters follow the running total while their window is open and keep its last value.
    // This window closes kHoldMs after the start, and as the preview starts half a second into its
    // hold, that is half way through the first cross-fade. The difference between the counters is
    // therefore the frames drawn in the fade's first half.
    if (since < kHoldMs) framesInTheFade = Presents();
  };
  EXPECT_EQ(Run(Join({Rest(on, 70), Click(kBack)})), kResultBack);
  ASSERT_NE(startedAt, 0u) << "no preview started";
  EXPECT_EQ(framesWhileHeld, framesAtStart) << "a held picture asked for frames";
  EXPECT_GT(framesInTheFade, framesWhileHeld + 20) << "the cross-fade draws at the task's pace";
  CSpriteLayer* sprite = screen_->GetPreview()->GetSprite();
  // Hiding the sprite does not move it, so its place can still be checked after the run.
  EXPECT_EQ(sprite->GetRect()->left, CellPlace(4).x);
  EXPECT_EQ(sprite->GetRect()->top, CellPlace(4).y);
  EXPECT_FALSE(sprite->IsVisible()) << "back hid it";
}

TEST_F(SceneModeTest, TheTaskSleepsWithNoPreviewAndThroughAHeldPicture) {
  See({0, 4});
  struct Turn {
    uint32_t now;
    int32_t scene;
    uint32_t wait;  // the task thread's sleep after the pump's run
    std::optional<uint32_t> heldUntil;
  };
  std::vector<Turn> turns;
  onPump_ = [&] {
    // The pump also runs while the screen is opening, when there may be no preview to ask.
    if (!screen_ || !screen_->GetPreview()) return;
    ScenePreview& preview = *screen_->GetPreview();
    // The wait and the end of the hold are taken at the same moment, so they can be compared
    // exactly afterwards.
    turns.push_back({now_, preview.GetScene(), tasks_.GetTimeToNextDue(), preview.HeldUntil(now_)});
  };
  EXPECT_EQ(Run(Join({Rest({5, 5}, 40), Rest(Middle(Cell(4)), 160), Rest({5, 5}, 10), Click(kBack)})), kResultBack);

  const auto started = std::find_if(turns.begin(), turns.end(), [](const Turn& t) { return t.scene == 4; });
  ASSERT_NE(started, turns.end()) << "no preview started";
  // The loop below steps back ten turns from the start, which needs that many to exist.
  ASSERT_GE(started - turns.begin(), 10);
  for (auto turn = started - 10; turn != started; ++turn) {
    EXPECT_EQ(turn->wait, CEvent::kInfinite) << "nothing pointed at, yet the task thread wakes at " << turn->now;
  }
  int held = 0;
  int fading = 0;
  auto turn = started;
  for (; turn != turns.end() && turn->scene == 4; ++turn) {
    SCOPED_TRACE(turn->now);
    if (turn->heldUntil) {
      ++held;
      // The sleep has to end exactly where the hold does: a shorter one would wake the thread for
      // nothing, a longer one would start the cross-fade late.
      EXPECT_EQ(turn->now + turn->wait, *turn->heldUntil) << "a held picture wakes the task thread before its fade";
    } else {
      ++fading;
      EXPECT_LE(turn->wait, IAppTask::kDefaultInterval + 1) << "the cross-fade steps at the task's pace";
    }
  }
  EXPECT_GT(held, 20);
  EXPECT_GT(fading, 20);
  // The loop above stopped at the first turn without scene 4. Five turns must remain after it for
  // the checks that follow.
  ASSERT_GE(turns.end() - turn, 5);
  for (const auto hidden = turn + 5; turn != hidden; ++turn) {
    EXPECT_EQ(turn->scene, -1);
    EXPECT_EQ(turn->wait, CEvent::kInfinite) << "the hidden preview left its task on the list at " << turn->now;
  }
}

// The preview on its own, stepped at chosen moments of the fixture's clock.
class ScenePreviewTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Start({{"start.mes", "end\n"}});
    sheet_.reset(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(sheet_->Create(0, 0, kSheetWidth, kSheetHeight, CSprite::kNoPriority));
    const Pixels pixels = SheetPixels();
    // Only the strip under the cell's frame is copied, one cell wide and two high, because the
    // preview needs just the frame and the pointed overlay from this sheet.
    for (int32_t y = 0; y < kCellHeight * 2; ++y) {
      for (int32_t x = 0; x < kCellWidth; ++x) {
        const uint32_t colour = pixels[static_cast<size_t>(y) * kSheetWidth + kCellFrame.x + x];
        // Transparent pixels are left out so that they stay transparent; painted, they would make
        // the overlay cover the picture.
        if (colour != 0) sheet_->FillRect(kCellFrame.x + x, y, 1, 1, colour, 1);
      }
    }
    std::unique_ptr<CSpriteLayer> frames(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(frames->Create(0, 0, kPreviewSheetWidth, kPreviewSheetHeight, CSprite::kNoPriority));
    std::unique_ptr<CSpriteLayer> sprite(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(sprite->Create(0, 0, kCellWidth, kCellHeight, 1));
    // The preview takes over the two layers moved into it but only borrows the sheet, which must
    // outlive it. This is why TearDown resets the preview first.
    preview_ = std::make_unique<ScenePreview>(host_, sheet_.get(), std::move(frames), std::move(sprite));
  }
  void TearDown() override {
    preview_.reset();
    sheet_.reset();
    ScreenFixture::TearDown();
  }

  // Stands in for loading a scene's picture: it paints the three pictures straight into the layer
  // the preview passes and reports success.
  static bool LoadScene(int32_t scene, CSpriteLayer& frames) {
    for (int32_t f = 0; f < kPreviewFrames; ++f) {
      frames.FillRect(f * kThumbnailWidth, 0, kThumbnailWidth, kThumbnailHeight, PreviewColour(scene, f), 1);
    }
    return true;
  }
  // Twenty pixels inside the thumbnail is clear of the frame's border and of the overlay's two
  // rows, so this reads the preview picture alone.
  uint32_t Picture() { return LayerPixel(preview_->GetSprite(), kThumbnailInset + 20, kThumbnailInset + 20); }

  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<ScenePreview> preview_;
};

TEST_F(ScenePreviewTest, EachPictureIsHeldASecondThenCrossFadedIntoTheNextOverASecond) {
  const uint32_t start = now_;
  preview_->Start(3, {100, 200}, start, [](CSpriteLayer& frames) { return LoadScene(3, frames); });
  CSpriteLayer* sprite = preview_->GetSprite();
  ASSERT_TRUE(sprite->IsVisible());
  EXPECT_EQ(sprite->GetRect()->left, 100);
  EXPECT_EQ(Picture(), PreviewColour(3, 0)) << "the first picture shows at once";
  EXPECT_EQ(LayerPixel(sprite, 1, 60), kFrame);
  EXPECT_EQ(LayerPixel(sprite, 60, 0), kOverlay);
  // Times from the start of the first picture's hold, which began half a second before.
  const uint32_t held = start - kFirstHoldMs;
  // Each picture takes 2000 ms, a hold and then a fade, and the third leads back to the first at
  // 6000. At 1500 the fade is 500 of 1000 ms in, so the level is 500 * 255 / 1000 = 127, rounded
  // down. The step at 2000 still draws because it brings the next picture to full; at 2016 nothing
  // changes any more.
  const struct {
    uint32_t at;
    bool draws;
    uint32_t picture;
  } steps[] = {
      {600, false, PreviewColour(3, 0)},
      {1000, false, PreviewColour(3, 0)},
      {1500, true, Mixed(127, PreviewColour(3, 1), PreviewColour(3, 0))},
      {2000, true, PreviewColour(3, 1)},
      {2016, false, PreviewColour(3, 1)},
      {3000, false, PreviewColour(3, 1)},
      {3500, true, Mixed(127, PreviewColour(3, 2), PreviewColour(3, 1))},
      {4000, true, PreviewColour(3, 2)},
      {5500, true, Mixed(127, PreviewColour(3, 0), PreviewColour(3, 2))},
      {6000, true, PreviewColour(3, 0)},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at);
    // Step comes before the pixel is read, since it is what brings the sprite up to the given
    // time.
    EXPECT_EQ(preview_->Step(held + step.at), step.draws);
    EXPECT_EQ(Picture(), step.picture);
    EXPECT_EQ(LayerPixel(sprite, 60, 1), kOverlay) << "the pointed look stays over it";
  }
  preview_->Hide();
  EXPECT_FALSE(sprite->IsVisible());
  // 7500 is the middle of a cross-fade, where a preview still shown would draw, so the false comes
  // from the hiding.
  EXPECT_FALSE(preview_->Step(held + 7500)) << "a hidden preview draws nothing";
}

TEST_F(ScenePreviewTest, AHeldPictureSaysWhenItsCrossFadeBegins) {
  const uint32_t start = now_;
  EXPECT_EQ(preview_->HeldUntil(start), std::nullopt) << "nothing shown";
  preview_->Start(3, {100, 200}, start, [](CSpriteLayer& frames) { return LoadScene(3, frames); });
  // Times from the start of the first picture's hold; none while a cross-fade runs.
  const uint32_t held = start - kFirstHoldMs;
  // A hold includes its last millisecond: at 1000 the picture still stands and the answer is 1001,
  // the first moment of the fade. The next hold begins at 2000 and ends the same way, at 3001.
  const struct {
    uint32_t at;
    std::optional<uint32_t> until;
  } cases[] = {
      {500, 1001}, {1000, 1001}, {1001, std::nullopt}, {1999, std::nullopt}, {2000, 3001}, {3000, 3001},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    // The preview is stepped to the moment first, so that HeldUntil is asked about the picture
    // that belongs to it.
    preview_->Step(held + c.at);
    const std::optional<uint32_t> until = preview_->HeldUntil(held + c.at);
    ASSERT_EQ(until.has_value(), c.until.has_value());
    if (until) {
      EXPECT_EQ(*until - held, *c.until);
    }
  }
  preview_->Hide();
  EXPECT_EQ(preview_->HeldUntil(held + 3500), std::nullopt) << "hidden";
}

TEST_F(ScenePreviewTest, APreviewWhosePicturesCannotLoadShowsNothing) {
  preview_->Start(2, {0, 0}, now_, [](CSpriteLayer& frames) { return LoadScene(2, frames); });
  // Scene 2 is already showing when the load of scene 5 fails. The failure must take the old
  // preview away too, not leave it up in its former place.
  preview_->Start(5, {290, 0}, now_, [](CSpriteLayer&) { return false; });
  EXPECT_FALSE(preview_->GetSprite()->IsVisible());
  EXPECT_EQ(preview_->GetScene(), -1);
  EXPECT_FALSE(preview_->Step(now_ + 5000));
}

TEST(SceneModeArrows, KeysLeadAlongTheGridAndAroundIt) {
  std::array<bool, 9> eight{};
  std::fill_n(eight.begin(), 8, true);
  std::array<bool, 9> one{};
  one[0] = true;
  struct Case {
    // No `from` means nothing is pointed at yet, and no `to` means the key leads nowhere.
    std::optional<int32_t> from;
    Arrow arrow;
    const std::array<bool, 9>& used;
    std::optional<int32_t> to;
  };
  // Cells lie three to a row, so up and down change the index by three: 4 leads to 1 and to 7.
  // Cell 8 holds no scene, so down from 5 and right from 7 lead nowhere. Where the grid itself
  // ends, the keys go on to the items around it: right from 5 to unlock-all, down from 6 to back.
  const Case cases[] = {
      {std::nullopt, Arrow::kRight, eight, Cell(0)},
      {Cell(1), Arrow::kUp, eight, std::nullopt},
      {Cell(4), Arrow::kUp, eight, Cell(1)},
      {Cell(4), Arrow::kDown, eight, Cell(7)},
      {Cell(5), Arrow::kDown, eight, std::nullopt},
      {Cell(6), Arrow::kDown, eight, kBack},
      {Cell(3), Arrow::kLeft, eight, kCGGalleryButton},
      {Cell(4), Arrow::kLeft, eight, Cell(3)},
      {Cell(5), Arrow::kRight, eight, kUnlockAll},
      {Cell(6), Arrow::kRight, eight, Cell(7)},
      {Cell(7), Arrow::kRight, eight, std::nullopt},
      {kPreviousPage, Arrow::kDown, eight, PageTab(0)},
      {kPreviousPage, Arrow::kLeft, eight, Cell(2)},
      {kPreviousPage, Arrow::kLeft, one, Cell(1)},
      {kPreviousPage, Arrow::kUp, eight, std::nullopt},
      {kNextPage, Arrow::kUp, eight, PageTab(0)},
      {kNextPage, Arrow::kDown, eight, kBack},
      {PageTab(0), Arrow::kUp, eight, kPreviousPage},
      {PageTab(0), Arrow::kDown, eight, kNextPage},
      {PageTab(0), Arrow::kLeft, eight, Cell(2)},
      {kBack, Arrow::kUp, eight, kUnlockAll},
      {kBack, Arrow::kLeft, eight, Cell(7)},
      {kBack, Arrow::kRight, eight, std::nullopt},
      {kUnlockAll, Arrow::kDown, eight, kBack},
      {kUnlockAll, Arrow::kLeft, eight, Cell(2)},
      {kCGGalleryButton, Arrow::kDown, eight, kMusicRoomButton},
      {kCGGalleryButton, Arrow::kRight, eight, Cell(0)},
      {kMusicRoomButton, Arrow::kUp, eight, kCGGalleryButton},
      {kMusicRoomButton, Arrow::kRight, eight, Cell(0)},
  };
  for (const Case& c : cases) {
    // A failing case is named by the id it starts from, with -1 for none, and the number of its
    // arrow.
    EXPECT_EQ(ArrowTarget(c.arrow, c.from, c.used), c.to)
        << (c.from ? *c.from : -1) << " arrow " << static_cast<int>(c.arrow);
  }
}

TEST(SceneModeHelp, EachItemSaysWhatItDoes) {
  // Scenes are counted from one in the text and padded to two digits, so cell 3 reads 04. The page
  // number also counts from one but has no padding.
  EXPECT_EQ(HelpText(Cell(3), 0), "シーン04を再生します");
  EXPECT_EQ(HelpText(PageTab(0), 0), "1ページを開きます");
  EXPECT_EQ(HelpText(kCGGalleryButton, 0), "CGモードに移動します");
  EXPECT_EQ(HelpText(kMusicRoomButton, 0), "音楽鑑賞モードに移動します");
  EXPECT_EQ(HelpText(kUnlockAll, 0), "");
  // The picture's name counts from zero, unlike the help text: scene 7 is 07 here.
  EXPECT_EQ(PreviewPictureName(7), "scene_thumb07.akb");
}

}  // namespace
