// Everything the engine makes through a registered maker, registered in one place: the script
// libraries, the screen sound and voice, every screen by its id, and the game parts that are not
// screens, whose makers each subsystem adds to one set. The program calls it once before the
// document is made; the tests that check what the program registers call the same.
#pragma once

void RegisterEngine();
