/*
 * Owns the drawing object and its render device, and takes each frame from the sprite layers to
 * the window. Create lists the displays, picks settings for window and full screen, makes the
 * device and lastly installs the redraw handler, which runs Render and then Present. Registered
 * objects are told when the device is created, reset, lost or destroyed, and flags in state_
 * record which of these still have to be undone. Mode switches, resizes and captures rework the
 * destination and scales that frames draw with, so they hold the render lock; a separate mutex and
 * a device serial protect textures freed from other threads.
 */
#include "graphics/direct3d_app.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "frame/app_task.h"
#include "frame/render_lock.h"
#include "frame/screen_mapping.h"
#include "frame/screen_sizes.h"
#include "frame/settings.h"
#include "frame/talvir_app.h"
#include "frame/user_config.h"
#include "frame/view.h"
#include "frame/wait_turn.h"
#include "graphics/sprite_manager.h"
#include "graphics/sprite_texture.h"
#include "platform/clock.h"
#include "platform/emote_driver.h"
#include "platform/text_codec.h"

namespace {

// Set by the first GetDirect3DApp and cleared at the very end of the destructor, so the object can
// still be found while it shuts down.
CDirect3DApp* g_app = nullptr;

// Guards the drawing object's pointer and its device against texture owners that free their
// textures from other threads.
std::recursive_mutex& DeviceMutex() {
  // Built on first use, so it is ready even for a caller that runs during static initialisation.
  static std::recursive_mutex mutex;
  return mutex;
}

RenderSystemFactory& Factory() {
  static RenderSystemFactory factory;
  return factory;
}

AnimatedCharacterHooks& CharacterHooks() {
  static AnimatedCharacterHooks hooks;
  return hooks;
}

[[noreturn]] void ThrowMessage(const char* utf8) { throw CExecException(platform::Sjis(utf8)); }

constexpr uint32_t kAllowedAdapterFormats[] = {platform::kFormatX8R8G8B8, platform::kFormatX1R5G5B5,
                                               platform::kFormatR5G6B5, platform::kFormatA2R10G10B10};
constexpr uint32_t kBackBufferFormats[] = {platform::kFormatA8R8G8B8,    platform::kFormatX8R8G8B8,
                                           platform::kFormatA2R10G10B10, platform::kFormatR5G6B5,
                                           platform::kFormatA1R5G5B5,    platform::kFormatX1R5G5B5};
constexpr uint32_t kWindowStylePopUpVisible = 0x90000000;
// How long a device that is not ready is left before it is asked again.
constexpr uint32_t kDeviceRetryMs = 100;

// Whether a back buffer of the format can be shown on a display running in the adapter format:
// the same format, or the alpha form of it.
bool CanPresent(uint32_t adapterFormat, uint32_t backBufferFormat) {
  if (adapterFormat == backBufferFormat) return true;
  return adapterFormat == platform::kFormatX8R8G8B8 && backBufferFormat == platform::kFormatA8R8G8B8;
}

// A mode without width and height stands for "none found"; ToggleMode then covers the desktop with
// a window instead of setting an exclusive mode.
bool IsMode(const platform::DisplayMode& mode) { return mode.width != 0 || mode.height != 0; }

// Holds the render lock while the drawing control exists.
class OptionalRenderLock {
 public:
  explicit OptionalRenderLock(bool take) : taken_(take) {
    if (taken_) GetRenderLock().Enter();
  }
  ~OptionalRenderLock() {
    if (taken_) GetRenderLock().Leave();
  }
  OptionalRenderLock(const OptionalRenderLock&) = delete;
  OptionalRenderLock& operator=(const OptionalRenderLock&) = delete;

 private:
  // The decision is kept from construction, so Leave matches Enter even when the drawing control
  // goes away in between, as it does in ~CDirect3DApp.
  bool taken_;
};

}  // namespace

// Fits a W × H picture to a w × h screen. Mode 1 keeps the whole picture visible, mode 2 fills the
// width, mode 3 fills the height, mode 4 stretches to the screen, and other values leave the
// picture at its own size. Products are cut to whole pixels, and an empty picture is returned
// unchanged before it can be divided by.
DrawnSize ComputeDrawnSize(int32_t w, int32_t h, int32_t W, int32_t H, int32_t drawMode) {
  DrawnSize size{W, H};
  if (W <= 0 || H <= 0) return size;
  switch (drawMode) {
    case 1:
      // Scaling happens only if both sides differ: on a 1280 × 1024 screen a 1280 × 720 picture
      // stays as it is. On 1920 × 1200 it becomes 1920 × 1080. A 1024 × 768 picture on 1920 × 1080
      // would be 1440 high at full width, so the height is held at 1080 and the width becomes
      // 1440.
      if (w != W && h != H) {
        size.width = w;
        size.height = static_cast<int32_t>(static_cast<double>(w) / W * H);
        if (size.height > h) {
          size.height = h;
          size.width = static_cast<int32_t>(static_cast<double>(h) / H * W);
          if (size.width > w) {
            size = DrawnSize{W, H};
            for (int k = 0;; ++k) {
              const double s = 1.0 + k / 10.0;
              const auto sw = static_cast<int32_t>(W * s);
              const auto sh = static_cast<int32_t>(H * s);
              if (sw > w || sh > h) break;
              size = DrawnSize{sw, sh};
            }
          }
        }
      }
      break;
    case 2:
      // The height may run past the screen: 1280 × 720 on 2560 × 1080 gives 2560 × 1440, which
      // ComputeDestination centres at y = (1080 - 1440) / 2 = -180.
      size.width = w;
      size.height = static_cast<int32_t>(static_cast<double>(w) / W * H);
      break;
    case 3:
      size.height = h;
      size.width = static_cast<int32_t>(static_cast<double>(h) / H * W);
      break;
    case 4:
      size = DrawnSize{w, h};
      break;
    default:
      break;
  }
  return size;
}

