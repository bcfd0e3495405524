// A game of its own for the benchmarks that draw on the engine's drawing object: a temporary folder
// with a start script that ends at once, the sample game's archives the benchmark names (copied as
// they are) and empty ones for the others it needs, the application object's settings, the
// drawing object (in a window when a display is there, else off screen) and a document on it.
// Everything is undone and the folder removed when the object goes.
#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_host.h"

class CTalvirDoc;
class CWinApp;

namespace bench {

class DrawingGame {
 public:
  // `copied`: archives of the sample game (build/demo) taken as they are; `empty`: archives made
  // empty. The window, when there is one, has the title.
  DrawingGame(const std::string& folderName, const char* windowTitle, const std::vector<std::string>& copied,
              const std::vector<std::string>& empty);
  ~DrawingGame();
  DrawingGame(const DrawingGame&) = delete;
  DrawingGame& operator=(const DrawingGame&) = delete;

  CTalvirDoc& document() { return *document_; }
  // What the game showed the player since it was made (the missing game-file information is not
  // counted).
  const std::string& messages() const { return messages_; }

 private:
  std::filesystem::path folder_;
  std::string messages_;
  std::unique_ptr<CWinApp> app_;
  platform::WindowHandle window_ = 0;
  std::unique_ptr<CTalvirDoc> document_;
};

}  // namespace bench
