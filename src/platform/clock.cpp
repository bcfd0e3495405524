/*
 * Supplies the millisecond clock, sleeps and the local date, with an optional speed-up read from
 * the environment. Now prefers an installed source and otherwise reads the steady clock, scaled by
 * a rate fixed at its first use. RealWaitMs turns a wait on the scaled clock into real time;
 * SleepMs applies no rate.
 */
#include "platform/clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <thread>

namespace platform {
namespace {

std::mutex g_sourceMutex;
std::function<uint32_t()> g_source;
std::atomic<bool> g_hasSource{false};  // the real clock is read without taking the mutex

constexpr double kFastestClockRate = 16.0;

uint32_t SteadyMilliseconds() {
  using namespace std::chrono;
  static const double rate = ClockRate();
  if (rate == 1.0) {
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
  }
  // Faster than real time from the first reading on.
  static const auto start = steady_clock::now();
  const double real = duration<double, std::milli>(steady_clock::now() - start).count();
  return static_cast<uint32_t>(static_cast<uint64_t>(real * rate));
}

}  // namespace

double ClockRateFrom(const char* text) {
  if (!text || !*text) return 1.0;
  char* end = nullptr;
  const double rate = std::strtod(text, &end);
  // Text after the number, as in "2x", gives 1.0, and the negated range test turns away NaN as
  // well.
  if (*end != '\0' || !(rate >= 1.0 && rate <= kFastestClockRate)) return 1.0;
  return rate;
}

double ClockRate() {
  static const double rate = ClockRateFrom(std::getenv("VORLENT_CLOCK_RATE"));
  return rate;
}

uint32_t RealWaitMs(uint32_t engineMs) {
  const double rate = ClockRate();
  if (rate == 1.0 || engineMs == kWaitForever) return engineMs;
  // Rounded up so that the wait is not too short: 10 ms at rate 3 gives 4, not 3.
  return static_cast<uint32_t>(std::ceil(engineMs / rate));
}

uint32_t Now() {
  if (!g_hasSource.load(std::memory_order_acquire)) return SteadyMilliseconds();
  // Called on a copy outside the mutex, so a source may itself call SetClockSource without
  // deadlock. It may have been cleared since the flag was read, hence the test below.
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
