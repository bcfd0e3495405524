/*
 * Window messages and menu commands become status bits, redraws, display changes, configuration
 * switches or request bits in the event manager. The view owns the display switcher, the menu
 * strip and the menu handler; Create makes the window first, because the switcher and the strip
 * are built on it. In full screen GetMenu gives the strip's menu instead of the window's, and the
 * strip posts its commands to the main window, so both menus lead to the same commands. Handlers
 * that need the view ask FindView, which may give null, and have an answer for that case.
 */
#include "frame/view.h"

#include <algorithm>
#include <new>

#include "frame/app_services.h"
#include "frame/event_manager.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/render_lock.h"
#include "frame/resources.h"
#include "frame/screen_mapping.h"
#include "frame/screen_sizes.h"
#include "frame/settings.h"
#include "frame/system_dialogs.h"
#include "frame/text_util.h"
#include "frame/user_config.h"
#include "frame/win_app.h"
#include "platform/display_info.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "platform/text_codec.h"

namespace {

CTalvirView* g_view = nullptr;

void SetKeyboardEnabled(bool enabled) {
  IKeyboard* keyboard = GetInput()->GetKeyboard();
  if (!keyboard) return;
  if (enabled) {
    keyboard->Enable();
  } else {
    keyboard->Disable();
  }
}

// Writes the opposite of current as 0 or 1: true gives (1 - 1) & 1 = 0, false gives (0 - 1) & 1 =
// 1. The old value comes from the caller; it is not read back from key.
void Toggle(const char* key, bool current) { SetConfigInt(key, ((current ? 1 : 0) - 1) & 1); }

// Only sets the bits and returns, so a command never waits for the screen it asks for. Without an
// event manager the request is dropped.
void Request(uint32_t bits) {
  if (CEventManager* events = GetEventManager()) events->Set(bits);
}

// Bits of the screens now open. With no screen service the answer is 0, so menu items that depend
// on it are not greyed on that account.
uint32_t OpenScreens() {
  IRequestScreens* screens = GetRequestScreens();
  return screens ? screens->GetOpenScreens() : 0;
}

void SetGrey(MenuHandle menu, uint32_t id, bool grey) {
  platform::EnableMenuItem(menu, id, grey ? MF_GRAYED : MF_ENABLED);
}
void SetCheck(MenuHandle menu, uint32_t id, bool check) {
  platform::CheckMenuItem(menu, id, check ? MF_CHECKED : MF_UNCHECKED);
}

void OpenManual() {
  CWinApp* app = GetApp();
  if (!app) return;
  std::string folder = app->GetExecutableFolder();
  std::string page;
  LoadResString(page, 109);
  const std::string file = AddBackslash(folder) + "manual\\" + page;
  // Two forms of the same path: shown goes into the messages to the player, host is what the file
  // check and the opener use. A path with no host form counts as a missing file.
  const std::string shown = platform::DisplayPath(file);
  const auto host = platform::HostPath(file);
  // Without the file, any opener would fail or show an error of its own: the player is told that
  // the manual itself is missing.
  if (!host || !platform::FileExists(*host)) {
    ShowAppError(platform::Sjis("マニュアルを開くことができませんでした。\nマニュアルのファイルがありません：\n") + shown,
                 platform::kMbIconExclamation);
    return;
  }
  if (!platform::OpenWithDesktop(*host)) {
    ShowAppError(platform::Sjis("マニュアルを開くことができませんでした。\nこのコンピューターには、マニュアル（") +
                     shown + platform::Sjis("）を開くプログラムが見つかりません。"),
                 platform::kMbIconExclamation);
  }
}

}  // namespace

// --- The menu strip of full screen -------------------------------------------------------------

CPopUpMenu::~CPopUpMenu() {
  // The window goes before the menu it was created with, so it never refers to a destroyed menu.
  Destroy();
  if (menu_) platform::DestroyHostMenu(menu_);
}

void CPopUpMenu::Create(CWindow& mainWindow) {
  const Rect client = mainWindow.GetClientRect();
  const Point origin = mainWindow.ClientToScreen(Point{0, 0});
  // The strip gets a menu of its own from the same resource as the view's. The two handles are
  // separate, and each owner destroys its own.
  menu_ = platform::CreateHostMenu(MainMenuResource());
  WindowCreateInfo info;
  info.menu = menu_;
  info.parent = mainWindow.GetHandle();
  info.height = platform::GetMenuBarHeight();
  info.width = client.Width();
  info.y = origin.y;
  info.x = origin.x;
  info.style = WS_POPUP;
  info.className = "PopUpMenuWindow_CLASS";
  CWindow::Create(info);
}

