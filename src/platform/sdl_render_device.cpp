// The drawing device on SDL_Renderer. The back buffer is a render-target texture rather than the
// window itself: what was drawn survives presenting, so a repaint of the window can show the
// last frame again, and the window host's own drawing (menus) never lands in the frame.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/frame_damage.h"
#include "platform/gl_texture_order.h"
#include "platform/render_device.h"
#include "platform/whole_frame_check.h"
#include "platform/window_host_state.h"
#include "platform/window_manager_probe.h"

namespace platform {
namespace {

constexpr int32_t kUnlimitedTextureSide = 16384;
// Given-up textures kept for reuse: a scene's pictures (background, layers, text) fit.
constexpr size_t kPooledTextures = 8;

uint32_t RenderFormatOf(uint32_t sdlFormat) {
  switch (sdlFormat) {
    case SDL_PIXELFORMAT_RGB888:
      return kFormatX8R8G8B8;  // the same number as XRGB8888
    case SDL_PIXELFORMAT_ARGB8888:
      return kFormatA8R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
      return kFormatR5G6B5;
    case SDL_PIXELFORMAT_RGB555:
      return kFormatX1R5G5B5;  // the same number as XRGB1555
    case SDL_PIXELFORMAT_ARGB1555:
      return kFormatA1R5G5B5;
    case SDL_PIXELFORMAT_ARGB2101010:
      return kFormatA2R10G10B10;
    case SDL_PIXELFORMAT_RGB444:
      return kFormatX4R4G4B4;
    case SDL_PIXELFORMAT_ARGB4444:
      return kFormatA4R4G4B4;
    case SDL_PIXELFORMAT_RGB332:
      return kFormatR3G3B2;
    default:
      return kFormatUnknown;
  }
}

uint32_t SdlFormatOf(uint32_t format) {
  switch (format) {
    case kFormatX8R8G8B8:
      return SDL_PIXELFORMAT_RGB888;
    case kFormatA8R8G8B8:
      return SDL_PIXELFORMAT_ARGB8888;
    case kFormatR5G6B5:
      return SDL_PIXELFORMAT_RGB565;
    case kFormatX1R5G5B5:
      return SDL_PIXELFORMAT_RGB555;
    case kFormatA1R5G5B5:
      return SDL_PIXELFORMAT_ARGB1555;
    case kFormatA2R10G10B10:
      return SDL_PIXELFORMAT_ARGB2101010;
    case kFormatX4R4G4B4:
      return SDL_PIXELFORMAT_RGB444;
    case kFormatA4R4G4B4:
      return SDL_PIXELFORMAT_ARGB4444;
    case kFormatR3G3B2:
      return SDL_PIXELFORMAT_RGB332;
    default:
      return SDL_PIXELFORMAT_UNKNOWN;  // SDL keeps the display's own
  }
}

DisplayMode ModeOf(const SDL_DisplayMode& mode) {
  return DisplayMode{static_cast<uint32_t>(std::max(0, mode.w)), static_cast<uint32_t>(std::max(0, mode.h)),
                     static_cast<uint32_t>(std::max(0, mode.refresh_rate)), RenderFormatOf(mode.format)};
}

Rect RectOf(const SDL_Rect& rect) { return Rect{rect.x, rect.y, rect.x + rect.w, rect.y + rect.h}; }

DeviceCaps CapsOf(SDL_Renderer* renderer) {
  DeviceCaps caps;
  SDL_RendererInfo info{};
  if (renderer && SDL_GetRendererInfo(renderer, &info) == 0) {
    caps.maxTextureWidth = info.max_texture_width > 0 ? info.max_texture_width : kUnlimitedTextureSide;
    caps.maxTextureHeight = info.max_texture_height > 0 ? info.max_texture_height : kUnlimitedTextureSide;
    caps.software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }
  return caps;
}

Rect Offset(const Rect& area, int32_t dx, int32_t dy) {
  return Rect{area.left + dx, area.top + dy, area.right + dx, area.bottom + dy};
}

bool Inside(const Rect& area, int32_t width, int32_t height) {
  return area.left >= 0 && area.top >= 0 && area.right <= width && area.bottom <= height && area.left <= area.right &&
         area.top <= area.bottom;
}

// What the window's painter copies into the client area; the device clears it when the back
// buffer goes, because the painter stays with the window after the device is gone. `live` while
// the device can draw the scene again (its back buffer may not be made yet).
struct ShownFrame {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  bool live = false;
};

// A painter must write every pixel of the client area (the window host does not clear it first).
void PaintBlack(const ShownFrame& shown) {
  if (!shown.renderer) return;
  SDL_SetRenderDrawColor(shown.renderer, 0, 0, 0, 255);
  SDL_SetRenderDrawBlendMode(shown.renderer, SDL_BLENDMODE_NONE);
  SDL_RenderFillRect(shown.renderer, nullptr);
}

class SdlRenderDevice final : public IRenderDevice {
 public:
  // canvas: the surface of an off-screen software renderer that this device owns (null for a
  // window's renderer, which the window host owns).
  SdlRenderDevice(WindowHandle window, SDL_Surface* canvas, SDL_Renderer* renderer)
      : window_(window), canvas_(canvas), renderer_(renderer), shown_(std::make_shared<ShownFrame>()) {
    shown_->renderer = renderer;
    seenTargetResets_ = host::State().renderTargetResets;
    seenDeviceResets_ = host::State().renderDeviceResets;
    // The window's renderer may go before the device does (the window is destroyed first at
    // shut-down): the device's textures go just before it.
    if (window_ != 0) rendererUser_ = host::AddRendererUser(window_, [this] { ReleaseRenderer(); });
    SDL_RendererInfo info{};
    software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  }

  ~SdlRenderDevice() override {
    SetInScene(false);
    host::RemoveRendererUser(window_, rendererUser_);
    if (Usable()) FreeTextures();
    shown_->texture = nullptr;
    shown_->live = false;
    if (canvas_) {
      SDL_DestroyRenderer(renderer_);
      SDL_FreeSurface(canvas_);
    }
  }

  SdlRenderDevice(const SdlRenderDevice&) = delete;
  SdlRenderDevice& operator=(const SdlRenderDevice&) = delete;

  // Takes the screen mode and makes the back buffer; kRenderOk or a failure.
  int32_t Start(const PresentParameters& parameters) {
    int32_t width = parameters.backBufferWidth;
    int32_t height = parameters.backBufferHeight;
    if (window_ != 0 && (width <= 0 || height <= 0)) {
      // As a windowed device without a size: the client area's.
      const Rect client = GetClientRect(window_);
      width = client.Width();
      height = client.Height();
    }
    if (width <= 0 || height <= 0) return kRenderInvalidCall;
    if (!ApplyScreenMode(parameters, width, height)) return kRenderInvalidCall;
    SizeBackBuffer(width, height);
    SetVsync(parameters.vsync);
    return kRenderOk;
  }

  int32_t TestCooperativeLevel() override {
    if (!Usable()) return kRenderDeviceLost;
    return ResetPending() ? kRenderDeviceNotReset : kRenderOk;
  }

