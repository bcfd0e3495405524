/*
 * Holds one entry's picture at a time: a request for another entry loads its picture and swaps it
 * in under the render lock.
 */
#include "screens/extras/cg_thumbnails.h"

#include <utility>

#include "frame/exceptions.h"
#include "graphics/sprite_layer.h"
#include "ui/select.h"

CGThumbnails::CGThumbnails(ISelect& screen) : screen_(screen) {}

CGThumbnails::~CGThumbnails() = default;

CSpriteLayer* CGThumbnails::For(int32_t entry, const std::string& name) {
  if (entry_ == entry) return thumbnails_.get();
  // Noted before the load, so a picture that fails is not tried again on each page turn within the
  // same entry.
  entry_ = entry;
  std::unique_ptr<CSpriteLayer> loaded;
  try {
    loaded.reset(screen_.LoadPictureSprite(name, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
  } catch (const CExecException&) {
  } catch (const CString& missing) {
    screen_.GetContext().host->ShowError(missing.GetText(), 0);
  }
  // Without it the cells of seen variants stay empty rather than show another position's.
  ScreenRenderLock lock(screen_);
  thumbnails_ = std::move(loaded);
  return thumbnails_.get();
}

void CGThumbnails::Release() {
  ScreenRenderLock lock(screen_);
  thumbnails_.reset();
}
