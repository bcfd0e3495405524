// Screens that a command or another screen makes for one call, runs once and destroys: the staff
// roll, the tutorial overlay and the investigation screens. Their makers live above the script engine; the commands and
// screens that run them reach them through the screen registry.
#pragma once
#include <cstdint>
#include <string>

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

class CSpriteLayer;

// The investigation screens. Create makes the parts: 1, or 0 once the player has been told which
// part could not be made (the screen is then not run). The result is what the script finds.
//
// The action choice: Run with the command's number; the result is 1-4 for the action chosen
// (investigate, talk, move, present evidence), 100 for the skip.
class IActSelect : public virtual IScreen {
 public:
  virtual int32_t Create() = 0;
  virtual CScriptValue Run(int32_t skipSwitch) = 0;
};

// The picture explored: Run with the name of its area map (a data member of 1280 by 720 bytes)
// and a number it does not use; the result is the area decided, or 100 to go back. A map that
// cannot be read is told to the player and ends the run at once with -1.
class IAreaSelect : public virtual IScreen {
 public:
  virtual int32_t Create() = 0;
  virtual CScriptValue Run(const std::string& mapName, int32_t number) = 0;
};

// The paged actions: the script's current selection group as bars cut from the message window's
// parts picture (barSource); DoModal runs it. The result is the choice's value + 1, or 100 to go
// back.
class IExSelect : public virtual IScreen {
 public:
  virtual int32_t Create(CSpriteLayer* barSource) = 0;
};

// An extras screen (the CG gallery, the scene replay, the music room, the heroine viewer): its
// parts made (1; 0 when they cannot be), then run. The result tells the extras command where to
// go: -1 leaves the extras, 256 + mode opens another extras screen, anything else goes to the
// script.
class IExtrasScreen : public virtual IScreen {
 public:
  virtual int CreateParts() = 0;
};

// The evidence: the pieces of evidence held, as square pictures; DoModal runs it. The result is
// the kind of the piece presented + 1.
class IItemSelect : public virtual IScreen {
 public:
  virtual int32_t Create() = 0;
};

// The rooms of the floor plan: Run with the back switch (1: the back button is offered); the
// result is the room entered + 1, or 100 to go back.
class IMapSelect : public virtual IScreen {
 public:
  virtual int32_t Create() = 0;
  virtual CScriptValue Run(int32_t backSwitch) = 0;
};
