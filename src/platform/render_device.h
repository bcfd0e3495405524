// The drawing device the graphics layer runs on: a render system that lists the displays
// (adapters) with their modes and makes devices, and a device that owns textures, draws
// textured quads into its back buffer or into a render-target texture, reads pixels back and
// presents. The host implementation sits on SDL_Renderer; tests put their own behind the same
// interfaces.
//
// Result codes keep the drawing device's numbers, so the engine's failure texts apply to them.
// Every device operation is for the main thread, except DestroyTexture, which any thread may
// call: the texture is freed by the main thread's next device call.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window_host.h"

namespace platform {

enum : int32_t {
  kRenderOk = 0,
  kRenderFail = static_cast<int32_t>(0x80004005),
  kRenderOutOfMemory = static_cast<int32_t>(0x8007000E),
  kRenderInvalidCall = static_cast<int32_t>(0x8876086C),
  kRenderDeviceLost = static_cast<int32_t>(0x88760868),
  kRenderDeviceNotReset = static_cast<int32_t>(0x88760869),
  kRenderDriverInternalError = static_cast<int32_t>(0x88760827),
  kRenderOutOfVideoMemory = static_cast<int32_t>(0x8876017C),
  kRenderPresentOccluded = 0x08760878,
};

// Pixel formats by the drawing device's format numbers.
enum RenderFormat : uint32_t {
  kFormatUnknown = 0,
  kFormatR8G8B8 = 20,
  kFormatA8R8G8B8 = 21,
  kFormatX8R8G8B8 = 22,
  kFormatR5G6B5 = 23,
  kFormatX1R5G5B5 = 24,
  kFormatA1R5G5B5 = 25,
  kFormatA4R4G4B4 = 26,
  kFormatR3G3B2 = 27,
  kFormatA8R3G3B2 = 29,
  kFormatX4R4G4B4 = 30,
  kFormatA2B10G10R10 = 31,
  kFormatA2R10G10B10 = 35,
};

// Bits per colour component of a format (0 for formats without colour components).
int FormatColorBits(uint32_t format);

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refreshRate = 0;
  uint32_t format = kFormatUnknown;
};

struct AdapterDescription {
  std::string name;
  Rect monitor;                    // the display's whole area, in desktop coordinates
  Rect workArea;                   // the part not covered by the desktop's panels
  DisplayMode desktop;             // the mode the desktop runs in now
  std::vector<DisplayMode> modes;  // every mode the display offers, in any order
};

struct DeviceCaps {
  int32_t maxTextureWidth = 16384;
  int32_t maxTextureHeight = 16384;
  bool powerOfTwoTextures = false;  // texture sides must be powers of two
  bool squareTextures = false;      // texture sides must be equal
  bool nullReference = false;       // the device draws nothing at all
  bool vsync = true;                // presenting can wait for the vertical blank
  // The processor draws, in main memory: an upload costs what a copy on the device does.
  bool software = false;
};

struct PresentParameters {
  WindowHandle window = 0;  // 0: an off-screen device (tests, benchmarks)
  int32_t backBufferWidth = 0;
  int32_t backBufferHeight = 0;
  uint32_t backBufferFormat = kFormatX8R8G8B8;
  bool windowed = true;
  DisplayMode fullScreenMode;  // the display mode of an exclusive full screen (windowed false)
  bool vsync = false;          // present at the vertical blank
};

// One corner of a textured quad: position in back-buffer (or target) pixels, texture
// coordinates in texels of the texture's allocated size, and a colour that multiplies the texel
// (0xAARRGGBB; 0xFFFFFFFF draws the texture as it is).
struct QuadCorner {
  float x = 0.0f;
  float y = 0.0f;
  float u = 0.0f;
  float v = 0.0f;
  uint32_t colour = 0xFFFFFFFF;
};

using TextureId = uint32_t;  // 0: none

// How a quad meets the target. kAlpha blends by the texel's alpha times the corner colour's
// alpha; kAdd adds the source to the target. kOpaque writes the source over the target without
// reading it: the caller knows every texel and the corner colours to be opaque, where it draws
// what kAlpha would, only sooner (the software rasteriser of a desktop without a graphics card
// takes far longer for a blended screen than for a plain copy).
enum class QuadBlend { kAlpha, kAdd, kOpaque };

class IRenderDevice {
 public:
  virtual ~IRenderDevice() = default;

  // kRenderOk, kRenderDeviceLost (nothing can be drawn yet) or kRenderDeviceNotReset (Reset
  // will bring the device back).
  virtual int32_t TestCooperativeLevel() = 0;
  // Makes the back buffer again with new parameters. Textures made before keep their ids but
  // their pixels must be uploaded again when GetTextureGeneration changed.
  virtual int32_t Reset(const PresentParameters& parameters) = 0;
  // Counts the times every texture's pixels were lost; starts at 1.
  virtual uint64_t GetTextureGeneration() = 0;
  virtual DeviceCaps GetCaps() = 0;
  virtual int32_t GetBackBufferWidth() = 0;
  virtual int32_t GetBackBufferHeight() = 0;

  virtual int32_t SetViewport(const Rect& viewport) = 0;  // clips drawing; the target's pixels
  virtual int32_t Clear(uint32_t argb) = 0;               // the whole current target
  // The area of the current target (within it), whatever the viewport: a drawing that keeps a
  // target of its own from frame to frame clears only what it drew.
  virtual int32_t ClearArea(const Rect& area, uint32_t argb) = 0;
  virtual int32_t BeginScene() = 0;
  virtual int32_t EndScene() = 0;
  // The viewport set last (a new render target sets its whole area).
  virtual Rect GetViewport() = 0;

