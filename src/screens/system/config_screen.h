// The system page of the settings: message display and its speed, the punctuation wait, read
// skip and automatic advance with their speeds, what goes on after a choice, automatic save, the
// message window's help balloons, movement, colour and transparency, the speed of screen effects,
// the nine confirmation switches, the right-click action and the animated characters.
//
// Nothing is applied while the page shows but the page itself: a sample of the window's colour
// over the game's picture, and a sample text shown cell by cell at the chosen message speed. The
// record is written when the player leaves (settings_page.h).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "screens/system/config_anime.h"
#include "screens/system/config_layout.h"
#include "screens/system/settings_page.h"

class CConfig final : public ISettingsPage {
 public:
  explicit CConfig(const ScreenContext& context);
  ~CConfig() override;

  void Begin() override;
  // The sample tick while character-wise display is on, then the hover rule.
  void Update() override;
  // The sample's next moment while it runs.
  std::optional<uint32_t> GetNextDeadline() override;
  void OnDecide() override;
  void OnMouseDrag() override;

  // The page's fields back to their defaults; the punctuation wait and the sound keep theirs.
  void ResetDefaults();
  // Moves the sample text on when its time has come.
  void SampleTick();

  int32_t GetSampleCell() const { return sampleCell_; }
  uint32_t GetSampleTime() const { return sampleTime_; }

 protected:
  void DrawItem(int32_t id, ItemState state, bool redraw) override;
  void DrawPage() override;
  std::string HelpText(int32_t id) override;
  void ResetPage() override { ResetDefaults(); }
  settings_page::ArrowTarget ArrowTargetOf(Arrow arrow) override;
  const char* BackgroundName() const override { return config_page::kBackgroundName; }
  IUserAnime* OpenSubAnime() override;
  IUserAnime* CloseSubAnime() override;
  // The sample rectangle of the base picture opaque again, then the record reread.
  void AfterClose() override;

 private:
  config_page::PageState State() const;
  // The switch field of a hit id, or null.
  uint32_t* SwitchField(int32_t id);
  // The speed field of slider row 0, 2 or 3, or null.
  float* SpeedField(uint32_t group);
  float* ColourField(int32_t index);
  bool RowOn(uint32_t group);

  void DrawSwitch(int32_t id, ItemState state);
  // The row's track, and its knob at v in the state while the row's switch is on.
  void DrawSpeedSlider(uint32_t group, float v, ItemState state);
  void DrawColourSlider(int32_t index, float v, ItemState state);
  void DrawEffectButton(int32_t index, ItemState state);
  void DrawChoice(int32_t index, ItemState state);
  void FillSample();
  void ClearSampleRow();
  void ShowWholeSample();
  // False for a cell past the sample's characters: it shows nothing new.
  bool ShowSampleCell(int32_t cell);

  void DragSpeed(uint32_t group);
  void DragColour(int32_t index);
  void FlipSwitch(int32_t id);

  int32_t sampleCell_ = 0;
  int32_t sampleCellsUsed_ = 0;  // the cells the sample's characters fill
  uint32_t sampleTime_ = 0;
  std::unique_ptr<CConfigAnm> subAnime_;
};
