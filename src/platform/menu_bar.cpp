/*
 * Drives a menu bar from mouse and key events, tracking the highlighted title (hot_), the open
 * list (open_) and the highlighted item in it (hotItem_), with -1 for none. The layout is worked
 * out again from the bar passed to each call, so hit tests follow its current content. Handlers
 * return true when the menu takes the event, and a chosen item's id leaves through the command
 * argument. altAlone_ follows Alt from press to release, and enteredByAlt_ remembers that such a
 * tap activated the bar.
 */
#include "platform/menu_bar.h"

#include <algorithm>

namespace platform {
namespace {

// Right and bottom edges lie outside, so a point on the border of two neighbouring boxes belongs
// to one only.
bool Inside(const Rect& rect, Point point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

}  // namespace

// Titles stand side by side from x 0: with a padding of 8, texts 30 and 40 wide get 0 to 46 and 46
// to 102.
std::vector<MenuBarController::TitleBox> MenuBarController::LayoutTitles(const std::vector<HostMenuItem>& bar) const {
  std::vector<TitleBox> boxes;
  int32_t x = 0;
  for (const HostMenuItem& title : bar) {
    const int32_t width = measure_(title.text) + 2 * kTitlePadding;
    boxes.push_back({Rect{x, 0, x + width, bandHeight_}});
    x += width;
  }
  return boxes;
}

// Gives an empty rectangle and no items when no list is open or open_ lies beyond the bar passed
// in. Otherwise the list is as wide as its widest text plus padding.
Rect MenuBarController::LayoutList(const std::vector<HostMenuItem>& bar, std::vector<ItemBox>* items) const {
  items->clear();
  if (open_ < 0 || open_ >= static_cast<int>(bar.size())) return Rect{};
  const std::vector<TitleBox> titles = LayoutTitles(bar);
  const std::vector<HostMenuItem>& children = bar[static_cast<size_t>(open_)].children;
  int32_t width = 0;
  for (const HostMenuItem& item : children) width = std::max(width, measure_(item.text));
  width += kItemPaddingLeft + kItemPaddingRight;
  const int32_t left = titles[static_cast<size_t>(open_)].rect.left;
  int32_t y = bandHeight_;
  for (size_t i = 0; i < children.size(); ++i) {
    const int32_t height = children[i].IsSeparator() ? kSeparatorHeight : kItemHeight;
    items->push_back({Rect{left, y, left + width, y + height}, static_cast<int>(i)});
    y += height;
  }
  return Rect{left, bandHeight_, left + width, y};
}

int MenuBarController::TitleAt(const std::vector<HostMenuItem>& bar, Point point) const {
  const std::vector<TitleBox> titles = LayoutTitles(bar);
  for (size_t i = 0; i < titles.size(); ++i) {
    if (Inside(titles[i].rect, point)) return static_cast<int>(i);
  }
  return -1;
}

int MenuBarController::ItemAt(const std::vector<HostMenuItem>& bar, Point point) const {
  std::vector<ItemBox> items;
  LayoutList(bar, &items);
  for (const ItemBox& box : items) {
    if (Inside(box.rect, point)) return box.index;
  }
  return -1;
}

// Wraps at both ends and tries each item once, the starting one last: with 3 items, a step of 1
// from 2 tries 0 first and a step of -1 from 0 tries 2. Gives -1 when no item is enabled.
int MenuBarController::NextEnabledItem(const std::vector<HostMenuItem>& items, int from, int step) const {
  const int count = static_cast<int>(items.size());
  for (int tried = 0, at = from; tried < count; ++tried) {
    at = ((at + step) % count + count) % count;
    if (items[static_cast<size_t>(at)].IsEnabled()) return at;
  }
  return -1;
}

void MenuBarController::OpenTitle(const std::vector<HostMenuItem>& bar, int index, bool highlightFirst) {
  active_ = true;
  hot_ = index;
  const HostMenuItem& title = bar[static_cast<size_t>(index)];
  if (title.children.empty()) {
    open_ = -1;
    hotItem_ = -1;
    return;
  }
  open_ = index;
  hotItem_ = highlightFirst ? NextEnabledItem(title.children, -1, 1) : -1;
}

// A disabled item takes the event but leaves the menu open and the command untouched.
bool MenuBarController::Choose(const HostMenuItem& item, std::optional<uint32_t>* command) {
  if (!item.IsEnabled()) return true;
  *command = item.id;
  Close();
  return true;
}

// Closes the bar only if an Alt tap activated it and no mouse press or other key has followed.
bool MenuBarController::ForgetAltTap() {
  altAlone_ = false;
  if (!enteredByAlt_) return false;
  Close();
  return true;
}

void MenuBarController::Close() {
  active_ = false;
  enteredByAlt_ = false;
  hot_ = open_ = hotItem_ = -1;
  pressedOnOpenTitle_ = false;
}

bool MenuBarController::OnMouseMove(const std::vector<HostMenuItem>& bar, Point point) {
  const int title = TitleAt(bar, point);
  if (open_ >= 0) {
    if (title >= 0 && title != open_) OpenTitle(bar, title, false);
    const int item = ItemAt(bar, point);
    if (item >= 0) hotItem_ = item;
    return true;
  }
  // While the bar is active without an open list, moving the pointer does not change the
  // highlighted title.
  if (!active_) hot_ = title;
  return title >= 0 || active_;
}

bool MenuBarController::OnMouseDown(const std::vector<HostMenuItem>& bar, Point point) {
  enteredByAlt_ = false;
  const int title = TitleAt(bar, point);
  if (title >= 0) {
    // Compared before OpenTitle sets open_, or a first press would look like a second one.
    pressedOnOpenTitle_ = title == open_;
    OpenTitle(bar, title, false);
    return true;
  }
  // The choice is made on release, so a press on an item is only taken.
  if (open_ >= 0 && ItemAt(bar, point) >= 0) return true;
  if (active_) {
    Close();  // a press outside the menu closes it and is not passed on
    return true;
  }
  return false;
}

bool MenuBarController::OnMouseUp(const std::vector<HostMenuItem>& bar, Point point, std::optional<uint32_t>* command) {
  const int title = TitleAt(bar, point);
  if (title >= 0) {
    // A second click on an open title closes it; a title without a list is a command itself.
    if (pressedOnOpenTitle_) {
      Close();
    } else if (bar[static_cast<size_t>(title)].children.empty()) {
      return Choose(bar[static_cast<size_t>(title)], command);
    }
    pressedOnOpenTitle_ = false;
    return true;
  }
  if (open_ >= 0) {
    const int item = ItemAt(bar, point);
    if (item >= 0) return Choose(bar[static_cast<size_t>(open_)].children[static_cast<size_t>(item)], command);
    return true;
  }
  return active_;
}

bool MenuBarController::OnKeyDown(const std::vector<HostMenuItem>& bar, uint32_t virtualKey, bool altHeld,
                                  std::optional<uint32_t>* command) {
  if (bar.empty()) return false;
  if (virtualKey == VK_MENU) {
    // Another key pressed before Alt is released clears this, so Alt used in a combination does
    // not toggle the bar in OnKeyUp.
    altAlone_ = true;
    return active_;
  }
  altAlone_ = false;
  enteredByAlt_ = false;
  // A key pressed with Alt is the window's (Alt+F4 asks to close it, Alt+Enter switches the
  // screen) whether or not the bar has the keyboard: a highlighted bar lets go and passes it on.
  if (altHeld) {
    Close();
    return false;
  }
  if (!active_) {
    if (virtualKey == VK_F10) {
      active_ = true;
      hot_ = 0;
      return true;
    }
    return false;
  }
  const int count = static_cast<int>(bar.size());
  switch (virtualKey) {
    case VK_LEFT:
    case VK_RIGHT: {
      // Adding count keeps the remainder from going negative: with 4 titles, left from 0 gives 3.
      const int next = ((hot_ < 0 ? 0 : hot_) + (virtualKey == VK_RIGHT ? 1 : -1) + count) % count;
      if (open_ >= 0) {
        OpenTitle(bar, next, true);
      } else {
        hot_ = next;
      }
      return true;
    }
    case VK_DOWN:
    case VK_UP:
      if (open_ < 0) {
        if (hot_ >= 0) OpenTitle(bar, hot_, true);
      } else {
        hotItem_ = NextEnabledItem(bar[static_cast<size_t>(open_)].children, hotItem_, virtualKey == VK_DOWN ? 1 : -1);
      }
      return true;
    case VK_RETURN:
    case VK_SPACE:
      if (open_ >= 0 && hotItem_ >= 0) {
        return Choose(bar[static_cast<size_t>(open_)].children[static_cast<size_t>(hotItem_)], command);
      }
      if (hot_ >= 0) {
        if (bar[static_cast<size_t>(hot_)].children.empty()) return Choose(bar[static_cast<size_t>(hot_)], command);
        OpenTitle(bar, hot_, true);
      }
      return true;
    case VK_ESCAPE:
      if (open_ >= 0) {
        // Escape goes back one level: the list closes first and its title stays highlighted, then
        // a second Escape leaves the bar.
        open_ = hotItem_ = -1;
      } else {
        Close();
      }
      return true;
    case VK_F10:
      Close();
      return true;
    default:
      return true;  // the menu keeps the keyboard while it is active
  }
}

bool MenuBarController::OnKeyUp(const std::vector<HostMenuItem>& bar, uint32_t virtualKey) {
  if (virtualKey != VK_MENU) return active_;
  // Alt pressed and released alone enters or leaves the bar.
  const bool toggle = altAlone_ && !bar.empty();
  altAlone_ = false;
  if (!toggle) return active_;
  if (active_) {
    Close();
  } else {
    active_ = true;
    hot_ = 0;
    // Lets ForgetAltTap undo this activation until a mouse press or another key shows the menu in
    // use.
    enteredByAlt_ = true;
  }
  return true;
}

}  // namespace platform
