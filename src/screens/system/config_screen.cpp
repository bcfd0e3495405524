/*
 * Draws the settings controls and writes the player's choices into the configuration fields. Input
 * arrives at OnDecide or OnMouseDrag, which split the focused hit id into group and index;
 * SwitchField, SpeedField and ColourField turn that into a pointer to the live value, and the draw
 * methods consult the same fields to choose their images. Controls go to the frame's upper work
 * layer, slider tracks and the sample's colour to the lower one. DrawPage has to put the sample
 * text into the sheet before SampleTick can copy cells of it by the host's clock.
 */
#include "screens/system/config_screen.h"

#include <algorithm>

#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "ui/slider.h"

using namespace config_page;

namespace {

constexpr const char* kSampleText = "メッセージサンプル";
constexpr int32_t kDialogSwitches = 9;
constexpr uint32_t kDialogDefault = 49;  // the defaults' number of the confirmation switches

constexpr int32_t Width(const platform::Rect& r) { return r.right - r.left; }
constexpr int32_t Height(const platform::Rect& r) { return r.bottom - r.top; }

}  // namespace

CConfig::CConfig(const ScreenContext& context) : ISettingsPage(context, system_frame::kTabSettings, kSheetName) {}

// Qualified because a virtual call made in a destructor does not reach a further derived class
// anyway.
CConfig::~CConfig() { CConfig::ReleaseParts(); }

// --- Fields -------------------------------------------------------------------------------------------

PageState CConfig::State() const {
  // A snapshot taken anew for each help text and arrow key. The colour order must match
  // ColourField and the slider indices; entry 3, windowAlpha, holds a transparency.
  PageState state;
  state.showSpeed = showSpeed != 0;
  state.readSkip = oneMes != 0;
  state.autoRead = autoRead != 0;
  state.textSpeed = textSpeed;
  state.readSkipSpeed = oneMesSpeed;
  state.autoSpeed = autoMesSpeed;
  state.colours[0] = windowRed;
  state.colours[1] = windowGreen;
  state.colours[2] = windowBlue;
  state.colours[3] = windowAlpha;
  return state;
}

// Gives the live field behind a switch, or null for an id that is none. It must accept the same
// ids as SwitchPlace, since DrawSwitch gives up when either has no answer.
uint32_t* CConfig::SwitchField(int32_t id) {
  const HitId hit = HitId::Of(id);
  if (id < 0) return nullptr;
  if (hit.group == kDialogs) return hit.index < kDialogSwitches ? &dialogEnable[hit.index] : nullptr;
  if (hit.index != kSwitchIndex) return nullptr;
  switch (hit.group) {
    case kShowSpeed:
      return &showSpeed;
    case kPunctuationWait:
      return &punctuationWait;
    case kReadSkip:
      return &oneMes;
    case kAutoRead:
      return &autoRead;
    case kAutoContinue:
      return &autoContinue;
    case kSkipContinue:
      return &skipContinue;
    case kAutoSave:
      return &autoSave;
    case kMesHelp:
      return &mesHelp;
    case kWindowFixed:
      return &mesWndFixed;
    case kEmote:
      return &emote;
    default:
      return nullptr;
  }
}

// Null also serves the callers as the test for a group without a speed slider.
float* CConfig::SpeedField(uint32_t group) {
  switch (group) {
    case kShowSpeed:
      return &textSpeed;
    case kReadSkip:
      return &oneMesSpeed;
    case kAutoRead:
      return &autoMesSpeed;
    default:
      return nullptr;
  }
}

float* CConfig::ColourField(int32_t index) {
  switch (index) {
    case 0:
      return &windowRed;
    case 1:
      return &windowGreen;
    case 2:
      return &windowBlue;
    case 3:
      return &windowAlpha;
    default:
      return nullptr;
  }
}

bool CConfig::RowOn(uint32_t group) {
  const uint32_t* on = SwitchField(Id(group, kSwitchIndex));
  return on && *on != 0;
}

