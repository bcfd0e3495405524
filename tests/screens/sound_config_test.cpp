// The sound page on a region-coloured sheet and the game's own hit areas, with real channels of
// the four sound lists on the sound device in pull mode (nothing mixes, so what plays keeps
// playing): the volumes the channels get from the page's switches and knobs, the digits of a
// volume, the samples of a drag, the defaults button and what leaving writes.
#include "screens/system/sound_config.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "frame/xml_document.h"
#include "graphics/sprite_layer.h"
#include "media/direct_sound.h"
#include "media/func_sound.h"
#include "media/screen_sound.h"
#include "media/wave_manager.h"
#include "media/wave_sound.h"
#include "screens/system/sound_config_layout.h"
#include "screens/system/sound_volume.h"
#include "script/game_parts.h"
#include "script/movie_control.h"
#include "soundmaker/sound_maker.h"
#include "support/recording_movie_control.h"
#include "support/screen_fixture.h"
#include "support/system_frame_view.h"
#include "support/test_screen_host.h"

namespace {

using namespace sound_config;
using F = InputFrame;

// RecordingSound journals these names instead of playing them, so the effect archive written in
// SetUp needs neither file.
constexpr const char* kDecideSound = "ses_001.wav";
constexpr const char* kCancelSound = "ses_002.wav";

// Region cells: the digits 0-9 are cells 0-9; the rest of the page shares the last cell. The sheet
// paints three states, so a cell of one state shows the last state's colour (Flat).
constexpr int32_t kSignCell = 10;
constexpr int32_t kKnobCell = 11;
constexpr int32_t kOtherCell = 15;
constexpr int32_t kSheetStates = 3;
uint32_t Flat(int32_t cell) { return RegionColour(cell, kSheetStates - 1); }

// A step of zero paints all the states of a cell on one spot, the last on top, which is the colour
// Flat gives. Only the knob has a step, its own height downwards, so each of its states keeps a
// strip. Digit 3, for example, is cut at x 520 + 34 * 3 = 622.
std::vector<SheetCut> SheetCells() {
  std::vector<SheetCut> cuts;
  for (int32_t d = 0; d < 10; ++d) cuts.push_back({d, 0, 0, kDigitSize, kDigitSize, 520 + 34 * d, 30, 0, 0});
  cuts.push_back({kSignCell, 0, 0, kDigitSize, kDigitSize, kSignSheet.x, kSignSheet.y, 0, 0});
  cuts.push_back({kKnobCell, 0, 0, kKnobWidth, kKnobHeight, kKnobSheet.x, kKnobSheet.y, 0, kKnobHeight});
  cuts.push_back({kOtherCell, 0, 0, 274, 105, kTrackSheet.x, kTrackSheet.y, 0, 0});
  cuts.push_back({kOtherCell, 0, 0, 520, 152, 0, 0, 0, 0});  // tabs and the defaults button
  return cuts;
}

// The game's own hit areas, from the sample game's source.
std::vector<uint8_t> GameAreas() {
  std::ifstream file(std::string(VORLENT_SOURCE_DIR) + "/demo/areas/config01.txt");
  // If the file is missing the test fails here, and the loop below then reads no line and leaves
  // the list empty.
  EXPECT_TRUE(file.is_open());
  std::vector<std::vector<int32_t>> areas;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int32_t group = 0, index = 0, left = 0, top = 0, right = 0, bottom = 0;
    words >> group >> index >> left >> top >> right >> bottom;
    // An area's id carries its group above the low byte: group 1, index 3 becomes 259.
    areas.push_back({group * 256 + index, left, top, right, bottom});
  }
  return MakeAreaFile(areas);
}

std::vector<uint8_t> Sound(bool ogg) {
  soundmaker::Recipe recipe;
  recipe.seconds = 0.5;
  recipe.amplitude = 0.3;
  return ogg ? soundmaker::MakeOgg(recipe) : soundmaker::MakeWav(recipe);
}

