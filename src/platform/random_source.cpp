#include "platform/random_source.h"

#include <mutex>
#include <random>

namespace platform {
namespace {

// Draws come from the task thread as well as the main thread.
std::mutex g_mutex;
std::function<uint32_t()> g_source;

}  // namespace

uint32_t RandomSeed() {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_source) return g_source();
  std::random_device device;
  return device();
}

void SetRandomSeedSource(std::function<uint32_t()> source) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_source = std::move(source);
}

}  // namespace platform
