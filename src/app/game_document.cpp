#include "app/game_document.h"

#include "frame/exceptions.h"
#include "frame/view.h"
#include "frame/win_app.h"
#include "platform/text_codec.h"
#include "script/document.h"

CGameDocument::CGameDocument() : document_(std::make_unique<CTalvirDoc>()) {
  try {
    document_->Create();
  } catch (const CString& failure) {
    // A member or archive the game does not have ends the start-up with the archive's message.
    throw CExecException(failure.GetText());
  }
  SetRequestScreens(this);
  if (CTalvirView* view = FindView()) view->Show(SW_SHOW);
}

CGameDocument::~CGameDocument() { SetRequestScreens(nullptr); }

int CGameDocument::Step() { return document_->Step(); }

bool CGameDocument::TestSystemFlags(uint32_t bits) { return document_->TestSystemFlags(bits); }

CEventManager* CGameDocument::GetEventManager() { return document_->GetEventManager(); }

void CGameDocument::ConfirmQuit() {
  if (CEventManager* events = GetEventManager()) events->Clear(CEventManager::kQuit);
  if (CTalvirView* view = FindView()) view->Destroy();
}

void CGameDocument::NotYetAvailable(uint32_t request) {
  if (CEventManager* events = GetEventManager()) events->Clear(request);
  ShowAppError(platform::Sjis("この画面はまだ用意されていません。"), 0);
}

void CGameDocument::ConfirmReturnToTitle(int, int) { NotYetAvailable(CEventManager::kReturnToTitle); }
void CGameDocument::RunSystemMenu(int) { NotYetAvailable(CEventManager::kConfiguration); }
void CGameDocument::ShowWindowSettings() { NotYetAvailable(CEventManager::kWindowSettings); }
