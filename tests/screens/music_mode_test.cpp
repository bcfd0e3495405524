// The music room on sheets of flat, distinct pieces and a music channel that only notes what it
// is asked: locked and heard tracks, playing, stopping and switching, a track that ends by
// itself, the list's scroll limits, unlock-all, the volume knob, the results and the arrows.
#include "screens/extras/music_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "screens/extras/music_mode_titles.h"
#include "script/document.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/flat_picture.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"

namespace {

using namespace music_room;
using F = InputFrame;

// Every piece of the screen sheet the room cuts, each state its own flat colour.
std::vector<SheetCut> ScreenSheetCuts() {
  // The item cuts come first, so a piece's index here equals its index in kItemCuts; CutIndex
  // relies on that when a test looks up an expected colour.
  std::vector<SheetCut> cuts(std::begin(kItemCuts), std::end(kItemCuts));
  cuts.push_back(ThumbCut(0));
  cuts.push_back(KnobCut(0.0f));
  cuts.push_back(kVolumeTrack);
  cuts.push_back(VolumeFillCut(1.0f));
  return cuts;
}
// Red carries the cut and green the state, with a fixed blue of 0x11. Cut 2 in state 1 gives red
// 64 + 16 = 0x50 and green 40 + 20 = 0x3C, so 0xFF503C11. Red stays within its byte only up to cut
// 23.
constexpr uint32_t ScreenColour(size_t cut, int32_t state) {
  return 0xFF000011u | static_cast<uint32_t>(0x40 + cut * 8) << 16 | static_cast<uint32_t>(state * 40 + 20) << 8;
}
// Blue 0x77 keeps these apart from the screen sheet's colours. Track 1 in state 2 gives red 38 and
// green 110, so 0xFF266E77; the last track, 23, reaches red 214 and still fits its byte.
constexpr uint32_t TrackColour(int32_t track, int32_t state) {
  return 0xFF000077u | static_cast<uint32_t>(track * 8 + 30) << 16 | static_cast<uint32_t>(state * 50 + 10) << 8;
}
constexpr uint32_t kDecorationColour = 0xFF5A5A5A;
constexpr uint32_t kBackground = 0xFF0A0B0C;

// A row-major picture that starts fully transparent, so whatever no Fill touches reads as 0.
struct Canvas {
  int32_t width, height;
  std::vector<uint32_t> pixels;
  Canvas(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * h, 0) {}
  // The rectangle is clipped to the canvas, so a piece that reaches over an edge never writes
  // outside the pixels.
  void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    for (int32_t row = std::max(0, y); row < std::min(height, y + h); ++row) {
      for (int32_t column = std::max(0, x); column < std::min(width, x + w); ++column) {
        pixels[size_t(row) * width + column] = colour;
      }
    }
  }
  ArchiveMember Member(const std::string& name) const {
    return PictureMember(name, width, height, pixels, {0, 0, width, height});
  }
};

// Decorations are painted first, so where a control's piece overlaps one, the control's colour
// wins and the pixel checks still hold.
ArchiveMember ScreenSheet() {
  Canvas sheet(1280, 720);
  for (const SheetCut& d : kDecorations) sheet.Fill(d.sheetX, d.sheetY, d.width, d.height, kDecorationColour);
  const std::vector<SheetCut> cuts = ScreenSheetCuts();
  for (size_t i = 0; i < cuts.size(); ++i) {
    const SheetCut& cut = cuts[i];
    for (int32_t s = 0; s < 4; ++s) {
      sheet.Fill(cut.sheetX + cut.stepX * s, cut.sheetY + cut.stepY * s, cut.width, cut.height, ScreenColour(i, s));
      // A piece without steps has a single image. Without this break the later states would paint
      // over it and leave the colour of state 3.
      if (cut.stepX == 0 && cut.stepY == 0) break;
    }
  }
  return sheet.Member(kScreenSheet);
}

// Tracks lie in two columns with four state images below one another, which gives 1536 by 4 * 64 *
// 24 / 2 = 3072 pixels. The row passed to RowCut is always 0 because the place on the sheet
// depends on the track alone.
ArchiveMember ListSheet() {
  Canvas sheet(2 * kRowWidth, 4 * kRowHeight * kTrackCount / 2);
  for (int32_t track = 0; track < kTrackCount; ++track) {
    const SheetCut cut = RowCut(0, track);
    for (int32_t s = 0; s < 4; ++s) {
      sheet.Fill(cut.sheetX, cut.sheetY + cut.stepY * s, cut.width, cut.height, TrackColour(track, s));
    }
  }
  return sheet.Member(kListSheet);
}