// --- The drawing object's life ---------------------------------------------------------------

CDirect3DApp* GetDirect3DApp() {
  std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  if (!g_app) {
    // Made under the mutex, so two threads that ask first at the same time get the same object. It
    // has no device until its Create has run.
    g_app = new (std::nothrow) CDirect3DApp();
    if (!g_app) ThrowMessage("Direct 3D Class の作成に失敗しました");
  }
  return g_app;
}

CDirect3DApp* FindDirect3DApp() {
  std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  return g_app;
}

void DeleteDirect3DApp() {
  CDirect3DApp* app;
  {
    std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
    // Only the pointer is read under the mutex. The destructor takes the render lock, and
    // DrawFrame takes the device mutex while holding that lock; deleting with the mutex held would
    // take the two in the opposite order and could deadlock.
    app = g_app;
  }
  delete app;  // the destructor forgets the global once nothing can draw any more
}

void SetRenderSystemFactory(RenderSystemFactory factory) { Factory() = std::move(factory); }

void SetAnimatedCharacterHooks(AnimatedCharacterHooks hooks) { CharacterHooks() = std::move(hooks); }

const AnimatedCharacterHooks& GetAnimatedCharacterHooks() { return CharacterHooks(); }

void ReleaseDeviceTexture(platform::TextureId texture, uint64_t deviceSerial) {
  if (texture == 0) return;
  std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  // A texture id means something only to the device that made it. If a texture was made under
  // serial 1 and the device now has serial 2, the id may name a different texture, so nothing is
  // destroyed.
  if (!g_app || g_app->GetDeviceSerial() != deviceSerial) return;
  if (platform::IRenderDevice* device = g_app->GetDevice()) device->DestroyTexture(texture);
}

void Redraw() { CallRedrawHandler(); }

void DrawFrame() {
  CSectionLock lock(GetRenderLock());
  // Looks the object up without making one, so a redraw that arrives after DeleteDirect3DApp does
  // not bring a new object to life.
  CDirect3DApp* app = FindDirect3DApp();
  if (!app || !app->HasDrawingControl()) return;
  if (app->Render() == 0) app->Present();
}

CDirect3DApp::CDirect3DApp() = default;

// Cuts off the sources of new frames first, then takes the layers and the device down under the
// render lock so that no frame is halfway through them, and forgets the global last.
CDirect3DApp::~CDirect3DApp() {
  SetRedrawHandler(nullptr);
  SetDrawingDevice(nullptr);
  {
    OptionalRenderLock lock(drawingControl_ != nullptr);
    primary_.reset();
    drawingControl_.reset();
    // Emptied before ReleaseDevice, so its notifications no longer reach the registered objects;
    // the character renderer's device is still told of the loss.
    deviceObjects_.clear();
    ReleaseDevice();
  }
  // The global sprite manager is withdrawn only if it is this object's own, and before the manager
  // is deleted.
  if (GetSpriteManager() == spriteManager_.get()) SetSpriteManager(nullptr);
  spriteManager_.reset();
  std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  device_.reset();
  if (g_app == this) g_app = nullptr;
}

// Returns 1 when everything is ready and a negative result when no display or device could be
// used; an object that cannot be made throws instead.
int32_t CDirect3DApp::Create() {
  drawingControl_.reset(new (std::nothrow) uint32_t(0));
  if (!drawingControl_) ThrowMessage("描画制御オブジェクトの作成に失敗しました。");
  spriteManager_.reset(new (std::nothrow) CSpriteManager());
  if (!spriteManager_) ThrowMessage("スプライト制御オブジェクトの作成に失敗しました。");
  SetSpriteManager(spriteManager_.get());
  d3d_.reset(new (std::nothrow) Direct3DStruct());
  if (!d3d_) ThrowMessage("Direct3DStruct オブジェクトの作成に失敗しました。");
  // The factory is consulted here only, so SetRenderSystemFactory has to be called before Create
  // to have an effect.
  system_ = Factory() ? Factory()() : platform::CreateHostRenderSystem();
  if (!system_) ThrowMessage("Direct3D オブジェクトの作成に失敗しました。");

  const ScreenSize logical = GetOriginalScreenSize();
  logicalWidth_ = logical.width;
  logicalHeight_ = logical.height;
  try {
    int32_t result = Enumerate();
    if (result < 0) return result;
    if (CTalvirView* view = FindView()) window_ = view->GetHandle();
    // Read before CreateDevice, which puts the window back at this rectangle when starting in
    // window mode.
    windowRect_ = platform::GetWindowRect(window_);
    clientRect_ = platform::GetClientRect(window_);
    result = ChooseInitialSettings();
    if (result < 0) return result;
    result = CreateDevice();
    if (result < 0) return result;
    clearColour_ = 0xFF000000;
    AddDeviceObject(spriteManager_.get());
    primary_.reset(spriteManager_->CreateTexture(logicalWidth_, logicalHeight_));
    if (!primary_) ThrowMessage("プライマリーレイヤーの作成に失敗しました。");
    primary_->FillRect(0, 0, logicalWidth_, logicalHeight_, clearColour_, 1);
    primary_->Show();
  } catch (const tagDirect3DException& failure) {
    // Device failures leave with their text as a CExecException, the same type that ThrowMessage
    // uses.
    throw CExecException(failure.GetText());
  }
  // Installed last, so that a redraw cannot reach Render before the device and the primary layer
  // exist.
  SetDrawingDevice(this);
  SetRedrawHandler([] { DrawFrame(); });
  return 1;
}

// --- Displays and settings ---------------------------------------------------------------------

