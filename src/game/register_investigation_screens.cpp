#include "game/register_investigation_screens.h"

#include <memory>

#include "game/investigation_act_select.h"
#include "game/investigation_area_select.h"
#include "game/investigation_ex_select.h"
#include "script/screen_registry.h"

void RegisterInvestigationScreens(const ScreenContextMaker& makeContext) {
  RegisterScreen<ScreenId::kActSelect>(
      [makeContext] { return std::unique_ptr<IActSelect>(std::make_unique<CActSelect>(makeContext())); });
  RegisterScreen<ScreenId::kAreaSelect>(
      [makeContext] { return std::unique_ptr<IAreaSelect>(std::make_unique<CAreaSelect>(makeContext())); });
  RegisterScreen<ScreenId::kExSelect>(
      [makeContext] { return std::unique_ptr<IExSelect>(std::make_unique<CExSelect>(makeContext())); });
}
