/*
 * Offers windows, messages, input state, menus and painting in the manner of the Win32 calls and
 * carries them out through SDL while video runs. Windows, menus and touches live in the shared
 * HostState under numeric handles, so a stale handle is simply not found. Posted messages wait in
 * one queue behind a mutex; the program's loop waits, peeks and dispatches, and dispatching ends
 * in the window's procedure or in DefWindowProcedure. StartVideo has to come before a window is
 * made if that window is to be seen: without video the same calls keep their books but draw
 * nothing. A window is shown by painting the client area, then the menus and the overlay over it,
 * and handing the result to the screen.
 */
#include "platform/window_host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <utility>

#include "platform/display_wait.h"
#include "platform/font_lookup.h"
#include "platform/large_blocks.h"
#include "platform/window_host_state.h"
#include "platform/window_manager_probe.h"

namespace platform {
namespace host {

// Built at the first call, so code that runs during static initialisation gets a finished object
// too.
HostState& State() {
  static HostState state;
  return state;
}

// The pointer leads to the map's own entry and is dead once DestroyHostWindow erases it. Look the
// handle up again after sending a message, since the procedure may have destroyed the window.
HostWindow* Find(WindowHandle window) {
  auto found = State().windows.find(window);
  return found == State().windows.end() ? nullptr : &found->second;
}

// Guards Queue and g_wakePending. It is not recursive: a thread that holds it must not call
// PostAppMessage, which locks it again.
std::mutex& QueueMutex() {
  static std::mutex mutex;
  return mutex;
}

std::deque<Message>& Queue() {
  static std::deque<Message> queue;
  return queue;
}

namespace {

// Without video the queue's own signal ends a wait: a posted message or a wake-up.
std::condition_variable& QueueSignal() {
  static std::condition_variable signal;
  return signal;
}
// A condition variable forgets a signal nobody is waiting for. The flag keeps a wake-up that came
// without a message, or before the wait began, until WaitAppMessage uses it up.
bool g_wakePending = false;  // guarded by QueueMutex
// Goes up by one at each NoteArrival, which WakeMessageLoop and so every posted message calls. It
// may wrap, so compare two readings for being different, not for which is larger.
std::atomic<uint32_t> g_arrivals{0};

}  // namespace

// Relaxed order is enough: the count itself is exact, and the messages are published by the
// queue's mutex, not by this counter.
void NoteArrival() { g_arrivals.fetch_add(1, std::memory_order_relaxed); }

// Registers what must be released before the window's renderer goes. DestroySdlObjects calls
// `release` at that point; a user that goes earlier takes itself off with RemoveRendererUser. The
// answer is 0, and `release` is dropped uncalled, when the window or its renderer does not exist.
uint64_t AddRendererUser(WindowHandle handle, std::function<void()> release) {
  HostWindow* window = Find(handle);
  if (!window || !window->renderer) return 0;
  const uint64_t user = State().nextRendererUser++;
  window->rendererUsers[user] = std::move(release);
  return user;
}

void RemoveRendererUser(WindowHandle handle, uint64_t user) {
  if (HostWindow* window = Find(handle)) window->rendererUsers.erase(user);
}

namespace {

// The bounds of the display the window is on. A window without an SDL window, or a display SDL
// cannot measure, gets 1280 by 720 at the origin, so callers always have a rectangle with an area.
Rect DisplayRectOf(const HostWindow& window) {
  SDL_Rect bounds{};
  const int display = window.sdl ? SDL_GetWindowDisplayIndex(window.sdl) : -1;
  if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
    return Rect{bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h};
  }
  return Rect{0, 0, 1280, 720};
}

}  // namespace

void MoveSdlWindow(const HostWindow& window) {
  if (!window.sdl) return;
  SDL_SetWindowPosition(window.sdl, window.rect.left, window.rect.top);
  // SDL refuses a width or height below 1, so an empty rectangle becomes a one-pixel window.
  SDL_SetWindowSize(window.sdl, std::max(1, window.rect.Width()), std::max(1, window.rect.Height()));
}

// SDL's own full screen is a request to the window manager; with none, SDL still takes the window
// for display-sized (its size and its renderer's output say so) while the window keeps its place
// and size, and a display-sized picture comes out cropped in it.
void CoverDisplay(HostWindow& window) {
  // A second call would store the display's rectangle as the windowed one, and UncoverDisplay
  // could no longer bring the old place back.
  if (window.coversDisplay) return;
  window.windowedRect = window.rect;
  window.rect = DisplayRectOf(window);
  window.coversDisplay = true;
  MoveSdlWindow(window);
  if (window.sdl) SDL_RaiseWindow(window.sdl);
}

void UncoverDisplay(HostWindow& window) {
  if (!window.coversDisplay) return;
  window.coversDisplay = false;
  window.rect = window.windowedRect;
  MoveSdlWindow(window);
}

// Height of the menu strip at the top of the window. Child windows, windows without a menu and
// full-screen windows have none, so their client area starts at the window's top edge. Every
// change between client and window coordinates here goes through this value.
int32_t BandHeight(const HostWindow& window) {
  return window.parent == 0 && window.menu != 0 && !window.fullScreen ? GetMenuBarHeight() : 0;
}

}  // namespace host

using host::Find;
using host::State;

