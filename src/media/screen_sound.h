// The screens' decide and cancel sounds, played on the scripts' sound-effect channels.
#pragma once

// Gives the screens their sound (once, from the program's entry).
void RegisterScreenSound();
