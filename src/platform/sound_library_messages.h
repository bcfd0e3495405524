// The system sound library's own reports. ALSA prints to standard error whatever it cannot find
// while SDL looks for an output (eight lines when the machine has no sound card); the engine
// already copes (SDL's dummy output), so a player's terminal is spared them unless
// VORLENT_DEBUG_AUDIO=1 asks for them.
#pragma once

namespace platform {

// Whether the environment asks for the sound library's reports (VORLENT_DEBUG_AUDIO=1).
bool SoundLibraryMessagesWanted();
// Lets the sound library's reports through (true) or drops them (false), for the whole process.
void ShowSoundLibraryMessages(bool shown);

}  // namespace platform
