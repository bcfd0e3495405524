// A slider: a knob on a horizontal track whose place gives a value from 0 to 1. The value at the
// pointer is exactly 0 at and before the track's start and exactly 1 at and after its end. A
// slider whose switch is off is drawn unavailable and does not move. Dragging follows the pointer
// for as long as the button is held, the loop blocking between moves.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

#include "ui/select.h"

struct SliderTrack {
  int32_t origin = 0;  // the pointer's x that gives 0
  int32_t travel = 1;  // pixels from 0 to 1

  // The value at the pointer's x: its distance from the origin over the travel, held to 0-1.
  float ValueAt(int32_t x) const;
  // The knob's offset from its place at 0 for a value (truncated; values outside 0-1 held in).
  int32_t KnobOffset(float value) const;
  // The knob's left edge for a value when it stands at start for 0, as one sum truncated:
  // trunc(start + travel × value), values outside 0-1 held in. The sum is rounded to single
  // precision before it is truncated, so it is now and then one more than start + KnobOffset.
  int32_t KnobLeft(int32_t start, float value) const;
};

// The state a slider's knob and track are drawn in: unavailable while its switch is off.
inline int32_t SliderState(bool switchedOn, int32_t state) { return switchedOn ? state : 3; }

// Drags the slider while the button is held: follow(value) runs with the value at the pointer
// as the drag starts and again each time it changes, and the last value is returned. A slider
// switched off is not dragged (nothing runs; none is returned). nextDeadline names the moment a
// screen animating meanwhile (a sample text) needs its next turn.
std::optional<float> DragSlider(ISelect& screen, const SliderTrack& track, bool switchedOn,
                                const std::function<void(float)>& follow,
                                ISelect::DragHold hold = ISelect::DragHold::kDecideOrTouch,
                                const std::function<void()>& eachTurn = {},
                                const std::function<std::optional<uint32_t>()>& nextDeadline = {});
