// A vertical scroll bar's drag. A press on the thumb grabs it where it is; a press beside it on
// the track first jumps the list so that the thumb comes under the pointer. Then the thumb follows
// the pointer for as long as the button (or a touch) is held, the loop blocking between moves, so
// a thumb held still costs nothing; at the end the thumb is let go. The screen keeps its own
// arithmetic (where the thumb stands, what a pointer position means for the list) and drawing.
#pragma once
#include <cstdint>

#include "platform/geometry.h"

class ISelect;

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
