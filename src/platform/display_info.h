// Facts about the desktop the program runs on.
#pragma once
#include <string>

namespace platform {

// Bits per pixel of the desktop's mode (32 without a display).
int GetDesktopBitsPerPixel();
// Opens a document or web address with the desktop's default program.
bool OpenWithDesktop(const std::string& utf8PathOrUrl);
// The screen saver and display sleep, off while the game runs.
void DisableScreenSaver();
void EnableScreenSaver();

}  // namespace platform
