/*
 * Keeps one mapping for the whole process behind a mutex and converts points both ways with it.
 * Each conversion takes a single copy under the lock and computes from that, so a mapping set
 * meanwhile cannot mix old and new values.
 */
#include "frame/screen_mapping.h"

#include <cmath>
#include <cstdint>
#include <mutex>

namespace {

std::mutex g_mutex;
ScreenMapping g_mapping;

// Truncation toward zero, kept inside the 32-bit range (a degenerate mapping gives no wild value).
int32_t Truncate(float value) {
  if (std::isnan(value)) return 0;
  if (value <= -2147483648.0f) return INT32_MIN;
  // INT32_MAX has no exact float, so the test is against 2^31; casting anything from there up
  // would be undefined.
  if (value >= 2147483648.0f) return INT32_MAX;
  return static_cast<int32_t>(value);
}

}  // namespace

ScreenMapping GetScreenMapping() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_mapping;
}

void SetScreenMapping(const ScreenMapping& mapping) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_mapping = mapping;
}

platform::Point WindowToLogical(platform::Point client) {
  const ScreenMapping mapping = GetScreenMapping();
  return {Truncate((static_cast<float>(client.x) - mapping.offsetX) * mapping.scaleX),
          Truncate((static_cast<float>(client.y) - mapping.offsetY) * mapping.scaleY)};
}

platform::Point LogicalToWindow(platform::Point logical) {
  const ScreenMapping mapping = GetScreenMapping();
  return {Truncate(static_cast<float>(logical.x) / mapping.scaleX + mapping.offsetX),
          Truncate(static_cast<float>(logical.y) / mapping.scaleY + mapping.offsetY)};
}
