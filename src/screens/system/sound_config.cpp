/*
 * Runs a settings page whose switches and knobs edit sound fields held by the page object itself.
 * DrawItem and OnDecide split an item id into a group and an index and pass it to the helper that
 * fits. Categories and speakers share one range of target numbers, so DragVolume, DrawTarget and
 * IsOn serve both kinds. ApplyVolume hands the record and the one changed target to the sound
 * lists, which lets a volume be heard before it is stored. A slider can be redrawn alone because
 * LoadBackground keeps a copy of the background for ClearSliderArea.
 */
#include "screens/system/sound_config.h"

#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "screens/system/sound_config_arrows.h"
#include "screens/system/sound_config_layout.h"
#include "screens/system/sound_volume.h"
#include "ui/hit_id.h"
#include "ui/slider.h"

using namespace sound_config;

namespace {

constexpr int32_t kSoundTab = system_frame::kTabSoundSettings;

// The defaults the defaults button gives: every sound on, the volumes of a fresh configuration.
constexpr float kDefaultMasterVolume = 1.0f;
constexpr float kDefaultMusicVolume = 0.65f;
constexpr float kDefaultEffectVolume = 0.85f;
constexpr float kDefaultVoiceVolume = 1.0f;
constexpr float kDefaultHEffectVolume = 0.85f;
// Setting numbers of the configuration's defaults table: the speakers' volumes from 32, the
// switches of the settings pages.
constexpr uint32_t kSpeakerVolumeDefault = 32;
// All speakers' switches take their default from this single entry, whereas each speaker's volume
// has an entry of its own.
constexpr uint32_t kSwitchDefault = 49;

// Tells the two kinds of target apart: numbers from kFirstSpeaker up to, but not including,
// kFirstSpeaker + kSpeakers are speakers, and callers treat the rest as categories.
bool IsSpeaker(int32_t target) { return target >= kFirstSpeaker && target < kFirstSpeaker + kSpeakers; }

}  // namespace

CSoundConfig::CSoundConfig(const ScreenContext& context) : ISettingsPage(context, kSoundTab, kSheetName) {}

// The qualified name fixes the call to this class's version, as virtual dispatch in a destructor
// goes no further down than the class being destroyed.
CSoundConfig::~CSoundConfig() { CSoundConfig::ReleaseParts(); }

CScriptValue CSoundConfig::DoModal() {
  if (context_.sound) SettlePlayingSound(*context_.sound, Settings());
  return ISettingsPage::DoModal();
}

const char* CSoundConfig::BackgroundName() const { return kBackgroundName; }

std::string CSoundConfig::HelpText(int32_t id) { return sound_config::HelpText(id); }

settings_page::ArrowTarget CSoundConfig::ArrowTargetOf(Arrow arrow) {
  return ArrowTargetFrom(GetFocus(), arrow, *this);
}

void CSoundConfig::LoadBackground() {
  // The base class has to load first, since the copy below takes whatever the lower work layer
  // holds at that moment. Copied later, after sliders were drawn, it would bring old tracks back
  // on each restore.
  ISettingsPage::LoadBackground();
  system_frame::Parts& frame = Frame();
  if (!frame.lowerWork || !frame.baseCopy) return;
  ScreenRenderLock lock(*this);
  frame.baseCopy->Copy(0, 0, system_frame::kScreenWidth, system_frame::kScreenHeight, frame.lowerWork.get(), 0, 0, 1);
}

void CSoundConfig::AfterClose() {
  ISettingsPage::AfterClose();
  // Has to follow the base call, which rereads the record: the switch and volume passed here are
  // read from the fields afterwards.
  ApplyVolume(soundEnable != 0, kMaster, masterVolume);
}

// --- The record ---------------------------------------------------------------------------------------

float& CSoundConfig::CategoryVolume(int32_t c) {
  // Returns a reference, so DragVolume can store through it. Any number other than the first three
  // categories ends at the voice volume, so speaker targets must be sorted out beforehand with
  // IsSpeaker.
  switch (c) {
    case kMaster:
      return masterVolume;
    case kMusic:
      return musicVolume;
    case kEffect:
      return effectVolume;
    default:
      return voiceVolume;
  }
}

uint32_t& CSoundConfig::CategoryOn(int32_t c) {
  switch (c) {
    case kMaster:
      return soundEnable;
    case kMusic:
      return musicEnable;
    case kEffect:
      return effectEnable;
    default:
      return voiceEnable;
  }
}

