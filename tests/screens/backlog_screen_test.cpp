// The backlog screen on a history recorded by a script (text, voices reserved into the entries),
// a region-coloured sheet, fake voices that play for a while on the fixture's clock and a fake
// confirmation: what a run keeps and gives back, the wheel and the thumb, the replays, the checked
// voices and the jump back to a logged message.
#include "screens/system/backlog_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "screens/system/backlog_arrows.h"
#include "script/history.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"
#include "support/system_frame_view.h"
#include "support/test_screen_host.h"

namespace {

using namespace backlog;
using F = InputFrame;

constexpr const char* kDecideSound = "ses_001.wav";
constexpr uint32_t kVoiceMs = 1000;
constexpr platform::Point kAway = {3, 3};

// The sheet's cells as the region sheet paints them: one number per kind of element.
enum Cell : int32_t {
  kRowCell,
  kCheckCell,
  kResumeCell,
  kOlderCell,
  kNewerCell,
  kPageOlderCell,
  kPageNewerCell,
  kPlayCell,
  kThumbCell
};
int32_t CellOf(int32_t item) {
  switch (item) {
    case kOneOlder:
      return kOlderCell;
    case kOneNewer:
      return kNewerCell;
    case kPageOlder:
      return kPageOlderCell;
    case kPageNewer:
      return kPageNewerCell;
    case kPlayCheckedId:
      return kPlayCell;
    case kThumb:
      return kThumbCell;
    default:
      break;
  }
  switch (HitId::Of(item).group) {
    case kRows:
      return kRowCell;
    case kCheckBoxes:
      return kCheckCell;
    default:
      return kResumeCell;
  }
}
uint32_t Colour(int32_t item, int32_t state) { return RegionColour(CellOf(item), state); }
// The checked box is the image under the box's third state.
uint32_t CheckedColour() { return RegionColour(kCheckCell, 3); }

std::vector<uint8_t> Sheet() {
  std::vector<SheetCut> cuts(SheetCuts().begin(), SheetCuts().end());
  for (SheetCut& cut : cuts) cut.item = CellOf(cut.item);
  return MakeRegionSheet(cuts, 4, 1032, 604);
}

std::vector<uint8_t> AreaFile() {
  std::vector<std::vector<int32_t>> areas;
  for (int32_t r = 0; r < kPageSize; ++r) areas.push_back({CheckId(r), 52, 186 + 208 * r, 86, 219 + 208 * r});
  for (int32_t r = 0; r < kPageSize; ++r) areas.push_back({RowId(r), 8, 34 + 208 * r, 1004, 234 + 208 * r});
  areas.push_back({kRightStartId, 11, 484, 124, 597});
  for (int32_t r = 0; r < kPageSize; ++r) areas.push_back({ResumeId(r), 1008, 107 + 208 * r, 1082, 143 + 208 * r});
  areas.push_back({kOneOlder, 1085, 24, 1134, 68});
  areas.push_back({kOneNewer, 1085, 628, 1134, 672});
  areas.push_back({kThumb, 1082, 68, 1136, 628});
  areas.push_back({kPageOlder, 1163, 209, 1252, 289});
  areas.push_back({kPageNewer, 1163, 372, 1252, 452});
  areas.push_back({kPlayCheckedId, 1155, 474, 1268, 587});
  for (const system_frame::TabPlace& tab : system_frame::kTabPlaces) {
    areas.push_back({TabId(tab.tab), tab.x, 679, tab.x + 52, 717});
  }
  return MakeAreaFile(areas);
}

platform::Point RowPoint(int32_t row) { return {600, 140 + 208 * row}; }
platform::Point CheckPoint(int32_t row) { return {60, 200 + 208 * row}; }
platform::Point ResumePoint(int32_t row) { return {1040, 120 + 208 * row}; }
platform::Point TabPoint(int32_t tab) { return {system_frame::FindTabPlace(tab)->x + 10, 690}; }
constexpr platform::Point kPageOlderPoint = {1200, 250};
constexpr platform::Point kPlayPoint = {1200, 520};

// Voice channel 0 plays each voice for kVoiceMs of the fixture's clock.
class FakeVoice final : public IScreenVoice {
 public:
  FakeVoice(const uint32_t* now, std::vector<std::string>* journal) : now_(now), events_(journal) {}
  bool IsPlaying(int32_t channel) override { return channel == 0 && platform::Elapsed(until_, *now_) > 0; }
  std::string GetName(int32_t) override { return std::string(); }
  void ForgetName(int32_t) override {}
  void Replay(int32_t) override {}
  void Play(const std::string& name, int32_t channel) override {
    events_->push_back("play " + name + " on " + std::to_string(channel));
    until_ = *now_ + kVoiceMs;
  }
  void Stop(int32_t channel) override {
    events_->push_back("stop " + std::to_string(channel));
    until_ = *now_;
  }
  std::vector<std::string> GetListedNames() override { return listed; }
  void ClearListedNames() override { listed.clear(); }

