// Runs dialogs inside the game's window: a Dear ImGui context of the dialog's own draws the
// widgets over the window's last picture through the window's overlay, and the host's events are
// turned into its pointer and keys. Events meant for the game wait until the dialog has gone.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dialog_ui.h"
#include "platform/frame_record.h"
#include "platform/imgui_mapped_face.h"
#include "platform/imgui_support.h"
#include "platform/window_host_state.h"

namespace platform {
namespace {

using host::Find;
using host::HostWindow;
using host::State;

constexpr float kTooltipWidth = 400.0f;

std::function<void(const DialogFrameSeen&)>& FrameObserver() {
  static std::function<void(const DialogFrameSeen&)> observer;
  return observer;
}


class ImGuiDialogUi final : public DialogUi {
 public:
  void BeginFrame(bool closeAsked, bool confirmAsked) {
    closeAsked_ = closeAsked;
    confirmAsked_ = confirmAsked;
    next_ = 0;
  }
  void NoteClosed() { closeAsked_ = true; }

  int Tabs(const std::vector<std::string>& labels, int current, uint32_t greyed) override {
    int chosen = current;
    if (ImGui::BeginTabBar(Id("tabs").c_str())) {
      for (size_t i = 0; i < labels.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool grey = (greyed >> i) & 1u;
        ImGui::BeginDisabled(grey);
        // The model owns the choice: the tab bar is told whenever it differs.
        const ImGuiTabItemFlags flags = index == current && shownTab_ != current ? ImGuiTabItemFlags_SetSelected : 0;
        if (ImGui::BeginTabItem((labels[i] + "##tab" + std::to_string(i)).c_str(), nullptr, flags)) {
          if (index != current && shownTab_ == current) chosen = index;
          ImGui::EndTabItem();
        }
        ImGui::EndDisabled();
      }
      ImGui::EndTabBar();
    }
    shownTab_ = current;
    return chosen;
  }

  bool Radio(const std::string& label, bool on, bool enabled) override {
    ImGui::BeginDisabled(!enabled);
    const bool clicked = ImGui::RadioButton(Labelled(label).c_str(), on);
    ImGui::EndDisabled();
    return clicked && enabled;
  }

  bool CheckBox(const std::string& label, bool on, bool enabled) override {
    ImGui::BeginDisabled(!enabled);
    bool value = on;
    const bool clicked = ImGui::Checkbox(Labelled(label).c_str(), &value);
    ImGui::EndDisabled();
    return clicked && enabled;
  }

  int List(const std::string& heading, const std::vector<std::string>& rows, int selected, bool enabled,
           int visibleRows) override {
    int chosen = selected;
    ImGui::TextUnformatted(heading.c_str());
    ImGui::BeginDisabled(!enabled);
    const float height = ImGui::GetTextLineHeightWithSpacing() * static_cast<float>(visibleRows) + 6.0f;
    if (ImGui::BeginListBox(Id("list").c_str(), ImVec2(-1.0f, height))) {
      for (size_t i = 0; i < rows.size(); ++i) {
        const int index = static_cast<int>(i);
        if (ImGui::Selectable((rows[i] + "##row" + std::to_string(i)).c_str(), index == selected)) chosen = index;
        if (index == selected && scrollTo_ != selected) ImGui::SetScrollHereY();
      }
      ImGui::EndListBox();
    }
    ImGui::EndDisabled();
    scrollTo_ = selected;
    return enabled ? chosen : selected;
  }

  SliderChange Slider(int* value, int min, int max) override {
    ImGui::SetNextItemWidth(-1.0f);
    const bool moved = ImGui::SliderInt(Id("slider").c_str(), value, min, max, "%d%%");
    if (moved) return SliderChange::kMoved;
    return ImGui::IsItemDeactivated() ? SliderChange::kReleased : SliderChange::kNone;
  }

