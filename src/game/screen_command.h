// How a game command runs a screen: the screen is made, its parts are created, it runs, and its
// result is what the command pushes for the script; the screen is destroyed as the command ends.
// A screen that could not be made, or whose parts could not be made (it has told the player
// why), is not run: the script finds -1.
#pragma once
#include <memory>

#include "script/script_value.h"

template <class Screen, class Create, class Run>
CScriptValue RunCommandScreen(std::unique_ptr<Screen> screen, Create&& create, Run&& run) {
  if (!screen || !create(*screen)) return CScriptValue(-1);
  return run(*screen);
}
