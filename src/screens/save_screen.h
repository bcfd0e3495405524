// The save screen as the game parts keep it: the save operations that the button bar, the game
// commands and the title call (CSaveSlots on the running document, the thumbnail from its
// capture layer), and the save screen's pages themselves (CSaveDialog), made on their first run.
#pragma once
#include <memory>

#include "script/game_parts.h"

class CSaveDialog;
class CSaveSlots;

class CSaveScreen final : public ISaveScreen {
 public:
  CSaveScreen();
  ~CSaveScreen() override;
  CScriptValue DoModal() override;
  void AutoSave() override;
  void QuickSave(int32_t reload) override;
  void QuickLoad() override;
  void Continue() override;

 private:
  std::unique_ptr<CSaveDialog> pages_;
};

// The save slots of the running document; none while there is no document.
std::unique_ptr<CSaveSlots> MakeDocumentSaveSlots();
