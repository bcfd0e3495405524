#include "frame/screen_sizes.h"

#include "frame/user_config.h"

int32_t GetScreenChangeMode() {
  // The host reports itself as a system newer than the one that needed mode 1 by default.
  return GetConfigInt("/Screen/ChangeMode", 0);
}

ScreenSize GetOriginalScreenSize() {
  return {GetConfigInt("/Screen/Original/Width", 1280), GetConfigInt("/Screen/Original/Height", 720)};
}

ScreenSize GetWindowScreenSize() {
  const ScreenSize original = GetOriginalScreenSize();
  return {GetConfigInt("/Screen/Window/Width", original.width), GetConfigInt("/Screen/Window/Height", original.height)};
}

ScreenSize GetFullScreenSize() {
  const ScreenSize original = GetOriginalScreenSize();
  return {GetConfigInt("/Screen/Full/Width", original.width), GetConfigInt("/Screen/Full/Height", original.height)};
}
