// A document whose data archive holds animated-character files of the driver stand-in and
// lip-sync texts, with the driver's device on the drawing object's (fake) device.
//
// The test character: a 100 × 200 body of one colour standing on its anchor, the middle of its
// bottom edge, with a mouth (closed black, open white); poses "pose0".."pose2" of kPoseFrames,
// and diff timelines "d00".."d19": faces 0-7, sub-timelines after them.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/user_config.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/texture_layer.h"
#include "media/emote_file_manager.h"
#include "platform/clock.h"
#include "platform/emote_data.h"
#include "platform/emote_driver.h"
#include "script/document_fixture.h"

namespace emote_test {

constexpr uint32_t kPoseFrames = 12;  // half a second at the 24 frames a second poses start with
constexpr uint32_t kDiffFrames = 30;
constexpr int32_t kDiffCount = 20;
constexpr int32_t kBodyWidth = 100;
constexpr int32_t kBodyHeight = 200;

inline platform::EmotePicture Solid(uint32_t width, uint32_t height, int32_t x, int32_t y, uint32_t argb) {
  platform::EmotePicture picture{width, height, x, y, {}};
  for (uint32_t i = 0; i < width * height; ++i)
    for (int shift : {0, 8, 16, 24}) picture.pixels.push_back(static_cast<uint8_t>(argb >> shift));
  return picture;
}

inline std::string DiffLabel(int32_t index) {
  return std::string("d") + static_cast<char>('0' + index / 10) + static_cast<char>('0' + index % 10);
}

// The file image of the test character with a body of the colour (0xAARRGGBB).
inline std::vector<uint8_t> Character(uint32_t body) {
  platform::EmoteData data;
  data.canvasWidth = kBodyWidth;
  data.canvasHeight = kBodyHeight;
  data.anchorX = kBodyWidth / 2;
  data.anchorY = kBodyHeight;
  data.pictures = {Solid(kBodyWidth, kBodyHeight, 0, 0, body), Solid(10, 4, 45, 40, 0xFF000000),
                   Solid(10, 4, 45, 40, 0xFFFFFFFF)};
  for (int i = 0; i < 3; ++i) {
    data.timelines.push_back({platform::EmoteTimelineKind::kPose, false, "pose" + std::to_string(i), kPoseFrames, {0}});
  }
  for (int32_t i = 0; i < kDiffCount; ++i) {
    if (i < 8) {
      data.timelines.push_back({platform::EmoteTimelineKind::kFace, false, DiffLabel(i), kDiffFrames, {}, 1, 2});
    } else {
      data.timelines.push_back({platform::EmoteTimelineKind::kSub, false, DiffLabel(i), kDiffFrames, {}});
    }
  }
  return platform::EncodeEmoteData(data);
}

inline std::vector<uint8_t> Text(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// An application whose every pump is a pass of the fixture's tasks, so blocking animations are
// played tick by tick.
class PassingApp : public CWinApp {
 public:
  int PumpMessage() override {
    if (onPump) onPump();
    return ++pumps < 5000 ? 1 : 0;  // an animation that never ends fails instead of hanging
  }
  std::function<void()> onPump;
  int pumps = 0;
};

class EmoteFixture : public DocumentFixture {
 protected:
  std::unique_ptr<CWinApp> MakeApplication() override {
    auto app = std::make_unique<PassingApp>();
    app->onPump = [this] { Pass(16); };
    return app;
  }
  static constexpr uint32_t kRed = 0xFFFF0000;
  static constexpr uint32_t kBlue = 0xFF0000FF;

  void SetUp() override {
    DocumentFixture::SetUp();
    platform::SetClockSource([this] { return now_; });
  }
  void TearDown() override {
    platform::SetClockSource(nullptr);
    EmoteFileManager::Instance().Clear();
    if (device_) device_->Release();
    device_ = nullptr;
    SetConfigInt("/Config/IsEmote", 1);
    SetConfigInt("/Config/DisplayEffect/Speed", 0);
    DocumentFixture::TearDown();
  }

  // The document on a data archive of a red ("ta00_h0007.psb") and a blue ("tb10_h0007.psb")
  // character, and of the members given; the device made and enabled.
  void StartGame(std::vector<ArchiveMember> members = {}) {
    dataMembers_ = std::move(members);
    dataMembers_.push_back({"ta00_h0007.psb", Character(kRed)});
    dataMembers_.push_back({"tb10_h0007.psb", Character(kBlue)});
    Start({{"start.mes", "end\n"}});
    device_ = platform::EmoteCreate(GetDirect3DApp()->GetDevice());
    ASSERT_NE(device_, nullptr);
    device_->Enable();
  }

  // The calls logged since the mark (LogMark), those starting with prefix.
  size_t LogMark() { return device_->GetCallLog().size(); }
  std::vector<std::string> LogSince(size_t mark, const std::string& prefix = "") {
    std::vector<std::string> entries;
    const std::vector<std::string> log = device_->GetCallLog();
    for (size_t i = mark; i < log.size(); ++i) {
      if (log[i].rfind(prefix, 0) == 0) entries.push_back(log[i]);
    }
    return entries;
  }

  // A 1280 × 720 render target of the drawing object's device, as a layer.
  std::unique_ptr<CTextureLayer> MakeTarget() {
    CDirect3DApp* app = GetDirect3DApp();
    auto layer = std::make_unique<CTextureLayer>();
    layer->AttachTexture(
        new CDirect3DTexture(app->GetDevice()->CreateTexture(1280, 720, true), 1280, 720, app->GetDeviceSerial()));
    return layer;
  }
  // One pixel of the render target (0xAARRGGBB).
  uint32_t TargetPixel(CTextureLayer* target, int32_t x, int32_t y) {
    platform::IRenderDevice* device = GetDirect3DApp()->GetDevice();
    device->SetRenderTarget(target->GetTexture()->Get());
    uint32_t pixel = 0;
    EXPECT_EQ(device->ReadPixels(platform::Rect{x, y, x + 1, y + 1}, reinterpret_cast<uint8_t*>(&pixel), 4),
              platform::kRenderOk);
    device->SetRenderTarget(0);
    return pixel;
  }

  // The clock moved on by the milliseconds, then one pass of the test's task list.
  void Pass(uint32_t milliseconds) {
    now_ += milliseconds;
    tasks_.RunDue();
  }

  // A pixel of the back buffer (0xAARRGGBB) after a frame of the drawing object.
  uint32_t FramePixel(int32_t x, int32_t y) {
    CDirect3DApp* app = GetDirect3DApp();
    EXPECT_EQ(app->Render(), 0);
    platform::IRenderDevice* device = app->GetDevice();
    uint32_t pixel = 0;
    EXPECT_EQ(device->ReadPixels(platform::Rect{x, y, x + 1, y + 1}, reinterpret_cast<uint8_t*>(&pixel), 4),
              platform::kRenderOk);
    return pixel;
  }

  platform::IEmoteDevice* device_ = nullptr;
  uint32_t now_ = 10000;
  CAppTask tasks_;
};

}  // namespace emote_test
