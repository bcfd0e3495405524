#include "screens/system/staff_roll_timeline.h"

#include <algorithm>

namespace staff_roll {

namespace {

// The first moment in (t, last] at which value differs from its value at t, or last.
template <typename Value>
uint32_t NextStep(uint32_t t, uint32_t last, Value value) {
  const int32_t now = value(t);
  uint32_t next = t + 1;
  while (next < last && value(next) == now) ++next;
  return next;
}

}  // namespace

int32_t FadeOutAlpha(uint32_t t) {
  const int32_t passed = static_cast<int32_t>(kFadeOutStart) - static_cast<int32_t>(t);
  return std::max(0, passed * 255 / static_cast<int32_t>(kFadeOutEnd - kFadeOutStart) + 255);
}

int32_t FadeInAlpha(uint32_t t) { return static_cast<int32_t>((t - kFadeInStart) * 255 / (kFadeInEnd - kFadeInStart)); }

int32_t RollTop(uint32_t t) {
  const int32_t passed = static_cast<int32_t>(kScrollStart) - static_cast<int32_t>(t);
  return passed * kRollTravel / static_cast<int32_t>(kScrollEnd - kScrollStart) + kRollTopStart;
}

uint32_t NextChange(uint32_t t) {
  if (t < kFadeOutStart) return kFadeOutStart;
  if (t < kFadeOutEnd) return NextStep(t, kFadeOutEnd, FadeOutAlpha);
  // The tick after the fade-out has ended makes the cover transparent black, before the fade-in.
  if (t == kFadeOutEnd) return t + 1;
  if (t < kFadeInStart) return kFadeInStart;
  if (t < kFadeInEnd) return NextStep(t, kFadeInEnd, FadeInAlpha);
  // The tick after the fade-in has ended takes the cover away.
  if (t == kFadeInEnd) return t + 1;
  if (t < kScrollEnd) return NextStep(t, kScrollEnd, RollTop);
  return t + 1;
}

}  // namespace staff_roll
