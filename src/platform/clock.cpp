#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace platform {
namespace {

std::mutex g_sourceMutex;
std::function<uint32_t()> g_source;
std::atomic<bool> g_hasSource{false};  // the real clock is read without taking the mutex

uint32_t SteadyMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

uint32_t Now() {
  if (!g_hasSource.load(std::memory_order_acquire)) return SteadyMilliseconds();
  std::function<uint32_t()> source;
  {
    std::lock_guard<std::mutex> lock(g_sourceMutex);
    source = g_source;
  }
  return source ? source() : SteadyMilliseconds();
}

void SetClockSource(std::function<uint32_t()> source) {
  std::lock_guard<std::mutex> lock(g_sourceMutex);
  g_hasSource.store(static_cast<bool>(source), std::memory_order_release);
  g_source = std::move(source);
}

void SleepMs(uint32_t milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

LocalDateTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

}  // namespace platform
