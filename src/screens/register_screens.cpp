/*
 * Fills the screen registry with a maker for each screen id, and connects the save slots and the
 * save folder repair to the code that uses them. RegisterGameScreens hands one context maker to
 * three registration functions, and RegisterSystemScreens wraps it in lambdas that build a screen
 * only when they are called. No screen is constructed during registration, so each screen gets a
 * context made at the moment the screen itself is made.
 */
#include "screens/register_screens.h"

#include <memory>

#include "frame/interrupted_writes.h"
#include "game/register_investigation_screens.h"
#include "meswnd/mes_wnd.h"
#include "save/system_file_repair.h"
#include "screens/extras/cg_mode.h"
#include "screens/extras/music_mode.h"
#include "screens/extras/scene_mode.h"
#include "screens/extras/veyl_viewer.h"
#include "screens/system/backlog_screen.h"
#include "screens/system/config_screen.h"
#include "screens/system/dialog.h"
#include "screens/system/document_slots.h"
#include "screens/system/notebook.h"
#include "screens/system/save_load_screen.h"
#include "screens/system/save_screen.h"
#include "screens/system/sound_config.h"
#include "screens/system/staff_roll.h"
#include "screens/system/tutorial.h"
#include "screens/title/title_screen.h"
#include "script/screen_registry.h"

void RegisterSystemScreens(const ScreenContextMaker& makeContext) {
  // Each lambda keeps its own copy of makeContext, since the parameter is only a reference and the
  // makers run later. Where a lambda builds a unique_ptr of an interface, that sets its return
  // type; this is how CDialog and CDialogEx both come out as IConfirmDialog.
  RegisterScreen<ScreenId::kConfirmDialog>(
      [makeContext] { return std::unique_ptr<IConfirmDialog>(std::make_unique<CDialog>(makeContext())); });
  RegisterScreen<ScreenId::kConfirmDialogEx>(
      [makeContext] { return std::unique_ptr<IConfirmDialog>(std::make_unique<CDialogEx>(makeContext())); });
  // Every context's save slots from now on: those of the document that runs when one is asked for.
  static CDocumentSaveSlots documentSlots;
  // The slots object is static because SetScreenSaveSlots is handed its bare address, which must
  // stay valid after this function returns. A second call would reuse the same object and replace
  // its context maker.
  documentSlots.SetContextMaker(makeContext);
  SetScreenSaveSlots(&documentSlots);
  // The start checks flag file 0 once the save folder's commits are settled.
  SetSaveFolderRepair(RepairSystemFile);
  RegisterScreen<ScreenId::kSave>([makeContext] { return std::make_unique<CSaveScreen>(makeContext()); });
  RegisterScreen<ScreenId::kLoad>([makeContext] { return std::make_unique<CLoadDialog>(makeContext()); });
  RegisterScreen<ScreenId::kSoundConfiguration>(
      [makeContext] { return std::make_unique<CSoundConfig>(makeContext()); });
  RegisterScreen<ScreenId::kNotebook>([makeContext] { return std::make_unique<CNoteBook>(makeContext()); });
  RegisterScreen<ScreenId::kBacklog>([makeContext] { return std::make_unique<CBacklogScreen>(makeContext()); });
  RegisterScreen<ScreenId::kConfiguration>(
      [makeContext] { return std::unique_ptr<IScreen>(std::make_unique<CConfig>(makeContext())); });
  RegisterScreen<ScreenId::kStaffRoll>(
      [makeContext] { return std::unique_ptr<IStaffRoll>(std::make_unique<CStaff>(makeContext())); });
  RegisterScreen<ScreenId::kTutorial>(
      [makeContext] { return std::unique_ptr<ITutorial>(std::make_unique<CTutorial>(makeContext())); });
  RegisterScreen<ScreenId::kTitle>([makeContext] { return std::make_unique<CTitle>(makeContext()); });
  RegisterScreen<ScreenId::kCGGallery>(
      [makeContext] { return std::unique_ptr<IExtrasScreen>(std::make_unique<CCGMode>(makeContext())); });
  RegisterScreen<ScreenId::kHeroineViewer>(
      [makeContext] { return std::unique_ptr<IExtrasScreen>(std::make_unique<CVeylViewer>(makeContext())); });
  RegisterScreen<ScreenId::kMusicRoom>(
      [makeContext] { return std::unique_ptr<IExtrasScreen>(std::make_unique<CMusicMode>(makeContext())); });
  RegisterScreen<ScreenId::kSceneReplay>(
      [makeContext] { return std::unique_ptr<IExtrasScreen>(std::make_unique<CHScMode>(makeContext())); });
}

void RegisterGameScreens(ScreenContext (*makeContext)()) {
  RegisterMessageWindowScreens(makeContext);
  RegisterSystemScreens(makeContext);
  RegisterInvestigationScreens(makeContext);
}
