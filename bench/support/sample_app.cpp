#include "support/sample_app.h"

#include <stdlib.h>

#include "graphics/direct3d_app.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "support/gameless_app.h"
#include "support/sample_game.h"

namespace bench {

std::string WithSampleApp(const std::string& startScript, const CTalvirApp::DocumentFactory& makeDocument,
                          const std::function<void(CTalvirApp&)>& run) {
  UseDummyVideoWithoutDisplay();
  const ScriptedGame game(startScript, true);
  if (!game.error().empty()) return game.error();
  char folder[] = "/tmp/vorlent-bench-data-XXXXXX";
  if (!mkdtemp(folder)) return "no temporary folder";
  const std::string root = folder;
  platform::SetAppDataFolderOverride(root);
  platform::SetExecutablePathOverride(game.program());
  // A message box the game shows (a missing picture, say) is answered at once and ends up as the
  // run's error: the figures of a run that failed mean nothing.
  std::string error;
  platform::SetMessageBoxResponder([&error](const std::string& text, const std::string&, uint32_t) {
    if (error.empty()) error = text;
    return 1;
  });
  RunTemporaryApp(
      root, makeDocument, false,
      [](CTalvirApp& app) {
        app.SetDrawing([]() -> IDrawingDevice* { return GetDirect3DApp(); }, [] { DeleteDirect3DApp(); });
      },
      run, error);
  return error;
}

}  // namespace bench