int32_t CDirect3DApp::Enumerate() {
  const uint32_t count = system_->GetAdapterCount();
  for (uint32_t ordinal = 0; ordinal < count; ++ordinal) {
    auto adapter = std::make_unique<AdapterInfo>();
    adapter->ordinal = ordinal;
    if (!system_->GetAdapter(ordinal, &adapter->description)) continue;
    // The device's capabilities decide whether the display can be used at all.
    if (!system_->GetDeviceCaps(ordinal, &adapter->caps)) continue;
    for (uint32_t format : kAllowedAdapterFormats) {
      for (const platform::DisplayMode& mode : adapter->description.modes) {
        if (mode.format != format || platform::FormatColorBits(format) < d3d_->minColorBits) continue;
        adapter->modes.push_back(mode);
        if (std::find(adapter->formats.begin(), adapter->formats.end(), format) == adapter->formats.end()) {
          adapter->formats.push_back(format);
        }
      }
    }
    // Refresh rate is the last sort key, so modes of equal size and format run from the slowest to
    // the fastest; ChooseInitialSettings relies on this.
    std::sort(adapter->modes.begin(), adapter->modes.end(),
              [](const platform::DisplayMode& a, const platform::DisplayMode& b) {
                if (a.width != b.width) return a.width < b.width;
                if (a.height != b.height) return a.height < b.height;
                if (a.format != b.format) return a.format < b.format;
                return a.refreshRate < b.refreshRate;
              });
    for (uint32_t adapterFormat : adapter->formats) {
      for (uint32_t backBufferFormat : kBackBufferFormats) {
        // Each presentable pair of formats is listed once for full screen and once for a window:
        // an X8R8G8B8 display accepts two back buffer formats and so yields four combinations.
        for (uint32_t windowed : {0u, 1u}) {
          if (!CanPresent(adapterFormat, backBufferFormat)) continue;
          DeviceCombo combo;
          combo.adapterOrdinal = ordinal;
          combo.windowed = windowed;
          combo.adapterFormat = adapterFormat;
          combo.backBufferFormat = backBufferFormat;
          // Immediate has to stay first, since ChooseInitialSettings takes the front entry for the
          // window.
          combo.presentIntervals.push_back(kPresentIntervalImmediate);
          combo.presentIntervals.push_back(kPresentIntervalDefault);
          if (adapter->caps.vsync) combo.presentIntervals.push_back(kPresentIntervalOne);
          adapter->combos.push_back(combo);
        }
      }
    }
    if (adapter->combos.empty()) continue;
    d3d_->adapters.push_back(std::move(adapter));
  }
  return 0;
}

// Fills the full-screen settings in the first pass and the window settings in the second. Each
// takes the first adapter with a combination in which display, back buffer and current desktop
// share one format; one of the two may stay empty.
int32_t CDirect3DApp::ChooseInitialSettings() {
  const bool vsyncWait = UserSettings().IsVSyncWait();
  for (int pass = 0; pass < 2; ++pass) {
    const uint32_t windowed = pass == 0 ? 0 : 1;
    DeviceSettings& settings = windowed ? d3d_->window : d3d_->fullScreen;
    for (const auto& adapter : d3d_->adapters) {
      platform::DisplayMode desktop;
      if (!system_->GetAdapterDisplayMode(adapter->ordinal, &desktop)) continue;
      const auto combo = std::find_if(adapter->combos.begin(), adapter->combos.end(), [&](const DeviceCombo& c) {
        return c.windowed == windowed && c.adapterFormat == desktop.format && c.backBufferFormat == c.adapterFormat;
      });
      if (combo == adapter->combos.end()) continue;
      // These are plain pointers into the adapter list and its combos, so neither may be rebuilt
      // while the settings are in use.
      settings.adapter = adapter.get();
      settings.combo = &*combo;
      if (windowed) {
        settings.presentInterval = combo->presentIntervals.front();
      } else {
        settings.presentInterval = vsyncWait ? kPresentIntervalOne : kPresentIntervalImmediate;
        const platform::DisplayMode* sameRate = nullptr;
        const platform::DisplayMode* other = nullptr;
        for (const platform::DisplayMode& mode : adapter->modes) {
          if (mode.format != combo->adapterFormat || static_cast<int32_t>(mode.width) != logicalWidth_ ||
              static_cast<int32_t>(mode.height) != logicalHeight_) {
            continue;
          }
          // The first mode at the desktop's refresh rate wins. Otherwise the last one seen is
          // kept, which is the fastest: with 60, 75 and 144 Hz on offer and a desktop at 120 Hz,
          // 144 is chosen. Only modes of exactly the logical size count.
          if (mode.refreshRate == desktop.refreshRate && !sameRate) sameRate = &mode;
          if (mode.refreshRate != desktop.refreshRate) other = &mode;
        }
        settings.mode = sameRate ? *sameRate : other ? *other : platform::DisplayMode{};
      }
      break;
    }
  }
  if (!d3d_->window.combo && !d3d_->fullScreen.combo) return static_cast<int32_t>(kD3dNoDevice);
  // Index 0 selects the window settings and 1 the full-screen ones; the window is preferred
  // whenever it has a combination.
  d3d_->settingsIndex = d3d_->window.combo ? 0 : 1;
  d3d_->screenMode = d3d_->startMode;
  return 0;
}

platform::DeviceCaps CDirect3DApp::GetTextureCaps() const {
  if (d3d_ && d3d_->window.adapter) return d3d_->window.adapter->caps;
  if (d3d_ && d3d_->fullScreen.adapter) return d3d_->fullScreen.adapter->caps;
  return platform::DeviceCaps{};
}

