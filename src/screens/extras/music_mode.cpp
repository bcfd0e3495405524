#include "screens/extras/music_mode.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "graphics/sprite_layer.h"
#include "screens/extras/music_mode_titles.h"
#include "screens/extras/music_room_layout.h"
#include "screens/system/sound_config_layout.h"
#include "screens/system/sound_volume.h"
#include "ui/screen_animation.h"
#include "ui/slider.h"

using namespace music_room;

static_assert(std::size(kTrackTitles) == kTrackCount, "a title for every track");

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr uint32_t kListPriority = 2;
constexpr int32_t kBackgroundLayer = 0;
// The music plays on the music library's first channel; what played when the room opened fades
// out over these steps.
constexpr int32_t kMusicChannel = 0;
constexpr int32_t kFadeOutSteps = 32;
// The volume knob's drag: the pointer's x from the track's start over its travel, and where the
// keyboard puts the pointer for a volume.
constexpr SliderTrack kVolumeTrackSpan = {817, kKnobTravel};
constexpr int32_t kKnobPointerY = 657;

using SoundList = IScreenSound::List;

}  // namespace

CMusicMode::CMusicMode(const ScreenContext& context) : ExtrasFrame(context, omake_parts::kMusicRoom, kUnlockQuestion) {
  static_cast<ConfigFields&>(*this) = {};
}

CMusicMode::~CMusicMode() { CMusicMode::ReleaseParts(); }