void CSoundConfig::ResetDefaults() {
  soundEnable = musicEnable = effectEnable = voiceEnable = hEffectEnable = 1;
  masterVolume = kDefaultMasterVolume;
  musicVolume = kDefaultMusicVolume;
  effectVolume = kDefaultEffectVolume;
  voiceVolume = kDefaultVoiceVolume;
  hEffectVolume = kDefaultHEffectVolume;
  for (int32_t i = 0; i < kSpeakers; ++i) {
    charVoiceEnable[i] = GetConfigDefault(kSwitchDefault);
    // The table holds percentages and the field a fraction: an entry of 80 becomes 0.8. The cast
    // comes before the division, which would otherwise drop the fraction.
    charVoiceVolume[i] = static_cast<float>(GetConfigDefault(kSpeakerVolumeDefault + static_cast<uint32_t>(i))) / 100;
  }
  voiceClickEnd = 0;
}

void CSoundConfig::ResetPage() {
  ResetDefaults();
  // ResetDefaults only changes fields, so the channels need this call to follow the new values.
  ApplyVolume(soundEnable != 0, kMaster, masterVolume);
}

void CSoundConfig::ApplyVolume(bool on, int32_t target, float value) {
  // The switch and value are passed beside the record because they may differ from it: during a
  // drag the field still holds the volume from before the drag.
  if (context_.sound) SetListVolumes(*context_.sound, VolumesOf(*this, on, target, value));
}

// --- Drawing ------------------------------------------------------------------------------------------

void CSoundConfig::DrawSwitch(int32_t id, bool on, ItemState state) {
  CSpriteLayer* upper = Frame().upperWork.get();
  // SwitchCut gives null for an id that is not a switch, and nothing is drawn then.
  const SheetCut* cut = SwitchCut(id, on);
  if (!upper || !GetSheet() || !cut) return;
  ScreenRenderLock lock(*this);
  DrawSheetCut(*upper, *GetSheet(), *cut, ColumnOf(state), CutBlend::kCopy);
}

// Must run before a slider is drawn again. Knob and digits lie on the upper layer and are made
// transparent; track and filled part are laid over the lower layer, so without the fresh
// background a shorter filled part would leave the end of the longer one visible.
void CSoundConfig::ClearSliderArea(const platform::Rect& area) {
  system_frame::Parts& frame = Frame();
  if (!frame.upperWork || !frame.lowerWork || !frame.baseCopy) return;
  ScreenRenderLock lock(*this);
  frame.upperWork->SetAlphaRect(area.left, area.top, area.Width(), area.Height(), 0);
  frame.lowerWork->Copy(area.left, area.top, area.Width(), area.Height(), frame.baseCopy.get(), area.left, area.top, 1);
}

// The volume is a parameter and not read from the field, because a drag draws values that are not
// stored yet. The switch, however, is read from the record.
void CSoundConfig::DrawCategorySlider(int32_t c, float volume, ItemState state) {
  ClearSliderArea(CategorySliderArea(c));
  CSpriteLayer* upper = Frame().upperWork.get();
  CSpriteLayer* lower = Frame().lowerWork.get();
  CSpriteLayer* sheet = GetSheet();
  if (!upper || !lower || !sheet) return;
  ScreenRenderLock lock(*this);
  const platform::Point track = CategoryTrackAt(c);
  lower->Over(track.x, track.y, kTrackWidth, kTrackHeight, sheet, kTrackSheet.x, kTrackSheet.y);
  // A category switched off shows the empty track alone, without filled part, knob, sign or
  // digits; the area was cleared above, so none remain from before.
  if (CategoryOn(c) == 0) return;
  const platform::Point filled = state == ItemState::kNormal ? kFilledSheet : kFilledActiveSheet;
  lower->Over(track.x, track.y, CategoryFilledWidth(volume), kTrackHeight, sheet, filled.x, filled.y);
  const platform::Point knob = CategoryKnobAt(c, volume);
  // The knob images for the item states lie below one another on the sheet, one knob height apart,
  // so the state's column number serves as a row here.
  upper->Copy(knob.x, knob.y, kKnobWidth, kKnobHeight, sheet, kKnobSheet.x,
              kKnobSheet.y + kKnobHeight * ColumnOf(state), 1);
  const platform::Point sign = CategorySignAt(c);
  upper->Copy(sign.x, sign.y, kDigitSize, kDigitSize, sheet, kSignSheet.x, kSignSheet.y, 1);
  for (const Digit& digit : VolumeDigits(c, volume)) {
    upper->Copy(digit.at.x, digit.at.y, kDigitSize, kDigitSize, sheet, kDigitSheet.x + kDigitSize * digit.digit,
                kDigitSheet.y, 1);
  }
}

