/*
 * Connects script function libraries to the running script document. A table guarded by one mutex
 * maps library numbers to factories; the engine's own libraries enter it through
 * RegisterScriptLibraries, and a call later finds its factory by number. A library object picks up
 * the document, engine, input and flags as it is constructed, then exchanges arguments and results
 * with the engine's stack.
 */
#include "script/ifunc.h"

#include <map>
#include <mutex>

#include "frame/input.h"
#include "script/script_document.h"
#include "script/script_engine.h"
#include "script/script_flags.h"

// The engine's own libraries register themselves through these.
void RegisterFlagAndSaveLibraries();
void RegisterHistoryAndReadLibraries();
void RegisterControlLibraries();
void RegisterSpriteLibrary();
void RegisterChoiceLibraries();
void RegisterScreenLibraries();

namespace {

// Function-local statics come to life at first use, so registering works even during static
// initialisation.
std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<int32_t, LibraryFactory>& Registry() {
  static std::map<int32_t, LibraryFactory> registry;
  return registry;
}

}  // namespace

// Members initialise in declaration order: document_ must stay declared before engine_ and flags_,
// which read it.
IFunc::IFunc()
    : document_(GetScriptDocument()),
      engine_(document_ ? document_->FindScriptEngine() : nullptr),
      input_(GetInput()),
      flags_(document_ ? &document_->GetFlags() : nullptr) {}

CScriptValue IFunc::PopValue() { return engine_ ? engine_->Pop() : CScriptValue(); }

void IFunc::PushValue(const CScriptValue& value) {
  if (engine_) engine_->Push(value);
}

void RegisterLibrary(int32_t id, LibraryFactory factory) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  // Registering a number again replaces its factory.
  Registry()[id] = std::move(factory);
}

// Returns a copy, so the factory runs after the lock is released; an unknown number gives an empty
// function, to be tested before calling.
LibraryFactory FindLibrary(int32_t id) {
  std::lock_guard<std::mutex> lock(RegistryMutex());
  const auto found = Registry().find(id);
  return found == Registry().end() ? LibraryFactory() : found->second;
}

void RegisterScriptLibraries() {
  RegisterFlagAndSaveLibraries();
  RegisterHistoryAndReadLibraries();
  RegisterControlLibraries();
  RegisterSpriteLibrary();
  RegisterScreenLibraries();
  RegisterChoiceLibraries();
}

bool TestStatusFlags(uint32_t mask) {
  IScriptDocument* document = GetScriptDocument();
  if (!document) return false;
  const CScriptFlags& flags = document->GetFlags();
  // Index kStatus exists only once the store holds more than kStatus values.
  if (flags.systemValues.size() <= CScriptFlags::kStatus) return false;
  return (flags.GetStatus() & mask) != 0;
}

void SetStatusFlags(uint32_t mask, bool on) {
  IScriptDocument* document = GetScriptDocument();
  if (!document) return;
  CScriptFlags& flags = document->GetFlags();
  if (on) {
    flags.SetStatusBits(mask);
  } else {
    flags.ClearStatusBits(mask);
  }
}
