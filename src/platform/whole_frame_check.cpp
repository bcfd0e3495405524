/*
 * Reads rendered pixels back through SDL and compares a frame drawn in part with the same frame
 * drawn whole. ReadDrawnOverShown rebuilds the partial frame in memory by laying freshly read
 * rectangles over the frame last read whole. NoteWholeFrameComparison then sets two such buffers
 * against each other, colour by colour, and writes one line of outcome to the frame record.
 */
#include "platform/whole_frame_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/frame_record.h"

namespace platform {

bool WholeFrameCheckWanted() {
  const char* wanted = std::getenv("VORLENT_CHECK_PARTIAL_FRAMES");
  return ActiveFrameRecord() != nullptr && wanted && std::strcmp(wanted, "1") == 0;
}

bool ReadFramePixels(SDL_Renderer* renderer, const Rect& area, std::vector<uint32_t>* pixels) {
  if (area.Width() <= 0 || area.Height() <= 0) return false;
  // Every pixel is read over: a buffer of the right size is taken as it is.
  pixels->resize(static_cast<size_t>(area.Width()) * area.Height());
  // SDL reads a rectangle of the target itself, the viewport's place included.
  const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
  // The rows are packed without padding, so the pitch is the width times 4 bytes. After a false
  // result the buffer has its new size but no pixels to rely on.
  return SDL_RenderReadPixels(renderer, &rect, SDL_PIXELFORMAT_ARGB8888, pixels->data(), area.Width() * 4) == 0;
}

bool ReadDrawnOverShown(std::vector<uint32_t>* shown, int32_t width, const DamageRegion& drawn,
                        const std::function<bool(const Rect&, std::vector<uint32_t>*)>& read) {
  if (width <= 0 || shown->size() % static_cast<size_t>(width) != 0) return false;
  const int32_t height = static_cast<int32_t>(shown->size() / static_cast<size_t>(width));
  std::vector<uint32_t> pixels;
  for (const Rect& rect : drawn.Rects()) {
    // Clipping keeps the row copies below inside `shown`, however far the region reaches.
    const Rect within = Intersection(rect, Rect{0, 0, width, height});
    if (IsEmpty(within)) continue;
    // A failure here leaves the earlier rectangles already laid over `shown`, so it is then
    // neither the old frame nor the new one.
    if (!read(within, &pixels) || pixels.size() != static_cast<size_t>(within.Width()) * within.Height()) return false;
    for (int32_t row = 0; row < within.Height(); ++row) {
      std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(row) * within.Width(), within.Width(),
                  shown->begin() + static_cast<ptrdiff_t>(within.top + row) * width + within.left);
    }
  }
  return true;
}

void NoteWholeFrameComparison(const std::vector<uint32_t>& partial, const std::vector<uint32_t>& whole, int32_t width,
                              const DamageRegion& drawn) {
  if (width <= 0 || partial.size() != whole.size()) {
    NoteTestState("partial-frame-differs", "size");
    return;
  }
  size_t differing = 0;
  size_t first = 0;
  for (size_t at = 0; at < partial.size(); ++at) {
    // The window keeps no alpha of its own: only the colour shows.
    if (((partial[at] ^ whole[at]) & 0xFFFFFFu) == 0) continue;
    if (differing++ == 0) first = at;
  }
  if (differing == 0) {
    int64_t area = 0;
    for (const Rect& rect : drawn.Rects()) area += int64_t{rect.Width()} * rect.Height();
    NoteTestState("partial-frame-same", std::to_string(area) + " of " + std::to_string(partial.size()));
    return;
  }
  // With 640 pixels a row, a first difference at index 1290 is noted as 10,2: 1290 / 640 gives row
  // 2, 1290 % 640 gives column 10.
  const size_t row = first / static_cast<size_t>(width);
  const size_t column = first % static_cast<size_t>(width);
  NoteTestState("partial-frame-differs",
                std::to_string(column) + "," + std::to_string(row) + " " + std::to_string(differing));
}

}  // namespace platform
