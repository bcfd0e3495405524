// Script function libraries: a script pushes a function's arguments, then the function number,
// then the library number, and runs Opcode::kCallLibrary. The engine makes the library registered
// for the number for that one call and runs Execute, which pops the function number and runs the
// function; each function pops its own arguments (the one pushed last first) and pushes its
// results.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "script/library_catalog.h"
#include "script/script_value.h"

class CInput;
class CScript;
class CScriptEngine;
class CScriptFlags;
class IScriptDocument;

class IFunc {
 public:
  IFunc();  // from the registered document and the input object
  virtual ~IFunc() = default;
  IFunc(const IFunc&) = delete;
  IFunc& operator=(const IFunc&) = delete;

  virtual void Execute(CScript* script) = 0;
  // The game command library lives as long as the engine, which calls Init right after making it
  // and Release before deleting it; a library made for one call needs neither.
  virtual int Init() { return 1; }
  virtual void Release() {}

 protected:
  CScriptValue PopValue();
  int32_t PopInt() { return PopValue().integer; }
  void PushValue(const CScriptValue& value);
  void PushInt(int32_t value) { PushValue(CScriptValue(value)); }

  IScriptDocument* document_;
  CScriptEngine* engine_;
  CInput* input_;
  CScriptFlags* flags_;
};

// The libraries by number. A library is made for each call (the game command library, 29, is the
// engine's own); a number without a library is a script error.
using LibraryFactory = std::function<std::unique_ptr<IFunc>()>;
void RegisterLibrary(int32_t id, LibraryFactory factory);
inline void RegisterLibrary(LibraryId id, LibraryFactory factory) { RegisterLibrary(ToInt(id), std::move(factory)); }
LibraryFactory FindLibrary(int32_t id);
// Registers the libraries of the script engine itself (flags, history, read record, save data).
void RegisterScriptLibraries();

// Whether any of the bits is set in the status word of the document's flags (false without a
// document or before its system values exist).
bool TestStatusFlags(uint32_t mask);
// Sets (on) or clears the bits in that status word (nothing without a document or its system values).
void SetStatusFlags(uint32_t mask, bool on);
