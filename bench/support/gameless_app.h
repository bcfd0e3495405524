// The real application object for benchmarks of its own loops: started with its window and pump
// in a temporary folder that holds no game (the missing game's error box is answered at once),
// with a document the benchmark makes; everything it set up is undone and removed afterwards.
#pragma once
#include <functional>
#include <string>

#include "frame/talvir_app.h"

namespace bench {

// Without DISPLAY (and no SDL_VIDEODRIVER chosen) SDL's dummy video driver.
void UseDummyVideoWithoutDisplay();

// Runs `run` with the started application; scene skip is set as given before the start. Returns
// what kept the application from starting, empty when `run` ran.
// Starts the video, makes the application with the document, lets `prepare` set it up before its
// settings are read back into the user settings, runs `run` when it started, and takes everything
// down again: the application, the video, the folder overrides and the message-box responder, and
// the folder `root`. `error` keeps what went wrong first (a failed start, or what the responder
// put there).
void RunTemporaryApp(const std::string& root, const CTalvirApp::DocumentFactory& makeDocument, bool sceneSkip,
                     const std::function<void(CTalvirApp&)>& prepare, const std::function<void(CTalvirApp&)>& run,
                     std::string& error);

std::string WithGamelessApp(const CTalvirApp::DocumentFactory& makeDocument, bool sceneSkip,
                            const std::function<void(CTalvirApp&)>& run);

}  // namespace bench
