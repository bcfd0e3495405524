// The sound page's layout: its controls by hit id, where each stands on the screen and where
// its images lie in the parts sheet "sound_p.akb", the volume a pointer position gives, the
// digits of a shown volume, and the help line of each item.
//
// The page has four categories (0 everything, 1 music, 2 effects, 3 voices), each a switch and
// a volume slider in a row 97 pixels below the one before, six speakers each with a switch and
// a small slider in a grid of two columns and three rows, and the click-stops-voice switch.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "screens/system/system_frame.h"
#include "ui/hit_id.h"
#include "ui/sheet_cut.h"
#include "ui/slider.h"

namespace sound_config {

constexpr const char* kSheetName = "sound_p.akb";
constexpr const char* kBackgroundName = "sound_bg.akb";
constexpr const char* kAreaName = "config01.area";

constexpr int32_t kCategories = 4;
constexpr int32_t kSpeakers = 6;
enum Category : int32_t { kMaster = 0, kMusic = 1, kEffect = 2, kVoice = 3 };
// The volume a change applies to: a category, or speaker i as kFirstSpeaker + i.
constexpr int32_t kFirstSpeaker = 4;

// Hit-area groups: categories 0-3 are groups 0-3 (index 0 the switch, 1 the slider).
constexpr uint32_t kSwitchIndex = 0;
constexpr uint32_t kSliderIndex = 1;
constexpr uint32_t kSpeakerSwitches = 4;
constexpr uint32_t kSpeakerSliders = 5;
constexpr uint32_t kClickStop = 7;
constexpr uint32_t kTabs = 15;
// What "config01.area" may hold: each category's switch and slider, the speakers' switches and
// sliders, the click stop and the tabs.
constexpr HitAreaGroup kKnownAreas[] = {
    {kMaster, 2},          {kMusic, 2},          {kEffect, 2},    {kVoice, 2},
    {kSpeakerSwitches, 6}, {kSpeakerSliders, 6}, {kClickStop, 1}, system_frame::kTabAreas};

constexpr int32_t Id(uint32_t group, uint32_t index) { return HitId{group, index}.Value(); }
constexpr int32_t CategorySwitch(int32_t c) { return Id(static_cast<uint32_t>(c), kSwitchIndex); }
constexpr int32_t CategorySlider(int32_t c) { return Id(static_cast<uint32_t>(c), kSliderIndex); }
constexpr int32_t SpeakerSwitch(int32_t i) { return Id(kSpeakerSwitches, static_cast<uint32_t>(i)); }
constexpr int32_t SpeakerSlider(int32_t i) { return Id(kSpeakerSliders, static_cast<uint32_t>(i)); }
constexpr int32_t kClickStopSwitch = Id(kClickStop, 0);
constexpr int32_t Tab(uint32_t n) { return Id(kTabs, n); }

// --- Switches ---------------------------------------------------------------------------------------
// The big switches (categories and click-stops-voice), 56 x 46, and the speaker switches, 38 x 30;
// their images in states 0-2 one under the other, the "on" column above the "off" one.
constexpr int32_t kBigSwitchWidth = 56;
constexpr int32_t kBigSwitchHeight = 46;
constexpr int32_t kSpeakerSwitchWidth = 38;
constexpr int32_t kSpeakerSwitchHeight = 30;
// The switch's cut for the item, on or off (x, y its place on the screen); null for other ids.
const SheetCut* SwitchCut(int32_t id, bool on);

// --- Category sliders -------------------------------------------------------------------------------
constexpr int32_t kRowStep = 97;
constexpr int32_t kTrackX = 42;
constexpr int32_t kTrackWidth = 274;
constexpr int32_t kTrackHeight = 35;
constexpr int32_t kKnobWidth = 60;
constexpr int32_t kKnobHeight = 55;
constexpr int32_t kTravel = 260;
constexpr int32_t kKnobStart = 18;  // the knob's left edge at volume 0
constexpr int32_t kDigitSize = 34;
// The whole slider row of category c: the knob's travel and the digits above the track, cleared
// and restored before the slider is drawn again.
platform::Rect CategorySliderArea(int32_t c);
// The volume of a pointer x on the screen: the knob's centre follows the pointer.
constexpr SliderTrack kCategoryTrack = {kKnobStart + kKnobWidth / 2, kTravel};
// The knob's left edge at a volume, and the width of the filled part of the track (from x 42).
int32_t CategoryKnobX(float volume);
int32_t CategoryFilledWidth(float volume);
platform::Point CategoryTrackAt(int32_t c);
platform::Point CategoryKnobAt(int32_t c, float volume);
platform::Point CategorySignAt(int32_t c);

// Sheet places of the category slider's images.
constexpr platform::Point kTrackSheet = {197, 152};
constexpr platform::Point kFilledSheet = {197, 187};        // state 0
constexpr platform::Point kFilledActiveSheet = {197, 222};  // states 1 and 2
constexpr platform::Point kKnobSheet = {0, 152};            // state s at y + 55 s
constexpr platform::Point kSignSheet = {860, 30};
constexpr platform::Point kDigitSheet = {520, 30};  // digit d at x + 34 d

// A shown volume: trunc(100 v) as one, two or three digits at the category's row.
struct Digit {
  int32_t digit;
  platform::Point at;
};
std::vector<Digit> VolumeDigits(int32_t c, float volume);

// --- Speaker sliders --------------------------------------------------------------------------------
// Each speaker's slider stands at its origin: a track 176 wide, a knob of 43 x 40 that travels
// 133 pixels, the filled part up to the knob's centre.
constexpr int32_t kSpeakerTravel = 133;
constexpr int32_t kSpeakerKnobWidth = 43;
constexpr int32_t kSpeakerKnobHeight = 40;
constexpr int32_t kSpeakerTrackWidth = kSpeakerTravel + kSpeakerKnobWidth;
constexpr int32_t kSpeakerTrackHeight = 20;
constexpr int32_t kSpeakerTrackTop = 10;  // below the origin
constexpr platform::Point kSpeakerTrackSheet = {480, 152};
constexpr platform::Point kSpeakerFilledSheet = {480, 172};
constexpr platform::Point kSpeakerFilledActiveSheet = {480, 192};
constexpr platform::Point kSpeakerKnobSheet = {660, 152};  // state s at y + 40 s

platform::Point SpeakerOrigin(int32_t i);
platform::Rect SpeakerSliderArea(int32_t i);
// The speaker's slider for the pointer: the knob's centre follows it.
SliderTrack SpeakerTrack(int32_t i);
int32_t SpeakerKnobX(int32_t i, float volume);
int32_t SpeakerFilledWidth(float volume);

// --- Keyboard ---------------------------------------------------------------------------------------
// The centre of a knob at a volume, where the arrow keys put the pointer.
platform::Point CategoryKnobCentre(int32_t c, float volume);
platform::Point SpeakerKnobCentre(int32_t i, float volume);

// --- Help -------------------------------------------------------------------------------------------
// The item's help line in Shift-JIS; "" for none.
std::string HelpText(int32_t id);

}  // namespace sound_config
