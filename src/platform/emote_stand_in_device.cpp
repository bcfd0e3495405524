/*
 * Holds what every player of one driver draws with: the render device, target, world transform and
 * call log sit in one shared block under one mutex. Calls are logged first, then take the lock to
 * change a field. Players read the block at each draw, so a target or transform set after
 * CreatePlayer still reaches them. Enable has to come before CreatePlayer, which otherwise returns
 * false.
 */
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/emote_data.h"
#include "platform/emote_stand_in.h"
#include "platform/emote_stand_in_player.h"

namespace platform {

// Takes the mutex itself, and std::mutex is not recursive: calling this with the lock held would
// deadlock.
void EmoteDeviceShared::Log(std::string entry) {
  std::lock_guard<std::mutex> lock(mutex);
  log.push_back(std::move(entry));
  if (log.size() > kEmoteCallLogLimit) log.pop_front();
}

namespace {

class EmoteStandInDevice : public IEmoteDevice {
 public:
  explicit EmoteStandInDevice(IRenderDevice* render) : shared_(std::make_shared<EmoteDeviceShared>()) {
    shared_->render = render;
  }

  void Enable() override {
    shared_->Log("Enable()");
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->enabled = true;
  }

  bool CreatePlayer(uint32_t count, const uint8_t* const* images, const uint32_t* sizes,
                    IEmotePlayer** player) override {
    shared_->Log("CreatePlayer(" + std::to_string(count) + ", " + (count && sizes ? std::to_string(sizes[0]) : "-") + ")");
    if (!player) return false;
    *player = nullptr;
    {
      // The lock ends with this block because a parse failure below logs again.
      std::lock_guard<std::mutex> lock(shared_->mutex);
      if (!shared_->enabled || !shared_->render) return false;
    }
    if (count != 1 || !images || !sizes) return false;
    EmoteData data;
    std::string error;
    if (!ParseEmoteData(images[0], sizes[0], &data, &error)) {
      shared_->Log("CreatePlayer refused: " + error);
      return false;
    }
    *player = new EmoteStandInPlayer(shared_, std::move(data));
    return true;
  }

  void SetRenderTarget(TextureId target) override {
    shared_->Log("SetRenderTarget(" + std::to_string(target) + ")");
    std::lock_guard<std::mutex> lock(shared_->mutex);
    shared_->target = target;
  }

  void SetWorldTransform(const float matrix[16]) override {
    std::string entry = "SetWorldTransform(";
    // The six entries a flat picture needs: x' = x*m[0] + y*m[4] + m[12], y' = x*m[1] + y*m[5] +
    // m[13].
    for (int i : {0, 1, 4, 5, 12, 13}) entry += EmoteNumber(matrix[i]) + (i == 13 ? ")" : ", ");
    shared_->Log(std::move(entry));
    std::lock_guard<std::mutex> lock(shared_->mutex);
    std::copy(matrix, matrix + 16, shared_->world);
  }

  void OnDeviceLost() override {
    shared_->Log("OnDeviceLost()");
    std::lock_guard<std::mutex> lock(shared_->mutex);
    // Players compare this with the count at their last upload; a difference makes the next shown
    // draw upload the pixels again.
    ++shared_->lostCount;
  }

  void Release() override {
    shared_->Log("Release()");
    {
      std::lock_guard<std::mutex> lock(shared_->mutex);
      // Remaining players see the null and skip drawing and destroying textures.
      shared_->render = nullptr;
    }
    delete this;
  }

  std::vector<std::string> GetCallLog() override {
    std::lock_guard<std::mutex> lock(shared_->mutex);
    return {shared_->log.begin(), shared_->log.end()};
  }

 private:
  std::shared_ptr<EmoteDeviceShared> shared_;
};

}  // namespace

IEmoteDevice* EmoteCreate(IRenderDevice* renderDevice) {
  if (!renderDevice) return nullptr;
  return new EmoteStandInDevice(renderDevice);
}

}  // namespace platform
