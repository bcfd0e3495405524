// The full-screen resolutions the player may choose from: the drawing device's display modes in
// its order, 32-bit ones only, each size once, and by default none smaller than the game's
// screen. The row the desktop's monitor has is marked.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frame/screen_sizes.h"
#include "platform/render_device.h"

struct ResolutionRow {
  std::string text;  // UTF-8
  platform::DisplayMode mode;
};

std::vector<ResolutionRow> ListResolutions(const std::vector<platform::DisplayMode>& modes, ScreenSize logical,
                                           bool listSmaller, ScreenSize monitor);

// The row to select: the configured full-screen size, else the desktop's mode, else the
// monitor's size; -1 when none is listed.
int ChooseResolutionRow(const std::vector<ResolutionRow>& rows, ScreenSize configured, ScreenSize desktop,
                        ScreenSize monitor);