void CSoundConfig::DrawSpeakerSlider(int32_t i, float volume, ItemState state) {
  ClearSliderArea(SpeakerSliderArea(i));
  CSpriteLayer* upper = Frame().upperWork.get();
  CSpriteLayer* lower = Frame().lowerWork.get();
  CSpriteLayer* sheet = GetSheet();
  if (!upper || !lower || !sheet) return;
  ScreenRenderLock lock(*this);
  const platform::Point origin = SpeakerOrigin(i);
  const int32_t trackY = origin.y + kSpeakerTrackTop;
  lower->Over(origin.x, trackY, kSpeakerTrackWidth, kSpeakerTrackHeight, sheet, kSpeakerTrackSheet.x,
              kSpeakerTrackSheet.y);
  // As with a category, a speaker switched off keeps only its empty track.
  if (charVoiceEnable[i] == 0) return;
  const platform::Point filled = state == ItemState::kNormal ? kSpeakerFilledSheet : kSpeakerFilledActiveSheet;
  lower->Over(origin.x, trackY, SpeakerFilledWidth(volume), kSpeakerTrackHeight, sheet, filled.x, filled.y);
  upper->Copy(SpeakerKnobX(i, volume), origin.y, kSpeakerKnobWidth, kSpeakerKnobHeight, sheet, kSpeakerKnobSheet.x,
              kSpeakerKnobSheet.y + kSpeakerKnobHeight * ColumnOf(state), 1);
}

void CSoundConfig::DrawItem(int32_t id, ItemState state, bool redraw) {
  if (HitId::IsNone(id)) return;
  const HitId item = HitId::Of(id);
  const auto index = static_cast<int32_t>(item.index);
  // The groups below kCategories are the categories themselves, so the group number serves
  // directly as the category number.
  if (item.group < static_cast<uint32_t>(kCategories) && item.index <= kSliderIndex) {
    const auto c = static_cast<int32_t>(item.group);
    if (item.index == kSwitchIndex) {
      DrawSwitch(id, CategoryOn(c) != 0, state);
    } else {
      DrawCategorySlider(c, CategoryVolume(c), state);
    }
  } else if (item.group == kSpeakerSwitches && index < kSpeakers) {
    DrawSwitch(id, charVoiceEnable[index] != 0, state);
  } else if (item.group == kSpeakerSliders && index < kSpeakers) {
    DrawSpeakerSlider(index, charVoiceVolume[index], state);
  } else if (id == kClickStopSwitch) {
    DrawSwitch(id, voiceClickEnd != 0, state);
  } else if (item.group == kTabs) {
    DrawButton(id, state);
  } else {
    // An unknown id leaves before the help line and the redraw.
    return;
  }
  DrawHelpLine(id);
  if (redraw) Host().Redraw();
}

// Items are drawn without a redraw of their own, so the host is not asked once for each item. The
// upper layer is cleared first because the buttons and items are drawn onto it afresh.
void CSoundConfig::DrawPage() {
  ClearUpperWork();
  DrawButton(Tab(system_frame::kTabDefaults), ItemState::kNormal);
  LoadAreas(kAreaName, kKnownAreas);
  for (int32_t c = 0; c < kCategories; ++c) {
    DrawItem(CategorySwitch(c), ItemState::kNormal, false);
    DrawItem(CategorySlider(c), ItemState::kNormal, false);
  }
  for (int32_t i = 0; i < kSpeakers; ++i) {
    DrawItem(SpeakerSwitch(i), ItemState::kNormal, false);
    DrawItem(SpeakerSlider(i), ItemState::kNormal, false);
  }
  DrawItem(kClickStopSwitch, ItemState::kNormal, false);
  DrawTabs();
}

// --- Input --------------------------------------------------------------------------------------------

bool CSoundConfig::IsOn(int32_t target) {
  return IsSpeaker(target) ? charVoiceEnable[target - kFirstSpeaker] != 0 : CategoryOn(target) != 0;
}

void CSoundConfig::DrawTarget(int32_t target, float volume, ItemState state, bool redraw) {
  if (IsSpeaker(target)) {
    DrawSpeakerSlider(target - kFirstSpeaker, volume, state);
  } else {
    DrawCategorySlider(target, volume, state);
  }
  if (redraw) Host().Redraw();
}

