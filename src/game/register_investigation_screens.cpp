/*
 * Hands the screen registry a maker for each of five selection screens, and the game parts a maker
 * for the letter. Nothing is built here: each maker keeps its own copy of the context maker and
 * calls it when it is run, so a screen starts from a context made at that moment.
 */
#include "game/register_investigation_screens.h"

#include <memory>
#include <new>

#include "game/investigation_act_select.h"
#include "game/investigation_area_select.h"
#include "game/investigation_ex_select.h"
#include "game/investigation_item_select.h"
#include "game/investigation_map_select.h"
#include "game/letter.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"

void RegisterInvestigationScreens(const ScreenContextMaker& makeContext) {
  RegisterScreen<ScreenId::kActSelect>(
      [makeContext] { return std::unique_ptr<IActSelect>(std::make_unique<CActSelect>(makeContext())); });
  RegisterScreen<ScreenId::kAreaSelect>(
      [makeContext] { return std::unique_ptr<IAreaSelect>(std::make_unique<CAreaSelect>(makeContext())); });
  RegisterScreen<ScreenId::kExSelect>(
      [makeContext] { return std::unique_ptr<IExSelect>(std::make_unique<CExSelect>(makeContext())); });
  RegisterScreen<ScreenId::kItemSelect>(
      [makeContext] { return std::unique_ptr<IItemSelect>(std::make_unique<CItemSelect>(makeContext())); });
  RegisterScreen<ScreenId::kMapSelect>(
      [makeContext] { return std::unique_ptr<IMapSelect>(std::make_unique<CMapSelect>(makeContext())); });
}

// The letter lives with the game parts, which make it as the game starts.
void AddLetterPart(GamePartMakers& makers, const ScreenContextMaker& makeContext) {
  // Without memory this maker gives a null letter, where make_unique, used for the screens above,
  // would throw.
  makers.letter = [makeContext]() -> std::unique_ptr<ILetter> {
    return std::unique_ptr<ILetter>(new (std::nothrow) CLetter(makeContext()));
  };
}
