/*
 * Turns a slider percentage into a client size that the window takes at once, while the
 * configuration is written only by Ok and Cancel. Open has to run first, as it records the size
 * Cancel puts back. Resizing and FollowWindowSize are separate steps, so a drag resizes at every
 * move and follows once at its end.
 */
#include "frame/window_size_page.h"

#include <algorithm>

#include "frame/screen_sizes.h"
#include "frame/user_config.h"

CWindowSizeDLG::CWindowSizeDLG(IWindowModeActions& actions, ScreenSize logical, ScreenSize room)
    : actions_(actions), logical_(logical) {
  if (room.width <= 0 || room.height <= 0) return;
  // A window larger than the desktop would leave its title bar off the screen, and could only
  // stand at the desktop's corner, no longer centred: each step of a drag would move it.
  while (maxPercent_ > kMinPercent) {
    const ScreenSize size = SizeFor(maxPercent_);
    if (size.width <= room.width && size.height <= room.height) break;
    // Stops at kMinPercent even when that size does not fit, because std::clamp in ResizeTo needs
    // an upper bound not below the lower.
    --maxPercent_;
  }
}

void CWindowSizeDLG::Open() {
  working_ = GetWindowScreenSize();
  opening_ = working_;
  percent_ = logical_.width > 0 ? static_cast<int>(static_cast<double>(working_.width) / logical_.width * 100.0) : 100;
}

ScreenSize CWindowSizeDLG::SizeFor(int percent) const {
  const double scale = percent / 100.0;
  const auto width = static_cast<int32_t>(logical_.width * scale);
  // The height comes from the already truncated width: 1280 x 720 at 51% gives 652, then 366.75
  // cut to 366.
  return ScreenSize{width, static_cast<int32_t>(static_cast<double>(logical_.height) / logical_.width * width)};
}

void CWindowSizeDLG::ResizeTo(int percent) {
  percent_ = std::clamp(percent, kMinPercent, maxPercent_);
  working_ = SizeFor(percent_);
  actions_.ResizeWindowClient(working_.width, working_.height);
}

void CWindowSizeDLG::Slide(int percent) { ResizeTo(percent); }

void CWindowSizeDLG::EndSlide() { actions_.FollowWindowSize(); }

void CWindowSizeDLG::Reset() {
  ResizeTo(100);
  actions_.FollowWindowSize();
}

void CWindowSizeDLG::Ok() {
  SetConfigInt("/Screen/Window/Width", working_.width);
  SetConfigInt("/Screen/Window/Height", working_.height);
}

void CWindowSizeDLG::Cancel() {
  working_ = opening_;
  SetConfigInt("/Screen/Window/Width", working_.width);
  SetConfigInt("/Screen/Window/Height", working_.height);
  // In full screen only the stored size is put back.
  if (!actions_.IsFullScreen()) {
    actions_.ResizeWindowClient(working_.width, working_.height);
    actions_.FollowWindowSize();
  }
}

std::string CWindowSizeDLG::GetSizeText() const {
  return std::to_string(working_.width) + " x " + std::to_string(working_.height);
}