int CMusicMode::CreateParts() {
  CONFIG_STATE::Read();
  if (IOmakeParts::CreateParts() == 0) return 0;
  shownVolume_ = musicVolume;
  shownMusicOn_ = musicEnable;
  firstRow_ = 0;
  try {
    ScreenRenderLock lock(*this);
    screenSheet_.reset(LoadPictureSprite(kScreenSheet, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    listSheet_.reset(LoadPictureSprite(kListSheet, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    listLayer_.reset(CreateSprite(0, 0, kScreenWidth, kScreenHeight, kListPriority, ILayer::kTexture));
  } catch (const CExecException&) {
    return 0;
  } catch (const CString&) {
    // A sheet the archive has not: the extras command says that the room could not be made.
    return 0;
  }
  if (!screenSheet_ || !listSheet_ || !listLayer_) return 0;
  listLayer_->SetVisible(false);
  return 1;
}

void CMusicMode::ReleaseParts() {
  {
    ScreenRenderLock lock(*this);
    listLayer_.reset();
    listSheet_.reset();
    screenSheet_.reset();
  }
  IOmakeParts::ReleaseParts();
}

// --- Showing --------------------------------------------------------------------------------------

void CMusicMode::End() {
  ISelect::OnWheel(0);
  FadeOutScreen();
  if (listLayer_) listLayer_->SetVisible(false);
  RequestFrame();
}

void CMusicMode::Begin() {
  // What played before the room (the title's music) gives way to the tracks the player picks.
  if (context_.sound) context_.sound->FadeOutMusic(kMusicChannel, kFadeOutSteps);
  // Without its areas the room runs all the same: cancel leaves it.
  BeginRun(kAreaName, kKnownAreas);
  playing_ = -1;
  DrawWholeScreen();
  Show();
}

void CMusicMode::DrawDecorations() {
  CSpriteLayer* background = FindSpriteLayer(kBackgroundLayer);
  if (!background || !screenSheet_) return;
  ScreenRenderLock lock(*this);
  for (const SheetCut& cut : kDecorations) DrawSheetCut(*background, *screenSheet_, cut, 0, CutBlend::kAlphaBlend);
}

void CMusicMode::DrawWholeScreen() {
  DrawDecorations();
  DrawVolume(musicVolume, ItemState::kNormal);
  for (int32_t id : extras_frame::OtherSectionTabs(extras_mode::kMusicRoom)) DrawItem(id, ItemState::kNormal);
  for (int32_t id : {kReturn, kScrollUp, kScrollDown, kUnlockAll}) DrawItem(id, ItemState::kNormal);
  DrawItem(kScrollThumb, ItemState::kNormal);
  DrawList();
}

// --- The list -------------------------------------------------------------------------------------

bool CMusicMode::IsUnlocked(int32_t track) {
  return track >= 0 && track < kTrackCount && GetFlagByte(UnlockFlag(track)) != 0;
}

void CMusicMode::DrawList() {
  if (!listLayer_) return;
  {
    ScreenRenderLock lock(*this);
    listLayer_->ClearRect(kListArea.left, kListArea.top, kListArea.Width(), kListArea.Height());
  }
  for (int32_t row = 0; row < kVisibleRows; ++row) {
    rowOpen_[static_cast<size_t>(row)] = IsUnlocked(TrackOfRow(row));
    DrawRow(row, ItemState::kNormal);
  }
  hover_.Forget();
}

void CMusicMode::DrawRow(int32_t row, ItemState state) {
  if (!listLayer_ || !listSheet_ || row < 0 || row >= kVisibleRows) return;
  const int32_t track = TrackOfRow(row);
  if (track < 0 || track >= kTrackCount) return;
  const bool open = rowOpen_[static_cast<size_t>(row)];
  // A locked row does not react; an open one rests in its playing or normal look.
  const ItemState shown = !open || state == ItemState::kNormal ? RowState(open, track == playing_) : state;
  ScreenRenderLock lock(*this);
  DrawSheetCut(*listLayer_, *listSheet_, RowCut(row, track), ColumnOf(shown));
}

void CMusicMode::DrawScrollParts() {
  DrawItem(kScrollUp, ItemState::kNormal);
  DrawItem(kScrollDown, ItemState::kNormal);
  DrawItem(kScrollThumb, ItemState::kNormal);
}

void CMusicMode::DrawVolume(float volume, ItemState state) {
  if (!listLayer_ || !screenSheet_) return;
  ScreenRenderLock lock(*this);
  listLayer_->ClearRect(kVolumeArea.left, kVolumeArea.top, kVolumeArea.Width(), kVolumeArea.Height());
  DrawSheetCut(*listLayer_, *screenSheet_, kVolumeTrack, 0);
  if (musicEnable == 0) return;
  DrawSheetCut(*listLayer_, *screenSheet_, VolumeFillCut(volume), 0, CutBlend::kOver);
  DrawSheetCut(*listLayer_, *screenSheet_, KnobCut(volume), ColumnOf(state), CutBlend::kOver);
}

void CMusicMode::DrawItem(int32_t id, ItemState state) {
  if (HitId::IsNone(id) || !listLayer_ || !screenSheet_) return;
  const HitId hit = HitId::Of(id);
  if (hit.group == kRowGroup) {
    DrawRow(static_cast<int32_t>(hit.index), state);
  } else if (id == kVolumeKnob) {
    DrawVolume(musicVolume, state);
  } else if (id == kScrollThumb) {
    // Only the thumb stands in its column: cleared whole, no earlier place of it stays.
    ScreenRenderLock lock(*this);
    const SheetCut thumb = ThumbCut(firstRow_);
    listLayer_->ClearRect(thumb.x, kThumbTop, thumb.width, kThumbTravel + kThumbHeight);
    DrawSheetCut(*listLayer_, *screenSheet_, thumb, ColumnOf(state));
  } else if (const SheetCut* cut = FindSheetCut(kItemCuts, id)) {
    ItemState shown = state;
    if ((id == kScrollUp && firstRow_ == 0) || (id == kScrollDown && firstRow_ == kLastFirstRow)) {
      shown = ItemState::kOff;
    }
    if (hit.group == kModeTabGroup && !IsSectionOpen(id)) shown = ItemState::kOff;
    ScreenRenderLock lock(*this);
    DrawSheetCut(*listLayer_, *screenSheet_, *cut, ColumnOf(shown));
  }
}

void CMusicMode::DrawHelp(int32_t id) {
  if (!listLayer_) return;
  std::string text;
  if (!HitId::IsNone(id)) {
    const HitId hit = HitId::Of(id);
    std::optional<std::string_view> title;
    if (hit.group == kRowGroup && hit.index < static_cast<uint32_t>(kVisibleRows) && rowOpen_[hit.index]) {
      title = TrackTitle(TrackOfRow(static_cast<int32_t>(hit.index)));
    }
    text = HelpText(id, title);
  }
  helpText_ = text;
  ShowHelpLine(text, listLayer_.get(), kHelpBox);
}

// --- Every frame ----------------------------------------------------------------------------------

void CMusicMode::Update() {
  // The volume may change elsewhere (the sound settings over the extras): the slider follows.
  CONFIG_STATE::Read();
  if (musicVolume != shownVolume_ || musicEnable != shownMusicOn_) {
    DrawVolume(musicVolume, ItemState::kNormal);
    shownVolume_ = musicVolume;
    shownMusicOn_ = musicEnable;
    RequestFrame();
  }
  if (TrackPointer()) RequestFrame();
  // A track that came to its end by itself gives its row back.
  if (playing_ != -1 && !(context_.sound && context_.sound->IsChannelPlaying(SoundList::kMusic, kMusicChannel))) {
    StopTrack();
  }
}

// --- Input ----------------------------------------------------------------------------------------

std::optional<int32_t> CMusicMode::ArrowTarget(Arrow arrow, int32_t from) {
  return music_room::ArrowTarget(arrow, from);
}

void CMusicMode::MovePointerOnto(int32_t id) {
  MovePointerToArea(id);
  if (id == kVolumeKnob)
    MovePointerTo({kVolumeTrackSpan.origin + kVolumeTrackSpan.KnobOffset(musicVolume), kKnobPointerY});
}

void CMusicMode::PageBy(int32_t step) {
  const int32_t firstRow = firstRow_ + step;
  if (firstRow >= 0 && firstRow <= kLastFirstRow) Scroll(firstRow);
}

void CMusicMode::OnMouseDrag() {
  const int32_t id = hover_.Current();
  if (id == kVolumeKnob) {
    DragVolume();
  } else if (id == kScrollThumb) {
    DragThumb();
  }
}

void CMusicMode::OnCancel() {
  ISelect::OnWheel(0);
  if (playing_ != -1) {
    StopTrack();
  } else {
    result_ = CScriptValue(kResultToTitle);
    running_ = 0;
    PlayCancelSound(omake_parts::kSoundChannel);
  }
  WaitCancelRelease();
}

void CMusicMode::Decide(int32_t id) {
  const HitId hit = HitId::Of(id);
  switch (hit.group) {
    case kRowGroup: {
      if (hit.index >= static_cast<uint32_t>(kVisibleRows) || !rowOpen_[hit.index]) return;
      const int32_t track = TrackOfRow(static_cast<int32_t>(hit.index));
      Press(id);
      WaitDecideRelease();
      if (track == playing_) {
        StopTrack();
      } else {
        PlayTrack(track);
      }
      return;
    }
    case kScrollGroup:
      if (id == kScrollThumb) {
        DragThumb();
      } else if (id == kScrollUp && firstRow_ > 0) {
        Press(id);
        Scroll(firstRow_ - 1);
      } else if (id == kScrollDown && firstRow_ < kLastFirstRow) {
        Press(id);
        Scroll(firstRow_ + 1);
      }
      return;
    case kVolumeGroup:
      DragVolume();
      return;
    default:
      return;
  }
}

void CMusicMode::Scroll(int32_t firstRow) {
  firstRow_ = std::clamp(firstRow, 0, kLastFirstRow);
  DrawList();
  DrawScrollParts();
  RequestFrame();
}

// --- Tracks ---------------------------------------------------------------------------------------

void CMusicMode::PlayTrack(int32_t track) {
  if (track < 0 || track >= kTrackCount || !context_.sound) return;
  if (playing_ != -1) {
    context_.sound->StopChannel(SoundList::kMusic, kMusicChannel);
    playing_ = -1;
    DrawList();
  }
  try {
    // At the configured music volume, as the music library plays for a script.
    context_.sound->PlayMusic(SoundName(track), kMusicChannel);
  } catch (const CString& missing) {
    Host().ShowScriptError(missing.GetText());
  }
  playing_ = track;
  DrawList();
  RequestFrame();
}

void CMusicMode::StopTrack() {
  if (context_.sound) context_.sound->StopChannel(SoundList::kMusic, kMusicChannel);
  playing_ = -1;
  DrawList();
  RequestFrame();
}

void CMusicMode::UnlockEverything() {
  for (int32_t track = 0; track < kTrackCount; ++track) SetFlagByte(UnlockFlag(track), 1);
  DrawList();
  RequestFrame();
}

// --- Drags ----------------------------------------------------------------------------------------

void CMusicMode::ApplyMusicVolume(float volume) {
  if (context_.sound) {
    sound_config::SetListVolumes(*context_.sound, sound_config::VolumesOf(*this, true, sound_config::kMusic, volume));
  }
}

void CMusicMode::DragVolume() {
  const std::optional<float> volume = DragSlider(
      *this, kVolumeTrackSpan, musicEnable != 0,
      [this](float value) {
        DrawVolume(value, ItemState::kLit);
        ApplyMusicVolume(value);
        RequestFrame();
      },
      DragHold::kDecide);
  if (!volume) return;
  musicVolume = *volume;
  ApplyMusicVolume(*volume);
  // Into the settings at once, as the room may be left for a screen or a script that reads them;
  // the user configuration reaches the disk with the others as the game ends.
  CONFIG_STATE::Write();
  shownVolume_ = *volume;
}

void CMusicMode::DragThumb() {
  DragScrollBar(*this, *this);
  DrawScrollParts();
  RequestFrame();
  hover_.Forget();
}

platform::Rect CMusicMode::ThumbRect() {
  const SheetCut thumb = ThumbCut(firstRow_);
  return {thumb.x, thumb.y, thumb.x + thumb.width, thumb.y + thumb.height};
}

void CMusicMode::JumpTo(int32_t y) {
  firstRow_ = FirstRowAt(y);
  DrawList();
  DrawItem(kScrollThumb, ItemState::kPressed);
  RequestFrame();
}

void CMusicMode::Grab(int32_t y) {
  grabY_ = y;
  grabThumbMiddle_ = ThumbY(firstRow_) + kThumbHeight / 2;
}

void CMusicMode::DragTo(int32_t y) {
  const int32_t along = std::max(0, grabThumbMiddle_ + (y - grabY_));
  const int32_t firstRow = FirstRowAt(along);
  if (firstRow == firstRow_) return;
  firstRow_ = firstRow;
  DrawList();
  DrawItem(kScrollThumb, ItemState::kPressed);
  RequestFrame();
}
