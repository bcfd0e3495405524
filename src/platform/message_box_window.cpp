#include "platform/message_box_window.h"

#include <SDL.h>

#include <algorithm>
#include <optional>
#include <string_view>

#include "platform/message_box.h"
#include "platform/message_box_layout.h"
#include "platform/imgui_support.h"
#include "platform/message_box_painter.h"
#include "platform/window_host_state.h"

namespace platform::host {
namespace {

std::function<void(const MessageBoxFrame&)>& FrameObserver() {
  static std::function<void(const MessageBoxFrame&)> observer;
  return observer;
}


// The game's window the box belongs to: a shown top-level one, the one with the keyboard first.
WindowHandle FindOwner() {
  WindowHandle owner = 0;
  for (const auto& [handle, window] : State().windows) {
    if (window.parent != 0 || !window.sdl || !window.visible || window.iconic) continue;
    if (SDL_GetWindowFlags(window.sdl) & SDL_WINDOW_INPUT_FOCUS) return handle;
    if (!owner) owner = handle;
  }
  return owner;
}

WindowHandle HandleOfSdlWindow(uint32_t id) {
  SDL_Window* sdl = SDL_GetWindowFromID(id);
  if (!sdl) return 0;
  for (const auto& [handle, window] : State().windows) {
    if (window.sdl == sdl) return handle;
  }
  return 0;
}

// A hint set for the scope, then put back as it was.
class ScopedHint {
 public:
  ScopedHint(const char* name, const char* value) : name_(name) {
    if (const char* previous = SDL_GetHint(name)) previous_ = previous;
    SDL_SetHint(name, value);
  }
  ~ScopedHint() {
    if (previous_) {
      SDL_SetHint(name_, previous_->c_str());
    } else {
      SDL_ResetHint(name_);
    }
  }
  ScopedHint(const ScopedHint&) = delete;
  ScopedHint& operator=(const ScopedHint&) = delete;

 private:
  const char* name_;
  std::optional<std::string> previous_;
};

// The usable area of the display the owner is on (the first display without one).
SDL_Rect UsableArea(SDL_Window* owner) {
  const int display = owner ? std::max(0, SDL_GetWindowDisplayIndex(owner)) : 0;
  SDL_Rect area{0, 0, 1280, 720};
  if (SDL_GetDisplayUsableBounds(display, &area) != 0 || area.w <= 0 || area.h <= 0) area = SDL_Rect{0, 0, 1280, 720};
  return area;
}

class ModalBox {
 public:
  ModalBox(std::string text, uint32_t flags) : text_(std::move(text)), flags_(flags), buttons_(ButtonsOf(flags)) {}
  ModalBox(const ModalBox&) = delete;
  ModalBox& operator=(const ModalBox&) = delete;

  ~ModalBox() { Close(); }

