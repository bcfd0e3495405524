// The main window's menu handler base: keeps the menu's check marks and grey states current
// before every message, turns WM_COMMAND into OnCommand, and in full screen asks for the pop-up
// menu strip when the pointer reaches the top of the picture.
#pragma once
#include <cstdint>

#include "frame/win_hook.h"
#include "platform/window_host.h"

class CMenuEvent;

// One row of the menu-state table: the command and the handler that sets its state.
struct MenuStateRow {
  uint32_t id;
  void (CMenuEvent::*update)(uint32_t id, platform::MenuHandle menu);
};

class CMenuEvent : public IWinHook {
 public:
  uint32_t OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // The rows, ended by a row whose handler is null.
  virtual const MenuStateRow* GetUpdateTable() = 0;
  virtual void OnCommand(WindowHandle window, uint32_t id, intptr_t control, uint32_t code) = 0;
  virtual void OnMeasureItem(WindowHandle window, intptr_t item) { (void)window, (void)item; }
  virtual void OnDrawItem(WindowHandle window, intptr_t item) { (void)window, (void)item; }

  void RefreshMenu(platform::MenuHandle menu);
};
