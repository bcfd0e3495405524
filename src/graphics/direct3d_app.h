// The one drawing object of the engine: it chooses a display (adapter) and a device for the main
// window, keeps the objects that own device resources informed when the device is made, lost,
// reset or destroyed, draws the draw list on demand and presents it, recovers a lost device,
// switches between window and full screen, scales the logical screen ("/Screen/Original/Width"
// by "/Screen/Original/Height") onto the back buffer and captures the picture into a sprite
// layer. It owns the sprite manager and the primary layer, a full-screen texture sprite at
// priority 0 into which the software sprites are composed.
//
// Screen modes: 0 window, 1 exclusive full screen (a display mode of the chosen size),
// 2 full-screen window (a borderless window over one display, on the desktop's mode).
//
// Everything here runs on the main thread; drawing takes the render lock.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "frame/app_services.h"
#include "graphics/device_object.h"
#include "graphics/direct3d_error.h"
#include "graphics/matrix.h"
#include "platform/render_device.h"

namespace platform {
class IEmoteDevice;
}
class ILayer;
class CSpriteLayer;
class CSpriteManager;
class CSpriteTexture;

// One usable way to run the device: a display, windowed or not, and its formats.
struct DeviceCombo {
  uint32_t adapterOrdinal = 0;
  uint32_t windowed = 0;
  uint32_t adapterFormat = 0;
  uint32_t backBufferFormat = 0;
  std::vector<uint32_t> presentIntervals;  // kPresentInterval* values
};

struct AdapterInfo {
  uint32_t ordinal = 0;
  platform::AdapterDescription description;
  platform::DeviceCaps caps;
  std::vector<platform::DisplayMode> modes;  // kept modes, sorted by width, height, format, rate
  std::vector<uint32_t> formats;             // the kept modes' formats, each once
  std::vector<DeviceCombo> combos;
};

struct DeviceSettings {
  const AdapterInfo* adapter = nullptr;
  const DeviceCombo* combo = nullptr;
  platform::DisplayMode mode;  // all zero: none
  uint32_t presentInterval = 0;
};

struct Direct3DStruct {
  int32_t minColorBits = 5;
  uint32_t startMode = 0;
  DeviceSettings window;
  DeviceSettings fullScreen;
  std::vector<std::unique_ptr<AdapterInfo>> adapters;
  uint32_t settingsIndex = 0;  // 0 the window record, 1 the full-screen record
  uint32_t screenMode = 0;     // 0 window, 1 exclusive full screen, 2 full-screen window
};

enum : uint32_t {
  kPresentIntervalDefault = 0,
  kPresentIntervalOne = 1,
  kPresentIntervalTwo = 2,
  kPresentIntervalFour = 4,
  kPresentIntervalEight = 8,
  kPresentIntervalImmediate = 0x80000000,
};

struct DestinationRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
};

class CDirect3DApp : public IDeviceObject, public IDrawingDevice {
 public:
  // Device state bits.
  static constexpr uint32_t kStateCreated = 1;
  static constexpr uint32_t kStateRestored = 2;
  static constexpr uint32_t kStateLost = 4;

  CDirect3DApp();
  ~CDirect3DApp() override;

  // 1, or the failing result code (kD3dNoDevice when no display offers a usable device).
  // Construction failures throw CExecException with the engine's messages.
  int32_t Create() override;
  std::string GetFailureText(int32_t code) override { return GetDirect3DErrorText(code); }
  // One frame into the back buffer; 0, or a negative code. The caller holds the render lock.
  int32_t Render();
  // Shows the frame; 0, or the failing code.
  int32_t Present();
  int32_t ResetDevice();
  int32_t ChangeScreenMode() override;
  int32_t Resize() override;
  uint32_t GetScreenMode() override { return d3d_ ? d3d_->screenMode : 0; }
  std::vector<platform::DisplayMode> GetDisplayModes() override;
  platform::Rect GetMonitorRect() override;
  // The monitor rectangle nearest to the point.
  void FindNearestMonitor(platform::Rect* out, int32_t x, int32_t y);
  // The current picture at the logical size into the target's layer.
  void CaptureScreen(CSpriteLayer* target);
  // Asks the device to make `count` textures of the logical screen's size ahead of a screen that
  // draws them from its first frame (platform::IRenderDevice::ReserveTextures).
  void ReserveScreenTextures(size_t count);
  int32_t SetViewport();
  // The viewport SetViewport gives the device: the destination rectangle, kept on the target in
  // full-screen modes.
  platform::Rect ViewportRect() const;

  // The device objects' notifications (the list's broadcasts).
  int OnCreateDevice() override;
  int OnDestroyDevice() override;
  int OnLostDevice() override;
  int OnResetDevice() override;

  // The window to draw into when the application has no main view (benchmarks); before Create.
  void SetWindow(platform::WindowHandle window) { window_ = window; }

