/*
 * Runs two dialogs over the main window that FindView returns. The window settings path collects
 * the screen facts once and passes them to RunWindowModeDialog together with an actions object,
 * through which that dialog calls back into the view, the display and the drawing device. The
 * countdown of a full-screen test is reached through the same object. Text goes to the dialogs as
 * UTF-8 and to ShowAppError as Shift-JIS.
 */
#include "frame/system_dialogs.h"

#include <string>

#include "frame/app_services.h"
#include "frame/display.h"
#include "frame/render_lock.h"
#include "frame/screen_sizes.h"
#include "frame/text_util.h"
#include "frame/time_out.h"
#include "frame/version_dialog.h"
#include "frame/view.h"
#include "frame/win_app.h"
#include "frame/window_fit.h"
#include "frame/window_mode_dialog.h"
#include "platform/clock.h"
#include "platform/critical_section.h"
#include "platform/dialog_ui.h"
#include "platform/display_info.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace {

// The countdown of a full-screen test over the main window; the display comes back whatever
// the answer, so the answer itself is not needed.
void RunCountdown(platform::WindowHandle owner) {
  CTimeOut timeOut;
  const uint32_t start = platform::Now();
  // Time counts from zero at this start, which matches the OnShown(0) below; the first tick is
  // therefore due at 1000.
  auto elapsed = [start] { return static_cast<uint64_t>(platform::Elapsed(platform::Now(), start)); };
  timeOut.OnShown(0);
  // Drawing only notes the press here; the second callback acts on it and clears it, so one press
  // is handled once.
  enum class Pressed { kNone, kOk, kCancel } pressed = Pressed::kNone;
  platform::DialogDescription description;
  description.titleUtf8 = "テスト";
  description.width = 360;
  description.texts = {"0123456789秒後に自動的に元に戻ります。", "OK", "キャンセル"};
  // The time left until the next tick: with a tick due at 3000, 2400 gives 600 and 3050 gives 0.
  // The comparison comes first because the unsigned subtraction would wrap for an overdue tick.
  description.waitMs = [&]() -> std::optional<uint32_t> {
    const uint64_t now = elapsed();
    return static_cast<uint32_t>(timeOut.NextTickMs() > now ? timeOut.NextTickMs() - now : 0);
  };
  platform::RunDialog(owner, description,
                      {[&](platform::DialogUi& ui) {
                         ui.Text(timeOut.GetText().empty() ? std::string(" ") : timeOut.GetText());
                         if (ui.Button("OK", true) || ui.ConfirmAsked()) pressed = Pressed::kOk;
                         ui.SameLine();
                         // Drawn after OK, so a cancel noted in the same pass replaces an OK.
                         if (ui.Button("キャンセル", true) || ui.CloseAsked()) pressed = Pressed::kCancel;
                       },
                       [&]() -> std::optional<int> {
                         // The answer goes in before the clock advances. Ending stops the
                         // countdown, so a last tick due in the same pass cannot turn an OK into a
                         // cancel.
                         if (pressed == Pressed::kOk) timeOut.Ok();
                         if (pressed == Pressed::kCancel) timeOut.Cancel();
                         pressed = Pressed::kNone;
                         timeOut.Advance(elapsed());
                         if (timeOut.IsEnded()) return timeOut.GetResult();
                         return std::nullopt;
                       }});
}

// The room the main window has on the desktop: the work area of its display, the desktop's frame
// around it and its menu band.
DesktopRoom Room(CTalvirView& view) {
  // Around an empty client rectangle only the window's own surroundings remain, so the height of
  // the result is what they add to a client area.
  const platform::Rect band =
      platform::AdjustWindowRect(platform::Rect{0, 0, 0, 0}, view.GetStyle(), view.HasMenu());
  return DesktopRoom{platform::GetWorkArea(view.GetHandle()), platform::GetWindowFrameEdges(view.GetHandle()),
                     band.Height()};
}

// Holds references only, so the view and the display must outlive it; RunWindowSettings keeps it
// on the stack while the dialog runs.
class GameWindowModeActions final : public IWindowModeActions {
 public:
  GameWindowModeActions(CTalvirView& view, CDisplay& display) : view_(view), display_(display) {}

  bool IsFullScreen() override { return display_.GetState() == CDisplay::kFullScreen; }
  void SwitchToWindow() override { display_.Window(); }
  void SwitchToFullScreen() override { display_.FullScreen(); }
  void ShowMessage(const std::string& text, uint32_t flags) override { ShowAppError(platform::Sjis(text), flags); }
  void RunTestCountdown() override { RunCountdown(view_.GetHandle()); }
  void ShowDialog(bool show) override { platform::ShowRunningDialog(view_.GetHandle(), show); }

  void ResizeWindowClient(int32_t width, int32_t height) override {
    // The room is measured anew for each resize, so it belongs to the display the window is on
    // now.
    const platform::Rect place = CentredWindow(Room(view_), ScreenSize{width, height});
    {
      // The task thread must not draw into a back buffer that changes size under it.
      CSectionLock lock(GetRenderLock());
      view_.SetPos(place.left, place.top, place.Width(), place.Height());
    }
    // Asked for after the inner block has ended, so this call no longer holds the render lock
    // taken there.
    RedrawAtOnce();
  }

  void FollowWindowSize() override {
    if (IDrawingDevice* drawing = GetDrawingDevice()) drawing->Resize();
    RedrawAtOnce();
  }

 private:
  CTalvirView& view_;
  CDisplay& display_;
};

}  // namespace

void RunWindowSettings() {
  CTalvirView* view = FindView();
  if (!view || !view->GetDisplay()) return;
  GameWindowModeActions actions(*view, *view->GetDisplay());
  DisplayFacts facts;
  // Without a drawing device the mode list stays empty, and hardwareModes below becomes false.
  facts.logical = GetOriginalScreenSize();
  if (IDrawingDevice* drawing = GetDrawingDevice()) {
    facts.modes = drawing->GetDisplayModes();
    const platform::Rect monitor = drawing->GetMonitorRect();
    facts.monitor = ScreenSize{monitor.Width(), monitor.Height()};
  }
  // The desktop keeps the monitor's own mode while the game runs.
  facts.desktop = facts.monitor;
  facts.hardwareModes = !facts.modes.empty();
  facts.clientRoom = LargestClient(Room(*view));
  RunWindowModeDialog(view->GetHandle(), actions, facts);
}

void RunVersionDialog() {
  CTalvirView* view = FindView();
  if (!view) return;
  std::string address;
  LoadResString(address, 103);
  CVersion version(platform::ToDisplayUtf8(GetAppTitle()), platform::ToDisplayUtf8(address));
  // When Run returns a negative value, a message box with the title takes the dialog's place.
  if (version.Run(view->GetHandle()) < 0) ShowAppError(GetAppTitle(), platform::kMbIconAsterisk);
}
