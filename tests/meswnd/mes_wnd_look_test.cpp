/*
 * Paints the window's colour onto a small made-up parts sheet and reads single pixels back, then
 * checks the limits of a drag with plain numbers. The sheet's shape is opaque only on the left and
 * its frame is a line along the top, so one painted window shows the tint, the clear part and the
 * frame lying over both.
 */
#include "meswnd/mes_wnd_look.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "graphics/dib.h"

namespace {

using mes_wnd_look::WindowColour;

constexpr uint32_t kFrameInk = 0xFF30A050;

uint32_t Pixel(ILayer& layer, int32_t x, int32_t y) {
  uint32_t value = 0;
  layer.Lock();
  std::memcpy(&value, layer.GetPixelAddress(x, y), 4);
  layer.Unlock();
  return value;
}

// Does not lock the layer itself: the caller must hold the lock, as MakeSheet does around its
// loops.
void Put(ILayer& layer, int32_t x, int32_t y, uint32_t value) { std::memcpy(layer.GetPixelAddress(x, y), &value, 4); }

// The parts sheet's two regions: a shape opaque in its left half only, and a frame that is a
// four-pixel line along the window's top.
void MakeSheet(CDIB& sheet) {
  sheet.Create(mes_wnd_look::kWidth, mes_wnd_look::kFrameY + mes_wnd_look::kHeight);
  sheet.Clear();
  sheet.Lock();
  for (int32_t y = 0; y < mes_wnd_look::kHeight; ++y) {
    for (int32_t x = 0; x < mes_wnd_look::kWidth / 2; ++x) Put(sheet, x, mes_wnd_look::kShapeY + y, 0xFF123456);
  }
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < mes_wnd_look::kWidth; ++x) Put(sheet, x, mes_wnd_look::kFrameY + y, kFrameInk);
  }
  sheet.Unlock();
}

TEST(MesWndLook, ColourAndOpacityFromTheSettings) {
  CDIB sheet;
  MakeSheet(sheet);
  const struct {
    // The values are percentages: transparency, red, green, blue. For {40, 50, 0, 25} the opacity
    // is 255 x 60 / 100 = 153 or 0x99, and the colours are 127, 0 and 63, which makes 0x997F003F.
    WindowColour colour;
    uint32_t inside;  // where the shape is opaque
  } cases[] = {
      {{40, 100, 100, 100}, 0x99FFFFFF},  // the default transparency: opacity 153
      {{0, 100, 0, 0}, 0xFFFF0000},
      {{100, 0, 0, 100}, 0x000000FF},
      {{40, 50, 0, 25}, 0x997F003F},
  };
  for (const auto& c : cases) {
    CDIB window;
    window.Create(mes_wnd_look::kWidth, mes_wnd_look::kHeight);
    window.Clear();
    mes_wnd_look::PaintWindowColour(window, sheet, c.colour);
    // Outside the shape only the alpha drops to 0. The colour bits are still written there, so the
    // expected pixel is not plain zero.
    const uint32_t rgb = c.inside & 0x00FFFFFF;
    EXPECT_EQ(Pixel(window, 100, 100), c.inside) << std::hex << c.inside;
    EXPECT_EQ(Pixel(window, 900, 100), rgb) << "outside the shape the window is clear";
    EXPECT_EQ(Pixel(window, 100, 2), kFrameInk) << "the frame lies over the colour";
    EXPECT_EQ(Pixel(window, 900, 3), kFrameInk);
  }
}

TEST(MesWndLook, DragStaysWithinItsLimits) {
  const struct {
    int32_t top, dy, expected;
  } cases[] = {
      {505, -100, 405}, {300, 50, 350}, {505, 10, 505}, {20, -600, 10}, {10, 495, 505}, {505, -2147483000, 10},
  };
  // The top is held between 10 and 505: 20 - 600 gives -580 and becomes 10. The last case adds a
  // huge negative step that still fits in 32 bits and must end at 10 as well.
  for (const auto& c : cases) EXPECT_EQ(mes_wnd_look::DraggedTop(c.top, c.dy), c.expected) << c.top << " " << c.dy;
}

}  // namespace
