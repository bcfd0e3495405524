// The program's entry: open the display, then run the application object through its settings,
// start-up, main loop and shut-down. A start that fails ends with exit status 1 and, where the
// engine's own message does not say it plainly, a line on standard error that does.
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_document.h"
#include "app/register_engine.h"
#include "frame/program_arguments.h"
#include "frame/talvir_app.h"
#include "frame/view.h"
#include "graphics/direct3d_app.h"
#include "media/background_voice.h"
#include "media/direct_sound.h"
#include "media/func_sound.h"
#include "media/movie_player.h"
#include "media/wave_manager.h"
#include "platform/exit_guard.h"
#include "platform/folders.h"
#include "platform/window_host.h"
#include "script/document.h"
#include "script/screen_registry.h"

namespace {

// A screen id without a maker is a fault of the program's build: it is told on standard error
// before the game starts rather than when a player first opens that screen. True when every id
// has its maker.
bool ReportScreensWithoutMaker() {
  const std::vector<ScreenId> missing = ScreensWithoutMaker();
  if (missing.empty()) return true;
  std::string ids;
  for (ScreenId id : missing) ids += (ids.empty() ? "" : ", ") + std::to_string(static_cast<int>(id));
  std::fprintf(stderr,
               "vorlent: cannot start: no screen maker is registered for ScreenId %s (script/screen_registry.h)\n",
               ids.c_str());
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  platform::EnableExitGuard();
  const ProgramArguments arguments = ReadProgramArguments(std::vector<std::string>(argv + 1, argv + argc));
  if (!arguments.error.empty()) {
    std::fprintf(stderr, "vorlent: %s\n", arguments.error.c_str());
    return 2;
  }
  std::string error;
  if (!platform::StartVideo(&error)) {
    std::fprintf(stderr, "vorlent: cannot open the game's window: %s\n", error.c_str());
    return 1;
  }
  RegisterEngine();
  if (!ReportScreensWithoutMaker()) {
    platform::StopVideo();
    return 1;
  }
  DocumentParts parts;
  // The primary format: 16-bit stereo at 44,100 Hz, as the music channels play.
  parts.startSound = [] {
    CTalvirView* view = FindView();
    InitDirectSound(view ? view->GetHandle() : 0, MusicChannelFormat());
  };
  // The background voices play on the voice channels, so they go first (the game command library
  // that made them lets go of nothing more when the engine goes).
  parts.createMoviePlayer = [] { CreateDocumentMoviePlayer(); };
  parts.destroy = [] {
    DestroyDocumentMoviePlayer();
    DeleteBGVPlayers();
    ReleaseSoundChannels();
  };
  SetDocumentParts(parts);
  int status = 0;
  {
    CTalvirApp app([] { return std::make_unique<CGameDocument>(); });
    app.SetDrawing([]() -> IDrawingDevice* { return GetDirect3DApp(); }, [] { DeleteDirect3DApp(); });
    app.SetPreviewStart(arguments.preview);
    status = RunApplication(app, arguments.commandLine);
    platform::DisarmExitGuard();
    if (status != 0 && !app.IsGameFileInfoLoaded()) {
      std::fprintf(stderr,
                   "vorlent: the game's data was not found: FileInfo.xml and the archives it names must lie in the "
                   "program's folder, %s.\n",
                   platform::GameFolder().c_str());
    }
  }
  ReleaseDirectSound();
  platform::StopVideo();
  return status;
}