void CDirect3DApp::BuildPresentParameters() {
  const DeviceSettings& settings = CurrentSettings();
  present_.window = window_;
  // Screen mode 0 is the window, 1 an exclusive full-screen mode and 2 a window that covers its
  // display. For 1 and 2 ComputeFullScreenRect must already have run, as it does in ToggleMode.
  if (d3d_->screenMode == 0) {
    const ScreenSize size = GetWindowScreenSize();
    present_.backBufferWidth = size.width;
    present_.backBufferHeight = size.height;
  } else {
    present_.backBufferWidth = fullScreenRect_.Width();
    present_.backBufferHeight = fullScreenRect_.Height();
  }
  present_.backBufferFormat = settings.combo ? settings.combo->backBufferFormat : platform::kFormatX8R8G8B8;
  // Follows the settings index, not the screen mode: mode 2 uses the window settings, so the
  // device presents it as windowed.
  present_.windowed = d3d_->settingsIndex == 0;
  present_.fullScreenMode = settings.mode;
  // The host cannot report the vertical blank, so waiting for it is the presenter's job.
  present_.vsync = settings.presentInterval == kPresentIntervalOne || UserSettings().IsVSyncWait();
  ComputeDestination();
}

// Works out where the picture lies in the back buffer and how to get from there to logical
// coordinates. With a 1280 × 720 picture drawn at 1920 × 1080 on a 1920 × 1200 buffer, the offset
// is (0, 60) and both scales are about 0.667. An empty side gets scale 1 to avoid a division by
// zero.
void CDirect3DApp::ComputeDestination() {
  if (d3d_->screenMode == 0) {
    destination_ = DestinationRect{0, 0, present_.backBufferWidth, present_.backBufferHeight};
  } else {
    destination_.width = drawnWidth_;
    destination_.height = drawnHeight_;
    destination_.x = (present_.backBufferWidth - drawnWidth_) / 2;
    destination_.y = (present_.backBufferHeight - drawnHeight_) / 2;
  }
  scaleX_ = destination_.width > 0 ? static_cast<float>(logicalWidth_) / static_cast<float>(destination_.width) : 1.0f;
  scaleY_ =
      destination_.height > 0 ? static_cast<float>(logicalHeight_) / static_cast<float>(destination_.height) : 1.0f;
  UpdateScreenMapping();
}

// Has to follow every lasting change of the destination or scales. CaptureScreen borrows those
// fields only for a moment and leaves the shared mapping alone.
void CDirect3DApp::UpdateScreenMapping() {
  ScreenMapping mapping;
  mapping.scaleX = scaleX_;
  mapping.scaleY = scaleY_;
  mapping.offsetX = static_cast<float>(destination_.x);
  mapping.offsetY = static_cast<float>(destination_.y);
  SetScreenMapping(mapping);
}

void CDirect3DApp::FindNearestMonitor(platform::Rect* out, int32_t x, int32_t y) {
  if (!out || !d3d_ || d3d_->adapters.empty()) return;
  const AdapterInfo* best = nullptr;
  int32_t bestScore = 10000;
  for (const auto& adapter : d3d_->adapters) {
    const platform::Rect& r = adapter->description.monitor;
    const int32_t cx = r.left + (r.right - r.left) / 2;
    const int32_t cy = r.top + (r.bottom - r.top) / 2;
    // Half the sum of the horizontal and vertical distances to the monitor's centre. With two 1920
    // × 1080 monitors side by side, the point (2000, 500) scores 540 for the left and 460 for the
    // right, so the right one is taken. Ties go to the earlier adapter, and if no score is below
    // 10000 the first adapter is used.
    const int32_t score = (std::abs(cx - x) + std::abs(cy - y)) / 2;
    if (score < bestScore) {
      bestScore = score;
      best = adapter.get();
    }
  }
  *out = (best ? best : d3d_->adapters.front().get())->description.monitor;
}

std::vector<platform::DisplayMode> CDirect3DApp::GetDisplayModes() {
  if (!d3d_ || d3d_->adapters.empty()) return {};
  const AdapterInfo* adapter = d3d_->fullScreen.adapter ? d3d_->fullScreen.adapter : d3d_->adapters.front().get();
  return adapter->modes;
}

platform::Rect CDirect3DApp::GetMonitorRect() {
  if (!d3d_ || d3d_->adapters.empty()) return {};
  const platform::Rect w = platform::GetWindowRect(window_);
  platform::Rect monitor;
  FindNearestMonitor(&monitor, w.left + w.Width() / 2, w.top + w.Height() / 2);
  return monitor;
}

void CDirect3DApp::ComputeFullScreenRect() {
  fullScreenRect_ = platform::Rect{};
  if (d3d_->screenMode == 1 && d3d_->fullScreen.adapter) {
    const ScreenSize wanted = GetFullScreenSize();
    const AdapterInfo& adapter = *d3d_->fullScreen.adapter;
    const bool offered = std::any_of(adapter.modes.begin(), adapter.modes.end(), [&](const platform::DisplayMode& m) {
      return static_cast<int32_t>(m.width) == wanted.width && static_cast<int32_t>(m.height) == wanted.height;
    });
    // A size the adapter does not offer is replaced by the mode found at start-up.
    if (offered) {
      fullScreenRect_ = platform::Rect{0, 0, wanted.width, wanted.height};
    } else {
      fullScreenRect_ = platform::Rect{0, 0, static_cast<int32_t>(d3d_->fullScreen.mode.width),
                                       static_cast<int32_t>(d3d_->fullScreen.mode.height)};
    }
  }
  // This is also the regular path for screen mode 2, for which the rectangle is still empty here:
  // it takes the monitor nearest to the centre of the window.
  if (fullScreenRect_.Width() <= 0 || fullScreenRect_.Height() <= 0) {
    const platform::Rect& w = windowRect_;
    FindNearestMonitor(&fullScreenRect_, w.left + (w.right - w.left) / 2, w.top + (w.bottom - w.top) / 2);
  }
  const DrawnSize drawn = ComputeDrawnSize(fullScreenRect_.Width(), fullScreenRect_.Height(), logicalWidth_,
                                           logicalHeight_, GetConfigInt("/Screen/Full/DrawMode", 1));
  drawnWidth_ = drawn.width;
  drawnHeight_ = drawn.height;
}

