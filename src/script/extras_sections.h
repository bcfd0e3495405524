// The extras sections, one row each in the order of their modes: what the extras command opens
// for a mode (its screen, background and entry sound, what it says when the screen cannot be
// made), what opens it, whether it stands on the sections' tab row, and its item on the title's
// extras menu. The extras command, the extras screens' frame and the title read this table, so a
// new section is a row here (and its mode, its screen id and its screen's registration).
#pragma once
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "script/extras_mode.h"
#include "script/screen_id.h"

namespace extras_sections {

// Where the section's item stands on the title's extras menu and where the item sheet holds it.
struct TitleItem {
  int32_t screenX;
  int32_t width;
  int32_t sheetX;
};

struct Section {
  extras_mode::Mode mode;
  const char* command;  // the scripts' name of its extras command (the library catalog's)
  ScreenId screen;
  const char* background;
  const char* sound;           // played as the screen opens; null for none
  const char* failureMessage;  // shown when it cannot be made; null: the screen says why
  int32_t openFlag;            // the byte flag that opens it on the title and on the tab row; 0: always open
  const char* tabHelp;         // its tab's help line on the other sections' screens; null: not on the tab row
  bool recordsRunning;         // entering it records it as the running section (extras_mode::SetCurrent)
  TitleItem titleItem;
};

inline constexpr Section kSections[] = {
    {.mode = extras_mode::kCGGallery,
     .command = "GAME_EXTRAS_GALLERY",
     .screen = ScreenId::kCGGallery,
     .background = "cgmode_bg.akb",
     .sound = "quor_21.wav",
     .failureMessage = nullptr,
     .openFlag = 3002,
     .tabHelp = "CGモードに移動します",
     .recordsRunning = true,
     .titleItem = {189, 110, 0}},
    {.mode = extras_mode::kSceneReplay,
     .command = "GAME_EXTRAS_SCENE_REPLAY",
     .screen = ScreenId::kSceneReplay,
     .background = "scenemode_bg.akb",
     .sound = "quor_21.wav",
     .failureMessage = "シーンモードの作成に失敗しました",
     .openFlag = 3003,
     .tabHelp = "シーンモードに移動します",
     .recordsRunning = false,
     .titleItem = {331, 160, 110}},
    {.mode = extras_mode::kMusicRoom,
     .command = "GAME_EXTRAS_MUSIC_ROOM",
     .screen = ScreenId::kMusicRoom,
     .background = "music_bg.akb",
     .sound = nullptr,
     .failureMessage = "音楽モードの作成に失敗しました",
     .openFlag = 3004,
     .tabHelp = "音楽鑑賞モードに移動します",
     .recordsRunning = true,
     .titleItem = {523, 163, 270}},
    {.mode = extras_mode::kHeroineViewer,
     .command = "GAME_EXTRAS_HEROINE_VIEWER",
     .screen = ScreenId::kHeroineViewer,
     .background = "bg004.akb",
     .sound = "quor_07.wav",
     .failureMessage = "ヴェイルビューワーの作成に失敗しました",
     .openFlag = 3005,
     .tabHelp = nullptr,
     .recordsRunning = false,
     .titleItem = {718, 166, 433}},
};
constexpr int32_t kCount = static_cast<int32_t>(std::size(kSections));

// The sections on the tab row: the first rows, up to the first without a tab.
constexpr int32_t CountTabSections() {
  int32_t count = 0;
  while (count < kCount && kSections[count].tabHelp) ++count;
  return count;
}
constexpr int32_t kTabCount = CountTabSections();

// The row of a mode; null for a mode that is none of the sections.
constexpr const Section* Find(int64_t mode) { return mode >= 0 && mode < kCount ? &kSections[mode] : nullptr; }

constexpr bool RowsFollowTheirModes() {
  for (int32_t mode = 0; mode < kCount; ++mode) {
    const Section& section = kSections[mode];
    if (section.mode != mode || !IsExtrasScreen(section.screen)) return false;
    if ((mode < kTabCount) != (section.tabHelp != nullptr)) return false;  // the tab row's sections come first
  }
  return true;
}
static_assert(RowsFollowTheirModes(), "one row per mode in the modes' order, extras screens, the tab row's first");

}  // namespace extras_sections
