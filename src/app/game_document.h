// The game's document as the application steps it: the script document, made and started, and
// the answers to the application's requests (quit, return to title, system menu, window settings).
// Quitting closes the main window; the screens of the other requests do not exist yet and say so
// instead of pretending to open.
#pragma once
#include <memory>

#include "frame/app_services.h"
#include "frame/event_manager.h"

class CTalvirDoc;

class CGameDocument final : public IAppDocument, public IRequestScreens {
 public:
  CGameDocument();  // throws CExecException when the document cannot be made
  ~CGameDocument() override;

  int Step() override;
  bool TestSystemFlags(uint32_t bits) override;
  CEventManager* GetEventManager() override;

  void ConfirmQuit() override;
  void ConfirmReturnToTitle(int first, int second) override;
  void RunSystemMenu(int page) override;
  void ShowWindowSettings() override;
  uint32_t GetOpenScreens() override { return 0; }

 private:
  void NotYetAvailable(uint32_t request);

  std::unique_ptr<CTalvirDoc> document_;
};