// Spans all the thumb's places, from its top at the first row to its bottom edge at the last one,
// so a press between the ends also lands on the thumb's area.
constexpr platform::Rect kThumbTrack = {1063, kThumbTop, 1112, kThumbTop + kThumbTravel + kThumbHeight};

// An entry is the item's id, then left, top, right and bottom. Neighbouring rows share an edge:
// row 0 ends at y 178, where row 1 begins.
std::vector<std::vector<int32_t>> Areas() {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t r = 0; r < kVisibleRows; ++r) {
    areas.push_back({Row(r), kRowX, kRowY + kRowHeight * r, kRowX + kRowWidth, kRowY + kRowHeight * (r + 1)});
  }
  areas.push_back({kScrollThumb, kThumbTrack.left, kThumbTrack.top, kThumbTrack.right, kThumbTrack.bottom});
  areas.push_back({kVolumeKnob, kVolumeArea.left, kVolumeArea.top, kVolumeArea.right, kVolumeArea.bottom});
  for (const SheetCut& cut : kItemCuts)
    areas.push_back({cut.item, cut.x, cut.y, cut.x + cut.width, cut.y + cut.height});
  return areas;
}

// Row centres are computed, Row(2) giving (675, 274); other ids are looked up in kItemCuts. The
// found cut is used directly, so the id must be a row or have an entry there.
platform::Point Middle(int32_t id) {
  if (HitId::Of(id).group == kRowGroup) {
    return {kRowX + kRowWidth / 2, kRowY + kRowHeight * static_cast<int32_t>(HitId::Of(id).index) + kRowHeight / 2};
  }
  const SheetCut* cut = FindSheetCut(kItemCuts, id);
  return {cut->x + cut->width / 2, cut->y + cut->height / 2};
}

// The distance from the table's start is the index ScreenColour was given when the sheet was
// painted. The id must be in kItemCuts.
size_t CutIndex(int32_t id) { return static_cast<size_t>(FindSheetCut(kItemCuts, id) - kItemCuts); }

// Lies outside the rows and the thumb's track, so a pointer parked here lights no row while
// colours are read.
constexpr platform::Point kAway = {5, 5};

// The music channels as the room uses them: "play NAME", "stop", "fade out CHANNEL STEPS" and the
// effects as "sound NAME"; a track plays until it is stopped or the test ends it.
class MusicChannels final : public IScreenSound {
 public:
  // The journal is borrowed and must outlive this object. It is shared with the fake confirm box,
  // so sounds and questions land in one sequence.
  explicit MusicChannels(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t) override { journal_->push_back("sound " + name); }
  // Playing on a busy channel replaces the name without writing a stop; a "stop" in the journal
  // therefore comes from the room's own call.
  void PlayMusic(const std::string& name, int32_t channel) override {
    journal_->push_back("play " + name);
    playing_[channel] = name;
  }
  // Stops on other lists are left out of the journal. A stop on an idle music channel is still
  // written, so the exact journals also show that the room makes no needless stops.
  void StopChannel(List list, int32_t n) override {
    if (list != List::kMusic) return;
    journal_->push_back("stop");
    playing_.erase(n);
  }
  bool IsChannelPlaying(List list, int32_t n) override { return list == List::kMusic && playing_.count(n) != 0; }
  // Only noted: the channel goes on counting as playing after a fade.
  void FadeOutMusic(int32_t channel, int32_t steps) override {
    journal_->push_back("fade out " + std::to_string(channel) + " " + std::to_string(steps));
  }
  // Keeps just the latest music volume; earlier values of a drag are overwritten.
  void SetListVolume(List list, int32_t volume) override {
    if (list == List::kMusic) musicVolume = volume;
  }

  // The track on the channel comes to its end.
  void EndTrack() { playing_.clear(); }

  // The volumes expected in these tests run from -10000 to 0, so 1 can only mean that nothing was
  // set.
  static constexpr int32_t kNoVolumeSet = 1;
  int32_t musicVolume = kNoVolumeSet;

 private:
  std::vector<std::string>* journal_;
  std::map<int32_t, std::string> playing_;
};

