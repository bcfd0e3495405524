// The screens of the game by id. The subsystem that builds a screen registers its maker once,
// from its registration function, which the program's entry calls; the game parts and the
// commands make screens through MakeScreen. The program does not start while an id has no maker
// (ScreensWithoutMaker), so a null screen only ever means one its maker could not make.
//
// Each id has the interface its users call (ScreenInterface); RegisterScreen takes a maker of
// that interface, so what MakeScreen returns is always of it.
#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "script/called_screens.h"
#include "script/game_parts.h"
#include "script/screen.h"
#include "script/screen_id.h"
#include "script/title_screen.h"

// Every extras screen is an IExtrasScreen; the other ids name their own interface below.
template <ScreenId id>
struct ScreenInterface {
  using type = std::conditional_t<IsExtrasScreen(id), IExtrasScreen, IScreen>;
};
template <>
struct ScreenInterface<ScreenId::kMessageWindow> {
  using type = IMesWnd;
};
template <>
struct ScreenInterface<ScreenId::kChoiceMenu> {
  using type = IChoiceMenu;
};
template <>
struct ScreenInterface<ScreenId::kBacklog> {
  using type = IBackLog;
};
template <>
struct ScreenInterface<ScreenId::kSave> {
  using type = ISaveScreen;
};
template <>
struct ScreenInterface<ScreenId::kTitle> {
  using type = ITitleScreen;
};
template <>
struct ScreenInterface<ScreenId::kConfirmDialog> {
  using type = IConfirmDialog;
};
template <>
struct ScreenInterface<ScreenId::kConfirmDialogEx> {
  using type = IConfirmDialog;
};

template <>
struct ScreenInterface<ScreenId::kStaffRoll> {
  using type = IStaffRoll;
};
template <>
struct ScreenInterface<ScreenId::kTutorial> {
  using type = ITutorial;
};

template <>
struct ScreenInterface<ScreenId::kActSelect> {
  using type = IActSelect;
};
template <>
struct ScreenInterface<ScreenId::kAreaSelect> {
  using type = IAreaSelect;
};
template <>
struct ScreenInterface<ScreenId::kExSelect> {
  using type = IExSelect;
};
template <>
struct ScreenInterface<ScreenId::kItemSelect> {
  using type = IItemSelect;
};
template <>
struct ScreenInterface<ScreenId::kMapSelect> {
  using type = IMapSelect;
};

template <ScreenId id>
using ScreenOf = typename ScreenInterface<id>::type;
template <ScreenId id>
using ScreenMaker = std::function<std::unique_ptr<ScreenOf<id>>()>;
using AnyScreenMaker = std::function<std::unique_ptr<IScreen>()>;

// The untyped core of the registry; an empty maker takes the id's maker away.
void RegisterScreenMaker(ScreenId id, AnyScreenMaker maker);
// The registered maker's screen; null when it could not be made or the id has no maker.
std::unique_ptr<IScreen> MakeRegisteredScreen(ScreenId id);
// Whether a subsystem registered a maker for the id.
bool IsScreenRegistered(ScreenId id);
// The ids no subsystem registered a maker for, in order.
std::vector<ScreenId> ScreensWithoutMaker();
// Every id without its maker.
void ClearScreenRegistry();

template <ScreenId id>
void RegisterScreen(ScreenMaker<id> maker) {
  if (!maker) {
    RegisterScreenMaker(id, nullptr);
    return;
  }
  RegisterScreenMaker(id, [maker = std::move(maker)]() -> std::unique_ptr<IScreen> { return maker(); });
}

// The registered maker's screen as the interface, null when it is not one. IScreen is a virtual
// base of the screen interfaces: only a dynamic cast goes down from it.
template <class Interface>
std::unique_ptr<Interface> MakeScreenAs(ScreenId id) {
  std::unique_ptr<IScreen> screen = MakeRegisteredScreen(id);
  if constexpr (std::is_same_v<Interface, IScreen>) {
    return screen;
  } else {
    auto* typed = dynamic_cast<Interface*>(screen.get());
    if (typed) (void)screen.release();
    return std::unique_ptr<Interface>(typed);
  }
}

template <ScreenId id>
std::unique_ptr<ScreenOf<id>> MakeScreen() {
  return MakeScreenAs<ScreenOf<id>>(id);
}
