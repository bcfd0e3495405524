// A check for the end-to-end tests that a frame drawn again only where it changed is, pixel for
// pixel, the frame drawn whole. With VORLENT_CHECK_PARTIAL_FRAMES=1 beside a frame record
// (frame_record.h), the render device reads each such frame back, draws it whole, reads it again
// and notes the outcome in the record (a frame drawn again all over is drawn whole already and
// left alone): "state partial-frame-same <pixels drawn> of <pixels of the frame>" or "state
// partial-frame-differs <x>,<y> <pixels that differ>" (the first that differs, in the frame's
// pixels). Without both variables nothing is read or drawn twice.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/frame_damage.h"

namespace platform {

bool WholeFrameCheckWanted();

// The frame's pixels (0xAARRGGBB, rows from the top) at `area` of the renderer's target.
bool ReadFramePixels(SDL_Renderer* renderer, const Rect& area, std::vector<uint32_t>* pixels);

// The frame drawn in part as the renderer holds it, read cheaply: the partial drawing changed the
// target only within the drawn rectangles, and elsewhere the target still holds `shown` (the frame
// last read whole there, `width` pixels a row), so only the drawn rectangles are read (by `read`,
// a rectangle of the frame's pixels into a buffer of its size) and laid over `shown`. False when a
// read failed or `shown` is not of `width`.
bool ReadDrawnOverShown(std::vector<uint32_t>* shown, int32_t width, const DamageRegion& drawn,
                        const std::function<bool(const Rect&, std::vector<uint32_t>*)>& read);

// Notes in the record whether the two frames of `width` pixels a row are the same; `drawn` is
// the region the partial frame drew again.
void NoteWholeFrameComparison(const std::vector<uint32_t>& partial, const std::vector<uint32_t>& whole, int32_t width,
                              const DamageRegion& drawn);

}  // namespace platform
