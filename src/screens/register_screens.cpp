#include "screens/register_screens.h"

#include <memory>

#include "screens/backlog_screen.h"
#include "screens/config_screen.h"
#include "screens/dialog.h"
#include "screens/document_slots.h"
#include "screens/save_load_screen.h"
#include "screens/save_screen.h"
#include "screens/sound_config.h"
#include "screens/staff_roll.h"
#include "screens/title_screen.h"
#include "screens/tutorial.h"
#include "script/document.h"
#include "script/screen_registry.h"

void RegisterSystemScreens() {
  RegisterScreen<ScreenId::kConfirmDialog>(
      [] { return std::unique_ptr<IConfirmDialog>(std::make_unique<CDialog>(MakeScreenContext())); });
  static CDocumentSaveSlots documentSlots(&GetTalvirDoc, &UserSettings);
  SetScreenSaveSlots(&documentSlots);
  RegisterScreen<ScreenId::kSave>([] { return std::make_unique<CSaveScreen>(MakeScreenContext()); });
  RegisterScreen<ScreenId::kLoad>([] { return std::make_unique<CLoadDialog>(MakeScreenContext()); });
  RegisterScreen<ScreenId::kSoundConfiguration>([] { return std::make_unique<CSoundConfig>(MakeScreenContext()); });
  RegisterScreen<ScreenId::kBacklog>([] { return std::make_unique<CBacklogScreen>(MakeScreenContext()); });
  RegisterScreen<ScreenId::kConfiguration>(
      [] { return std::unique_ptr<IScreen>(std::make_unique<CConfig>(MakeScreenContext())); });
  RegisterScreen<ScreenId::kStaffRoll>(
      [] { return std::unique_ptr<IStaffRoll>(std::make_unique<CStaff>(MakeScreenContext())); });
  RegisterScreen<ScreenId::kTutorial>(
      [] { return std::unique_ptr<ITutorial>(std::make_unique<CTutorial>(MakeScreenContext())); });
  RegisterScreen<ScreenId::kTitle>([] { return std::make_unique<CTitle>(MakeScreenContext()); });
}