  int32_t Reset(const PresentParameters& parameters) override {
    DrainDestroyed();
    if (!Usable()) return kRenderDeviceLost;
    const bool texturesLost = host::State().renderDeviceResets != seenDeviceResets_;
    SetInScene(false);
    recording_ = false;
    pending_.clear();
    shownValid_ = false;
    target_ = 0;
    SDL_SetRenderTarget(renderer_, nullptr);
    const int32_t made = Start(parameters);
    if (made != kRenderOk) return made;
    int32_t result = kRenderOk;
    if (texturesLost) {
      DropPooled();
      // The renderer dropped every texture's pixels: the same ids get fresh textures, and the
      // new generation tells their owners to upload again.
      for (auto& [id, texture] : textures_) {
        if (texture.sdl) SDL_DestroyTexture(texture.sdl);
        texture.sdl = MakeTexture(texture.width, texture.height, texture.renderTarget);
        texture.stale = false;
        texture.single = false;
        if (!texture.sdl || !ApplyScaleMode(texture)) result = kRenderOutOfVideoMemory;
      }
      ++generation_;
    }
    seenTargetResets_ = host::State().renderTargetResets;
    seenDeviceResets_ = host::State().renderDeviceResets;
    Unbind();
    return result;
  }

  uint64_t GetTextureGeneration() override { return generation_; }
  DeviceCaps GetCaps() override { return CapsOf(Usable() ? renderer_ : nullptr); }
  int32_t GetBackBufferWidth() override { return width_; }
  int32_t GetBackBufferHeight() override { return height_; }

  int32_t SetViewport(const Rect& viewport) override {
    if (!Usable()) return kRenderFail;
    int32_t width = 0, height = 0;
    TargetSize(&width, &height);
    if (!Inside(viewport, width, height)) return kRenderInvalidCall;
    viewport_ = viewport;
    stateDirty_ = true;
    return kRenderOk;
  }

  Rect GetViewport() override { return viewport_; }

  int32_t Clear(uint32_t argb) override { return Fill(nullptr, argb); }

  int32_t ClearArea(const Rect& area, uint32_t argb) override {
    if (!Usable()) return kRenderFail;
    int32_t width = 0, height = 0;
    TargetSize(&width, &height);
    if (!Inside(area, width, height)) return kRenderInvalidCall;
    if (area.Width() == 0 || area.Height() == 0) return kRenderOk;
    const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
    return Fill(&rect, argb);
  }

  int32_t BeginScene() override {
    DrainDestroyed();
    if (!Usable()) return kRenderFail;
    if (inScene_) return kRenderInvalidCall;
    SetInScene(true);
    // A scene of the back buffer goes straight into the window when it can (see DrawsDirect).
    framePartial_ = false;
    if (target_ == 0) {
      direct_ = DrawsDirect();
      frameDirect_ = direct_;
      stateDirty_ = true;
      // A frame straight into a window that can show part of a frame is drawn at the scene's end,
      // only where it differs from the frame shown.
      recording_ = direct_ && CanPresentPart(window_);
      if (!recording_) shownValid_ = false;
    }
    return kRenderOk;
  }

  int32_t EndScene() override {
    if (!Usable()) return kRenderFail;
    if (!inScene_) return kRenderInvalidCall;
    if (recording_) DrawRecordedFrame();
    SetInScene(false);
    direct_ = false;
    Unbind();
    return kRenderOk;
  }

  TextureId CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
    DrainDestroyed();
    if (!Usable()) return 0;
    const DeviceCaps caps = CapsOf(renderer_);
    if (width <= 0 || height <= 0 || width > caps.maxTextureWidth || height > caps.maxTextureHeight) return 0;
    SDL_Texture* pooled = renderTarget ? nullptr : TakePooled(width, height);
    if (!renderTarget && reserve_.count > 0 && width == reserve_.width && height == reserve_.height) --reserve_.count;
    SDL_Texture* made = pooled ? pooled : MakeTexture(width, height, renderTarget);
    if (!made) return 0;
    // Ids are never used twice, so a destroy still queued from another thread can only ever
    // meet the texture it was meant for.
    const TextureId id = nextTexture_++;
    textures_[id] =
        Texture{made, width, height, renderTarget, pooled != nullptr, 0, Rect{0, 0, width, height}, {}, false, 0};
    return id;
  }

  void ReserveTextures(int32_t width, int32_t height, size_t count) override {
    reserve_ = Reservation{width, height, std::min(count, kPooledTextures)};
  }

  void DestroyTexture(TextureId texture) override {
    if (texture == 0) return;
    std::lock_guard<std::mutex> lock(destroyMutex_);
    destroyed_.push_back(texture);
  }

  int32_t UpdateTexture(TextureId texture, const Rect& area, const uint8_t* pixels, intptr_t pitch) override {
    if (!Usable()) return kRenderFail;
    const Texture* found = FindTexture(texture);
    if (!found || !pixels || !Inside(area, found->width, found->height)) return kRenderInvalidCall;
    if (area.Width() == 0 || area.Height() == 0) return kRenderOk;
    if (!found->sdl) return kRenderFail;
    // A frame being recorded shows what its textures held when it drew them.
    if (Recorded(texture)) StopRecording();
    const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
    Texture& updated = textures_[texture];
    if (updated.single && !Unfold(updated, area)) return kRenderFail;
    // SDL writes the pixels at once while drawings into a render target may wait in its queue:
    // those go first, as they were asked for first.
    if (updated.renderTarget && SDL_RenderFlush(renderer_) != 0) return kRenderFail;
    Changed(updated, area);
    updated.content = Union(updated.content, area);
    if (SDL_UpdateTexture(updated.sdl, &rect, pixels, static_cast<int>(pitch)) != 0) return kRenderFail;
    if (area.left == 0 && area.top == 0 && area.right == found->width && area.bottom == found->height) {
      textures_[texture].stale = false;
    }
    return kRenderOk;
  }

  int32_t FillTexture(TextureId texture, uint32_t argb) override {
    if (!Usable()) return kRenderFail;
    auto found = textures_.find(texture);
    if (found == textures_.end()) return kRenderInvalidCall;
    Texture& filled = found->second;
    if (!filled.sdl) return kRenderFail;
    if (Recorded(texture)) StopRecording();
    const Rect whole{0, 0, filled.width, filled.height};
    // SDL's software renderer cuts a copy's source to the texture and steps texels by its own
    // rules: there, and for a target drawn into, the colour fills every texel.
    if (software_ || filled.renderTarget) {
      if (!UploadColour(filled.sdl, whole, argb)) return kRenderFail;
    } else if (!filled.single) {
      SDL_Texture* texel = MakeTexture(1, 1, false);
      if (!texel) return kRenderOutOfVideoMemory;
      // A texture just taken from the pool goes back for the next picture of its size; a
      // picture's own is freed, which is what the texel is for.
      if (filled.stale) {
        Pool(filled);
      } else {
        SDL_DestroyTexture(filled.sdl);
      }
      filled.sdl = texel;
      filled.single = true;
    }
    if (filled.single && SDL_UpdateTexture(filled.sdl, nullptr, &argb, 4) != 0) return kRenderFail;
    filled.colour = argb;
    filled.stale = false;
    Changed(filled, whole);
    filled.content = (argb >> 24) != 0 ? whole : Rect{};
    return kRenderOk;
  }

  int32_t SetTextureSmoothing(TextureId texture, bool smooth) override {
    if (!Usable()) return kRenderFail;
    auto found = textures_.find(texture);
    if (found == textures_.end()) return kRenderInvalidCall;
    Texture& changed = found->second;
    if (changed.smooth == smooth) return kRenderOk;
    if (Recorded(texture)) StopRecording();
    changed.smooth = smooth;
    // Its quads show other pixels now, as if its own had changed.
    Changed(changed, Rect{0, 0, changed.width, changed.height});
    if (!changed.sdl) return kRenderFail;
    return ApplyScaleMode(changed) ? kRenderOk : kRenderFail;
  }

  void SetTextureContent(TextureId texture, const Rect& content) override {
    auto found = textures_.find(texture);
    if (found == textures_.end()) return;
    found->second.content = Intersection(content, Rect{0, 0, found->second.width, found->second.height});
  }

