/*
 * Builds the rows of the resolution list from the device's modes and picks the one to select.
 * ChooseResolutionRow returns an index into the rows it is given, so the list must keep its order
 * between the two calls.
 */
#include "frame/resolution_list.h"

#include <algorithm>
#include <cstdio>

#include "frame/screen_sizes.h"

namespace {

bool Is32Bit(uint32_t format) { return format == platform::kFormatA8R8G8B8 || format == platform::kFormatX8R8G8B8; }

bool SameSize(const platform::DisplayMode& mode, ScreenSize size) {
  return static_cast<int32_t>(mode.width) == size.width && static_cast<int32_t>(mode.height) == size.height;
}

}  // namespace

std::vector<ResolutionRow> ListResolutions(const std::vector<platform::DisplayMode>& modes, ScreenSize logical,
                                           bool listSmaller, ScreenSize monitor) {
  std::vector<ResolutionRow> rows;
  for (const platform::DisplayMode& mode : modes) {
    if (!Is32Bit(mode.format)) continue;
    // Falling short in one dimension is enough: for an 800 x 600 screen, 1024 x 576 is left out.
    if (!listSmaller &&
        (static_cast<int32_t>(mode.width) < logical.width || static_cast<int32_t>(mode.height) < logical.height)) {
      continue;
    }
    // The first mode of a size is kept, and later ones are dropped whatever else they differ in.
    const bool listed = std::any_of(rows.begin(), rows.end(), [&](const ResolutionRow& row) {
      return row.mode.width == mode.width && row.mode.height == mode.height;
    });
    if (listed) continue;
    char text[96];
    std::snprintf(text, sizeof text, "%4u × %4u 32 Bit Color（ True Color ）", mode.width, mode.height);
    ResolutionRow row{text, mode};
    if (SameSize(mode, monitor)) row.text += "　　★";
    rows.push_back(std::move(row));
  }
  return rows;
}

int ChooseResolutionRow(const std::vector<ResolutionRow>& rows, ScreenSize configured, ScreenSize desktop,
                        ScreenSize monitor) {
  // The sizes form the outer loop, so preference beats list order: a configured size in the last
  // row wins over the desktop's in the first.
  for (ScreenSize wanted : {configured, desktop, monitor}) {
    for (size_t i = 0; i < rows.size(); ++i) {
      if (SameSize(rows[i].mode, wanted)) return static_cast<int>(i);
    }
  }
  return -1;
}