  // A texture of 32-bit B, G, R, A pixels; a render target can be drawn into. 0 on failure.
  virtual TextureId CreateTexture(int32_t width, int32_t height, bool renderTarget) = 0;
  virtual void DestroyTexture(TextureId texture) = 0;  // any thread
  // Asks for `count` textures (not render targets) of the size to be ready before they are
  // created: a device whose new textures are costly may make them after its next presents, one
  // each, so that a screen opening after an animation finds them made. A later call replaces
  // the request; creating a texture of the size takes one from what was asked.
  virtual void ReserveTextures(int32_t /*width*/, int32_t /*height*/, size_t /*count*/) {}
  // Copies rows of pixels (top-down, pitch bytes apart) into the area of the texture.
  virtual int32_t UpdateTexture(TextureId texture, const Rect& area, const uint8_t* pixels, intptr_t pitch) = 0;
  // Every pixel of the texture becomes the colour (0xAARRGGBB), as an upload of it whole would
  // make them. A picture of one colour needs no more than that colour: the device may keep it so
  // until a part of the texture is uploaded, and draws it as it would draw the whole picture.
  virtual int32_t FillTexture(TextureId texture, uint32_t argb) = 0;
  // How a quad that draws the texture at another size than its own takes its texels: by default
  // the nearest one (whole-pixel copies stay exact); smoothed, it blends the texels around each
  // pixel, so that a line one texel wide still shows when the picture is shrunk. Kept through
  // resets.
  virtual int32_t SetTextureSmoothing(TextureId texture, bool smooth) = 0;
  // Tells that every pixel of the texture outside `content` is clear (alpha 0): a blended draw
  // changes nothing there. Holds until the texture's pixels change again; a device may ignore it.
  virtual void SetTextureContent(TextureId /*texture*/, const Rect& /*content*/) {}
  // Draws the quad (corners in the order top-left, top-right, bottom-right, bottom-left of the
  // texture) by the blend.
  virtual int32_t DrawQuad(TextureId texture, const QuadCorner corners[4], QuadBlend blend) = 0;
  // 0 draws into the back buffer again.
  virtual int32_t SetRenderTarget(TextureId target) = 0;
  // The texture drawn into, 0 for the back buffer: a drawing that goes into a texture of its own
  // in the middle of a frame puts back the target it found.
  virtual TextureId GetRenderTarget() = 0;
  // Rows of the current target's pixels (B, G, R, A bytes, top-down, pitch bytes apart).
  virtual int32_t ReadPixels(const Rect& area, uint8_t* pixels, intptr_t pitch) = 0;
  // The frame last presented, whole at the back buffer's size and as ReadPixels gives rows, when
  // the device still holds it as it was shown and nothing was drawn since: reading it is a copy.
  // kRenderInvalidCall when it does not; the caller then draws the scene again to have it.
  virtual int32_t ReadShownFrame(uint8_t* /*pixels*/, intptr_t /*pitch*/) { return kRenderInvalidCall; }

  // Shows the back buffer in the window; kRenderDeviceLost when the device went away.
  virtual int32_t Present() = 0;
  // How the window's picture is drawn again when the window shows it without a new frame of the
  // engine's (a menu opened over it): the engine's scene drawn into the back buffer, without a
  // present. A window device that has it may draw the back buffer straight into the window, which
  // saves a copy of every frame; without it every frame goes through a picture of its own.
  virtual void SetSceneRepaint(std::function<void()> repaint) { (void)repaint; }
  // Whether the display is in its vertical blank now; a failure when the host cannot tell.
  virtual int32_t GetRasterStatus(bool* inVerticalBlank) = 0;
  // Whether presenting waits for the vertical blank.
  virtual int32_t SetVsync(bool vsync) = 0;
};

class IRenderSystem {
 public:
  virtual ~IRenderSystem() = default;
  virtual uint32_t GetAdapterCount() = 0;
  virtual bool GetAdapter(uint32_t ordinal, AdapterDescription* description) = 0;
  virtual bool GetDeviceCaps(uint32_t ordinal, DeviceCaps* caps) = 0;
  // The current mode of the adapter's display.
  virtual bool GetAdapterDisplayMode(uint32_t ordinal, DisplayMode* mode) = 0;
  virtual int32_t CreateDevice(uint32_t ordinal, const PresentParameters& parameters,
                               std::unique_ptr<IRenderDevice>* device) = 0;
};

// The host's render system: the displays SDL knows (one 1280 x 720 display without video), and
// devices on a window's renderer, or on an off-screen software canvas for window 0.
std::unique_ptr<IRenderSystem> CreateHostRenderSystem();

// An off-screen device on SDL's software renderer, whose pixels are exact (tests, benchmarks).
std::unique_ptr<IRenderDevice> CreateSoftwareRenderDevice(int32_t width, int32_t height);

// Makes the devices see what the host reports when the drawing hardware goes away: the contents
// of render targets lost, or (texturesLost) every texture lost. Devices then say they need a
// Reset (tests; the host counts the real events the same way).
void SimulateRenderReset(bool texturesLost);

}  // namespace platform
