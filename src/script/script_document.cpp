/*
 * Keeps the document that the script code talks to in one atomic pointer, without owning it, and
 * puts the current script's name and line in front of error messages.
 */
#include "script/script_document.h"

#include <atomic>

#include "frame/text_util.h"
#include "frame/win_app.h"
#include "script/script.h"

namespace {
std::atomic<IScriptDocument*> g_document{nullptr};
}  // namespace

IScriptDocument* GetScriptDocument() { return g_document.load(); }
void SetScriptDocument(IScriptDocument* document) { g_document.store(document); }

std::string FormatScriptError(const std::string& message) {
  IScriptDocument* document = GetScriptDocument();
  const CScript* script = document ? document->GetCurrentScript() : nullptr;
  // Errors can come before a document is set or while it runs nothing; they are then shown bare.
  if (!script) return message;
  return Format("%s(%u)\n%s", script->GetName().c_str(), script->GetLine(), message.c_str());
}

void ShowScriptError(const std::string& message) { ShowAppError(FormatScriptError(message), 0); }
