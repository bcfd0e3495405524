/*
 * Holds the geometry of the sound page: where switches, tracks, knobs and digits stand, which
 * images they take from the sheet, and which help text belongs to an item. Drawing, dragging and
 * the arrow keys take their positions from these functions, so a knob is drawn where the pointer
 * is sent. Category positions follow from the row number times kRowStep, speaker positions from a
 * table of origins. Apart from one table of switch images built on first use, the functions work
 * on constants and their arguments alone.
 */
#include "screens/system/sound_config_layout.h"

#include <algorithm>

#include "platform/text_codec.h"
#include "screens/system/system_frame.h"
#include "ui/text_table.h"

namespace sound_config {

namespace {

// The images of a switch's states lie directly below one another, so the step between them is the
// switch's height.
constexpr int32_t kStateStepBig = kBigSwitchHeight;
constexpr int32_t kStateStepSpeaker = kSpeakerSwitchHeight;

// The switches where they stand, with their images when on; the images when off lie lower in the
// same column (kOffBelow).
constexpr SheetCut kSwitchesOn[] = {
    {CategorySwitch(kMaster), 338, 207, kBigSwitchWidth, kBigSwitchHeight, 103, 152, 0, kStateStepBig},
    {CategorySwitch(kMusic), 338, 207 + kRowStep, kBigSwitchWidth, kBigSwitchHeight, 103, 152, 0, kStateStepBig},
    {CategorySwitch(kEffect), 338, 207 + 2 * kRowStep, kBigSwitchWidth, kBigSwitchHeight, 103, 152, 0, kStateStepBig},
    {CategorySwitch(kVoice), 338, 207 + 3 * kRowStep, kBigSwitchWidth, kBigSwitchHeight, 103, 152, 0, kStateStepBig},
    {kClickStopSwitch, 338, 579, kBigSwitchWidth, kBigSwitchHeight, 103, 152, 0, kStateStepBig},
    {SpeakerSwitch(0), 654, 203, kSpeakerSwitchWidth, kSpeakerSwitchHeight, 159, 151, 0, kStateStepSpeaker},
    {SpeakerSwitch(1), 1054, 203, kSpeakerSwitchWidth, kSpeakerSwitchHeight, 159, 151, 0, kStateStepSpeaker},
    {SpeakerSwitch(2), 654, 401, kSpeakerSwitchWidth, kSpeakerSwitchHeight, 159, 151, 0, kStateStepSpeaker},
    {SpeakerSwitch(3), 1054, 401, kSpeakerSwitchWidth, kSpeakerSwitchHeight, 159, 151, 0, kStateStepSpeaker},
    {SpeakerSwitch(4), 654, 599, kSpeakerSwitchWidth, kSpeakerSwitchHeight, 159, 151, 0, kStateStepSpeaker},
    {SpeakerSwitch(5), 1054, 599, kSpeakerSwitchWidth, kSpeakerSwitchHeight, 159, 151, 0, kStateStepSpeaker},
};
// The distance on the sheet from an on image to its off image: 138 for the big switches, 90 for
// the speakers'.
constexpr int32_t kBigOffBelow = 290 - 152;
constexpr int32_t kSpeakerOffBelow = 241 - 151;

SheetCut OffCut(SheetCut cut) {
  // The width tells the two kinds of switch apart, so this holds only while big and speaker
  // switches differ in width.
  cut.sheetY += cut.width == kBigSwitchWidth ? kBigOffBelow : kSpeakerOffBelow;
  return cut;
}

// Keeps the order of kSwitchesOn, so one index finds both images of a switch.
struct SwitchCuts {
  std::array<SheetCut, std::size(kSwitchesOn)> off;
  SwitchCuts() {
    for (size_t n = 0; n < off.size(); ++n) off[n] = OffCut(kSwitchesOn[n]);
  }
};

// Row by row, left column first: speaker i stands in row i / 2 and column i % 2. The arrow keys
// count on this order.
constexpr platform::Point kSpeakerOrigins[kSpeakers] = {{478, 199}, {878, 199}, {478, 397},
                                                        {878, 397}, {478, 595}, {878, 595}};

int32_t Truncate(float value) { return static_cast<int32_t>(value); }
// A volume as drawn: a stored percentage outside 0-100 (edited by hand) keeps the knob and the
// digits on their track.
float Shown(float volume) { return std::clamp(volume, 0.0f, 1.0f); }

// Indexed by speaker number, so the order must match the speakers' switches and origins.
constexpr const char* kSpeakerNames[kSpeakers] = {"ヴェイロリン", "門番", "宿の女将", "鐘守", "町の子", "その他"};

constexpr ScreenText kFixedTexts[] = {
    {CategorySwitch(kMaster), "全てのサウンドの「ON/OFF」設定"},
    {CategorySlider(kMaster), "全てのサウンドの音量調整"},
    {CategorySwitch(kMusic), "BGMの「ON/OFF」設定"},
    {CategorySlider(kMusic), "BGMの音量調整"},
    {CategorySwitch(kEffect), "SEの「ON/OFF」設定"},
    {CategorySlider(kEffect), "SEの音量調整"},
    {CategorySwitch(kVoice), "全ての音声の「ON/OFF」設定"},
    {CategorySlider(kVoice), "全ての音声の音量調整"},
    {kClickStopSwitch, "音声再生中に左クリックした際の音声停止「ON/OFF」設定"},
    {Tab(system_frame::kTabDefaults), "初期状態に戻します"},
    {Tab(system_frame::kTabLeave), "サウンド設定画面から抜けます"},
};

}  // namespace

const SheetCut* SwitchCut(int32_t id, bool on) {
  // Built on the first call and kept until the program ends, so the pointers returned stay valid;
  // an id without a switch gives null.
  static const SwitchCuts cuts;
  for (size_t n = 0; n < std::size(kSwitchesOn); ++n) {
    if (kSwitchesOn[n].item == id) return on ? &kSwitchesOn[n] : &cuts.off[n];
  }
  return nullptr;
}

// --- Category sliders -------------------------------------------------------------------------------

platform::Rect CategorySliderArea(int32_t c) {
  // The area is 90 high and takes in the row's digits, sign, track and knob. Its width is the
  // travel plus one knob, which covers the knob at both ends.
  const int32_t top = 168 + kRowStep * c;
  return {kKnobStart, top, kKnobStart + kTravel + kKnobWidth, 258 + kRowStep * c};
}

int32_t CategoryKnobX(float volume) { return kCategoryTrack.KnobLeft(kKnobStart, volume); }
// Follows the knob, so the filled part grows with it: a knob with its left edge at 200 gives a
// width of 188.
int32_t CategoryFilledWidth(float volume) { return CategoryKnobX(volume) - 12; }
platform::Point CategoryTrackAt(int32_t c) { return {kTrackX, 214 + kRowStep * c}; }
platform::Point CategoryKnobAt(int32_t c, float volume) { return {CategoryKnobX(volume), 203 + kRowStep * c}; }
platform::Point CategorySignAt(int32_t c) { return {303, 169 + kRowStep * c}; }

std::vector<Digit> VolumeDigits(int32_t c, float volume) {
  // The fraction is cut off, not rounded: 0.625 gives 62, drawn as 6 at x 235 and 2 at x 267. A
  // stored 1.4 is first limited to 1 and shows 100.
  const int32_t n = Truncate(100.0f * Shown(volume));
  const int32_t y = 168 + kRowStep * c;
  if (n >= 100) return {{1, {203, y}}, {0, {235, y}}, {0, {267, y}}};
  std::vector<Digit> digits;
  // The tens appear only from 10 up, so there is no leading zero; volume 0 still shows a single 0
  // in the units' place.
  if (n >= 10) digits.push_back({n / 10, {235, y}});
  digits.push_back({n % 10, {267, y}});
  return digits;
}

// --- Speaker sliders --------------------------------------------------------------------------------

platform::Point SpeakerOrigin(int32_t i) { return kSpeakerOrigins[std::clamp(i, 0, kSpeakers - 1)]; }

platform::Rect SpeakerSliderArea(int32_t i) {
  const platform::Point origin = SpeakerOrigin(i);
  return {origin.x, origin.y, origin.x + kSpeakerTrackWidth, origin.y + kSpeakerKnobHeight};
}

// The track begins half a knob in from the origin, at the knob's centre when it stands furthest
// left.
SliderTrack SpeakerTrack(int32_t i) { return {SpeakerOrigin(i).x + kSpeakerKnobWidth / 2, kSpeakerTravel}; }

int32_t SpeakerKnobX(int32_t i, float volume) { return SpeakerOrigin(i).x + SpeakerTrack(i).KnobOffset(volume); }

int32_t SpeakerFilledWidth(float volume) {
  // Half a knob is added so that the filled part ends under the knob's centre and no gap shows
  // beside it.
  return SliderTrack{0, kSpeakerTravel}.KnobOffset(volume) + kSpeakerKnobWidth / 2;
}

// --- Keyboard ---------------------------------------------------------------------------------------

platform::Point CategoryKnobCentre(int32_t c, float volume) {
  // CategoryKnobAt gives the top left corner; half the knob's size is added to reach the middle,
  // where the arrow keys put the pointer.
  const platform::Point at = CategoryKnobAt(c, volume);
  return {at.x + kKnobWidth / 2, at.y + kKnobHeight / 2};
}

platform::Point SpeakerKnobCentre(int32_t i, float volume) {
  return {SpeakerKnobX(i, volume) + kSpeakerKnobWidth / 2, SpeakerOrigin(i).y + kSpeakerKnobHeight / 2};
}

// --- Help -------------------------------------------------------------------------------------------

std::string HelpText(int32_t id) {
  if (HitId::IsNone(id)) return std::string();
  const HitId item = HitId::Of(id);
  // The index is checked before it picks a name; a speaker id past the last one falls through to
  // the fixed texts.
  if ((item.group == kSpeakerSwitches || item.group == kSpeakerSliders) && item.index < kSpeakers) {
    const std::string name = std::string("「") + kSpeakerNames[item.index] + "」";
    return platform::Sjis(name + (item.group == kSpeakerSwitches ? "音声の「ON/OFF」設定" : "音量調整"));
  }
  if (item.group == system_frame::kTabGroup) {
    std::string shared = system_frame::TabHelpText(static_cast<int32_t>(item.index));
    // The text shared by the settings pages comes first; this page's own tab texts serve only
    // where that one is empty.
    if (!shared.empty()) return shared;
  }
  return FindScreenText(kFixedTexts, id);
}

}  // namespace sound_config
