#include "app/stand_in_document.h"

#include <vector>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/view.h"
#include "frame/win_app.h"
#include "platform/text_codec.h"

namespace {

// The system flags the document starts with: return to title and the system menu allowed, no
// system menu open.
constexpr uint32_t kInitialSystemFlags = 87;

void ReadStartUpScript() {
  CXMLDocument* fileInfo = GetApp() ? GetApp()->GetGameFileInfo() : nullptr;
  const bool compressed = fileInfo && fileInfo->GetInt("/GameFile/ScriptArchive/Encode", 1) == 1;
  CArchiveManager scripts(GetScriptArchiveName(), compressed ? 1 : 0, 1);
  scripts.OpenFile(GetStartUpScriptName());
  std::vector<char> bytes(scripts.GetSize());
  scripts.Read(bytes.data());
  scripts.CloseFile();
}

}  // namespace

CStandInDocument::CStandInDocument() : systemFlags_(kInitialSystemFlags) {
  try {
    ReadStartUpScript();
  } catch (const CString& failure) {
    throw CExecException(failure.GetText());
  }
  SetRequestScreens(this);
  if (CTalvirView* view = FindView()) view->Show(SW_SHOW);
}

CStandInDocument::~CStandInDocument() { SetRequestScreens(nullptr); }

int CStandInDocument::Step() {
  events_.Process();
  return 1;
}

bool CStandInDocument::TestSystemFlags(uint32_t bits) { return (systemFlags_ & bits) != 0; }

void CStandInDocument::ConfirmQuit() {
  events_.Clear(CEventManager::kQuit);
  if (CTalvirView* view = FindView()) view->Destroy();
}

void CStandInDocument::NotYetAvailable(uint32_t request) {
  events_.Clear(request);
  ShowAppError(platform::Sjis("この画面はまだ用意されていません。"), 0);
}

void CStandInDocument::ConfirmReturnToTitle(int, int) { NotYetAvailable(CEventManager::kReturnToTitle); }
void CStandInDocument::RunSystemMenu(int) { NotYetAvailable(CEventManager::kConfiguration); }
void CStandInDocument::ShowWindowSettings() { NotYetAvailable(CEventManager::kWindowSettings); }
