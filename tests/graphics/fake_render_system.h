// A render system for tests: displays and capabilities as the test sets them, and devices that
// draw on SDL's software renderer (exact pixels) while the test scripts what the device reports
// (lost, not reset, presenting results, the vertical blank) and reads what was asked of it.
#pragma once
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/render_device.h"

namespace testing_support {

// One script is shared by the configuration and each device made from it, so its records outlive a
// device, and a second device carries on with the same queues and counters.
struct FakeDeviceScript {
  // Each call takes one result from the front of its queue: with two results queued, the third
  // call is back to the default.
  std::deque<int32_t> cooperativeLevels;  // results of TestCooperativeLevel, then kRenderOk
  std::deque<int32_t> presentResults;     // results of Present, then kRenderOk
  std::deque<int32_t> resetResults;       // results of Reset, then the real device's
  int32_t rasterResult = platform::kRenderFail;
  bool inVerticalBlank = false;
  int presents = 0;
  int resets = 0;
  int cooperativeTests = 0;
  std::vector<platform::PresentParameters> resetParameters;
  std::vector<platform::Rect> viewports;
  int textureCreates = 0;
  int uploads = 0;
  std::vector<platform::Rect> uploadAreas;  // the area of every upload
  std::vector<uint32_t> fills;              // the colour of every texture filled whole
  std::vector<platform::Rect> contents;     // every content told of a texture
  int clears = 0;
  std::vector<platform::QuadBlend> quads;  // the blend of every quad drawn
  uint64_t lostGenerations = 0;            // added to the device's texture generation (pixels the test lost)
  bool vsync = false;
  std::function<void()> onPresent;  // called before each present, while the back buffer holds the frame
  // Calls from another thread than the one that made the device, DestroyTexture aside (the
  // device's rule: any thread may free a texture).
  std::atomic<int> otherThreadCalls{0};
};

// Wraps an off-screen software device: an override forwards its call, in some cases after
// recording it in the script, or answers from the script or the given capabilities instead. Apart
// from DestroyTexture, each override checks the calling thread first.
class FakeRenderDevice final : public platform::IRenderDevice {
 public:
  FakeRenderDevice(const platform::PresentParameters& parameters, const platform::DeviceCaps& caps,
                   std::shared_ptr<FakeDeviceScript> script)
      : inner_(platform::CreateSoftwareRenderDevice(parameters.backBufferWidth, parameters.backBufferHeight)),
        caps_(caps),
        script_(std::move(script)) {
    script_->vsync = parameters.vsync;
  }

