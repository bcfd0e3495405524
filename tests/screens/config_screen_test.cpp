// The system settings page on a region-coloured sheet, with the game's own hit areas
// (demo/areas/config00.txt): what the player's input writes to the configuration, the defaults
// button, the sliders' ends, the tabs, the sample text's timing, the cuts it draws and the fade of
// the sample rectangle.
#include "screens/system/config_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"
#include "support/system_frame_view.h"
#include "support/test_screen_host.h"

namespace {

using namespace config_page;
using F = InputFrame;
using Target = settings_page::ArrowTarget;

// The page plays this when a press is accepted: a tab that leaves the page or the defaults button.
constexpr const char* kDecideSound = "ses_001.wav";
// Escape plays this one. A refused tab adds no sound of its own, so in the tab cases a lone cancel
// entry shows that the page was still open when Escape came.
constexpr const char* kCancelSound = "ses_002.wav";

// The sheet's cuts, each its own region colour (item numbers below 16).
enum Cell : int32_t {
  kTabsCell,
  kDefaultsCell,
  kTitleTabsCell,
  kHelpBackgroundCell,
  kTrackCell,
  kSwitchOnCell,
  kSwitchOffCell,
  kEffectCell,
  kKnobCell,
  kColourKnobCell,
  kChoiceRowACell,
  kChoiceRowBCell,
  kBaseCell,
};
// Four states one below the other; the switches' fourth state lies under the next cut, which is
// painted after it.
const SheetCut kCuts[] = {
    {kTabsCell, 0, 0, 312, 38, 0, 0, 0, 38},         {kDefaultsCell, 0, 0, 52, 38, 312, 0, 0, 38},
    {kTitleTabsCell, 0, 0, 156, 38, 364, 0, 0, 38},  {kHelpBackgroundCell, 0, 0, 512, 30, 520, 0, 0, 0},
    {kTrackCell, 0, 0, 194, 26, 520, 30, 0, 0},      {kChoiceRowACell, 0, 0, 744, 38, 0, 152, 0, 38},
    {kChoiceRowBCell, 0, 0, 744, 38, 0, 304, 0, 38}, {kSwitchOnCell, 0, 0, 38, 30, 744, 152, 0, 30},
    {kSwitchOffCell, 0, 0, 38, 30, 744, 242, 0, 30}, {kEffectCell, 0, 0, 44, 40, 782, 152, 0, 40},
    {kKnobCell, 0, 0, 39, 36, 826, 152, 0, 36},      {kColourKnobCell, 0, 0, 35, 32, 865, 152, 0, 32},
};
// The tests use state 0 for a cut at rest, 1 for one under the pointer and 2 for the chosen one.
// The track has one image for its four states, so it carries the colour painted last, state 3.
uint32_t Colour(Cell cell, int32_t state) { return RegionColour(cell, state); }

// The game's hit areas, read from the sample game's source.
std::vector<uint8_t> GameAreaFile() {
  // The coordinates come from the sample game itself, so a moved area there shows up here as a
  // click that no longer writes its key.
  std::ifstream file(std::string(VORLENT_SOURCE_DIR) + "/demo/areas/config00.txt");
  std::vector<std::vector<int32_t>> areas;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    // A line holds six numbers. Group and index are packed into one id as group * 256 + index, the
    // same form Id and HitId use, so group 2, index 1 becomes 513.
    int32_t group = 0, index = 0, left = 0, top = 0, right = 0, bottom = 0;
    fields >> group >> index >> left >> top >> right >> bottom;
    areas.push_back({group * 256 + index, left, top, right, bottom});
  }
  return MakeAreaFile(areas);
}

// Stands in for the sound output and turns each effect into a line such as "ses_001.wav 4", the
// name and then the channel. It writes into the fixture's journal, which it does not own and which
// must outlive it.
class RecordingSound : public IScreenSound {
 public:
  explicit RecordingSound(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t channel) override {
    journal_->push_back(name + " " + std::to_string(channel));
  }

 private:
  std::vector<std::string>* journal_;
};

// Every key the page writes, with its value.
const char* const kPageKeys[] = {
    "/Config/MesWnd/Red",
    "/Config/MesWnd/Green",
    "/Config/MesWnd/Blue",
    "/Config/MesWnd/Alpha",
    "/Config/AutoContinue/Enable",
    "/Config/SkipContinue/Enable",
    "/Config/AutoSave/Enable",
    "/Config/MesHelp/Enable",
    "/Config/MesWnd/IsMove",
    "/Config/IsEmote",
    "/Config/MesWnd/ShowSpeedEnable",
    "/Config/MesWnd/Speed",
    "/Config/OneMes",
    "/Config/OneMesSpeed",
    "/Config/MesWnd/KutoutenWait",
    "/Config/AutoRead",
    "/Config/AutoMesSpeed",
    "/Config/DisplayEffect/Speed",
    "/Config/System",
    "/Config/Dialog/00/Enable",
    "/Config/Dialog/08/Enable",
    "/Config/Master/Volume",
    "/Config/Music/Volume",
};
// Snapshot of the page's keys for comparing before and after. A key that is not in the
// configuration reads as -1, so a page that adds a missing key changes the map as much as one that
// alters a value. Tests that expect equality across a write therefore leave the page once
// beforehand.
std::map<std::string, int32_t> PageKeys() {
  std::map<std::string, int32_t> values;
  for (const char* key : kPageKeys) values[key] = GetConfigInt(key, -1);
  return values;
}