namespace {

constexpr int32_t kMenuBarHeight = 22;

// Searches depth first and takes the first match, an entry before its own submenu. Separators
// never match, even if their id equals the one sought. The pointer leads into the menu's vectors
// and lasts only as long as they are left unchanged.
HostMenuItem* FindItem(std::vector<HostMenuItem>& items, uint32_t id) {
  for (HostMenuItem& item : items) {
    if (item.id == id && !item.IsSeparator()) return &item;
    if (HostMenuItem* inner = FindItem(item.children, id)) return inner;
  }
  return nullptr;
}

HostMenuItem* FindMenuItem(MenuHandle menu, uint32_t id) {
  auto found = State().menus.find(menu);
  return found == State().menus.end() ? nullptr : FindItem(found->second, id);
}

// Copies an entry with its whole submenu. The state is not taken from the entry: a new item starts
// with HostMenuItem's default and is changed through CheckMenuItem and EnableMenuItem.
HostMenuItem ToHostItem(const MenuItemSpec& entry) {
  HostMenuItem item;
  item.text = entry.textUtf8;
  item.id = entry.id;
  for (const MenuItemSpec& child : entry.children) item.children.push_back(ToHostItem(child));
  return item;
}

// The window's SDL objects, each after everything made on it: the users' textures and the menu
// painter's, then the renderer, then the window.
void DestroySdlObjects(host::HostWindow& window) {
  if (window.renderer) {
    // The map is moved out before the walk, so a release that calls RemoveRendererUser erases from
    // the emptied member and not from the map being walked.
    const auto users = std::move(window.rendererUsers);
    window.rendererUsers.clear();
    for (const auto& [user, release] : users) release();
    host::ReleaseMenuPainter(window.renderer);
    SDL_DestroyRenderer(window.renderer);
    window.renderer = nullptr;
  }
  if (window.sdl) SDL_DestroyWindow(window.sdl);
  window.sdl = nullptr;
}

// While the window is full screen the new rectangle is only kept in the entry. SetWindowFullScreen
// clears the flag before it calls this on the way back, and so the stored rectangle reaches SDL.
void SyncSdlGeometry(host::HostWindow& window) {
  if (!window.fullScreen) host::MoveSdlWindow(window);
}

// SDL's full-screen state is the window manager's to carry out (an exclusive mode's switch of the
// display too); without a manager the window covers the display itself.
bool SwitchSdlFullScreen(host::HostWindow& window, bool fullScreen) {
  const bool managed = window.sdl && host::HasWindowManager(window.sdl);
  // SDL's own flag is asked as well, so that a window SDL holds as full screen goes through SDL on
  // the way out even if no manager is found any more.
  const bool sdlFullScreen = window.sdl && (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_FULLSCREEN) != 0;
  if ((managed || sdlFullScreen) &&
      SDL_SetWindowFullscreen(window.sdl, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    return false;
  }
  // Reached only when SDL did not refuse, so a failed switch leaves the window's rectangle
  // untouched. UncoverDisplay does nothing for a window that never covered its display.
  if (fullScreen && !managed) host::CoverDisplay(window);
  if (!fullScreen) host::UncoverDisplay(window);
  return true;
}

}  // namespace

// --- Video -------------------------------------------------------------------------------------

namespace {

// Why no window can be opened, in the player's words; sdlError: what SDL said, when it failed.
std::string NoDisplayReason(const char* sdlError) {
  // The cases go from the most specific to the least: a driver asked for by name, a display that
  // is named but does not answer, no display at all. DISPLAY=:0 alone gives "the display
  // DISPLAY=:0 could not be opened" with the hint about the session, and SDL's own text follows in
  // brackets when there is one.
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const char* x11 = SDL_getenv("DISPLAY");
  const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
  std::string reason;
  if (requested && *requested) {
    reason = std::string("the video driver \"") + requested + "\" chosen by SDL_VIDEODRIVER could not be started";
  } else if ((x11 && *x11) || (wayland && *wayland)) {
    reason = "the display";
    if (x11 && *x11) reason += std::string(" DISPLAY=") + x11;
    if (wayland && *wayland) reason += std::string(" WAYLAND_DISPLAY=") + wayland;
    reason += " could not be opened (is the desktop session running?)";
  } else {
    reason = "no display was found (DISPLAY and WAYLAND_DISPLAY are not set): start the game from a desktop session";
  }
  if (sdlError && *sdlError) reason += std::string(" (") + sdlError + ")";
  return reason;
}

}  // namespace

bool StartVideo(std::string* error) {
  // A repeated call changes nothing. After a failure `video` is still false, so the next call goes
  // through the whole start again.
  if (State().video) return true;
  PrepareFontLookup();
  KeepLargeHeapBlocksApart();
  RouteSdlAllocations();
  // Touch and mouse stay apart: the engine handles each itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // The close box asks the game (which may ask the player); the quit event is kept for signals.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // A composition longer than a short event's text comes whole.
  SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
  // The click that gives the window the keyboard counts too: the first click on a menu title, made
  // while another window (a notice shown before the game's window, say) had the keyboard, opens it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The hints above are set before this call because SDL reads some of them while its subsystems
  // start.
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = NoDisplayReason(SDL_GetError());
    return false;
  }
  // When no desktop answers, SDL falls back on a driver that draws where nobody sees it: the game
  // would run without a window. Such a driver is used only when asked for by name (tests do).
  const char* requested = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (!requested || !*requested) {
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
      // SDL did start here, only on a driver without a visible window, so it has to be shut down
      // before failure is reported.
      SDL_Quit();
      if (error) *error = NoDisplayReason(nullptr);
      return false;
    }
  }
  // From here on the other functions take their SDL paths: windows get SDL objects, and waits and
  // wake-ups leave the condition variable.
  State().video = true;
  // SDL starts with text input on: the desktop's input method would open over the game.
  SDL_StopTextInput();
  host::StartMessageBoxes();
  return true;
}

