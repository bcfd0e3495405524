/*
 * Works out where an arrow key takes the pointer on the sound settings page. ArrowTargetFrom
 * splits the focused hit id into group and index and hands it to the function for that kind of
 * element, which answers with an item, a point or a stay. Knobs are answered as points computed
 * from the current volumes, since they move along their sliders. Nothing is stored or moved here;
 * the caller acts on the answer.
 */
#include "screens/sound_config_arrows.h"

#include "screens/sound_config_layout.h"

namespace sound_config {

namespace {

using settings_page::Arrow;
using settings_page::ArrowTarget;

// Any category other than the three named ones reads the voice volume.
float CategoryVolume(const ConfigFields& config, int32_t c) {
  switch (c) {
    case kMaster:
      return config.masterVolume;
    case kMusic:
      return config.musicVolume;
    case kEffect:
      return config.effectVolume;
    default:
      return config.voiceVolume;
  }
}

ArrowTarget Item(int32_t id) { return ArrowTarget::Item(id); }
ArrowTarget Knob(const ConfigFields& config, int32_t c) {
  return ArrowTarget::Point(CategoryKnobCentre(c, CategoryVolume(config, c)));
}
ArrowTarget SpeakerKnob(const ConfigFields& config, int32_t i) {
  return ArrowTarget::Point(SpeakerKnobCentre(i, config.charVoiceVolume[i]));
}
// A speaker's knob while the speaker is on, else its switch.
ArrowTarget SpeakerKnobOrSwitch(const ConfigFields& config, int32_t i) {
  return config.charVoiceEnable[i] != 0 ? SpeakerKnob(config, i) : Item(SpeakerSwitch(i));
}

ArrowTarget FromCategorySwitch(int32_t c, Arrow arrow, const ConfigFields& config) {
  // Right goes to the speaker knob of the grid row beside the category's row.
  constexpr int32_t kSpeakerBeside[kCategories] = {0, 2, 2, 4};
  switch (arrow) {
    case Arrow::kUp:
      // The top row leads back to its own switch, so c - 1 is not formed for it.
      return Item(CategorySwitch(c == kMaster ? kMaster : c - 1));
    case Arrow::kDown:
      // Below the last category comes the click-stop switch, which is not a category and needs its
      // own case.
      return Item(c == kVoice ? kClickStopSwitch : CategorySwitch(c + 1));
    case Arrow::kLeft:
      return Knob(config, c);
    case Arrow::kRight:
      // The table names only speakers 0, 2 and 4, so the pointer enters the grid by its left
      // column.
      return SpeakerKnob(config, kSpeakerBeside[c]);
  }
  return ArrowTarget::Stay();
}

ArrowTarget FromCategorySlider(int32_t c, Arrow arrow, const ConfigFields& config) {
  switch (arrow) {
    case Arrow::kUp:
      return c == kMaster ? Item(CategorySwitch(kMaster)) : Knob(config, c - 1);
    case Arrow::kDown:
      return c == kVoice ? Item(kClickStopSwitch) : Knob(config, c + 1);
    case Arrow::kLeft:
      return ArrowTarget::Stay();
    case Arrow::kRight:
      return Item(CategorySwitch(c));
  }
  return ArrowTarget::Stay();
}

// Speakers stand in two columns, with row i / 2 and column i % 2, so a step of 2 changes the row.
// From speaker 3, up leads to 1 and down to 5.
ArrowTarget FromSpeakerSwitch(int32_t i, Arrow arrow, const ConfigFields& config) {
  switch (arrow) {
    case Arrow::kUp:
      return i < 2 ? ArrowTarget::Stay() : Item(SpeakerSwitch(i - 2));
    case Arrow::kDown:
      // Speakers 4 and 5 form the bottom row, and both go down to tab 6.
      return i >= 4 ? Item(Tab(6)) : Item(SpeakerSwitch(i + 2));
    case Arrow::kLeft:
      return SpeakerKnob(config, i);
    case Arrow::kRight:
      return i % 2 == 0 ? SpeakerKnob(config, i + 1) : ArrowTarget::Stay();
  }
  return ArrowTarget::Stay();
}

ArrowTarget FromSpeakerSlider(int32_t i, Arrow arrow, const ConfigFields& config) {
  // Left from the left column goes to the category row beside it.
  constexpr int32_t kLeftOfColumn[kSpeakers / 2] = {CategorySwitch(kMaster), CategorySwitch(kEffect), kClickStopSwitch};
  switch (arrow) {
    case Arrow::kUp:
      return i < 2 ? ArrowTarget::Stay() : SpeakerKnob(config, i - 2);
    case Arrow::kDown:
      // If the speaker below is off, its switch is the target instead of its knob: from 1 with
      // speaker 3 off, down lands on the switch of 3.
      return i >= 4 ? Item(Tab(6)) : SpeakerKnobOrSwitch(config, i + 2);
    case Arrow::kLeft:
      // From speaker 4 the table entry is 4 / 2 = 2, the click-stop switch. From speaker 3 the way
      // goes to the switch of speaker 2.
      return i % 2 == 0 ? Item(kLeftOfColumn[i / 2]) : Item(SpeakerSwitch(i - 1));
    case Arrow::kRight:
      return Item(SpeakerSwitch(i));
  }
  return ArrowTarget::Stay();
}

ArrowTarget FromTab(int32_t n, Arrow arrow, const ConfigFields& config) {
  constexpr int32_t kLastTab = 9;
  switch (arrow) {
    case Arrow::kUp:
      // Tabs 0 to 5 go up to the click-stop switch, tabs 6 to 9 to the last speaker.
      return n < 6 ? Item(kClickStopSwitch) : SpeakerKnobOrSwitch(config, kSpeakers - 1);
    case Arrow::kDown:
      return ArrowTarget::Stay();
    case Arrow::kLeft:
      return n == 0 ? ArrowTarget::Stay() : Item(Tab(static_cast<uint32_t>(n - 1)));
    case Arrow::kRight:
      return n >= kLastTab ? ArrowTarget::Stay() : Item(Tab(static_cast<uint32_t>(n + 1)));
  }
  return ArrowTarget::Stay();
}

}  // namespace

ArrowTarget ArrowTargetFrom(int32_t focus, Arrow arrow, const ConfigFields& config) {
  // With nothing focused, right enters the tab row and the other three keys go to the master
  // switch.
  if (HitId::IsNone(focus)) return arrow == Arrow::kRight ? Item(Tab(0)) : Item(CategorySwitch(kMaster));
  const HitId id = HitId::Of(focus);
  const auto index = static_cast<int32_t>(id.index);
  // For groups below kCategories the group number is the category itself, and the index tells
  // switch from slider.
  if (id.group < static_cast<uint32_t>(kCategories)) {
    const auto c = static_cast<int32_t>(id.group);
    if (id.index == kSwitchIndex) return FromCategorySwitch(c, arrow, config);
    if (id.index == kSliderIndex) return FromCategorySlider(c, arrow, config);
    return ArrowTarget::Stay();
  }
  switch (id.group) {
    case kSpeakerSwitches:
      return index < kSpeakers ? FromSpeakerSwitch(index, arrow, config) : ArrowTarget::Stay();
    case kSpeakerSliders:
      return index < kSpeakers ? FromSpeakerSlider(index, arrow, config) : ArrowTarget::Stay();
    case kClickStop:
      if (index != 0) return ArrowTarget::Stay();
      switch (arrow) {
        case Arrow::kUp:
          return Item(CategorySwitch(kVoice));
        case Arrow::kDown:
          return Item(Tab(4));
        case Arrow::kLeft:
          return ArrowTarget::Stay();
        case Arrow::kRight:
          return SpeakerKnob(config, 4);
      }
      return ArrowTarget::Stay();
    case kTabs:
      return index <= 9 ? FromTab(index, arrow, config) : ArrowTarget::Stay();
    default:
      return ArrowTarget::Stay();
  }
}

}  // namespace sound_config