// Shared set-up for tests that run the page for real: it supplies the sheets and hit areas, a
// recording sound and a task-driven host, and helpers that build the player's input frame by
// frame. The helpers' frame counts matter, because several tests choose their moment by the number
// of frames left.
class ConfigScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_.push_back({"config00.area", GameAreaFile()});
    // The two background sheets are a single opaque 1280 x 720 region with one state. That gives
    // the tests a base picture whose alpha is 255 wherever the page has not opened it.
    const SheetCut base = {kBaseCell, 0, 0, 1280, 720, 0, 0, 0, 0};
    Start({{"start.mes", "end\n"}}, {{"system_base.akb", MakeRegionSheet({&base, 1}, 1, 1280, 720)},
                                     {"config_bg.akb", MakeRegionSheet({&base, 1}, 1, 1280, 720)},
                                     {"config_p.akb", MakeRegionSheet(kCuts, 4, 1040, 500)}});
    // Due tasks run once a pump from this hook. A test that installs its own hook replaces this
    // one and has to call RunDue itself, or the tasks the host depends on would stand still.
    onPump_ = [this] { tasks_.RunDue(); };
  }
  void TearDown() override {
    // Hooks left by a test capture its locals by reference, and those are gone by now. Clearing
    // the hook first keeps the base class from pumping into them.
    onPump_ = nullptr;
    ScreenFixture::TearDown();
  }

  // Makes a page wired to the recording sound and the test host. It is not yet open: DoModal does
  // that and can be called again on the same page.
  std::unique_ptr<CConfig> Make() {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    context.host = &host_;
    auto page = std::make_unique<CConfig>(context);
    EXPECT_EQ(page->CreateParts(), 1);
    return page;
  }

  // Twenty frames with the pointer off the items, enough for the opening animation to pass before
  // the first real input.
  static std::vector<F> Opening() { return std::vector<F>(20, F::At(kAway)); }
  // Five frames: two to arrive and be hovered, one with the button down, two with it up. Tests
  // that count frames from the end rely on this length.
  static std::vector<F> Click(platform::Point point) {
    return {F::At(point), F::At(point), F::At(point, {CInput::kLeftButton}), F::At(point), F::At(point)};
  }
  // Presses at one point, holds while moving to another, and lets go there.
  static std::vector<F> Drag(platform::Point from, platform::Point to) {
    // The first held frame falls on the start point, so the press lands on the control before the
    // pointer moves. The midpoint and the end keep the button down, and the two last frames let go
    // at the end point.
    return {F::At(from),
            F::At(from),
            F::At(from, {CInput::kLeftButton}),
            F::At({(from.x + to.x) / 2, from.y}, {CInput::kLeftButton}),
            F::At(to, {CInput::kLeftButton}),
            F::At(to, {CInput::kLeftButton}),
            F::At(to),
            F::At(to)};
  }
  // A frame with the key down and one with nothing, so that the key is released again before
  // further input.
  static std::vector<F> Key(uint32_t code) { return {F({code}), F()}; }
  // Puts the opening frames in front of the given parts. A script of one key thus has 20 + 2 = 22
  // frames, and one click makes 25.
  static std::vector<F> Join(std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames = Opening();
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  }
  // Gives a screen point inside the item with this id. Switches and speed sliders are tried first
  // because they are spread over several groups; an id that is neither falls through to its group.
  // Id(kColour, 2), for example, lies at x 300 in the third colour row, 2 * 32 + 10 below the
  // first row's top. An id that matches nothing gives kAway.
  static platform::Point On(int32_t id) {
    const HitId hit = HitId::Of(id);
    if (const auto at = SwitchPlace(id)) return {at->x + 10, at->y + 10};
    if (hit.index == kSliderIndex && SliderRowY(hit.group) >= 0) return {400, SliderRowY(hit.group) + 10};
    if (hit.group == kColour) return {300, kColourRowY + 32 * static_cast<int32_t>(hit.index) + 10};
    if (hit.group == kEffectSpeed) return {EffectPlace(static_cast<int32_t>(hit.index)).x + 10, 110};
    if (hit.group == kRightClick) {
      const platform::Point at = ChoicePlace(static_cast<int32_t>(hit.index));
      return {at.x + 10, at.y + 10};
    }
    // Tab 6 is the defaults button, which has its fixed place here. Other tab numbers must be ones
    // FindTabPlace knows, since its result is used without a fallback.
    if (hit.group == kTabs)
      return {hit.index == 6 ? 1017 : system_frame::FindTabPlace(static_cast<int32_t>(hit.index))->x + 10, 690};
    return kAway;
  }
  // A point on no item: frames here leave the controls in their resting state.
  static constexpr platform::Point kAway = {3, 3};
  // The tab that leaves the page. A click here ends DoModal with -1, as Escape does.
  static constexpr platform::Point kLeave = {1077, 690};

  // Declared before host_, which takes its address and so must be built after it and destroyed
  // before it.
  CAppTask tasks_;
  TestScreenHost host_{&tasks_};
  RecordingSound sound_{&journal_};
};

// The upper work layer carries what changes with the input: switches, knobs, chosen items and the
// sample's characters. A pixel of 0 means nothing is drawn there. The layers belong to the frame
// shared by the system pages, not to one page.
uint32_t UpperPixel(int32_t x, int32_t y) { return LayerPixel(SharedSystemFrame().upperWork.get(), x, y); }
// The lower work layer carries what lies beneath: the tracks, the unchosen effect item and the
// sample's coloured rectangle.
uint32_t LowerPixel(int32_t x, int32_t y) { return LayerPixel(SharedSystemFrame().lowerWork.get(), x, y); }

TEST_F(ConfigScreenTest, CancelWritesTheSameValuesBackAndOpensThisPageNextTime) {
  auto page = Make();
  Script(Join({Key(kScanEscape)}));
  page->DoModal();  // every key of the page is in the configuration from here on
  // The first run ended with Escape and left a cancel sound in the journal.
  journal_.clear();
  // These are set after the page was made, so they also prove that DoModal reads the configuration
  // afresh on opening. The page holds speeds and alpha as fractions: 29 turns into 0.29 and must
  // come back as 29, not 28 through a truncated product.
  SetConfigInt("/Config/MesWnd/Speed", 53);
  SetConfigInt("/Config/MesWnd/Alpha", 29);
  SetConfigInt("/Config/OneMesSpeed", 7);
  SetConfigInt("/Config/TopPage", 1);
  const std::map<std::string, int32_t> before = PageKeys();
  Script(Join({Key(kScanEscape)}));
  EXPECT_EQ(page->DoModal().integer, -1);
  EXPECT_EQ(PageKeys(), before);
  EXPECT_EQ(GetConfigInt("/Config/MesWnd/Speed", -1), 53);
  // TopPage was 1 and is now 0, the number of this page. It is the one value that leaving is meant
  // to change, which is why it is not among the compared keys.
  EXPECT_EQ(GetConfigInt("/Config/TopPage", -1), 0);
  EXPECT_EQ(journal_, std::vector<std::string>{std::string(kCancelSound) + " 4"});
}

