// The system settings page's layout: its control groups (hit ids group × 256 + index in
// "config00.area"), where each control stands on the screen, where its images lie in the parts
// sheet "config_p.akb", the slider arithmetic, the sample text's timing, the help texts and the
// arrow keys' table. Everything here is plain data and arithmetic, so the page's code only draws
// and reacts.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/geometry.h"
#include "screens/system/settings_page.h"
#include "screens/system/system_frame.h"
#include "ui/hit_id.h"
#include "ui/slider.h"

namespace config_page {

constexpr const char* kSheetName = "config_p.akb";
constexpr const char* kBackgroundName = "config_bg.akb";
constexpr const char* kAreaName = "config00.area";

// Groups of the hit areas.
enum Group : uint32_t {
  kShowSpeed = 0,  // switch: character-wise display; slider 1: message speed
  kPunctuationWait = 1,
  kReadSkip = 2,  // switch; slider 1: read-skip speed
  kAutoRead = 3,  // switch; slider 1: automatic advance speed
  kAutoContinue = 4,
  kSkipContinue = 5,
  kAutoSave = 6,
  kMesHelp = 7,
  kWindowFixed = 8,
  kColour = 9,        // sliders 0-3: red, green, blue, transparency
  kEffectSpeed = 10,  // buttons 0-2
  kDialogs = 11,      // switches 0-8, one per confirmation kind
  kRightClick = 12,   // choices 0-5
  kEmote = 13,        // switch: animated characters
  kTabs = 15,
};
// What "config00.area" may hold: a switch (and a slider) per setting, the colour sliders, the
// effect speeds, the confirmation switches, the right-click choices and the tabs.
constexpr HitAreaGroup kKnownAreas[] = {
    {kShowSpeed, 2},    {kPunctuationWait, 1}, {kReadSkip, 2},   {kAutoRead, 2},    {kAutoContinue, 1},
    {kSkipContinue, 1}, {kAutoSave, 1},        {kMesHelp, 1},    {kWindowFixed, 1}, {kColour, 4},
    {kEffectSpeed, 3},  {kDialogs, 9},         {kRightClick, 6}, {kEmote, 1},       system_frame::kTabAreas};
constexpr uint32_t kSwitchIndex = 0;
constexpr uint32_t kSliderIndex = 1;
constexpr int32_t kColourSliders = 4;
constexpr int32_t kEffectSpeeds = 3;
constexpr int32_t kRightClickChoices = 6;

constexpr int32_t Id(uint32_t group, uint32_t index) { return HitId{group, index}.Value(); }

// Switches: 38 × 30, on from (744, 152 + 30 s), off from (744, 242 + 30 s).
constexpr int32_t kSwitchWidth = 38;
constexpr int32_t kSwitchHeight = 30;
constexpr platform::Point kSwitchOnSheet = {744, 152};
constexpr platform::Point kSwitchOffSheet = {744, 242};
// Where a switch's hit id stands; none for an id that is not a switch.
std::optional<platform::Point> SwitchPlace(int32_t id);

// Speed sliders of rows 0, 2 and 3: the track (194 × 26 from (520, 30)) on the lower work layer
// at (303, row y + 5); the knob (39 × 36 from (826, 152 + 36 s)) on the upper work layer at
// (KnobLeft(v), row y).
constexpr int32_t kTrackWidth = 194;
constexpr int32_t kTrackHeight = 26;
constexpr platform::Point kTrackSheet = {520, 30};
constexpr int32_t kTrackX = 303;
constexpr int32_t kTrackDrop = 5;
constexpr int32_t kKnobWidth = 39;
constexpr int32_t kKnobHeight = 36;
constexpr platform::Point kKnobSheet = {826, 152};
constexpr int32_t kKnobLeft = 299;
constexpr int32_t kKnobTravel = 161;
// The pointer's x gives the value from 318 (0) to 479 (1).
constexpr SliderTrack kSpeedTrack = {kKnobLeft + 19, kKnobTravel};
// The row's y for groups 0, 2 and 3; -1 for any other.
int32_t SliderRowY(uint32_t group);
// The knob's left edge: trunc(299 + 161 v), on the track whatever the value.
int32_t KnobLeft(float v);
// Where an arrow key puts the pointer on a row's knob.
platform::Point KnobCentre(uint32_t group, float v);

// Colour sliders: the knob (35 × 32 from (865, 152 + 32 s)) at (ColourKnobLeft(v), 525 + 32 i);
// a row is cleared over (175, 525 + 32 i), 275 × 32 before its knob is drawn.
constexpr int32_t kColourKnobWidth = 35;
constexpr int32_t kColourKnobHeight = 32;
constexpr platform::Point kColourKnobSheet = {865, 152};
constexpr int32_t kColourLeft = 175;
constexpr int32_t kColourTravel = 240;
constexpr int32_t kColourRowY = 525;
constexpr int32_t kColourRowWidth = 275;
// The pointer's x gives the value from 192 (0) to 432 (1).
constexpr SliderTrack kColourTrack = {kColourLeft + 17, kColourTravel};
// The knob's left edge: trunc(175 + 240 v), on the track whatever the value.
int32_t ColourKnobLeft(float v);
platform::Point ColourKnobCentre(int32_t index, float v);

// Effect-speed buttons: 44 × 40 at (951 + 94 i, 97), images from (782, 152 + 40 s); the chosen
// one shows its pressed image.
constexpr int32_t kEffectWidth = 44;
constexpr int32_t kEffectHeight = 40;
constexpr platform::Point kEffectSheet = {782, 152};
platform::Point EffectPlace(int32_t index);

// Right-click choices: 248 × 38 at (699 + 290 (i mod 2), 498 + 40 (i div 2)); images from
// (248 (i mod 3), 38 (s + 4 (i div 3) + 4)); the chosen one in state 2.
constexpr int32_t kChoiceWidth = 248;
constexpr int32_t kChoiceHeight = 38;
platform::Point ChoicePlace(int32_t index);
platform::Point ChoiceSheet(int32_t index, int32_t state);

// The message sample: the rectangle filled with the window's colour on the lower work layer (and
// made transparent in the base picture while the page shows), and the sample text's ten cells of
// 30 × 30 drawn into the sheet at (0, 460) and shown one by one from (168, 473).
constexpr platform::Rect kSampleRect = {67, 460, 67 + 468, 460 + 58};
constexpr platform::Point kSampleTextSheet = {0, 460};
constexpr platform::Point kSampleRow = {168, 473};
constexpr int32_t kSampleRowWidth = 270;
constexpr int32_t kSampleRowHeight = 32;
constexpr int32_t kSampleCell = 30;
constexpr int32_t kSampleCells = 10;
constexpr int32_t kSampleAllShown = 10;  // the cell after the last: the pause begins
constexpr int32_t kSamplePaused = 11;    // the pause is over: start again
constexpr uint32_t kSamplePauseMs = 500;
constexpr uint32_t kSampleSlowestMs = 150;
// Milliseconds between two cells at a message speed: trunc((1 - speed) × 150).
uint32_t SampleInterval(float speed);
// A R G B of the sample fill: (trunc((1 - transparency) × 255), trunc(red × 255), ...).
uint32_t SampleColour(float red, float green, float blue, float transparency);

// What the help texts and the arrow keys depend on.
struct PageState {
  bool showSpeed = false;  // character-wise display
  bool readSkip = false;
  bool autoRead = false;
  float textSpeed = 0;
  float readSkipSpeed = 0;
  float autoSpeed = 0;
  float colours[kColourSliders] = {};
};

// The help text of an item, Shift-JIS ("" for none).
std::string HelpText(int32_t id, const PageState& state);

// Where an arrow key sends the pointer from the focused item.
settings_page::ArrowTarget ArrowTarget(int32_t focus, Arrow arrow, const PageState& state);

}  // namespace config_page
