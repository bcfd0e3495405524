// Command 1006, the floating sprite. While skipping the sub-command and its arguments are taken
// and dropped, sub 0 still gives its index, and every floating sprite is cleared.
#include "effects/float_sprite_list.h"
#include "game/func_exec.h"
#include "script/library_catalog.h"
#include "ui/screen_context.h"

void CFuncExec::FloatSprite(bool skipping) {
  const int32_t sub = PopInt();
  if (!floatSprites_) floatSprites_ = std::make_unique<FloatSpriteList>();
  FloatSpriteList& sprites = *floatSprites_;
  switch (static_cast<FloatSpriteCommand>(sub)) {
    case FloatSpriteCommand::kCreate: {
      const std::string name = PopValue().text;
      const int32_t delay = PopInt();
      const int32_t preset = PopInt();
      if (!skipping) sprites.Create(MakeScreenContext(), name, delay, preset);
      // The index of the one record, also while skipping: the script stores it.
      PushInt(0);
      break;
    }
    case FloatSpriteCommand::kDelete: {
      const int32_t index = PopInt();
      if (!skipping) sprites.Delete(index);
      break;
    }
    case FloatSpriteCommand::kStop: {
      const int32_t index = PopInt();
      if (!skipping) sprites.Stop(index);
      break;
    }
    case FloatSpriteCommand::kClear:
      sprites.Clear();
      break;
    default:
      break;
  }
  if (skipping) sprites.Clear();
}
