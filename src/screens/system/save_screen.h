// The save screen as the game parts keep it: the save operations that the button bar, the game
// commands and the title call (the slots of the context's document), and the save screen's pages
// themselves (CSaveDialog), made on their first run.
#pragma once
#include <memory>

#include "script/game_parts.h"
#include "ui/screen_context.h"

class CSaveDialog;
class CSaveSlots;

class CSaveScreen final : public ISaveScreen {
 public:
  explicit CSaveScreen(const ScreenContext& context);
  ~CSaveScreen() override;
  CScriptValue DoModal() override;
  bool PrepareStep() override;
  void AutoSave() override;
  void QuickSave(int32_t reload) override;
  void QuickLoad() override;
  void Continue() override;

 private:
  std::unique_ptr<CSaveSlots> Slots() const;

  ScreenContext context_;
  std::unique_ptr<CSaveDialog> pages_;
};
