#include "screens/register_screens.h"

#include <memory>

#include "screens/dialog.h"
#include "screens/save_screen.h"
#include "script/screen_registry.h"

void RegisterSystemScreens() {
  RegisterScreen<ScreenId::kConfirmDialog>(
      [] { return std::unique_ptr<IConfirmDialog>(std::make_unique<CDialog>(MakeScreenContext())); });
  RegisterScreen<ScreenId::kSave>([] { return std::make_unique<CSaveScreen>(); });
}
