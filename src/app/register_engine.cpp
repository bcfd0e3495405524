/*
 * Registers the script, sound, screen and game libraries, then lets four subsystems add their
 * makers to one local set that is handed over whole.
 */
#include "app/register_engine.h"

#include <utility>

#include "game/func_exec.h"
#include "game/register_investigation_screens.h"
#include "game/stand_char_manager.h"
#include "media/emote_stage.h"
#include "media/func_sound.h"
#include "media/screen_sound.h"
#include "meswnd/meswnd_parts.h"
#include "screens/register_screens.h"
#include "script/game_parts.h"
#include "script/ifunc.h"
#include "ui/screen_context.h"

void RegisterEngine() {
  RegisterScriptLibraries();
  RegisterSoundLibraries();
  RegisterScreenSound();
  RegisterGameScreens(MakeScreenContext);
  RegisterGameLibraries();
  GamePartMakers makers;
  AddMessageWindowParts(makers, MakeScreenContext, GameScreenLayerState());
  AddEmoteParts(makers);
  AddStandingCharacterParts(makers, MakeScreenContext);
  AddLetterPart(makers, MakeScreenContext);
  // The set is moved away here, so a new subsystem has to add its makers above this line.
  SetGamePartMakers(std::move(makers));
}