// A test sets its flags, config and pump hook first, then calls Run. The room stays alive
// afterwards so that its state and pixels can be read, until the next Run or TearDown destroys it.
class MusicModeTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_ = {{kAreaName, MakeAreaFile(Areas())}};
    Start({{"start.mes", "end\n"}}, {ScreenSheet(), ListSheet()});
    CScriptFlags& flags = document_->GetFlags();
    // Zero leaves all tracks locked and both sections closed. The size must cover the highest flag
    // read, 3075, the one just after the last track's.
    flags.byteFlags.assign(3400, 0);
    flags.values.resize(100);
    std::unique_ptr<CSpriteLayer> background(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(background->Create(0, 0, 1280, 720, CSprite::kNoPriority));
    // An opaque ground in a colour that no sheet piece uses.
    background->FillRect(0, 0, 1280, 720, kBackground, 1);
    document_->RegisterSpriteLayer(0, std::move(background));
    extras_mode::SetCurrent(omake_parts::kMusicRoom);
    if (CFadeSprite* fade = document_->GetEffectSprite()) fade->SetTaskList(&tasks_);
    SetConfigInt("/Config/Sound/Enable", 1);
    SetConfigInt("/Config/Music/Enable", 1);
    // With these defaults the knob starts in the middle; the volume test overrides all four
    // settings for each case.
    SetConfigInt("/Config/Master/Volume", 100);
    SetConfigInt("/Config/Music/Volume", 50);
  }
  void TearDown() override {
    // The hooks capture locals of the test body by reference, and those are gone by now, so the
    // hook is dropped before anything can pump again.
    onPump_ = nullptr;
    // The room goes before the base class tears down the document it was opened on.
    room_.reset();
    ClearScreenRegistry();
    extras_mode::SetCurrent(omake_parts::kNoMode);
    ScreenFixture::TearDown();
  }

  CScriptFlags& Flags() { return document_->GetFlags(); }
  // Adds to the flags already set and locks nothing again, so cases that share a test must clear
  // the flags themselves.
  void Unlock(std::initializer_list<int32_t> tracks) {
    for (int32_t t : tracks) Flags().byteFlags[static_cast<size_t>(UnlockFlag(t))] = 1;
  }

  // Runs a room on the frames given, after its opening, and gives its result.
  int32_t Run(std::vector<F> frames) {
    // The recording channels have to be in the context before the room is constructed from it.
    ScreenContext context = MakeScreenContext();
    context.sound = &channels_;
    room_ = std::make_unique<CMusicMode>(context);
    EXPECT_EQ(room_->CreateParts(), 1);
    // Thirty idle frames let the opening pass, so that the test's own input meets a room that
    // already takes it.
    std::vector<F> all(30, F::At(kAway));
    all.insert(all.end(), frames.begin(), frames.end());
    Script(all);
    return room_->DoModal().integer;
  }
  static std::vector<F> Click(int32_t id) { return ClickOn(Middle(id)); }
  // The pointer rests for two frames before the press, so the item is already hovered, and stays
  // for two after it, so the release is seen on the same item.
  static std::vector<F> ClickOn(platform::Point at) {
    return {F::At(at), F::At(at), F::At(at, {CInput::kLeftButton}), F::At(at), F::At(at)};
  }
  // The button pressed at one point, held while the pointer moves to the next, let go there.
  static std::vector<F> Drag(platform::Point from, platform::Point to) {
    // Four steps in whole pixels, truncated by the division: from y 597 to 2 the pointer passes
    // 449, 300 and 151 before reaching 2. With equal ends this is a press held still.
    std::vector<F> frames = {F::At(from), F::At(from, {CInput::kLeftButton})};
    for (int32_t step = 1; step <= 4; ++step) {
      frames.push_back(
          F::At({from.x + (to.x - from.x) * step / 4, from.y + (to.y - from.y) * step / 4}, {CInput::kLeftButton}));
    }
    frames.push_back(F::At(to));
    frames.push_back(F::At(to));
    return frames;
  }
  static std::vector<F> Escape() { return ScreenFixture::KeyPress(kScanEscape); }

  uint32_t List(int32_t x, int32_t y) { return LayerPixel(room_->GetListLayer(), x, y); }
  // Ten pixels in from the row's corner is enough because a row is one flat colour, which names
  // both the track and its state. Row 2 is read at (301, 252).
  uint32_t RowPixel(int32_t row) { return List(kRowX + 10, kRowY + kRowHeight * row + 10); }
  // The journal without the fade of what played before the room opened.
  std::vector<std::string> Heard() const {
    // Only the exact opening fade is dropped; a fade with another channel or step count would
    // still show up.
    std::vector<std::string> heard;
    for (const std::string& entry : journal_) {
      if (entry != "fade out 0 32") heard.push_back(entry);
    }
    return heard;
  }

  // Declaration order matters on destruction: room_ goes first, then channels_, then the journal
  // that channels_ points into.
  std::vector<std::string> journal_;
  MusicChannels channels_{&journal_};
  std::unique_ptr<CMusicMode> room_;
};