// --- The device --------------------------------------------------------------------------------

int32_t CDirect3DApp::CreateDevice() {
  BuildPresentParameters();
  const DeviceSettings& settings = CurrentSettings();
  if (!settings.adapter) return static_cast<int32_t>(kD3dNoDevice);
  if (settings.adapter->caps.nullReference) return static_cast<int32_t>(kD3dNoReferenceDevice);
  std::unique_ptr<platform::IRenderDevice> device;
  const int32_t created = system_->CreateDevice(settings.adapter->ordinal, present_, &device);
  if (created < 0 || !device) return created < 0 ? created : platform::kRenderFail;
  {
    // Pointer and serial change together under the mutex, so ReleaseDeviceTexture cannot pair the
    // new device with the old serial.
    std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
    device_ = std::move(device);
    ++deviceSerial_;
  }
  device_->SetSceneRepaint([this] { RepaintScene(); });
  if (d3d_->screenMode == 0) {
    platform::SetWindowPosition(window_, windowRect_.left, windowRect_.top, windowRect_.Width(), windowRect_.Height(),
                                true, true);
  }
  int32_t result = OnCreateDevice();
  if (result < 0) {
    // The created flag is not set yet, so ReleaseDevice would not send this notification; objects
    // that did succeed get their chance to clean up here.
    OnDestroyDevice();
    ReleaseDevice();
    return result;
  }
  state_ |= kStateCreated;
  result = OnResetDevice();
  if (result < 0) {
    // Here only the restored flag is missing: the loss is sent by hand, and ReleaseDevice then
    // sends the destruction.
    OnLostDevice();
    ReleaseDevice();
    return result;
  }
  state_ |= kStateRestored;
  return 0;
}

// Undoes creation in reverse, loss before destruction, while the device still exists for the
// objects to use. Each flag is cleared before its notification, so a repeated call sends nothing
// twice.
void CDirect3DApp::ReleaseDevice() {
  if (state_ & kStateRestored) {
    state_ &= ~kStateRestored;
    OnLostDevice();
  }
  if (state_ & kStateCreated) {
    state_ &= ~kStateCreated;
    OnDestroyDevice();
  }
  std::lock_guard<std::recursive_mutex> lock(DeviceMutex());
  device_.reset();
}

// Goes through the objects in list order and stops at the first failure, so objects after the
// failing one are not told.
int32_t CDirect3DApp::Broadcast(int (IDeviceObject::*notification)()) {
  for (IRenderDeviceObject* object : deviceObjects_) {
    const int result = (object->*notification)();
    if (result < 0) return result;
  }
  return 0;
}

int CDirect3DApp::OnCreateDevice() {
  SetViewport();
  return Broadcast(&IDeviceObject::OnCreateDevice);
}

int CDirect3DApp::OnDestroyDevice() { return Broadcast(&IDeviceObject::OnDestroyDevice); }

int CDirect3DApp::OnLostDevice() {
  const int result = Broadcast(&IDeviceObject::OnLostDevice);
  // Told even when a registered object failed above, because the broadcast's result is only
  // returned afterwards.
  if (platform::IEmoteDevice* characters = CharacterHooks().device) characters->OnDeviceLost();
  return result;
}

int CDirect3DApp::OnResetDevice() {
  const int result = Broadcast(&IDeviceObject::OnResetDevice);
  if (result < 0) return result;
  if (!device_) return platform::kRenderFail;
  const int32_t cleared = device_->Clear(clearColour_);
  SetViewport();
  // The matrices the character renderer draws with: pixels of the back buffer, y downward.
  world_ = Matrix4::Identity();
  const float eye[3] = {-0.5f, 0.5f, -360.0f};
  const float at[3] = {-0.5f, 0.5f, 0.0f};
  const float up[3] = {0.0f, -1.0f, 0.0f};
  view_ = Matrix4::LookAtLH(eye, at, up);
  // With "up" pointing to negative y, the look-at matrix has -1 in this place and x would grow to
  // the left. Flipping the sign makes x grow to the right again and leaves y pointing down.
  view_.m[0][0] = -view_.m[0][0];
  projection_ = Matrix4::Identity();
  // These entries make w the depth from the eye. The plane z = 0 is 360 away, so x = 640 gives 640
  // * 0.5625 / 360 = 1 and y = 360 also gives 1: apart from the half-pixel shift, a 1280 × 720
  // picture fills the clip range.
  projection_.m[0][0] = 0.5625f;
  projection_.m[2][3] = 1.0f;
  projection_.m[3][3] = 0.0f;
  return cleared;
}

platform::Rect CDirect3DApp::ViewportRect() const {
  int32_t x = destination_.x;
  int32_t y = destination_.y;
  // Keeps the origin from going negative when the drawn picture is larger than the screen; the
  // size stays as it is.
  if (d3d_->screenMode != 0) {
    x = std::max(x, 0);
    y = std::max(y, 0);
  }
  return platform::Rect{x, y, x + destination_.width, y + destination_.height};
}

int32_t CDirect3DApp::SetViewport() {
  if (!device_) return platform::kRenderFail;
  return device_->SetViewport(ViewportRect());
}

// --- Frames ------------------------------------------------------------------------------------

