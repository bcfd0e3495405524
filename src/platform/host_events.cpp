// The host's input and window events as the engine's messages. The menu bars see pointer and
// key events first; what they take never reaches the window.
#include <SDL.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/frame_record.h"
#include "platform/window_host_state.h"

namespace platform::host {
namespace {

uint32_t VirtualKeyOf(SDL_Scancode code) {
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 0x41 + (code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return 0x31 + (code - SDL_SCANCODE_1);
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return VK_F1 + (code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return 0x61 + (code - SDL_SCANCODE_KP_1);
  switch (code) {
    case SDL_SCANCODE_0:
      return 0x30;
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    case SDL_SCANCODE_ESCAPE:
      return VK_ESCAPE;
    case SDL_SCANCODE_BACKSPACE:
      return VK_BACK;
    case SDL_SCANCODE_TAB:
      return VK_TAB;
    case SDL_SCANCODE_SPACE:
      return VK_SPACE;
    case SDL_SCANCODE_MINUS:
      return VK_OEM_MINUS;
    case SDL_SCANCODE_EQUALS:
      return VK_OEM_PLUS;
    case SDL_SCANCODE_LEFTBRACKET:
      return VK_OEM_4;
    case SDL_SCANCODE_RIGHTBRACKET:
      return VK_OEM_6;
    case SDL_SCANCODE_BACKSLASH:
      return VK_OEM_5;
    case SDL_SCANCODE_SEMICOLON:
      return VK_OEM_1;
    case SDL_SCANCODE_APOSTROPHE:
      return VK_OEM_7;
    case SDL_SCANCODE_GRAVE:
      return VK_OEM_3;
    case SDL_SCANCODE_COMMA:
      return VK_OEM_COMMA;
    case SDL_SCANCODE_PERIOD:
      return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH:
      return VK_OEM_2;
    case SDL_SCANCODE_NONUSBACKSLASH:
      return VK_OEM_102;
    case SDL_SCANCODE_CAPSLOCK:
      return VK_CAPITAL;
    case SDL_SCANCODE_PRINTSCREEN:
      return VK_SNAPSHOT;
    case SDL_SCANCODE_SCROLLLOCK:
      return VK_SCROLL;
    case SDL_SCANCODE_PAUSE:
      return VK_PAUSE;
    case SDL_SCANCODE_INSERT:
      return VK_INSERT;
    case SDL_SCANCODE_HOME:
      return VK_HOME;
    case SDL_SCANCODE_PAGEUP:
      return VK_PRIOR;
    case SDL_SCANCODE_DELETE:
      return VK_DELETE;
    case SDL_SCANCODE_END:
      return VK_END;
    case SDL_SCANCODE_PAGEDOWN:
      return VK_NEXT;
    case SDL_SCANCODE_RIGHT:
      return VK_RIGHT;
    case SDL_SCANCODE_LEFT:
      return VK_LEFT;
    case SDL_SCANCODE_DOWN:
      return VK_DOWN;
    case SDL_SCANCODE_UP:
      return VK_UP;
    case SDL_SCANCODE_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    case SDL_SCANCODE_KP_PERIOD:
      return VK_DECIMAL;
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
      return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
      return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
      return VK_MENU;
    case SDL_SCANCODE_LGUI:
      return VK_LWIN;
    case SDL_SCANCODE_RGUI:
      return VK_RWIN;
    case SDL_SCANCODE_APPLICATION:
      return VK_APPS;
    default:
      return 0;
  }
}

// The side-specific key that the generic Shift, Ctrl and Alt codes stand for.
uint32_t SideKeyOf(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_LSHIFT:
      return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT:
      return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL:
      return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL:
      return VK_RCONTROL;
    case SDL_SCANCODE_LALT:
      return VK_LMENU;
    case SDL_SCANCODE_RALT:
      return VK_RMENU;
    default:
      return 0;
  }
}

WindowHandle HandleOf(uint32_t sdlWindowId) {
  SDL_Window* sdl = SDL_GetWindowFromID(sdlWindowId);
  for (const auto& [handle, window] : State().windows) {
    if (window.sdl && window.sdl == sdl) return handle;
  }
  return 0;
}

void Post(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard<std::mutex> lock(QueueMutex());
  // One paint request at a time is enough.
  if (message == WM_PAINT) {
    for (const Message& queued : Queue()) {
      if (queued.window == window && queued.message == WM_PAINT) return;
    }
  }
  Queue().push_back(Message{window, message, wParam, lParam});
}

// A menu band on show inside the top-level window: the window's own, or a visible child strip.
struct Band {
  WindowHandle owner = 0;  // receives the chosen command
  HostWindow* window = nullptr;
  Point origin;  // of the band in the top-level window's coordinates
};

std::vector<Band> BandsOf(WindowHandle topLevel) {
  std::vector<Band> bands;
  HostWindow* top = Find(topLevel);
  if (!top) return bands;
  for (auto& [handle, window] : State().windows) {
    if (window.parent == topLevel && window.visible && window.menu) {
      const Rect topRect = GetWindowRect(topLevel);
      bands.push_back({handle, &window, Point{window.rect.left - topRect.left, window.rect.top - topRect.top}});
    }
  }
  if (top->menu && BandHeight(*top) > 0) bands.push_back({topLevel, top, Point{0, 0}});
  return bands;
}

const std::vector<HostMenuItem>& ItemsOf(const HostWindow& window) {
  static const std::vector<HostMenuItem> none;
  auto found = State().menus.find(window.menu);
  return found == State().menus.end() ? none : found->second;
}

Point Local(const Band& band, int x, int y) { return Point{x - band.origin.x, y - band.origin.y}; }

void Chosen(const Band& band, const std::optional<uint32_t>& command) {
  if (!command) return;
  Post(band.owner, WM_COMMAND, *command, 0);
  NoteTestState("menu-chosen", std::to_string(*command));
}

// A bar about to be entered tells its owner first, which brings its items' states up to date:
// they are greyed or checked by what the game is doing now, not when the bar was last used.
void EnteringMenu(const Band& band) { SendAppMessage(band.owner, WM_INITMENU, band.window->menu, 0); }

// What a bar shows, as the end-to-end tests read it: idle, a title lit under the pointer, a title
// highlighted, or a title's list open.
std::string MenuBarShows(const MenuBarController& menu) {
  if (menu.IsOpen()) return "list " + std::to_string(menu.GetOpenTitle());
  if (menu.IsActive()) return "title " + std::to_string(menu.GetHotTitle());
  if (menu.GetHotTitle() >= 0) return "hover " + std::to_string(menu.GetHotTitle());
  return "idle";
}

// Reports the bar's new look when what happened while the object lived changed it.
class MenuBarChange {
 public:
  explicit MenuBarChange(const MenuBarController& menu)
      : menu_(menu), before_(ActiveFrameRecord() ? MenuBarShows(menu) : std::string()) {}
  ~MenuBarChange() {
    if (!ActiveFrameRecord()) return;
    const std::string after = MenuBarShows(menu_);
    if (after != before_) NoteTestState("menu-bar", after);
  }
  MenuBarChange(const MenuBarChange&) = delete;
  MenuBarChange& operator=(const MenuBarChange&) = delete;

 private:
  const MenuBarController& menu_;
  const std::string before_;
};

// Offers a pointer event to the bands; true when one took it.
bool RouteMouseToMenus(WindowHandle topLevel, const SDL_Event& event) {
  bool taken = false;
  for (Band& band : BandsOf(topLevel)) {
    MenuBarController& menu = *band.window->menuBar;
    const MenuBarChange change(menu);
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT && !menu.IsActive()) {
      const Point point = Local(band, event.button.x, event.button.y);
      if (point.y >= 0 && point.y < GetMenuBarHeight() && point.x >= 0) EnteringMenu(band);
    }
    const std::vector<HostMenuItem>& items = ItemsOf(*band.window);
    std::optional<uint32_t> command;
    switch (event.type) {
      case SDL_MOUSEMOTION: {
        const Point point = Local(band, event.motion.x, event.motion.y);
        const bool inBand = point.y >= 0 && point.y < GetMenuBarHeight() && point.x >= 0;
        // A title lit under the pointer goes out when the pointer leaves the band.
        if (menu.IsActive() || inBand || menu.GetHotTitle() >= 0) taken = menu.OnMouseMove(items, point) || taken;
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT) {
          taken = menu.OnMouseDown(items, Local(band, event.button.x, event.button.y)) || taken;
        } else if (menu.IsActive()) {
          taken = true;
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT) {
          taken = menu.OnMouseUp(items, Local(band, event.button.x, event.button.y), &command) || taken;
          Chosen(band, command);
        } else if (menu.IsActive()) {
          taken = true;
        }
        break;
      default:
        break;
    }
    if (taken) return true;
  }
  return false;
}

bool RouteKeyToMenus(WindowHandle topLevel, const SDL_KeyboardEvent& key, uint32_t virtualKey) {
  std::vector<Band> bands = BandsOf(topLevel);
  if (bands.empty()) return false;
  // The active bar takes the keyboard; otherwise the first one listens for Alt and F10.
  Band* target = &bands.front();
  for (Band& band : bands) {
    if (band.window->menuBar->IsActive()) target = &band;
  }
  MenuBarController& menu = *target->window->menuBar;
  const MenuBarChange change(menu);
  std::optional<uint32_t> command;
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  const bool wasActive = menu.IsActive();
  if (!wasActive && key.type == SDL_KEYDOWN && (alt || virtualKey == VK_F10 || virtualKey == VK_MENU)) {
    EnteringMenu(*target);
  }
  const std::vector<HostMenuItem>& items = ItemsOf(*target->window);
  const bool taken = key.type == SDL_KEYDOWN ? menu.OnKeyDown(items, virtualKey, alt && virtualKey != VK_MENU, &command)
                                             : menu.OnKeyUp(items, virtualKey);
  Chosen(*target, command);
  // A bar that let go to pass a key on is drawn idle at once, before the key's own effect.
  if (!taken && wasActive) PresentWindow(topLevel);
  return taken;
}

// The pointer left the window: a title lit under it goes out (an open list stays).
void PointerLeft(WindowHandle topLevel) {
  bool changed = false;
  for (Band& band : BandsOf(topLevel)) {
    MenuBarController& menu = *band.window->menuBar;
    const MenuBarChange change(menu);
    const int before = menu.GetHotTitle();
    menu.OnMouseMove(ItemsOf(*band.window), Point{-1, -1});
    changed = changed || menu.GetHotTitle() != before;
  }
  if (changed) PresentWindow(topLevel);
}

// The desktop asked to close the window: with Alt+F4 it took the F4, and the Alt the window saw
// was no tap on the menu bars.
void ForgetAltTaps(WindowHandle topLevel) {
  bool closed = false;
  for (Band& band : BandsOf(topLevel)) {
    const MenuBarChange change(*band.window->menuBar);
    closed = band.window->menuBar->ForgetAltTap() || closed;
  }
  if (closed) PresentWindow(topLevel);
}

void TranslateKey(WindowHandle window, const SDL_KeyboardEvent& key) {
  const uint32_t virtualKey = VirtualKeyOf(key.keysym.scancode);
  if (virtualKey == 0) return;
  const bool down = key.type == SDL_KEYDOWN;
  const bool menusHadIt = RouteKeyToMenus(window, key, virtualKey);
  SetKeyDownNow(virtualKey, down);
  if (const uint32_t side = SideKeyOf(key.keysym.scancode)) SetKeyDownNow(side, down);
  if (menusHadIt) {
    PresentWindow(window);
    return;
  }
  const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_MENU;
  const bool system = alt || virtualKey == VK_F10;
  const uint32_t message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  const bool extended = key.keysym.scancode == SDL_SCANCODE_KP_ENTER || key.keysym.scancode == SDL_SCANCODE_RCTRL ||
                        key.keysym.scancode == SDL_SCANCODE_RALT ||
                        (key.keysym.scancode >= SDL_SCANCODE_INSERT && key.keysym.scancode <= SDL_SCANCODE_UP);
  uintptr_t lParam = 1;
  if (extended) lParam |= 1u << 24;
  if (alt) lParam |= 1u << 29;
  if (key.repeat || !down) lParam |= 1u << 30;
  if (!down) lParam |= 1u << 31;
  Post(window, message, virtualKey, static_cast<intptr_t>(lParam));
}

uintptr_t ButtonFlags(uint32_t buttons) {
  uintptr_t flags = 0;
  if (buttons & SDL_BUTTON_LMASK) flags |= 0x0001;
  if (buttons & SDL_BUTTON_RMASK) flags |= 0x0002;
  if (IsKeyDownNow(VK_SHIFT)) flags |= 0x0004;
  if (IsKeyDownNow(VK_CONTROL)) flags |= 0x0008;
  if (buttons & SDL_BUTTON_MMASK) flags |= 0x0010;
  return flags;
}

// Where the pointer is, in screen coordinates, from an event at window point (x, y).
void NoteCursor(WindowHandle window, int32_t x, int32_t y) {
  const Rect rect = GetWindowRect(window);
  State().cursor = Point{rect.left + x, rect.top + y};
  State().cursorFromEvents = true;
}

void TranslateMouse(WindowHandle window, const SDL_Event& event) {
  if (event.type == SDL_MOUSEMOTION && event.motion.which != SDL_TOUCH_MOUSEID) {
    NoteCursor(window, event.motion.x, event.motion.y);
  }
  if (RouteMouseToMenus(window, event)) {
    PresentWindow(window);
    return;
  }
  HostWindow* host = Find(window);
  const int32_t band = host ? BandHeight(*host) : 0;
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) return;
      const intptr_t at = MakeLParam(event.motion.x, event.motion.y - band);
      Post(window, WM_SETCURSOR, window, MakeLParam(HTCLIENT, WM_MOUSEMOVE));
      Post(window, WM_MOUSEMOVE, ButtonFlags(event.motion.state), at);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (event.button.which == SDL_TOUCH_MOUSEID) return;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      uint32_t message = 0;
      switch (event.button.button) {
        case SDL_BUTTON_LEFT:
          message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          break;
        case SDL_BUTTON_RIGHT:
          message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
          break;
        case SDL_BUTTON_MIDDLE:
          message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
          break;
        default:
          return;
      }
      if (event.button.y < band) return;  // the band itself belongs to the menu
      Post(window, message, ButtonFlags(SDL_GetMouseState(nullptr, nullptr)),
           MakeLParam(event.button.x, event.button.y - band));
      return;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID || event.wheel.y == 0) return;
      const Point cursor = GetCursorPosition();
      const int32_t delta = event.wheel.y * 120 * (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1);
      Post(window, WM_MOUSEWHEEL, static_cast<uintptr_t>(static_cast<uint16_t>(delta)) << 16,
           MakeLParam(cursor.x, cursor.y));
      return;
    }
    default:
      return;
  }
}