// Sets the fields and draws nothing, so controls on the screen keep their old look until they are
// drawn again. The transparency of 0.4 gives the sample fill an alpha of 153.
void CConfig::ResetDefaults() {
  windowRed = 0.0f;
  windowGreen = 0.0f;
  windowBlue = 0.0f;
  windowAlpha = 0.4f;
  showSpeed = 1;
  textSpeed = 0.5f;
  oneMes = 0;
  oneMesSpeed = 1.0f;
  autoRead = 0;
  autoMesSpeed = 0.5f;
  autoVoiceWait = 0;
  sceneSkip = 0;
  movieVSync = 0;
  moveMovie = 1;
  autoSave = 1;
  autoContinue = 1;
  skipContinue = 1;
  mesHelp = 1;
  mesWndFixed = 1;
  emote = 1;
  displayEffectSpeed = 0;
  system = 0;
  for (uint32_t& dialog : dialogEnable) dialog = GetConfigDefault(kDialogDefault);
}

// --- Run ----------------------------------------------------------------------------------------------

void CConfig::Begin() {
  ISettingsPage::Begin();
  sampleCell_ = 0;
  // The present time, so the first cell is due at the first tick and not after an interval.
  sampleTime_ = Host().GetTime();
}

void CConfig::Update() {
  if (showSpeed) SampleTick();
  ISettingsPage::Update();
}

std::optional<uint32_t> CConfig::GetNextDeadline() {
  // Without character-wise display the sample stands still, so there is no moment to wake for.
  // Otherwise the answer is a point on the host's clock, not a delay.
  if (!showSpeed || !running_) return std::nullopt;
  return sampleTime_;
}

void CConfig::SampleTick() {
  const uint32_t now = Host().GetTime();
  // The signed difference survives the wrap of the 32-bit clock: with now 5 and a deadline of
  // 0xFFFFFFF0 it is 21, so the cell is due, where a plain comparison would wait.
  if (static_cast<int32_t>(now - sampleTime_) < 0) return;
  // Cells 0 to 9 come first, then this step starts the pause, and the tick after the pause finds
  // kSamplePaused and starts over.
  if (sampleCell_ == kSampleAllShown) {
    sampleTime_ = now + kSamplePauseMs;
    sampleCell_ = kSamplePaused;
    return;
  }
  // No return here: the row is emptied and the first cell is shown in the same tick.
  if (sampleCell_ >= kSamplePaused || sampleCell_ < 0) {
    ClearSampleRow();
    sampleCell_ = 0;
  }
  const bool shown = ShowSampleCell(sampleCell_);
  ++sampleCell_;
  // Counted from now, not from the old deadline, so a late tick delays the following cells and
  // does not release several at once.
  sampleTime_ = now + SampleInterval(textSpeed);
  // The cells past the text keep the time and show nothing.
  if (shown) Host().Redraw();
}

// The caller gets a bare pointer while subAnime_ keeps ownership, so the object lives until the
// next open or close replaces it. An animation still running on it must have ended by then.
IUserAnime* CConfig::OpenSubAnime() {
  subAnime_ = std::make_unique<CConfigAnm>(Frame().basePicture.get(), CConfigAnm::kReveal);
  return subAnime_.get();
}

IUserAnime* CConfig::CloseSubAnime() {
  subAnime_ = std::make_unique<CConfigAnm>(Frame().basePicture.get(), CConfigAnm::kCover);
  return subAnime_.get();
}

void CConfig::AfterClose() {
  if (CSpriteLayer* base = Frame().basePicture.get()) {
    ScreenRenderLock lock(*this);
    // Set outright, so that the frame's base picture is whole again even if the covering fade did
    // not reach its end. The lock's scope closes before the base class goes on.
    base->SetAlphaRect(kSampleRect.left, kSampleRect.top, Width(kSampleRect), Height(kSampleRect), 255);
  }
  ISettingsPage::AfterClose();
}

// --- Input --------------------------------------------------------------------------------------------