  // --- What other parts read ---
  bool HasDrawingControl() const { return drawingControl_ != nullptr; }
  CSpriteManager* GetSpriteManager() { return spriteManager_.get(); }
  CSpriteTexture* GetPrimaryLayer() { return primary_.get(); }
  platform::IRenderDevice* GetDevice() { return device_.get(); }
  // Counts device creations; a texture made on an earlier device is not this device's.
  uint64_t GetDeviceSerial() const { return deviceSerial_; }
  // The capabilities textures are sized by (the window settings' device).
  platform::DeviceCaps GetTextureCaps() const;
  const DestinationRect& GetDestination() const { return destination_; }
  float GetScaleX() const { return scaleX_; }
  float GetScaleY() const { return scaleY_; }
  // Whether the logical screen is drawn at another size than its own (a window the player sized,
  // a full screen that fits it to the display).
  bool DrawsScaled() const { return destination_.width != logicalWidth_ || destination_.height != logicalHeight_; }
  float GetCaptureScaleX() const { return captureScaleX_; }
  const Matrix4& GetViewMatrix() const { return view_; }
  const Matrix4& GetProjectionMatrix() const { return projection_; }
  void AddDeviceObject(IRenderDeviceObject* object) { deviceObjects_.push_back(object); }
  uint32_t GetState() const { return state_; }
  uint32_t GetActive() const { return active_; }
  const platform::PresentParameters& GetPresentParameters() const { return present_; }
  int32_t GetLogicalWidth() const { return logicalWidth_; }
  int32_t GetLogicalHeight() const { return logicalHeight_; }

 private:
  bool ReadCaptureIntoLayer(ILayer* layer, bool* drawn);
  // The captured pixels (top-down rows of the logical width) into the layer, opaque.
  void CopyCaptureIntoLayer(ILayer* layer, const std::vector<uint8_t>& pixels);
  int32_t Enumerate();
  int32_t ChooseInitialSettings();
  void BuildPresentParameters();
  void ComputeDestination();
  int32_t CreateDevice();
  void ReleaseDevice();
  int32_t WaitForDevice(int32_t tries, bool pumpBetween);
  void ToggleMode();
  void ComputeFullScreenRect();
  int32_t Broadcast(int (IDeviceObject::*notification)());
  void StopDrawing();
  void ResumeDrawing();
  void UpdateScreenMapping();
  // The scene drawn into the current target, whose whole area (target pixels) is given.
  int32_t RenderScene(const platform::Rect& target);
  // The device's repaint of the window: the scene into the back buffer, as the last frame had it.
  void RepaintScene();
  // The whole back buffer, in its pixels.
  platform::Rect BackBufferArea() const;
  DeviceSettings& CurrentSettings() { return d3d_->settingsIndex == 0 ? d3d_->window : d3d_->fullScreen; }

  std::unique_ptr<platform::IRenderSystem> system_;
  std::unique_ptr<Direct3DStruct> d3d_;
  std::unique_ptr<platform::IRenderDevice> device_;
  uint64_t deviceSerial_ = 0;
  platform::PresentParameters present_;
  std::unique_ptr<uint32_t> drawingControl_;
  std::unique_ptr<CSpriteManager> spriteManager_;
  std::unique_ptr<CSpriteTexture> primary_;
  uint32_t state_ = 0;
  uint32_t active_ = 3;  // bit 0: drawing allowed (cleared during switches); bit 1: always set
  platform::WindowHandle window_ = 0;
  platform::Rect windowRect_;
  platform::Rect clientRect_;
  platform::Rect fullScreenRect_;
  int32_t drawnWidth_ = 0;  // the logical screen's size on the full screen
  int32_t drawnHeight_ = 0;
  DestinationRect destination_;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  float captureScaleX_ = 1.0f;
  float captureScaleY_ = 1.0f;
  uint32_t clearColour_ = 0xFF000000;
  uint32_t inModeChange_ = 0;
  int32_t logicalWidth_ = 1280;
  int32_t logicalHeight_ = 720;
  uint32_t savedStyle_ = 0;
  platform::MenuHandle savedMenu_ = 0;
  Matrix4 world_;
  Matrix4 view_;
  Matrix4 projection_;
  std::vector<IRenderDeviceObject*> deviceObjects_;
};

// The drawing object, made on first use; throws CExecException when it cannot be made.
CDirect3DApp* GetDirect3DApp();
// The drawing object if it exists, else null (never makes one).
CDirect3DApp* FindDirect3DApp();
void DeleteDirect3DApp();

// Asks for the whole screen to be drawn and presented: the frame is drawn when the engine next
// waits (CallRedrawHandler, frame/render_lock.h).
void Redraw();
// Draws and presents the whole screen now, under the render lock: the redraw the drawing object
// registers, which the main thread runs when it serves a frame.
void DrawFrame();

// Frees a texture of the device it was made on; nothing when that device is gone. Any thread.
void ReleaseDeviceTexture(platform::TextureId texture, uint64_t deviceSerial);

// The animated characters' part in the drawing object's life, which their own subsystem registers
// (none: no characters). A character draws through its own render target, which an off-screen
// capture cannot see: around the capture the characters swap to a stand-by target (prepare) and
// back (finish). A lost device is told to the characters' device, so that its players upload
// their pictures again.
struct AnimatedCharacterHooks {
  std::function<void()> prepareCapture;
  std::function<void()> finishCapture;
  platform::IEmoteDevice* device = nullptr;  // not owned; its owner clears the hooks before freeing it
};
void SetAnimatedCharacterHooks(AnimatedCharacterHooks hooks);
const AnimatedCharacterHooks& GetAnimatedCharacterHooks();

// The render system the drawing object is made on; the host's by default (tests put a fake).
using RenderSystemFactory = std::function<std::unique_ptr<platform::IRenderSystem>()>;
void SetRenderSystemFactory(RenderSystemFactory factory);

// The size the logical screen (W x H) is drawn at on a full screen of w x h by draw mode
// ("/Screen/Full/DrawMode"): 1 fit keeping the shape, 2 full width, 3 full height, 4 stretch,
// others the logical size.
struct DrawnSize {
  int32_t width = 0;
  int32_t height = 0;
};
DrawnSize ComputeDrawnSize(int32_t w, int32_t h, int32_t W, int32_t H, int32_t drawMode);
