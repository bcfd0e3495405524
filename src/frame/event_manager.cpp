/*
 * Serves the request word in a loop, one request or pop-up menu change per turn. Status and
 * pending bits are read afresh each turn, since a screen just shown may have changed both. The
 * loop ends when the view is quitting or a turn finds nothing it can do.
 */
#include "frame/event_manager.h"

#include "frame/app_services.h"
#include "frame/settings.h"
#include "frame/view.h"

CEventManager* GetEventManager() {
  IAppDocument* document = GetAppDocument();
  return document ? document->GetEventManager() : nullptr;
}

void ProcessAppRequests() {
  if (CEventManager* events = GetEventManager()) events->Process();
}

void CEventManager::Process() {
  CTalvirView* view = FindView();
  if (!view) return;
  IRequestScreens* screens = GetRequestScreens();
  while (!(view->GetStatus() & CTalvirView::kQuit)) {
    const uint32_t open = screens ? screens->GetOpenScreens() : 0;
    const uint32_t pending = Get() & (kQuit | kConfiguration | kReturnToTitle | kWindowSettings);
    if ((view->GetStatus() & CTalvirView::kActive) && pending) {
      uint32_t bit = 0;
      // Only the first pending bit in this order is looked at. With quit and configuration pending
      // (3) and the quit screen open, bit is 1, so configuration waits too.
      for (uint32_t candidate : {kQuit, kReturnToTitle, kConfiguration, kWindowSettings}) {
        if (pending & candidate) {
          bit = candidate;
          break;
        }
      }
      view->HidePopUpMenu();
      if (!(open & bit)) {
        if (!screens) {
          Clear(bit);  // nothing can serve it
          continue;
        }
        switch (bit) {
          case kQuit:
            screens->ConfirmQuit();
            break;
          case kReturnToTitle:
            screens->ConfirmReturnToTitle(0, 1);
            break;
          case kConfiguration: {
            const int32_t page = UserSettings().GetTopPage();
            if (page == 0 || page == 1) {
              screens->RunSystemMenu(page);
            } else {
              // Without a usable top page the request is dropped; left pending, it would be found
              // again on the next turn and the loop would not end.
              Clear(kConfiguration);
            }
            break;
          }
          default:
            screens->ShowWindowSettings();
            break;
        }
        continue;
      }
    }
    if (view->GetStatus() & CTalvirView::kShowPopUp) {
      if (open & kWindowSettings) return;
      if (!TestSystemFlags(kSystemFlagPopUpAllowed)) return;
      // Cleared before the menu opens, so the next turn does not find the same order again.
      view->ClearStatusBits(CTalvirView::kShowPopUp);
      if (CPopUpMenu* strip = view->GetPopUpMenu(); strip && !strip->IsVisible()) strip->Popup(*view);
      continue;
    }
    if (view->GetStatus() & CTalvirView::kHidePopUp) {
      view->HidePopUpMenu();
      continue;
    }
    return;
  }
}
