// Where the sound page's arrow keys send the pointer: items, knob centres at the record's volumes,
// and the moves that depend on a speaker's switch.
#include "screens/system/sound_config_arrows.h"

#include <gtest/gtest.h>

#include "screens/system/sound_config_layout.h"

namespace {

using namespace sound_config;
using settings_page::ArrowTarget;

// A focus of -1 means nothing has it, and a target is an item, a screen point or no move. Two
// focus-and-key pairs run under both records, so that switching a speaker off is seen to change
// the target from its knob to its switch.
TEST(SoundConfigArrowsTest, KeysMoveToItemsAndKnobs) {
  ConfigFields config{};
  // The one category knob the rows expect is this one: its left edge at 148 and its centre at 178
  // make half a knob 30 pixels.
  config.masterVolume = 0.5f;
  config.voiceVolume = 1.0f;
  for (int i = 0; i < kSpeakers; ++i) {
    config.charVoiceEnable[i] = 1;
    config.charVoiceVolume[i] = 0.9f;
  }
  // Speakers stand in rows of two, their knobs at 0.9 centred on x 618 and 1018, rows 198 pixels
  // apart from y 219. Speakers 3 and 5 are therefore the lower two of the right column, at (1018,
  // 417) and (1018, 615).
  ConfigFields lastTwoOff = config;
  lastTwoOff.charVoiceEnable[3] = 0;
  lastTwoOff.charVoiceEnable[5] = 0;

  // The record is held by pointer so that a row can choose either of the two above.
  struct Case {
    int32_t focus;
    Arrow arrow;
    const ConfigFields* config;
    ArrowTarget target;
  };
  // Expected where a key has no neighbour to go to: left of the first tab and right of the last
  // stay put, so the tabs do not wrap.
  const ArrowTarget stay = ArrowTarget::Stay();
  // Knob centres: everything's knob at 0.5 has its left edge at 148; speaker knobs at 0.9 are
  // 119 pixels into their slider.
  const Case cases[] = {
      {-1, Arrow::kUp, &config, ArrowTarget::Item(CategorySwitch(kMaster))},
      {-1, Arrow::kRight, &config, ArrowTarget::Item(Tab(0))},
      {CategorySwitch(kMaster), Arrow::kLeft, &config, ArrowTarget::Point({178, 230})},
      {CategorySwitch(kMaster), Arrow::kRight, &config, ArrowTarget::Point({618, 219})},
      {CategorySwitch(kEffect), Arrow::kRight, &config, ArrowTarget::Point({618, 417})},
      {CategorySlider(kMusic), Arrow::kUp, &config, ArrowTarget::Point({178, 230})},
      {CategorySlider(kVoice), Arrow::kDown, &config, ArrowTarget::Item(kClickStopSwitch)},
      {CategorySlider(kMusic), Arrow::kLeft, &config, stay},
      {kClickStopSwitch, Arrow::kDown, &config, ArrowTarget::Item(Tab(4))},
      {SpeakerSwitch(0), Arrow::kRight, &config, ArrowTarget::Point({1018, 219})},
      {SpeakerSwitch(1), Arrow::kRight, &config, stay},
      {SpeakerSwitch(4), Arrow::kDown, &config, ArrowTarget::Item(Tab(6))},
      {SpeakerSlider(1), Arrow::kDown, &config, ArrowTarget::Point({1018, 417})},
      {SpeakerSlider(1), Arrow::kDown, &lastTwoOff, ArrowTarget::Item(SpeakerSwitch(3))},
      {SpeakerSlider(1), Arrow::kUp, &config, stay},
      {SpeakerSlider(2), Arrow::kLeft, &config, ArrowTarget::Item(CategorySwitch(kEffect))},
      {SpeakerSlider(3), Arrow::kLeft, &config, ArrowTarget::Item(SpeakerSwitch(2))},
      {Tab(3), Arrow::kUp, &config, ArrowTarget::Item(kClickStopSwitch)},
      {Tab(7), Arrow::kUp, &config, ArrowTarget::Point({1018, 615})},
      {Tab(7), Arrow::kUp, &lastTwoOff, ArrowTarget::Item(SpeakerSwitch(5))},
      {Tab(0), Arrow::kLeft, &config, stay},
      {Tab(9), Arrow::kRight, &config, stay},
      {Tab(6), Arrow::kRight, &config, ArrowTarget::Item(Tab(7))},
  };
  for (const Case& c : cases) {
    const ArrowTarget got = ArrowTargetFrom(c.focus, c.arrow, *c.config);
    // The target's fields are printed by hand, so a failure tells which kind, item or point came
    // back instead.
    EXPECT_TRUE(got == c.target) << "from " << c.focus << " key " << static_cast<int>(c.arrow) << ": kind "
                                 << static_cast<int>(got.kind) << " item " << got.item << " at " << got.point.x << ","
                                 << got.point.y;
  }
}

}  // namespace