  int32_t DrawQuad(TextureId texture, const QuadCorner corners[4], QuadBlend quadBlend) override {
    if (!Usable()) return kRenderFail;
    const Texture* found = nullptr;
    if (texture != 0) {
      found = FindTexture(texture);
      if (!found) return kRenderInvalidCall;
      if (!found->sdl) return kRenderFail;
      if (found->stale && !ClearStale(texture)) return kRenderFail;
    }
    // SDL takes an empty clip rectangle as no clipping at all: an empty viewport draws nothing.
    if (viewport_.Width() <= 0 || viewport_.Height() <= 0) return kRenderOk;
    if (target_ != 0) Drawn(textures_[target_]);
    if (recording_ && target_ == 0) {
      RecordedDraw draw;
      draw.texture = texture;
      draw.contents = found ? found->contents : 0;
      std::copy(corners, corners + 4, draw.corners);
      draw.blend = quadBlend;
      draw.clip = viewport_;
      draw.bounds = QuadBounds(corners, viewport_);
      draw.reach =
          found && quadBlend != QuadBlend::kOpaque ? ContentReach(corners, found->content, draw.bounds) : draw.bounds;
      pending_.push_back(draw);
      return kRenderOk;
    }
    return DrawNow(found, corners, quadBlend);
  }

  TextureId GetRenderTarget() override { return target_; }

  int32_t SetRenderTarget(TextureId target) override {
    if (!Usable()) return kRenderFail;
    if (target != 0) {
      const Texture* found = FindTexture(target);
      if (!found || !found->renderTarget) return kRenderInvalidCall;
      if (!found->sdl) return kRenderFail;
    }
    // A frame being recorded goes on while a render target of its own is drawn into (a character
    // drawn into its target in the middle of the frame): its recorded draws are drawn at the
    // scene's end and take the target's pixels as they are then. A target that a recorded draw
    // shows already must show its pixels of that moment: the frame so far is drawn first.
    if (target != 0 && target != target_ && Recorded(target)) StopRecording();
    target_ = target;
    // A new target brings a viewport of its whole area, as the engine's drawing expects.
    int32_t width = 0, height = 0;
    TargetSize(&width, &height);
    viewport_ = Rect{0, 0, width, height};
    stateDirty_ = true;
    return kRenderOk;
  }

  int32_t ReadPixels(const Rect& area, uint8_t* pixels, intptr_t pitch) override {
    if (!Usable()) return kRenderFail;
    int32_t width = 0, height = 0;
    TargetSize(&width, &height);
    if (!pixels || !Inside(area, width, height)) return kRenderInvalidCall;
    if (area.Width() == 0 || area.Height() == 0) return kRenderOk;
    if (target_ == 0) StopRecording();
    if (!Bind()) return kRenderFail;
    // The rectangle is in target pixels: SDL reads within the viewport, which is the whole target.
    const SDL_Rect rect{area.left, area.top, area.Width(), area.Height()};
    const int read = SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_ARGB8888, pixels, static_cast<int>(pitch));
    Unbind();
    return read == 0 ? kRenderOk : kRenderFail;
  }

