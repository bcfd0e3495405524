// What the script machine and its libraries ask of the document that runs the story: the story's
// state (story_state.h), the script call stack and the local frames, nested runs, text drawing
// and measuring, and the control codes a step throws out to it. The document
// registers itself here when it is made; tests put their own.
#pragma once
#include <cstdint>
#include <string>

#include "script/script_value.h"
#include "script/story_state.h"

class CScript;
class CScriptEngine;
struct TextRun;

// Thrown out of a step to the document, which ends or unwinds scripts by it. Any other code only
// ends the step.
struct tagDOCUMENT_CODE {
  enum : int32_t {
    kEndProgram = 0,
    kEndScript = 1,           // back to the caller at its saved position; none ends the program
    kReturnFromFunction = 2,  // the function's local frame goes, then as kEndScript
    kRestoreScriptStack = 3,  // the call stack is rebuilt from the save data just loaded
    kNewMainScript = 4,       // a new main script was set: go on with it
  };
  int32_t code;
};

class IScriptDocument : public IStoryState {
 public:
  virtual ~IScriptDocument() = default;

  virtual CScriptEngine& GetScriptEngine() = 0;
  // The engine, or null while the document is still being made: parts made before the engine
  // (the movie effect, say) ask for it without binding a reference to nothing.
  virtual CScriptEngine* FindScriptEngine() { return &GetScriptEngine(); }
  virtual CScript* GetCurrentScript() = 0;

  // The script call stack: the current script and its position go onto the return stack and
  // the given script becomes current. False, with a script error, when the call stack is full:
  // nothing changed.
  virtual bool CallScript(CScript* script) = 0;
  // Runs the script from its position until its own end (kEndScript), nested in this step.
  virtual void RunScriptToEnd(CScript* script) = 0;
  // Loads the script by name from the script archive and makes it the current script.
  virtual void OpenCurrentScript(const std::string& name) = 0;
  // The local frames of script-defined functions; GetLocalFrame is the top one, or null.
  virtual void PushFrame(ScriptValues frame) = 0;
  virtual ScriptValues* GetLocalFrame() = 0;

  // Reopens the scripts of group 0xFFFF of the current table and rebuilds the call stack.
  virtual void RestoreScriptStack() = 0;
  // The current script continues at the restore label system value 52 names.
  virtual void JumpToRestoreLabel() = 0;
  // A choice point: the choice store takes the flags and the current table, when there is one.
  virtual void TakeChoiceSnapshot() = 0;

  // Draws the run onto its target and leaves the pen where the text ended.
  virtual void DrawTextRun(TextRun& run) = 0;
  // While a screen measures text: bytes added to the current count; a new count of 0.
  virtual void AddMeasuredBytes(uint32_t bytes) = 0;
  virtual void BeginMeasuredLine() = 0;
};

IScriptDocument* GetScriptDocument();
void SetScriptDocument(IScriptDocument* document);

// "%s(%u)\n%s": the current script's name and line, then the message; shown in the application's
// error box. The script goes on.
std::string FormatScriptError(const std::string& message);
void ShowScriptError(const std::string& message);
