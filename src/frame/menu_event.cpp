/*
 * Brings the menu's item states up to date on every message, then dispatches the few kinds it
 * handles. WM_COMMAND alone answers 1. The pop-up strip is neither shown nor hidden here; status
 * bits set on the view ask for that.
 */
#include "frame/menu_event.h"

#include <algorithm>

#include "frame/screen_mapping.h"
#include "frame/view.h"

void CMenuEvent::RefreshMenu(platform::MenuHandle menu) {
  // The walk ends at a null table as well as at the row without a handler.
  for (const MenuStateRow* row = GetUpdateTable(); row && row->update; ++row) (this->*row->update)(row->id, menu);
}

uint32_t CMenuEvent::OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  CTalvirView* view = FindView();
  if (view) {
    if (const platform::MenuHandle menu = view->GetMenu()) RefreshMenu(menu);
  }
  switch (message) {
    case WM_COMMAND:
      OnCommand(window, LoWord(wParam), lParam, HiWord(wParam));
      return 1;
    case WM_MOUSEMOVE: {
      if (!view || !view->GetDisplay() || view->GetDisplay()->GetState() != CDisplay::kFullScreen || !view->GetMenu()) {
        return 0;
      }
      const int32_t y = GetYParam(lParam);
      const int32_t pictureTop = static_cast<int32_t>(GetScreenMapping().offsetY);
      const int32_t bandEnd = pictureTop + platform::GetMenuBarHeight();
      CPopUpMenu* strip = view->GetPopUpMenu();
      const bool visible = strip && strip->IsVisible();
      // Showing and hiding use different limits, so the strip does not flicker between them: with
      // the picture at y = 60 and a bar 20 high, y <= 60 asks for it and y >= 80 dismisses it.
      if (strip && visible && y >= bandEnd) view->SetStatusBits(CTalvirView::kHidePopUp);
      // With a negative picture offset, row 0 still counts as the top.
      if (!visible && y <= std::max(pictureTop, 0)) view->SetStatusBits(CTalvirView::kShowPopUp);
      return 0;
    }
    case WM_MEASUREITEM:
      OnMeasureItem(window, lParam);
      return 0;
    case WM_DRAWITEM:
      OnDrawItem(window, lParam);
      return 0;
    default:
      return 0;
  }
}
