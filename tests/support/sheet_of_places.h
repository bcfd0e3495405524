// A sheet whose every pixel tells where in the sheet it lies: drawn in place of a screen's parts
// sheet, a pixel on screen tells which point of the sheet was drawn there, so a test sees which
// cut, in which state, a screen put where.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/geometry.h"

// The sheet's pixel at (x, y): opaque, x in blue and the low half of green, y in the high half of
// green and red (B, G, R, A from the low byte up).
uint32_t SheetPointColour(int32_t x, int32_t y);
// The sheet point a pixel of that colour tells.
platform::Point SheetPointOf(uint32_t colour);
// The ".akb" bytes of such a sheet of the size.
std::vector<uint8_t> SheetOfPlaces(platform::Point size);
