/*
 * Loads a CG's pictures one after another into a scratch layer, merges them on the composition
 * layer and copies the result to the caller's sprite. The render lock is held from the first clear
 * to the last copy.
 */
#include "screens/extras/cg_composition.h"

#include "frame/exceptions.h"
#include "graphics/sprite_layer.h"
#include "screens/extras/cg_view.h"
#include "ui/select.h"

using namespace cg_view;

namespace {

constexpr int32_t kWholePixels = 1;  // Copy and FillRect: colour and alpha

}  // namespace

void ComposeCG(ISelect& screen, const cg_table::CGRow& row, CSpriteLayer& picture) {
  CSpriteLayer* scratch = screen.FindSpriteLayer(kLoadLayer);
  CSpriteLayer* composition = screen.FindSpriteLayer(kCompositionLayer);
  // Without both layers the picture keeps what it shows.
  if (!scratch || !composition) return;
  // Into the scratch layer: false when the picture is not there (the player is told of a member the
  // archive lacks).
  const auto load = [&](const char* name, platform::Rect& rect) {
    // A failure of either kind costs only this picture; the composition goes on without it.
    try {
      return screen.LoadPictureSprite(name, scratch, scratch->GetLayerType(), CSprite::kNoPriority, &rect, 0, 0) !=
             nullptr;
    } catch (const CExecException&) {
    } catch (const CString& missing) {
      screen.GetContext().host->ShowError(missing.GetText(), 0);
    }
    return false;
  };
  ScreenRenderLock lock(screen);
  scratch->Clear();
  platform::Rect rect;
  const bool loaded = load(row.picture, rect);
  // Wipes the previous CG too, and is the base for the overlays when the main picture fails to
  // load.
  composition->FillRect(0, 0, composition->GetWidth(), composition->GetHeight(), kOpaqueBlack, kWholePixels);
  if (loaded) {
    composition->Copy(rect.left, rect.top, rect.Width(), rect.Height(), scratch, rect.left, rect.top, kWholePixels);
  }
  for (size_t n = 0; n < kOverlays && row.layers[n] != nullptr; ++n) {
    platform::Rect overlay;
    if (!load(row.layers[n], overlay)) continue;
    // Only this overlay's rectangle is taken, so what earlier loads left elsewhere in the scratch
    // layer stays out.
    composition->ColorKeyCopy(overlay.left, overlay.top, overlay.Width(), overlay.Height(), scratch, overlay.left,
                              overlay.top, kOverlayKey);
  }
  picture.Copy(0, 0, kScreenWidth, kScreenHeight, composition, 0, 0, kWholePixels);
}