void StopVideo() {
  // Everything made through SDL goes before SDL_Quit: each window's objects first, then what the
  // windows shared. The window entries themselves stay in the map with null SDL pointers, so their
  // handles are still found and calls on them fall back to the stored values.
  if (!State().video) return;
  host::StopMessageBoxes();
  for (auto& [handle, window] : State().windows) DestroySdlObjects(window);
  host::StopMenuPainter();
  ReleaseFontLookup();
  host::MainWait().Detach();
  SDL_Quit();
  State().video = false;
}

bool HasVideo() { return State().video; }

// --- Windows -----------------------------------------------------------------------------------

WindowHandle CreateHostWindow(const WindowDescription& description) {
  // The entry is made first and erased again if SDL cannot supply a window or a renderer, in which
  // case the answer is 0. Only a window without a parent gets SDL objects; a child is an entry
  // whose picture its parent draws. The description's size is the outer one, the menu band
  // included, and the SDL window stays hidden until ShowHostWindow.
  host::HostState& state = State();
  const WindowHandle handle = state.nextWindow++;
  host::HostWindow& window = state.windows[handle];
  window.proc = description.proc;
  window.style = description.style;
  window.parent = description.parent;
  window.menu = description.menu;
  window.title = description.titleUtf8;
  window.rect =
      Rect{description.x, description.y, description.x + description.width, description.y + description.height};
  window.menuBar = std::make_unique<MenuBarController>(kMenuBarHeight, host::MeasureMenuText);
  if (state.video && description.parent == 0) {
    window.sdl = SDL_CreateWindow(description.titleUtf8.c_str(), description.x, description.y,
                                  std::max(1, description.width), std::max(1, description.height), SDL_WINDOW_HIDDEN);
    if (!window.sdl) {
      state.windows.erase(handle);
      return 0;
    }
    window.renderer = SDL_CreateRenderer(window.sdl, -1, SDL_RENDERER_ACCELERATED);
    // The software renderer is the second choice, for machines where no accelerated one can be
    // made.
    if (!window.renderer) window.renderer = SDL_CreateRenderer(window.sdl, -1, SDL_RENDERER_SOFTWARE);
    if (!window.renderer) {
      SDL_DestroyWindow(window.sdl);
      state.windows.erase(handle);
      return 0;
    }
    host::StartMenuPainter(window.sdl, window.renderer);
    host::MainWait().Attach(window.sdl);
  }
  // Sent last, so that the procedure finds its window complete and can already use the renderer.
  // Its answer is not looked at: a window cannot be refused here.
  SendAppMessage(handle, WM_CREATE, 0, reinterpret_cast<intptr_t>(description.createParam));
  return handle;
}

// Takes a window down in the order children, WM_DESTROY, SDL objects, entry. The procedure
// therefore still finds its window, with the renderer alive, while it handles WM_DESTROY. False
// means the handle was already unknown.
bool DestroyHostWindow(WindowHandle handle) {
  if (!Find(handle)) return false;
  // Children go first, as the window system destroys owned windows with their owner.
  std::vector<WindowHandle> children;
  // The children are listed first because each recursive call erases from the map this loop walks.
  for (const auto& [child, window] : State().windows) {
    if (window.parent == handle) children.push_back(child);
  }
  for (WindowHandle child : children) DestroyHostWindow(child);
  SendAppMessage(handle, WM_DESTROY, 0, 0);
  // Looked up only after the message, since the procedure may have changed the map; a window
  // already gone by then counts as destroyed.
  host::HostWindow* window = Find(handle);
  if (!window) return true;
  // Otherwise the capture would keep naming a handle that no longer exists. The window's menu is
  // left alone: DestroyHostMenu removes it.
  if (State().capture == handle) ReleaseMouseCapture();
  DestroySdlObjects(*window);
  State().windows.erase(handle);
  return true;
}

bool IsWindowAlive(WindowHandle window) { return Find(window) != nullptr; }

// As with ShowWindow, the answer is whether the window was visible before, not whether the call
// succeeded. An unknown window also gives false.
bool ShowHostWindow(WindowHandle handle, int command) {
  host::HostWindow* window = Find(handle);
  if (!window) return false;
  const bool wasVisible = window->visible;
  switch (command) {
    case SW_HIDE:
      window->visible = false;
      if (window->sdl) SDL_HideWindow(window->sdl);
      window->menuBar->Close();
      break;
    // A minimised window still counts as visible; IsWindowIconic tells the two states apart.
    case SW_MINIMIZE:
      window->visible = true;
      window->iconic = true;
      window->zoomed = false;
      if (window->sdl) SDL_MinimizeWindow(window->sdl);
      break;
    // Sets the zoomed mark and shows the SDL window at the size it has; SDL is not asked to
    // maximise it.
    case SW_MAXIMIZE:
      window->visible = true;
      window->iconic = false;
      window->zoomed = true;
      if (window->sdl) SDL_ShowWindow(window->sdl);
      break;
    case SW_RESTORE:
      window->visible = true;
      window->iconic = false;
      window->zoomed = false;
      if (window->sdl) SDL_RestoreWindow(window->sdl);
      break;
    // The plain show commands land here, such as SW_SHOW and SW_SHOWNORMAL. They leave the iconic
    // and zoomed marks as they were.
    default:
      window->visible = true;
      if (window->sdl) SDL_ShowWindow(window->sdl);
      break;
  }
  // Without a window manager (the dummy and offscreen drivers) nothing hands out the focus: the
  // window that is shown is the active one.
  if (window->sdl && command != SW_HIDE && !wasVisible) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::string(driver) == "dummy" || std::string(driver) == "offscreen")) {
      PostAppMessage(handle, WM_ACTIVATE, WA_ACTIVE, 0);
    }
  }
  // A child strip is drawn by its parent: show the change at once.
  if (window->parent != 0) PresentWindow(window->parent);
  return wasVisible;
}

