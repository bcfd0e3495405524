/*
 * Runs both kinds of scroll-bar drag on ISelect's DragWhileHeld, which calls back between its
 * waits until the press is let go.
 */
#include "ui/scroll_bar.h"

#include <optional>

#include "ui/select.h"

void ScrollBar::Drag(ISelect& screen, const std::function<void(int32_t)>& moveTo) const {
  // Empty until the first pass, so that even position 0 is reported once.
  std::optional<int32_t> shown;
  const auto pass = [&] {
    const int32_t position = PositionAt(screen.GetCursorPoint().y);
    // A pointer held still, or moved within one position, moves nothing.
    if (position == shown) return;
    shown = position;
    moveTo(position);
  };
  pass();
  screen.DragWhileHeld(pass);
}

void DragScrollBar(ISelect& screen, IScrollBarOwner& owner) {
  const platform::Point press = screen.GetCursorPoint();
  // The jump has to precede Grab, which expects the thumb under the pointer.
  if (!platform::Contains(owner.ThumbRect(), press)) owner.JumpTo(press.y);
  owner.Grab(press.y);
  screen.DragWhileHeld([&] { owner.DragTo(screen.GetCursorPoint().y); });
  owner.LetGo();
}