int32_t CDirect3DApp::RenderScene(const platform::Rect& target) {
  for (IRenderDeviceObject* object : deviceObjects_) {
    const int result = object->Render();
    if (result < 0) return result;
  }
  int32_t result = device_->BeginScene();
  if (result < 0) return result;
  // Sprites are clipped to the viewport: only a viewport over the whole target lets one of them
  // stand in for the clear.
  const platform::Rect viewport = ViewportRect();
  const bool viewportCovers = viewport.left <= target.left && viewport.top <= target.top &&
                              viewport.right >= target.right && viewport.bottom >= target.bottom;
  spriteManager_->DrawFrame(primary_.get(), viewportCovers ? target : platform::Rect{},
                            [this] { device_->Clear(clearColour_); });
  for (IRenderDeviceObject* object : deviceObjects_) {
    result = object->RenderInScene();
    if (result < 0) break;
  }
  // Reached even after an object failed, so that BeginScene is always paired; the object's error
  // then takes precedence over this result.
  const int32_t ended = device_->EndScene();
  return result < 0 ? result : ended;
}

int32_t CDirect3DApp::Render() {
  try {
    // An exclusive mode is retried from here, with a second's pause so that a device which stays
    // unavailable is not asked without rest.
    if (d3d_ && d3d_->screenMode == 1 && (!device_ || device_->TestCooperativeLevel() < 0)) {
      platform::SleepMs(1000);
      ResetDevice();
    }
    if (!device_) return platform::kRenderFail;
    if (state_ & kStateLost) {
      const int32_t level = device_->TestCooperativeLevel();
      if (level == platform::kRenderDeviceNotReset) {
        platform::DisplayMode mode;
        if (d3d_->screenMode != 1 && CurrentSettings().adapter &&
            system_->GetAdapterDisplayMode(CurrentSettings().adapter->ordinal, &mode)) {
          // The desktop's format may have changed while the device was lost, and a window's back
          // buffer has to match it.
          present_.backBufferFormat = mode.format;
        }
        ResetDevice();
      }
      // The level was read before the reset, so the frame that resets the device still ends here;
      // a later frame that finds the device ready clears the flag and draws.
      if (level < 0) return level;
      state_ &= ~kStateLost;
    }
    int32_t result = 0;
    // Both bits are needed to draw. Without them the result is still 0, so DrawFrame goes on to
    // Present.
    if ((active_ & 1) && (active_ & 2)) result = RenderScene(BackBufferArea());
    return result < 0 ? result : 0;
  } catch (const tagDirect3DException& failure) {
    throw CExecException(failure.GetText());
  }
}

platform::Rect CDirect3DApp::BackBufferArea() const {
  return platform::Rect{0, 0, device_->GetBackBufferWidth(), device_->GetBackBufferHeight()};
}

// Given to the device in CreateDevice as its way to have the scene drawn again. It needs the same
// conditions as a normal frame but neither presents nor tries to recover a lost device.
void CDirect3DApp::RepaintScene() {
  CSectionLock lock(GetRenderLock());
  if (device_ && (active_ & 1) && (active_ & 2) && !(state_ & kStateLost)) RenderScene(BackBufferArea());
}

int32_t CDirect3DApp::Present() {
  if (!device_) return platform::kRenderFail;
  if (UserSettings().IsVSyncWait()) {
    bool inVerticalBlank = false;
    // Outside the vertical blank the picture is not shown this time, which counts as success. A
    // device that cannot tell goes on to Present, where the vsync parameter does the waiting.
    if (device_->GetRasterStatus(&inVerticalBlank) >= 0 && !inVerticalBlank) return 0;
  }
  const int32_t result = device_->Present();
  if (result == platform::kRenderDeviceLost) {
    // Only noted here; Render sees the flag on the next frame and handles the recovery.
    state_ |= kStateLost;
    return 0;
  }
  if (result == 0 || result == platform::kRenderPresentOccluded) return 0;
  return result;
}

// Resets the device with the current present_ values, which the caller must have prepared. Objects
// have to let go of their device resources before the reset and get them back after it; if the
// reset fails they stay in the lost state with the restored flag clear.
int32_t CDirect3DApp::ResetDevice() {
  if (state_ & kStateRestored) {
    state_ &= ~kStateRestored;
    OnLostDevice();
  }
  if (!device_) return platform::kRenderFail;
  for (int i = 0; i < 60; ++i) {
    const int32_t level = device_->TestCooperativeLevel();
    // "Not reset" is as good as ready here, since a reset is exactly what follows.
    if (level == platform::kRenderOk || level == platform::kRenderDeviceNotReset) break;
    if (level == platform::kRenderDeviceLost) {
      state_ |= kStateLost;
      return platform::kRenderFail;
    }
    if (level == platform::kRenderDriverInternalError) throw tagDirect3DExecException(level);
  }
  const int32_t reset = device_->Reset(present_);
  if (reset < 0) return reset;
  const int32_t restored = OnResetDevice();
  if (restored >= 0) {
    state_ |= kStateRestored;
    return 0;
  }
  // Some objects may have restored themselves before one failed; this puts them back into the lost
  // state.
  OnLostDevice();
  return restored;
}

// --- Window and full screen --------------------------------------------------------------------

void CDirect3DApp::StopDrawing() {
  // Changes bit 0 only, so resuming does not switch drawing on by itself if bit 1 is clear.
  active_ &= ~1u;
  if (CAppTask* tasks = GetAppTaskList()) tasks->SetStop(1);
}

void CDirect3DApp::ResumeDrawing() {
  active_ |= 1u;
  if (CAppTask* tasks = GetAppTaskList()) tasks->SetStop(0);
}