  std::vector<std::string> listed;

 private:
  const uint32_t* now_;
  std::vector<std::string>* events_;
  uint32_t until_ = 0;
};

FakeVoice* g_voice = nullptr;

// The voice library's reserve as the backlog relies on it: while the backlog redraws a message
// (status bit 0x400) the name is listed; while a message is recorded with its code (0x80 and
// 0x200) the entry is marked as voiced.
class FakeVoiceLibrary final : public IFunc {
 public:
  void Execute(CScript*) override {
    if (PopInt() != 5) return;
    const CScriptValue name = PopValue();
    PopInt();
    if (!flags_ || !g_voice) return;
    if (flags_->TestStatus(CScriptFlags::kStatusNoVoiceMark)) {
      g_voice->listed.push_back(name.text);
    } else if (flags_->TestStatus(CScriptFlags::kStatusRecording) &&
               flags_->TestStatus(CScriptFlags::kStatusRecordCode)) {
      if (CHistoryEntry* entry = engine_->GetHistory()->GetCurrentEntry()) entry->mark = 1;
    }
  }
};

class FakeConfirm final : public IConfirmDialog {
 public:
  FakeConfirm(std::vector<std::string>* journal, int32_t made, int32_t answer)
      : events_(journal), made_(made), answer_(answer) {}
  int32_t Create(int32_t kind, int32_t depth) override {
    events_->push_back("confirm " + std::to_string(kind) + " at " + std::to_string(depth));
    return made_;
  }
  CScriptValue DoModal() override { return CScriptValue(answer_); }

 private:
  std::vector<std::string>* events_;
  int32_t made_;
  int32_t answer_;
};

class RecordingWindow final : public IMesWnd {
 public:
  explicit RecordingWindow(std::vector<std::string>* journal) : events_(journal) {}
  CScriptValue DoModal() override { return CScriptValue(); }
  void ShowWindowAnimated(bool) override {}
  void ApplyWindowColor() override {}
  void ResetWindow() override { events_->push_back("window reset"); }
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override { return CScriptValue(); }
  void ShowNotebookHint() override {}

 private:
  std::vector<std::string>* events_;
};

class RecordingSound final : public IScreenSound {
 public:
  explicit RecordingSound(std::vector<std::string>* journal) : events_(journal) {}
  void PlayEffect(const std::string& name, int32_t) override { events_->push_back(name); }