bool IsWindowVisible(WindowHandle window) {
  const host::HostWindow* found = Find(window);
  return found && found->visible;
}

bool IsWindowIconic(WindowHandle window) {
  const host::HostWindow* found = Find(window);
  return found && found->iconic;
}

bool SetWindowPosition(WindowHandle handle, int32_t x, int32_t y, int32_t width, int32_t height, bool move, bool size) {
  host::HostWindow* window = Find(handle);
  if (!window) return false;
  if (!move) {
    x = window->rect.left;
    y = window->rect.top;
  }
  if (!size) {
    width = window->rect.Width();
    height = window->rect.Height();
  }
  // With the rectangle {100, 50, 900, 650} and only `size` set, 640 by 480 gives {100, 50, 740,
  // 530}: the position passed in is ignored. No message about the change is sent from here.
  window->rect = Rect{x, y, x + width, y + height};
  SyncSdlGeometry(*window);
  return true;
}

Rect GetClientRect(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  if (!window) return Rect{};
  // In SDL's full screen the stored rectangle still holds the windowed size, so the real size
  // comes from SDL. No band is taken off, since a full-screen window has none.
  if (window->sdl && window->fullScreen) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdl, &w, &h);
    return Rect{0, 0, w, h};
  }
  // A window 502 high with a menu has a client area 480 high (502 - 22). A window lower than the
  // band gets height 0, not a negative one.
  return Rect{0, 0, window->rect.Width(), std::max(0, window->rect.Height() - host::BandHeight(*window))};
}

Rect GetWindowRect(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  if (!window) return Rect{};
  // SDL is asked because the desktop can move or resize the window without the stored rectangle
  // following. Children and windows made without video have only the stored one.
  if (window->sdl) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window->sdl, &x, &y);
    SDL_GetWindowSize(window->sdl, &w, &h);
    return Rect{x, y, x + w, y + h};
  }
  return window->rect;
}

Point ClientToScreen(WindowHandle handle, Point point) {
  const host::HostWindow* window = Find(handle);
  if (!window) return point;
  const Rect rect = GetWindowRect(handle);
  // For a window at 100,50 with a menu, the client point 10,5 is at 110,77 on the screen: 50 + 22
  // + 5. ScreenToClient takes the same terms off again, and both hand the point back unchanged for
  // an unknown window.
  return Point{rect.left + point.x, rect.top + host::BandHeight(*window) + point.y};
}

Point ScreenToClient(WindowHandle handle, Point point) {
  const host::HostWindow* window = Find(handle);
  if (!window) return point;
  const Rect rect = GetWindowRect(handle);
  return Point{point.x - rect.left, point.y - rect.top - host::BandHeight(*window)};
}

void SetWindowUserData(WindowHandle handle, void* data) {
  if (host::HostWindow* window = Find(handle)) window->userData = data;
}

void* GetWindowUserData(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  return window ? window->userData : nullptr;
}

uint32_t GetWindowStyle(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  return window ? window->style : 0;
}

void SetWindowStyle(WindowHandle handle, uint32_t style) {
  if (host::HostWindow* window = Find(handle)) window->style = style;
}

WindowHandle GetParentWindow(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  return window ? window->parent : 0;
}

bool SetWindowFullScreen(WindowHandle handle, bool fullScreen) {
  host::HostWindow* window = Find(handle);
  if (!window) return false;
  // The flag changes only after the switch has worked, so after a failure BandHeight and
  // GetClientRect go on describing the window as it is. An open menu is closed because the band it
  // hangs from comes or goes.
  if (!SwitchSdlFullScreen(*window, fullScreen)) return false;
  window->fullScreen = fullScreen;
  window->menuBar->Close();
  if (!fullScreen) SyncSdlGeometry(*window);
  return true;
}

void SetForegroundWindow(WindowHandle handle) {
  host::HostWindow* window = Find(handle);
  if (window && window->sdl) SDL_RaiseWindow(window->sdl);
}

int32_t GetMenuBarHeight() { return kMenuBarHeight; }

Rect AdjustWindowRect(Rect client, uint32_t style, bool hasMenu) {
  // Caption and frame belong to the desktop's window manager; only the menu band is ours.
  (void)style;
  // The band is added above the client area: {0, 0, 800, 600} becomes {0, -22, 800, 600}. A window
  // made 622 high then has its 600 client rows again.
  if (hasMenu) client.top -= kMenuBarHeight;
  return client;
}

Rect GetDesktopRect() {
  if (State().video) {
    SDL_Rect usable{};
    // The usable bounds of the first display leave out what the desktop keeps for itself, such as
    // a task bar.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0) {
      return Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
    }
  }
  return Rect{0, 0, 1280, 720};
}

Rect GetWorkArea(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  // Asks for the display the window is on; without one, or when SDL cannot tell, the first display
  // stands in through GetDesktopRect.
  const int display = State().video && window && window->sdl ? SDL_GetWindowDisplayIndex(window->sdl) : -1;
  SDL_Rect usable{};
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    return Rect{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
  }
  return GetDesktopRect();
}

