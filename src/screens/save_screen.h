// The save screen as the game parts keep it, for now without its pages: the save operations that
// the button bar, the game commands and the title call run for real (CSaveSlots on the running
// document, the thumbnail from its capture layer), while opening the screen itself (DoModal)
// still says through the script-error path that the save screen is not built yet and closes the
// system menu.
#pragma once
#include <memory>

#include "script/game_parts.h"

class CSaveSlots;

class CSaveScreen final : public ISaveScreen {
 public:
  CScriptValue DoModal() override;
  void AutoSave() override;
  void QuickSave(int32_t reload) override;
  void QuickLoad() override;
  void Continue() override;
};

// The save slots of the running document; none while there is no document.
std::unique_ptr<CSaveSlots> MakeDocumentSaveSlots();