// The program's channels, with the decide and cancel sounds recorded instead of played.
class RecordingSound : public IScreenSound {
 public:
  // The journal is borrowed, so it has to outlive this object.
  explicit RecordingSound(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t) override { journal_->push_back(name); }
  // This and the calls below go to the real engine, so the volumes and playing states the tests
  // read are those of real channels.
  void SetListVolume(List list, int32_t volume) override { engine_.SetListVolume(list, volume); }
  bool IsListPlaying(List list) override { return engine_.IsListPlaying(list); }
  bool PlayOnChannel(List list, int32_t n, const std::string& name) override {
    return engine_.PlayOnChannel(list, n, name);
  }
  void StopChannel(List list, int32_t n) override { engine_.StopChannel(list, n); }
  void SettleFades(List list, int32_t volume) override { engine_.SettleFades(list, volume); }

 private:
  std::vector<std::string>* journal_;
  IScreenSound& engine_ = EngineScreenSound();
};

// The access is bounds-checked, so a channel number past those SetUp created throws instead of
// reading outside the list.
IWaveManager* Channel(SoundLibrary list, size_t n) { return GetSoundChannels(list).at(n); }
int32_t VolumeOf(SoundLibrary list, size_t n) { return Channel(list, n)->GetPlayer()->GetVolume(); }
// The volume every channel of the list has, or nullopt when they differ.
std::optional<int32_t> ListVolume(SoundLibrary list) {
  // Channel 0 gives the volume the others are held to, so the list must have at least one channel.
  const int32_t first = VolumeOf(list, 0);
  for (IWaveManager* channel : GetSoundChannels(list)) {
    // One differing channel is enough for nullopt, which equals no expected number, so a volume
    // set on only part of a list fails the comparison.
    if (channel->GetPlayer()->GetVolume() != first) return std::nullopt;
  }
  return first;
}

