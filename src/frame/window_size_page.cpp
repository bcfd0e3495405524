#include "frame/window_size_page.h"

#include <algorithm>

CWindowSizeDLG::CWindowSizeDLG(IWindowModeActions& actions, ScreenSize logical) : actions_(actions), logical_(logical) {}

void CWindowSizeDLG::Open() {
  working_ = GetWindowScreenSize();
  opening_ = working_;
  percent_ = logical_.width > 0 ? static_cast<int>(static_cast<double>(working_.width) / logical_.width * 100.0) : 100;
}

void CWindowSizeDLG::ResizeTo(int percent) {
  percent_ = std::clamp(percent, kMinPercent, kMaxPercent);
  const double scale = percent_ / 100.0;
  working_.width = static_cast<int32_t>(logical_.width * scale);
  working_.height = static_cast<int32_t>(static_cast<double>(logical_.height) / logical_.width * working_.width);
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
  if (!actions_.IsFullScreen()) {
    actions_.ResizeWindowClient(working_.width, working_.height);
    actions_.FollowWindowSize();
  }
}

std::string CWindowSizeDLG::GetSizeText() const {
  return std::to_string(working_.width) + " x " + std::to_string(working_.height);
}