 private:
  std::vector<std::string>* events_;
};

// One logged message: its voices (none: a message without a voice).
struct Message {
  Message(std::vector<std::string> voiceNames = {}, std::string lines = "", std::string shown = "■■■■")
      : voices(std::move(voiceNames)), before(std::move(lines)), text(std::move(shown)) {}
  std::vector<std::string> voices;
  std::string before;  // script lines run before the message begins
  std::string text;    // the message itself
};

class BacklogScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    g_voice = &voice_;
    RegisterLibrary(LibraryId::kVoice, [] { return std::make_unique<FakeVoiceLibrary>(); });
    RegisterScreen<ScreenId::kMessageWindow>([this] { return std::make_unique<RecordingWindow>(&events_); });
    dataMembers_.push_back({kAreaName, AreaFile()});
    onPump_ = [this] { tasks_.RunDue(); };
  }
  void TearDown() override {
    screen_.reset();
    onPump_ = nullptr;
    RegisterLibrary(LibraryId::kVoice, nullptr);
    ClearScreenRegistry();
    g_voice = nullptr;
    SetConfigInt("/Config/Voice/Enable", 1);
    SetConfigInt("/Config/OneMes", 0);
    ScreenFixture::TearDown();
  }

  // A game whose start script records the messages, oldest first, then runs `after`.
  void Record(const std::vector<Message>& messages, const std::string& after = "") {
    std::string source =
        "call 14 0 8 16 4 100\n"  // values 8, raw bytes 16, word flags 4, byte flags 100
        "call 22 0 16\n"
        "ldsys 55\nbor 0x80\nstsys 55\n"
        "call 10 0 32 32\n"
        "stsys 32 30\nstsys 40 31\nstsys 32 34\nstsys 32 35\n";
    for (const Message& message : messages) {
      source += message.before;
      source += "call 22 2\n";
      if (!message.voices.empty()) {
        source += "ldsys 55\nbor 0x200\nstsys 55\n";
        for (const std::string& voice : message.voices) source += "call 18 5 0 \"" + voice + "\"\n";
        source += "ldsys 55\nband 0xFFFFFDFF\nstsys 55\n";
      }
      source += "text \"" + message.text + "\"\ncall 22 3\n";
    }
    source += after + "end\n";
    const SheetCut base = {0, 0, 0, 1280, 720, 0, 0, 0, 0};
    const SheetCut cover = {1, 0, 0, 1280, 720, 0, 0, 0, 0};
    Start({{"start.mes", source}}, {{"system_base.akb", MakeRegionSheet({&base, 1}, 1, 1280, 720)},
                                    {kCoverName, MakeRegionSheet({&cover, 1}, 1, 1280, 720)},
                                    {kSheetName, Sheet()}});
    std::unique_ptr<CSpriteLayer> text(CreateSpriteLayer(ILayer::kDib));
    ASSERT_EQ(text->Create(0, 0, 1280, 720, CSprite::kNoPriority), 1);
    document_->RegisterSpriteLayer(kTextLayer, std::move(text));
    RunToEnd();
    EXPECT_TRUE(messages_.empty()) << messages_.front();
  }

  CScriptFlags& Flags() { return *MakeScreenContext().flags; }

  CBacklogScreen& Screen(int32_t made = 1, int32_t answer = 0) {
    ScreenContext context = MakeScreenContext();
    context.voice = &voice_;
    context.sound = &sound_;
    context.host = &host_;
    screen_ = std::make_unique<CBacklogScreen>(context);
    RegisterScreen<ScreenId::kConfirmDialog>(
        [this, made, answer] { return std::unique_ptr<IConfirmDialog>(new FakeConfirm(&events_, made, answer)); });
    return *screen_;
  }

  // Every redraw of an entry runs its code, and each step of the code takes a turn of the pump,
  // which takes the next frame: the frames after the opening and after a click leave room for
  // the redraws (a few dozen turns a page).
  static std::vector<F> Opening() { return std::vector<F>(80, F::At(kAway)); }
  static std::vector<F> Click(platform::Point point, size_t after = 60) {
    std::vector<F> frames(3, F::At(point));
    frames.push_back(F::At(point, {CInput::kLeftButton}));
    frames.insert(frames.end(), after, F::At(point));
    return frames;
  }
  static std::vector<F> Idle(size_t frames, platform::Point point = kAway) {
    return std::vector<F>(frames, F::At(point));
  }
  static std::vector<F> Join(std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames = Opening();
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  }

  static uint32_t UpperPixel(platform::Point at) { return LayerPixel(SharedSystemFrame().upperWork.get(), at.x, at.y); }
  // Pixels of row r's text strip on the lower work layer in exactly the colour (B, G, R).
  static int32_t TextPixels(int32_t row, uint32_t colour) {
    CSpriteLayer* lower = SharedSystemFrame().lowerWork.get();
    int32_t count = 0;
    for (int32_t y = 34 + 208 * row; y < 234 + 208 * row; y += 2) {
      for (int32_t x = kTextLeft; x < kTextRight; x += 2) {
        if ((LayerPixel(lower, x, y) & 0xFFFFFF) == colour) ++count;
      }
    }
    return count;
  }
  // Row r's text strip on the lower work layer, pixel by pixel.
  static std::vector<uint32_t> TextStrip(int32_t row) {
    CSpriteLayer* lower = SharedSystemFrame().lowerWork.get();
    std::vector<uint32_t> pixels;
    for (int32_t y = kRowTop + kRowPitch * row; y < kRowTop + kRowPitch * row + kStripHeight; ++y) {
      for (int32_t x = kTextLeft; x < kTextRight; ++x) pixels.push_back(LayerPixel(lower, x, y));
    }
    return pixels;
  }

  CAppTask tasks_;
  TestScreenHost host_{&tasks_};
  std::vector<std::string> events_;
  FakeVoice voice_{&now_, &events_};
  RecordingSound sound_{&events_};
  std::unique_ptr<CBacklogScreen> screen_;
};

std::vector<Message> Plain(int count) { return std::vector<Message>(static_cast<size_t>(count)); }

