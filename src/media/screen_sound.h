// The screens' decide and cancel sounds, played on the scripts' sound-effect channels, and their
// music, played on the music library's channels.
#pragma once

// Gives the screens their sound (once, from the program's entry).
void RegisterScreenSound();