// A test stores settings, makes a page, scripts its frames and runs it with DoModal. Settings and
// channels live as long as the fixture, not the page, so the cases of one table see what the case
// before left and must store or stop what they depend on.
class SoundConfigTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The output mode and the worker periods are set before the device is initialised, so it never
    // starts with real output. TearDown puts both back for the tests that follow.
    SetSoundDeviceOutput(false);
    SetSoundWorkerPeriods(CEvent::kInfinite, CEvent::kInfinite);
    InitDirectSound(0, MusicChannelFormat());
    const std::vector<uint8_t> wav = Sound(false), ogg = Sound(true);
    WriteArchive(GameFile("music.arc"), {{"OP_Inst.wav", wav}, {"bgm01.wav", wav}}, false);
    WriteArchive(GameFile("effect.arc"), {{"seg_001.wav", wav}, {"se01.wav", wav}}, false);
    std::vector<ArchiveMember> voices = {{"rv_y9999.ogg", ogg}, {"rv_a001.ogg", ogg}};
    // The voices have equal content under different names, so the tests can tell that a voice
    // channel plays but not which voice it is.
    for (const char letter : {'a', 'b', 'c', 'd', 'e', 'f'})
      voices.push_back({std::string("rv_") + letter + "9999.ogg", ogg});
    WriteArchive(GameFile("voice.arc"), voices, false);
    dataMembers_.push_back({kAreaName, GameAreas()});
    // One cell over the whole picture gives the frame and the background a single colour that
    // belongs to no digit, sign or knob.
    const SheetCut base = {kOtherCell, 0, 0, 1280, 720, 0, 0, 0, 0};
    Start({{"start.mes", "end\n"}}, {{"system_base.akb", MakeRegionSheet({&base, 1}, 1, 1280, 720)},
                                     {kBackgroundName, MakeRegionSheet({&base, 1}, 1, 1280, 720)},
                                     {kSheetName, MakeRegionSheet(SheetCells(), kSheetStates, 1040, 440)}});
    RegisterSoundLibraries();
    // The counts leave room for what the drag test needs: music has channel 1 for a tune beside
    // the sample's channel 0, and effects reach channel 4, where their sample plays.
    CFuncMusic().CreateChannels(2);
    CFuncEffect().CreateChannels(5);
    CFuncVoice().CreateChannels(3);
    // Due tasks run first, so a test's hook sees the state they leave. The hook is tested because
    // calling an empty std::function throws.
    onPump_ = [this] {
      tasks_.RunDue();
      if (onFrame_) onFrame_();
    };
  }
  void TearDown() override {
    // The pump hook goes first, then the channels before the device they play on. The periods and
    // the output mode change back only once the device is gone.
    onPump_ = nullptr;
    ReleaseSoundChannels();
    ReleaseDirectSound();
    SetSoundWorkerPeriods(50, 15);
    SetSoundDeviceOutput(true);
    ScreenFixture::TearDown();
  }

  std::unique_ptr<CSoundConfig> Make() {
    ScreenContext context = MakeScreenContext();
    // The context points at members of the fixture, so the page must not outlive it.
    context.sound = &sound_;
    context.host = &host_;
    return std::make_unique<CSoundConfig>(context);
  }
  // Sets stored settings (percent for volumes) before the page opens.
  static void Store(const std::vector<std::pair<const char*, int32_t>>& values) {
    // Values are written in order and a later one wins, so a test can store common settings and
    // then a case's own over them.
    for (const auto& [key, value] : values) SetConfigInt(key, value);
  }

  // Twenty frames with the pointer parked away from the controls under test give the page time to
  // open before a script's first input.
  static std::vector<F> Opening() { return std::vector<F>(20, F::At(kAway)); }
  static std::vector<F> Click(platform::Point at) {
    // The pointer arrives one frame before the press, and the button is down for a single frame.
    return {F::At(at), F::At(at, {CInput::kLeftButton}), F::At(at), F::At(at)};
  }
  // A press at one point, moved to the others while held, let go at the last.
  static std::vector<F> Drag(std::vector<platform::Point> path) {
    // The path needs at least one point, since its first and last are read directly. With a single
    // point the knob is pressed and let go without a move, which still sets it to that place.
    std::vector<F> frames = {F::At(path.front())};
    for (const platform::Point& at : path) frames.push_back(F::At(at, {CInput::kLeftButton}));
    frames.push_back(F::At(path.back()));
    frames.push_back(F::At(kAway));
    return frames;
  }
  // The empty second frame lets the key go.
  static std::vector<F> Escape() { return {F({kScanEscape}), F()}; }
  // Strings parts together without the opening frames that Join puts in front, for use as one part
  // inside a Join.
  static std::vector<F> Then(std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames;
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  }
  static std::vector<F> Join(std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames = Opening();
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  }

  static constexpr platform::Point kAway = {640, 140};
  static platform::Point SwitchCentre(int32_t id) {
    const SheetCut* cut = SwitchCut(id, true);
    // The cut is used unchecked, so the id must be that of a switch.
    return {cut->x + cut->width / 2, cut->y + cut->height / 2};
  }
  static platform::Point OnCategoryRow(int32_t c, int32_t x) { return {x, 230 + kRowStep * c}; }
  static platform::Point OnSpeakerRow(int32_t i, int32_t x) { return {x, SpeakerOrigin(i).y + 20}; }
  static platform::Point TabCentre(int32_t n) {
    // The defaults button is number 6 and its left edge is given here, so its click lands at
    // (1033, 698); the other tabs take theirs from the frame's table.
    return {n == 6 ? 1007 + 26 : system_frame::FindTabPlace(n)->x + 26, 698};
  }

  // Members that others point to are declared first and so are destroyed last: the host holds the
  // tasks' address, the sound its journal's.
  CAppTask tasks_;
  TestScreenHost host_{&tasks_};
  std::vector<std::string> sounds_;
  RecordingSound sound_{&sounds_};
  std::function<void()> onFrame_;
};