  // A frame drawn straight into the window stays in the window's renderer after a present of
  // part of it: that is the frame shown, at its place in the window.
  int32_t ReadShownFrame(uint8_t* pixels, intptr_t pitch) override {
    if (!Usable() || !pixels || inScene_ || target_ != 0) return kRenderInvalidCall;
    if (!frameDirect_ || !shownValid_ || !BackHoldsShownFrame(window_)) return kRenderInvalidCall;
    // The window itself, whole: SDL reads a rectangle of the target, the viewport's place included.
    stateDirty_ = true;
    if (SDL_SetRenderTarget(renderer_, nullptr) != 0) return kRenderFail;
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Rect rect{directArea_.left, directArea_.top, width_, height_};
    const int read = SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_ARGB8888, pixels, static_cast<int>(pitch));
    return read == 0 ? kRenderOk : kRenderFail;
  }

  int32_t Present() override {
    DrainDestroyed();
    if (!Usable() || ResetPending()) return kRenderDeviceLost;
    if (window_ == 0) {
      MakeReserved();
      return kRenderOk;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    stateDirty_ = true;
    if (frameDirect_) {
      const bool partial = std::exchange(framePartial_, false);
      // The frame is in the window already. Should the window be shown again without a new frame,
      // the scene is drawn again, straight in or through the back buffer as it can be then.
      SetClientPainter(window_, [this, shown = shown_] {
        // Once the device is gone (or going) only black is left to show.
        if (!shown->live) return PaintBlack(*shown);
        repaint_();
        if (!frameDirect_ && shown->texture) SDL_RenderCopy(shown->renderer, shown->texture, nullptr, nullptr);
      });
      if (!PresentedAtItsSize(window_)) {
        // The window's first frame at its size: drawn again by the painter for each swap.
        shownValid_ = false;
        PresentWindow(window_);
      } else if (partial) {
        std::vector<Rect> changed;
        for (const Rect& area : changed_.Rects()) changed.push_back(Offset(area, directArea_.left, directArea_.top));
        PresentDrawnPart(window_, changed);
      } else {
        PresentDrawnFrame(window_);
      }
      MakeReserved();
      return kRenderOk;
    }
    // The window host sets the client area's viewport, calls the painter, draws the menus over
    // it and shows the frame; a later repaint of the window calls the same painter again.
    // The back buffer is stretched over the whole client area, as a windowed device presents:
    // a window the desktop sized differently (or did not make full screen) still shows it all.
    SetClientPainter(window_, [shown = shown_] {
      if (!shown->texture) return PaintBlack(*shown);
      SDL_RenderCopy(shown->renderer, shown->texture, nullptr, nullptr);
    });
    PresentWindow(window_);
    MakeReserved();
    return kRenderOk;
  }

  void SetSceneRepaint(std::function<void()> repaint) override { repaint_ = std::move(repaint); }

  int32_t GetRasterStatus(bool* inVerticalBlank) override {
    if (inVerticalBlank) *inVerticalBlank = false;
    return kRenderFail;  // SDL does not say where the display's beam is
  }

  int32_t SetVsync(bool vsync) override {
    vsync_ = vsync;
    if (window_ == 0) return kRenderOk;
    if (!Usable()) return kRenderFail;
    return SDL_RenderSetVSync(renderer_, vsync ? 1 : 0) == 0 ? kRenderOk : kRenderFail;
  }

 private:
  struct Texture {
    SDL_Texture* sdl = nullptr;  // null when re-making it after a reset failed
    int32_t width = 0;
    int32_t height = 0;
    bool renderTarget = false;
    bool stale = false;     // a pooled texture still holding its last owner's pixels
    uint64_t contents = 0;  // changes with every change of its pixels
    Rect content;           // outside it every pixel is clear, as far as the device knows
    // Its last changes, oldest first, each from the contents before it to the contents after.
    struct Change {
      uint64_t from;
      uint64_t to;
      Rect area;
    };
    std::vector<Change> changes;
    // Every pixel holds `colour`, and the SDL texture is that one texel (FillTexture).
    bool single = false;
    uint32_t colour = 0;
    bool smooth = false;  // sampled linearly where drawn at another size (SetTextureSmoothing)
  };
  // Changes kept per texture: a frame compares with the one shown just before, so a few cover
  // what a texture takes between two frames (a help line, a row and a knob, say).
  static constexpr size_t kKeptChanges = 8;
  struct PooledTexture {
    SDL_Texture* sdl;
    int32_t width;
    int32_t height;
  };
  struct Reservation {
    int32_t width = 0;
    int32_t height = 0;
    size_t count = 0;  // textures of the size still to be created
  };

  static constexpr int kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

  // A quad on whole pixels that shows a whole-texel rectangle upright, turned by quarters or
  // mirrored, in one colour, is a plain copy. SDL's software triangles step texels by whole
  // numbers along each triangle and miss texels of a turned picture; its copies are exact. True
  // when the quad was drawn that way (result in *drawn).
  bool CopyTurned(const Texture& texture, const QuadCorner corners[4], int* drawn) {
    const QuadCorner& c0 = corners[0];
    for (int i = 0; i < 4; ++i) {
      const QuadCorner& c = corners[i];
      if (c.colour != c0.colour || c.x != std::floor(c.x) || c.y != std::floor(c.y) || c.u != std::floor(c.u) ||
          c.v != std::floor(c.v)) {
        return false;
      }
    }
    // The texels: an upright rectangle with the corners in the texture's order.
    const QuadCorner &c1 = corners[1], &c2 = corners[2], &c3 = corners[3];
    if (!(c1.v == c0.v && c3.u == c0.u && c2.u == c1.u && c2.v == c3.v && c1.u > c0.u && c3.v > c0.v)) return false;
    // The texture's x and y axes on the target: each along one of the target's axes.
    const float ax = c1.x - c0.x, ay = c1.y - c0.y, bx = c3.x - c0.x, by = c3.y - c0.y;
    if (c2.x != c1.x + bx || c2.y != c1.y + by) return false;
    double angle = 0.0;
    SDL_RendererFlip flip = SDL_FLIP_NONE;
    if (ax > 0 && ay == 0 && bx == 0 && by > 0) {
      angle = 0.0;
    } else if (ax == 0 && ay > 0 && bx < 0 && by == 0) {
      angle = 90.0;  // SDL turns clockwise on the screen
    } else if (ax < 0 && ay == 0 && bx == 0 && by < 0) {
      angle = 180.0;
    } else if (ax == 0 && ay < 0 && bx > 0 && by == 0) {
      angle = 270.0;
    } else if (ax < 0 && ay == 0 && bx == 0 && by > 0) {
      flip = SDL_FLIP_HORIZONTAL;
    } else if (ax > 0 && ay == 0 && bx == 0 && by < 0) {
      flip = SDL_FLIP_VERTICAL;
    } else {
      return false;
    }
    const float left = std::min({c0.x, c1.x, c2.x, c3.x}), top = std::min({c0.y, c1.y, c2.y, c3.y});
    const float width = std::max({c0.x, c1.x, c2.x, c3.x}) - left;
    const float height = std::max({c0.y, c1.y, c2.y, c3.y}) - top;
    // SDL turns the unturned rectangle about a point of it. Its centre lies on half pixels when
    // a quarter turn swaps sides of odd difference, so quarter turns go about the corner that
    // stays on whole pixels: clockwise the top-left corner lands on the quad's top-right.
    SDL_FRect to{left, top, width, height};
    SDL_FPoint pivot{width / 2, height / 2};
    if (angle == 90.0) {
      to = SDL_FRect{left + width, top, height, width};
      pivot = SDL_FPoint{0, 0};
    } else if (angle == 270.0) {
      to = SDL_FRect{left, top + height, height, width};
      pivot = SDL_FPoint{0, 0};
    }
    *drawn = CopyTexels(texture, corners, to, angle, &pivot, flip);
    return true;
  }

  // The upright rectangle of texels the corners name, modulated by their one colour, copied onto
  // the rectangle turned by the angle about the pivot (null: its centre).
  int CopyTexels(const Texture& texture, const QuadCorner corners[4], const SDL_FRect& to, double angle,
                 const SDL_FPoint* pivot, SDL_RendererFlip flip) {
    const QuadCorner &c0 = corners[0], &c1 = corners[1], &c3 = corners[3];
    // A texture kept as its one colour has that one texel for every texel of the picture.
    const SDL_Rect from = texture.single ? SDL_Rect{0, 0, 1, 1}
                                         : SDL_Rect{static_cast<int>(c0.u), static_cast<int>(c0.v),
                                                    static_cast<int>(c1.u - c0.u), static_cast<int>(c3.v - c0.v)};
    SDL_SetTextureColorMod(texture.sdl, static_cast<Uint8>(c0.colour >> 16), static_cast<Uint8>(c0.colour >> 8),
                           static_cast<Uint8>(c0.colour));
    SDL_SetTextureAlphaMod(texture.sdl, static_cast<Uint8>(c0.colour >> 24));
    const int drawn = SDL_RenderCopyExF(renderer_, texture.sdl, &from, &to, angle, pivot, flip);
    // Geometry takes its colours from the corners only.
    SDL_SetTextureColorMod(texture.sdl, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture.sdl, 255);
    return drawn;
  }

  // A quad that is the whole of an upright rectangle of texels turned by any angle (and grown,
  // perhaps mirrored), drawn as a turned copy. SDL's software renderer reads outside the texture
  // or the target when it rasterises such triangles itself, while its turned copy stays inside.
  bool CopyRotated(const Texture& texture, const QuadCorner corners[4], int* drawn) {
    const QuadCorner &c0 = corners[0], &c1 = corners[1], &c2 = corners[2], &c3 = corners[3];
    if (c1.colour != c0.colour || c2.colour != c0.colour || c3.colour != c0.colour) return false;
    if (!(c1.v == c0.v && c3.u == c0.u && c2.u == c1.u && c2.v == c3.v && c1.u > c0.u && c3.v > c0.v)) return false;
    if (c0.u != std::floor(c0.u) || c0.v != std::floor(c0.v) || c2.u != std::floor(c2.u) || c2.v != std::floor(c2.v))
      return false;
    const double ax = c1.x - c0.x, ay = c1.y - c0.y, bx = c3.x - c0.x, by = c3.y - c0.y;
    const double width = std::hypot(ax, ay), height = std::hypot(bx, by);
    if (width < 1e-3 || height < 1e-3) return false;
    // A rectangle: the sides meet square and the fourth corner closes it (to a thousandth of a
    // pixel per pixel of side, float rounding of the corners allowed for).
    constexpr double kSlack = 1e-3;
    if (std::abs(ax * bx + ay * by) > kSlack * width * height) return false;
    if (std::abs(c2.x - (c1.x + bx)) > kSlack * (width + height) ||
        std::abs(c2.y - (c1.y + by)) > kSlack * (width + height))
      return false;
    // The texture's x axis gives the turn; a y axis on the other side of it is a mirror image.
    const double angle = std::atan2(ay, ax) * 180.0 / 3.14159265358979323846;
    const SDL_RendererFlip flip = ax * by - ay * bx < 0 ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
    const double centreX = c0.x + (ax + bx) / 2, centreY = c0.y + (ay + by) / 2;
    const SDL_FRect to{static_cast<float>(centreX - width / 2), static_cast<float>(centreY - height / 2),
                       static_cast<float>(width), static_cast<float>(height)};
    *drawn = CopyTexels(texture, corners, to, angle, nullptr, flip);
    return true;
  }

  // Draws a quad into the current target within the viewport.
  int32_t DrawNow(const Texture* found, const QuadCorner corners[4], QuadBlend quadBlend) {
    if (!Bind()) return kRenderFail;
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
      const QuadCorner& corner = corners[i];
      vertices[i].position = SDL_FPoint{corner.x, corner.y};
      vertices[i].color = SDL_Color{static_cast<Uint8>(corner.colour >> 16), static_cast<Uint8>(corner.colour >> 8),
                                    static_cast<Uint8>(corner.colour), static_cast<Uint8>(corner.colour >> 24)};
      vertices[i].tex_coord =
          found ? SDL_FPoint{corner.u / static_cast<float>(found->width), corner.v / static_cast<float>(found->height)}
                : SDL_FPoint{0.0f, 0.0f};
    }
    const SDL_BlendMode blend = quadBlend == QuadBlend::kAdd      ? SDL_BLENDMODE_ADD
                                : quadBlend == QuadBlend::kOpaque ? SDL_BLENDMODE_NONE
                                                                  : SDL_BLENDMODE_BLEND;
    int drawn = 0;
    if (found) {
      SDL_SetTextureBlendMode(found->sdl, blend);
      if (!CopyTurned(*found, corners, &drawn) && !(software_ && CopyRotated(*found, corners, &drawn))) {
        drawn = SDL_RenderGeometry(renderer_, found->sdl, vertices, 4, kQuadIndices, 6);
      }
    } else {
      SDL_SetRenderDrawBlendMode(renderer_, blend);
      drawn = SDL_RenderGeometry(renderer_, nullptr, vertices, 4, kQuadIndices, 6);
    }
    Unbind();
    return drawn == 0 ? kRenderOk : kRenderFail;
  }

  bool Recorded(TextureId texture) const {
    if (!recording_) return false;
    return std::any_of(pending_.begin(), pending_.end(),
                       [texture](const RecordedDraw& draw) { return draw.texture == texture; });
  }

  // Draws the frame recorded so far as it came and draws the rest of the scene at once; the
  // frame is then shown whole.
  void StopRecording() {
    if (!recording_) return;
    recording_ = false;
    DrawRecorded(Everything());
    pending_.clear();
    shownValid_ = false;
  }

  // Draws the recorded frame where it differs from the frame shown, or whole when the window's
  // renderer no longer holds that frame.
  void DrawRecordedFrame() {
    recording_ = false;
    const DamageRegion changed = shownValid_ ? DamageBetween(shownDraws_, pending_, Rect{0, 0, width_, height_},
                                                             [this](TextureId texture, uint64_t from, uint64_t to) {
                                                               return ChangedTexels(texture, from, to);
                                                             })
                                             : Everything();
    // The software renderer samples a scaled or turned quad it cuts from other texels than the
    // whole quad's: such a quad is drawn again whole or not at all.
    DamageRegion drawn = changed;
    if (software_) GrowOverCutDraws(&drawn, pending_);
    const bool partial = shownValid_ && BackHoldsShownFrame(window_);
    DrawRecorded(partial ? drawn : Everything());
    if (partial && checkWholeFrames_) {
      CheckAgainstWholeFrame(drawn);
    } else {
      checkedFrame_.clear();  // the window's pixels are no longer known
    }
    shownDraws_.swap(pending_);
    pending_.clear();
    shownValid_ = true;
    changed_ = drawn;
    framePartial_ = true;
  }

  // For the end-to-end tests (whole_frame_check.h): the frame just drawn in part, read back,
  // drawn whole and read again; the back buffer then holds the whole frame. Reading a whole frame
  // back costs the software renderer more than drawing it, so the frame drawn in part is read only
  // where it was drawn, over the frame the last check read whole (which the back buffer kept
  // elsewhere), and whole only now and then, to find what else might have touched the window.
  void CheckAgainstWholeFrame(const DamageRegion& drawn) {
    const Rect area{directArea_.left, directArea_.top, directArea_.left + width_, directArea_.top + height_};
    int64_t drawnArea = 0;
    for (const Rect& rect : drawn.Rects()) {
      const Rect within = Intersection(rect, Rect{0, 0, width_, height_});
      if (!IsEmpty(within)) drawnArea += int64_t{within.Width()} * within.Height();
    }
    // Drawn again all over, the frame was drawn whole: drawing it whole once more proves nothing.
    if (drawnArea == int64_t{width_} * height_) {
      checkedFrame_.clear();
      return;
    }
    std::vector<uint32_t> partial;
    const bool knownOutside =
        !checkedFrame_.empty() && SameRect(checkedArea_, area) && ++checksSinceWholeRead_ < kChecksBetweenWholeReads;
    checkedFrame_.swap(partial);
    if (!Bind()) return;
    const auto readDrawn = [this, &area](const Rect& rect, std::vector<uint32_t>* pixels) {
      return ReadFramePixels(renderer_, Offset(rect, area.left, area.top), pixels);
    };
    if (knownOutside) {
      if (!ReadDrawnOverShown(&partial, width_, drawn, readDrawn)) return;
    } else {
      checksSinceWholeRead_ = 0;
      if (!ReadFramePixels(renderer_, area, &partial)) return;
    }
    DrawRecorded(Everything());
    // The frame before's buffer takes the whole frame: a frame's worth of fresh memory each
    // check cost the checked runs a third of their time in page faults and clearing.
    std::vector<uint32_t> whole = std::move(spareFrame_);
    if (!Bind() || !ReadFramePixels(renderer_, area, &whole)) return;
    NoteWholeFrameComparison(partial, whole, width_, drawn);
    checkedFrame_ = std::move(whole);
    spareFrame_ = std::move(partial);
    checkedArea_ = area;
  }

  DamageRegion Everything() const {
    DamageRegion whole;
    whole.Add(Rect{0, 0, width_, height_});
    return whole;
  }

  // The recorded draws within each rectangle of the region, each within its own clip; a draw
  // that cannot reach a rectangle is left out there.
  void DrawRecorded(const DamageRegion& region) {
    // The recorded draws are the back buffer's, whatever target is drawn into meanwhile.
    const TextureId target = std::exchange(target_, 0);
    stateDirty_ = true;
    const Rect viewport = viewport_;
    for (const Rect& within : region.Rects()) {
      for (const RecordedDraw& draw : pending_) {
        // A blended quad whose texture is clear all over this rectangle leaves it as it is.
        const Rect reach = Intersection(draw.reach, within);
        if (IsEmpty(reach)) continue;
        if (draw.kind == RecordedDraw::Kind::kFill) {
          const SDL_Rect rect{reach.left, reach.top, reach.Width(), reach.Height()};
          FillNow(&rect, draw.argb);
          continue;
        }
        const Texture* found = draw.texture != 0 ? FindTexture(draw.texture) : nullptr;
        if (draw.texture != 0 && (!found || !found->sdl)) continue;
        const Rect clip = Intersection(draw.clip, within);
        if (!SameRect(clip, viewport_)) {
          viewport_ = clip;
          stateDirty_ = true;
        }
        DrawNow(found, draw.corners, draw.blend);
      }
    }
    viewport_ = viewport;
    target_ = target;
    stateDirty_ = true;
  }

  // A filled rectangle without the clip rather than SDL_RenderClear: SDL 2.26's software
  // renderer on a dummy-driver window was seen to drop a clear where a fill landed.
  int32_t Fill(const SDL_Rect* area, uint32_t argb) {
    if (!Usable()) return kRenderFail;
    if (target_ != 0) Drawn(textures_[target_]);
    if (recording_ && target_ == 0) {
      RecordedDraw draw;
      draw.kind = RecordedDraw::Kind::kFill;
      draw.argb = argb;
      draw.area = area ? Rect{area->x, area->y, area->x + area->w, area->y + area->h} : Rect{0, 0, width_, height_};
      draw.bounds = draw.area;
      draw.reach = draw.area;
      pending_.push_back(draw);
      return kRenderOk;
    }
    // A back buffer not made yet is all of one colour: clearing it whole between frames (as a
    // reset does) only changes which. A frame's clear makes it, for the frame to be shown.
    if (!area && target_ == 0 && !inScene_ && !backBuffer_ && sized_) {
      backBufferColour_ = argb;
      return kRenderOk;
    }
    return FillNow(area, argb);
  }

  int32_t FillNow(const SDL_Rect* area, uint32_t argb) {
    if (!Bind()) return kRenderFail;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    const int cleared = SDL_RenderFillRect(renderer_, area);
    stateDirty_ = true;  // the clip comes back before the next drawing
    Unbind();
    return cleared == 0 ? kRenderOk : kRenderFail;
  }

  // Frees every texture of the device, those other threads gave up first (main thread, while
  // the renderer exists).
  void FreeTextures() {
    DrainDestroyed();
    DropPooled();
    if (window_ != 0) SDL_SetRenderTarget(renderer_, nullptr);
    for (auto& [id, texture] : textures_) {
      if (texture.sdl) SDL_DestroyTexture(texture.sdl);
    }
    textures_.clear();
    if (backBuffer_) SDL_DestroyTexture(backBuffer_);
    backBuffer_ = nullptr;
    sized_ = false;
    shown_->texture = nullptr;
    shown_->live = false;
    target_ = 0;
    if (exclusive_) SetWindowFullScreen(window_, false);
    exclusive_ = false;
  }

  // The window host is about to destroy the window's renderer.
  void ReleaseRenderer() {
    rendererUser_ = 0;
    if (Usable()) FreeTextures();
    Forget();
  }

  // False once the window (and with it the renderer) is gone.
  bool Usable() {
    if (gone_) return false;
    if (window_ == 0) return true;
    const host::HostWindow* window = host::Find(window_);
    if (window && window->renderer == renderer_) return true;
    Forget();
    return false;
  }

  // From now on the device touches SDL no more. What it still holds, SDL freed with the renderer.
  void Forget() {
    gone_ = true;
    textures_.clear();
    pooled_.clear();
    backBuffer_ = nullptr;
    sized_ = false;
    renderer_ = nullptr;
    shown_->texture = nullptr;
    shown_->live = false;
    shown_->renderer = nullptr;
  }

  bool ResetPending() const {
    return host::State().renderTargetResets != seenTargetResets_ ||
           host::State().renderDeviceResets != seenDeviceResets_;
  }

  // Frees the textures other threads gave up (main thread).
  void DrainDestroyed() {
    std::vector<TextureId> destroyed;
    {
      std::lock_guard<std::mutex> lock(destroyMutex_);
      destroyed.swap(destroyed_);
    }
    for (TextureId id : destroyed) {
      if (Recorded(id)) StopRecording();
      auto found = textures_.find(id);
      if (found == textures_.end()) continue;
      if (target_ == id) SetRenderTarget(0);
      if (found->second.sdl && !gone_) {
        if (SDL_GetRenderTarget(renderer_) == found->second.sdl) SDL_SetRenderTarget(renderer_, nullptr);
        if (found->second.renderTarget || found->second.single) {
          SDL_DestroyTexture(found->second.sdl);
        } else {
          Pool(found->second);
        }
      }
      textures_.erase(found);
    }
  }

  // A scene change gives up its pictures' textures and asks for ones of the same sizes at once;
  // a new texture costs the driver a fresh, cleared allocation (on software OpenGL, page
  // faults and a fill of the whole picture), so given-up textures wait here for the next
  // texture of their size, newest last.
  void Pool(const Texture& texture) { Pool(PooledTexture{texture.sdl, texture.width, texture.height}); }
  void Pool(const PooledTexture& texture) {
    pooled_.push_back(texture);
    if (pooled_.size() > kPooledTextures) {
      SDL_DestroyTexture(pooled_.front().sdl);
      pooled_.erase(pooled_.begin());
    }
  }

  SDL_Texture* TakePooled(int32_t width, int32_t height) {
    for (auto it = pooled_.rbegin(); it != pooled_.rend(); ++it) {
      if (it->width != width || it->height != height) continue;
      SDL_Texture* texture = it->sdl;
      pooled_.erase(std::next(it).base());
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      return texture;
    }
    return nullptr;
  }

  size_t CountPooled(int32_t width, int32_t height) const {
    return static_cast<size_t>(std::count_if(pooled_.begin(), pooled_.end(), [&](const PooledTexture& texture) {
      return texture.width == width && texture.height == height;
    }));
  }

  // One texture of a reservation, made after a frame went to the window: the time until the
  // next frame is where its allocation costs least.
  void MakeReserved() {
    if (reserve_.count == 0 || CountPooled(reserve_.width, reserve_.height) >= reserve_.count) return;
    SDL_Texture* made = MakeTexture(reserve_.width, reserve_.height, false);
    if (!made) {
      reserve_.count = 0;
      return;
    }
    Pool(PooledTexture{made, reserve_.width, reserve_.height});
  }

  void DropPooled() {
    for (const PooledTexture& texture : pooled_) SDL_DestroyTexture(texture.sdl);
    pooled_.clear();
  }

  // Pixels of one colour uploaded over the area, a band of rows at a time.
  bool UploadColour(SDL_Texture* texture, const Rect& area, uint32_t argb) {
    constexpr int32_t kBandRows = 64;
    const std::vector<uint32_t> band(static_cast<size_t>(area.Width()) * kBandRows, argb);
    for (int32_t top = area.top; top < area.bottom; top += kBandRows) {
      const SDL_Rect rows{area.left, top, area.Width(), std::min(kBandRows, area.bottom - top)};
      if (SDL_UpdateTexture(texture, &rows, band.data(), area.Width() * 4) != 0) return false;
    }
    return true;
  }

  // A texture kept as its one colour gets a texel for every pixel again, before `area` of it is
  // uploaded: the rest of it holds the colour.
  bool Unfold(Texture& texture, const Rect& area) {
    SDL_Texture* whole = TakePooled(texture.width, texture.height);
    if (!whole) whole = MakeTexture(texture.width, texture.height, false);
    if (!whole) return false;
    const Rect all{0, 0, texture.width, texture.height};
    if (!SameRect(area, all)) {
      // Only the rows and sides the upload leaves.
      const Rect around[4] = {Rect{0, 0, texture.width, area.top}, Rect{0, area.top, area.left, area.bottom},
                              Rect{area.right, area.top, texture.width, area.bottom},
                              Rect{0, area.bottom, texture.width, texture.height}};
      for (const Rect& part : around) {
        if (!IsEmpty(part) && !UploadColour(whole, part, texture.colour)) {
          SDL_DestroyTexture(whole);
          return false;
        }
      }
    }
    SDL_DestroyTexture(texture.sdl);
    texture.sdl = whole;
    texture.single = false;
    return ApplyScaleMode(texture);
  }

  // A reused texture drawn before its owner filled it shows what a new one shows: clear pixels.
  bool ClearStale(TextureId id) {
    Texture& texture = textures_[id];
    const std::vector<uint8_t> clear(static_cast<size_t>(texture.width) * static_cast<size_t>(texture.height) * 4);
    if (SDL_UpdateTexture(texture.sdl, nullptr, clear.data(), texture.width * 4) != 0) return false;
    texture.stale = false;
    Changed(texture, Rect{0, 0, texture.width, texture.height});
    return true;
  }

  // A texture drawn into: its pixels changed anywhere.
  void Drawn(Texture& texture) {
    Changed(texture, Rect{0, 0, texture.width, texture.height});
    texture.content = Rect{0, 0, texture.width, texture.height};
  }

  // The texture's pixels changed within `area`: a new contents version.
  void Changed(Texture& texture, const Rect& area) {
    const uint64_t from = texture.contents;
    texture.contents = nextContents_++;
    if (texture.changes.size() == kKeptChanges) texture.changes.erase(texture.changes.begin());
    texture.changes.push_back(Texture::Change{from, texture.contents, area});
  }

  // The texels that changed from contents `from` to contents `to` of the texture, when its kept
  // changes reach back that far.
  std::optional<Rect> ChangedTexels(TextureId id, uint64_t from, uint64_t to) const {
    const Texture* texture = FindTexture(id);
    if (!texture || texture->contents != to) return std::nullopt;
    if (from == to) return Rect{};
    Rect area{};
    for (auto change = texture->changes.rbegin(); change != texture->changes.rend(); ++change) {
      area = Union(area, change->area);
      if (change->from == from) return area;
    }
    return std::nullopt;
  }

  const Texture* FindTexture(TextureId id) const {
    auto found = textures_.find(id);
    return found == textures_.end() ? nullptr : &found->second;
  }

  SDL_Texture* MakeTexture(int32_t width, int32_t height, bool renderTarget) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          renderTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    textureOrder_.MatchPixels(renderer_, texture, width, height);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    return texture;
  }

  // A texture made anew (or taken from the pool) samples the nearest texel until told otherwise.
  static bool ApplyScaleMode(const Texture& texture) {
    if (!texture.smooth) return true;
    return SDL_SetTextureScaleMode(texture.sdl, SDL_ScaleModeLinear) == 0;
  }

  // The back buffer of the new size; its texture is made when a drawing first needs it.
  void SizeBackBuffer(int32_t width, int32_t height) {
    if (backBuffer_) {
      if (SDL_GetRenderTarget(renderer_) == backBuffer_) SDL_SetRenderTarget(renderer_, nullptr);
      SDL_DestroyTexture(backBuffer_);
      backBuffer_ = nullptr;
    }
    sized_ = true;
    backBufferColour_ = 0xFF000000u;  // a new texture's pixels are whatever the driver had
    shownValid_ = false;
    width_ = width;
    height_ = height;
    shown_->texture = nullptr;
    shown_->live = true;
    target_ = 0;
    viewport_ = Rect{0, 0, width, height};
    stateDirty_ = true;
  }

  // The back buffer's texture, made the first time a drawing or a read needs it: while frames go
  // straight into the window (DrawsDirect) none does, and a whole-screen render target costs the
  // driver a cleared allocation, and its first drawing compiles the rasteriser's code for it.
  SDL_Texture* BackBuffer() {
    if (backBuffer_ || !sized_) return backBuffer_;
    SDL_Texture* made = MakeTexture(width_, height_, true);
    if (!made) return nullptr;
    // Copied to the window as it is, alpha and all.
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_NONE);
    stateDirty_ = true;
    if (SDL_SetRenderTarget(renderer_, made) != 0) {
      SDL_DestroyTexture(made);
      return nullptr;
    }
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const uint32_t argb = backBufferColour_;
    SDL_SetRenderDrawColor(renderer_, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF, argb >> 24);
    SDL_RenderFillRect(renderer_, nullptr);  // as Fill does, for SDL's software renderer
    backBuffer_ = made;
    shown_->texture = made;
    return made;
  }

  void TargetSize(int32_t* width, int32_t* height) const {
    const Texture* found = target_ != 0 ? FindTexture(target_) : nullptr;
    *width = found ? found->width : width_;
    *height = found ? found->height : height_;
  }

  // Points SDL at the current target with the device's viewport. SDL offsets drawing by its
  // viewport's origin, while the device's corners are the target's own pixels: so SDL's
  // viewport stays the whole target and the device's viewport becomes SDL's clip rectangle.
  bool Bind() {
    const Texture* found = target_ != 0 ? FindTexture(target_) : nullptr;
    const bool intoWindow = !found && direct_;
    SDL_Texture* wanted = found ? found->sdl : intoWindow ? nullptr : BackBuffer();
    if (!wanted && !intoWindow) return false;
    if (!stateDirty_ && SDL_GetRenderTarget(renderer_) == wanted) return true;
    if (SDL_SetRenderTarget(renderer_, wanted) != 0) return false;
    if (intoWindow) {
      // The back buffer's place in the window; SDL's clip rectangle is relative to it.
      const SDL_Rect area{directArea_.left, directArea_.top, directArea_.Width(), directArea_.Height()};
      SDL_RenderSetViewport(renderer_, &area);
    } else {
      SDL_RenderSetViewport(renderer_, nullptr);
    }
    int32_t width = 0, height = 0;
    TargetSize(&width, &height);
    if (viewport_.left == 0 && viewport_.top == 0 && viewport_.right == width && viewport_.bottom == height) {
      SDL_RenderSetClipRect(renderer_, nullptr);
    } else {
      const SDL_Rect clip{viewport_.left, viewport_.top, viewport_.Width(), viewport_.Height()};
      SDL_RenderSetClipRect(renderer_, &clip);
    }
    stateDirty_ = false;
    return true;
  }

  // A frame of the back buffer is drawn straight into the window, saving the copy of the whole
  // frame from the back buffer, when the window shows the back buffer unscaled and the engine can
  // draw its scene again for a repaint. The back buffer then keeps an older frame, which nothing
  // reads: captures draw into targets of their own, and every frame is drawn whole.
  bool DrawsDirect() {
    return window_ != 0 && repaint_ && sized_ && FrameFitsWindow(window_, width_, height_, &directArea_);
  }

  // The window host is told too: a message box shown in the middle of a scene leaves the
  // window's repaint for later.
  void SetInScene(bool inScene) {
    inScene_ = inScene;
    if (host::HostWindow* window = window_ != 0 ? host::Find(window_) : nullptr) window->sceneUnderWay = inScene;
  }

  // Between scenes a window's renderer points at the window again, so that the window host's
  // own painting (menus, repaints) never draws into the frame.
  void Unbind() {
    if (window_ == 0 || inScene_) return;
    SDL_SetRenderTarget(renderer_, nullptr);
    stateDirty_ = true;
  }

  // Exclusive full screen takes the display mode; going back to a window ends it. The desktop
  // full screen of a windowed device is the window host's business.
  bool ApplyScreenMode(const PresentParameters& parameters, int32_t width, int32_t height) {
    host::HostWindow* window = window_ != 0 ? host::Find(window_) : nullptr;
    if (!window || !window->sdl) return true;
    if (!parameters.windowed) {
      SDL_DisplayMode mode{};
      mode.format = SdlFormatOf(parameters.fullScreenMode.format);
      mode.w = parameters.fullScreenMode.width > 0 ? static_cast<int>(parameters.fullScreenMode.width) : width;
      mode.h = parameters.fullScreenMode.height > 0 ? static_cast<int>(parameters.fullScreenMode.height) : height;
      mode.refresh_rate = static_cast<int>(parameters.fullScreenMode.refreshRate);
      if (SDL_SetWindowDisplayMode(window->sdl, &mode) != 0) return false;
      if (SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) != 0) return false;
      if (!host::HasWindowManager(window->sdl)) host::CoverDisplay(*window);
      // The whole screen is client area: no menu band.
      window->fullScreen = true;
      window->menuBar->Close();
      exclusive_ = true;
    } else if (exclusive_) {
      exclusive_ = false;
      SetWindowFullScreen(window_, false);
    }
    return true;
  }

  WindowHandle window_ = 0;
  SDL_Surface* canvas_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  const bool checkWholeFrames_ = WholeFrameCheckWanted();
  // The frame the last check drew whole and read back, at checkedArea_ of the window; empty when
  // the window has been drawn otherwise since.
  std::vector<uint32_t> checkedFrame_;
  std::vector<uint32_t> spareFrame_;  // the buffer the next check reads the whole frame into
  Rect checkedArea_;
  // Checks since the frame drawn in part was last read whole rather than where it was drawn.
  int checksSinceWholeRead_ = 0;
  static constexpr int kChecksBetweenWholeReads = 8;
  bool software_ = false;  // SDL's software renderer, whose own triangles are not safe to turn
  host::GlTextureOrder textureOrder_;
  SDL_Texture* backBuffer_ = nullptr;  // made at its first use (BackBuffer)
  bool sized_ = false;                 // the back buffer has a size: the device can draw
  uint32_t backBufferColour_ = 0;      // every pixel of a back buffer not made yet
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::map<TextureId, Texture> textures_;
  Reservation reserve_;
  std::vector<PooledTexture> pooled_;  // given-up textures for reuse, oldest first
  TextureId nextTexture_ = 1;
  TextureId target_ = 0;  // 0: the back buffer
  Rect viewport_;
  bool stateDirty_ = true;  // SDL's target, viewport and clip must be set again before drawing
  bool inScene_ = false;
  bool direct_ = false;       // the scene under way draws the back buffer straight into the window
  bool frameDirect_ = false;  // the last scene of the back buffer did
  Rect directArea_;           // where in the window's renderer
  std::function<void()> repaint_;
  bool vsync_ = false;
  bool exclusive_ = false;
  bool gone_ = false;
  uint64_t rendererUser_ = 0;  // the window host's registration of ReleaseRenderer
  uint64_t generation_ = 1;
  uint64_t seenTargetResets_ = 0;
  uint64_t seenDeviceResets_ = 0;
  std::shared_ptr<ShownFrame> shown_;
  uint64_t nextContents_ = 1;
  // A frame straight into the window is recorded and drawn at the scene's end (see BeginScene);
  // the draws of the last such frame stand for what the window shows (when shownValid_).
  bool recording_ = false;
  std::vector<RecordedDraw> pending_;
  std::vector<RecordedDraw> shownDraws_;
  bool shownValid_ = false;
  bool framePartial_ = false;  // the last scene is shown by its changed part
  DamageRegion changed_;       // where it differs from the frame shown before it
  std::mutex destroyMutex_;
  std::vector<TextureId> destroyed_;  // given up by any thread, freed by the main thread
};

