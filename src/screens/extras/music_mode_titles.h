// The titles of the music room's 24 tracks, as its help line names an unlocked track and the
// sample's list sheet labels its rows. Plain data with no other dependency, so that the sheet's
// test reads the same table the screen shows.
#pragma once
#include <cstdint>
#include <iterator>
#include <optional>
#include <string_view>

namespace music_room {

inline constexpr std::string_view kTrackTitles[] = {
    "霧の朝",   "遠い灯",   "石畳の街", "午後の書斎", "風見鶏",     "静かな誓い", "月影の庭", "追跡",
    "古い手紙", "雨上がり", "硝子の鐘", "夜の回廊",   "揺れる天秤", "隠された鍵", "真相",     "黄昏の丘",
    "囁き",     "祭りの宵", "凍える湖", "約束の歌",   "追憶",       "小さな休息", "夜明け前", "終章",
};

// The title of a track, or none for a number outside 0-23 (a track read from a flag or a script
// is checked here rather than indexing past the table).
constexpr std::optional<std::string_view> TrackTitle(int32_t track) {
  if (track < 0 || track >= static_cast<int32_t>(std::size(kTrackTitles))) return std::nullopt;
  return kTrackTitles[track];
}

}  // namespace music_room