// Places the strip along the top of the picture, not of the whole client area, and brings it to
// the front. The position is worked out on each showing, because the mapping and the window may
// have changed; a strip already visible is left where it is.
void CPopUpMenu::Popup(CWindow& mainWindow) {
  if (IsVisible()) return;
  const Point origin = mainWindow.ClientToScreen(Point{0, 0});
  const ScreenMapping mapping = GetScreenMapping();
  const Rect client = mainWindow.GetClientRect();
  // The picture's area: the logical screen placed by the mapping.
  const ScreenSize logical = GetOriginalScreenSize();
  const int32_t pictureLeft = static_cast<int32_t>(mapping.offsetX);
  const int32_t pictureTop = static_cast<int32_t>(mapping.offsetY);
  // scaleX is logical units per client pixel, hence the division: a logical width of 800 at a
  // scale of 0.5 covers 1600 pixels.
  const int32_t pictureWidth = static_cast<int32_t>(static_cast<float>(logical.width) / mapping.scaleX);
  // A negative offset is raised to 0 and the width is capped at the client's, so a picture larger
  // than the window does not push the strip's left or top edge outside it.
  SetPos(origin.x + std::max(0, pictureLeft), origin.y + std::max(0, pictureTop),
         std::min(client.Width(), pictureWidth), platform::GetMenuBarHeight());
  Show(SW_SHOW);
  SetForeground();
}

uint32_t CPopUpMenu::OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  (void)window;
  switch (message) {
    case WM_COMMAND:
      // Posted, not sent: the strip's own message is finished before the main window acts, which
      // matters because a command may hide this very strip.
      platform::PostAppMessage(GetParent(), WM_COMMAND, wParam, lParam);
      return 1;
    case WM_SYSCOMMAND:
      // Windows uses the low four bits of a system command itself, so they are masked off before
      // comparing. The plain SC_CLOSE is posted on, the exact value the view's handler compares
      // with.
      if ((wParam & 0xFFF0) == SC_CLOSE) {
        platform::PostAppMessage(GetParent(), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 1;
      }
      return 0;
    default:
      return 0;
  }
}

// --- Menu states and commands ------------------------------------------------------------------

const MenuStateRow* CTalvirMenuEvent::GetUpdateTable() {
  using Event = CMenuEvent;
  // Pairs each command with the handler that sets its grey or check state; the row with id 0 ends
  // the table. The casts turn members of CTalvirMenuEvent into members of its base, so the
  // pointers may only be called on a CTalvirMenuEvent object.
  static const MenuStateRow table[] = {
      {ID_RETURN_TO_TITLE, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateReturnToTitle)},
      {ID_QUIT, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateQuit)},
      {ID_MINIMIZE, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateDisplayState)},
      {ID_MAXIMIZE, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateDisplayState)},
      {ID_RESTORE, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateDisplayState)},
      {ID_READ_SKIP, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateConfigSwitch)},
      {ID_AUTO_READ, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateConfigSwitch)},
      {ID_CONFIGURATION, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateConfiguration)},
      {ID_WINDOW_SETTINGS, static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateWindowSettings)},
      {ID_TOGGLE_WINDOW_MOVE,
       static_cast<void (Event::*)(uint32_t, MenuHandle)>(&CTalvirMenuEvent::UpdateConfigSwitch)},
      {0, nullptr},
  };
  return table;
}

void CTalvirMenuEvent::UpdateReturnToTitle(uint32_t id, MenuHandle menu) {
  SetGrey(menu, id, !TestSystemFlags(kSystemFlagReturnToTitle));
}

void CTalvirMenuEvent::UpdateQuit(uint32_t id, MenuHandle menu) {
  CTalvirView* view = FindView();
  // Quit is greyed while the window settings are open or while the window's own close command is
  // in a state other than 0, so both ways of closing agree.
  const bool grey = (OpenScreens() & CEventManager::kWindowSettings) ||
                    (view && platform::GetSystemCloseState(view->GetHandle()) != 0);
  SetGrey(menu, id, grey);
}

void CTalvirMenuEvent::UpdateDisplayState(uint32_t id, MenuHandle menu) {
  CTalvirView* view = FindView();
  // Before the view or its display exists the state counts as kWindow, which puts the check at the
  // restore item.
  const uint32_t state = view && view->GetDisplay() ? view->GetDisplay()->GetState() : CDisplay::kWindow;
  const uint32_t checkedIn = id == ID_MINIMIZE   ? CDisplay::kMinimized
                             : id == ID_MAXIMIZE ? CDisplay::kFullScreen
                                                 : CDisplay::kWindow;
  SetCheck(menu, id, state == checkedIn);
}