  int32_t TestCooperativeLevel() override {
    CheckThread();
    ++script_->cooperativeTests;
    if (script_->cooperativeLevels.empty()) return platform::kRenderOk;
    const int32_t result = script_->cooperativeLevels.front();
    script_->cooperativeLevels.pop_front();
    return result;
  }
  // The attempt is counted and its parameters and vsync are recorded before the result is known,
  // so a scripted failure leaves them in the script although the inner device was not reset. After
  // a queued kRenderOk the inner device is still reset, and its own result is returned.
  int32_t Reset(const platform::PresentParameters& parameters) override {
    CheckThread();
    ++script_->resets;
    script_->resetParameters.push_back(parameters);
    script_->vsync = parameters.vsync;
    if (!script_->resetResults.empty()) {
      const int32_t result = script_->resetResults.front();
      script_->resetResults.pop_front();
      if (result != platform::kRenderOk) return result;
    }
    return inner_->Reset(parameters);
  }
  // Raising lostGenerations makes the number jump as after a loss of texture contents, while the
  // inner device keeps its pixels. With an inner generation of 3 and lostGenerations at 2 the
  // caller sees 5.
  uint64_t GetTextureGeneration() override {
    CheckThread();
    return inner_->GetTextureGeneration() + script_->lostGenerations;
  }
  platform::DeviceCaps GetCaps() override {
    CheckThread();
    return caps_;
  }
  int32_t GetBackBufferWidth() override {
    CheckThread();
    return inner_->GetBackBufferWidth();
  }
  int32_t GetBackBufferHeight() override {
    CheckThread();
    return inner_->GetBackBufferHeight();
  }
  int32_t SetViewport(const platform::Rect& viewport) override {
    CheckThread();
    script_->viewports.push_back(viewport);
    return inner_->SetViewport(viewport);
  }
  platform::Rect GetViewport() override {
    CheckThread();
    return inner_->GetViewport();
  }
  int32_t Clear(uint32_t argb) override {
    CheckThread();
    ++script_->clears;
    return inner_->Clear(argb);
  }
  // Not included in clears, which counts calls of Clear alone.
  int32_t ClearArea(const platform::Rect& area, uint32_t argb) override {
    CheckThread();
    return inner_->ClearArea(area, argb);
  }
  int32_t BeginScene() override {
    CheckThread();
    return inner_->BeginScene();
  }
  int32_t EndScene() override {
    CheckThread();
    return inner_->EndScene();
  }
  platform::TextureId CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
    CheckThread();
    ++script_->textureCreates;
    return inner_->CreateTexture(width, height, renderTarget);
  }
  void DestroyTexture(platform::TextureId texture) override { inner_->DestroyTexture(texture); }
  int32_t UpdateTexture(platform::TextureId texture, const platform::Rect& area, const uint8_t* pixels,
                        intptr_t pitch) override {
    CheckThread();
    ++script_->uploads;
    script_->uploadAreas.push_back(area);
    return inner_->UpdateTexture(texture, area, pixels, pitch);
  }
  int32_t FillTexture(platform::TextureId texture, uint32_t argb) override {
    CheckThread();
    script_->fills.push_back(argb);
    return inner_->FillTexture(texture, argb);
  }
  void SetTextureContent(platform::TextureId texture, const platform::Rect& content) override {
    CheckThread();
    script_->contents.push_back(content);
    inner_->SetTextureContent(texture, content);
  }
  // Only the blend is recorded; the corners and the texture can be checked through the pixels the
  // inner device draws.
  int32_t DrawQuad(platform::TextureId texture, const platform::QuadCorner corners[4],
                   platform::QuadBlend blend) override {
    CheckThread();
    script_->quads.push_back(blend);
    return inner_->DrawQuad(texture, corners, blend);
  }
  int32_t SetTextureSmoothing(platform::TextureId texture, bool smooth) override {
    CheckThread();
    return inner_->SetTextureSmoothing(texture, smooth);
  }
  int32_t SetRenderTarget(platform::TextureId target) override {
    CheckThread();
    return inner_->SetRenderTarget(target);
  }
  platform::TextureId GetRenderTarget() override {
    CheckThread();
    return inner_->GetRenderTarget();
  }
  int32_t ReadPixels(const platform::Rect& area, uint8_t* pixels, intptr_t pitch) override {
    CheckThread();
    return inner_->ReadPixels(area, pixels, pitch);
  }
  // onPresent runs before the result is chosen, so also for a present scripted to fail. A queued
  // result replaces the inner present altogether, even when it is kRenderOk, unlike in Reset.
  int32_t Present() override {
    CheckThread();
    ++script_->presents;
    if (script_->onPresent) script_->onPresent();
    if (script_->presentResults.empty()) return inner_->Present();
    const int32_t result = script_->presentResults.front();
    script_->presentResults.pop_front();
    return result;
  }
  // The flag is written whatever the result is; the result stays a failure until the test sets
  // rasterResult.
  int32_t GetRasterStatus(bool* inVerticalBlank) override {
    CheckThread();
    *inVerticalBlank = script_->inVerticalBlank;
    return script_->rasterResult;
  }
  int32_t SetVsync(bool vsync) override {
    CheckThread();
    script_->vsync = vsync;
    return platform::kRenderOk;
  }

  // Calls made through this reference bypass the thread check, the counters and the scripted
  // results.
  platform::IRenderDevice& Inner() { return *inner_; }

