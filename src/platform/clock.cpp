#include "platform/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace platform {
namespace {

std::mutex g_sourceMutex;
std::function<uint32_t()> g_source;

uint32_t SteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

uint32_t Now() {
  std::function<uint32_t()> source;
  {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    source = g_source;
  }
  return source ? source() : SteadyMilliseconds();
}

void SetClockSource(std::function<uint32_t()> source) {
  std::lock_guard<std::mutex> lock(g_sourceMutex);
  g_source = std::move(source);
}

void SleepMs(uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

}  // namespace platform