// The expected volumes follow -5000 * (1 - product), where the product is everything's volume
// times the category's and, for voices, the speaker's. A product of zero therefore gives -5000,
// while a switch turned off gives kSilence.
TEST_F(SoundConfigTest, SwitchesAndKnobsSetEveryChannelOfTheirList) {
  // The expected volumes are all below zero, so 1 cannot be mistaken for one.
  constexpr int32_t kAny = 1;  // the list is not looked at
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int32_t>> stored;
    std::vector<F> input;
    int32_t music;
    int32_t effects;
    int32_t voices;
  };
  // Music at 0.5 under 0.8 is 0.4, hence -3000; voices at 1.0 under 0.8 with a speaker at 0.9 is
  // 0.72, hence -1400. The effects are not stored, and their -750 corresponds to 85 percent. Drags
  // to x 20 and x 330 run past the ends of the slider and count as 0 and 100 percent.
  const Case cases[] = {
      {"everything at the left end is quiet, not silent",
       {},
       Drag({OnCategoryRow(kMaster, 300), OnCategoryRow(kMaster, 20)}),
       -5000,
       -5000,
       kAny},
      {"the music switch off silences the music alone",
       {},
       Click(SwitchCentre(CategorySwitch(kMusic))),
       kSilence,
       -750,
       kAny},
      {"everything off silences music and effects",
       {},
       Click(SwitchCentre(CategorySwitch(kMaster))),
       kSilence,
       kSilence,
       kAny},
      {"music at half under everything at 80",
       {{"/Config/Master/Volume", 80}},
       Drag({OnCategoryRow(kMusic, 178)}),
       -3000,
       -1600,
       kAny},
      {"voices at the right end under everything at 80 and the first speaker's 90",
       {{"/Config/Master/Volume", 80}},
       Drag({OnCategoryRow(kVoice, 200), OnCategoryRow(kVoice, 330)}),
       -2400,
       kAny,
       -1400},
      {"a speaker at the right end under everything at 80 and voices at 50",
       {{"/Config/Master/Volume", 80}, {"/Config/Voice/Volume", 50}},
       Drag({OnSpeakerRow(2, 500), OnSpeakerRow(2, 700)}),
       kAny,
       kAny,
       -3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every run changes settings through the page, so the common ones are put back before each
    // case.
    Store({{"/Config/Master/Volume", 100},
           {"/Config/Music/Volume", 65},
           {"/Config/Voice/Volume", 100},
           {"/Config/Sound/Enable", 1},
           {"/Config/Music/Enable", 1}});
    Store(c.stored);
    auto screen = Make();
    Script(Join({c.input, Escape()}));
    // The volumes are read after the page was cancelled, so this also shows that cancelling keeps
    // the changes instead of taking them back.
    EXPECT_EQ(screen->DoModal().integer, -1);
    if (c.music != kAny) {
      EXPECT_EQ(ListVolume(SoundLibrary::kMusic), c.music);
    }
    if (c.effects != kAny) {
      EXPECT_EQ(ListVolume(SoundLibrary::kEffect), c.effects);
    }
    if (c.voices != kAny) {
      EXPECT_EQ(ListVolume(SoundLibrary::kVoice), c.voices);
    }
  }
}

