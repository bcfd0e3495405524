// The real application object on the sample game, for benchmarks of what the game does in its own
// loop: started with its window and drawing device in a game of its own (the sample game's
// archives and a start script of the benchmark's, support/sample_game.h), with a document the
// benchmark makes; everything it set up is undone and removed afterwards.
#pragma once
#include <functional>
#include <string>

#include "frame/talvir_app.h"

namespace bench {

// Runs `run` with the started application. Returns what kept the application from starting or
// the first message the game showed the player, empty when `run` ran without one.
std::string WithSampleApp(const std::string& startScript, const CTalvirApp::DocumentFactory& makeDocument,
                          const std::function<void(CTalvirApp&)>& run);

}  // namespace bench