// Switches the settings and the window's looks but leaves the device alone. Calling it again goes
// back, which ChangeScreenMode uses to undo a failed switch.
void CDirect3DApp::ToggleMode() {
  if (d3d_->screenMode == 0) {
    if (GetScreenChangeMode() == 0 || !IsMode(d3d_->fullScreen.mode)) {
      d3d_->settingsIndex = 0;
      d3d_->screenMode = 2;
    } else {
      d3d_->settingsIndex = 1;
      d3d_->screenMode = 1;
    }
    // Position, menu and style are saved before they are replaced below, since the way back
    // restores them from these fields.
    windowRect_ = platform::GetWindowRect(window_);
    ComputeFullScreenRect();
    savedMenu_ = platform::GetWindowMenu(window_);
    savedStyle_ = platform::GetWindowStyle(window_);
    platform::SetWindowMenu(window_, 0);
    platform::SetWindowStyle(window_, kWindowStylePopUpVisible);
    // The full-screen window covers its display; an exclusive mode is set by the device.
    if (d3d_->screenMode == 2) platform::SetWindowFullScreen(window_, true);
  } else {
    const bool wasDesktopFullScreen = d3d_->screenMode == 2;
    d3d_->settingsIndex = 0;
    d3d_->screenMode = 0;
    if (wasDesktopFullScreen) platform::SetWindowFullScreen(window_, false);
    platform::SetWindowStyle(window_, savedStyle_);
    platform::SetWindowMenu(window_, savedMenu_);
  }
}

// Asks the device until it is ready or can be reset; having no device counts as ready. Running out
// of tries also returns 0, so the caller's reset or creation decides the outcome. Only a driver
// error fails, and it does so at once.
int32_t CDirect3DApp::WaitForDevice(int32_t tries, bool pumpBetween) {
  for (int32_t i = 0; i < tries; ++i) {
    const int32_t level = device_ ? device_->TestCooperativeLevel() : platform::kRenderOk;
    if (level == platform::kRenderOk || level == platform::kRenderDeviceNotReset) return 0;
    if (level == platform::kRenderDeviceLost) state_ |= kStateLost;
    if (level == platform::kRenderDriverInternalError) return platform::kRenderFail;
    if (pumpBetween) {
      (void)PumpWaitTurn(AppRequests::kLeave);  // a quit is left to the caller's own loop
      WaitNextFrame(kDeviceRetryMs);
    }
  }
  return 0;
}

int32_t CDirect3DApp::ChangeScreenMode() {
  if (!d3d_) return platform::kRenderFail;
  // Read before ToggleMode, which may move CurrentSettings to another adapter.
  const AdapterInfo* oldAdapter = CurrentSettings().adapter;
  OptionalRenderLock lock(drawingControl_ != nullptr);
  StopDrawing();
  // Makes Resize return at once while the window changes its style and size.
  inModeChange_ = 1;
  ToggleMode();
  // The restored flag stays set, so ResetDevice or ReleaseDevice sends the loss again; objects
  // must cope with hearing it twice.
  OnLostDevice();
  int32_t result = WaitForDevice(6000, true);
  if (result >= 0) {
    // A device belongs to one adapter: on the same one a reset is enough, while a different one
    // needs a new device.
    if (CurrentSettings().adapter == oldAdapter && device_) {
      BuildPresentParameters();
      for (IRenderDeviceObject* object : deviceObjects_) {
        if (object->OnChangeMode() < 0) break;
      }
      result = ResetDevice();
    } else {
      ReleaseDevice();
      result = CreateDevice();
    }
    if (result < 0) {
      if (result != platform::kRenderOutOfVideoMemory) result = static_cast<int32_t>(kD3dResetFailed);
      // Back to where the switch started; the next frame finds the device not reset.
      ToggleMode();
      BuildPresentParameters();
    }
  }
  inModeChange_ = 0;
  if (d3d_->screenMode == 0) {
    // ToggleMode brings back style and menu but not the position, so the saved rectangle is
    // applied here, also after a failed switch to full screen.
    platform::SetWindowPosition(window_, windowRect_.left, windowRect_.top, windowRect_.Width(), windowRect_.Height(),
                                true, true);
    platform::ShowHostWindow(window_, SW_SHOW);
  }
  ResumeDrawing();
  return result;
}

int32_t CDirect3DApp::Resize() {
  if (inModeChange_ || !d3d_) return 0;
  const platform::Rect oldClient = clientRect_;
  windowRect_ = platform::GetWindowRect(window_);
  clientRect_ = platform::GetClientRect(window_);
  // A window that was only moved has its new rectangle stored and needs no reset.
  if (clientRect_.Width() == oldClient.Width() && clientRect_.Height() == oldClient.Height()) return 0;
  OptionalRenderLock lock(drawingControl_ != nullptr);
  StopDrawing();
  present_.backBufferWidth = clientRect_.Width();
  present_.backBufferHeight = clientRect_.Height();
  present_.fullScreenMode.refreshRate = 0;
  // The picture fills the whole client area without borders, so the scales can differ: a 640 × 480
  // client area showing 1280 × 720 gives 2 and 1.5.
  destination_ = DestinationRect{0, 0, clientRect_.Width(), clientRect_.Height()};
  scaleX_ = destination_.width > 0 ? static_cast<float>(logicalWidth_) / static_cast<float>(destination_.width) : 1.0f;
  scaleY_ =
      destination_.height > 0 ? static_cast<float>(logicalHeight_) / static_cast<float>(destination_.height) : 1.0f;
  UpdateScreenMapping();
  int32_t result = 0;
  if (device_) {
    result = ResetDevice();
    if (result < 0) {
      // Needed before the throw, or drawing and tasks would stay stopped; the render lock frees
      // itself.
      ResumeDrawing();
      throw tagDirect3DExecException(
          result == platform::kRenderOutOfVideoMemory ? result : static_cast<int32_t>(kD3dResetFailed));
    }
  }
  ResumeDrawing();
  return result;
}

// --- Capture -----------------------------------------------------------------------------------