FrameEdges GetWindowFrameEdges(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  // SDL gives the edges as top, left, bottom, right, while FrameEdges is filled as left, top,
  // right, bottom; the names, not the positions, must be kept in step.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (!window || !window->sdl || window->fullScreen ||
      SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) != 0) {
    return FrameEdges{};
  }
  return FrameEdges{left, top, right, bottom};
}

// --- Messages ----------------------------------------------------------------------------------

void PostAppMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  {
    // The lock ends before the wake-up: without video WakeMessageLoop takes the same mutex, and
    // holding it here would block the thread on itself.
    std::lock_guard<std::mutex> lock(host::QueueMutex());
    host::Queue().push_back(Message{window, message, wParam, lParam});
  }
  WakeMessageLoop();
}

intptr_t SendAppMessage(WindowHandle handle, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  // Calls the procedure directly, past the queue, and returns its answer. A message for a window
  // that is gone ends here with 0, which is also how a message posted before the window's
  // destruction is dropped.
  const host::HostWindow* window = Find(handle);
  if (!window) return 0;
  if (!window->proc) return DefWindowProcedure(handle, message, wParam, lParam);
  return window->proc(handle, message, wParam, lParam);
}

bool PeekAppMessage(Message* message, bool remove) {
  // Host events are turned over before the lock is taken, since PostAppMessage needs the same
  // mutex. Never blocks for a message: an empty queue gives false and leaves `message` untouched.
  if (State().video) {
    host::GatherHostEvents();
    host::ShowHandedOverBoxes();
  }
  std::lock_guard<std::mutex> lock(host::QueueMutex());
  if (host::Queue().empty()) return false;
  *message = host::Queue().front();
  // Without `remove` the message stays at the front, and the next call returns the same one.
  if (remove) host::Queue().pop_front();
  return true;
}

intptr_t DispatchAppMessage(const Message& message) {
  return SendAppMessage(message.window, message.message, message.wParam, message.lParam);
}

intptr_t DefWindowProcedure(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      // The low four bits are not part of the command: 0xF063 & 0xFFF0 is 0xF060, SC_CLOSE.
      switch (wParam & 0xFFF0) {
        case SC_CLOSE:
          // Goes through WM_CLOSE and does not destroy at once, so the window's procedure can ask
          // or refuse. Only when WM_CLOSE comes back here unhandled is the window destroyed.
          return SendAppMessage(window, WM_CLOSE, 0, 0);
        case SC_MINIMIZE:
          ShowHostWindow(window, SW_MINIMIZE);
          return 0;
        case SC_MAXIMIZE:
          ShowHostWindow(window, SW_MAXIMIZE);
          return 0;
        case SC_RESTORE:
          ShowHostWindow(window, SW_RESTORE);
          return 0;
        default:
          return 0;
      }
    case WM_CLOSE:
      DestroyHostWindow(window);
      return 0;
    case WM_PAINT:
      PresentWindow(window);
      return 0;
    case WM_SETCURSOR:
      SetMouseCursor(CursorShape::Arrow);
      return 0;
    case WM_TOUCH:
      CloseTouchHandle(lParam);  // nobody took the touch: its records go
      return 0;
    default:
      return 0;
  }
}

void WakeMessageLoop() {
  // Counted before the loop is woken, so a loop that wakes up and calls CountArrivals can see the
  // change. Which signal follows depends on what WaitAppMessage sleeps on: the condition variable,
  // MainWait or SDL's event queue.
  host::NoteArrival();
  if (!State().video) {
    {
      std::lock_guard<std::mutex> lock(host::QueueMutex());
      // Set under the mutex, so it cannot slip in between a waiter's look at the flag and its
      // falling asleep, where the signal would be lost.
      host::g_wakePending = true;
    }
    host::QueueSignal().notify_all();
    return;
  }
  if (host::MainWait().Active()) {
    host::MainWait().Wake();
    return;
  }
  // The wake-up event itself is dropped when the host's events are gathered.
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
}

uint32_t CountArrivals() { return host::g_arrivals.load(std::memory_order_relaxed); }

namespace {
std::atomic<bool> g_endRequestedBySystem{false};
}  // namespace

bool IsEndRequestedBySystem() { return g_endRequestedBySystem.load(); }
void SetEndRequestedBySystem(bool requested) { g_endRequestedBySystem.store(requested); }

