#include "ui/scroll_bar.h"

#include "ui/select.h"

void DragScrollBar(ISelect& screen, IScrollBarOwner& owner) {
  const platform::Point press = screen.GetCursorPoint();
  if (!platform::Contains(owner.ThumbRect(), press)) owner.JumpTo(press.y);
  owner.Grab(press.y);
  screen.DragWhileHeld([&] { owner.DragTo(screen.GetCursorPoint().y); });
  owner.LetGo();
}