// Heard when a choice is accepted; the cancel sound below belongs to leaving with Escape.
const std::string kDecide = "sound ses_001.wav";
const std::string kCancel = "sound ses_002.wav";

TEST_F(MusicModeTest, LockedTracksShowTheirLockHideTheirTitleAndDoNothingWhenChosen) {
  Unlock({9});  // off the first page of rows: every row shown is locked
  // The pointer stays on the locked row at the end, because the help line checked below is that of
  // the hovered item.
  Run(Join({Click(Row(2)), ScreenFixture::Rest(Middle(Row(2)), 3)}));
  // Reads the whole journal rather than Heard(), so the opening fade is checked too.
  EXPECT_EQ(journal_, (std::vector<std::string>{"fade out 0 32"})) << "no sound, no track";
  EXPECT_EQ(room_->GetPlaying(), -1);
  for (int32_t r = 0; r < kVisibleRows; ++r) EXPECT_EQ(RowPixel(r), TrackColour(r, ColumnOf(ItemState::kOff))) << "row " << r;
  EXPECT_EQ(room_->GetHelpText(), "「？？？」を再生します");
}

TEST_F(MusicModeTest, HeardTrackPlaysChosenAgainStopsAndAnotherSwitches) {
  Unlock({0, 1});
  std::vector<std::string> helps;
  // Records the help line only when it changes. The hook can run before Run has made the room,
  // hence the null check.
  onPump_ = [&] {
    if (room_ && (helps.empty() || helps.back() != room_->GetHelpText())) helps.push_back(room_->GetHelpText());
  };
  // Four clicks give play, stop, play again, and then a switch to the other track.
  Run(Join({Click(Row(0)), Click(Row(0)), Click(Row(0)), Click(Row(1)), ScreenFixture::Rest(kAway, 3)}));
  // On a switch the old track is stopped before the new one starts, and a single decide sound
  // covers both.
  EXPECT_EQ(Heard(), (std::vector<std::string>{kDecide, "play quor_01.wav", kDecide, "stop", kDecide,
                                               "play quor_01.wav", kDecide, "stop", "play quor_02.wav"}));
  EXPECT_EQ(room_->GetPlaying(), 1);
  EXPECT_EQ(RowPixel(0), TrackColour(0, ColumnOf(ItemState::kNormal)));
  EXPECT_EQ(RowPixel(1), TrackColour(1, ColumnOf(ItemState::kPressed))) << "the playing row";
  EXPECT_EQ(RowPixel(2), TrackColour(2, ColumnOf(ItemState::kOff)));
  EXPECT_NE(std::find(helps.begin(), helps.end(), "「霧の朝」を再生します"), helps.end());
  EXPECT_NE(std::find(helps.begin(), helps.end(), "「遠い灯」を再生します"), helps.end());
}

