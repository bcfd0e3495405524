// The screens' decide and cancel sounds, played on the scripts' sound-effect channels, their
// music, played on the music library's channels, and the channels of the scripts' sound
// libraries as the sound settings set them.
#pragma once

class IScreenSound;

// Gives the screens their sound (once, from the program's entry).
void RegisterScreenSound();
// The sound RegisterScreenSound gives.
IScreenSound& EngineScreenSound();