void TranslateTouch(const SDL_TouchFingerEvent& finger) {
  // Touch goes to the first top-level window; its coordinates are fractions of that window.
  for (const auto& [handle, window] : State().windows) {
    if (!window.sdl) continue;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window.sdl, &x, &y);
    SDL_GetWindowSize(window.sdl, &w, &h);
    TouchRecord record;
    record.x = static_cast<int32_t>((x + finger.x * static_cast<float>(w)) * 100.0f);
    record.y = static_cast<int32_t>((y + finger.y * static_cast<float>(h)) * 100.0f);
    record.flags = finger.type == SDL_FINGERDOWN ? TOUCHEVENTF_DOWN
                   : finger.type == SDL_FINGERUP ? TOUCHEVENTF_UP
                                                 : TOUCHEVENTF_MOVE;
    PostTouch(handle, {record});
    return;
  }
}

// Only the window's latest place and size count: an event that a later move or resize of our own
// has overtaken (one that a running dialog held back and hands on after it closed, say) would put
// an old size back into the record, and the picture would follow a size the window no longer has.
// SDL takes its own record of the window from each request and each event it reads.
bool DescribesWindowNow(const host::HostWindow& host, const SDL_WindowEvent& event, void (*now)(SDL_Window*, int*, int*)) {
  if (!host.sdl) return true;
  int first = 0, second = 0;
  now(host.sdl, &first, &second);
  return first == event.data1 && second == event.data2;
}

