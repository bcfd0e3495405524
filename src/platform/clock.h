// The engine clock: unsigned 32-bit milliseconds that wrap after about 49.7 days.
// Every due-time test goes through Elapsed/HasElapsed so that it stays right across the wrap.
#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// Milliseconds since an arbitrary start, from the injected source when one is set.
uint32_t Now();

// Tests replace the clock; an empty function restores the real one.
void SetClockSource(std::function<uint32_t()> source);

// How many times as fast as real time the engine clock runs: 1, or the test seam
// VORLENT_CLOCK_RATE (a number from 1 to 16) read once at the program's start. End-to-end runs
// set it to play stories in less time; everything timed reads the engine clock.
double ClockRate();
// The rate a VORLENT_CLOCK_RATE text asks for: 1 for no text, or for anything but a plain number
// from 1 to 16.
double ClockRateFrom(const char* text);

// A wait with no time limit, in every wait that takes milliseconds.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

// The real milliseconds a wait of `engineMs` on the engine clock lasts (rounded up, so that the
// wait never ends before its moment); a wait without end (kWaitForever) stays one.
uint32_t RealWaitMs(uint32_t engineMs);

// Signed distance from start to now, correct while the two lie less than 2^31 ms apart.
inline int32_t Elapsed(uint32_t now, uint32_t start) { return static_cast<int32_t>(now - start); }

// True once at least interval milliseconds have passed since start.
inline bool HasElapsed(uint32_t now, uint32_t start, uint32_t interval) {
  return Elapsed(now, start) >= static_cast<int32_t>(interval);
}

// The wall clock in the local time zone, for the dates the player sees on saves.
struct LocalDateTime {
  int year, month, day, hour, minute, second;
};
LocalDateTime LocalNow();

// Sleep(0) yields the thread; Sleep(n) sleeps n milliseconds.
void SleepMs(uint32_t milliseconds);

}  // namespace platform
