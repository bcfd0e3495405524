// Windows, the message queue and the input state the engine's window code runs on. With video
// started (SDL2) the host's events become the engine's message records; without it (unit
// tests) windows are plain records and tests post the messages themselves. Everything here is
// for the main thread, except PostAppMessage and WakeMessageLoop.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/geometry.h"
#include "platform/win_constants.h"

namespace platform {

using WindowHandle = uint32_t;  // 0: none
using MenuHandle = uint32_t;    // 0: none

struct Message {
  WindowHandle window = 0;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

// --- Video -------------------------------------------------------------------------------------
// Starts the host's video (SDL2; SDL_VIDEODRIVER chooses the driver). False with a reason in the
// player's words when there is no display, also when SDL would fall back on a driver that shows
// nothing (offscreen, dummy) without having been asked for it.
bool StartVideo(std::string* error);
void StopVideo();
bool HasVideo();

// --- Windows -----------------------------------------------------------------------------------
using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

struct WindowDescription {
  std::string titleUtf8;
  int32_t x = 0, y = 0;           // window position (screen)
  int32_t width = 0, height = 0;  // window size, menu band included
  uint32_t style = 0;
  WindowHandle parent = 0;  // a window with a parent is drawn inside it (the full-screen menu strip)
  MenuHandle menu = 0;
  WindowProc proc = nullptr;
  void* createParam = nullptr;  // handed to WM_CREATE in lParam
};

// Creates the window hidden and sends it WM_CREATE. 0 on failure.
WindowHandle CreateHostWindow(const WindowDescription& description);
// Sends WM_DESTROY, then forgets the window.
bool DestroyHostWindow(WindowHandle window);
bool IsWindowAlive(WindowHandle window);
bool ShowHostWindow(WindowHandle window, int command);
bool IsWindowVisible(WindowHandle window);
bool IsWindowIconic(WindowHandle window);
bool SetWindowPosition(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height, bool move, bool size);
Rect GetClientRect(WindowHandle window);  // (0, 0, client width, client height): below the menu band
Rect GetWindowRect(WindowHandle window);  // screen
Point ClientToScreen(WindowHandle window, Point point);
Point ScreenToClient(WindowHandle window, Point point);
void SetWindowUserData(WindowHandle window, void* data);
void* GetWindowUserData(WindowHandle window);
uint32_t GetWindowStyle(WindowHandle window);
void SetWindowStyle(WindowHandle window, uint32_t style);
WindowHandle GetParentWindow(WindowHandle window);
// Desktop full screen on or off for a top-level window.
bool SetWindowFullScreen(WindowHandle window, bool fullScreen);
void SetForegroundWindow(WindowHandle window);

// Height of a menu band and the window rectangle a client rectangle needs.
int32_t GetMenuBarHeight();
Rect AdjustWindowRect(Rect client, uint32_t style, bool hasMenu);
Rect GetDesktopRect();  // the work area of the display that holds the first window, or 1280 x 720
// The work area (the display less its panels) of the display that holds the window.
Rect GetWorkArea(WindowHandle window);
// The desktop's frame around a top-level window (its title bar and borders), in pixels on each
// side; none without a window manager, or before the manager has framed the window.
struct FrameEdges {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
FrameEdges GetWindowFrameEdges(WindowHandle window);

// --- Messages ----------------------------------------------------------------------------------
// Queues a message; any thread.
void PostAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Calls the window's procedure now (main thread); 0 for an unknown window.
intptr_t SendAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Takes the next message (or, with remove false, only looks at it), gathering the host's events
// first. False when none is waiting.
bool PeekAppMessage(Message* message, bool remove = true);
intptr_t DispatchAppMessage(const Message& message);
// What a window does with a message no hook handled.
intptr_t DefWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Makes the next PeekAppMessage on the main thread look at the host's events, and ends a
// WaitAppMessage under way (any thread).
void WakeMessageLoop();
// Blocks the main thread until a message or a host event is waiting or a wake-up comes, or until
// timeoutMs have passed (kWaitForever: no limit). Returns at once when a message, event or
// wake-up is already waiting.
void WaitAppMessage(uint32_t timeoutMs);
// Moves with every message posted, host event gathered and wake-up (any thread): two readings
// that differ tell that something reached the main thread between them.
uint32_t CountArrivals();
// Whether the system has asked the program to end (a signal, the desktop session's end): from
// then on nobody is there to answer a box. Noted when the host's quit event is gathered; any thread.
bool IsEndRequestedBySystem();
void SetEndRequestedBySystem(bool requested);

// --- Keyboard and mouse state ------------------------------------------------------------------
bool IsKeyDownNow(uint32_t virtualKey);              // the host's idea of the key right now
void SetKeyDownNow(uint32_t virtualKey, bool down);  // tests, and the host as events arrive
Point GetCursorPosition();                           // screen
void SetCursorPosition(Point screen);

WindowHandle SetMouseCapture(WindowHandle window);  // returns the previous holder
void ReleaseMouseCapture();
WindowHandle GetMouseCapture();
int ShowMouseCursor(bool show);  // returns the display counter after the change
enum class CursorShape { Arrow, SizeWE, SizeNS, SizeNWSE, SizeNESW, Resource };
// The program's cursor resource of the examining pointer.
constexpr int32_t kExamineCursorResource = 140;
void SetMouseCursor(CursorShape shape, int32_t resourceId = -1);
CursorShape GetMouseCursor();
// The resource of a Resource shape, -1 for the others.
int32_t GetMouseCursorResource();

// Touch: the records of one WM_TOUCH message, in hundredths of a screen pixel.
struct TouchRecord {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t flags = 0;  // TOUCHEVENTF_*
};
// Queues a WM_TOUCH with these records (the host uses it; so do tests).
void PostTouch(WindowHandle window, const std::vector<TouchRecord>& records);
bool GetTouchRecords(intptr_t touchHandle, std::vector<TouchRecord>* records);
bool CloseTouchHandle(intptr_t touchHandle);

// --- Menus -------------------------------------------------------------------------------------
struct MenuItemSpec {
  std::string textUtf8;  // empty with id 0: a separator
  uint32_t id = 0;
  std::vector<MenuItemSpec> children;  // a non-empty list makes a sub-menu
};
MenuHandle CreateHostMenu(const std::vector<MenuItemSpec>& bar);
void DestroyHostMenu(MenuHandle menu);
bool SetWindowMenu(WindowHandle window, MenuHandle menu);
MenuHandle GetWindowMenu(WindowHandle window);
// MF_GRAYED / MF_CHECKED bits of the item with that command id; 0xFFFFFFFF when there is none.
uint32_t GetMenuItemState(MenuHandle menu, uint32_t id);
uint32_t CheckMenuItem(MenuHandle menu, uint32_t id, uint32_t check);    // returns the old check state
uint32_t EnableMenuItem(MenuHandle menu, uint32_t id, uint32_t enable);  // returns the old grey state
// The state bits of the window's Close system command (0: available).
uint32_t GetSystemCloseState(WindowHandle window);
void SetSystemCloseState(WindowHandle window, uint32_t state);
// The menu item the player last chose with the pointer or the keyboard is posted as WM_COMMAND.

// --- Accelerators ------------------------------------------------------------------------------
struct Accelerator {
  uint8_t flags = 0;  // FVIRTKEY | FALT | FCONTROL | FSHIFT
  uint16_t key = 0;   // virtual key
  uint16_t command = 0;
};
// A key-down message that matches an entry sends WM_COMMAND (high word 1) to the window: true.
bool TranslateAccelerator(WindowHandle window, const std::vector<Accelerator>& table, const Message& message);

// --- Painting ----------------------------------------------------------------------------------
// Who paints a window's client area when it is presented; without one it is cleared to black.
// A painter writes every pixel of the client area (it is not cleared first).
using ClientPainter = std::function<void()>;
void SetClientPainter(WindowHandle window, ClientPainter painter);
// Draws the client area and the menu band and shows the frame.
void PresentWindow(WindowHandle window);
// Where a frame of width x height pixels would lie in the window's renderer when drawn straight
// into it, without scaling: below the menu band. False when the client area is another size.
bool FrameFitsWindow(WindowHandle window, int32_t width, int32_t height, Rect* area);
// Whether the renderer has presented at its present size. Mesa's software OpenGL takes a new size
// only at a swap, so until then a frame drawn straight into the window comes out at the old size:
// such a frame is shown by PresentWindow, whose painter draws it again for each of its swaps.
bool PresentedAtItsSize(WindowHandle window);
// Shows a frame drawn straight into the window's renderer: menus over it, then presented. The
// painter is not called.
void PresentDrawnFrame(WindowHandle window);
// A frame drawn straight into the window that differs from the frame shown in a few rectangles
// only is shown by those, when the window can (CanPresentPart: its renderer can show part
// of a frame, no dialog or open menu lies over the picture, and no frame is being shown now).
// BackHoldsShownFrame: the renderer still holds the whole frame last shown (none was shown
// whole since the last partial one, and the window lost nothing of it), so that the new frame
// need only be drawn where it changed. PresentDrawnPart takes the changed rectangles in the
// renderer's pixels; without the frame shown in the renderer it shows the whole window.
bool CanPresentPart(WindowHandle window);
bool BackHoldsShownFrame(WindowHandle window);
void PresentDrawnPart(WindowHandle window, const std::vector<Rect>& changed);

}  // namespace platform