  bool Open(const std::string& caption) {
    std::vector<std::string_view> texts{text_};
    for (const MessageBoxButton& button : buttons_) texts.emplace_back(button.label);
    if (!painter_.Start(texts)) return false;
    owner_ = FindOwner();
    SDL_Window* ownerSdl = owner_ ? Find(owner_)->sdl : nullptr;
    const SDL_Rect usable = UsableArea(ownerSdl);
    const int32_t maxTextWidth = std::min(kMessageBoxMaxTextWidth, std::max(160, usable.w * 3 / 4));
    layout_ =
        LayOutMessageBox(text_, flags_, maxTextWidth, [this](std::string_view text) { return painter_.Measure(text); });
    int x = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    int y = x;
    uint32_t windowFlags = SDL_WINDOW_HIDDEN;
    if (ownerSdl) {
      int left = 0, top = 0, width = 0, height = 0;
      SDL_GetWindowPosition(ownerSdl, &left, &top);
      SDL_GetWindowSize(ownerSdl, &width, &height);
      x = std::clamp(left + (width - layout_.width) / 2, usable.x,
                     std::max(usable.x, usable.x + usable.w - layout_.width));
      y = std::clamp(top + (height - layout_.height) / 2, usable.y,
                     std::max(usable.y, usable.y + usable.h - layout_.height));
      windowFlags |= SDL_WINDOW_SKIP_TASKBAR;
    }
    if (flags_ & kMbTopMost) windowFlags |= SDL_WINDOW_ALWAYS_ON_TOP;
    {
      // Desktops place a dialog over its owner and keep it there. Making the renderer may make
      // the window again: the hint holds until then.
      ScopedHint dialog(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
      sdl_ = SDL_CreateWindow(caption.c_str(), x, y, layout_.width, layout_.height, windowFlags);
      if (sdl_) renderer_ = SDL_CreateRenderer(sdl_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_ || !painter_.Attach(renderer_)) return false;
    boxId_ = SDL_GetWindowID(sdl_);
    if (ownerSdl) {
      ownerId_ = SDL_GetWindowID(ownerSdl);
      SDL_SetWindowModalFor(sdl_, ownerSdl);
    }
    int keys = 0;
    const Uint8* held = SDL_GetKeyboardState(&keys);
    heldAtOpen_.assign(held, held + keys);
    // Events that came before the box are the game's: they wait for it, as does its input.
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) deferred_.push_back(event);
    // A window holding the pointer would keep the box's clicks; a full-screen game that gave way
    // to the box when it lost the keyboard would be gone from under it.
    if (State().capture) ReleaseMouseCapture();
    keepOwnerShown_.emplace(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_ShowWindow(sdl_);
    TakeFocus();
    shown_ = true;
    return true;
  }

  int Run() {
    Redraw();
    SDL_Event event;
    while (!answer_) {
      if (!SDL_WaitEvent(&event)) {
        answer_ = EscapeAnswerOf(flags_);
        break;
      }
      Handle(event);
    }
    return *answer_;
  }

  void Close() {
    painter_.Stop();  // its texture goes before the renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (sdl_) SDL_DestroyWindow(sdl_);
    renderer_ = nullptr;
    sdl_ = nullptr;
  }

  // After the box has gone: the game's window takes the keyboard back, then its events.
  void HandBack() {
    if (const HostWindow* owner = Find(owner_); shown_ && owner && owner->sdl) {
      SDL_RaiseWindow(owner->sdl);
      SDL_SetWindowInputFocus(owner->sdl);
    }
    for (SDL_Event& event : deferred_) SDL_PushEvent(&event);
  }

 private:
  void TakeFocus() {
    SDL_RaiseWindow(sdl_);
    // Without a window manager nothing else hands it the keyboard.
    SDL_SetWindowInputFocus(sdl_);
  }

  void Redraw() {
    painter_.Paint(layout_, IconOf(flags_), buttons_, look_);
    if (const auto& observer = FrameObserver()) observer(MessageBoxFrame{boxId_, text_, layout_.buttons});
  }

  void SetLook(MessageBoxLook look) {
    if (look.hot == look_.hot && look.pressed == look_.pressed && look.focus == look_.focus) return;
    look_ = look;
    Redraw();
  }

  void Handle(SDL_Event& event) {
    switch (event.type) {
      case SDL_QUIT:
        // The system ends the program: the box gives way and the game sees the quit.
        answer_ = EscapeAnswerOf(flags_);
        deferred_.push_back(event);
        return;
      case SDL_KEYDOWN:
        // The box has the keyboard whichever window the desktop gave it to.
        OnKeyDown(event.key);
        return;
      case SDL_KEYUP: {
        // A key the game saw go down is released there.
        const auto code = static_cast<size_t>(event.key.keysym.scancode);
        if (ownerId_ && code < heldAtOpen_.size() && heldAtOpen_[code]) {
          heldAtOpen_[code] = false;
          event.key.windowID = ownerId_;
          deferred_.push_back(event);
        }
        return;
      }
      case SDL_MOUSEMOTION:
        if (event.motion.windowID == boxId_) PointerMoved(Point{event.motion.x, event.motion.y});
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (event.button.windowID != boxId_) {
          if (event.type == SDL_MOUSEBUTTONDOWN) TakeFocus();  // a click on the game brings the box back
        } else if (event.button.button == SDL_BUTTON_LEFT) {
          Pointer(event.type == SDL_MOUSEBUTTONDOWN, Point{event.button.x, event.button.y});
        }
        return;
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
        if (event.tfinger.windowID == boxId_) {
          const Point point{static_cast<int32_t>(event.tfinger.x * static_cast<float>(layout_.width)),
                            static_cast<int32_t>(event.tfinger.y * static_cast<float>(layout_.height))};
          Pointer(event.type == SDL_FINGERDOWN, point);
        }
        return;
      case SDL_TEXTINPUT:
      case SDL_TEXTEDITING:
      case SDL_MOUSEWHEEL:
      case SDL_FINGERMOTION:
        return;
      case SDL_WINDOWEVENT:
        OnWindowEvent(event);
        return;
      case SDL_USEREVENT:
        // Wake-ups carry nothing: one is enough to pass on.
        if (!wakeDeferred_) deferred_.push_back(event);
        wakeDeferred_ = true;
        return;
      default:
        deferred_.push_back(event);
        return;
    }
  }

  void OnKeyDown(const SDL_KeyboardEvent& key) {
    // A key held since before the box repeats: only a new press answers.
    if (key.repeat) return;
    const int count = static_cast<int>(buttons_.size());
    MessageBoxLook look = look_;
    switch (key.keysym.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
      case SDLK_SPACE:
        answer_ = buttons_[static_cast<size_t>(look_.focus)].answer;
        return;
      case SDLK_ESCAPE:
        answer_ = EscapeAnswerOf(flags_);
        return;
      case SDLK_TAB:
        look.focus = (look.focus + ((key.keysym.mod & KMOD_SHIFT) ? count - 1 : 1)) % count;
        break;
      case SDLK_RIGHT:
        look.focus = std::min(count - 1, look.focus + 1);
        break;
      case SDLK_LEFT:
        look.focus = std::max(0, look.focus - 1);
        break;
      default:
        return;
    }
    SetLook(look);
  }

  void PointerMoved(Point point) {
    MessageBoxLook look = look_;
    look.hot = ButtonAt(layout_, point);
    SetLook(look);
  }

  // A button answers when the pointer goes down and up on it.
  void Pointer(bool down, Point point) {
    const int button = ButtonAt(layout_, point);
    MessageBoxLook look = look_;
    look.hot = button;
    if (down) {
      look.pressed = button;
    } else {
      if (button >= 0 && button == look_.pressed) answer_ = buttons_[static_cast<size_t>(button)].answer;
      look.pressed = -1;
    }
    if (!answer_) SetLook(look);
  }

  void OnWindowEvent(const SDL_Event& event) {
    const SDL_WindowEvent& window = event.window;
    if (window.windowID == boxId_) {
      switch (window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          Redraw();
          break;
        case SDL_WINDOWEVENT_CLOSE:
          answer_ = EscapeAnswerOf(flags_);
          break;
        default:
          break;
      }
      return;
    }
    const WindowHandle handle = HandleOfSdlWindow(window.windowID);
    switch (window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
        Repaint(handle);
        return;
      case SDL_WINDOWEVENT_CLOSE:
        return;  // the game's window waits for the box, its close box with it
      case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (handle) TakeFocus();
        break;
      default:
        break;
    }
    deferred_.push_back(event);
  }

  // The game's window shows its last frame again, unless the box came up while that frame was
  // being made: drawing it then would show, or act on, half of it.
  static void Repaint(WindowHandle handle) {
    const HostWindow* window = Find(handle);
    if (!window || !window->renderer || window->sceneUnderWay || window->presenting ||
        SDL_GetRenderTarget(window->renderer)) {
      return;
    }
    PresentWindow(handle);
  }

  const std::string text_;
  const uint32_t flags_;
  const std::vector<MessageBoxButton> buttons_;
  MessageBoxPainter painter_;
  MessageBoxLayout layout_;
  MessageBoxLook look_;
  SDL_Window* sdl_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  uint32_t boxId_ = 0;
  WindowHandle owner_ = 0;
  uint32_t ownerId_ = 0;
  std::optional<int> answer_;
  std::vector<SDL_Event> deferred_;  // the game's events, handed back when the box has gone
  std::optional<ScopedHint> keepOwnerShown_;
  std::vector<bool> heldAtOpen_;  // by scan code: keys down when the box came up
  bool wakeDeferred_ = false;
  bool shown_ = false;
};

}  // namespace

int RunMessageBoxWindow(const std::string& text, const std::string& caption, uint32_t flags) {
  if (!State().video || !DriverShowsWindows()) return -1;
  ModalBox box(text, flags);
  const int answer = box.Open(caption) ? box.Run() : -1;
  box.Close();
  box.HandBack();
  return answer;
}

void SetMessageBoxFrameObserver(std::function<void(const MessageBoxFrame&)> observer) {
  FrameObserver() = std::move(observer);
}

}  // namespace platform::host