// The run copies the store as it begins and, leaving, writes the message window's thirteen text
// registers back from the copy, each whole, before the close animation plays and before the
// voice-listing bit is cleared; recording comes back only when it was on. Nothing else is taken
// from the copy.
TEST_F(BacklogScreenTest, TheRunGivesTheWindowsRegistersBackBeforeItsCloseAnimation) {
  for (const bool recording : {true, false}) {
    Record(Plain(2));
    CScriptFlags& flags = Flags();
    if (!recording) flags.ClearStatusBits(CScriptFlags::kStatusRecording);
    ScriptValues before = flags.systemValues;
    for (size_t n : IBackLogBase::kWriteBackOrder) before[n] = CScriptValue(static_cast<int32_t>(1000 + n));
    before[CScriptFlags::kEdgeColour] = CScriptValue(std::string("edge"));
    before[CScriptFlags::kTextStyle] = CScriptValue(6);
    for (size_t n = 0; n < before.size(); ++n) {
      if (n != CScriptFlags::kStatus) flags.systemValues[n] = before[n];
    }
    auto same = [&flags, &before](size_t n) {
      const CScriptValue& value = flags.systemValues[n];
      return value.type == before[n].type && value.integer == before[n].integer && value.text == before[n].text;
    };

    CBacklogScreen& screen = Screen();
    std::vector<std::string> seen;
    onPump_ = [&] {
      tasks_.RunDue();
      if (screen.IsRunning()) {
        if (seen.empty()) {
          EXPECT_EQ(flags.systemValues[CScriptFlags::kTextLayer].integer, kTextLayer);
          EXPECT_EQ(flags.systemValues[CScriptFlags::kTextRight].integer, kTextRight);
          EXPECT_EQ(flags.systemValues[CScriptFlags::kTextBottom].integer, kTextBottom);
          EXPECT_TRUE(flags.TestStatus(CScriptFlags::kStatusNoVoiceMark));
          EXPECT_FALSE(flags.TestStatus(CScriptFlags::kStatusRecording));
          flags.systemValues[CScriptFlags::kTextStyle] = CScriptValue(99);  // not one of the thirteen
          seen.push_back("loop");
        }
        return;
      }
      if (seen.size() == 1 && SharedSystemFrame().upperWork->IsAnimating()) {
        // The close animation: the registers are back already, the listing bit still set.
        for (size_t n : IBackLogBase::kWriteBackOrder) EXPECT_TRUE(same(n)) << "register " << n;
        EXPECT_TRUE(flags.TestStatus(CScriptFlags::kStatusNoVoiceMark));
        EXPECT_EQ(flags.TestStatus(CScriptFlags::kStatusRecording), recording);
        seen.push_back("closing");
      }
    };
    Script(Join({Click(TabPoint(system_frame::kTabSettings)), Idle(20)}));
    EXPECT_EQ(screen.Run(0).integer, system_frame::kTabSettings);
    EXPECT_EQ(seen, (std::vector<std::string>{"loop", "closing"}));
    for (size_t n : IBackLogBase::kWriteBackOrder) EXPECT_TRUE(same(n)) << "register " << n;
    EXPECT_EQ(flags.systemValues[CScriptFlags::kTextStyle].integer, 99);
    EXPECT_FALSE(flags.TestStatus(CScriptFlags::kStatusNoVoiceMark));
    EXPECT_EQ(flags.TestStatus(CScriptFlags::kStatusRecording), recording);
    onPump_ = [this] { tasks_.RunDue(); };
    screen_.reset();
    document_.reset();
  }
}

// A wheel turn away from the player goes back in time, towards the player forward; at the
// newest entries the turn towards the player leaves. The position stays within the entries, and
// the thumb stands where the position puts it: at the bottom for the newest, at the top for the
// oldest, none when everything fits on one page.
TEST_F(BacklogScreenTest, TheWheelScrollsWithinTheEntriesAndTheThumbFollows) {
  struct Case {
    int entries;
    int32_t start;
    std::vector<int32_t> turns;
    int32_t position;
    bool left;
    int32_t thumbTop;  // -1: no thumb
  };
  const Case cases[] = {
      {10, 0, {-1}, 0, true, 565},  {10, 0, {2}, 2, false, 423},  {10, 0, {20}, 7, false, 68},
      {10, 5, {-2}, 3, false, 352}, {10, 5, {-9}, 0, false, 565}, {10, 9, {}, 7, false, 68},
      {10, -3, {}, 0, false, 565},  {2, 0, {1}, 0, false, -1},    {2, 0, {-1}, 0, true, -1},
  };
  for (const Case& c : cases) {
    Record(Plain(c.entries));
    CBacklogScreen& screen = Screen();
    std::vector<F> frames = Opening();
    for (int32_t turn : c.turns) {
      frames.push_back(F({}, turn));
      frames.push_back(F());
    }
    Script(frames);
    const std::string what = std::to_string(c.entries) + " entries from " + std::to_string(c.start);
    EXPECT_EQ(screen.Run(c.start).integer, c.left ? -1 : 0) << what;
    EXPECT_EQ(screen.GetScrollPosition(), c.position) << what;
    if (c.thumbTop < 0) {
      EXPECT_EQ(UpperPixel({1100, 300}) >> 24, 0u) << what;
    } else {
      EXPECT_EQ(UpperPixel({1100, c.thumbTop + 30}), Colour(kThumb, ColumnOf(ItemState::kNormal))) << what;
      if (c.thumbTop > kTrackY) {
        EXPECT_EQ(UpperPixel({1100, c.thumbTop - 1}) >> 24, 0u) << what;
      }
    }
    screen_.reset();
    document_.reset();
  }
}