// Reads the drawn capture straight into a layer that holds the whole picture in top-down rows,
// which spares a picture-sized buffer and a second pass over it; a captured screen is opaque.
// False when the layer cannot take it that way (*drawn untouched); otherwise *drawn tells whether
// the pixels were read.
bool CDirect3DApp::ReadCaptureIntoLayer(ILayer* layer, bool* drawn) {
  if (!layer || layer->GetWidth() < logicalWidth_ || layer->GetHeight() < logicalHeight_) return false;
  if (layer->Lock() != 0) return false;
  uint8_t* top = layer->GetPixelAddress(0, 0);
  const intptr_t pitch = layer->GetPitch();
  // Refuses bottom-up layers, whose pitch is negative, as in CDIB; the caller then reads into its
  // own buffer and copies row by row. A 1280-pixel row needs a pitch of at least 5120.
  const bool fits = top && pitch >= static_cast<intptr_t>(logicalWidth_) * 4;
  if (fits) {
    *drawn = device_->ReadPixels(platform::Rect{0, 0, logicalWidth_, logicalHeight_}, top, pitch) >= 0;
    for (int32_t y = 0; *drawn && y < logicalHeight_; ++y) {
      uint8_t* row = top + pitch * y;
      for (int32_t x = 0; x < logicalWidth_; ++x) row[x * 4 + 3] = 0xFF;
    }
  }
  layer->Unlock();
  return fits;
}

void CDirect3DApp::ReserveScreenTextures(size_t count) {
  if (!device_) return;
  CSectionLock lock(GetRenderLock());
  device_->ReserveTextures(logicalWidth_, logicalHeight_, count);
}

void CDirect3DApp::CaptureScreen(CSpriteLayer* target) {
  if (!target || !device_ || !primary_) return;
  CSectionLock lock(GetRenderLock());
  std::vector<uint8_t> pixels(static_cast<size_t>(logicalWidth_) * static_cast<size_t>(logicalHeight_) * 4);
  const intptr_t pitch = static_cast<intptr_t>(logicalWidth_) * 4;
  // The picture on screen is the scene at the logical size where the window shows it unscaled
  // and nothing changed since it was shown: a copy of it costs a fraction of drawing it again.
  if (!IsRedrawPending() && !DrawsScaled() && device_->ReadShownFrame(pixels.data(), pitch) >= 0) {
    CopyCaptureIntoLayer(target->GetLayer(), pixels);
    return;
  }

  const AnimatedCharacterHooks& characters = CharacterHooks();
  if (characters.prepareCapture) characters.prepareCapture();
  const DestinationRect savedDestination = destination_;
  const float savedScaleX = scaleX_;
  const float savedScaleY = scaleY_;
  // RenderScene derives its viewport from the destination, so for the capture this has to be the
  // unscaled logical picture at the origin.
  destination_ = DestinationRect{0, 0, logicalWidth_, logicalHeight_};
  scaleX_ = 1.0f;
  scaleY_ = 1.0f;
  // Keeps the on-screen size relative to 1280 × 720 available during the capture: a picture drawn
  // 1920 wide gives 1.5. Both values go back to 1 afterwards.
  captureScaleX_ = static_cast<float>(savedDestination.width) / 1280.0f;
  captureScaleY_ = static_cast<float>(savedDestination.height) / 720.0f;

  const platform::TextureId surface = device_->CreateTexture(logicalWidth_, logicalHeight_, true);
  bool drawn = false;
  bool readIntoLayer = false;
  if (surface != 0) {
    device_->SetViewport(platform::Rect{0, 0, logicalWidth_, logicalHeight_});
    if (device_->SetRenderTarget(surface) >= 0) {
      drawn = RenderScene(platform::Rect{0, 0, logicalWidth_, logicalHeight_}) >= 0;
      if (drawn) readIntoLayer = ReadCaptureIntoLayer(target->GetLayer(), &drawn);
      if (drawn && !readIntoLayer) {
        drawn = device_->ReadPixels(platform::Rect{0, 0, logicalWidth_, logicalHeight_}, pixels.data(), pitch) >= 0;
      }
      // Returns to the back buffer whether or not the drawing worked, and before the surface is
      // destroyed.
      device_->SetRenderTarget(0);
    }
  }
  destination_ = savedDestination;
  scaleX_ = savedScaleX;
  scaleY_ = savedScaleY;
  captureScaleX_ = 1.0f;
  captureScaleY_ = 1.0f;
  if (characters.finishCapture) characters.finishCapture();
  // Must come after the destination is restored, from which the viewport is computed.
  SetViewport();
  if (surface != 0) device_->DestroyTexture(surface);
  // After a failed drawing or read this copy is skipped.
  if (drawn && !readIntoLayer) CopyCaptureIntoLayer(target->GetLayer(), pixels);
}

void CDirect3DApp::CopyCaptureIntoLayer(ILayer* layer, const std::vector<uint8_t>& pixels) {
  // Into the layer from its pixel (0, 0); a captured screen is opaque.
  if (!layer || layer->Lock() != 0) return;
  // A smaller layer receives only the top left part of the picture, and a larger one keeps its
  // remaining pixels.
  const int32_t rows = std::min(logicalHeight_, layer->GetHeight());
  const int32_t columns = std::min(logicalWidth_, layer->GetWidth());
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* from = pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(logicalWidth_) * 4;
    // Asked anew for each row, so the copy works for both top-down and bottom-up layers.
    uint8_t* to = layer->GetPixelAddress(0, y);
    // Whole pixels at a time: the loop the compiler turns into vector code.
    for (int32_t x = 0; x < columns; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, from + x * 4, 4);
      pixel |= 0xFF000000u;
      std::memcpy(to + x * 4, &pixel, 4);
    }
  }
  layer->Unlock();
}
