// Library 29, the game's own commands. Unlike the other libraries, one object serves the whole
// run: the script engine makes it, calls Init, and calls Release before deleting it. A script
// pushes a command's arguments and its number; Execute pops the number and runs the command,
// which pops its own arguments (the one pushed last first).
//
// While the scene-skip setting is on the player is fast-forwarding: commands still take their
// arguments, so the script's stack stays as the script expects, but most of them change nothing
// that would be seen or waited for.
//
// Commands whose screens and parts are not built yet take the arguments they will take, report
// through the script-error path that they are not there, and push -1 where a result is due
// (pending_commands.cpp). Any number that is no command does nothing and pops nothing more.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "script/ifunc.h"

class EmoteManager;
struct ScreenLayerState;

class CFuncExec final : public IFunc {
 public:
  CFuncExec() = default;
  ~CFuncExec() override;

  // The two background-voice players; 1.
  int Init() override;
  // Deletes what Init and the commands made; safe to call twice.
  void Release() override;
  void Execute(CScript* script) override;

 private:
  void MessageWindowFace(bool skipping);    // 10 (func_emote.cpp)
  void SetHistoryName();                    // 11
  void ScreenImage(bool skipping);          // 12
  void StandingCharacters(bool skipping);   // 13 (func_stand_char.cpp)
  void AutoSave();                          // 14
  void SetMovieVolume();                    // 15
  void Emote(bool skipping);                // 40 (func_emote.cpp)
  void Information(bool skipping);          // 44
  void Title();                             // 110
  void BackgroundVoice();                   // 961
  void StaffRoll();                         // 990
  void KeyWait(bool skipping);              // 1000
  void MessageFadeSprite(CScript* script);  // 1003
  void FaceVoice(bool skipping);            // 1007
  void QueryInput();                        // 1009
  void WriteEmptyImage();                   // 1010
  void SaveChoiceFile();                    // 1011
  void RedrawScreen();                      // 10008
  void SaveScreenBitmap();                  // 10009

  // Files A and B of commands 10 and 40, without the empty names.
  std::vector<std::string> PopFiles();
  // Command 40's lip-sync rule for the voice name.
  void PrepareLipSync(EmoteManager& manager, const std::string& voice);

  // The commands not built yet (pending_commands.cpp); any other number does nothing.
  void RunPendingCommand(int32_t command, bool skipping);
  // A sub-command of command 12 that only the CG registry serves, its number popped already.
  void RunPendingScreenImageCommand(int32_t sub);
  void DropArguments(int32_t count);
  void ReportPending(int32_t command, bool hasResult);

  bool playersMade_ = false;
};

// Registers library 29 (the script engine then makes its object at its Init).
void RegisterGameLibraries();

// The game's one screen-layer state, for the whole run: the screen command (12) sets it, the
// expression sequences restore it (the entry hands it to their maker).
ScreenLayerState& GameScreenLayerState();
