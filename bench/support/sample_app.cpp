#include "support/sample_app.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "frame/settings.h"
#include "graphics/direct3d_app.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/window_host.h"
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
  if (platform::StartVideo(&error)) {
    CTalvirApp app(makeDocument);
    app.SetDrawing([]() -> IDrawingDevice* { return GetDirect3DApp(); }, [] { DeleteDirect3DApp(); });
    app.LoadSettings();
    UserSettings().SetSceneSkip(false);
    if (app.InitInstance() == 1) {
      run(app);
    } else if (error.empty()) {
      error = "the application did not start";
    }
    app.ExitInstance();
    platform::StopVideo();
  }
  platform::SetMessageBoxResponder(nullptr);
  platform::SetExecutablePathOverride(std::nullopt);
  platform::SetAppDataFolderOverride(std::nullopt);
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return error;
}

}  // namespace bench
