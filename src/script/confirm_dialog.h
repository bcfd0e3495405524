// The yes/no confirmation the game parts ask before quitting and before returning to the title,
// until the game's own dialog screen exists: the desktop's question box with the kind's question.
// A kind the player switched off ("/Config/Dialog/%02u/Enable" 0) is confirmed without asking.
#pragma once
#include <cstdint>

#include "script/game_parts.h"

class CQuestionDialog final : public IConfirmDialog {
 public:
  int32_t Create(int32_t kind, int32_t depth) override;
  // Integer 0 when the player answers yes, 1 otherwise.
  CScriptValue DoModal() override;

 private:
  int32_t kind_ = -1;
};
