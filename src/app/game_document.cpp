/*
 * Creates the script document and forwards the application's steps, flag tests and event manager
 * lookups to it, while requests for screens go to the game parts. The object registers itself as
 * the receiver of those requests and withdraws on destruction.
 */
#include "app/game_document.h"

#include "frame/exceptions.h"
#include "frame/view.h"
#include "script/document.h"
#include "script/game_parts.h"

CGameDocument::CGameDocument() : document_(std::make_unique<CTalvirDoc>()) {
  try {
    document_->Create();
  } catch (const CString& failure) {
    // A member or archive the game does not have ends the start-up with the archive's message.
    throw CExecException(failure.GetText());
  }
  // Comes after Create has succeeded: when the constructor throws, the destructor does not run, so
  // an earlier registration would be left pointing at a dead object.
  SetRequestScreens(this);
  if (CTalvirView* view = FindView()) view->Show(SW_SHOW);
}

// The body runs before document_ is destroyed, so requests stop before the document goes.
CGameDocument::~CGameDocument() { SetRequestScreens(nullptr); }

int CGameDocument::Step() { return document_->Step(); }

bool CGameDocument::TestSystemFlags(uint32_t bits) { return document_->TestSystemFlags(bits); }

CEventManager* CGameDocument::GetEventManager() { return document_->GetEventManager(); }

void CGameDocument::ConfirmQuit() { GetGameParts()->ConfirmQuit(); }
void CGameDocument::ConfirmReturnToTitle(int target, int proceed) {
  GetGameParts()->ConfirmReturnToTitle(target, proceed);
}
void CGameDocument::RunSystemMenu(int page) { GetGameParts()->RunSystemMenu(page); }
void CGameDocument::ShowWindowSettings() { GetGameParts()->ShowWindowSettings(); }

// Looks the parts up with the Find form and answers 0, no screen open, when there are none.
uint32_t CGameDocument::GetOpenScreens() {
  CGameParts* parts = FindGameParts();
  return parts ? parts->GetLockStatus() : 0;
}
