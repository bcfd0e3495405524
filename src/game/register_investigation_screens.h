// The investigation screens by their ids, for the commands that run them, and the letter's maker
// for the game parts.
#pragma once
#include "ui/screen_context.h"

void RegisterInvestigationScreens(const ScreenContextMaker& makeContext);
