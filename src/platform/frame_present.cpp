// The last step of every frame the game's window shows, where the tests' frame record, when one
// is kept, reads the probes' colours and notes the frame.
#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/display_sync.h"
#include "platform/frame_record.h"
#include "platform/window_host_state.h"

namespace platform::host {
namespace {

// The probes' colours in the frame about to be shown: what the renderer holds is undefined once
// it has been presented. Probes lie in the picture under the band.
std::vector<std::optional<uint32_t>> ReadProbes(const FrameRecord& record, SDL_Renderer* renderer, int32_t band,
                                                int width, int height) {
  std::vector<std::optional<uint32_t>> colours;
  SDL_Rect viewport{};
  SDL_RenderGetViewport(renderer, &viewport);
  SDL_RenderSetViewport(renderer, nullptr);
  for (const FrameProbe& probe : record.Probes()) {
    const SDL_Rect point{probe.x, band + probe.y, 1, 1};
    uint32_t pixel = 0;
    if (point.x < width && point.y < height &&
        SDL_RenderReadPixels(renderer, &point, SDL_PIXELFORMAT_ARGB8888, &pixel, sizeof pixel) == 0) {
      colours.emplace_back(pixel & 0xFFFFFFu);
    } else {
      colours.emplace_back(std::nullopt);
    }
  }
  SDL_RenderSetViewport(renderer, viewport.w > 0 && viewport.h > 0 ? &viewport : nullptr);
  return colours;
}

}  // namespace

namespace {

// Shows the frame with `show`, reading the probes first when a record is kept; false when
// `show` could not.
template <typename Show>
bool ShowAndNote(HostWindow& window, Show show) {
  FrameRecord* record = window.parent == 0 ? ActiveFrameRecord() : nullptr;
  if (!record) return show();
  int width = 0, height = 0;
  SDL_GetRendererOutputSize(window.renderer, &width, &height);
  const int32_t band = BandHeight(window);
  const std::vector<std::optional<uint32_t>> colours = ReadProbes(*record, window.renderer, band, width, height);
  if (!show()) return false;
  // A test that reads the window's picture once the record names the frame sees that frame.
  WaitForDisplayServer(window.sdl);
  record->NoteFrame(width, height - band, colours);
  return true;
}

}  // namespace

void PresentToScreen(HostWindow& window) {
  ShowAndNote(window, [&window] {
    SDL_RenderPresent(window.renderer);
    window.backHoldsShown = false;
    return true;
  });
}

bool PresentPartToScreen(HostWindow& window, const std::vector<Rect>& areas) {
  return ShowAndNote(window, [&window, &areas] {
    if (!window.partial.Show(window.sdl, window.renderer, areas)) return false;
    window.backHoldsShown = true;
    return true;
  });
}

}  // namespace platform::host