TEST_F(ConfigScreenTest, EachControlWritesItsKeyWhenThePlayerLeaves) {
  struct Case {
    const char* key;
    std::vector<F> input;
    int32_t value;
  };
  // The expected values are the opposite of the defaults for the switches and the chosen index for
  // the others. For the message speed, 161 / 4 is 40 in integers, and 40 / 161 is 0.248, which is
  // stored truncated as 24. On a colour slider the travel is 240 pixels from x 192, so 120 gives
  // 50 and 240 gives 100.
  const Case cases[] = {
      {"/Config/MesWnd/ShowSpeedEnable", Click(On(Id(kShowSpeed, 0))), 0},
      {"/Config/MesWnd/KutoutenWait", Click(On(Id(kPunctuationWait, 0))), 0},
      {"/Config/OneMes", Click(On(Id(kReadSkip, 0))), 1},
      {"/Config/AutoRead", Click(On(Id(kAutoRead, 0))), 1},
      {"/Config/AutoContinue/Enable", Click(On(Id(kAutoContinue, 0))), 0},
      {"/Config/SkipContinue/Enable", Click(On(Id(kSkipContinue, 0))), 0},
      {"/Config/AutoSave/Enable", Click(On(Id(kAutoSave, 0))), 0},
      {"/Config/MesHelp/Enable", Click(On(Id(kMesHelp, 0))), 0},
      {"/Config/MesWnd/IsMove", Click(On(Id(kWindowFixed, 0))), 0},
      {"/Config/IsEmote", Click(On(Id(kEmote, 0))), 0},
      {"/Config/Dialog/00/Enable", Click(On(Id(kDialogs, 0))), 0},
      {"/Config/Dialog/08/Enable", Click(On(Id(kDialogs, 8))), 0},
      {"/Config/DisplayEffect/Speed", Click(On(Id(kEffectSpeed, 2))), 2},
      {"/Config/System", Click(On(Id(kRightClick, 4))), 4},
      // The knob's value from the pointer: x 318 + 161 v.
      {"/Config/MesWnd/Speed", Click({318 + 161 / 4, 150}), 24},
      {"/Config/MesWnd/Green", Click({192 + 120, 570}), 50},
      {"/Config/MesWnd/Alpha", Click({192 + 240, 630}), 100},
  };
  {
    auto page = Make();
    Script(Join({Key(kScanEscape)}));
    page->DoModal();  // every key of the page is in the configuration from here on
  }
  // Taken after a page has been opened and left, so that the map holds real defaults and not -1
  // for missing keys.
  const std::map<std::string, int32_t> defaults = PageKeys();
  for (const Case& c : cases) {
    // Puts back what the case before changed. TopPage is not in the map and gets its own value.
    for (const auto& [key, value] : defaults) SetConfigInt(key, value);
    SetConfigInt("/Config/TopPage", 1);
    auto page = Make();
    Script(Join({c.input, Click(kLeave)}));
    EXPECT_EQ(page->DoModal().integer, -1) << c.key;
    // The entire map is compared, so a control that also disturbs a second key fails its case.
    std::map<std::string, int32_t> expected = defaults;
    expected[c.key] = c.value;
    EXPECT_EQ(PageKeys(), expected) << c.key;
    EXPECT_EQ(GetConfigInt("/Config/TopPage", -1), 0) << c.key;
  }
}

TEST_F(ConfigScreenTest, DefaultsRestoreThePageWithoutWritingAndStayOpen) {
  // Values away from the defaults, so that a field which was not reset is noticed. The punctuation
  // wait and the master volume are set as well, to show that the button leaves these two alone.
  SetConfigInt("/Config/MesWnd/Alpha", 90);
  SetConfigInt("/Config/MesWnd/Red", 30);
  SetConfigInt("/Config/MesWnd/Speed", 10);
  SetConfigInt("/Config/OneMes", 1);
  SetConfigInt("/Config/AutoSave/Enable", 0);
  SetConfigInt("/Config/System", 5);
  SetConfigInt("/Config/DisplayEffect/Speed", 2);
  SetConfigInt("/Config/Dialog/04/Enable", 0);
  SetConfigInt("/Config/MesWnd/KutoutenWait", 0);
  SetConfigInt("/Config/Master/Volume", 30);
  const std::map<std::string, int32_t> before = PageKeys();
  auto page = Make();
  // Guards the checks in the hook: were the hook never to reach the chosen frame, its expectations
  // would not run and the test would pass empty.
  bool seen = false;
  onPump_ = [&] {
    tasks_.RunDue();
    // The checks need the page while it is still open, hence the last frame and not the time after
    // DoModal.
    if (FramesLeft() != 1) return;
    // The last frame: the defaults are on the page, which still runs.
    seen = true;
    EXPECT_EQ(page->IsRunning(), 1u);
    EXPECT_FLOAT_EQ(page->windowAlpha, 0.4f);
    EXPECT_FLOAT_EQ(page->windowRed, 0.0f);
    EXPECT_FLOAT_EQ(page->textSpeed, 0.5f);
    EXPECT_EQ(page->oneMes, 0u);
    EXPECT_EQ(page->autoSave, 1u);
    EXPECT_EQ(page->system, 0u);
    EXPECT_EQ(page->displayEffectSpeed, 0u);
    EXPECT_EQ(page->dialogEnable[4], 1u);
    EXPECT_EQ(page->punctuationWait, 0u) << "kept";
    EXPECT_FLOAT_EQ(page->masterVolume, 0.3f) << "kept";
    EXPECT_EQ(UpperPixel(516 + 5, 140 + 33 * kAutoSave + 5), Colour(kSwitchOnCell, 0)) << "drawn again";
  };
  // There is no leaving input here. The page stays open after the button and the loop ends when
  // the script runs out, which is why the configuration must be unchanged.
  Script(Join({Click(On(Id(kTabs, 6))), std::vector<F>(3, F::At(kAway))}));
  page->DoModal();
  EXPECT_TRUE(seen);
  EXPECT_EQ(PageKeys(), before) << "nothing written";
  EXPECT_EQ(journal_, std::vector<std::string>{std::string(kDecideSound) + " 4"});
}