// The digits are right-aligned: the units are always at x 267, and leading places stay empty
// rather than showing zeros.
TEST_F(SoundConfigTest, AVolumeShowsOneTwoOrThreeDigits) {
  struct Case {
    int32_t stored;
    int32_t digits[3];  // at x 203, 235 and 267; -1 nothing
  };
  const Case cases[] = {{100, {1, 0, 0}},
                        {5, {-1, -1, 5}},
                        {10, {-1, 1, 0}},
                        {65, {-1, 6, 5}},
                        {0, {-1, -1, 0}},
                        // Percentages edited outside 0-100 are shown at the ends.
                        {150, {1, 0, 0}},
                        {-5, {-1, -1, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // The category must be on, because one that is off draws no digits at all.
    Store({{"/Config/Effect/Volume", c.stored}, {"/Config/Effect/Enable", 1}});
    auto screen = Make();
    Script(Join({Escape()}));
    screen->DoModal();
    // The page has closed by now, but the shared frame's upper layer still holds what it drew
    // last.
    CSpriteLayer* upper = SharedSystemFrame().upperWork.get();
    const int32_t y = 168 + kRowStep * kEffect + 17;
    const int32_t xs[3] = {203, 235, 267};
    for (int n = 0; n < 3; ++n) {
      // Seventeen pixels in lands inside the digit, away from the edges where neighbours 32 pixels
      // apart could meet.
      const uint32_t pixel = LayerPixel(upper, xs[n] + 17, y);
      // The top byte is the alpha, so zero there means nothing was drawn.
      if (c.digits[n] < 0) {
        EXPECT_EQ(pixel >> 24, 0u) << "nothing at x " << xs[n];
      } else {
        EXPECT_EQ(pixel, Flat(c.digits[n])) << "digit at x " << xs[n];
      }
    }
    // The sign sits one pixel lower than the digits, and it shows for every value.
    EXPECT_EQ(LayerPixel(upper, 303 + 17, 169 + kRowStep * kEffect + 17), Flat(kSignCell));
  }
  // A category switched off shows its track alone: no digits, sign or knob.
  Store({{"/Config/Effect/Enable", 0}});
  auto screen = Make();
  Script(Join({Escape()}));
  screen->DoModal();
  const platform::Rect area = CategorySliderArea(kEffect);
  CSpriteLayer* upper = SharedSystemFrame().upperWork.get();
  // A grid of 8 pixels is finer than a digit, so none can slip between the points. The assertion
  // stops at the first painted pixel instead of reporting each one.
  for (int32_t x = area.left; x < area.right; x += 8) {
    for (int32_t y = area.top; y < area.bottom; y += 8) ASSERT_EQ(LayerPixel(upper, x, y) >> 24, 0u) << x << "," << y;
  }
}

TEST_F(SoundConfigTest, ADragPlaysItsSampleOnlyOverSilenceAndStopsItOnRelease) {
  struct Case {
    const char* what;
    std::vector<platform::Point> path;
    SoundLibrary list;
    // The channel the sample is expected on. A sound already playing is put on another channel of
    // the list, so the two can be told apart.
    size_t sampleChannel;
    std::optional<std::pair<const char*, size_t>> playing;  // a sound of the list playing before
  };
  const Case cases[] = {
      {"everything", {OnCategoryRow(kMaster, 100), OnCategoryRow(kMaster, 120)}, SoundLibrary::kMusic, 0, {}},
      {"music", {OnCategoryRow(kMusic, 100), OnCategoryRow(kMusic, 150)}, SoundLibrary::kMusic, 0, {}},
      {"effects", {OnCategoryRow(kEffect, 100), OnCategoryRow(kEffect, 150)}, SoundLibrary::kEffect, 4, {}},
      {"voices", {OnCategoryRow(kVoice, 100), OnCategoryRow(kVoice, 150)}, SoundLibrary::kVoice, 0, {}},
      {"a speaker", {OnSpeakerRow(5, 900), OnSpeakerRow(5, 950)}, SoundLibrary::kVoice, 0, {}},
      {"music over music", {OnCategoryRow(kMusic, 100)}, SoundLibrary::kMusic, 0, {{"bgm01.wav", 1}}},
      {"effects over an effect", {OnCategoryRow(kEffect, 100)}, SoundLibrary::kEffect, 4, {{"se01.wav", 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (SoundLibrary list : {SoundLibrary::kMusic, SoundLibrary::kEffect, SoundLibrary::kVoice}) {
      // Music left over from the case before would count as something playing and keep the sample
      // from starting.
      for (IWaveManager* channel : GetSoundChannels(list)) channel->Stop(true);
    }
    if (c.playing) {
      IWaveManager* channel = Channel(c.list, c.playing->second);
      ASSERT_EQ(channel->Play(c.playing->first), 1);
    }
    auto screen = Make();
    bool sampled = false;
    onFrame_ = [&] {
      // The sample has to be caught while the button is held, since the release stops it; one such
      // frame is enough.
      if (screen->GetButton(CInput::kDecide) && Channel(c.list, c.sampleChannel)->IsPlaying()) sampled = true;
    };
    Script(Join({Drag(c.path), Escape()}));
    screen->DoModal();
    // The hook refers to this round's page and flag, so it must be gone before they are.
    onFrame_ = nullptr;
    if (c.playing) {
      EXPECT_FALSE(sampled);
      EXPECT_EQ(Channel(c.list, c.playing->second)->IsPlaying(), 1) << "what played goes on";
    } else {
      EXPECT_TRUE(sampled);
      // With nothing playing beforehand, the whole list has to be quiet again after the release,
      // not just the sample's channel.
      for (IWaveManager* channel : GetSoundChannels(c.list)) EXPECT_EQ(channel->IsPlaying(), 0);
    }
  }
}

TEST_F(SoundConfigTest, AKnobHeldStillWaitsForThePlayer) {
  // The two rows dragged below are switched on first, as a category that is off shows no knob to
  // hold.
  Store({{"/Config/Music/Enable", 1}, {"/Config/CharVoice/01/Enable", 1}});
  for (const platform::Point knob : {OnCategoryRow(kMusic, 150), OnSpeakerRow(1, 950)}) {
    SCOPED_TRACE(knob.x);
    now_ += 2000;  // the click of the case before has lapsed: no moment of its own is left to wake for
    auto screen = Make();
    std::vector<F> hold = {F::At(knob)};
    // Twelve held frames leave a margin over the ten waits asked for below.
    hold.insert(hold.end(), 12, F::At(knob, {CInput::kLeftButton}));
    hold.push_back(F::At(knob));
    Script(Join({hold, Escape()}));
    // The blocks since the pump before, while the frame that pump applied held the button.
    std::vector<BlockRecord> whileHeld;
    size_t seen = 0;
    onFrame_ = [&] {
      if (screen->GetButton(CInput::kDecide) != 0) {
        // Only the blocks added since the last pump are taken. The mark moves on at every pump,
        // held or not, so waits outside the drag are left out.
        whileHeld.insert(whileHeld.end(), blocks_.begin() + static_cast<std::ptrdiff_t>(seen), blocks_.end());
      }
      seen = blocks_.size();
    };
    screen->DoModal();
    onFrame_ = nullptr;
    // Without this count the loop below would pass on an empty list.
    EXPECT_GE(whileHeld.size(), 10u) << "the drag waits once a pump";
    // A wait with no deadline can end only through input or another wake-up, so a held knob does
    // not make the page poll.
    for (const BlockRecord& block : whileHeld) EXPECT_EQ(block.timeoutMs, kNoDeadline);
  }
}

TEST_F(SoundConfigTest, AMovieFollowingTheMusicTakesThePagesMusicVolumeAndSilencesTheSample) {
  // The record saying which volume a movie follows belongs to the game parts, so they are created
  // first.
  GetGameParts()->CreateParts();
  MovieVolume* record = FindGameParts()->GetMovieVolume();
  ASSERT_NE(record, nullptr);
  RecordingMovieControl movie;
  movie.playing = true;
  // The control is registered by address and the movie is a local, so it is unregistered before
  // the test ends.
  SetMovieControl(&movie);
  ConfigFields config{};
  config.soundEnable = config.musicEnable = config.effectEnable = 1;
  // Full volume over music at 0.5 makes 0.5, which is the -2500 expected of the movie; with the
  // music switched off it gets -10000.
  config.masterVolume = 1.0f;
  config.musicVolume = 0.5f;
  struct Case {
    // A movie following the music holds the sample back even when the music is switched off. One
    // that follows the effects, or nothing, gets no volume from this change and leaves the sample
    // free to play.
    int32_t kind;
    bool on;
    std::vector<int32_t> volumes;  // what the movie gets from a change of the music volume to 0.5
    bool samplePlays;
  } cases[] = {
      {MovieVolume::kMusic, true, {-2500}, false},
      {MovieVolume::kMusic, false, {-10000}, false},
      {MovieVolume::kEffect, true, {}, true},
      {MovieVolume::kNone, true, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A sample started by an earlier case would otherwise still be playing when this one is
    // checked.
    for (IWaveManager* channel : GetSoundChannels(SoundLibrary::kMusic)) channel->Stop(true);
    record->kind = c.kind;
    record->value = 0;
    movie.volumes.clear();
    SetListVolumes(EngineScreenSound(), VolumesOf(config, c.on, kMusic, 0.5f));
    EXPECT_EQ(movie.volumes, c.volumes);
    EXPECT_EQ(PlaySample(EngineScreenSound(), kMusic), c.samplePlays);
    EXPECT_EQ(Channel(SoundLibrary::kMusic, 0)->IsPlaying(), c.samplePlays ? 1 : 0);
  }
  // Once the movie has ended the music's sample plays again.
  for (IWaveManager* channel : GetSoundChannels(SoundLibrary::kMusic)) channel->Stop(true);
  // The record still names the music, so the ended movie is the only thing that lets the sample
  // through.
  record->kind = MovieVolume::kMusic;
  movie.playing = false;
  EXPECT_TRUE(PlaySample(EngineScreenSound(), kMusic));
  SetMovieControl(nullptr);
  DeleteGameParts();
}

TEST_F(SoundConfigTest, TheDefaultsButtonSetsThePlayingMusicAtOnce) {
  Store({{"/Config/Master/Volume", 50}, {"/Config/Music/Volume", 30}, {"/Config/Music/Enable", 1}});
  IWaveManager* music = Channel(SoundLibrary::kMusic, 1);
  // Storing a setting does not touch a channel by itself, so the starting volume is set by hand:
  // 0.5 * 0.3 = 0.15, hence the -4250 checked below.
  music->SetVolume(UserSettings().GetMusicVolume());
  ASSERT_EQ(music->Play("bgm01.wav"), 1);
  ASSERT_EQ(VolumeOf(SoundLibrary::kMusic, 1), -4250);
  auto screen = Make();
  std::vector<int32_t> whileOpen;
  onFrame_ = [&] {
    // Volumes are noted only while the page runs, so the last one noted cannot come from its
    // closing.
    if (screen->IsRunning()) whileOpen.push_back(VolumeOf(SoundLibrary::kMusic, 1));
  };
  Script(Join({Click(TabCentre(6)), Escape()}));
  EXPECT_EQ(screen->DoModal().integer, -1);
  onFrame_ = nullptr;
  ASSERT_FALSE(whileOpen.empty());
  // The defaults of 100 percent for everything and 65 for music give -5000 * 0.35 = -1750.
  EXPECT_EQ(whileOpen.back(), -1750) << "before the page closed";
  EXPECT_EQ(music->IsPlaying(), 1);
  // The button makes the decide sound and Escape the cancel sound, with nothing in between.
  EXPECT_EQ(sounds_, (std::vector<std::string>{kDecideSound, kCancelSound}));
}

TEST_F(SoundConfigTest, LeavingWritesTheRecordAndTheTopPage) {
  struct Case {
    const char* what;
    std::vector<F> leave;
    int32_t result;
    int32_t topPage;  // what "/Config/TopPage" holds after
    std::vector<std::string> sounds;
  };
  // A result of 0 asks for the system page and -1 leaves the settings. The top page becomes 1,
  // this page, unless the system page's tab was chosen.
  const Case cases[] = {
      {"cancel", Escape(), -1, 1, {kCancelSound}},
      {"the leave button", Click(TabCentre(7)), -1, 1, {kDecideSound}},
      {"the system page's tab", Click(TabCentre(0)), 0, 0, {kDecideSound}},
      {"the page's own tab does nothing", Then({Click(TabCentre(1)), Escape()}), -1, 1, {kCancelSound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The values the page is about to change are put back for each case, so what is found saved
    // afterwards comes from this run.
    Store({{"/Config/TopPage", 0}, {"/Config/Music/Enable", 1}, {"/Config/Master/Volume", 100}});
    sounds_.clear();
    auto screen = Make();
    // Both changes are made before leaving, whichever way the page is left. The press at x 152 is
    // 104 pixels into a travel of 260, which is 40 percent. Neither change adds a sound to the
    // journal.
    Script(Join({Click(SwitchCentre(CategorySwitch(kMusic))), Drag({OnCategoryRow(kMaster, 48 + 104)}), c.leave}));
    EXPECT_EQ(screen->DoModal().integer, c.result);
    EXPECT_EQ(sounds_, c.sounds);
    // The close mode is 1 when another settings page follows and 0 when the settings are left.
    EXPECT_EQ(screen->GetCloseMode(), c.result == 0 ? 1u : 0u);
    ASSERT_EQ(app_->SaveUserConfig(), 1);
    // The file is read back through a fresh document, so the values come from disk and not from
    // memory. The fallback of -1 matches no expected value, so a missing key fails too.
    CXMLDocument saved(SaveFile("vorlent.xml"));
    saved.Load();
    EXPECT_EQ(saved.GetInt("/Config/Music/Enable", -1), 0);
    EXPECT_EQ(saved.GetInt("/Config/Master/Volume", -1), 40);
    EXPECT_EQ(saved.GetInt("/Config/TopPage", -1), c.topPage);
  }
}

}  // namespace