// A press on the track brings the thumb's centre to the pointer; dragging moves it with the
// pointer, the position rounded to the nearest entry and kept within the track.
TEST_F(BacklogScreenTest, TheThumbJumpsToThePointerAndFollowsTheDrag) {
  Record(Plain(10));  // positions 0-7
  CBacklogScreen& screen = Screen();
  std::vector<int32_t> positions;
  onPump_ = [&] {
    tasks_.RunDue();
    if (positions.empty() || positions.back() != screen.GetScrollPosition()) {
      positions.push_back(screen.GetScrollPosition());
    }
  };
  std::vector<F> frames = Join({Idle(2, {1100, 400})});
  for (int32_t y : {400, 450, 500, 700, 0}) frames.insert(frames.end(), 60, F::At({1100, y}, {CInput::kLeftButton}));
  frames.insert(frames.end(), 60, F::At({1100, 0}));
  Script(frames);
  screen.Run(7);
  // From 7 (the thumb at the top) the press at 400 jumps to 3; the thumb's top, 48 above the
  // pointer, then follows it: 2 at 500, 0 past the bottom, 7 past the top.
  EXPECT_EQ(positions, (std::vector<int32_t>{7, 3, 2, 0, 7}));
}

// Clicking a voiced row replays its voices one after another, its text in the replay colour while
// they play; decide stops the voice at once and the rest is not played. A row without voices, or
// voices switched off, plays nothing; a voice the player switched off ends the replay.
// Left alone the backlog asks for no frame and waits for the player: with the pointer resting on
// nothing, resting on a button, and holding the thumb still, every turn blocks without a time-out
// and draws nothing once the pointer has come to rest.
TEST_F(BacklogScreenTest, RestingAndHoldingTheThumbStillDrawNothingAndBlock) {
  Record(Plain(10));
  CBacklogScreen& screen = Screen();
  struct Turn {
    uint32_t redraws;
    size_t blocks;
  };
  std::vector<Turn> turns;
  onPump_ = [&] {
    tasks_.RunDue();
    turns.push_back({host_.CountRedraws(), blocks_.size()});
  };
  constexpr size_t kRest = 8;
  const platform::Point thumb = {1100, ThumbY(0, 7) + kThumbHeight / 2};
  std::vector<F> frames = Opening();
  const auto rest = [&frames](F frame) {
    const size_t from = frames.size() + 2;  // the pointer arrives and is answered first
    frames.insert(frames.end(), kRest + 2, frame);
    return from;
  };
  const size_t onNothing = rest(F::At(kAway));
  const size_t onButton = rest(F::At(kPageOlderPoint));
  frames.push_back(F::At(thumb));
  const size_t holding = rest(F::At(thumb, {CInput::kLeftButton}));
  frames.insert(frames.end(), 20, F::At(thumb));
  Script(frames);
  screen.Run(0);
  for (const size_t from : {onNothing, onButton, holding}) {
    for (size_t turn = from; turn + 1 < from + kRest; ++turn) {
      EXPECT_EQ(turns[turn + 1].redraws, turns[turn].redraws) << "a frame asked for at turn " << turn;
      EXPECT_EQ(turns[turn + 1].blocks, turns[turn].blocks + 1) << "no block at turn " << turn;
      EXPECT_EQ(blocks_[turns[turn].blocks].timeoutMs, kNoDeadline) << turn;
    }
  }
  EXPECT_EQ(screen.GetScrollPosition(), 0);
}

