// The screens' registration with the screen registry, with the maker of the context each screen
// is made with (the running program's).
#pragma once
#include "ui/screen_context.h"

// The system and extras screens.
void RegisterSystemScreens(const ScreenContextMaker& makeContext);
// Every screen of the game: the message window's, the system and extras screens and the
// investigation screens. The program's entry calls it once before the document is made.
void RegisterGameScreens(ScreenContext (*makeContext)());