void WaitAppMessage(uint32_t timeoutMs) {
  // Returns for a message, a wake-up or the end of the time-out, without saying which: the caller
  // has to look at the queue again.
  std::unique_lock<std::mutex> lock(host::QueueMutex());
  if (!host::Queue().empty()) return;
  if (State().video) {
    // The mutex must be free during the wait, or no thread could post the message that is to end
    // it.
    lock.unlock();
    // A message posted after the look at the queue comes with its wake-up, which ends the wait.
    if (host::MainWait().Active()) {
      host::MainWait().Wait(timeoutMs);
      return;
    }
    // A null event leaves what arrived in the host's queue for the next gathering.
    if (timeoutMs == kWaitForever) {
      SDL_WaitEventTimeout(nullptr, -1);
      return;
    }
    // SDL counts the time-out on its own millisecond ticks and may end it a fraction early.
    using namespace std::chrono;
    const auto end = steady_clock::now() + milliseconds(timeoutMs);
    // SDL takes the time-out as an int; a longer one is cut here and the loop waits again for what
    // is left.
    int timeout = static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX));
    while (SDL_WaitEventTimeout(nullptr, timeout) == 0) {
      // Rounded up, so that a remainder is waited for and not skipped: if SDL returns 15.6 ms into
      // a 16 ms wait, the 0.4 ms left become one more wait of 1 ms.
      const auto left = ceil<milliseconds>(end - steady_clock::now()).count();
      if (left <= 0) return;
      timeout = static_cast<int>(std::min<int64_t>(left, INT_MAX));
    }
    return;
  }
  // Checked under the lock before sleeping and after each waking, so a spurious waking goes back
  // to sleep and an earlier wake-up ends the wait at once.
  const auto woken = [] { return host::g_wakePending || !host::Queue().empty(); };
  if (timeoutMs == kWaitForever) {
    host::QueueSignal().wait(lock, woken);
  } else {
    host::QueueSignal().wait_for(lock, std::chrono::milliseconds(timeoutMs), woken);
  }
  // One wait uses up the wake-up, however many came. The early return for a filled queue does not
  // clear it, so a later wait may end at once with the queue empty.
  host::g_wakePending = false;
}

// --- Keyboard and mouse state ------------------------------------------------------------------

bool IsKeyDownNow(uint32_t virtualKey) { return virtualKey < 256 && State().keys[virtualKey]; }

void SetKeyDownNow(uint32_t virtualKey, bool down) {
  // Codes from 256 up are ignored, matching IsKeyDownNow, which reports them as not down.
  if (virtualKey < 256) State().keys[virtualKey] = down;
}

Point GetCursorPosition() {
  // Once cursorFromEvents is set, the stored position counts and the desktop is no longer asked.
  if (State().video && !State().cursorFromEvents) {
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    return Point{x, y};
  }
  return State().cursor;
}

void SetCursorPosition(Point screen) {
  // Stored as well as sent to SDL, so GetCursorPosition gives the new place at once, whether or
  // not the desktop carries out the move.
  State().cursor = screen;
  State().cursorFromEvents = true;
  if (State().video) SDL_WarpMouseGlobal(screen.x, screen.y);
}

WindowHandle SetMouseCapture(WindowHandle window) {
  // The handle says which window has the capture; SDL's capture only keeps mouse events coming
  // while the pointer is outside the window. The previous holder is returned and gets no message
  // from here.
  const WindowHandle previous = State().capture;
  State().capture = window;
  if (State().video) SDL_CaptureMouse(SDL_TRUE);
  return previous;
}

void ReleaseMouseCapture() {
  State().capture = 0;
  if (State().video) SDL_CaptureMouse(SDL_FALSE);
}

WindowHandle GetMouseCapture() { return State().capture; }

int ShowMouseCursor(bool show) {
  // A counter, as with Win32's ShowCursor: from 0, two hides lead to -2, and the cursor shows
  // again only after two shows bring it back to 0.
  State().cursorCounter += show ? 1 : -1;
  if (State().video) SDL_ShowCursor(State().cursorCounter >= 0 ? SDL_ENABLE : SDL_DISABLE);
  return State().cursorCounter;
}

void SetMouseCursor(CursorShape shape, int32_t resourceId) {
  State().cursorShape = shape;
  State().cursorResource = shape == CursorShape::Resource ? resourceId : -1;
  if (!State().video) return;
  // The program's one cursor picture, the examining pointer of the investigation screens, is the
  // system's pointing hand; any other resource is the arrow.
  static SDL_Cursor* cursors[7] = {};
  // The shape's own number is the index into `kinds`, so the table must follow the order of
  // CursorShape. Index 6 is the hand, chosen here for the examining pointer.
  int index = static_cast<int>(shape);
  if (shape == CursorShape::Resource && resourceId == kExamineCursorResource) index = 6;
  if (!cursors[index]) {
    static const SDL_SystemCursor kinds[7] = {
        SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_SIZEWE, SDL_SYSTEM_CURSOR_SIZENS, SDL_SYSTEM_CURSOR_SIZENWSE,
        SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_ARROW,  SDL_SYSTEM_CURSOR_HAND};
    cursors[index] = SDL_CreateSystemCursor(kinds[index]);
  }
  if (cursors[index]) SDL_SetCursor(cursors[index]);
}

CursorShape GetMouseCursor() { return State().cursorShape; }

int32_t GetMouseCursorResource() { return State().cursorResource; }

void PostTouch(WindowHandle window, const std::vector<TouchRecord>& records) {
  // The records are stored before the message is posted, so the handle in lParam can be opened as
  // soon as the message is seen; wParam is their number. They stay until CloseTouchHandle, which a
  // procedure that handles WM_TOUCH must call itself.
  const intptr_t handle = State().nextTouch++;
  State().touches[handle] = records;
  PostAppMessage(window, WM_TOUCH, records.size(), handle);
}

bool GetTouchRecords(intptr_t touchHandle, std::vector<TouchRecord>* records) {
  // Copies the records and leaves the handle open, so they can be read more than once. An unknown
  // or closed handle gives false and leaves the output as it was.
  auto found = State().touches.find(touchHandle);
  if (found == State().touches.end()) return false;
  *records = found->second;
  return true;
}

bool CloseTouchHandle(intptr_t touchHandle) { return State().touches.erase(touchHandle) > 0; }

// --- Menus -------------------------------------------------------------------------------------

