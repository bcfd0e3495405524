// The document the program steps until the script engine takes its place: it opens the game's
// data, puts the start-up picture (a background and a figure from the layer archive) on the
// screen, shows the main window and serves the application requests. Screens it cannot open yet
// say so instead of pretending to open.
#pragma once
#include <memory>
#include <vector>

#include "frame/app_services.h"
#include "frame/event_manager.h"

class CArchiveManager;
class CSprite;
class CSpriteLayerFile;

class CStandInDocument final : public IAppDocument, public IRequestScreens {
 public:
  CStandInDocument();  // throws CExecException / CString when the game's data cannot be read
  ~CStandInDocument() override;

  int Step() override;
  bool TestSystemFlags(uint32_t bits) override;
  CEventManager* GetEventManager() override { return &events_; }

  void ConfirmQuit() override;
  void ConfirmReturnToTitle(int first, int second) override;
  void RunSystemMenu(int page) override;
  void ShowWindowSettings() override;
  uint32_t GetOpenScreens() override { return 0; }

 private:
  void NotYetAvailable(uint32_t request);
  void ShowStartUpPicture();

  CEventManager events_;
  std::unique_ptr<CArchiveManager> data_;
  std::unique_ptr<CSpriteLayerFile> layers_;
  std::vector<std::unique_ptr<CSprite>> sprites_;
  uint32_t systemFlags_;
};
