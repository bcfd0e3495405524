#include "screens/register_screens.h"

#include "screens/save_screen.h"
#include "script/screen_registry.h"

void RegisterSystemScreens() {
  RegisterScreen<ScreenId::kSave>([] { return std::make_unique<CSaveScreen>(); });
}
