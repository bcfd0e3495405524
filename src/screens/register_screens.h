// Registers the system screens this folder builds with the screen registry; the program's entry
// calls it once at start-up.
#pragma once

void RegisterSystemScreens();
