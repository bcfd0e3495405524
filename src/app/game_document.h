// The game's document as the application steps it: the script document, made and started, and
// the answers to the application's requests (quit, return to title, system menu, window
// settings), which the game parts serve.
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
  void ConfirmReturnToTitle(int target, int proceed) override;
  void RunSystemMenu(int page) override;
  void ShowWindowSettings() override;
  uint32_t GetOpenScreens() override;

 private:
  std::unique_ptr<CTalvirDoc> document_;
};
