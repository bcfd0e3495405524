// The investigation screens by their ids, for the commands that run them, and the letter's maker
// for the game parts.
#pragma once
#include "ui/screen_context.h"

struct GamePartMakers;

void RegisterInvestigationScreens(const ScreenContextMaker& makeContext);
// Gives the game parts' makers the letter's.
void AddLetterPart(GamePartMakers& makers, const ScreenContextMaker& makeContext);
