// A vertical scroll bar. ScrollBar keeps the thumb's geometry and runs its drag: the thumb (its
// left, its top at the first position, its size) travels a fixed distance down as the position a
// screen keeps goes from 0 to the largest; the pointer's y stands for a position over the same
// travel from where the grab starts, rounded to the nearest. The screen keeps the position and
// draws the thumb where the bar says.
//
// DragScrollBar is the drag of a list that scrolls by rows and keeps its own arithmetic: a press
// on the thumb grabs it where it is; a press beside it on the track first jumps the list so that
// the thumb comes under the pointer.
//
// Either way the thumb follows the pointer for as long as the button (or a touch) is held, the
// loop blocking between moves, so that a thumb held still costs nothing.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>

#include "platform/geometry.h"

class ISelect;

class ScrollBar {
 public:
  struct Geometry {
    int32_t left;
    int32_t top;  // the thumb's top at position 0
    int32_t width;
    int32_t height;
    int32_t travel;   // how far the thumb moves from the first position to the largest
    int32_t grabTop;  // the pointer's y that stands for position 0
  };

  constexpr explicit ScrollBar(const Geometry& geometry, int32_t largest = 0)
      : geometry_(geometry), largest_(largest) {}

  // The positions run from 0 to largest (nothing to scroll below 1).
  constexpr void SetLargest(int32_t largest) { largest_ = largest; }
  constexpr int32_t Largest() const { return largest_; }
  constexpr const Geometry& GetGeometry() const { return geometry_; }

  // The thumb's top at the position.
  constexpr int32_t ThumbTop(int32_t position) const {
    return geometry_.top + position * geometry_.travel / std::max(largest_, 1);
  }
  constexpr platform::Rect ThumbRect(int32_t position) const {
    const int32_t top = ThumbTop(position);
    return {geometry_.left, top, geometry_.left + geometry_.width, top + geometry_.height};
  }
  // The position a pointer at y stands for: the nearest, within 0 and the largest.
  constexpr int32_t PositionAt(int32_t y) const {
    const int32_t along = std::clamp(y - geometry_.grabTop, 0, geometry_.travel);
    return (along * largest_ * 10 / geometry_.travel + 5) / 10;
  }

  // The drag that a press starts: moveTo(position) at once with the pointer's position, then each
  // time the pointer comes to stand for another one, until the button is let go.
  void Drag(ISelect& screen, const std::function<void(int32_t)>& moveTo) const;

 private:
  Geometry geometry_;
  int32_t largest_;
};

class IScrollBarOwner {
 public:
  virtual ~IScrollBarOwner() = default;
  // Where the thumb stands now, on the logical screen.
  virtual platform::Rect ThumbRect() = 0;
  // A press on the track at the pointer's y, beside the thumb.
  virtual void JumpTo(int32_t y) = 0;
  // The drag begins with the pointer at y, on the thumb now.
  virtual void Grab(int32_t y) = 0;
  // The pointer is at y while the thumb is held (called once per arrival).
  virtual void DragTo(int32_t y) = 0;
  // The button was let go.
  virtual void LetGo() = 0;
};

// The drag that a press at the pointer starts.
void DragScrollBar(ISelect& screen, IScrollBarOwner& owner);
