/*
 * Builds on disk and in the process what the engine needs to draw, and takes it down again. The
 * constructor goes from the folder and the path overrides to the application object, the drawing
 * object and at last the document, each step using what the ones before it left. The overrides,
 * the responder and the drawing object belong to the whole process, so one such game has to be
 * gone before the next is made.
 */
#include "support/drawing_game.h"

#include <cstdlib>

#include "app/register_engine.h"
#include "common/archive_writer.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "mesasm/assembler.h"
#include "platform/folders.h"
#include "platform/font_lookup.h"
#include "platform/message_box.h"
#include "script/document.h"
#include "support/redraw_screen.h"

namespace bench {

DrawingGame::DrawingGame(const std::string& folderName, const char* windowTitle, const std::vector<std::string>& copied,
                         const std::vector<std::string>& empty)
    : folder_(std::filesystem::temp_directory_path() / folderName) {
  // A folder left by a run that never reached its destructor would make copy_file below throw,
  // since it refuses a target that exists.
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_ / "game");
  platform::SetAppDataFolderOverride((folder_ / "appdata").string());
  platform::SetExecutablePathOverride((folder_ / "game" / "vorlent").string());
  platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
    messages_ += text + "\n";
    return 1;
  });
  std::vector<uint8_t> start;
  std::string error;
  if (!mesasm::Assemble("end\n", &start, &error)) std::abort();
  WriteArchive((folder_ / "game" / "script.arc").string(), {{"start.mes", start}}, true);
  for (const std::string& archive : empty) WriteArchive((folder_ / "game" / archive).string(), {}, false);
  for (const std::string& archive : copied)
    std::filesystem::copy_file(std::string(VORLENT_DEMO_DIR) + "/" + archive, folder_ / "game" / archive);
  app_ = std::make_unique<CWinApp>();
  app_->LoadSettings();
  messages_.clear();  // the game has no game-file information, which is no matter here
  if (UseWindow()) window_ = MakeRedrawWindow(windowTitle);
  GetDirect3DApp()->SetWindow(window_);
  if (GetDirect3DApp()->Create() != 1) std::abort();
  // The document makes its parts and screens through the makers the program registers.
  RegisterEngine();
  document_ = std::make_unique<CTalvirDoc>();
  document_->Create();
}

DrawingGame::~DrawingGame() {
  // Members would otherwise be destroyed after this body, when the drawing object and the folder
  // are already gone, so the document and the application object are reset by hand.
  document_.reset();
  DeleteDirect3DApp();
  app_.reset();
  platform::ReleaseFontLookup();
  platform::SetMessageBoxResponder(nullptr);
  platform::SetExecutablePathOverride(std::nullopt);
  platform::SetAppDataFolderOverride(std::nullopt);
  std::filesystem::remove_all(folder_);
}

}  // namespace bench