MenuHandle CreateHostMenu(const std::vector<MenuItemSpec>& bar) {
  // The new menu belongs to no window until SetWindowMenu or a window's description names it.
  const MenuHandle handle = State().nextMenu++;
  std::vector<HostMenuItem>& items = State().menus[handle];
  for (const MenuItemSpec& entry : bar) items.push_back(ToHostItem(entry));
  return handle;
}

void DestroyHostMenu(MenuHandle menu) {
  State().menus.erase(menu);
  // Windows that used the menu are set to 0, so their band disappears and no window keeps a handle
  // that cannot be found.
  for (auto& [handle, window] : State().windows) {
    if (window.menu == menu) window.menu = 0;
  }
}

bool SetWindowMenu(WindowHandle handle, MenuHandle menu) {
  host::HostWindow* window = Find(handle);
  if (!window) return false;
  // Going from no menu to one takes the band out of the client area, and the reverse gives it
  // back; the outer rectangle stays the same. The open menu is closed because its entries belong
  // to the old one.
  window->menu = menu;
  window->menuBar->Close();
  return true;
}

MenuHandle GetWindowMenu(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  return window ? window->menu : 0;
}

uint32_t GetMenuItemState(MenuHandle menu, uint32_t id) {
  const HostMenuItem* item = FindMenuItem(menu, id);
  // 0xFFFFFFFF marks a missing item, as in Win32; 0 would be a valid state, enabled and unchecked.
  return item ? item->state : 0xFFFFFFFFu;
}

