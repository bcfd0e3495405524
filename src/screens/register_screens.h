// The system and extras screens' registration with the screen registry; the program's entry
// calls it once before the document is made, with the maker of the context each screen is made
// with (the running program's).
#pragma once
#include "ui/screen_context.h"

void RegisterSystemScreens(const ScreenContextMaker& makeContext);
