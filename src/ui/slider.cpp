/*
 * Turns the pointer's x into a value from 0 to 1, a value into a knob place, and runs the drag
 * that reports changes.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>

float SliderTrack::ValueAt(int32_t x) const {
  if (travel <= 0) return 0.0f;
  // The 64-bit difference cannot overflow. With origin 100 and travel 200, x 150 gives 50 / 200 =
  // 0.25, and x 400 is held to 200, exactly 1.
  const int64_t from = std::clamp(int64_t{x} - origin, int64_t{0}, int64_t{travel});
  return static_cast<float>(from) / static_cast<float>(travel);
}

int32_t SliderTrack::KnobOffset(float value) const {
  return static_cast<int32_t>(std::trunc(static_cast<float>(travel) * std::clamp(value, 0.0f, 1.0f)));
}

int32_t SliderTrack::KnobLeft(int32_t start, float value) const {
  return static_cast<int32_t>(
      std::trunc(static_cast<float>(start) + static_cast<float>(travel) * std::clamp(value, 0.0f, 1.0f)));
}

std::optional<float> DragSlider(ISelect& screen, const SliderTrack& track, bool switchedOn,
                                const std::function<void(float)>& follow, ISelect::DragHold hold,
                                const std::function<void()>& eachTurn,
                                const std::function<std::optional<uint32_t>()>& nextDeadline) {
  if (!switchedOn) return std::nullopt;
  float value = track.ValueAt(screen.GetCursorPoint().x);
  // Reported before the loop, so that a press without any movement still sets the value; the loop
  // then reports only differences from it.
  follow(value);
  screen.DragWhileHeld(
      [&] {
        const float now = track.ValueAt(screen.GetCursorPoint().x);
        if (now != value) {
          value = now;
          follow(value);
        }
        if (eachTurn) eachTurn();
      },
      hold, nextDeadline);
  return value;
}