std::unique_ptr<SdlRenderDevice> MakeSoftwareDevice(const PresentParameters& parameters) {
  if (parameters.backBufferWidth <= 0 || parameters.backBufferHeight <= 0) return nullptr;
  // The canvas only stands in for a window: every pixel is drawn into the back-buffer texture,
  // so one pixel is enough. Neither call needs SDL's video started.
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return nullptr;
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  if (!renderer) {
    SDL_FreeSurface(canvas);
    return nullptr;
  }
  auto device = std::make_unique<SdlRenderDevice>(0, canvas, renderer);
  if (device->Start(parameters) != kRenderOk) return nullptr;
  return device;
}

// Without video: the one display a headless run pretends to have.
AdapterDescription HeadlessAdapter() {
  AdapterDescription adapter;
  adapter.name = "Headless display";
  adapter.monitor = Rect{0, 0, 1280, 720};
  adapter.workArea = adapter.monitor;
  adapter.desktop = DisplayMode{1280, 720, 60, kFormatX8R8G8B8};
  adapter.modes.push_back(adapter.desktop);
  return adapter;
}

class HostRenderSystem final : public IRenderSystem {
 public:
  uint32_t GetAdapterCount() override {
    if (!HasVideo()) return 1;
    return static_cast<uint32_t>(std::max(0, SDL_GetNumVideoDisplays()));
  }

