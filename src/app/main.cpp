// The program's entry: open the display, then run the application object through its settings,
// start-up, main loop and shut-down.
#include <cstdio>
#include <string>

#include "app/stand_in_document.h"
#include "frame/talvir_app.h"
#include "graphics/direct3d_app.h"
#include "platform/message_box.h"
#include "platform/window_host.h"

namespace {

// The command line as the engine receives it: the arguments after the program's name.
std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  if (!platform::StartVideo(&error)) {
    std::fprintf(stderr, "vorlent: %s\n", error.c_str());
    return 1;
  }
  {
    CTalvirApp app([] { return std::make_unique<CStandInDocument>(); });
    app.SetDrawing([]() -> IDrawingDevice* { return GetDirect3DApp(); }, [] { DeleteDirect3DApp(); });
    RunApplication(app, JoinArguments(argc, argv));
  }
  platform::StopVideo();
  return 0;
}
