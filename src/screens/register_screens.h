// The system and extras screens' registration with the screen registry; the program's entry
// calls it once before the document is made.
#pragma once

void RegisterSystemScreens();