  bool GetAdapter(uint32_t ordinal, AdapterDescription* description) override {
    if (!description || ordinal >= GetAdapterCount()) return false;
    if (!HasVideo()) {
      *description = HeadlessAdapter();
      return true;
    }
    const int display = static_cast<int>(ordinal);
    AdapterDescription adapter;
    const char* name = SDL_GetDisplayName(display);
    adapter.name = name ? name : "Display " + std::to_string(ordinal + 1);
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display, &bounds) == 0) adapter.monitor = RectOf(bounds);
    SDL_Rect usable{};
    adapter.workArea = SDL_GetDisplayUsableBounds(display, &usable) == 0 ? RectOf(usable) : adapter.monitor;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0) adapter.desktop = ModeOf(mode);
    const int count = SDL_GetNumDisplayModes(display);
    for (int i = 0; i < count; ++i) {
      if (SDL_GetDisplayMode(display, i, &mode) == 0) adapter.modes.push_back(ModeOf(mode));
    }
    *description = std::move(adapter);
    return true;
  }

  bool GetDeviceCaps(uint32_t ordinal, DeviceCaps* caps) override {
    if (!caps || ordinal >= GetAdapterCount()) return false;
    // The limits are the renderer's; before any window has one, the usual ones.
    SDL_Renderer* renderer = nullptr;
    for (const auto& [handle, window] : host::State().windows) {
      if (window.renderer) {
        renderer = window.renderer;
        break;
      }
    }
    *caps = CapsOf(renderer);
    return true;
  }

  bool GetAdapterDisplayMode(uint32_t ordinal, DisplayMode* mode) override {
    AdapterDescription adapter;
    if (!mode || !GetAdapter(ordinal, &adapter)) return false;
    *mode = adapter.desktop;
    return true;
  }

  int32_t CreateDevice(uint32_t ordinal, const PresentParameters& parameters,
                       std::unique_ptr<IRenderDevice>* device) override {
    if (!device || ordinal >= GetAdapterCount()) return kRenderInvalidCall;
    SDL_Renderer* renderer = nullptr;
    PresentParameters sized = parameters;
    if (parameters.window != 0) {
      const host::HostWindow* window = host::Find(parameters.window);
      if (!window) return kRenderInvalidCall;
      renderer = window->renderer;
      if (sized.backBufferWidth <= 0 || sized.backBufferHeight <= 0) {
        const Rect client = GetClientRect(parameters.window);
        sized.backBufferWidth = client.Width();
        sized.backBufferHeight = client.Height();
      }
    }
    if (!renderer) {
      // No window, or a window record without SDL behind it (headless runs): draw off-screen.
      if (sized.backBufferWidth <= 0 || sized.backBufferHeight <= 0) return kRenderInvalidCall;
      std::unique_ptr<SdlRenderDevice> made = MakeSoftwareDevice(sized);
      if (!made) return kRenderOutOfVideoMemory;
      *device = std::move(made);
      return kRenderOk;
    }
    auto made = std::make_unique<SdlRenderDevice>(parameters.window, nullptr, renderer);
    const int32_t result = made->Start(sized);
    if (result != kRenderOk) return result;
    *device = std::move(made);
    return kRenderOk;
  }
};

}  // namespace

int FormatColorBits(uint32_t format) {
  switch (format) {
    case kFormatR8G8B8:
    case kFormatA8R8G8B8:
    case kFormatX8R8G8B8:
      return 8;
    case kFormatR5G6B5:
    case kFormatX1R5G5B5:
    case kFormatA1R5G5B5:
      return 5;
    case kFormatA4R4G4B4:
    case kFormatX4R4G4B4:
      return 4;
    case kFormatR3G3B2:
    case kFormatA8R3G3B2:
      return 2;
    case kFormatA2B10G10R10:
    case kFormatA2R10G10B10:
      return 10;
    default:
      return 0;
  }
}

std::unique_ptr<IRenderSystem> CreateHostRenderSystem() { return std::make_unique<HostRenderSystem>(); }

std::unique_ptr<IRenderDevice> CreateSoftwareRenderDevice(int32_t width, int32_t height) {
  PresentParameters parameters;
  parameters.backBufferWidth = width;
  parameters.backBufferHeight = height;
  return MakeSoftwareDevice(parameters);
}

void SimulateRenderReset(bool texturesLost) {
  if (texturesLost) {
    ++host::State().renderDeviceResets;
  } else {
    ++host::State().renderTargetResets;
  }
}

}  // namespace platform
