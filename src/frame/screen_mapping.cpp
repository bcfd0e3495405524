#include "frame/screen_mapping.h"

#include <mutex>

namespace {
std::mutex g_mutex;
ScreenMapping g_mapping;
}  // namespace

ScreenMapping GetScreenMapping() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return g_mapping;
}

void SetScreenMapping(const ScreenMapping& mapping) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_mapping = mapping;
}
