/*
 * Picks the right-click action from the player's setting and runs it on the settings, the game
 * parts or the screen. Hiding and the two switches return at once, while the menu cases break out
 * to the shared ShowAfterMenu call.
 */
#include "ui/right_click_rule.h"

#include "script/game_parts.h"
#include "script/script_flags.h"
#include "ui/screen_context.h"

namespace {

enum RightClickAction : int32_t {
  kHide = 0,
  kSwitchAutoRead = 1,
  kTopMenu = 2,
  kSwitchReadSkip = 3,
  kLoadOrTopMenu = 4,
  kSaveOrTopMenu = 5,
};

// The size check comes first, so a missing or short value store counts as no save.
bool SaveExists(const ScreenContext& context) {
  const CScriptFlags* flags = context.flags;
  return flags && flags->values.size() > CScriptFlags::kValueSaveExists &&
         flags->values[CScriptFlags::kValueSaveExists].integer == 1;
}

}  // namespace

// Settings must be set in the context, as they are read without a check; game parts may be null,
// and then no menu opens but the screen is still shown again.
bool RunRightClickRule(const ScreenContext& context, IRightClickScreen& screen) {
  const CSettings& settings = *context.settings;
  CGameParts* gameParts = context.gameParts;
  switch (settings.GetSystemSetting()) {
    case kHide:
      screen.HideByRightClick();
      return true;
    case kSwitchAutoRead: {
      // Inverts the stored setting and passes the new value on, so the screen shows what was just
      // set.
      const bool on = !settings.IsAutoRead();
      settings.SetAutoRead(on);
      screen.AutoReadSwitched(on);
      return true;
    }
    case kSwitchReadSkip: {
      const bool on = !settings.IsOneMes();
      settings.SetOneMes(on);
      screen.ReadSkipSwitched(on);
      return true;
    }
    case kTopMenu:
      if (gameParts) gameParts->OpenTopMenu();
      break;
    case kLoadOrTopMenu:
      if (gameParts) {
        if (SaveExists(context)) {
          gameParts->OpenLoad();
        } else {
          gameParts->OpenTopMenu();
        }
      }
      break;
    case kSaveOrTopMenu:
      if (gameParts) {
        if ((gameParts->GetGameStatus() & CGameParts::kCaptureAllowed) != 0) {
          gameParts->OpenSave();
        } else {
          gameParts->OpenTopMenu();
        }
      }
      break;
    default:
      // Leaves before ShowAfterMenu, so an unknown setting touches nothing.
      return false;
  }
  screen.ShowAfterMenu();
  return true;
}