TEST_F(ConfigScreenTest, SlidersStopExactlyAtTheirEnds) {
  struct Case {
    const char* key;
    platform::Point from;
    int32_t toX;
    int32_t value;
    platform::Point knob;  // where the knob's left edge stands after the drag
    Cell knobCell;
  };
  // The targets lie well outside the tracks. A speed knob's left edge travels from 299 to 460 and
  // a colour knob's from 175 to 415, so these are the places where it has to stop.
  const Case cases[] = {
      {"/Config/MesWnd/Speed", {400, 150}, 40, 0, {299, 138}, kKnobCell},
      {"/Config/MesWnd/Speed", {400, 150}, 900, 100, {460, 138}, kKnobCell},
      {"/Config/AutoMesSpeed", {400, 250}, 900, 100, {460, 238}, kKnobCell},
      {"/Config/MesWnd/Blue", {300, 600}, 20, 0, {175, 589}, kColourKnobCell},
      {"/Config/MesWnd/Blue", {300, 600}, 700, 100, {415, 589}, kColourKnobCell},
  };
  for (const Case& c : cases) {
    // The automatic reading slider takes presses only while its switch is on.
    SetConfigInt("/Config/AutoRead", 1);
    // A start value at neither end, so that a drag which does nothing fails in both directions.
    SetConfigInt(c.key, 37);
    auto page = Make();
    Script(Join({Drag(c.from, {c.toX, c.from.y}), {F::At(kAway), F::At(kAway)}, Click(kLeave)}));
    std::vector<uint32_t> knob;
    onPump_ = [&] {
      tasks_.RunDue();
      // Six frames left are one resting frame and the five of the leaving click: the drag is over,
      // the pointer is off the knob and the page is still drawn.
      if (FramesLeft() == 6) {
        // The knob's first column and the column before it. Colour in the one and 0 in the other
        // fix the left edge to the pixel.
        knob = {UpperPixel(c.knob.x, c.knob.y + 2), UpperPixel(c.knob.x - 1, c.knob.y + 2)};
      }
    };
    page->DoModal();
    EXPECT_EQ(GetConfigInt(c.key, -1), c.value) << c.key << " to " << c.toX;
    EXPECT_EQ(knob, (std::vector<uint32_t>{Colour(c.knobCell, 0), 0})) << c.key << " to " << c.toX;
    // The hook above refers to this round's variables, so the plain one returns before they go out
    // of scope.
    onPump_ = [this] { tasks_.RunDue(); };
  }
}

TEST_F(ConfigScreenTest, ASpeedSliderWhoseSwitchIsOffIgnoresPressesAndShowsNoKnob) {
  SetConfigInt("/Config/OneMes", 0);
  SetConfigInt("/Config/OneMesSpeed", 40);
  auto page = Make();
  Script(Join({Click({450, 210}), Drag({350, 210}, {480, 210}), Click(kLeave)}));
  page->DoModal();
  EXPECT_EQ(GetConfigInt("/Config/OneMesSpeed", -1), 40);
  // The knob is 39 pixels wide, so steps of 10 across its range, 299 to 499, cannot miss it
  // wherever it stands.
  for (int32_t x = 299; x < 499; x += 10) EXPECT_EQ(UpperPixel(x, 210), 0u) << x;
  EXPECT_EQ(LowerPixel(303 + 1, 202 + 5 + 1), Colour(kTrackCell, 3)) << "the track is there";
}

TEST_F(ConfigScreenTest, TabsLeaveOrStayByTheirNumber) {
  struct Case {
    const char* what;
    int32_t tab;
    bool storyRuns;  // status bit 0x4: the save, backlog and title tabs are open
    int32_t result;
    uint32_t closeMode;
    std::vector<std::string> sounds;
  };
  const std::string ok = std::string(kDecideSound) + " 4";
  const std::string esc = std::string(kCancelSound) + " 4";
  // A tab that leaves ends the loop before the Escape that follows it is read, so its decide sound
  // stands alone. A refused tab, or the page's own, lets the page run on until Escape, which gives
  // -1 and the cancel sound.
  const Case cases[] = {
      {"own tab: nothing", 0, true, -1, 0, {esc}},
      {"sound page: the frame stays", 1, true, 1, 1, {ok}},
      {"save", 3, true, 3, 2, {ok}},
      {"save while no story runs: refused", 3, false, -1, 0, {esc}},
      {"title while no story runs: refused", 8, false, -1, 0, {esc}},
      {"load without a save: refused", 4, true, -1, 0, {esc}},
      {"quit", 9, false, 9, 0, {ok}},
  };
  for (const Case& c : cases) {
    journal_.clear();
    // The flags are reached through a context made for this purpose; the test relies on the page's
    // context pointing to the same flags. They outlast a case, so the bit is cleared as well as
    // set.
    CScriptFlags* flags = MakeScreenContext().flags;
    if (c.storyRuns) {
      flags->SetStatusBits(0x4);
    } else {
      flags->ClearStatusBits(0x4);
    }
    // A number that leaving does not write itself: 5 afterwards means the key was left alone, 0
    // that this page claimed it.
    SetConfigInt("/Config/TopPage", 5);
    auto page = Make();
    Script(Join({Click(On(Id(kTabs, static_cast<uint32_t>(c.tab)))), Key(kScanEscape)}));
    EXPECT_EQ(page->DoModal().integer, c.result) << c.what;
    EXPECT_EQ(page->GetCloseMode(), c.closeMode) << c.what;
    EXPECT_EQ(journal_, c.sounds) << c.what;
    CSpriteLayer* defaults = SharedSystemFrame().tabs[system_frame::kTabDefaults].get();
    CSpriteLayer* base = SharedSystemFrame().basePicture.get();
    // The close mode decides how much of the shared frame remains. With 1 the base picture and the
    // tabs stay for the next page, with 2 only the base picture of the two, and with 0 neither.
    EXPECT_EQ(defaults->IsVisible() != 0, c.closeMode == 1) << c.what;
    EXPECT_EQ(base->IsVisible() != 0, c.closeMode != 0) << c.what;
    if (c.closeMode == 1) {
      EXPECT_EQ(defaults->GetPosition().y, system_frame::kTabShownY);
    }
    // Leaving for another page writes the record but keeps the page last left.
    EXPECT_EQ(GetConfigInt("/Config/TopPage", -1), c.result == -1 ? 0 : 5) << c.what;
  }
}

