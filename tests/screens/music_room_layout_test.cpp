// The music room's tracks and list layout as data: sound names and unlock flags, the list rows'
// images, the scroll thumb's places both ways, and the help lines.
#include "screens/extras/music_room_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace music_room;

TEST(MusicRoomLayout, FirstAndLastTracksPlayTheirSoundAndReadTheirFlag) {
  struct Case {
    int32_t track;
    const char* sound;
    int32_t flag;
  };
  // Tracks count from 0 but sound names from 1, padded to two digits: track 9 is quor_10 with flag
  // 3051 + 9 = 3060.
  for (const Case& c :
       {Case{0, "quor_01.wav", 3051}, Case{9, "quor_10.wav", 3060}, Case{kTrackCount - 1, "quor_24.wav", 3074}}) {
    SCOPED_TRACE(c.track);
    EXPECT_EQ(SoundName(c.track), c.sound);
    EXPECT_EQ(UnlockFlag(c.track), c.flag);
  }
  // Twenty-four tracks less the eight rows on screen.
  EXPECT_EQ(kLastFirstRow, 16);
}

TEST(MusicRoomLayout, RowShowsItsTrackInItsStateFromTheListSheet) {
  struct Case {
    int32_t row, track;
    ItemState state;
    int32_t x, y, sheetX, sheetY;
  };
  // The screen place comes from the row and the sheet place from the track. Track 5 is odd, so it
  // is in the right column at x 768; 5 / 2 = 2 pairs above it take 8 images, and the off state
  // adds 3, so y is 11 * 64 = 704.
  for (const Case& c : {
           Case{0, 0, ItemState::kNormal, 291, 114, 0, 0},
           Case{1, 1, ItemState::kNormal, 291, 178, 768, 0},
           Case{7, 2, ItemState::kLit, 291, 562, 0, (1 + 4) * 64},
           Case{3, 5, ItemState::kOff, 291, 306, 768, (3 + 8) * 64},
           Case{7, 23, ItemState::kPressed, 291, 562, 768, (2 + 44) * 64},
       }) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " track " << c.track << " state " << ColumnOf(c.state));
    const SheetCut cut = RowCut(c.row, c.track);
    // The id names the row on the screen, not the track, so it stays the same while the list
    // scrolls.
    EXPECT_EQ(cut.item, HitId({kRowGroup, static_cast<uint32_t>(c.row)}).Value());
    EXPECT_EQ(cut.x, c.x);
    EXPECT_EQ(cut.y, c.y);
    EXPECT_EQ(cut.width, 768);
    EXPECT_EQ(cut.height, 64);
    EXPECT_EQ(cut.sheetX + ColumnOf(c.state) * cut.stepX, c.sheetX);
    EXPECT_EQ(cut.sheetY + ColumnOf(c.state) * cut.stepY, c.sheetY);
  }
}

// The arguments are unlocked, then playing. The lock wins: a locked track shows as off even if it
// is said to be playing.
TEST(MusicRoomLayout, RowRestsLockedPlayingOrNormal) {
  EXPECT_EQ(RowState(false, false), ItemState::kOff);
  EXPECT_EQ(RowState(false, true), ItemState::kOff);
  EXPECT_EQ(RowState(true, true), ItemState::kPressed);
  EXPECT_EQ(RowState(true, false), ItemState::kNormal);
}

TEST(MusicRoomLayout, ThumbStandsAtTopMiddleAndBottomOfItsTrack) {
  struct Case {
    int32_t firstRow, y;
  };
  // The thumb travels 446 pixels over 16 steps, so row 8 stands at 120 + 223 = 343 and row 16 at
  // 566.
  for (const Case& c : {Case{0, 120}, Case{8, 343}, Case{16, 566}}) {
    SCOPED_TRACE(c.firstRow);
    EXPECT_EQ(ThumbY(c.firstRow), c.y);
    EXPECT_EQ(ThumbCut(c.firstRow).y, c.y);
  }
  // At the bottom the thumb just meets the down button.
  EXPECT_EQ(ThumbY(kLastFirstRow) + kThumbHeight, FindSheetCut(kItemCuts, kScrollDown)->y);
}

TEST(MusicRoomLayout, DragPositionGivesTheRowWhoseThumbIsUnderIt) {
  // Going from row to thumb and back must give the same row for all 17 places; otherwise rounding
  // would make the list jump when the thumb is merely pressed.
  for (int32_t row = 0; row <= kLastFirstRow; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(FirstRowAt(ThumbY(row) + kThumbHeight / 2), row);
  }
  // Past either end of the track the list stays at its end.
  EXPECT_EQ(FirstRowAt(0), 0);
  EXPECT_EQ(FirstRowAt(-50), 0);
  EXPECT_EQ(FirstRowAt(719), kLastFirstRow);
}

TEST(MusicRoomLayout, VolumeKnobAndFillFollowTheVolume) {
  struct Case {
    float volume;
    int32_t offset;
  };
  // Half of 183 is 91.5 and rounds up to 92. The fill reaches 81 pixels further than the offset,
  // so it is 81 wide at volume 0 and 264 at full.
  for (const Case& c : {Case{0.0f, 0}, Case{0.5f, 92}, Case{1.0f, 183}}) {
    SCOPED_TRACE(c.volume);
    EXPECT_EQ(KnobOffset(c.volume), c.offset);
    EXPECT_EQ(KnobCut(c.volume).x, 796 + c.offset);
    EXPECT_EQ(VolumeFillCut(c.volume).width, c.offset + 81);
    EXPECT_EQ(VolumeFillCut(c.volume).sheetY, 30);
  }
}

TEST(MusicRoomLayout, HelpLinesOfRowsAndItems) {
  struct Case {
    int32_t id;
    std::optional<std::string_view> title;
    std::string text;
  };
  // The caller passes the title, and a row without one shows question marks in its place. The
  // thumb and no item at all give an empty line.
  for (const Case& c : {
           Case{Row(0), std::nullopt, "「？？？」を再生します"},
           Case{Row(7), "夜明けの歌", "「夜明けの歌」を再生します"},
           Case{kScrollUp, std::nullopt, "BGMリストを上へ１個分スクロールします"},
           Case{kScrollDown, std::nullopt, "BGMリストを下へ１個分スクロールします"},
           Case{kScrollThumb, std::nullopt, ""},
           Case{kVolumeKnob, std::nullopt, "BGMの音量を調整します"},
           Case{kReturn, std::nullopt, "タイトル画面に戻ります"},
           Case{kUnlockAll, std::nullopt, "未視聴のBGMも全て解放状態にします"},
           Case{kCGGalleryTab, std::nullopt, "CGモードに移動します"},
           Case{kSceneReplayTab, std::nullopt, "シーンモードに移動します"},
           Case{HitId::kNone, std::nullopt, ""},
       }) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(HelpText(c.id, c.title), c.text);
  }
}

TEST(MusicRoomLayout, HandOverResultsLeadToTheTabsSections) {
  EXPECT_EQ(kResultToTitle, -1);
  EXPECT_EQ(kResultToCGGallery, 256);
  EXPECT_EQ(kResultToSceneReplay, 257);
  // The result is the section base plus the tab's index, so renumbering the tab ids would send the
  // player to another section.
  EXPECT_EQ(extras_frame::kResultToSection + static_cast<int32_t>(HitId::Of(kSceneReplayTab).index), kResultToSceneReplay);
}

}  // namespace
