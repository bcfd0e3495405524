/*
 * Copies the movie graph's pictures into a sprite layer and runs the alpha fade that goes with a
 * change of layer. SetMediaType answers with the size the pictures should have; RenderFrame takes
 * a picture, applies a pending swap, moves the fade one step, tests the flags and copies the
 * pixels. The setters for flags, mode, fade and target only store values under the render lock, so
 * their effect shows at the next picture. A null target_ stands for the document's sprite layer 0,
 * looked up again at each use.
 */
#include "media/video_render.h"

#include <algorithm>
#include <cstring>

#include "frame/render_lock.h"
#include "frame/view.h"
#include "graphics/direct3d_app.h"
#include "graphics/sprite_layer.h"
#include "script/document.h"

namespace {

CSpriteLayer* DocumentLayerZero() {
  CTalvirDoc* doc = GetTalvirDoc();
  return doc ? doc->FindSpriteLayer(0) : nullptr;
}

}  // namespace

CVideoRender::CVideoRender(CSpriteLayer* target) : target_(target) {}

void CVideoRender::SetMediaType(uint32_t width, uint32_t height, uint32_t* outWidth, uint32_t* outHeight) {
  CSectionLock lock(GetRenderLock());
  CSpriteLayer* target = target_ ? target_ : DocumentLayerZero();
  // A target without a layer or with an empty size leaves the picture's own size, so the graph is
  // not asked to scale to a width or height of 0.
  const bool sized = target && target->GetLayer() && target->GetWidth() > 0 && target->GetHeight() > 0;
  // The graph scales to the layer's size while it converts, so a picture of another size arrives
  // already stretched to fill the layer.
  *outWidth = sized ? static_cast<uint32_t>(target->GetWidth()) : width;
  *outHeight = sized ? static_cast<uint32_t>(target->GetHeight()) : height;
}

void CVideoRender::RenderFrame(const platform::MovieFrame& frame) {
  CSectionLock lock(GetRenderLock());
  // The swap comes before the fade, so this picture already moves the new layer's alpha. Both come
  // before the drawing tests and go on while no picture is copied.
  if (flags_ & kSwapPending) {
    target_ = nextTarget_;
    fadeStep_ = nextFadeStep_;
    flags_ &= ~kSwapPending;
  }
  if (fadeStep_ != 0 && target_) {
    // Clamping lets the fade end exactly on its limit: alpha 250 with step 10 gives 255, not 260,
    // and the tests below then see the end.
    const int32_t alpha = std::clamp(target_->GetAlpha() + fadeStep_, 0, 255);
    target_->SetAlpha(alpha);
    if (fadeStep_ < 0 && alpha == 0) {
      fadeStep_ = 0;
    } else if (fadeStep_ > 0 && alpha == 255) {
      fadeStep_ = 0;
      // The target is read again below, so this same picture already goes to layer 0. A fade out
      // keeps its target instead.
      target_ = DocumentLayerZero();
    }
  }
  if (IsMinimised() || !(flags_ & kDrawing)) return;
  CSpriteLayer* target = target_ ? target_ : DocumentLayerZero();
  if (!target) return;
  if (!(flags_ & kShown)) return;
  CopyFrame(frame, *target, mode_, key_);
  // Off the main thread this only marks the frame changed and wakes the main thread.
  Redraw();
}

namespace {

// One row of each copy mode; the mode is chosen once per picture, not per pixel. Pixels are
// handled as whole words (BGRA in memory, so blue in the low byte) so the loops vectorise.
uint32_t LoadPixel(const uint8_t* at) {
  uint32_t pixel;
  std::memcpy(&pixel, at, 4);
  return pixel;
}

void StorePixel(uint8_t* at, uint32_t pixel) { std::memcpy(at, &pixel, 4); }

void OpaqueRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t width) {
  for (int32_t x = 0; x < width; ++x) StorePixel(dst + 4 * x, LoadPixel(src + 4 * x) | 0xFF000000u);
}

void GreenMaskRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t width) {
  for (int32_t x = 0; x < width; ++x) {
    // The picture's green becomes the layer's alpha and the layer keeps its colour: green 0x80
    // over 0xFF112233 gives 0x80112233.
    const uint32_t green = (LoadPixel(src + 4 * x) >> 8) & 0xFF;
    StorePixel(dst + 4 * x, (LoadPixel(dst + 4 * x) & 0x00FFFFFFu) | green << 24);
  }
}

void LumaKeyRow(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t width, uint32_t key) {
  const uint32_t keyColour = key & 0x00FFFFFFu;
  const uint32_t threshold = key >> 24;
  for (int32_t x = 0; x < width; ++x) {
    const uint32_t pixel = LoadPixel(src + 4 * x);
    // Alpha is the mean of the three colours. With threshold 16, blue 30, green 60 and red 90 give
    // alpha 60 and keep their colour, while 10, 10, 10 gives alpha 10 and takes the key colour.
    const uint32_t alpha = ((pixel & 0xFF) + ((pixel >> 8) & 0xFF) + ((pixel >> 16) & 0xFF)) / 3;
    const uint32_t colour = alpha < threshold ? keyColour : pixel & 0x00FFFFFFu;
    StorePixel(dst + 4 * x, colour | alpha << 24);
  }
}

}  // namespace

void CVideoRender::CopyFrame(const platform::MovieFrame& frame, CSpriteLayer& layer, CopyMode mode, uint32_t key) {
  if (!frame.pixels || !layer.GetLayer()) return;
  const int32_t width = std::min(static_cast<int32_t>(frame.width), layer.GetWidth());
  const int32_t height = std::min(static_cast<int32_t>(frame.height), layer.GetHeight());
  // Lock returns 0 on success. Empty sizes are tested first, so every return here leaves the layer
  // unlocked.
  if (width <= 0 || height <= 0 || layer.Lock() != 0) return;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* src = frame.pixels + static_cast<size_t>(y) * frame.pitch;
    uint8_t* dst = layer.GetPixelAddress(0, y);
    switch (mode) {
      case CopyMode::kOpaque:
        OpaqueRow(src, dst, width);
        break;
      case CopyMode::kGreenMask:
        GreenMaskRow(src, dst, width);
        break;
      case CopyMode::kLumaKey:
        LumaKeyRow(src, dst, width, key);
        break;
    }
  }
  layer.Unlock();
}

void CVideoRender::SetFlags(uint32_t flags) {
  CSectionLock lock(GetRenderLock());
  // A target swap already asked for still happens.
  flags_ = (flags_ & kSwapPending) | (flags & ~kSwapPending);
}
void CVideoRender::AddFlags(uint32_t flags) {
  CSectionLock lock(GetRenderLock());
  flags_ |= flags;
}
uint32_t CVideoRender::GetFlags() {
  CSectionLock lock(GetRenderLock());
  return flags_;
}
void CVideoRender::SetCopyMode(CopyMode mode, uint32_t key) {
  CSectionLock lock(GetRenderLock());
  mode_ = mode;
  key_ = key;
}
void CVideoRender::SetFadeStep(int32_t step) {
  CSectionLock lock(GetRenderLock());
  fadeStep_ = step;
}
int32_t CVideoRender::GetFadeStep() {
  CSectionLock lock(GetRenderLock());
  return fadeStep_;
}
// A second call before the next picture replaces the first. A null layer sends the pictures to
// layer 0, where no fade runs.
void CVideoRender::SetNextTarget(CSpriteLayer* layer, int32_t fadeStep) {
  CSectionLock lock(GetRenderLock());
  nextTarget_ = layer;
  nextFadeStep_ = fadeStep;
  flags_ |= kSwapPending;
}
CSpriteLayer* CVideoRender::GetTarget() {
  CSectionLock lock(GetRenderLock());
  return target_;
}
void CVideoRender::SetMinimisedQuery(std::function<bool()> query) { minimised_ = std::move(query); }

// The query, when set, overrides the view. With neither, the window counts as not minimised.
bool CVideoRender::IsMinimised() {
  if (minimised_) return minimised_();
  CTalvirView* view = FindView();
  return view && view->IsIconic();
}
