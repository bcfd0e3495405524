// A window's menu bar as the player works it: top-level titles in a band, a drop-down list
// under the open one, driven by the pointer and the keyboard (Alt or F10 enters the bar, arrows
// move, Enter chooses, Escape backs out; keys pressed with Alt stay the window's). Pure logic over
// the host's menu model, so that it can be tested without a display; the host draws what Layout
// describes.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/window_host.h"

namespace platform {

struct HostMenuItem {
  std::string text;  // UTF-8; empty with id 0 is a separator
  uint32_t id = 0;
  uint32_t state = 0;  // MF_GRAYED, MF_CHECKED
  std::vector<HostMenuItem> children;
  bool IsSeparator() const { return text.empty() && id == 0 && children.empty(); }
  bool IsEnabled() const { return (state & (MF_GRAYED | MF_DISABLED)) == 0 && !IsSeparator(); }
};

class MenuBarController {
 public:
  using MeasureText = std::function<int32_t(const std::string& text)>;

  static constexpr int32_t kTitlePadding = 10;  // each side of a title
  static constexpr int32_t kItemHeight = 22;
  static constexpr int32_t kSeparatorHeight = 7;
  static constexpr int32_t kItemPaddingLeft = 24;  // room for the check mark
  static constexpr int32_t kItemPaddingRight = 16;

  struct TitleBox {
    Rect rect;
  };
  struct ItemBox {
    Rect rect;
    int index;  // in the open menu's children
  };

  MenuBarController(int32_t bandHeight, MeasureText measure) : bandHeight_(bandHeight), measure_(std::move(measure)) {}

  // Positions are in the band's coordinates: the band's top-left corner is (0, 0).
  // Each returns true when the event belongs to the menu (the window must not see it) and sets
  // *command when an item was chosen.
  bool OnMouseMove(const std::vector<HostMenuItem>& bar, Point point);
  bool OnMouseDown(const std::vector<HostMenuItem>& bar, Point point);
  bool OnMouseUp(const std::vector<HostMenuItem>& bar, Point point, std::optional<uint32_t>* command);
  bool OnKeyDown(const std::vector<HostMenuItem>& bar, uint32_t virtualKey, bool altHeld,
                 std::optional<uint32_t>* command);
  bool OnKeyUp(const std::vector<HostMenuItem>& bar, uint32_t virtualKey);
  // The desktop came between Alt's press and its release: a shortcut it keeps for itself (Alt+F4
  // asks to close the window, whose F4 the window never sees), or the keyboard taken away. That
  // Alt was no tap: it enters nothing, and a bar it entered with nothing done there since goes,
  // since the desktop's word may come after the release as well as before. True when the bar
  // closed.
  bool ForgetAltTap();
  void Close();

  bool IsActive() const { return active_; }  // the bar has the keyboard or a list is open
  bool IsOpen() const { return open_ >= 0; }
  int GetHotTitle() const { return hot_; }
  int GetOpenTitle() const { return open_; }
  int GetHotItem() const { return hotItem_; }

  std::vector<TitleBox> LayoutTitles(const std::vector<HostMenuItem>& bar) const;
  Rect LayoutList(const std::vector<HostMenuItem>& bar, std::vector<ItemBox>* items) const;

 private:
  int TitleAt(const std::vector<HostMenuItem>& bar, Point point) const;
  int ItemAt(const std::vector<HostMenuItem>& bar, Point point) const;
  void OpenTitle(const std::vector<HostMenuItem>& bar, int index, bool highlightFirst);
  int NextEnabledItem(const std::vector<HostMenuItem>& items, int from, int step) const;
  bool Choose(const HostMenuItem& item, std::optional<uint32_t>* command);

  int32_t bandHeight_;
  MeasureText measure_;
  bool active_ = false;
  int hot_ = -1;           // highlighted title
  int open_ = -1;          // title whose list is open
  int hotItem_ = -1;       // highlighted item of the open list
  bool altAlone_ = false;  // Alt went down with no other key since
  bool enteredByAlt_ = false;  // an Alt tap entered the bar, and nothing was done there since
  bool pressedOnOpenTitle_ = false;
};

}  // namespace platform