void CTalvirMenuEvent::UpdateConfigSwitch(uint32_t id, MenuHandle menu) {
  switch (id) {
    case ID_READ_SKIP:
      SetCheck(menu, id, UserSettings().IsOneMes());
      break;
    case ID_AUTO_READ:
      SetCheck(menu, id, UserSettings().IsAutoRead());
      break;
    default:
      // Of the ids the table sends here, only ID_TOGGLE_WINDOW_MOVE reaches this case. It is
      // checked while the message window is not fixed.
      SetCheck(menu, id, !UserSettings().IsMesWndFixed());
      break;
  }
}

void CTalvirMenuEvent::UpdateConfiguration(uint32_t id, MenuHandle menu) {
  SetGrey(menu, id, !TestSystemFlags(kSystemFlagNoSystemMenu));
}

void CTalvirMenuEvent::UpdateWindowSettings(uint32_t id, MenuHandle menu) {
  SetGrey(menu, id, (OpenScreens() & CEventManager::kWindowSettings) != 0);
}

void CTalvirMenuEvent::OnCommand(WindowHandle window, uint32_t id, intptr_t control, uint32_t code) {
  (void)window, (void)control, (void)code;
  CTalvirView* view = FindView();
  if (!view) return;
  CDisplay* display = view->GetDisplay();
  switch (id) {
    case ID_QUIT:
      // The close box and the strip also lead to ID_QUIT without a click on the menu item, so the
      // grey state is tested here too. view->GetMenu picks whichever menu is in use, the strip's
      // in full screen.
      if (platform::GetMenuItemState(view->GetMenu(), ID_QUIT) == MF_GRAYED) return;
      Request(CEventManager::kQuit);
      break;
    case ID_RETURN_TO_TITLE:
      Request(CEventManager::kReturnToTitle);
      break;
    case ID_MINIMIZE:
    case ID_MAXIMIZE:
    case ID_RESTORE:
      if (display) display->RunCommand(id);
      break;
    case ID_TOGGLE_SCREEN:
      if (display) display->RunCommand(id);
      SetKeyboardEnabled(true);
      break;
    case ID_WINDOW_SETTINGS:
      view->HidePopUpMenu();
      Request(CEventManager::kWindowSettings);
      break;
    case ID_READ_SKIP:
      Toggle("/Config/OneMes", UserSettings().IsOneMes());
      break;
    case ID_AUTO_READ:
      Toggle("/Config/AutoRead", UserSettings().IsAutoRead());
      break;
    case ID_CONFIGURATION:
      view->HidePopUpMenu();
      Request(CEventManager::kConfiguration);
      break;
    case ID_MANUAL:
      OpenManual();
      break;
    case ID_VERSION:
      RunVersionDialog();
      break;
    case ID_TOGGLE_WINDOW_MOVE:
      Toggle("/Config/MesWnd/IsMove", UserSettings().IsMesWndFixed());
      break;
    default:
      break;
  }
}

// --- The view ----------------------------------------------------------------------------------

CTalvirView::~CTalvirView() {
  // The hook list was given a plain pointer, so the handler is taken out of it before menuEvent_
  // is freed. The strip and the display go next, while the window they were built on still exists,
  // and the menu goes after its window.
  if (menuEvent_) hooks_.Remove(menuEvent_.get());
  popUpMenu_.reset();
  display_.reset();
  Destroy();
  if (menu_) platform::DestroyHostMenu(menu_);
  hooks_.Clear();
}

int CTalvirView::RegisterClass(const WindowCreateInfo& info) { return CWindow::RegisterClass(info); }