TEST_F(ConfigScreenTest, TheSampleTextMovesOnAtTheMessageSpeed) {
  auto page = Make();
  page->showSpeed = 1;
  // Moves the clock and ticks once. The page is not opened, so nothing else advances the sample
  // between two checks.
  const auto tickAt = [&](uint32_t when) {
    now_ = when;
    page->SampleTick();
  };
  struct Case {
    float speed;
    uint32_t interval;
  };
  // The wait between cells is 150 ms * (1 - speed): none at 1, 75 ms at 0.5 and 150 ms at 0.
  for (const Case& c : {Case{1.0f, 0}, Case{0.0f, 150}, Case{0.5f, 75}}) {
    page->textSpeed = c.speed;
    // To the pause after a pass, then past it: the row starts again with cell 0 shown at once.
    while (page->GetSampleCell() != kSamplePaused) tickAt(page->GetSampleTime());
    // This tick ends the pause and shows cell 0 at once, so the number of cells shown is already
    // 1.
    tickAt(page->GetSampleTime());
    ASSERT_EQ(page->GetSampleCell(), 1) << c.speed;
    for (int32_t cell = 1; cell < kSampleCells; ++cell) {
      const uint32_t due = page->GetSampleTime();
      // Without an interval the next cell is due at the current time, and there is no earlier
      // moment to try.
      if (c.interval > 0) {
        tickAt(due - 1);
        EXPECT_EQ(page->GetSampleCell(), cell) << c.speed << ": not yet";
      }
      tickAt(due);
      EXPECT_EQ(page->GetSampleCell(), cell + 1) << c.speed;
      // The next moment counts from the tick that showed the cell.
      EXPECT_EQ(page->GetSampleTime(), now_ + c.interval) << c.speed;
    }
    // After the tenth cell: 500 ms more before the row starts again.
    tickAt(page->GetSampleTime());
    EXPECT_EQ(page->GetSampleCell(), kSamplePaused) << c.speed;
    EXPECT_EQ(page->GetSampleTime(), now_ + kSamplePauseMs) << c.speed;
    tickAt(page->GetSampleTime() - 1);
    EXPECT_EQ(page->GetSampleCell(), kSamplePaused) << c.speed;
  }
  // At speed 1 each call shows a cell without the clock moving.
  page->textSpeed = 1.0f;
  // Ends the pause left by the last case and shows the first cell, so the loop starts at 2.
  tickAt(page->GetSampleTime());
  for (int32_t cell = 2; cell <= kSampleAllShown; ++cell) {
    page->SampleTick();
    EXPECT_EQ(page->GetSampleCell(), cell);
  }
}

TEST_F(ConfigScreenTest, TheLoopWaitsForTheSampleWithoutSpinning) {
  // The slowest speed gives the longest waits between cells, which makes a loop that spins stand
  // out.
  SetConfigInt("/Config/MesWnd/Speed", 0);
  auto page = Make();
  // Only the idle frames of the open page count, not the opening's animation.
  onPump_ = [this] {
    tasks_.RunDue();
    // The script has 82 frames. With 25 left, 23 resting frames and the two of Escape remain, far
    // behind the opening.
    if (FramesLeft() == 25) blocks_.clear();
  };
  Script(Join({std::vector<F>(60, F::At(kAway)), Key(kScanEscape)}));
  page->DoModal();
  std::vector<uint32_t> timed;
  for (const BlockRecord& block : blocks_) {
    if (block.timeoutMs != kNoDeadline) timed.push_back(block.timeoutMs);
  }
  // Without this a loop that never set a deadline would pass the next check with nothing to
  // examine.
  ASSERT_FALSE(timed.empty());
  for (uint32_t timeout : timed) EXPECT_LE(timeout, kSampleSlowestMs + kSamplePauseMs);
  // Off, the sample needs no moment: the loop waits for the player.
  blocks_.clear();
  // The same page opens again and reads the new value. The hook is still in place and empties the
  // list once more at 25 frames left, so the opening's waits are not counted here either.
  SetConfigInt("/Config/MesWnd/ShowSpeedEnable", 0);
  Script(Join({std::vector<F>(30, F::At(kAway)), Key(kScanEscape)}));
  page->DoModal();
  ASSERT_FALSE(blocks_.empty());
  for (const BlockRecord& block : blocks_) EXPECT_EQ(block.timeoutMs, kNoDeadline);
}

TEST_F(ConfigScreenTest, APointerRestingOnAnItemOrOnNothingAsksForNoFrame) {
  // A running sample would ask for redraws of its own and hide what the pointer causes.
  SetConfigInt("/Config/MesWnd/ShowSpeedEnable", 0);
  auto page = Make();
  const platform::Point onSwitch = On(Id(kAutoSave, 0));
  // Each rest: the pointer arrives (a change, drawn), then stays for ten frames.
  std::vector<F> frames = {F::At(onSwitch)};
  frames.insert(frames.end(), 10, F::At(onSwitch));
  frames.push_back(F::At(kAway));
  frames.insert(frames.end(), 10, F::At(kAway));
  Script(Join({frames, Key(kScanEscape)}));
  std::vector<uint32_t> redrawsAt;
  onPump_ = [&] {
    tasks_.RunDue();
    // Entry i is the number of redraws so far at pump i, so two equal entries mean that nothing
    // was drawn between them.
    redrawsAt.push_back(host_.CountRedraws());
  };
  page->DoModal();
  const size_t onItem = Opening().size() + 2;  // the pump after the one that moved the pointer
  // A rest is one arriving frame and ten staying ones, so the second begins 11 pumps later: 22 for
  // the switch and 33 for nothing. Two pumps before each index the pointer has not yet moved, and
  // nine after it the rest still lasts.
  const size_t onNothing = onItem + 11;
  ASSERT_GT(redrawsAt.size(), onNothing + 9);
  EXPECT_GT(redrawsAt[onItem], redrawsAt[onItem - 2]) << "arriving on the switch draws it";
  EXPECT_EQ(redrawsAt[onItem + 9], redrawsAt[onItem]) << "resting on the switch";
  EXPECT_GT(redrawsAt[onNothing], redrawsAt[onNothing - 2]) << "leaving it draws it back";
  EXPECT_EQ(redrawsAt[onNothing + 9], redrawsAt[onNothing]) << "resting on nothing";
}