TEST_F(MusicModeTest, TrackThatEndsByItselfGivesItsRowBackOnTheNextLook) {
  Unlock({3});
  int pumps = 0;
  int endedAt = -1;
  int restedAt = -1;
  // Clock time at which track 3 was first seen playing; it opens the span of blocks inspected
  // below.
  std::optional<uint32_t> playingFrom;
  uint32_t endedClock = 0;
  onPump_ = [&] {
    ++pumps;
    if (!room_) return;
    if (!playingFrom && room_->GetPlaying() == 3) playingFrom = now_;
    // Waiting for more than 60 pumps lets the track play for a while, so there are blocks to
    // examine before it ends.
    if (endedAt < 0 && room_->GetPlaying() == 3 && pumps > 60) {
      channels_.EndTrack();
      endedAt = pumps;
      endedClock = now_;
    }
    if (endedAt >= 0 && restedAt < 0 && room_->GetPlaying() == -1) restedAt = pumps;
  };
  Run(Join({Click(Row(3)), ScreenFixture::Rest(kAway, 40)}));
  ASSERT_GE(endedAt, 0);
  ASSERT_GE(restedAt, 0) << "the row never came back";
  // The look after the track's end gives the row back (16 ms frames).
  EXPECT_LE(restedAt - endedAt, 7);
  // The track's stop wakes the main thread's wait: meanwhile the room blocks until something
  // arrives, without looking now and then. Its blocks end at no moment of their own (only the
  // click's, which stops counting a second after its release).
  int looks = 0;
  std::set<uint32_t> ends;
  for (const BlockRecord& block : blocks_) {
    if (block.at < *playingFrom || block.at >= endedClock) continue;
    ++looks;
    // Blocks are compared by the moment they would end. Waiting again for one deadline repeats
    // that moment (1000 + 500 and 1016 + 484 are both 1500), while regular polling would give a
    // new one each time.
    if (block.timeoutMs != kNoDeadline) ends.insert(block.at + block.timeoutMs);
  }
  EXPECT_GT(looks, 0);
  EXPECT_LE(ends.size(), 1u) << "the room looks now and then";
  EXPECT_EQ(RowPixel(3), TrackColour(3, ColumnOf(ItemState::kNormal)));
}

TEST_F(MusicModeTest, ListScrollsOnlyFromTrackZeroToFirstRowSixteen) {
  const platform::Point thumbMiddle = {1087, ThumbY(0) + kThumbHeight / 2};
  // Twenty notches are more than the sixteen rows the list can scroll, so the lower limit is
  // reached and then pushed against.
  std::vector<F> wheelDown(20, F(std::vector<uint32_t>{}, -1));
  struct Case {
    const char* what;
    std::vector<F> frames;
    int32_t firstRow;
  };
  // The wheel-up case goes down one row and up two, so its second notch meets the top. In the drag
  // back, y 597 is inside the thumb at its lowest place, whose top is at 566. The last case
  // presses where row 8's thumb would be.
  const Case cases[] = {
      {"up at the top", Click(kScrollUp), 0},
      {"down twice", Join({Click(kScrollDown), Click(kScrollDown)}), 2},
      {"down, then the wheel up twice", Join({Click(kScrollDown), {F({}, 1), F(), F({}, 1), F()}}), 0},
      {"the wheel down past the end", wheelDown, kLastFirstRow},
      {"down at the bottom", Join({wheelDown, Click(kScrollDown)}), kLastFirstRow},
      {"the thumb dragged past the bottom", Drag(thumbMiddle, {1087, 715}), kLastFirstRow},
      {"the thumb dragged down and back past the top",
       Join({Drag(thumbMiddle, {1087, 715}), Drag({1087, 597}, {1087, 2})}), 0},
      {"a press on the track halfway", Drag({1087, ThumbY(8) + kThumbHeight / 2}, {1087, ThumbY(8) + kThumbHeight / 2}),
       8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    Run(Join({c.frames, ScreenFixture::Rest(kAway, 2)}));
    EXPECT_EQ(room_->GetFirstRow(), c.firstRow);
    // The colour names the track, so this pair shows that both ends of the page moved: first row
    // 16 puts track 16 on top and track 23 at the bottom.
    EXPECT_EQ(RowPixel(0), TrackColour(c.firstRow, ColumnOf(ItemState::kOff)));
    EXPECT_EQ(RowPixel(7), TrackColour(c.firstRow + 7, ColumnOf(ItemState::kOff)));
    // The thumb stands for the row, and a scroll button at its end shows so.
    EXPECT_EQ(List(1070, ThumbY(c.firstRow) + 2) >> 24, 0xFFu);
    // At first row 0 the old place is also the present one, so there is nothing to find cleared.
    if (c.firstRow != 0) {
      EXPECT_EQ(List(1070, ThumbY(0) + 2), 0u) << "the thumb's old place is cleared";
    }
    const bool atBottom = c.firstRow == kLastFirstRow;
    EXPECT_EQ(List(1065, 631), ScreenColour(CutIndex(kScrollDown), atBottom ? ColumnOf(ItemState::kOff) : ColumnOf(ItemState::kNormal)));
    EXPECT_EQ(List(1065, 78), ScreenColour(CutIndex(kScrollUp), c.firstRow == 0 ? ColumnOf(ItemState::kOff) : ColumnOf(ItemState::kNormal)));
  }
}

TEST_F(MusicModeTest, UnlockAllAsksAndOpensEveryTrackOnlyOnYes) {
  struct Case {
    const char* what;
    std::optional<int32_t> answer;  // none: the box cannot be made
    bool opens;
  };
  // "Yes" has to come last: the flags it sets stay in the document, and the other two cases must
  // start from locked tracks.
  for (const Case& c : {Case{"no", 1, false}, Case{"the box not made", std::nullopt, false}, Case{"yes", 0, true}}) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    if (c.answer) {
      screen_fakes::RegisterJournalConfirm(&journal_, *c.answer);
    } else {
      // The factory returns null, which stands for a box that could not be made; the room must
      // treat that like a "no".
      RegisterScreen<ScreenId::kConfirmDialogEx>([] { return std::unique_ptr<IConfirmDialog>(); });
    }
    Run(Join({Click(kUnlockAll), ScreenFixture::Rest(kAway, 3)}));
    if (c.answer) {
      EXPECT_NE(std::find(journal_.begin(), journal_.end(), "confirm 2"), journal_.end());
    }
    for (int32_t t : {0, 11, 23}) EXPECT_EQ(Flags().byteFlags[static_cast<size_t>(UnlockFlag(t))], c.opens ? 1 : 0);
    // Catches a loop that runs one track too far, into flag 3075.
    EXPECT_EQ(Flags().byteFlags[static_cast<size_t>(UnlockFlag(kTrackCount))], 0) << "the flag after the last";
    // The rows must be redrawn as soon as the flags change, without the room being opened again.
    EXPECT_EQ(RowPixel(4), TrackColour(4, c.opens ? ColumnOf(ItemState::kNormal) : ColumnOf(ItemState::kOff)));
  }
}