void CTalvirView::Create() {
  const ScreenSize size = GetWindowScreenSize();
  status_ = 0;
  menu_ = platform::CreateHostMenu(MainMenuResource());
  WindowCreateInfo info;
  info.menu = menu_;
  info.height = size.height;
  info.width = size.width;
  info.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  info.name = GetAppTitle();
  info.className = "TALVIR";
  // The window must exist from here on: the strip asks it for its handle, client area and screen
  // position.
  CWindow::Create(info);

  // The nothrow form gives null instead of throwing bad_alloc, so each failure can be reported as
  // a CExecException with its own text. Parts already made stay in their members and are released
  // by the destructor.
  display_.reset(new (std::nothrow) CDisplay(*this));
  if (!display_) throw CExecException(platform::Sjis("ディスプレイオブジェクトの作成に失敗しました"));
  display_->Start();
  popUpMenu_.reset(new (std::nothrow) CPopUpMenu());
  if (!popUpMenu_) throw CExecException(platform::Sjis("ポップアップメニューの作成に失敗しました"));
  popUpMenu_->Create(*this);
  menuEvent_.reset(new (std::nothrow) CTalvirMenuEvent());
  if (!menuEvent_) throw CExecException(platform::Sjis("メニューイベントの作成に失敗しました"));
  hooks_.Add(menuEvent_.get());

  // size is the client area wanted; this adds the frame, caption and menu bar around it, and the
  // window is then resized to the result.
  const Rect adjusted = platform::AdjustWindowRect(Rect{0, 0, size.width, size.height}, info.style, true);
  const Rect screen = platform::GetDesktopRect();
  const int32_t x = (screen.Width() - adjusted.Width()) / 2;
  // A window taller than the screen starts at its top, so the caption and menu stay in reach:
  // height 770 on a screen of 720 gives 0, on 1080 it gives 155. The horizontal position has no
  // such limit and may be negative.
  const int32_t y = screen.Height() > adjusted.Height() ? (screen.Height() - adjusted.Height()) / 2 : 0;
  SetPos(screen.left + x, screen.top + y, adjusted.Width(), adjusted.Height());
}

// Callers that read or set item states must ask here each time and not keep the handle, since it
// changes with the display state.
MenuHandle CTalvirView::GetMenu() {
  if (display_ && display_->GetState() == CDisplay::kFullScreen && popUpMenu_) return popUpMenu_->GetMenu();
  return CWindow::GetMenu();
}

void CTalvirView::HidePopUpMenu() {
  // A hide request still waiting is cleared even when the strip is not visible, as there is
  // nothing left to do for it. The redraw runs only when a strip was really hidden, to repaint
  // what it covered.
  status_ &= ~kHidePopUp;
  if (popUpMenu_ && popUpMenu_->GetHandle() && popUpMenu_->IsVisible()) {
    popUpMenu_->Show(SW_HIDE);
    CallRedrawHandler();
  }
}

uint32_t CTalvirView::OnMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case WM_CREATE:
      // accelerators_ is null until this message; GetAccelerators dereferences it, so it must not
      // be called earlier.
      accelerators_ = &MainAccelerators();
      return 0;
    case WM_DESTROY:
      platform::ShowHostWindow(window, SW_HIDE);
      platform::SetWindowStyle(window, WS_POPUP);
      status_ |= kQuit;
      return 0;
    case WM_ACTIVATE: {
      // The low word tells how the window was activated; the high word carries the minimized state
      // and must not take part in the comparison.
      const uint32_t state = LoWord(wParam);
      if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        status_ |= kActive;
        if (state == WA_CLICKACTIVE) platform::SetMouseCapture(window);
        SetKeyboardEnabled(true);
        CallRedrawHandler();
      } else {
        status_ &= ~kActive;
        SetKeyboardEnabled(false);
      }
      return 0;
    }
    case WM_PAINT:
      // Until the picture is drawn by the graphics layer, the host shows the empty client area.
      if (!CallRedrawHandler()) platform::PresentWindow(window);
      return 1;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      // By default Windows opens the system menu on a press at the title bar's icon and closes the
      // window on a double click there. That spot alone gives 1.
      return wParam == HTSYSMENU ? 1 : 0;
    case WM_SYSCOMMAND:
      if (wParam == SC_CLOSE) {
        // Closing becomes an ordinary quit command, so it passes the same grey test and ends as a
        // request, not as an immediate destruction of the window.
        platform::SendAppMessage(window, WM_COMMAND, ID_QUIT, 0);
        return 1;
      }
      return 0;
    default:
      (void)lParam;
      return 0;
  }
}

CTalvirView* GetView() {
  if (!g_view) {
    // Only the object is made here; it has no window until Create is called on it.
    g_view = new (std::nothrow) CTalvirView();
    if (!g_view) throw CExecException(platform::Sjis("View Class の作成に失敗しました"));
  }
  return g_view;
}

CTalvirView* FindView() { return g_view; }

void DeleteView() {
  CTalvirView* view = g_view;
  // Cleared before the delete, so that code running during the destruction gets null from FindView
  // and not a half-destroyed view. With no view the delete does nothing.
  g_view = nullptr;
  delete view;
}