void CConfig::FlipSwitch(int32_t id) {
  uint32_t* field = SwitchField(id);
  if (!field) return;
  // DrawSwitch picks the on or off image from the field, so the order matters: the pressed image
  // shows the old setting, and the one drawn after the flip shows the new.
  DrawItem(id, ItemState::kPressed, true);
  ISelect::OnDecide();
  *field = *field != 0 ? 0 : 1;
  DrawItem(id, ItemState::kNormal, true);
  const uint32_t group = HitId::Of(id).group;
  // The row's knob comes and goes with its switch, as DrawSpeedSlider asks RowOn, which already
  // sees the flipped value.
  if (float* speed = SpeedField(group)) DrawSpeedSlider(group, *speed, ItemState::kNormal);
  if (group == kShowSpeed) {
    // Switched on, the row is emptied and SampleTick fills it from the first cell. Switched off,
    // no more ticks come, so the whole text has to be put there at once.
    if (*field != 0) {
      ClearSampleRow();
      sampleCell_ = 0;
    } else {
      ShowWholeSample();
    }
  }
  Host().Redraw();
}

void CConfig::OnDecide() {
  const int32_t id = GetFocus();
  if (HitId::IsNone(id)) {
    ISelect::OnDecide();
    return;
  }
  const HitId hit = HitId::Of(id);
  const auto index = static_cast<int32_t>(hit.index);
  if (SwitchPlace(id)) {
    FlipSwitch(id);
  } else if (SpeedField(hit.group) && hit.index == kSliderIndex) {
    // A row that is off has no knob on the screen, so its hit area must not start a drag.
    if (RowOn(hit.group)) DragSpeed(hit.group);
  } else if (hit.group == kColour && index < kColourSliders) {
    DragColour(index);
  } else if (hit.group == kEffectSpeed && index < kEffectSpeeds) {
    // Choosing the speed already set changes nothing. Otherwise the field is written before the
    // three buttons are redrawn: DrawEffectButton turns the chosen one's normal state into
    // pressed, and the former choice loses its pressed image.
    if (static_cast<uint32_t>(index) != displayEffectSpeed) {
      DrawItem(id, ItemState::kPressed, true);
      displayEffectSpeed = static_cast<uint32_t>(index);
      for (int32_t i = 0; i < kEffectSpeeds; ++i)
        DrawItem(Id(kEffectSpeed, static_cast<uint32_t>(i)), ItemState::kNormal, true);
    }
  } else if (hit.group == kRightClick && index < kRightClickChoices) {
    // The old choice is kept for redrawing. The field has to change first, because DrawChoice
    // compares with it and would still show the old one as chosen.
    const uint32_t old = system;
    system = static_cast<uint32_t>(index);
    DrawItem(id, ItemState::kPressed, true);
    if (old != system) DrawItem(Id(kRightClick, old), ItemState::kNormal, true);
  } else if (hit.group == kTabs) {
    DecideButton(hit.index);
  }
  ISelect::OnDecide();
}

void CConfig::OnMouseDrag() {
  if (HitId::IsNone(GetFocus())) return;
  const HitId hit = HitId::Of(GetFocus());
  if (SpeedField(hit.group) && hit.index == kSliderIndex) {
    if (RowOn(hit.group)) DragSpeed(hit.group);
  } else if (hit.group == kColour && static_cast<int32_t>(hit.index) < kColourSliders) {
    DragColour(static_cast<int32_t>(hit.index));
  }
}

// The field is written only after a drag that yields a value; until then the knob is drawn from
// the value handed to the callback. So the sample keeps its former pace while the message speed is
// being dragged.
void CConfig::DragSpeed(uint32_t group) {
  // Only the decide button drags a speed knob; the sample goes on meanwhile, the drag waking for
  // its next cell.
  const std::optional<float> v = DragSlider(
      *this, kSpeedTrack, RowOn(group),
      [&](float value) {
        DrawSpeedSlider(group, value, ItemState::kPressed);
        Host().Redraw();
      },
      DragHold::kDecide,
      [this] {
        if (showSpeed) SampleTick();
      },
      [this] { return GetNextDeadline(); });
  if (!v) return;
  DrawSpeedSlider(group, *v, ItemState::kNormal);
  Host().Redraw();
  *SpeedField(group) = *v;
}

