#include "app/stand_in_document.h"

#include <vector>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/view.h"
#include "frame/win_app.h"
#include "graphics/sprite_layer.h"
#include "graphics/layer_file.h"
#include "platform/file_system.h"
#include "platform/folders.h"
#include "platform/text_codec.h"
#include "script/script.h"

namespace {

// The system flags the document starts with: return to title and the system menu allowed, no
// system menu open.
constexpr uint32_t kInitialSystemFlags = 87;

// The start-up script must load as a compiled script (its tables inside the file).
void ReadStartUpScript() {
  CScript script;
  script.Load(GetStartUpScriptName());
}

// The start-up picture: the background, and the figure standing in front of it.
struct StartUpPicture {
  const char* name;
  uint32_t priority;
  int32_t x;
  int32_t y;
};
constexpr StartUpPicture kStartUpPictures[] = {{"background.akb", 10, 0, 0}, {"figure.akb", 20, 440, 20}};

}  // namespace

CStandInDocument::CStandInDocument() : systemFlags_(kInitialSystemFlags) {
  try {
    ReadStartUpScript();
    ShowStartUpPicture();
  } catch (const CString& failure) {
    throw CExecException(failure.GetText());
  }
  SetRequestScreens(this);
  if (CTalvirView* view = FindView()) view->Show(SW_SHOW);
}

CStandInDocument::~CStandInDocument() {
  SetRequestScreens(nullptr);
  SetPatternArchive(nullptr);
}

void CStandInDocument::ShowStartUpPicture() {
  // Transition patterns come from the data archive, when the game has one.
  const std::optional<std::string> dataPath = platform::ResolveGameDataName(GetDataArchiveName());
  if (dataPath && platform::FileExists(*dataPath)) {
    CXMLDocument* fileInfo = GetApp() ? GetApp()->GetGameFileInfo() : nullptr;
    const bool compressed = fileInfo && fileInfo->GetInt("/GameFile/DataArchive/Encode", 1) == 1;
    data_ = std::make_unique<CArchiveManager>(GetDataArchiveName(), compressed ? 1 : 0, 1);
    SetPatternArchive(data_.get());
  }
  layers_ = std::make_unique<CSpriteLayerFile>(GetLayerArchiveName());
  for (const StartUpPicture& picture : kStartUpPictures) {
    std::unique_ptr<CSprite> sprite(
        layers_->LoadSprite(picture.name, nullptr, ILayer::kTexture, picture.priority, nullptr, -1, -1, 0));
    if (!sprite) continue;
    sprite->SetPosition(picture.x, picture.y);
    sprite->SetVisible(1);
    sprites_.push_back(std::move(sprite));
  }
}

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
