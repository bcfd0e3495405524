/*
 * Starts an application for the length of one callback and then clears the process-wide state
 * again. WithGamelessApp sets the overrides and the responder and hands over to RunTemporaryApp,
 * which undoes them whether or not the video or the application started. A single error string
 * goes through both, and it is still empty at the end when the callback ran and nothing was
 * reported.
 */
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

void RunTemporaryApp(const std::string& root, const CTalvirApp::DocumentFactory& makeDocument, bool sceneSkip,
                     const std::function<void(CTalvirApp&)>& prepare, const std::function<void(CTalvirApp&)>& run,
                     std::string& error) {
  if (platform::StartVideo(&error)) {
    CTalvirApp app(makeDocument);
    if (prepare) prepare(app);
    app.LoadSettings();
    UserSettings().SetSceneSkip(sceneSkip);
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
  // The error_code form keeps a failed removal from throwing, and the result for the caller stays
  // as it was.
  std::filesystem::remove_all(root, ignored);
}

std::string WithGamelessApp(const CTalvirApp::DocumentFactory& makeDocument, bool sceneSkip,
                            const std::function<void(CTalvirApp&)>& run) {
  UseDummyVideoWithoutDisplay();
  // mkdtemp writes the name it chose over the X's, so this has to be a writable array.
  char folder[] = "/tmp/vorlent-bench-XXXXXX";
  if (!mkdtemp(folder)) return "no temporary folder";
  const std::string root = folder;
  platform::SetAppDataFolderOverride(root + "/appdata");
  platform::SetExecutablePathOverride(root + "/game/vorlent");
  platform::SetMessageBoxResponder([](const std::string&, const std::string&, uint32_t) { return 1; });
  std::string error;
  // The folder has no game: the error box LoadSettings shows is answered at once.
  RunTemporaryApp(root, makeDocument, sceneSkip, nullptr, run, error);
  return error;
}

}  // namespace bench
