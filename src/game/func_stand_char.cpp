// Command 13, the standing characters. Each sub-command takes its arguments first; it acts only
// when the game parts have the characters. While scenes are skipped it acts too, at once and
// without animation: a skip that ends at the next scene (or anywhere the characters are not stood
// anew) shows the stage the skipped lines left, not the one the skip began on. A sub-command with
// no meaning takes nothing more.
#include <string>

#include "frame/scope_exit.h"
#include "game/func_exec.h"
#include "game/stand_char_manager.h"
#include "script/game_parts.h"
#include "script/library_catalog.h"

namespace {

// Gives null when there are no game parts, and also when the object they hold is not a
// CStandCharManager, since dynamic_cast yields null for another type. The command checks this one
// pointer before every use.
CStandCharManager* FindStandingCharacters() {
  CGameParts* parts = FindGameParts();
  return parts ? dynamic_cast<CStandCharManager*>(parts->GetStandingCharacters()) : nullptr;
}

}  // namespace

// Each branch pops its arguments before it looks at the pointer, so the script's stack ends at the
// same depth whether or not the characters exist. An argument left behind would be taken by a
// later pop as its own.
void CFuncExec::StandingCharacters(bool skipping) {
  const int32_t sub = PopInt();
  CStandCharManager* characters = FindStandingCharacters();
  if (characters) characters->SetSkipping(skipping);
  // Every branch of the switch returns from inside it, so a reset written after the switch would
  // not be reached. The guard switches skipping off again on each of those paths.
  ScopeExit afterwards([characters] {
    if (characters) characters->SetSkipping(false);
  });
  switch (static_cast<StandCharCommand>(sub)) {
    case StandCharCommand::kShow:
    case StandCharCommand::kShowWithAlpha: {
      const int32_t position = PopInt();
      const std::string name = PopValue().text;
      const int32_t scale = PopInt();
      const int32_t frames = PopInt();
      // Only the form with alpha has a fifth argument on the stack. The plain form must not pop
      // one, and uses 255.
      const int32_t alpha = sub == ToInt(StandCharCommand::kShowWithAlpha) ? PopInt() : 255;
      if (characters) {
        characters->Show(name, static_cast<uint32_t>(position), static_cast<uint32_t>(scale), frames, alpha);
      }
      return;
    }
    case StandCharCommand::kChangeImage:
    case StandCharCommand::kReplace: {
      // The name comes before the position here, the reverse of kShow. The pops stay separate
      // statements because C++ does not fix the order in which call arguments are evaluated.
      const std::string name = PopValue().text;
      const int32_t position = PopInt();
      const int32_t frames = PopInt();
      if (!characters) return;
      // Both sub-commands take the same three arguments, so they are told apart only after the
      // pops. Replace gets the position signed, while ChangeImage gets it unsigned: there -1 would
      // arrive as 4294967295.
      if (sub == ToInt(StandCharCommand::kReplace)) {
        characters->Replace(name, position, frames);
      } else {
        characters->ChangeImage(name, static_cast<uint32_t>(position), frames);
      }
      return;
    }
    // Takes no argument, unlike kHideAll, which pops a frame count.
    case StandCharCommand::kClearAll:
      if (characters) characters->ClearAll();
      return;
    case StandCharCommand::kHide: {
      const int32_t position = PopInt();
      const int32_t frames = PopInt();
      if (characters) characters->Hide(position, frames);
      return;
    }
    case StandCharCommand::kHideAll: {
      const int32_t frames = PopInt();
      if (characters) characters->HideAll(frames);
      return;
    }
    case StandCharCommand::kSetPart: {
      // Position first, then name; kSetExpression below takes them the other way round.
      const int32_t position = PopInt();
      const std::string name = PopValue().text;
      if (characters) characters->SetPart(name, position);
      return;
    }
    case StandCharCommand::kSetExpression: {
      const std::string name = PopValue().text;
      const int32_t position = PopInt();
      if (characters) characters->SetExpression(name, static_cast<uint32_t>(position));
      return;
    }
    case StandCharCommand::kHop: {
      const int32_t position = PopInt();
      const int32_t horizontal = PopInt();
      const int32_t amplitude = PopInt();
      if (characters) characters->Hop(position, horizontal, amplitude);
      return;
    }
    case StandCharCommand::kMoveBy: {
      const int32_t position = PopInt();
      const int32_t dx = PopInt();
      const int32_t dy = PopInt();
      if (characters) characters->MoveBy(position, dx, dy);
      return;
    }
    case StandCharCommand::kSetPriority: {
      const int32_t position = PopInt();
      const int32_t priority = PopInt();
      if (characters) characters->SetPriority(position, priority);
      return;
    }
    case StandCharCommand::kMoveTo: {
      const int32_t position = PopInt();
      const int32_t newPosition = PopInt();
      const int32_t frames = PopInt();
      if (characters) characters->MoveTo(position, newPosition, frames);
      return;
    }
    case StandCharCommand::kSwing: {
      const int32_t position = PopInt();
      const int32_t a = PopInt();
      const int32_t b = PopInt();
      const int32_t frames = PopInt();
      if (characters) characters->Swing(position, a, b, frames);
      return;
    }
    default:
      return;
  }
}