// Unlike DragSpeed, this writes the field at each move, because FillSample mixes its colour from
// the fields and the sample is to follow the knob. The drag's result is therefore not needed, and
// the last value written is drawn at the end.
void CConfig::DragColour(int32_t index) {
  float* field = ColourField(index);
  if (!field) return;
  DragSlider(*this, kColourTrack, true, [&](float value) {
    DrawColourSlider(index, value, ItemState::kPressed);
    *field = value;
    FillSample();
    Host().Redraw();
  });
  DrawColourSlider(index, *field, ItemState::kNormal);
  Host().Redraw();
}

settings_page::ArrowTarget CConfig::ArrowTargetOf(Arrow arrow) {
  return config_page::ArrowTarget(GetFocus(), arrow, State());
}

std::string CConfig::HelpText(int32_t id) { return config_page::HelpText(id, State()); }

// --- Drawing ------------------------------------------------------------------------------------------

void CConfig::DrawSwitch(int32_t id, ItemState state) {
  const std::optional<platform::Point> at = SwitchPlace(id);
  const uint32_t* field = SwitchField(id);
  CSpriteLayer* upper = Frame().upperWork.get();
  if (!at || !field || !upper || !GetSheet()) return;
  // The on images take three rows of 30 from y 152, and the off images follow at 242. Column 2 of
  // an on switch is therefore read from y 212.
  const platform::Point from = *field != 0 ? kSwitchOnSheet : kSwitchOffSheet;
  ScreenRenderLock lock(*this);
  upper->Copy(at->x, at->y, kSwitchWidth, kSwitchHeight, GetSheet(), from.x, from.y + kSwitchHeight * ColumnOf(state),
              1);
}

// The value is a parameter and not read from the field, since during a drag the field still holds
// the old one.
void CConfig::DrawSpeedSlider(uint32_t group, float v, ItemState state) {
  const int32_t rowY = SliderRowY(group);
  CSpriteLayer* upper = Frame().upperWork.get();
  CSpriteLayer* lower = Frame().lowerWork.get();
  if (rowY < 0 || !upper || !lower || !GetSheet()) return;
  ScreenRenderLock lock(*this);
  // Clears the knob's whole travel, 161 + 39 = 200 pixels, so that the old knob goes wherever it
  // stood; the track on the lower layer is not touched by this.
  upper->SetAlphaRect(kKnobLeft, rowY, kKnobTravel + kKnobWidth, kKnobHeight, 0);
  lower->Copy(kTrackX, rowY + kTrackDrop, kTrackWidth, kTrackHeight, GetSheet(), kTrackSheet.x, kTrackSheet.y, 1);
  // A row that is off keeps its track and shows no knob; the clearing above has already removed
  // it.
  if (!RowOn(group)) return;
  upper->Copy(KnobLeft(v), rowY, kKnobWidth, kKnobHeight, GetSheet(), kKnobSheet.x,
              kKnobSheet.y + kKnobHeight * ColumnOf(state), 1);
}

void CConfig::DrawColourSlider(int32_t index, float v, ItemState state) {
  CSpriteLayer* upper = Frame().upperWork.get();
  if (!upper || !GetSheet()) return;
  const int32_t rowY = kColourRowY + kColourKnobHeight * index;
  ScreenRenderLock lock(*this);
  // The width is 240 of travel plus the 35 of the knob, so no earlier position leaves a trace.
  upper->SetAlphaRect(kColourLeft, rowY, kColourRowWidth, kColourKnobHeight, 0);
  upper->Copy(ColourKnobLeft(v), rowY, kColourKnobWidth, kColourKnobHeight, GetSheet(), kColourKnobSheet.x,
              kColourKnobSheet.y + kColourKnobHeight * ColumnOf(state), 1);
}