// Each value on the way is drawn and applied but not stored; the field changes only once
// DragSlider returns a final volume. Without a result the method leaves at once and the field
// keeps its old volume.
void CSoundConfig::DragVolume(int32_t target) {
  sampleStarted_ = 0;
  const bool speaker = IsSpeaker(target);
  // The category sliders share one horizontal track as they stand in one column, while a speaker's
  // track depends on the column it stands in.
  const std::optional<float> volume = DragSlider(*this, speaker ? SpeakerTrack(target - kFirstSpeaker) : kCategoryTrack,
                                                 IsOn(target), [&](float value) {
                                                   DrawTarget(target, value, ItemState::kPressed, true);
                                                   ApplyVolume(true, target, value);
                                                   // The flag is set but not cleared during the drag,
                                                   // so one successful start is remembered even if
                                                   // later calls return false.
                                                   if (context_.sound && PlaySample(*context_.sound, target))
                                                     sampleStarted_ = 1;
                                                 });
  if (!volume) return;
  if (speaker) {
    charVoiceVolume[target - kFirstSpeaker] = *volume;
  } else {
    CategoryVolume(target) = *volume;
  }
  ApplyVolume(true, target, *volume);
  DrawTarget(target, *volume, ItemState::kNormal, true);
  // Stops the sample only if this drag started one, so a sound that was already playing goes on.
  if (sampleStarted_ && context_.sound) StopSample(*context_.sound, target);
}

// Expects an id that OnDecide has checked: the speaker index is used as it comes, and any group
// other than categories and speaker switches flips voiceClickEnd.
void CSoundConfig::FlipSwitch(int32_t id) {
  DrawItem(id, ItemState::kPressed, true);
  const HitId item = HitId::Of(id);
  const auto index = static_cast<int32_t>(item.index);
  if (item.group < static_cast<uint32_t>(kCategories)) {
    const auto c = static_cast<int32_t>(item.group);
    uint32_t& on = CategoryOn(c);
    // Any nonzero value counts as on and becomes 0; only 0 becomes 1.
    on = on != 0 ? 0 : 1;
    // The slider is redrawn too, since its filled part, knob and digits appear or vanish with the
    // switch.
    DrawItem(CategorySlider(c), ItemState::kNormal, false);
    // The volume field is untouched by the switch, so switching on again brings back the volume
    // set before.
    ApplyVolume(on != 0, c, CategoryVolume(c));
  } else if (item.group == kSpeakerSwitches) {
    // The speaker's switch decides which voices play at all; the volume of what plays stays.
    charVoiceEnable[index] = charVoiceEnable[index] != 0 ? 0 : 1;
    DrawItem(SpeakerSlider(index), ItemState::kNormal, false);
  } else {
    voiceClickEnd = voiceClickEnd != 0 ? 0 : 1;
  }
  DrawItem(id, ItemState::kPressed, true);
  ISelect::OnDecide();
  // The focus is read only now, after ISelect::OnDecide, so the final look fits the item focused
  // at the end.
  DrawItem(id, GetFocus() == id ? ItemState::kLit : ItemState::kNormal, true);
}

void CSoundConfig::OnDecide() {
  const int32_t id = GetFocus();
  if (HitId::IsNone(id)) {
    ISelect::OnDecide();
    return;
  }
  const HitId item = HitId::Of(id);
  const auto index = static_cast<int32_t>(item.index);
  if (item.group < static_cast<uint32_t>(kCategories)) {
    const auto c = static_cast<int32_t>(item.group);
    if (item.index == kSwitchIndex) {
      // FlipSwitch and DragVolume finish their own drawing, so nothing is drawn here after them.
      FlipSwitch(id);
    } else if (item.index == kSliderIndex && CategoryOn(c) != 0) {
      DragVolume(c);
      // DragVolume applies with the switch taken as on; this call sets the channels from the
      // stored switch and volume, also when the drag gave no result.
      ApplyVolume(CategoryOn(c) != 0, c, CategoryVolume(c));
    }
  } else if (item.group == kSpeakerSwitches && index < kSpeakers) {
    FlipSwitch(id);
  } else if (item.group == kSpeakerSliders && index < kSpeakers) {
    // No switch test is needed here, as DragVolume passes the speaker's switch on to DragSlider.
    DragVolume(kFirstSpeaker + index);
  } else if (id == kClickStopSwitch) {
    FlipSwitch(id);
  } else if (item.group == kTabs) {
    DecideButton(item.index);
  }
  ISelect::OnDecide();
}

// Only sliders react to a drag of the mouse; a switch, a tab or an empty focus is left alone.
void CSoundConfig::OnMouseDrag() {
  const int32_t id = GetFocus();
  if (HitId::IsNone(id)) return;
  const HitId item = HitId::Of(id);
  const auto index = static_cast<int32_t>(item.index);
  if (item.group < static_cast<uint32_t>(kCategories) && item.index == kSliderIndex) {
    DragVolume(static_cast<int32_t>(item.group));
  } else if (item.group == kSpeakerSliders && index < kSpeakers) {
    DragVolume(kFirstSpeaker + index);
  }
}
