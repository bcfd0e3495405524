// What the frame asks of the parts built above it: the document (its step, system flags and
// request word) and the game parts (the screens that serve application requests). They register
// themselves here when they are made; until then the frame gets null and acts without them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/geometry.h"
#include "platform/render_device.h"

class CEventManager;

class IAppDocument {
 public:
  virtual ~IAppDocument() = default;
  virtual int Step() = 0;  // one document step; 0 ends the program
  virtual bool TestSystemFlags(uint32_t bits) = 0;
  virtual CEventManager* GetEventManager() = 0;  // null until the document made it
};

class IRequestScreens {
 public:
  virtual ~IRequestScreens() = default;
  virtual void ConfirmQuit() = 0;
  virtual void ConfirmReturnToTitle(int first, int second) = 0;
  virtual void RunSystemMenu(int page) = 0;
  virtual void ShowWindowSettings() = 0;
  virtual uint32_t GetOpenScreens() = 0;  // request bits of the screens open now
};

IAppDocument* GetAppDocument();
void SetAppDocument(IAppDocument* document);
IRequestScreens* GetRequestScreens();
void SetRequestScreens(IRequestScreens* screens);

// The document's system flags, false while there is no document.
bool TestSystemFlags(uint32_t bits);
// Bits of the document's status word that the frame and the menus read.
enum SystemFlag : uint32_t {
  kSystemFlagPopUpAllowed = 1,   // the full-screen menu strip may come up
  kSystemFlagReturnToTitle = 4,  // returning to the title may be asked
  kSystemFlagNoSystemMenu = 8,   // no system menu is open: the configuration may be asked
};

// The drawing device the application makes once its main window exists and deletes at exit; the
// display switcher moves it between window and full screen and follows the window's size.
class IDrawingDevice {
 public:
  virtual ~IDrawingDevice() = default;
  virtual int32_t Create() = 0;            // 1, or the failure's result code
  virtual int32_t ChangeScreenMode() = 0;  // toggles window / full screen; 0 on success
  virtual int32_t Resize() = 0;            // follows the client size; 0 on success
  virtual uint32_t GetScreenMode() = 0;    // 0 window, 1 exclusive full screen, 2 full-screen window
  // The player's message for a failure's result code (Shift-JIS).
  virtual std::string GetFailureText(int32_t code) = 0;
  // The display modes full screen may use, in the device's order, and the rectangle of the
  // monitor that holds the window (none without a device).
  virtual std::vector<platform::DisplayMode> GetDisplayModes() { return {}; }
  virtual platform::Rect GetMonitorRect() { return {}; }
};

IDrawingDevice* GetDrawingDevice();
void SetDrawingDevice(IDrawingDevice* device);