  void Text(const std::string& text) override { ImGui::TextUnformatted(text.c_str()); }
  int32_t MeasureText(const std::string& text) override {
    return static_cast<int32_t>(std::ceil(ImGui::CalcTextSize(text.c_str()).x));
  }
  int32_t LineWidth() override { return static_cast<int32_t>(ImGui::GetContentRegionAvail().x); }

  bool Link(const std::string& text) override {
    ImGui::TextColored(ImVec4(0.0f, 0.0f, 1.0f, 1.0f), "%s", text.c_str());
    const ImVec2 a = ImGui::GetItemRectMin();
    const ImVec2 b = ImGui::GetItemRectMax();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(a.x, b.y), b, IM_COL32(0, 0, 255, 255));
    if (ImGui::IsItemHovered()) SDL_SetCursor(HandCursor());
    return ImGui::IsItemClicked();
  }

  bool Button(const std::string& label, bool enabled) override {
    ImGui::BeginDisabled(!enabled);
    const float width = ImGui::CalcTextSize(label.c_str()).x + ImGui::GetStyle().FramePadding.x * 2;
    const bool clicked = ImGui::Button(Labelled(label).c_str(), ImVec2(std::max(96.0f, width), 0.0f));
    ImGui::EndDisabled();
    return clicked && enabled;
  }

  void Progress(float fraction) override { ImGui::ProgressBar(fraction, ImVec2(-1.0f, 0.0f), ""); }
  void SameLine() override { ImGui::SameLine(); }
  void Separator() override { ImGui::Separator(); }

  void Tooltip(const std::string& text) override {
    if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
    ImGui::BeginTooltip();
    ImGui::PushTextWrapPos(kTooltipWidth);
    ImGui::TextUnformatted(text.c_str());
    ImGui::PopTextWrapPos();
    ImGui::EndTooltip();
  }

  bool CloseAsked() override { return closeAsked_; }
  bool ConfirmAsked() override { return confirmAsked_; }

  ~ImGuiDialogUi() override {
    if (hand_) SDL_FreeCursor(hand_);
  }

 private:
  // Widgets with the same text stay apart.
  std::string Id(const char* kind) { return std::string("##") + kind + std::to_string(next_++); }
  std::string Labelled(const std::string& label) { return label + Id("w"); }
  SDL_Cursor* HandCursor() {
    if (!hand_) hand_ = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    return hand_;
  }

  bool closeAsked_ = false;
  bool confirmAsked_ = false;
  int next_ = 0;
  int shownTab_ = -1;
  int scrollTo_ = -2;
  SDL_Cursor* hand_ = nullptr;
};

struct PointerState {
  int x = -1;
  int y = -1;
  bool down = false;
  float wheel = 0.0f;
};

// The dialog can resize its own window (the window-size slider), and the window keeps its centre:
// the pointer then stands elsewhere in it without having moved, and no motion comes to say so;
// a slider dragged would follow the old place and swing the size back. The pointer is kept where
// it stands on the screen until the next motion tells where it is.
void FollowWindowUnderPointer(SDL_Window* window, SDL_Rect& place, PointerState& pointer) {
  SDL_Rect now{};
  SDL_GetWindowPosition(window, &now.x, &now.y);
  SDL_GetWindowSize(window, &now.w, &now.h);
  if (SDL_RectEquals(&now, &place)) return;
  if (pointer.x >= 0) {
    pointer.x += place.x - now.x;
    pointer.y += place.y - now.y;
  }
  place = now;
}

// Wake-ups carry nothing: one is enough to hand the game when the dialog has gone.
void KeepWake(const SDL_Event& event, std::vector<SDL_Event>& deferred, bool& kept) {
  if (!kept) deferred.push_back(event);
  kept = true;
}

class DialogPainter {
 public:
  DialogPainter(const DialogPainter&) = delete;
  DialogPainter& operator=(const DialogPainter&) = delete;
  DialogPainter() = default;
  ~DialogPainter() { Stop(); }

