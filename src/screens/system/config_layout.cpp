/*
 * Answers, from tables and arithmetic alone, where the page's controls stand, which help text an
 * item has and where an arrow key leads. Nothing is kept between calls: a hit id is split into
 * group and index, and whatever varies with the configuration comes in through PageState or as a
 * fraction. ArrowTarget builds on the knob functions, so a slider's target follows its present
 * value. A new control group needs a place, a text and a case in ArrowTarget, whose default leaves
 * the pointer where it is.
 */
#include "screens/system/config_layout.h"

#include <algorithm>

#include "screens/system/system_frame.h"
#include "ui/text_table.h"

namespace config_page {

using Target = settings_page::ArrowTarget;

namespace {

constexpr int32_t kSwitchX = 516;
constexpr int32_t kFirstSwitchY = 140;
constexpr int32_t kSwitchRowStep = 33;
constexpr platform::Point kEmoteSwitch = {954, 142};
constexpr int32_t kDialogX = 919;
constexpr int32_t kDialogColumnStep = 270;
constexpr int32_t kDialogY = 238;
constexpr int32_t kDialogRowStep = 32;
constexpr int32_t kDialogSwitches = 9;

// A value the configuration may hold beyond 0-1 still gives a byte.
int32_t Byte(float fraction) { return std::clamp(static_cast<int32_t>(fraction * 255.0f), 0, 255); }

// Keyed by the full hit id. The two tab entries are reached only when system_frame::TabHelpText
// has nothing for that tab.
constexpr ScreenText kTexts[] = {
    {Id(kShowSpeed, kSwitchIndex), "メッセージ表示「一文字ずつ表示／一括又表示」設定"},
    {Id(kShowSpeed, kSliderIndex), "メッセージ表示速度"},
    {Id(kPunctuationWait, kSwitchIndex), "句読点でのメッセージ表示ウェイトの「ON/OFF」設定"},
    {Id(kReadSkip, kSwitchIndex), "既読スキップ「ON/OFF」設定"},
    {Id(kReadSkip, kSliderIndex), "既読スキップ速度設定"},
    {Id(kAutoRead, kSwitchIndex), "文章自動再生「ON/OFF」設定"},
    {Id(kAutoRead, kSliderIndex), "文章自動再生速度設定"},
    {Id(kAutoContinue, kSwitchIndex), "選択肢後に文章の自動再生継続「ON/OFF」設定"},
    {Id(kSkipContinue, kSwitchIndex), "選択肢後にスキップ継続「ON/OFF」設定"},
    {Id(kAutoSave, kSwitchIndex), "選択肢でオートセーブ「ON/OFF」設定"},
    {Id(kMesHelp, kSwitchIndex), "メッセージウィンドウ吹き出しヘルプ表示「ON/OFF」設定"},
    {Id(kWindowFixed, kSwitchIndex), "メッセージウィンドウ移動「ON/OFF」設定"},
    {Id(kEmote, kSwitchIndex), "キャラクターアニメ表示「ON/OFF」設定"},
    {Id(kTabs, system_frame::kTabDefaults), "初期状態に戻す"},
    {Id(kTabs, system_frame::kTabLeave), "環境設定画面から抜けます"},
};
// Every item of these groups shares one text.
constexpr ScreenText kGroupTexts[] = {
    {kColour, "メッセージウィンドウの「色／透明度」設定"},
    {kEffectSpeed, "画面演出効果の速度を設定します"},
    {kDialogs, "各種確認ダイアログの「表示/非表示」設定"},
    {kRightClick, "メッセージ表示中に右クリックした時の動作設定"},
};

}  // namespace

std::optional<platform::Point> SwitchPlace(int32_t id) {
  const HitId hit = HitId::Of(id);
  if (id < 0) return std::nullopt;
  // The group number doubles as the row number, so these groups must stay numbered in screen
  // order: group 3 stands at y 140 + 33 × 3 = 239.
  if (hit.group <= kWindowFixed && hit.index == kSwitchIndex) {
    return platform::Point{kSwitchX, kFirstSwitchY + kSwitchRowStep * static_cast<int32_t>(hit.group)};
  }
  // Two columns, filled left to right and then down: index 5 is column 1, row 2, at (1189, 302).
  if (hit.group == kDialogs && hit.index < kDialogSwitches) {
    const auto i = static_cast<int32_t>(hit.index);
    return platform::Point{kDialogX + kDialogColumnStep * (i % 2), kDialogY + kDialogRowStep * (i / 2)};
  }
  if (hit.group == kEmote && hit.index == kSwitchIndex) return kEmoteSwitch;
  return std::nullopt;
}

// Listed one by one because the distance to the switch's own row varies: the switches stand at
// 140, 206 and 239. The -1 is how DrawSpeedSlider recognises a group without a slider.
int32_t SliderRowY(uint32_t group) {
  switch (group) {
    case kShowSpeed:
      return 138;
    case kReadSkip:
      return 202;
    case kAutoRead:
      return 238;
    default:
      return -1;
  }
}

int32_t KnobLeft(float v) { return kSpeedTrack.KnobLeft(kKnobLeft, v); }

// The offsets are about half of the 39 × 36 knob. At 0.5 the left edge is trunc(379.5) = 379, so
// the automatic advance knob's centre is (399, 256).
platform::Point KnobCentre(uint32_t group, float v) { return {KnobLeft(v) + 20, SliderRowY(group) + 18}; }

int32_t ColourKnobLeft(float v) { return kColourTrack.KnobLeft(kColourLeft, v); }

platform::Point ColourKnobCentre(int32_t index, float v) {
  return {ColourKnobLeft(v) + 16, kColourRowY + 16 + kColourKnobHeight * index};
}

platform::Point EffectPlace(int32_t index) { return {951 + 94 * index, 97}; }

platform::Point ChoicePlace(int32_t index) { return {699 + 290 * (index % 2), 498 + 40 * (index / 2)}; }

// Three choices lie side by side, with four image rows for each band of three, and the first band
// starts at row 4. Choice 4 in state 2 is therefore at (248, 38 × 10 = 380).
platform::Point ChoiceSheet(int32_t index, int32_t state) {
  return {kChoiceWidth * (index % 3), kChoiceHeight * (state + 4 * (index / 3) + 4)};
}

uint32_t SampleInterval(float speed) {
  const float ms = (1.0f - speed) * static_cast<float>(kSampleSlowestMs);
  // Speed 0.5 gives 75 ms. A speed of 1 or more ends at 0 here, before a negative float could
  // reach the conversion to unsigned, which would be undefined.
  return ms <= 0.0f ? 0 : static_cast<uint32_t>(ms);
}

uint32_t SampleColour(float red, float green, float blue, float transparency) {
  // The fourth value is a transparency, so it is inverted to give the alpha: full red at
  // transparency 0.5 becomes 0x7FFF0000.
  return static_cast<uint32_t>(Byte(1.0f - transparency)) << 24 | static_cast<uint32_t>(Byte(red)) << 16 |
         static_cast<uint32_t>(Byte(green)) << 8 | static_cast<uint32_t>(Byte(blue));
}

std::string HelpText(int32_t id, const PageState& state) {
  if (id < 0) return {};
  const HitId hit = HitId::Of(id);
  if (hit.index == kSliderIndex) {
    // A slider whose switch is off is not there to explain.
    if ((hit.group == kShowSpeed && !state.showSpeed) || (hit.group == kReadSkip && !state.readSkip) ||
        (hit.group == kAutoRead && !state.autoRead)) {
      return {};
    }
  }
  if (hit.group == system_frame::kTabGroup) {
    std::string shared = system_frame::TabHelpText(static_cast<int32_t>(hit.index));
    if (!shared.empty()) return shared;
  }
  // The group's text wins over the item's, so an entry in kTexts for a group listed in kGroupTexts
  // would never be shown.
  std::string text = FindScreenText(kGroupTexts, static_cast<int32_t>(hit.group));
  return text.empty() ? FindScreenText(kTexts, id) : text;
}

Target ArrowTarget(int32_t focus, Arrow arrow, const PageState& state) {
  const auto item = [](uint32_t group, int32_t index) { return Target::Item(Id(group, static_cast<uint32_t>(index))); };
  // A knob moves with its value, so its target is a point worked out from the present state, not
  // the item's hit area.
  const auto knob = [&state](uint32_t group) {
    const float v = group == kShowSpeed ? state.textSpeed : group == kReadSkip ? state.readSkipSpeed : state.autoSpeed;
    return Target::Point(KnobCentre(group, v));
  };
  const auto colour = [&state](int32_t i) { return Target::Point(ColourKnobCentre(i, state.colours[i])); };
  const Target stay = Target::Stay();
  const Target home = item(kShowSpeed, 0);
  if (focus < 0) return home;
  const HitId hit = HitId::Of(focus);
  const uint32_t g = hit.group;
  const auto i = static_cast<int32_t>(hit.index);
  const bool up = arrow == Arrow::kUp;
  // All four targets are built before one is picked, so each must be valid even for keys not
  // pressed. That is why kColour tests for its first and last row before calling colour(), which
  // indexes state.colours.
  const auto pick = [arrow](Target u, Target d, Target l, Target r) {
    return settings_page::ArrowTargets{{u, d, l, r}}.To(arrow);
  };

  const bool sliderRow = g == kShowSpeed || g == kReadSkip || g == kAutoRead;
  const bool rowOn =
      (g == kShowSpeed && state.showSpeed) || (g == kReadSkip && state.readSkip) || (g == kAutoRead && state.autoRead);
  // The knob of a row that is switched off is not drawn; if the focus is still on it, every arrow
  // leads home.
  if (sliderRow && i == static_cast<int32_t>(kSliderIndex) && !rowOn) return home;

  switch (g) {
    case kShowSpeed:
      if (i == 0) return pick(home, item(kPunctuationWait, 0), rowOn ? knob(kShowSpeed) : stay, item(kEffectSpeed, 0));
      return pick(home, state.readSkip ? knob(kReadSkip) : item(kPunctuationWait, 0), stay, home);
    case kPunctuationWait:
      return pick(home, item(kReadSkip, 0), item(kPunctuationWait, 0), item(kEffectSpeed, 0));
    case kReadSkip:
      if (i == 0) {
        return pick(item(kPunctuationWait, 0), item(kAutoRead, 0), rowOn ? knob(kReadSkip) : stay,
                    item(kEffectSpeed, 0));
      }
      return pick(state.showSpeed ? knob(kShowSpeed) : item(kPunctuationWait, 0),
                  state.autoRead ? knob(kAutoRead) : item(kAutoRead, 0), stay, item(kReadSkip, 0));
    case kAutoRead:
      if (i == 0) {
        return pick(item(kReadSkip, 0), item(kAutoContinue, 0), rowOn ? knob(kAutoRead) : stay, item(kDialogs, 0));
      }
      return pick(state.readSkip ? knob(kReadSkip) : item(kReadSkip, 0), item(kAutoContinue, 0), stay,
                  item(kAutoRead, 0));
    case kAutoContinue:
    case kSkipContinue:
    case kAutoSave:
    case kMesHelp:
      // Rows 4 to 7 face the left column of the confirmation switches, two indices per row: group
      // 6 leads right to switch 4.
      return pick(item(g - 1, 0), item(g + 1, 0), item(g, 0), item(kDialogs, 2 * static_cast<int32_t>(g - 4)));
    case kWindowFixed:
      return pick(item(kMesHelp, 0), colour(0), item(kWindowFixed, 0), item(kDialogs, 8));
    case kColour:
      if (i >= kColourSliders) return stay;
      return pick(i == 0 ? item(kWindowFixed, 0) : colour(i - 1),
                  i == 3 ? item(kTabs, system_frame::kTabLoad) : colour(i + 1), stay, item(kRightClick, 0));
    case kEffectSpeed:
      return pick(stay, item(kEmote, 0), i == 0 ? home : item(kEffectSpeed, i - 1),
                  i >= kEffectSpeeds - 1 ? stay : item(kEffectSpeed, i + 1));
    case kDialogs: {
      const Target u = i < 2 ? item(kEmote, 0) : item(kDialogs, i - 2);
      const Target d = i == 7 ? item(kRightClick, 1) : i == 8 ? item(kRightClick, 0) : item(kDialogs, i + 2);
      // From the right column to its neighbour; from the left column back to the setting in the
      // same row, the reverse of the step that leads here: switch 4 returns to group 6.
      const Target l = i % 2 == 1 ? item(kDialogs, i - 1) : item(4 + static_cast<uint32_t>(i / 2), 0);
      const Target r = i % 2 == 0 ? item(kDialogs, i + 1) : stay;
      return pick(u, d, l, r);
    }
    case kRightClick: {
      const Target u = i == 0 ? item(kDialogs, 6) : i == 1 ? item(kDialogs, 7) : item(kRightClick, i - 2);
      const Target d = i >= 4 ? item(kTabs, system_frame::kTabNotebook) : item(kRightClick, i + 2);
      const Target l = i % 2 == 1 ? item(kRightClick, i - 1) : colour(0);
      const Target r = i % 2 == 0 ? item(kRightClick, i + 1) : stay;
      return pick(u, d, l, r);
    }
    case kEmote:
      return pick(item(kEffectSpeed, 0), item(kDialogs, 0), home, stay);
    case kTabs:
      // Up from a tab before kTabDefaults reaches the transparency knob, the lowest colour row;
      // from the others, the last right-click choice.
      if (up) return i < system_frame::kTabDefaults ? colour(3) : item(kRightClick, 5);
      return settings_page::AlongTabs(i, arrow);
    default:
      return stay;
  }
}

}  // namespace config_page
