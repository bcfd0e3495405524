// The ends of scene skip. Stopping only turns it off: the setting, the skip latch and the skip
// indicator; a skip never outlives the game it skipped through, so the title, the extras, a
// replayed scene's end, a return to the title and the player's loads stop it (and the program's
// start and end turn the setting off). Ending at an unread message restarts the game from a
// temporary save taken there, so that the story goes on from the last save point with everything
// the skipped scenes set, as if the player had saved and loaded: the message window, the choice
// menu and the game command library end it so when they meet an unread message.
#pragma once
#include <cstdint>

struct ScreenContext;

namespace scene_skip {

// The save slot of the restart.
inline constexpr uint32_t kRestartSlot = 121;

// The scene-skip setting off, the skip latch off, the skip indicator hidden and deleted.
void Stop(const ScreenContext& context);

// Only while the scene-skip setting is on: stops scene skip, merges the shared flags into flag file 0,
// puts the game state into the restart slot and reads it back (slot_reload.h), blanks the screen
// and throws kRestoreScriptStack, so that the document rebuilds the script stack from the save
// data just read. When the slot cannot be written or read back (told through the script-error
// path) it returns with scene skip stopped and the game as it was: the caller goes on where it is.
void EndAtUnreadMessage(const ScreenContext& context);

}  // namespace scene_skip