uint32_t CheckMenuItem(MenuHandle menu, uint32_t id, uint32_t check) {
  HostMenuItem* item = FindMenuItem(menu, id);
  if (!item) return 0xFFFFFFFFu;
  // Only the check bit passes in either direction. State 0x0009, grayed and checked, with
  // MF_UNCHECKED returns 0x0008 and leaves 0x0001.
  const uint32_t old = item->state & MF_CHECKED;
  item->state = (item->state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

uint32_t EnableMenuItem(MenuHandle menu, uint32_t id, uint32_t enable) {
  HostMenuItem* item = FindMenuItem(menu, id);
  if (!item) return 0xFFFFFFFFu;
  // Grayed and disabled are replaced together, so MF_ENABLED, which is 0, clears both. State
  // 0x0008 with MF_GRAYED returns 0 and becomes 0x0009, still checked.
  const uint32_t old = item->state & (MF_GRAYED | MF_DISABLED);
  item->state = (item->state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

uint32_t GetSystemCloseState(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  return window ? window->systemCloseState : 0;
}

void SetSystemCloseState(WindowHandle handle, uint32_t state) {
  if (host::HostWindow* window = Find(handle)) window->systemCloseState = state;
}

// --- Accelerators ------------------------------------------------------------------------------

bool TranslateAccelerator(WindowHandle window, const std::vector<Accelerator>& table, const Message& message) {
  if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
  // Bit 29 of a key message's lParam says that Alt was held. Control and Shift are not in the
  // message and come from the key table, which must be up to date when this runs.
  const bool alt = (message.lParam & (1 << 29)) != 0;
  const bool control = IsKeyDownNow(VK_CONTROL);
  const bool shift = IsKeyDownNow(VK_SHIFT);
  for (const Accelerator& entry : table) {
    if (entry.key != message.wParam) continue;
    // The modifiers must match exactly: an entry for Ctrl+S does not answer Ctrl+Shift+S.
    if (((entry.flags & FALT) != 0) != alt || ((entry.flags & FCONTROL) != 0) != control ||
        ((entry.flags & FSHIFT) != 0) != shift) {
      continue;
    }
    // The 1 in the high word marks a command that came from an accelerator: command 40001 (0x9C41)
    // is sent as 0x00019C41. It is sent, not posted, so the command has run by the time true is
    // returned.
    SendAppMessage(window, WM_COMMAND, (1u << 16) | entry.command, 0);
    return true;
  }
  return false;
}

// --- Painting ----------------------------------------------------------------------------------

void SetClientPainter(WindowHandle handle, ClientPainter painter) {
  if (host::HostWindow* window = Find(handle)) window->painter = std::move(painter);
}

bool FrameFitsWindow(WindowHandle handle, int32_t width, int32_t height, Rect* area) {
  const host::HostWindow* window = Find(handle);
  if (!window || !window->renderer) return false;
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(window->renderer, &outputWidth, &outputHeight);
  const Rect client = GetClientRect(handle);
  const int32_t band = host::BandHeight(*window);
  // The frame must match the client area and the output's width pixel for pixel, so it can be
  // drawn without scaling. An 800 by 600 frame under a menu needs an output at least 622 high and
  // gets the area {0, 22, 800, 622}.
  if (client.Width() != width || client.Height() != height || outputWidth != width || outputHeight < band + height) {
    return false;
  }
  *area = Rect{0, band, width, band + height};
  return true;
}

bool PresentedAtItsSize(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  if (!window || !window->renderer) return false;
  int outputWidth = 0, outputHeight = 0;
  SDL_GetRendererOutputSize(window->renderer, &outputWidth, &outputHeight);
  // Compares with the size PresentWindow last noted, so after a resize this is false until the
  // window has been through PresentWindow.
  return outputWidth == window->presentedWidth && outputHeight == window->presentedHeight;
}

namespace {

// Marks the window as being shown for the scope (see HostWindow::presenting).
class Presenting {
 public:
  // The earlier value is put back, not false, so the end of a nested showing does not unmark the
  // outer one. CanPresentPart reads the mark.
  explicit Presenting(host::HostWindow& window) : window_(window), was_(window.presenting) { window.presenting = true; }
  ~Presenting() { window_.presenting = was_; }
  Presenting(const Presenting&) = delete;
  Presenting& operator=(const Presenting&) = delete;

 private:
  host::HostWindow& window_;
  bool was_;
};

// Black under the menu band, whose menus may not cover all of it; a frame lies below it.
void ClearBand(const host::HostWindow& window, int width) {
  const int32_t band = host::BandHeight(window);
  if (band <= 0) return;
  const SDL_Rect strip{0, 0, width, band};
  // The draw colour and blend mode are not put back; whatever draws next has to set its own.
  SDL_SetRenderDrawColor(window.renderer, 0, 0, 0, 255);
  SDL_SetRenderDrawBlendMode(window.renderer, SDL_BLENDMODE_NONE);
  SDL_RenderFillRect(window.renderer, &strip);
}

}  // namespace

void PresentDrawnFrame(WindowHandle handle) {
  host::HostWindow* window = Find(handle);
  if (!window || !window->renderer) return;
  const Presenting presenting(*window);
  // The client's drawing may have left a viewport or clip behind. The band, the menus and the
  // overlay are placed in the whole window's coordinates and would be shifted or cut off.
  SDL_RenderSetViewport(window->renderer, nullptr);
  SDL_RenderSetClipRect(window->renderer, nullptr);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(window->renderer, &width, &height);
  ClearBand(*window, width);
  host::PaintMenus(handle);
  if (window->overlay && !window->overlayHidden) window->overlay();
  host::PresentToScreen(*window);
}

bool CanPresentPart(WindowHandle handle) {
  host::HostWindow* window = Find(handle);
  if (!window || !window->renderer || window->presenting) return false;
  // The overlay and an open menu lie over the frame, so the changed rectangles of the frame alone
  // would not give the window's picture.
  if (window->overlay && !window->overlayHidden) return false;
  if (window->menuBar && window->menuBar->IsOpen()) return false;
  return window->partial.Available(window->sdl, window->renderer);
}

bool BackHoldsShownFrame(WindowHandle handle) {
  const host::HostWindow* window = Find(handle);
  return window && window->backHoldsShown;
}

void PresentDrawnPart(WindowHandle handle, const std::vector<Rect>& changed) {
  host::HostWindow* window = Find(handle);
  if (!window || !window->renderer) return;
  // Asked before the window is marked below: Presenting sets the very flag that makes
  // CanPresentPart answer no.
  if (!CanPresentPart(handle)) return PresentDrawnFrame(handle);
  const Presenting presenting(*window);
  SDL_RenderSetViewport(window->renderer, nullptr);
  SDL_RenderSetClipRect(window->renderer, nullptr);
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(window->renderer, &width, &height);
  // Since the last swap the renderer holds nothing of the band: it is drawn again, and the whole
  // window shown.
  const bool whole = !window->backHoldsShown;
  if (whole) {
    ClearBand(*window, width);
    host::PaintMenus(handle);
  }
  if (host::PresentPartToScreen(*window, whole ? std::vector<Rect>{Rect{0, 0, width, height}} : changed)) return;
  // The partial showing did not go through, so the whole window is presented. The band and menus
  // are added now unless they were drawn above.
  if (!whole) {
    ClearBand(*window, width);
    host::PaintMenus(handle);
  }
  host::PresentToScreen(*window);
}

void PresentWindow(WindowHandle handle) {
  host::HostWindow* window = Find(handle);
  if (!window || !window->renderer) return;
  const Presenting presenting(*window);
  // Mesa's software OpenGL takes a window's new size only at a swap, so the first frame at a new
  // size (the first of all included) comes out at the old one: that frame is shown twice.
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(window->renderer, &width, &height);
  const bool newSize = width != window->presentedWidth || height != window->presentedHeight;
  // Noted before painting, so a painter that asks PresentedAtItsSize during this call is already
  // told yes.
  window->presentedWidth = width;
  window->presentedHeight = height;
  const Rect client = GetClientRect(handle);
  const SDL_Rect viewport{0, host::BandHeight(*window), client.Width(), client.Height()};
  // The painter covers its client area (it draws an opaque frame over all of it): only what lies
  // outside, the menu band and any edge, is cleared, so that no frame is written twice.
  const bool painterCovers = window->painter && viewport.w >= width && viewport.y + viewport.h >= height;
  for (int pass = newSize ? 2 : 1; pass > 0; --pass) {
    if (painterCovers) {
      ClearBand(*window, width);
    } else {
      SDL_SetRenderDrawColor(window->renderer, 0, 0, 0, 255);
      SDL_RenderClear(window->renderer);
    }
    if (window->painter) {
      // With this viewport the painter's 0,0 is the client area's corner below the band. It is
      // taken off again because the menus and the overlay count from the window's corner.
      SDL_RenderSetViewport(window->renderer, &viewport);
      window->painter();
      SDL_RenderSetViewport(window->renderer, nullptr);
    }
    host::PaintMenus(handle);
    if (window->overlay && !window->overlayHidden) window->overlay();
    // The first of two comes out at the old size: only the second goes into the tests' record.
    if (pass > 1) {
      SDL_RenderPresent(window->renderer);
      // After a swap the renderer's target can no longer be taken to hold the shown frame, so a
      // later part cannot build on it.
      window->backHoldsShown = false;
    } else {
      host::PresentToScreen(*window);
    }
  }
}

}  // namespace platform
