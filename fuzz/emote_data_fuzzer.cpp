// A character data file of the animated-character stand-in: read; when accepted, written again and
// read back to the same data, then loaded as a player whose every timeline plays, progresses and,
// for small pictures, draws into a render target of a software drawing device.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/emote_data.h"
#include "platform/emote_driver.h"
#include "platform/render_device.h"

namespace {

constexpr uint64_t kMostPixelsDrawn = 1 << 16;  // larger characters are loaded but not drawn

// The counts are compared before the loops, which index b by a's sizes.
bool Same(const platform::EmoteData& a, const platform::EmoteData& b) {
  if (a.canvasWidth != b.canvasWidth || a.canvasHeight != b.canvasHeight || a.anchorX != b.anchorX ||
      a.anchorY != b.anchorY || a.pictures.size() != b.pictures.size() || a.timelines.size() != b.timelines.size())
    return false;
  for (size_t i = 0; i < a.pictures.size(); ++i)
    if (a.pictures[i].pixels != b.pictures[i].pixels || a.pictures[i].x != b.pictures[i].x) return false;
  for (size_t i = 0; i < a.timelines.size(); ++i)
    if (a.timelines[i].label != b.timelines[i].label || a.timelines[i].layers != b.timelines[i].layers ||
        a.timelines[i].mouthOpen != b.timelines[i].mouthOpen)
      return false;
  return true;
}

// The members initialise in this order, and it matters: the target and the device are both made
// from render. If no device results, the constructor skips enabling it.
struct Stage {
  std::unique_ptr<platform::IRenderDevice> render = platform::CreateSoftwareRenderDevice(64, 64);
  platform::TextureId target = render ? render->CreateTexture(64, 64, true) : 0;
  platform::IEmoteDevice* device = platform::EmoteCreate(render.get());
  Stage() {
    if (device) device->Enable();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::EmoteData parsed;
  std::string error;
  if (!platform::ParseEmoteData(data, size, &parsed, &error)) return 0;
  const std::vector<uint8_t> again = platform::EncodeEmoteData(parsed);
  platform::EmoteData reread;
  // Rejected input is ordinary and ends the run above, but once data is accepted its encoded form
  // must parse to the same data. Aborting makes the fuzzer record the input as a failure.
  if (!platform::ParseEmoteData(again.data(), again.size(), &reread, &error) || !Same(parsed, reread)) std::abort();

  // Built once and kept for all later inputs, so the device carries over from one to the next
  // while each player is released at the end.
  static Stage stage;
  if (!stage.device) return 0;
  const uint8_t* images[] = {data};
  const uint32_t sizes[] = {static_cast<uint32_t>(size)};
  platform::IEmotePlayer* player = nullptr;
  // The parser has already accepted these bytes, so a player that cannot be made from them counts
  // as a failure too.
  if (!stage.device->CreatePlayer(1, images, sizes, &player) || !player) std::abort();
  uint64_t pixels = 0;
  // The sum covers all pictures, widened to 64 bits before multiplying. Two of 256 x 128 make
  // 65536 and are still drawn.
  for (const platform::EmotePicture& picture : parsed.pictures) pixels += uint64_t{picture.width} * picture.height;
  // Halves the scale and moves the origin to (32, 48), the middle of the 64 x 64 target across and
  // three quarters down: a point at (20, -20) lands on (42, 38).
  const float world[16] = {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 32, 48, 0, 1};
  stage.device->SetWorldTransform(world);
  stage.device->SetRenderTarget(stage.target);
  for (uint32_t i = 0; i < player->GetMainTimelineCount(); ++i) {
    player->ResetIdleMotion();
    player->StartMainTimeline(player->GetMainTimelineLabel(i), 24.0f, 1.0f);
    player->IsTimelinePlaying(player->GetMainTimelineLabel(i));
  }
  for (uint32_t i = 0; i < player->GetDiffTimelineCount(); ++i) player->PlayTimeline(player->GetDiffTimelineLabel(i), 1);
  player->SetVariable("face_talk", 0.5f, 0, 0);
  player->SetColour(platform::kEmoteColourWhite, 0, 0);
  player->Progress(235.0f);
  if (pixels <= kMostPixelsDrawn) player->Draw();
  player->FinishTimelines();
  player->Progress(0.0f);
  // Asked for even when the count is zero, so the lookup of a label that does not exist is
  // exercised as well.
  player->StopTimeline(player->GetDiffTimelineLabel(0));
  player->Release();
  return 0;
}
