// The main view: the game's one top-level window with the window menu, the accelerators and a
// status word through which it tells the engine that it is active, that it was destroyed (quit)
// or that the full-screen menu strip should be shown or hidden. Menu commands never open screens
// themselves: they set request bits that the document step serves.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "frame/display.h"
#include "frame/menu_event.h"
#include "frame/window.h"

// The menu strip that stands in for the window menu in full screen.
class CPopUpMenu : public CWindow {
 public:
  void Create(CWindow& mainWindow);
  void Popup(CWindow& mainWindow);
  uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  ~CPopUpMenu() override;

 private:
  MenuHandle menu_ = 0;
};

class CTalvirMenuEvent : public CMenuEvent {
 public:
  const MenuStateRow* GetUpdateTable() override;
  void OnCommand(WindowHandle window, uint32_t id, intptr_t control, uint32_t code) override;

  // The state handlers of the table.
  void UpdateReturnToTitle(uint32_t id, MenuHandle menu);
  void UpdateQuit(uint32_t id, MenuHandle menu);
  void UpdateDisplayState(uint32_t id, MenuHandle menu);
  void UpdateConfigSwitch(uint32_t id, MenuHandle menu);
  void UpdateConfiguration(uint32_t id, MenuHandle menu);
  void UpdateWindowSettings(uint32_t id, MenuHandle menu);
};

class CTalvirView : public CWindow {
 public:
  enum Status : uint32_t { kActive = 1, kQuit = 2, kShowPopUp = 4, kHidePopUp = 8 };

  CTalvirView() = default;
  ~CTalvirView() override;

  // Creates the window (hidden), the display switcher, the menu strip and the menu handler, and
  // places the window in the middle of the screen.
  void Create();
  uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  MenuHandle GetMenu() override;
  int RegisterClass(const WindowCreateInfo& info) override;

  void HidePopUpMenu();
  uint32_t GetStatus() const { return status_; }
  void SetStatusBits(uint32_t bits) { status_ |= bits; }
  void ClearStatusBits(uint32_t bits) { status_ &= ~bits; }
  CDisplay* GetDisplay() { return display_.get(); }
  CPopUpMenu* GetPopUpMenu() { return popUpMenu_.get(); }
  const std::vector<platform::Accelerator>& GetAccelerators() const { return *accelerators_; }

 private:
  uint32_t status_ = 0;
  std::unique_ptr<CDisplay> display_;
  std::unique_ptr<CPopUpMenu> popUpMenu_;
  std::unique_ptr<CTalvirMenuEvent> menuEvent_;
  MenuHandle menu_ = 0;
  const std::vector<platform::Accelerator>* accelerators_ = nullptr;
};

// The view, made on first use; throws CExecException when it cannot be made.
CTalvirView* GetView();
// The view when it exists, else null (never makes one).
CTalvirView* FindView();
// Destroys the window and deletes the view.
void DeleteView();
