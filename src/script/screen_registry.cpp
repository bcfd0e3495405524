#include "script/screen_registry.h"

#include <array>
#include <utility>

#include "script/unbuilt_screens.h"

namespace {

constexpr size_t kScreenIds = static_cast<size_t>(ScreenId::kLastScreen) + 1;

std::array<AnyScreenMaker, kScreenIds>& Makers() {
  static std::array<AnyScreenMaker, kScreenIds> makers;
  return makers;
}

std::unique_ptr<IScreen> MakeStandIn(ScreenId id) {
  switch (id) {
    case ScreenId::kMessageWindow:
      return MakeUnbuiltMessageWindow();
    case ScreenId::kBacklog:
      return MakeUnbuiltBacklog();
    case ScreenId::kConfiguration:
      return MakeUnbuiltScreen("環境設定画面");
    case ScreenId::kSoundConfiguration:
      return MakeUnbuiltScreen("音響環境設定画面");
    case ScreenId::kNotebook:
      return MakeUnbuiltScreen("捜査手帳");
    case ScreenId::kSave:
      return MakeUnbuiltSaveScreen();
    case ScreenId::kLoad:
      return MakeUnbuiltScreen("ロード画面");
    // The staff roll and the tutorial have no stand-in: the program always registers them, and
    // their users treat a missing one as one that cannot be shown.
    case ScreenId::kStaffRoll:
    case ScreenId::kTutorial:
    // Nothing stands in for the confirmation: its users treat a missing box as failed. Nor for
    // the choice menu: a game without one has none (the game parts leave it out). Nor for the
    // title: its command says the screen is not there.
    case ScreenId::kTitle:
    case ScreenId::kConfirmDialog:
    case ScreenId::kConfirmDialogEx:
    // The investigation commands say their screen is not there.
    case ScreenId::kActSelect:
    case ScreenId::kAreaSelect:
    case ScreenId::kExSelect:
    case ScreenId::kItemSelect:
    case ScreenId::kMapSelect:
    // The extras command says an extras screen is not there.
    case ScreenId::kCGGallery:
    case ScreenId::kSceneReplay:
    case ScreenId::kMusicRoom:
    case ScreenId::kHeroineViewer:
    case ScreenId::kChoiceMenu:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

void RegisterScreenMaker(ScreenId id, AnyScreenMaker maker) { Makers()[static_cast<size_t>(id)] = std::move(maker); }

std::unique_ptr<IScreen> MakeRegisteredScreen(ScreenId id) {
  const AnyScreenMaker& maker = Makers()[static_cast<size_t>(id)];
  return maker ? maker() : MakeStandIn(id);
}

bool IsScreenRegistered(ScreenId id) { return static_cast<bool>(Makers()[static_cast<size_t>(id)]); }

std::vector<ScreenId> ScreensWithoutMaker() {
  std::vector<ScreenId> missing;
  for (size_t id = 0; id < kScreenIds; ++id) {
    if (!Makers()[id]) missing.push_back(static_cast<ScreenId>(id));
  }
  return missing;
}

void ClearScreenRegistry() {
  for (AnyScreenMaker& maker : Makers()) maker = nullptr;
}
