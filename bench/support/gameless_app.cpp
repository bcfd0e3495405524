#include "support/gameless_app.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "frame/app_services.h"
#include "frame/settings.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/window_host.h"

namespace bench {

void UseDummyVideoWithoutDisplay() {
  if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "dummy", 1);
}

std::string WithGamelessApp(const CTalvirApp::DocumentFactory& makeDocument, bool sceneSkip,
                            const std::function<void(CTalvirApp&)>& run) {
  UseDummyVideoWithoutDisplay();
  char folder[] = "/tmp/vorlent-bench-XXXXXX";
  if (!mkdtemp(folder)) return "no temporary folder";
  const std::string root = folder;
  platform::SetAppDataFolderOverride(root + "/appdata");
  platform::SetExecutablePathOverride(root + "/game/vorlent");
  platform::SetMessageBoxResponder([](const std::string&, const std::string&, uint32_t) { return 1; });
  std::string error;
  if (platform::StartVideo(&error)) {
    CTalvirApp app(makeDocument);
    app.LoadSettings();  // the folder has no game: its error box is answered at once
    UserSettings().SetSceneSkip(sceneSkip);
    if (app.InitInstance() == 1) {
      run(app);
    } else {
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
