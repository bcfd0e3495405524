#include "ui/opening_auto_save.h"

#include <cstddef>
#include <string>

#include "frame/settings.h"
#include "script/game_parts.h"
#include "script/script_flags.h"
#include "ui/select.h"

namespace {

// Values of the script's store that close a passage to the auto save.
constexpr size_t kValueJumpDisabled = 68;
constexpr size_t kValueScenePassage = 51;
constexpr size_t kNoAutoSaveValues[] = {kValueJumpDisabled, CScriptFlags::kValueNoSave, CScriptFlags::kValueAutoSaving,
                                        kValueScenePassage};
// The status-word bit the auto save waits for: the story is under way.
constexpr uint32_t kStatusStoryRunning = 0x4;

int32_t ValueOf(const CScriptFlags* flags, size_t n) {
  return flags && n < flags->values.size() ? flags->values[n].integer : 0;
}

void SetValue(CScriptFlags* flags, size_t n, int32_t value) {
  if (flags && n < flags->values.size()) flags->values[n] = CScriptValue(value);
}

// Why no auto save runs now; empty when one does.
std::string WhyNoAutoSave(ISelect& screen) {
  const ScreenContext& context = screen.GetContext();
  for (size_t n : kNoAutoSaveValues) {
    if (ValueOf(context.flags, n) != 0) return "value " + std::to_string(n);
  }
  if (!context.settings || !context.settings->IsAutoSaveEnabled()) return "switched off";
  if (!screen.TestStatusBits(kStatusStoryRunning)) return "status bit 4 clear";
  return {};
}

}  // namespace

void AutoSaveAsScreenOpens(ISelect& screen) {
  const ScreenContext& context = screen.GetContext();
  CGameParts* gameParts = context.gameParts;
  if (gameParts) {
    const std::string skipped = WhyNoAutoSave(screen);
    if (!skipped.empty()) {
      NoteAutoSaveSkipped(skipped);
    } else {
      SetValue(context.flags, CScriptFlags::kValueAutoSaving, 1);
      gameParts->CaptureScreen();
      if (ISaveScreen* saveScreen = gameParts->GetSaveScreen()) saveScreen->AutoSave();
      gameParts->ClearGameStatus(CGameParts::kCaptured);
    }
  }
  SetValue(context.flags, CScriptFlags::kValueAutoSaving, 0);
}