TEST_F(BacklogScreenTest, AReplayPlaysTheEntrysVoicesAndStopsOnDecide) {
  const std::string ok = kDecideSound;
  struct Case {
    const char* what;
    int32_t row;
    std::vector<F> during;  // after the click
    std::vector<std::string> journal;
    const char* switchedOff = nullptr;
  };
  // A voice lasts about sixty turns of the pump; redrawing an entry takes about a dozen.
  const std::vector<F> wait = Idle(250);
  std::vector<F> stop = Idle(40);
  stop.push_back(F({kScanEnter}));
  stop.insert(stop.end(), 50, F());
  const Case cases[] = {
      {"both voices", 0, wait, {ok, "stop 0", "play rv_a1.ogg on 0", "play rv_a2.ogg on 0"}},
      {"decide stops", 0, stop, {ok, "stop 0", "play rv_a1.ogg on 0", "stop 0"}},
      {"one voice", 1, wait, {ok, "stop 0", "play rv_b1.ogg on 0"}},
      {"no voice", 2, wait, {}},
      {"voices off", 0, wait, {}, "/Config/Voice/Enable"},
      {"the speaker off", 0, wait, {ok, "stop 0"}, "/Config/CharVoice/00/Enable"},
  };
  for (const Case& c : cases) {
    Record({{{"rv_a1.ogg", "rv_a2.ogg"}}, {{"rv_b1.ogg"}}, {}});
    if (c.switchedOff) SetConfigInt(c.switchedOff, 0);
    CBacklogScreen& screen = Screen();
    int32_t replayColoured = 0;
    onPump_ = [&] {
      tasks_.RunDue();
      if (voice_.IsPlaying(0)) replayColoured = std::max(replayColoured, TextPixels(c.row, kReplayColour));
    };
    std::vector<F> frames = Join({Click(RowPoint(c.row), 10)});
    frames.insert(frames.end(), c.during.begin(), c.during.end());
    Script(frames);
    events_.clear();
    screen.Run(0);
    EXPECT_EQ(events_, c.journal) << c.what;
    if (c.journal.size() > 2) {
      EXPECT_GT(replayColoured, 20) << c.what;
    }
    EXPECT_EQ(TextPixels(c.row, kReplayColour), 0) << c.what << ": back in the text colour";
    EXPECT_GT(TextPixels(c.row, 0xFFFFFF), 20) << c.what;
    if (c.switchedOff) SetConfigInt(c.switchedOff, 1);
    screen_.reset();
    document_.reset();
  }
}

// The entry being replayed is drawn on the cover alone: its letters' smoothed edges blend the
// replay colour (blue) into the cover, with nothing of the text it replaces (white) showing round
// them; back in the text colour the row is again as it was before the replay.
TEST_F(BacklogScreenTest, AReplayedEntryIsDrawnOnTheCoverAlone) {
  Record({Message({"rv_a1.ogg"}, "", "あさのみち"), {}, {}});
  CBacklogScreen& screen = Screen();
  std::vector<uint32_t> before;
  std::vector<uint32_t> during;
  size_t turns = 0;
  onPump_ = [&] {
    tasks_.RunDue();
    if (++turns == Opening().size() / 2) before = TextStrip(0);  // the page open, nothing clicked
    if (during.empty() && voice_.IsPlaying(0)) during = TextStrip(0);
  };
  Script(Join({Click(RowPoint(0), 10), Idle(250)}));
  screen.Run(0);
  ASSERT_FALSE(during.empty()) << "the voice was not played";
  const auto red = [](uint32_t pixel) { return (pixel >> 16) & 0xFF; };
  const auto green = [](uint32_t pixel) { return (pixel >> 8) & 0xFF; };
  const uint32_t cover = during.back();  // the strip's far corner, where no text reaches
  int32_t smoothed = 0;
  int32_t lighter = 0;
  for (const uint32_t pixel : during) {
    if ((pixel & 0xFFFFFF) != (cover & 0xFFFFFF) && (pixel & 0xFFFFFF) != kReplayColour) ++smoothed;
    if (red(pixel) > red(cover) || green(pixel) > green(cover)) ++lighter;
  }
  EXPECT_GT(smoothed, 20) << "the letters have no smoothed edges";
  EXPECT_EQ(lighter, 0) << "pixels lighter than the cover round the replayed letters";
  EXPECT_TRUE(TextStrip(0) == before) << "the row after the replay differs from the row before it";
}

// Checked entries on two pages play oldest first, each scrolled into view; decide or cancel
// during a replay stops it and ends the whole sequence.
TEST_F(BacklogScreenTest, CheckedVoicesPlayOldestFirstUntilStopped) {
  for (const uint32_t stopKey : {0u, uint32_t{kScanEnter}, uint32_t{kScanEscape}}) {
    // Display 5 (oldest) .. 0 (newest): entries 0, 3 and 5 have voices.
    Record({{{"rv_a1.ogg"}}, {}, {}, {{"rv_b1.ogg"}}, {}, {{"rv_c1.ogg"}}});
    CBacklogScreen& screen = Screen();
    std::vector<F> frames = Join({Click(CheckPoint(2)), Click(CheckPoint(0)), Click(kPageOlderPoint),
                                  Click(CheckPoint(0)), Click(kPlayPoint, 40)});
    if (stopKey != 0) frames.insert(frames.end(), {F({stopKey}), F()});
    frames.insert(frames.end(), 300, F::At(kAway));
    Script(frames);
    events_.clear();
    screen.Run(0);
    const std::vector<int32_t> checked = {1, 0, 1, 0, 0, 1};
    EXPECT_EQ(screen.GetCheckFlags(), checked);
    std::vector<std::string> plays;
    for (const std::string& entry : events_) {
      if (entry.rfind("play ", 0) == 0) plays.push_back(entry);
    }
    if (stopKey != 0) {
      EXPECT_EQ(plays, std::vector<std::string>{"play rv_a1.ogg on 0"}) << "key " << stopKey;
      EXPECT_EQ(screen.GetScrollPosition(), 3) << "key " << stopKey;
    } else {
      EXPECT_EQ(plays, (std::vector<std::string>{"play rv_a1.ogg on 0", "play rv_b1.ogg on 0", "play rv_c1.ogg on 0"}));
      EXPECT_EQ(screen.GetScrollPosition(), 0) << "the newest checked entry was brought into view";
    }
    screen_.reset();
    document_.reset();
  }
}