 private:
  // Counts a foreign call instead of failing, so the call still goes through; the counter is
  // atomic because it is raised from those other threads.
  void CheckThread() {
    if (std::this_thread::get_id() != thread_) ++script_->otherThreadCalls;
  }

  // Taken when the object is constructed, so the thread that creates the device is the one its
  // calls are measured against.
  std::thread::id thread_ = std::this_thread::get_id();
  std::unique_ptr<platform::IRenderDevice> inner_;
  platform::DeviceCaps caps_;
  std::shared_ptr<FakeDeviceScript> script_;
};

// Shared between the test and the render systems made on it. They read it at each call, so a
// change to the adapters, the capabilities or createResult takes effect at the next one; a device
// copies its capabilities when it is made.
struct FakeSystemConfig {
  std::vector<platform::AdapterDescription> adapters;
  platform::DeviceCaps caps;
  int32_t createResult = platform::kRenderOk;
  std::shared_ptr<FakeDeviceScript> script = std::make_shared<FakeDeviceScript>();
  std::vector<platform::PresentParameters> created;  // parameters of every CreateDevice
  // Not cleared when the owner destroys the device, so it may be used only while the device is
  // alive.
  FakeRenderDevice* lastDevice = nullptr;            // owned by whoever took it
};

// One display of the size, on a 32-bit desktop at 60 Hz, offering the listed modes.
inline platform::AdapterDescription MakeAdapter(int32_t left, int32_t top, uint32_t width, uint32_t height,
                                                std::vector<platform::DisplayMode> modes = {}) {
  platform::AdapterDescription adapter;
  adapter.name = "fake";
  // Right and bottom are exclusive: a display 1920 wide at left 1920 has its right edge at 3840.
  adapter.monitor = platform::Rect{left, top, left + static_cast<int32_t>(width), top + static_cast<int32_t>(height)};
  adapter.workArea = adapter.monitor;
  adapter.desktop = platform::DisplayMode{width, height, 60, platform::kFormatX8R8G8B8};
  if (modes.empty()) modes.push_back(adapter.desktop);
  adapter.modes = std::move(modes);
  return adapter;
}

class FakeRenderSystem final : public platform::IRenderSystem {
 public:
  explicit FakeRenderSystem(std::shared_ptr<FakeSystemConfig> config) : config_(std::move(config)) {}

  uint32_t GetAdapterCount() override { return static_cast<uint32_t>(config_->adapters.size()); }
  bool GetAdapter(uint32_t ordinal, platform::AdapterDescription* description) override {
    // An ordinal past the last adapter fails and leaves the output untouched, as in the two
    // queries below.
    if (ordinal >= config_->adapters.size()) return false;
    *description = config_->adapters[ordinal];
    return true;
  }
  bool GetDeviceCaps(uint32_t ordinal, platform::DeviceCaps* caps) override {
    if (ordinal >= config_->adapters.size()) return false;
    *caps = config_->caps;
    return true;
  }
  bool GetAdapterDisplayMode(uint32_t ordinal, platform::DisplayMode* mode) override {
    if (ordinal >= config_->adapters.size()) return false;
    *mode = config_->adapters[ordinal].desktop;
    return true;
  }
  int32_t CreateDevice(uint32_t, const platform::PresentParameters& parameters,
                       std::unique_ptr<platform::IRenderDevice>* device) override {
    // Recorded before the result is looked at, so refused attempts are listed too; on a refusal
    // the output and lastDevice keep their former values.
    config_->created.push_back(parameters);
    if (config_->createResult != platform::kRenderOk) return config_->createResult;
    auto made = std::make_unique<FakeRenderDevice>(parameters, config_->caps, config_->script);
    // Read before the move below, which leaves made empty.
    config_->lastDevice = made.get();
    *device = std::move(made);
    return platform::kRenderOk;
  }

 private:
  std::shared_ptr<FakeSystemConfig> config_;
};

}  // namespace testing_support