TEST_F(ConfigScreenTest, AKnobHeldStillWaitsForTheSampleOrThePlayer) {
  struct Case {
    const char* what;
    int32_t showSpeed;
    platform::Point knob;
    bool timed;  // the waits end at the sample's next cell
  };
  const Case cases[] = {
      {"the message speed with its sample running", 1, {400, 150}, true},
      {"a colour with the sample shown whole", 0, {300, 600}, false},
  };
  for (const Case& c : cases) {
    now_ += 2000;  // the click of the case before has lapsed: no moment of its own is left to wake for
    SetConfigInt("/Config/MesWnd/ShowSpeedEnable", c.showSpeed);
    // At speed 0 the cells come slowest, so the waits seen during the drag are the sample's and
    // not an immediate redraw.
    SetConfigInt("/Config/MesWnd/Speed", 0);
    auto page = Make();
    std::vector<F> hold = {F::At(c.knob), F::At(c.knob)};
    // Twelve held frames at one point. The check asks for at least ten waits, which leaves room
    // for the pumps at the press and the release.
    hold.insert(hold.end(), 12, F::At(c.knob, {CInput::kLeftButton}));
    hold.insert(hold.end(), 2, F::At(c.knob));
    Script(Join({hold, Key(kScanEscape)}));
    // The blocks since the pump before, while the frame that pump applied held the button.
    std::vector<BlockRecord> whileHeld;
    size_t seen = 0;
    onPump_ = [&] {
      tasks_.RunDue();
      // The button state seen here comes from the pump before, so the blocks added since then were
      // waits made under that state. The button is still up at the first pump, which moves the
      // mark past blocks recorded earlier.
      if (page->GetButton(CInput::kDecide) != 0) {
        whileHeld.insert(whileHeld.end(), blocks_.begin() + static_cast<std::ptrdiff_t>(seen), blocks_.end());
      }
      seen = blocks_.size();
    };
    page->DoModal();
    EXPECT_GE(whileHeld.size(), 10u) << c.what << ": the drag waits once a pump";
    for (const BlockRecord& block : whileHeld) {
      if (c.timed) {
        EXPECT_LE(block.timeoutMs, kSampleSlowestMs + kSamplePauseMs) << c.what;
      } else {
        EXPECT_EQ(block.timeoutMs, kNoDeadline) << c.what;
      }
    }
    // The hook above writes to this round's whileHeld and page, which end here.
    onPump_ = [this] { tasks_.RunDue(); };
  }
}

TEST_F(ConfigScreenTest, CharacterWiseDisplayOffShowsTheWholeSampleAndOnRestartsIt) {
  SetConfigInt("/Config/MesWnd/ShowSpeedEnable", 1);
  SetConfigInt("/Config/MesWnd/Speed", 50);
  auto page = Make();
  // The ink of the sample's last character (cell 8) on the upper work layer.
  const auto lastCharacterInk = [] {
    int32_t ink = 0;
    for (int32_t y = 0; y < kSampleCell; ++y) {
      // The shift binds tighter than the comparison, so a pixel counts as one when its alpha is
      // not zero, whatever its colour.
      for (int32_t x = 0; x < kSampleCell; ++x)
        ink += UpperPixel(kSampleRow.x + 8 * kSampleCell + x, kSampleRow.y + y) >> 24 != 0;
    }
    return ink;
  };
  std::vector<int32_t> seen;
  onPump_ = [&] {
    tasks_.RunDue();
    // The script has 43 frames. At 14 left the first click is done and the pointer has been
    // resting for a few frames; at 3 left the second click has just finished. Each moment adds the
    // ink and then the cell, four values in all.
    if (FramesLeft() == 14 || FramesLeft() == 3) {
      seen.push_back(lastCharacterInk());
      seen.push_back(page->GetSampleCell());
    }
  };
  Script(Join({Click(On(Id(kShowSpeed, 0))), std::vector<F>(10, F::At(kAway)), Click(On(Id(kShowSpeed, 0))),
               std::vector<F>(3, F::At(kAway))}));
  page->DoModal();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_GT(seen[0], 0) << "off: the whole text at once";
  // At speed 50 a cell takes 75 ms, so the ninth cannot be back so soon after the restart.
  EXPECT_EQ(seen[2], 0) << "on: the row starts again";
  EXPECT_LE(seen[3], 2) << "from the first cell";
}