// A resume asks the game's confirmation of kind 8 at depth 102; confirmed, or with the question
// switched off, the message window is reset and the story restarts from the entry's logged
// state, whose registers and flags stay its own. No, or a box that cannot be made, leaves the
// backlog open as it was.
TEST_F(BacklogScreenTest, AResumeJumpsToTheLoggedStateThroughTheConfirmation) {
  struct Case {
    int32_t made;
    int32_t answer;
    bool jumps;
  };
  const Case cases[] = {{1, 0, true}, {1, 1, false}, {0, 1, true}, {-1, 0, false}};
  for (const Case& c : cases) {
    // The first message began with the pen at x 111 and byte flag 5 at 1; the game has moved on.
    Record({{{}, "stsys 111 50\nstb 1 5\n"}, {}, {}}, "stsys 222 50\nstb 2 5\n");
    SetConfigInt("/Config/OneMes", 1);
    CBacklogScreen& screen = Screen(c.made, c.answer);
    Script(Join({Click(ResumePoint(0)), Idle(5)}));
    events_.clear();
    const std::string what = "made " + std::to_string(c.made) + ", answer " + std::to_string(c.answer);
    std::vector<std::string> expected = {kDecideSound, "confirm 8 at 102"};
    if (c.jumps) {
      try {
        screen.Run(0);
        ADD_FAILURE() << what << ": no jump";
      } catch (const tagDOCUMENT_CODE& code) {
        EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack) << what;
      }
      expected.push_back("window reset");
      EXPECT_EQ(Flags().systemValues[CScriptFlags::kPenX].integer, 111) << what;
      EXPECT_EQ(Flags().byteFlags[5], 1) << what;
      EXPECT_EQ(GetConfigInt("/Config/OneMes", 1), 0) << what;
    } else {
      EXPECT_EQ(screen.Run(0).integer, 0) << what;
      EXPECT_EQ(Flags().systemValues[CScriptFlags::kPenX].integer, 222) << what;
      EXPECT_EQ(Flags().byteFlags[5], 2) << what;
    }
    EXPECT_FALSE(SharedSystemFrame().upperWork->IsVisible()) << what << ": the screen is put away";
    EXPECT_EQ(events_, expected) << what;
    screen_.reset();
    document_.reset();
  }
}

// What the page shows: buttons for voiced rows only, a resume button for each entry, the scroll
// buttons unavailable at their ends, the play button unavailable with nothing checked.
TEST_F(BacklogScreenTest, ThePageShowsTheButtonsItsEntriesAllow) {
  const auto shown = [](int32_t id) {
    const SheetCut* cut = FindSheetCut(SheetCuts(), id);
    return UpperPixel({cut->x + cut->width / 2, cut->y + cut->height / 2});
  };
  {
    Record({});
    CBacklogScreen& screen = Screen();
    Script(Opening());
    screen.Run(0);
    for (int32_t r = 0; r < kPageSize; ++r) {
      for (int32_t id : {RowId(r), CheckId(r), ResumeId(r)}) EXPECT_EQ(shown(id) >> 24, 0u) << std::hex << id;
    }
    for (int32_t id : {kOneOlder, kOneNewer, kPageOlder, kPageNewer, kPlayCheckedId}) {
      EXPECT_EQ(shown(id), Colour(id, ColumnOf(ItemState::kOff))) << std::hex << id;
    }
    EXPECT_EQ(UpperPixel({1100, 600}) >> 24, 0u) << "no thumb";
    screen_.reset();
    document_.reset();
  }
  Record({{}, {{"rv_a1.ogg"}}, {}, {}, {{"rv_b1.ogg"}}, {}});
  CBacklogScreen& screen = Screen();
  Script(Join({Click(CheckPoint(1))}));
  screen.Run(0);
  // Rows show entries 3, 4 and 5; entry 4 has a voice and its box is checked.
  EXPECT_EQ(shown(RowId(0)) >> 24, 0u);
  EXPECT_EQ(shown(RowId(1)), Colour(RowId(1), ColumnOf(ItemState::kNormal)));
  EXPECT_EQ(shown(CheckId(1)), CheckedColour());
  EXPECT_EQ(shown(CheckId(2)) >> 24, 0u);
  for (int32_t r = 0; r < kPageSize; ++r)
    EXPECT_EQ(shown(ResumeId(r)), Colour(ResumeId(r), ColumnOf(ItemState::kNormal)));
  EXPECT_EQ(shown(kOneOlder), Colour(kOneOlder, ColumnOf(ItemState::kNormal)));
  EXPECT_EQ(shown(kPageOlder), Colour(kPageOlder, ColumnOf(ItemState::kNormal)));
  EXPECT_EQ(shown(kOneNewer), Colour(kOneNewer, ColumnOf(ItemState::kOff)));
  EXPECT_EQ(shown(kPageNewer), Colour(kPageNewer, ColumnOf(ItemState::kOff)));
  EXPECT_EQ(shown(kPlayCheckedId), Colour(kPlayCheckedId, ColumnOf(ItemState::kNormal)));
}

