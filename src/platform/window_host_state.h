// State shared by the window host's files (not for use outside src/platform).
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/menu_bar.h"
#include "platform/partial_present.h"
#include "platform/window_host.h"

struct SDL_Window;
struct SDL_Renderer;

namespace platform::host {

struct HostWindow {
  WindowProc proc = nullptr;
  void* userData = nullptr;
  uint32_t style = 0;
  WindowHandle parent = 0;
  MenuHandle menu = 0;
  std::string title;
  Rect rect;  // screen; the band and the client area
  bool visible = false;
  bool iconic = false;
  bool zoomed = false;
  bool fullScreen = false;
  // Full screen made by moving the window over its display (no window manager to ask), and the
  // place it had before: it goes back there.
  bool coversDisplay = false;
  Rect windowedRect;
  uint32_t systemCloseState = 0;
  ClientPainter painter;
  // The renderer's output size at the last present (-1: none yet).
  int presentedWidth = -1;
  int presentedHeight = -1;
  // A frame is being made (a drawing device's scene) or shown: a message box that came up then
  // does not repaint the window, which would show, or act on, half of the frame.
  bool sceneUnderWay = false;
  bool presenting = false;
  SDL_Window* sdl = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Whoever made textures on the renderer, by registration: each is told just before the
  // renderer goes and frees its textures then. SDL frees what is left with the renderer, and a
  // texture freed that way must never reach SDL again.
  std::map<uint64_t, std::function<void()>> rendererUsers;
  std::unique_ptr<MenuBarController> menuBar;
  // A dialog drawn over the picture and the menus while it runs.
  std::function<void()> overlay;
  bool overlayHidden = false;
  // Shows part of a frame; backHoldsShown: the renderer's back buffer holds the frame last
  // shown, as only a partial present leaves it (a swap leaves it undefined).
  PartialPresenter partial;
  bool backHoldsShown = false;
};

struct HostState {
  std::map<WindowHandle, HostWindow> windows;
  WindowHandle nextWindow = 1;
  std::map<MenuHandle, std::vector<HostMenuItem>> menus;
  MenuHandle nextMenu = 1;
  std::map<intptr_t, std::vector<TouchRecord>> touches;
  intptr_t nextTouch = 1;
  bool keys[256] = {};
  Point cursor;
  // While the pointer is over one of the windows, `cursor` follows its motion events (and our own
  // warps): the desktop-wide query can lag behind them, as under an X server that sends no raw
  // motion for synthetic input. Outside the windows the query answers.
  bool cursorFromEvents = false;
  bool textInput = false;  // the input method is open
  WindowHandle capture = 0;
  int cursorCounter = 0;
  CursorShape cursorShape = CursorShape::Arrow;
  int32_t cursorResource = -1;
  bool video = false;
  uint64_t nextRendererUser = 1;
  // How often the renderer lost its render targets' contents, and all its textures; drawing
  // devices compare these with what they saw at their last Reset.
  uint64_t renderTargetResets = 0;
  uint64_t renderDeviceResets = 0;
};

HostState& State();  // main thread
HostWindow* Find(WindowHandle window);

// The queue is the one piece other threads touch.
std::mutex& QueueMutex();
std::deque<Message>& Queue();

// Registers what frees the caller's textures on the window's renderer before it goes (main
// thread); 0 when the window has no renderer. Removing an unknown registration does nothing.
uint64_t AddRendererUser(WindowHandle window, std::function<void()> release);
void RemoveRendererUser(WindowHandle window, uint64_t user);

// Full screen without a window manager: the window itself is moved over its whole display, and
// back to where it was. Without video the record alone changes (the display then is 1280 x 720).
void CoverDisplay(HostWindow& window);
// Puts the SDL window (when there is one) where the record says.
void MoveSdlWindow(const HostWindow& window);
void UncoverDisplay(HostWindow& window);

// Whether the window shows a menu band at its top, and its height.
int32_t BandHeight(const HostWindow& window);

// Shows the frame drawn in the window's renderer; with a frame record kept for the tests
// (frame_record.h), a top-level window's frame is noted in it once shown.
void PresentToScreen(HostWindow& window);
// Shows the rectangles (renderer pixels) of what was drawn, the tests' record as above; false
// when the renderer cannot.
bool PresentPartToScreen(HostWindow& window, const std::vector<Rect>& areas);

// Host events: gathered into the queue by PeekAppMessage when video runs.
void GatherHostEvents();
// The input method's side of the host's events (input_method.cpp): text typed outside a
// composition is held until the gathering ends and then goes out as one finished composition.
void NoteTypedText(WindowHandle window, const char* utf8);
void NoteEditingText(WindowHandle window, const char* utf8, int32_t cursor, int32_t marked);
void FlushTypedText();
// Counts one arrival for CountArrivals; any thread.
void NoteArrival();
// Drawing of menus (the Dear ImGui host); no-ops without video.
bool StartMenuPainter(SDL_Window* window, SDL_Renderer* renderer);
void StopMenuPainter();
// Stops the menu painter when it draws with the renderer, so that its font texture goes first.
void ReleaseMenuPainter(SDL_Renderer* renderer);
int32_t MeasureMenuText(const std::string& text);
void PaintMenus(WindowHandle window);
// Message boxes follow video: the thread that starts it shows them, and boxes other threads
// asked for are shown when it looks at its message queue; those still waiting when video stops
// go to standard error.
void StartMessageBoxes();
void StopMessageBoxes();
void ShowHandedOverBoxes();

}  // namespace platform::host