TEST_F(ConfigScreenTest, ThePageDrawsItsCutsWhereTheLayoutSays) {
  // Choices away from the first item, and a different value for each colour, so that a swapped
  // channel or index shows in the pixels.
  SetConfigInt("/Config/MesWnd/KutoutenWait", 0);
  SetConfigInt("/Config/DisplayEffect/Speed", 1);
  SetConfigInt("/Config/System", 3);
  SetConfigInt("/Config/MesWnd/Red", 100);
  SetConfigInt("/Config/MesWnd/Green", 50);
  SetConfigInt("/Config/MesWnd/Blue", 0);
  SetConfigInt("/Config/MesWnd/Alpha", 20);
  auto page = Make();
  std::map<std::string, uint32_t> seen;
  CSpriteLayer* base = SharedSystemFrame().basePicture.get();
  onPump_ = [&] {
    tasks_.RunDue();
    // The script does not leave the page, so it is still open and drawn with two frames left.
    if (FramesLeft() != 2) return;
    // Some of these points lie just inside a cut's first corner, others on its last pixel, such as
    // +37, +29 in the 38 x 30 switch or +193, +25 in the 194 x 26 track. A wrong size is caught as
    // well as a wrong place.
    seen["switch on"] = UpperPixel(516 + 1, 140 + 1);
    seen["switch off"] = UpperPixel(516 + 1, 173 + 1);
    seen["hovered switch"] = UpperPixel(516 + 37, 140 + 33 * kAutoSave + 29);
    seen["effect base"] = LowerPixel(951 + 1, 97 + 1);
    seen["effect chosen"] = UpperPixel(951 + 94 + 43, 97 + 39);
    seen["choice"] = UpperPixel(699 + 1, 498 + 1);
    // The choices stand in two columns 290 apart and in rows 40 apart. Choice 3 is therefore the
    // second column of the second row, and choice 4 the first column of the third.
    seen["choice chosen"] = UpperPixel(699 + 290 + 1, 498 + 40 + 1);
    seen["choice 4"] = UpperPixel(699 + 1, 498 + 80 + 1);
    seen["track"] = LowerPixel(303 + 193, 138 + 5 + 25);
    // At 0.5 the knob's left edge is 299 + 80.5, truncated to 379. The colour knob stands at 175 +
    // 120 = 295.
    seen["knob"] = UpperPixel(KnobLeft(0.5f) + 38, 138 + 35);
    seen["colour knob"] = UpperPixel(ColourKnobLeft(0.5f) + 34, 525 + 32 + 31);
    seen["sample"] = LowerPixel(67, 460);
    seen["sample end"] = LowerPixel(67 + 467, 460 + 57);
    // The base picture is opened over the sample while the page runs, so that the coloured
    // rectangle on the lower layer shows through. One pixel to the left it is still opaque.
    seen["base sample"] = LayerPixel(base, 67 + 5, 460 + 5) >> 24;
    seen["base beside"] = LayerPixel(base, 66, 460 + 5) >> 24;
    CSpriteLayer* defaults = SharedSystemFrame().tabs[system_frame::kTabDefaults].get();
    // The defaults button is a layer of its own: the pixel is read in the layer's coordinates, and
    // its place on the screen is checked separately.
    seen["defaults"] = LayerPixel(defaults, 1, 1);
    seen["defaults x"] = static_cast<uint32_t>(defaults->GetPosition().x);
  };
  Script(Join(
      {{F::At(On(Id(kAutoSave, 0))), F::At(On(Id(kAutoSave, 0)))}, std::vector<F>(3, F::At(On(Id(kAutoSave, 0))))}));
  page->DoModal();
  const std::map<std::string, uint32_t> expected = {
      {"switch on", Colour(kSwitchOnCell, 0)},
      {"switch off", Colour(kSwitchOffCell, 0)},
      {"hovered switch", Colour(kSwitchOnCell, 1)},
      {"effect base", Colour(kEffectCell, 0)},
      {"effect chosen", Colour(kEffectCell, 2)},
      {"choice", Colour(kChoiceRowACell, 0)},
      {"choice chosen", Colour(kChoiceRowBCell, 2)},
      {"choice 4", Colour(kChoiceRowBCell, 0)},
      {"track", Colour(kTrackCell, 3)},  // one image, painted in every state
      {"knob", Colour(kKnobCell, 0)},
      {"colour knob", Colour(kColourKnobCell, 0)},
      {"sample", SampleColour(1.0f, 0.5f, 0.0f, 0.2f)},
      {"sample end", SampleColour(1.0f, 0.5f, 0.0f, 0.2f)},
      {"base sample", 0},
      {"base beside", 255},
      {"defaults", Colour(kDefaultsCell, 0)},
      {"defaults x", 1007},
  };
  EXPECT_EQ(seen, expected);
  // The alpha setting is a transparency: 0.2 leaves 0.8 * 255 = 204, or CC. Half green is 127.5,
  // truncated to 7F.
  EXPECT_EQ(SampleColour(1.0f, 0.5f, 0.0f, 0.2f), 0xCCFF7F00u);
  EXPECT_EQ(LayerPixel(base, 67 + 5, 460 + 5) >> 24, 255u) << "covered again after the page";
}

TEST_F(ConfigScreenTest, TheSampleRectangleFadesFrameByFrame) {
  struct Case {
    CConfigAnm::Mode mode;
    int32_t frame;
    int32_t total;
    uint32_t alpha;
  };
  // Covering gives 255 * frame / total, truncated, and revealing is 255 minus that. At frame 1 of
  // 12 this is 21 and 234. The last frame gives exactly 0 or 255, so no trace of the fade remains.
  const Case cases[] = {
      {CConfigAnm::kReveal, 0, 12, 255}, {CConfigAnm::kReveal, 1, 12, 234}, {CConfigAnm::kReveal, 6, 12, 128},
      {CConfigAnm::kReveal, 12, 12, 0},  {CConfigAnm::kCover, 0, 12, 0},    {CConfigAnm::kCover, 1, 12, 21},
      {CConfigAnm::kCover, 11, 12, 233}, {CConfigAnm::kCover, 12, 12, 255},
  };
  for (const Case& c : cases) EXPECT_EQ(CConfigAnm::AlphaAt(c.mode, c.frame, c.total), c.alpha);
  auto page = Make();
  CSpriteLayer* base = SharedSystemFrame().basePicture.get();
  CConfigAnm reveal(base, CConfigAnm::kReveal);
  // Frame 3 of 12 is 63.75, truncated to 63, which leaves 255 - 63 = 192. The rectangle is 468 x
  // 58 pixels, so the checks take its first pixel, its last and the one just past its right edge.
  reveal.Step(3, 12);
  EXPECT_EQ(LayerPixel(base, 67, 460) >> 24, 192u);
  EXPECT_EQ(LayerPixel(base, 67 + 467, 460 + 57) >> 24, 192u);
  EXPECT_EQ(LayerPixel(base, 67 + 468, 460) >> 24, 255u) << "outside";
  reveal.End();
  EXPECT_EQ(LayerPixel(base, 100, 500) >> 24, 0u);
  CConfigAnm cover(base, CConfigAnm::kCover);
  // End goes straight to the final alpha even when no step was made before it.
  cover.End();
  EXPECT_EQ(LayerPixel(base, 100, 500) >> 24, 255u);
}

