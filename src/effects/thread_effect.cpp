/*
 * Makes and loads sprites for the effects and gathers the reasons for failure in one stored
 * message. The loaders answer null or false and put the reason in failure_, which EndOnFailure
 * later shows; making a blank texture throws instead. A success leaves failure_ as it was, so
 * callers must go by the result, not by whether the text is empty.
 */
#include "effects/thread_effect.h"

#include "effects/sprite_image_loader.h"
#include "frame/exceptions.h"
#include "frame/render_lock.h"
#include "frame/text_util.h"
#include "frame/win_app.h"
#include "graphics/layer_file.h"
#include "platform/text_codec.h"
#include "script/screen_document.h"

std::string PictureNotLoaded(const std::string& name) {
  return Format(platform::Sjis("%s を読み込めません。").c_str(), name.c_str());
}

CSpriteTexture* AsTexture(CSprite* sprite) { return dynamic_cast<CSpriteTexture*>(sprite); }

CSpriteLayer* CThreadEffect::ScreenLayer(int32_t n) const {
  return context_.document ? context_.document->FindSpriteLayer(n) : nullptr;
}

std::unique_ptr<CSpriteTexture> CThreadEffect::NewTexture(int32_t x, int32_t y, int32_t width, int32_t height,
                                                          uint32_t priority) {
  auto sprite = std::make_unique<CSpriteTexture>();
  if (!sprite->Create(x, y, width, height, priority)) {
    throw CExecException(platform::Sjis("レイヤーオブジェクトの作成に失敗しました。"));
  }
  return sprite;
}

std::unique_ptr<CSpriteTexture> CThreadEffect::ShareTexture(CSpriteTexture* other) {
  auto sprite = std::make_unique<CSpriteTexture>();
  sprite->CreateShared(other);
  return sprite;
}

std::unique_ptr<CSpriteLayer> CThreadEffect::LoadPicture(const std::string& name, int type, uint32_t priority) {
  std::string failure;
  CSpriteLayer* loaded =
      context_.layerFile ? LoadSpriteImage(*context_.layerFile, name, nullptr, type, priority, &failure) : nullptr;
  // Without an archive the loader is not called and `failure` stays empty, so the general message
  // stands in.
  if (!loaded) failure_ = failure.empty() ? PictureNotLoaded(name) : failure;
  return std::unique_ptr<CSpriteLayer>(loaded);
}

std::unique_ptr<CSpriteTexture> CThreadEffect::LoadTexture(const std::string& name, uint32_t priority) {
  std::unique_ptr<CSpriteLayer> loaded = LoadPicture(name, ILayer::kTexture, priority);
  // A null from LoadPicture passes through with the reason already stored. A layer that loaded but
  // is no texture is freed with `loaded`, and needs a message here because the load itself set
  // none.
  if (loaded && !AsTexture(loaded.get())) {
    failure_ = PictureNotLoaded(name);
    return nullptr;
  }
  return std::unique_ptr<CSpriteTexture>(static_cast<CSpriteTexture*>(loaded.release()));
}

bool CThreadEffect::LoadPictureInto(const std::string& name, CSpriteLayer* sprite) {
  std::string failure;
  // The sprite's own layer type is passed on, so the sprite must not be null.
  if (context_.layerFile && LoadSpriteImage(*context_.layerFile, name, sprite, sprite->GetLayerType(), 0, &failure)) {
    return true;
  }
  failure_ = failure.empty() ? PictureNotLoaded(name) : failure;
  return false;
}

bool CThreadEffect::HasPicture(const std::string& name) {
  if (!context_.layerFile) {
    failure_ = PictureNotLoaded(name);
    return false;
  }
  // Looked up as a load would look it up, so that a missing one is told in the same words.
  try {
    context_.layerFile->CheckMember(name);
  } catch (const CString& missing) {
    failure_ = missing.GetText();
    return false;
  }
  return true;
}

bool CThreadEffect::LoadPatternInto(int32_t n, CSpriteLayer* sprite) {
  std::string failure;
  if (sprite->ReadPattern(n, failure)) return true;
  // When the read gives no reason, the pattern is named by its number in two digits: 3 becomes
  // 03.bin.
  failure_ = failure.empty() ? PictureNotLoaded(Format("%02d.bin", n)) : failure;
  return false;
}

void CThreadEffect::EndOnFailure() {
  // Release is virtual, so this reaches the derived effect's own clean-up.
  ShowAppError(failure_, 0);
  Release();
}

void CThreadEffect::AskForFrame() {
  if (IsDrawingReady()) CallRedrawHandler();
}

uint32_t CThreadEffect::Now() const { return context_.host->GetTime(); }
