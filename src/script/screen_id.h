// The screens of the game by id (script/screen_registry.h makes them).
#pragma once

enum class ScreenId {
  kMessageWindow,
  kChoiceMenu,
  kBacklog,
  kConfiguration,
  kSoundConfiguration,
  kNotebook,
  kSave,
  kLoad,
  kStaffRoll,        // made afresh for each roll
  kTutorial,         // made afresh each time it is shown
  kTitle,            // made afresh for each run of the title
  kConfirmDialog,    // made afresh for each question
  kConfirmDialogEx,  // the extras' and investigation screens' box, made afresh for each question
  // The investigation screens, each made afresh by its command.
  kActSelect,
  kAreaSelect,
  kExSelect,
  kItemSelect,
  kMapSelect,
  // The extras screens, each made afresh by the extras command (script/extras_sections.h names
  // each section's). They come last: every id from the first of them on is an extras screen.
  kCGGallery,
  kSceneReplay,
  kMusicRoom,
  kHeroineViewer,
  kLastScreen = kHeroineViewer,
};

constexpr ScreenId kFirstExtrasScreen = ScreenId::kCGGallery;
// An extras screen is made as an IExtrasScreen (ScreenInterface).
constexpr bool IsExtrasScreen(ScreenId id) { return id >= kFirstExtrasScreen && id <= ScreenId::kLastScreen; }