  bool Start(const DialogDescription& description, WindowHandle owner) {
    owner_ = owner;
    host::ImGuiContextScope use(nullptr);
    context_ = ImGui::CreateContext();
    if (!context_) return false;
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImFontGlyphRangesBuilder builder;
    builder.AddRanges(io.Fonts->GetGlyphRangesDefault());
    builder.AddText(description.titleUtf8.c_str());
    for (const std::string& text : description.texts) builder.AddText(text.c_str());
    builder.BuildRanges(&ranges_);
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    font_ = host::AddGameFont(face_, fallback_, ranges_.Data);
    ImGui::StyleColorsLight();
    ImGui::GetStyle().WindowRounding = 0.0f;
    return io.Fonts->Build();
  }

  // Follows the window's renderer: a device that makes its renderer again takes the painter's
  // texture with the old one, and the painter starts over on the new one.
  bool Attach() {
    HostWindow* window = Find(owner_);
    if (!window || !window->renderer) return false;
    if (renderer_ == window->renderer) return true;
    Detach();
    host::ImGuiContextScope use(context_);
    if (!ImGui_ImplSDLRenderer_Init(window->renderer)) return false;
    renderer_ = window->renderer;
    rendererUser_ = host::AddRendererUser(owner_, [this] { Detach(); });
    return true;
  }