void CConfig::DrawEffectButton(int32_t index, ItemState state) {
  CSpriteLayer* upper = Frame().upperWork.get();
  if (!upper || !GetSheet()) return;
  // The chosen button looks pressed whatever state is asked for, so losing the highlight cannot
  // make it look unchosen.
  if (static_cast<uint32_t>(index) == displayEffectSpeed) state = ItemState::kPressed;
  const platform::Point at = EffectPlace(index);
  ScreenRenderLock lock(*this);
  upper->Copy(at.x, at.y, kEffectWidth, kEffectHeight, GetSheet(), kEffectSheet.x,
              kEffectSheet.y + kEffectHeight * ColumnOf(state), 1);
}

void CConfig::DrawChoice(int32_t index, ItemState state) {
  CSpriteLayer* upper = Frame().upperWork.get();
  if (!upper || !GetSheet()) return;
  // As with the effect buttons, the chosen one keeps its pressed image, which is why callers may
  // simply ask for the normal state.
  if (static_cast<uint32_t>(index) == system) state = ItemState::kPressed;
  const platform::Point at = ChoicePlace(index);
  const platform::Point from = ChoiceSheet(index, ColumnOf(state));
  ScreenRenderLock lock(*this);
  upper->Copy(at.x, at.y, kChoiceWidth, kChoiceHeight, GetSheet(), from.x, from.y, 1);
}

void CConfig::FillSample() {
  CSpriteLayer* lower = Frame().lowerWork.get();
  if (!lower) return;
  ScreenRenderLock lock(*this);
  // Lies on the lower layer, so the sample text on the upper one stays as it is when the colour
  // changes.
  lower->FillRect(kSampleRect.left, kSampleRect.top, Width(kSampleRect), Height(kSampleRect),
                  SampleColour(windowRed, windowGreen, windowBlue, windowAlpha), 1);
}

void CConfig::ClearSampleRow() {
  CSpriteLayer* upper = Frame().upperWork.get();
  if (!upper) return;
  ScreenRenderLock lock(*this);
  // Makes the row transparent on the upper layer alone; the colour fill below it remains.
  upper->SetAlphaRect(kSampleRow.x, kSampleRow.y, kSampleRowWidth, kSampleRowHeight, 0);
}

void CConfig::ShowWholeSample() {
  CSpriteLayer* upper = Frame().upperWork.get();
  if (!upper || !GetSheet()) return;
  ScreenRenderLock lock(*this);
  // One copy of 270 pixels, the width of nine cells, in place of the cell-by-cell display.
  upper->Copy(kSampleRow.x, kSampleRow.y, kSampleRowWidth, kSampleRowHeight, GetSheet(), kSampleTextSheet.x,
              kSampleTextSheet.y, 1);
}

bool CConfig::ShowSampleCell(int32_t cell) {
  CSpriteLayer* upper = Frame().upperWork.get();
  // False means that nothing was drawn, and SampleTick then skips the redraw. The limit is the
  // smaller of the ten cells and those the text uses, so the count set by DrawPage must be there
  // first. Cell 3 goes from sheet x 90 to screen x 258.
  if (!upper || !GetSheet() || cell < 0 || cell >= std::min(kSampleCells, sampleCellsUsed_)) return false;
  ScreenRenderLock lock(*this);
  upper->Copy(kSampleRow.x + kSampleCell * cell, kSampleRow.y, kSampleCell, kSampleCell, GetSheet(),
              kSampleTextSheet.x + kSampleCell * cell, kSampleTextSheet.y, 1);
  return true;
}

// Sends an id to the draw method of its control and then shows its help text. An id that belongs
// to no control leaves both the picture and the help line alone.
void CConfig::DrawItem(int32_t id, ItemState state, bool redraw) {
  if (HitId::IsNone(id)) return;
  const HitId hit = HitId::Of(id);
  const auto index = static_cast<int32_t>(hit.index);
  if (SwitchPlace(id)) {
    DrawSwitch(id, state);
  } else if (SpeedField(hit.group) && hit.index == kSliderIndex) {
    DrawSpeedSlider(hit.group, *SpeedField(hit.group), state);
  } else if (hit.group == kColour && index < kColourSliders) {
    DrawColourSlider(index, *ColourField(index), state);
  } else if (hit.group == kEffectSpeed && index < kEffectSpeeds) {
    DrawEffectButton(index, state);
  } else if (hit.group == kRightClick && index < kRightClickChoices) {
    DrawChoice(index, state);
  } else if (hit.group == kTabs) {
    DrawButton(id, state);
  } else {
    return;
  }
  DrawHelpLine(id);
  if (redraw) Host().Redraw();
}

