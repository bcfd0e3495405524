// Screens that a command or another screen makes for one call, runs once and destroys: the staff
// roll and the tutorial overlay. Their makers live above the script engine; the commands and
// screens that run them reach them through the screen registry.
#pragma once
#include <cstdint>

#include "script/screen.h"

// The staff roll: CreateParts with the kind (0 the black roll, 1 the white one), then DoModal.
// The result is 0 after the whole roll, 1 when the player cancelled it (possible only while the
// script allows it).
class IStaffRoll : public virtual IScreen {
 public:
  // 1 when the roll can run.
  virtual int32_t CreateParts(int32_t kind) = 0;
};

// The tutorial overlay: one picture with an OK button over the screen that shows it; CreateParts,
// then DoModal until the player presses OK or cancels. Its result is not used.
class ITutorial : public virtual IScreen {
 public:
  // 1, or 0 after telling the player that the overlay's pictures could not be loaded.
  virtual int32_t CreateParts() = 0;
};
