/*
 * Works out where an arrow key moves the pointer on the sound page. ArrowTargetFrom splits the
 * focused id and picks the helper for its group; the helper lists its targets in the order up,
 * down, left, right and takes the one for the key. Switches and tabs are targets by id, knobs by a
 * point computed from the stored volume. Nothing is kept between calls, so the answer depends only
 * on focus, key and record.
 */
#include "screens/system/sound_config_arrows.h"

#include "screens/system/sound_config_layout.h"

namespace sound_config {

namespace {

using settings_page::ArrowTarget;
using settings_page::ArrowTargets;

// Reads the record with the same mapping as the page: every number but the first three gives the
// voice volume.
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
// A knob is given as a point because it moves with the volume, so its place must be computed anew
// for each key.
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
  // Up from the master switch gives that switch again, and down from voice leads to the click
  // switch. From music (1) the keys give master, effect, the music knob and the knob of speaker 2.
  return ArrowTargets{{Item(CategorySwitch(c == kMaster ? kMaster : c - 1)),
                       Item(c == kVoice ? kClickStopSwitch : CategorySwitch(c + 1)), Knob(config, c),
                       SpeakerKnob(config, kSpeakerBeside[c])}}
      .To(arrow);
}

ArrowTarget FromCategorySlider(int32_t c, Arrow arrow, const ConfigFields& config) {
  // The knobs form a column of their own left of the switches: up and down go from knob to knob,
  // right goes to the row's switch, and left has no neighbour.
  return ArrowTargets{{c == kMaster ? Item(CategorySwitch(kMaster)) : Knob(config, c - 1),
                       c == kVoice ? Item(kClickStopSwitch) : Knob(config, c + 1), ArrowTarget::Stay(),
                       Item(CategorySwitch(c))}}
      .To(arrow);
}

ArrowTarget FromSpeakerSwitch(int32_t i, Arrow arrow, const ConfigFields& config) {
  // Speakers stand in two columns, numbered row by row, so 2 is one row and an even number is the
  // left column. From switch 2 the keys give switch 0, switch 4, knob 2 and knob 3.
  return ArrowTargets{{i < 2 ? ArrowTarget::Stay() : Item(SpeakerSwitch(i - 2)),
                       i >= 4 ? Item(Tab(system_frame::kTabDefaults)) : Item(SpeakerSwitch(i + 2)),
                       SpeakerKnob(config, i), i % 2 == 0 ? SpeakerKnob(config, i + 1) : ArrowTarget::Stay()}}
      .To(arrow);
}

ArrowTarget FromSpeakerSlider(int32_t i, Arrow arrow, const ConfigFields& config) {
  // Left from the left column goes to the category row beside it.
  constexpr int32_t kLeftOfColumn[kSpeakers / 2] = {CategorySwitch(kMaster), CategorySwitch(kEffect), kClickStopSwitch};
  // From knob 3 the keys give knob 1, knob 5 (its switch if speaker 5 is off), switch 2 and switch
  // 3.
  return ArrowTargets{{i < 2 ? ArrowTarget::Stay() : SpeakerKnob(config, i - 2),
                       i >= 4 ? Item(Tab(system_frame::kTabDefaults)) : SpeakerKnobOrSwitch(config, i + 2),
                       i % 2 == 0 ? Item(kLeftOfColumn[i / 2]) : Item(SpeakerSwitch(i - 1)), Item(SpeakerSwitch(i))}}
      .To(arrow);
}

ArrowTarget FromTab(int32_t n, Arrow arrow, const ConfigFields& config) {
  if (arrow == Arrow::kUp) {
    // Tabs numbered below the defaults tab lead up to the click switch, the others to the last
    // speaker.
    return n < system_frame::kTabDefaults ? Item(kClickStopSwitch) : SpeakerKnobOrSwitch(config, kSpeakers - 1);
  }
  return settings_page::AlongTabs(n, arrow);
}

ArrowTarget FromClickStop(Arrow arrow, const ConfigFields& config) {
  return ArrowTargets{
      {Item(CategorySwitch(kVoice)), Item(Tab(system_frame::kTabLoad)), ArrowTarget::Stay(), SpeakerKnob(config, 4)}}
      .To(arrow);
}

}  // namespace

ArrowTarget ArrowTargetFrom(int32_t focus, Arrow arrow, const ConfigFields& config) {
  // With nothing focused there is no place to start from, so right enters the tab row and the
  // other keys enter at the master switch.
  if (HitId::IsNone(focus))
    return arrow == Arrow::kRight ? Item(Tab(system_frame::kTabSettings)) : Item(CategorySwitch(kMaster));
  const HitId id = HitId::Of(focus);
  const auto index = static_cast<int32_t>(id.index);
  if (id.group < static_cast<uint32_t>(kCategories)) {
    const auto c = static_cast<int32_t>(id.group);
    if (id.index == kSwitchIndex) return FromCategorySwitch(c, arrow, config);
    if (id.index == kSliderIndex) return FromCategorySlider(c, arrow, config);
    return ArrowTarget::Stay();
  }
  switch (id.group) {
    case kSpeakerSwitches:
      // An index past the last speaker, such as 6, stays put before the helper reads the speaker
      // arrays with it.
      return index < kSpeakers ? FromSpeakerSwitch(index, arrow, config) : ArrowTarget::Stay();
    case kSpeakerSliders:
      return index < kSpeakers ? FromSpeakerSlider(index, arrow, config) : ArrowTarget::Stay();
    case kClickStop:
      return index == 0 ? FromClickStop(arrow, config) : ArrowTarget::Stay();
    case kTabs:
      return system_frame::OnTabRow(index, settings_page::kTabWalk) ? FromTab(index, arrow, config)
                                                                    : ArrowTarget::Stay();
    default:
      return ArrowTarget::Stay();
  }
}

}  // namespace sound_config
