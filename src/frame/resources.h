// The program's menus and accelerator tables.
#pragma once
#include <vector>

#include "platform/window_host.h"

// Menu command ids.
enum MenuCommand : uint32_t {
  ID_QUIT = 40001,
  ID_RETURN_TO_TITLE = 40002,
  ID_MINIMIZE = 40003,
  ID_MAXIMIZE = 40004,
  ID_RESTORE = 40005,
  ID_WINDOW_SETTINGS = 40006,
  ID_READ_SKIP = 40007,
  ID_AUTO_READ = 40008,
  ID_CONFIGURATION = 40009,
  ID_TOGGLE_SCREEN = 40011,
  ID_TOGGLE_WINDOW_MOVE = 40026,
  ID_VERSION = 40029,
  ID_MANUAL = 40035,
};

// Menu 105, the window menu (texts in UTF-8 for the host).
std::vector<platform::MenuItemSpec> MainMenuResource();
// Accelerators 108: Alt+F4 quit, Alt+Enter window/full screen, F1 automatic reading.
const std::vector<platform::Accelerator>& MainAccelerators();