TEST_F(MusicModeTest, VolumeDragStoresTheVolumeAtOnceAndSetsTheMusicWithTheMasterSwitch) {
  struct Case {
    const char* what;
    int32_t soundOn, musicOn, master;
    int32_t toX;
    int32_t stored;  // "/Config/Music/Volume" while the room still runs
    int32_t channelVolume;
  };
  // The expected channel volumes fit -5000 + 50 * (volume * master / 100): volume 100 at master 50
  // gives -2500, and volume 0 gives -5000. With the master switch off the value is -10000, though
  // the knob's volume is still stored.
  const Case cases[] = {
      {"to the right end", 1, 1, 100, 1200, 100, 0},
      {"to the left end at half the master", 1, 1, 50, 700, 0, -5000},
      {"to the right end at half the master", 1, 1, 50, 1200, 100, -2500},
      {"with the master switch off", 0, 1, 100, 1200, 100, -10000},
      {"with music off: the knob does not move", 1, 0, 100, 1200, 50, MusicChannels::kNoVolumeSet},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetConfigInt("/Config/Sound/Enable", c.soundOn);
    SetConfigInt("/Config/Music/Enable", c.musicOn);
    SetConfigInt("/Config/Master/Volume", c.master);
    SetConfigInt("/Config/Music/Volume", 50);
    // Put back for each case, so the one with music off can show that the channel was never
    // touched.
    channels_.musicVolume = MusicChannels::kNoVolumeSet;
    int32_t storedWhileRunning = -1;
    onPump_ = [&] {
      // Sampled only while the room runs, so a volume written on closing would not pass.
      if (room_ && room_->IsRunning()) storedWhileRunning = GetConfigInt("/Config/Music/Volume", -1);
    };
    // At half volume the knob's left edge is at 796 + 92 = 888, and this point is 21 pixels inside
    // it. The targets 700 and 1200 lie past both ends, so the volume has to be clamped.
    const platform::Point knob = {817 + KnobOffset(0.5f), 657};
    Run(Join({Drag(knob, {c.toX, 660}), ScreenFixture::Rest(kAway, 2)}));
    // The hook refers to storedWhileRunning, which ends with this pass of the loop.
    onPump_ = nullptr;
    EXPECT_EQ(storedWhileRunning, c.stored);
    EXPECT_EQ(channels_.musicVolume, c.channelVolume);
  }
}

