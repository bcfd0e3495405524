// How a game command runs a screen: the screen is made, its parts are created, it runs, and its
// result is what the command pushes for the script; the screen is destroyed as the command ends.
// A screen no subsystem built is reported by name; a screen whose parts could not be made has
// told the player why and is not run. The script finds -1 in both cases.
#pragma once
#include <memory>

#include "script/script_value.h"
#include "script/unbuilt_screens.h"

template <class Screen, class Create, class Run>
CScriptValue RunCommandScreen(std::unique_ptr<Screen> screen, const char* unbuiltName, Create&& create, Run&& run) {
  if (!screen) {
    ReportUnbuiltScreen(unbuiltName);
    return CScriptValue(-1);
  }
  if (!create(*screen)) return CScriptValue(-1);
  return run(*screen);
}