TEST(ConfigLayoutTest, ArrowKeysFollowTheTable) {
  // The sliders stand at different values, so a point taken from the wrong slider does not match.
  // An arrow that leads to a slider aims at its knob: speed 0.5 gives 299 + 80 + 20, and the
  // colour at 1 gives 415 + 16.
  PageState on;
  on.showSpeed = on.readSkip = on.autoRead = true;
  on.textSpeed = 0.5f;
  on.readSkipSpeed = 1.0f;
  on.autoSpeed = 0.0f;
  on.colours[0] = 1.0f;
  on.colours[3] = 0.5f;
  // With the three switches off their sliders cannot be reached: an arrow towards one stays where
  // it is.
  const PageState off;
  const auto item = [](uint32_t g, uint32_t i) { return Target::Item(Id(g, i)); };
  struct Case {
    int32_t focus;
    Arrow arrow;
    const PageState* state;
    Target target;
  };
  // A focus of -1 means that nothing is focused, and the first arrow then goes to the first
  // switch. Item targets name an id, point targets lie on a knob, and Stay leaves the pointer
  // where it is.
  const Case cases[] = {
      {-1, Arrow::kRight, &on, item(0, 0)},
      {Id(0, 0), Arrow::kLeft, &on, Target::Point({299 + 80 + 20, 138 + 18})},
      {Id(0, 0), Arrow::kLeft, &off, Target::Stay()},
      {Id(0, 1), Arrow::kDown, &on, Target::Point({460 + 20, 202 + 18})},
      {Id(0, 1), Arrow::kDown, &off, item(0, 0)},  // a slider whose switch is off
      {Id(2, 1), Arrow::kDown, &on, Target::Point({299 + 20, 238 + 18})},
      {Id(2, 0), Arrow::kUp, &on, item(1, 0)},
      {Id(3, 0), Arrow::kRight, &on, item(11, 0)},
      {Id(6, 0), Arrow::kRight, &on, item(11, 4)},
      {Id(8, 0), Arrow::kDown, &on, Target::Point({415 + 16, 525 + 16})},
      {Id(9, 3), Arrow::kDown, &on, item(15, 4)},
      {Id(9, 1), Arrow::kUp, &on, Target::Point({415 + 16, 541})},
      {Id(10, 0), Arrow::kLeft, &on, item(0, 0)},
      {Id(10, 2), Arrow::kRight, &on, Target::Stay()},
      {Id(11, 1), Arrow::kUp, &on, item(13, 0)},
      {Id(11, 7), Arrow::kDown, &on, item(12, 1)},
      {Id(11, 6), Arrow::kLeft, &on, item(7, 0)},
      {Id(12, 1), Arrow::kUp, &on, item(11, 7)},
      {Id(12, 2), Arrow::kLeft, &on, Target::Point({415 + 16, 541})},
      {Id(12, 5), Arrow::kDown, &on, item(15, 5)},
      {Id(13, 0), Arrow::kLeft, &on, item(0, 0)},
      {Id(15, 3), Arrow::kUp, &on, Target::Point({295 + 16, 525 + 96 + 16})},
      {Id(15, 7), Arrow::kUp, &on, item(12, 5)},
      {Id(15, 9), Arrow::kRight, &on, Target::Stay()},
      {Id(15, 0), Arrow::kLeft, &on, Target::Stay()},
  };
  for (const Case& c : cases) {
    // Splits the id back into group and index, so a failure reads like the table's rows.
    EXPECT_EQ(ArrowTarget(c.focus, c.arrow, *c.state), c.target)
        << "focus " << c.focus / 256 << "," << c.focus % 256 << " arrow " << static_cast<int>(c.arrow);
  }
}

TEST(ConfigLayoutTest, AKnobStandsAtOneTruncatedSumAndStaysOnItsTrack) {
  struct Case {
    float v;
    int32_t speedKnob;
    int32_t colourKnob;
  };
  // Both knobs are computed from the same value. With the pointer at 359 the share is 41 / 161:
  // the speed knob stands at 340 and the colour knob at 175 + 61.1, truncated to 236. If the
  // product fell just short of 41 and were truncated before the sum, the knob would stand at 339.
  const Case cases[] = {
      {0.0f, 299, 175},
      {1.0f, 460, 415},
      // Where the pointer puts it: 299 + 161 v is summed before it is truncated.
      {kSpeedTrack.ValueAt(318 + 41), 340, 236},
      {kColourTrack.ValueAt(192 + 125), 382, 300},
      // A value edited outside 0-100 in the configuration.
      {1.5f, 460, 415},
      {-0.2f, 299, 175},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KnobLeft(c.v), c.speedKnob) << c.v;
    EXPECT_EQ(ColourKnobLeft(c.v), c.colourKnob) << c.v;
  }
  // Positions before the track give exactly 0 and its last position, 318 + 161 = 479 or 192 + 240
  // = 432, exactly 1. Plain equality is used because the stored 0 and 100 depend on it.
  EXPECT_EQ(kSpeedTrack.ValueAt(300), 0.0f);
  EXPECT_EQ(kSpeedTrack.ValueAt(479), 1.0f);
  EXPECT_EQ(kColourTrack.ValueAt(191), 0.0f);
  EXPECT_EQ(kColourTrack.ValueAt(432), 1.0f);
}

TEST(ConfigLayoutTest, SliderHelpOnlyWhileItsSwitchIsOn) {
  PageState on;
  on.showSpeed = on.readSkip = on.autoRead = true;
  const PageState off;
  // A slider that ignores presses shows no help, while its switch explains itself in both states,
  // since the player needs it to turn the slider on.
  for (uint32_t group : {kShowSpeed, kReadSkip, kAutoRead}) {
    EXPECT_FALSE(HelpText(Id(group, kSliderIndex), on).empty()) << group;
    EXPECT_TRUE(HelpText(Id(group, kSliderIndex), off).empty()) << group;
    EXPECT_FALSE(HelpText(Id(group, kSwitchIndex), off).empty()) << group;
  }
  // The colour sliders compared here share one text, which does not depend on the switches.
  EXPECT_EQ(HelpText(Id(kColour, 2), off), HelpText(Id(kColour, 0), off));
  // The text says that this sets the character animation display on or off. The literal goes
  // through Sjis so that both sides are in the same encoding.
  EXPECT_EQ(HelpText(Id(kEmote, 0), off), platform::Sjis("キャラクターアニメ表示「ON/OFF」設定"));
  EXPECT_EQ(HelpText(Id(kTabs, 7), off), platform::Sjis("環境設定画面から抜けます"));
}

}  // namespace