// The tabs hand over to the system screen they name; leave is -1; an unavailable tab does
// nothing; the settings screens follow the close animation.
TEST_F(BacklogScreenTest, TheTabsHandOverToTheirScreens) {
  struct Case {
    int32_t tab;
    int32_t result;  // 0 with nothing chosen: the frames ran out
    uint32_t closeMode;
  };
  const Case cases[] = {{system_frame::kTabLeave, -1, 0},  {system_frame::kTabSettings, 0, 2},
                        {system_frame::kTabSave, 3, 2},    {system_frame::kTabLoad, 0, 0},
                        {system_frame::kTabBacklog, 0, 0}, {system_frame::kTabQuit, 9, 0}};
  for (const Case& c : cases) {
    Record(Plain(1));
    CBacklogScreen& screen = Screen();
    Script(Join({Click(TabPoint(c.tab)), Idle(20)}));
    events_.clear();
    EXPECT_EQ(screen.Run(0).integer, c.result) << "tab " << c.tab;
    EXPECT_EQ(screen.GetCloseMode(), c.closeMode) << "tab " << c.tab;
    // No save exists for the load tab; the backlog's own tab is the screen that runs.
    const bool chosen = c.tab != system_frame::kTabLoad && c.tab != system_frame::kTabBacklog;
    EXPECT_EQ(events_, chosen ? std::vector<std::string>{kDecideSound} : std::vector<std::string>{}) << "tab " << c.tab;
    screen_.reset();
    document_.reset();
  }
}

// The arrow keys' table, where it depends on the rows' voices.
TEST(BacklogArrows, KeysMoveBetweenTheElements) {
  using K = Arrow;
  const VoicedRows middle = {false, true, false};
  struct Case {
    int32_t from;
    K key;
    VoicedRows voiced;
    std::optional<int32_t> to;
  };
  const Case cases[] = {
      {-1, K::kDown, middle, RowId(0)},
      {-1, K::kRight, middle, kRightStartId},
      {RowId(0), K::kUp, middle, std::nullopt},
      {RowId(2), K::kDown, middle, TabId(4)},
      {RowId(1), K::kLeft, middle, CheckId(1)},
      {RowId(0), K::kLeft, middle, std::nullopt},
      {RowId(1), K::kRight, middle, ResumeId(1)},
      {CheckId(1), K::kUp, middle, RowId(0)},
      {CheckId(1), K::kUp, {true, true, false}, CheckId(0)},
      {CheckId(1), K::kDown, middle, RowId(2)},
      {CheckId(2), K::kDown, {false, false, true}, TabId(0)},
      {CheckId(2), K::kRight, {false, false, true}, RowId(2)},
      {CheckId(0), K::kRight, middle, ResumeId(0)},
      {ResumeId(2), K::kRight, middle, kOneNewer},
      {ResumeId(1), K::kRight, middle, kOneOlder},
      {kThumb, K::kLeft, middle, ResumeId(1)},
      {kOneNewer, K::kDown, middle, TabId(7)},
      {kPageNewer, K::kDown, middle, kPlayCheckedId},
      {kPlayCheckedId, K::kDown, middle, TabId(9)},
      {TabId(7), K::kLeft, middle, TabId(5)},
      {TabId(5), K::kRight, middle, TabId(7)},
      {TabId(9), K::kRight, middle, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrowTarget(c.from, c.key, c.voiced), c.to) << std::hex << c.from << " key " << static_cast<int>(c.key);
  }
}

}  // namespace
