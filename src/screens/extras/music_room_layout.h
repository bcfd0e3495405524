// The music room's layout and tracks: which sound each track plays and which flag unlocks it, the
// hit ids of its items, where each stands and which piece of its sheet it shows in each state, the
// scroll thumb's arithmetic, its help lines and the results it hands to the extras command.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/geometry.h"
#include "screens/extras/extras_frame.h"
#include "ui/hit_id.h"
#include "ui/item_state.h"
#include "ui/sheet_cut.h"

namespace music_room {

constexpr const char* kAreaName = "soundmode.area";
// The screen's buttons and decorations, and the list's rows, come from two sheets.
constexpr const char* kScreenSheet = "music_p.akb";
constexpr const char* kListSheet = "musiclist_p.akb";

// Tracks are numbered 0-23. The game sets a track's flag when it first plays it, so the room only
// offers what the player has already heard.
constexpr int32_t kTrackCount = 24;
constexpr int32_t kFirstUnlockFlag = 3051;
constexpr int32_t UnlockFlag(int32_t track) { return kFirstUnlockFlag + track; }
// The sound the track plays: "quor_01.wav" for track 0, counting from 1 as the files are named.
std::string SoundName(int32_t track);

// The list shows eight tracks at a time; its first row scrolls from track 0 down to the first row
// that still fills all eight rows.
constexpr int32_t kVisibleRows = 8;
constexpr int32_t kLastFirstRow = kTrackCount - kVisibleRows;

// Hit-id groups of "soundmode.area".
enum Group : uint32_t {
  kRowGroup = 0,     // list rows 0-7
  kScrollGroup = 1,  // 0 up, 1 down, 2 the thumb
  kVolumeGroup = 2,
  kReturnGroup = extras_frame::kReturnGroup,
  kUnlockGroup = extras_frame::kUnlockGroup,
  kModeTabGroup = extras_frame::kSectionTabGroup,
};
// What "soundmode.area" may hold; the section tabs lead to the three sections of the extras.
constexpr HitAreaGroup kKnownAreas[] = {{kRowGroup, kVisibleRows}, {kScrollGroup, 3},
                                        {kVolumeGroup, 1},         {kReturnGroup, 1},
                                        {kUnlockGroup, 1},         {kModeTabGroup, extras_frame::kSections}};
constexpr int32_t Row(int32_t row) { return HitId{kRowGroup, static_cast<uint32_t>(row)}.Value(); }
constexpr int32_t kScrollUp = HitId{kScrollGroup, 0}.Value();
constexpr int32_t kScrollDown = HitId{kScrollGroup, 1}.Value();
constexpr int32_t kScrollThumb = HitId{kScrollGroup, 2}.Value();
constexpr int32_t kVolumeKnob = HitId{kVolumeGroup, 0}.Value();
constexpr int32_t kReturn = HitId{kReturnGroup, 0}.Value();
constexpr int32_t kUnlockAll = HitId{kUnlockGroup, 0}.Value();
constexpr int32_t kCGGalleryTab = extras_frame::SectionTab(extras_mode::kCGGallery);
constexpr int32_t kSceneReplayTab = extras_frame::SectionTab(extras_mode::kSceneReplay);

// List row r on the list layer, showing a track's image from the list sheet. The sheet holds two
// tracks side by side per band of four states, so a track's states run down its own column.
constexpr int32_t kRowX = 291;
constexpr int32_t kRowY = 114;
constexpr int32_t kRowWidth = 768;
constexpr int32_t kRowHeight = 64;
constexpr SheetCut RowCut(int32_t row, int32_t track) {
  return {Row(row),
          kRowX,
          kRowY + kRowHeight * row,
          kRowWidth,
          kRowHeight,
          (track % 2) * kRowWidth,
          4 * (track / 2) * kRowHeight,
          0,
          kRowHeight};
}
// The look a row rests in: a locked track shows its off look, the playing one its pressed look.
// Only an unlocked track's row reacts to the pointer.
constexpr ItemState RowState(bool unlocked, bool playing) {
  if (!unlocked) return ItemState::kOff;
  return playing ? ItemState::kPressed : ItemState::kNormal;
}
// The area the list is cleared over before its rows are drawn again.
constexpr platform::Rect kListArea = {kRowX, kRowY, kRowX + kRowWidth, kRowY + kRowHeight* kVisibleRows};

// The scroll thumb runs down a 446-pixel track below the up button, one even step per first row.
constexpr int32_t kThumbTop = 120;
constexpr int32_t kThumbTravel = 446;
constexpr int32_t kThumbHeight = 63;
constexpr int32_t ThumbY(int32_t firstRow) { return kThumbTop + firstRow * kThumbTravel / kLastFirstRow; }
constexpr SheetCut ThumbCut(int32_t firstRow) {
  return {kScrollThumb, 1063, ThumbY(firstRow), 49, kThumbHeight, 630, 0, 0, kThumbHeight};
}
// The first row a drag leaves the thumb at, rounded to the nearest, 0-16. The position is taken at
// the thumb's middle, so a click on the track puts the thumb's middle under the pointer.
int32_t FirstRowAt(int32_t y);

// The buttons on the screen sheet, each state a step down. The scroll buttons show their
// unavailable look at their end of the list; the tabs while their section is closed.
constexpr SheetCut kOwnItemCuts[] = {
    {kScrollUp, 1063, 76, 49, 44, 679, 0, 0, 44},
    {kScrollDown, 1063, 629, 49, 44, 728, 0, 0, 44},
    {kReturn, 1191, 651, 78, 57, 820, 60, 0, 57},
    {kUnlockAll, 1203, 9, 71, 64, 1047, 0, 0, 64},
};
// Then the other sections' tabs.
inline constexpr auto kItemCutTable = extras_frame::WithOtherSectionTabs(extras_mode::kMusicRoom, kOwnItemCuts);
inline constexpr const auto& kItemCuts = kItemCutTable.cuts;

// The decorations blended into the background once, when the screen is drawn: the scroll track,
// the volume track, the panel where the music room's own tab would stand, and the help bar.
constexpr SheetCut kDecorations[] = {
    {0, 1074, 116, 28, 516, 1118, 0, 0, 0},
    {0, 736, 642, 270, 30, 777, 0, 0, 0},
    {0, 38, 479, 210, 164, 420, 328, 0, 0},
    {0, 664, 690, 513, 30, 0, 656, 0, 0},
};

// The volume slider, drawn on the list layer: its knob's area is cleared, then the track, and
// while music is on the filled part and the knob. The knob stands k pixels right of its left end
// for a volume v of 0-1, k of 0-183; the filled part reaches from the track's left end to the
// knob's middle.
constexpr platform::Rect kVolumeArea = {796, 637, 796 + 226, 637 + 40};
constexpr SheetCut kVolumeTrack = {kVolumeKnob, 736, 642, 270, 30, 777, 0, 0, 0};
constexpr int32_t kKnobTravel = 183;
int32_t KnobOffset(float volume);
SheetCut VolumeFillCut(float volume);
// Shows its unavailable look while music is off.
SheetCut KnobCut(float volume);

// The help line's box on the list layer, cleared before each line.
constexpr platform::Rect kHelpBox = {782, 700, 1166, 716};
// The help line of an item (UTF-8; "" for none). A row's line names its track's title once the
// track is unlocked and hides it until then: rowTitle is the title, or none for a locked track.
std::string HelpText(int32_t id, std::optional<std::string_view> rowTitle = std::nullopt);

// What the room tells the extras command: back to the title, or on to another section.
constexpr int32_t kResultToTitle = extras_frame::kResultToTitle;
// Unlock-all asks the extras' question box its question 2.
constexpr int32_t kUnlockQuestion = 2;
constexpr int32_t kResultToCGGallery = extras_frame::kResultToSection + extras_mode::kCGGallery;
constexpr int32_t kResultToSceneReplay = extras_frame::kResultToSection + extras_mode::kSceneReplay;

}  // namespace music_room
