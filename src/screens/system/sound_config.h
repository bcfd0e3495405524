// The sound page of the settings: the switch and volume of everything, music, effects and
// voices, a voice switch and volume for each of six speakers, and whether a click stops a voice.
// Unlike the system page it acts on the sound at once: each change of a switch or a volume is
// applied to the channels that play, and while a volume is dragged a sample plays in its
// category (when nothing of that kind plays already) and stops when the knob is let go. The
// record is written when the player leaves the page; when the page closes, the channels are set
// from the configuration again.
#pragma once
#include <cstdint>
#include <string>

#include "screens/system/settings_page.h"

class CSoundConfig final : public ISettingsPage {
 public:
  explicit CSoundConfig(const ScreenContext& context);
  ~CSoundConfig() override;

  // Settles the sound that plays, then runs the page.
  CScriptValue DoModal() override;

  void OnDecide() override;
  void OnMouseDrag() override;

  // The defaults of every sound setting, in the record (nothing is written).
  void ResetDefaults();
  // Applies a change of a category (kMaster .. kVoice) or speaker (kFirstSpeaker + i) to the
  // value, with the switch given, to every channel of the list it concerns.
  void ApplyVolume(bool on, int32_t target, float value);

 protected:
  void DrawItem(int32_t id, ItemState state, bool redraw) override;
  void DrawPage() override;
  std::string HelpText(int32_t id) override;
  void ResetPage() override;
  settings_page::ArrowTarget ArrowTargetOf(Arrow arrow) override;
  const char* BackgroundName() const override;
  // The background is also kept in the frame's base copy, from which a slider's area is restored.
  void LoadBackground() override;
  // Rereads the record and sets the playing channels from it.
  void AfterClose() override;

 private:
  float& CategoryVolume(int32_t c);
  uint32_t& CategoryOn(int32_t c);
  void DrawSwitch(int32_t id, bool on, ItemState state);
  void DrawCategorySlider(int32_t c, float volume, ItemState state);
  void DrawSpeakerSlider(int32_t i, float volume, ItemState state);
  // Clears the area on the upper work layer and restores the page background under it.
  void ClearSliderArea(const platform::Rect& area);
  // The drag of a category's or a speaker's knob until the decide button is let go; a target
  // switched off is not dragged.
  void DragVolume(int32_t target);
  // Whether the target's (a category's or a speaker's) switch is on.
  bool IsOn(int32_t target);
  void DrawTarget(int32_t target, float volume, ItemState state, bool redraw);
  // Flips a switch of the page (pressed look meanwhile) and redraws it with what it governs.
  void FlipSwitch(int32_t id);

  uint32_t sampleStarted_ = 0;
};