void TranslateWindowEvent(WindowHandle window, const SDL_WindowEvent& event) {
  HostWindow* host = Find(window);
  switch (event.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      // What the window showed is (partly) gone: the next frame is shown whole.
      if (host) host->backHoldsShown = false;
      Post(window, WM_PAINT, 0, 0);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Post(window, WM_ACTIVATE, WA_ACTIVE, 0);
      break;
    case SDL_WINDOWEVENT_LEAVE:
      State().cursorFromEvents = false;
      PointerLeft(window);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (host) {
        const MenuBarChange change(*host->menuBar);
        host->menuBar->ForgetAltTap();
        host->menuBar->Close();
      }
      Post(window, WM_ACTIVATE, WA_INACTIVE, 0);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      ForgetAltTaps(window);
      Post(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    // A window moved or sized from outside (the window manager, the player's drag) keeps its
    // record in step, so that the band, the picture and a later return from full screen use
    // the place and size it has now.
    case SDL_WINDOWEVENT_MOVED:
      if (host && !host->fullScreen && DescribesWindowNow(*host, event, SDL_GetWindowPosition)) {
        host->rect = Rect{event.data1, event.data2, event.data1 + host->rect.Width(), event.data2 + host->rect.Height()};
      }
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      if (host && !host->fullScreen && (event.data1 != host->rect.Width() || event.data2 != host->rect.Height()) &&
          DescribesWindowNow(*host, event, SDL_GetWindowSize)) {
        host->rect.right = host->rect.left + event.data1;
        host->rect.bottom = host->rect.top + event.data2;
        const Rect client = GetClientRect(window);
        Post(window, WM_SIZE, SIZE_RESTORED,
             static_cast<intptr_t>((client.Width() & 0xFFFF) | ((client.Height() & 0xFFFF) << 16)));
      }
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      if (host) host->iconic = true;
      Post(window, WM_SIZE, SIZE_MINIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_MAXIMIZED:
      Post(window, WM_SIZE, SIZE_MAXIMIZED, 0);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      if (host) host->iconic = false;
      Post(window, WM_SIZE, SIZE_RESTORED, 0);
      break;
    default:
      break;
  }
}

}  // namespace

void GatherHostEvents() {
  // Reading the display's connection costs microseconds; a loop that turns many times in a
  // millisecond reads it once in that millisecond and otherwise takes what SDL holds already
  // (wake-ups, and the events a block on the queue read). A real clock: the engine's may be
  // stopped by a test.
  static int64_t lastRead = -1;
  const int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  if (now != lastRead) {
    SDL_PumpEvents();
    lastRead = now;
  }
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    NoteArrival();
    switch (event.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (WindowHandle window = HandleOf(event.key.windowID)) TranslateKey(window, event.key);
        break;
      case SDL_MOUSEMOTION:
        if (WindowHandle window = HandleOf(event.motion.windowID)) TranslateMouse(window, event);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (WindowHandle window = HandleOf(event.button.windowID)) TranslateMouse(window, event);
        break;
      case SDL_MOUSEWHEEL:
        if (WindowHandle window = HandleOf(event.wheel.windowID)) TranslateMouse(window, event);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION:
        TranslateTouch(event.tfinger);
        break;
      case SDL_WINDOWEVENT:
        if (WindowHandle window = HandleOf(event.window.windowID)) TranslateWindowEvent(window, event.window);
        break;
      case SDL_TEXTINPUT:
        if (WindowHandle window = HandleOf(event.text.windowID); window && State().textInput) {
          NoteTypedText(window, event.text.text);
        }
        break;
      case SDL_TEXTEDITING:
        if (WindowHandle window = HandleOf(event.edit.windowID); window && State().textInput) {
          NoteEditingText(window, event.edit.text, event.edit.start, event.edit.length);
        }
        break;
      case SDL_TEXTEDITING_EXT:
        if (WindowHandle window = HandleOf(event.editExt.windowID); window && State().textInput) {
          NoteEditingText(window, event.editExt.text ? event.editExt.text : "", event.editExt.start,
                          event.editExt.length);
        }
        SDL_free(event.editExt.text);
        break;
      case SDL_RENDER_TARGETS_RESET:
        ++State().renderTargetResets;
        break;
      case SDL_RENDER_DEVICE_RESET:
        ++State().renderDeviceResets;
        break;
      case SDL_QUIT: {
        // Only a signal or the desktop's session end sends this (closing the window does not, see
        // StartVideo): the system, not the player, ends the program, so nobody is asked to
        // confirm and the main window goes at once, as when the game quits.
        SetEndRequestedBySystem(true);
        WindowHandle main = 0;
        for (const auto& [handle, window] : State().windows) {
          if (window.sdl && !window.parent) {
            main = handle;
            break;
          }
        }
        if (main) DestroyHostWindow(main);
        break;
      }
      default:
        break;
    }
  }
  FlushTypedText();
}

}  // namespace platform::host