TEST_F(MusicModeTest, ResultsLeaveOrHandOverToAnOpenSection) {
  struct Case {
    const char* what;
    std::vector<int32_t> openFlags;
    std::vector<F> frames;
    int32_t result;
    std::vector<std::string> journal;
  };
  // With a track playing, the first Escape only stops it, without the cancel sound, and the second
  // one leaves. The closed section's case needs its Escape to get out, since the click must do
  // nothing.
  const Case cases[] = {
      {"back", {}, Click(kReturn), -1, {kDecide}},
      {"cancel", {}, Escape(), -1, {kCancel}},
      {"cancel while a track plays stops it first",
       {UnlockFlag(0)},
       Join({Click(Row(0)), Escape(), ScreenFixture::Rest(kAway, 3), Escape()}),
       -1,
       {kDecide, "play quor_01.wav", "stop", kCancel}},
      {"a closed section's button does nothing", {}, Join({Click(kSceneReplayTab), Escape()}), -1, {kCancel}},
      {"the CG gallery, open", {3002}, Click(kCGGalleryTab), 256, {kDecide}},
      {"the scene replay, open", {3003}, Click(kSceneReplayTab), 257, {kDecide}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    std::fill(Flags().byteFlags.begin(), Flags().byteFlags.end(), 0);
    for (int32_t flag : c.openFlags) Flags().byteFlags[static_cast<size_t>(flag)] = 1;
    // The 5 is a marker: a value that is still 5 afterwards was not written by the room.
    Flags().systemValues[17] = CScriptValue(5);
    Flags().systemValues[19] = CScriptValue(5);
    EXPECT_EQ(Run(c.frames), c.result);
    EXPECT_EQ(Heard(), c.journal);
    // A hand-over writes 0 to value 17 and the section to value 19, so 257 leaves 1 there. Leaving
    // with -1 must keep value 19 as it was.
    if (c.result >= 256) {
      EXPECT_EQ(Flags().systemValues[17].integer, 0);
      EXPECT_EQ(Flags().systemValues[19].integer, c.result - 256);
    } else {
      EXPECT_EQ(Flags().systemValues[19].integer, 5);
    }
  }
}

TEST_F(MusicModeTest, WithoutItsSheetsTheRoomIsNotMade) {
  // Starts afresh with the screen sheet alone; a missing list sheet must make CreateParts give 0.
  document_.reset();
  Start({{"start.mes", "end\n"}}, {ScreenSheet()});
  CMusicMode room(MakeScreenContext());
  EXPECT_EQ(room.CreateParts(), 0);
}

TEST(MusicRoomArrows, KeysLeadDownTheListAndAroundIt) {
  struct Case {
    int32_t from;
    Arrow arrow;
    std::optional<int32_t> to;
  };
  // An empty target means that the arrow leads nowhere; the list does not wrap round. The ways are
  // not all symmetric: Row(5) goes right to the up button, while the thumb goes left to Row(0).
  const Case cases[] = {
      {HitId::kNone, Arrow::kUp, kScrollUp},
      {HitId::kNone, Arrow::kRight, Row(0)},
      {Row(0), Arrow::kUp, std::nullopt},
      {Row(3), Arrow::kUp, Row(2)},
      {Row(3), Arrow::kDown, Row(4)},
      {Row(7), Arrow::kDown, kVolumeKnob},
      {Row(5), Arrow::kLeft, kCGGalleryTab},
      {Row(5), Arrow::kRight, kScrollUp},
      {kScrollUp, Arrow::kUp, std::nullopt},
      {kScrollUp, Arrow::kRight, kUnlockAll},
      {kScrollDown, Arrow::kDown, kReturn},
      {kScrollDown, Arrow::kRight, kReturn},
      {kScrollThumb, Arrow::kLeft, Row(0)},
      {kScrollThumb, Arrow::kDown, std::nullopt},
      {kVolumeKnob, Arrow::kUp, Row(7)},
      {kVolumeKnob, Arrow::kRight, kScrollDown},
      {kReturn, Arrow::kUp, kUnlockAll},
      {kReturn, Arrow::kLeft, kScrollDown},
      {kUnlockAll, Arrow::kDown, kReturn},
      {kUnlockAll, Arrow::kLeft, kScrollUp},
      {kCGGalleryTab, Arrow::kDown, kSceneReplayTab},
      {kCGGalleryTab, Arrow::kLeft, std::nullopt},
      {kSceneReplayTab, Arrow::kUp, kCGGalleryTab},
      {kSceneReplayTab, Arrow::kRight, Row(0)},
      {Row(9), Arrow::kDown, std::nullopt},  // no such row on the screen
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrowTarget(c.arrow, c.from), c.to) << c.from << " arrow " << static_cast<int>(c.arrow);
  }
}

}  // namespace