// Rebuilds the page from the fields. The clearing comes first, since everything drawn afterwards
// lands on the same layers.
void CConfig::DrawPage() {
  CSpriteLayer* sheet = GetSheet();
  CSpriteLayer* upper = Frame().upperWork.get();
  CSpriteLayer* lower = Frame().lowerWork.get();
  if (!sheet || !upper || !lower) return;
  {
    ScreenRenderLock lock(*this);
    // The text is drawn afresh each time: cleared first, so that its edges do not thicken.
    sheet->FillRect(kSampleTextSheet.x, kSampleTextSheet.y, kSampleCell * kSampleCells, kSampleCell, 0, 1);
    DrawSampleText(platform::Sjis(kSampleText), sheet);
    sampleCellsUsed_ = system_text::CountSampleCells(platform::Sjis(kSampleText));
    // Also wipes the sample row, so the cell counter is set back to 0 below to match the empty
    // row.
    ClearUpperWork();
    lower->SetAlphaRect(kSampleRect.left, kSampleRect.top, Width(kSampleRect), Height(kSampleRect), 0);
  }
  sampleCell_ = 0;
  LoadAreas(kAreaName, kKnownAreas);
  DrawSwitch(Id(kShowSpeed, kSwitchIndex), ItemState::kNormal);
  DrawSpeedSlider(kShowSpeed, textSpeed, ItemState::kNormal);
  // With character-wise display on, the row is left empty for SampleTick to fill.
  if (!showSpeed) ShowWholeSample();
  DrawSwitch(Id(kPunctuationWait, kSwitchIndex), ItemState::kNormal);
  for (uint32_t group : {kReadSkip, kAutoRead}) {
    DrawSwitch(Id(group, kSwitchIndex), ItemState::kNormal);
    DrawSpeedSlider(group, *SpeedField(group), ItemState::kNormal);
  }
  // Relies on the groups from kAutoContinue to kWindowFixed being consecutive and having a switch
  // each.
  for (uint32_t group = kAutoContinue; group <= kWindowFixed; ++group)
    DrawSwitch(Id(group, kSwitchIndex), ItemState::kNormal);
  DrawSwitch(Id(kEmote, kSwitchIndex), ItemState::kNormal);
  {
    ScreenRenderLock lock(*this);
    for (int32_t i = 0; i < kEffectSpeeds; ++i) {
      const platform::Point at = EffectPlace(i);
      // The unchosen look of all three buttons goes to the lower layer, so a button shows it
      // wherever the upper layer is empty; only the chosen one needs an image above.
      lower->Copy(at.x, at.y, kEffectWidth, kEffectHeight, sheet, kEffectSheet.x, kEffectSheet.y, 1);
    }
  }
  // A stored speed beyond the three buttons marks none of them and is not used as an index.
  if (displayEffectSpeed < static_cast<uint32_t>(kEffectSpeeds)) {
    DrawEffectButton(static_cast<int32_t>(displayEffectSpeed), ItemState::kPressed);
  }
  for (uint32_t i = 0; i < kDialogSwitches; ++i) DrawSwitch(Id(kDialogs, i), ItemState::kNormal);
  for (int32_t i = 0; i < kRightClickChoices; ++i) DrawChoice(i, ItemState::kNormal);
  for (int32_t i = 0; i < kColourSliders; ++i) DrawColourSlider(i, *ColourField(i), ItemState::kNormal);
  // After the rectangle was made transparent above, this puts the present colour into it.
  FillSample();
  DrawTabs();
}