  // Builds the next frame; returns whether the dialog's window took another size or place in it
  // (a window that fits its contents follows them a frame late, so one more frame is due).
  bool Build(const DialogDescription& description, ImGuiDialogUi& ui, const std::function<void(DialogUi&)>& draw,
             const PointerState& pointer) {
    host::ImGuiContextScope use(context_);
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    io.DeltaTime = 1.0f / 60.0f;
    io.MousePos = ImVec2(static_cast<float>(pointer.x), static_cast<float>(pointer.y));
    io.MouseDown[0] = pointer.down;
    io.MouseWheel = pointer.wheel;
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui::NewFrame();
    ImGui::PushFont(font_);
    // The game's picture stays visible but dimmed: it takes no input while the dialog runs.
    ImGui::GetBackgroundDrawList()->AddRectFilled(ImVec2(0, 0), io.DisplaySize, IM_COL32(0, 0, 0, 96));
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
    // A window made small (half the game's size) is smaller than the larger dialogs: they keep
    // inside it and scroll rather than lose their buttons off its edges.
    const float dialogWidth = std::min(static_cast<float>(description.width), io.DisplaySize.x);
    ImGui::SetNextWindowSize(ImVec2(dialogWidth, 0.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSizeConstraints(ImVec2(dialogWidth, 0.0f), io.DisplaySize);
    bool open = true;
    ImGui::Begin((description.titleUtf8 + "##dialog").c_str(), &open,
                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::SetWindowFocus();
    if (!open) ui.NoteClosed();
    draw(ui);
    const ImVec2 place = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    ImGui::End();
    ImGui::PopFont();
    ImGui::Render();
    built_ = true;
    const bool changed = place.x != place_.x || place.y != place_.y || size.x != size_.x || size.y != size_.y;
    place_ = place;
    size_ = size;
    return changed;
  }

  // Draws the last built frame over whatever the window shows now.
  void Paint() {
    if (!built_ || !renderer_) return;
    host::ImGuiContextScope use(context_);
    SDL_RenderSetViewport(renderer_, nullptr);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  }

  void Stop() {
    if (!context_) return;
    Detach();
    {
      host::ImGuiContextScope use(context_);
      face_.Release();
      fallback_.Release();
      ImGui::DestroyContext(context_);
    }
    context_ = nullptr;
  }

 private:
  void Detach() {
    if (!renderer_) return;
    {
      host::ImGuiContextScope use(context_);
      ImGui_ImplSDLRenderer_Shutdown();
    }
    host::RemoveRendererUser(owner_, rendererUser_);
    renderer_ = nullptr;
    built_ = false;
  }

  WindowHandle owner_ = 0;
  ImGuiContext* context_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  uint64_t rendererUser_ = 0;
  ImFont* font_ = nullptr;
  host::MappedImGuiFace face_;
  host::MappedImGuiFace fallback_;
  ImVector<ImWchar> ranges_;
  bool built_ = false;
  ImVec2 place_{-1.0f, -1.0f};
  ImVec2 size_{-1.0f, -1.0f};
};

}  // namespace

// The frames drawn at once after the one that takes input. A tab clicked is chosen in the tab bar's
// next frame (1); the dialog's handler turns to its page after that frame, so the page shows in
// the frame after (2); and the window fits itself to the page in the one after that (3).
constexpr int kFramesAfterInput = 3;

int RunDialog(WindowHandle owner, const DialogDescription& description, const DialogHandlers& handlers) {
  if (!State().video || !host::DriverShowsWindows()) return -1;
  HostWindow* window = Find(owner);
  if (!window || !window->sdl || !window->visible || window->iconic) return -1;
  DialogPainter painter;
  if (!painter.Start(description, owner) || !painter.Attach()) return -1;
  const uint32_t ownerId = SDL_GetWindowID(window->sdl);
  std::function<void()> previousOverlay = std::exchange(window->overlay, [&painter] { painter.Paint(); });
  const bool previousHidden = std::exchange(window->overlayHidden, false);
  if (State().capture) ReleaseMouseCapture();

  // Keys pressed before the dialog opened were meant for what was there then (the Enter that chose
  // the menu item must not press the dialog's default button): they are dropped. A key let go
  // while the dialog runs that the dialog never saw go down goes back to the game, whose idea of
  // the keyboard would otherwise keep it held.
  SDL_PumpEvents();
  for (const uint32_t type : {SDL_KEYDOWN, SDL_TEXTEDITING, SDL_TEXTINPUT}) SDL_FlushEvent(type);
  std::vector<SDL_Scancode> pressedHere;

  ImGuiDialogUi ui;
  PointerState pointer;
  std::vector<SDL_Event> deferred;
  bool closeAsked = false;
  bool confirmAsked = false;
  int immediateFrames = 1;
  bool wakeKept = false;
  SDL_Rect windowPlace{};
  SDL_GetWindowPosition(window->sdl, &windowPlace.x, &windowPlace.y);
  SDL_GetWindowSize(window->sdl, &windowPlace.w, &windowPlace.h);
  std::optional<int> result;
  bool shownNoted = false;
  std::optional<SDL_Event> heldButton;  // for the next frame: see below
  while (!result) {
    if (!painter.Attach()) {
      result = -1;
      break;
    }
    ui.BeginFrame(closeAsked, confirmAsked);
    closeAsked = false;
    confirmAsked = false;
    if (painter.Build(description, ui, handlers.draw, pointer)) immediateFrames = std::max(immediateFrames, 1);
    pointer.wheel = 0.0f;
    // Dear ImGui shows a window that fits its contents from its second frame on (see below): the
    // dialog is shown in the first frame it settles on.
    if (!shownNoted && immediateFrames == 0) {
      NoteTestState("dialog-shown", description.titleUtf8);
      shownNoted = true;
    }
    PresentWindow(owner);
    if (const auto& observer = FrameObserver()) {
      observer(DialogFrameSeen{ownerId, description.titleUtf8, immediateFrames == 0});
    }
    result = handlers.act();
    if (result) break;
    if (HostWindow* shown = Find(owner); shown && shown->sdl) FollowWindowUnderPointer(shown->sdl, windowPlace, pointer);
    // Wait for input, or until the dialog wants its next frame; then take all that came.
    // Dear ImGui measures a window that fits its contents in its first frame and shows it in the
    // second; and the frames after input follow at once (kFramesAfterInput), until the window has
    // settled around what the input brought.
    // In milliseconds; negative: until input comes.
    int64_t budget = -1;
    if (immediateFrames > 0) {
      budget = 0;
    } else if (description.waitMs) {
      if (const std::optional<uint32_t> wait = description.waitMs()) budget = *wait;
    }
    if (immediateFrames > 0) --immediateFrames;
    SDL_Event event;
    bool have = false;
    if (heldButton) {
      event = *std::exchange(heldButton, std::nullopt);
      have = true;
    } else {
      const uint32_t waitStart = SDL_GetTicks();
      for (;;) {
        const int64_t left = budget < 0 ? -1 : std::max<int64_t>(0, budget - (SDL_GetTicks() - waitStart));
        have = left < 0 ? SDL_WaitEvent(&event) != 0 : SDL_WaitEventTimeout(&event, static_cast<int>(left)) != 0;
        if (!have || event.type != SDL_USEREVENT) break;
        // The game's loop is woken many times a second while its picture moves under the dialog:
        // nothing there for the dialog to draw.
        KeepWake(event, deferred, wakeKept);
      }
    }
    if (have) immediateFrames = kFramesAfterInput;
    bool moved = false;
    while (have) {
      // A move and a change of the button gathered together are seen in two frames, the move
      // first, as a hand makes them: a slider follows the pointer only while the button is held,
      // and would drop the last move of a drag let go in the same frame (a busy machine gathers
      // them so), leaving the value short of where the pointer stopped.
      if ((event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) && moved &&
          event.button.windowID == ownerId) {
        heldButton = event;
        break;
      }
      switch (event.type) {
        case SDL_MOUSEMOTION:
          if (event.motion.windowID == ownerId) {
            pointer.x = event.motion.x, pointer.y = event.motion.y;
            moved = true;
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (event.button.windowID == ownerId && event.button.button == SDL_BUTTON_LEFT) {
            pointer.x = event.button.x;
            pointer.y = event.button.y;
            pointer.down = event.type == SDL_MOUSEBUTTONDOWN;
          }
          break;
        case SDL_MOUSEWHEEL:
          pointer.wheel += static_cast<float>(event.wheel.y);
          break;
        case SDL_KEYDOWN:
          if (event.key.repeat) break;
          pressedHere.push_back(event.key.keysym.scancode);
          if (event.key.keysym.sym == SDLK_ESCAPE) closeAsked = true;
          if (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER) confirmAsked = true;
          break;
        case SDL_KEYUP:
          if (const auto here = std::find(pressedHere.begin(), pressedHere.end(), event.key.keysym.scancode);
              here != pressedHere.end()) {
            pressedHere.erase(here);
          } else {
            deferred.push_back(event);
          }
          break;
        case SDL_USEREVENT:
          KeepWake(event, deferred, wakeKept);
          break;
        case SDL_QUIT:
          // The system ends the program (a signal, the session's end): the dialog goes as if
          // closed, and the end follows once it has.
          closeAsked = true;
          deferred.push_back(event);
          break;
        case SDL_WINDOWEVENT:
          if (event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == ownerId) {
            closeAsked = true;
          } else if (event.window.event != SDL_WINDOWEVENT_EXPOSED) {
            deferred.push_back(event);
          }
          break;
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
          break;
        default:
          deferred.push_back(event);
          break;
      }
      // A press and its release in one gathering are seen in two frames.
      if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) break;
      have = SDL_PollEvent(&event) != 0;
    }
  }

  // The frame below shows the window without the dialog.
  NoteTestState("dialog-closed", description.titleUtf8);
  if (HostWindow* still = Find(owner)) {
    still->overlay = std::move(previousOverlay);
    still->overlayHidden = previousHidden;
    painter.Stop();
    PresentWindow(owner);
  } else {
    painter.Stop();
  }
  for (SDL_Event& event : deferred) SDL_PushEvent(&event);
  return *result;
}

void SetDialogFace(std::string familyUtf8) { host::GameFace() = std::move(familyUtf8); }

void SetDialogFrameObserver(std::function<void(const DialogFrameSeen&)> observer) {
  FrameObserver() = std::move(observer);
}

void ShowRunningDialog(WindowHandle owner, bool show) {
  if (HostWindow* window = Find(owner)) window->overlayHidden = !show;
}

}  // namespace platform
