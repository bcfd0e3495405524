/*
 * Owns the viewer's sheets, layers and font, and paints cuts of the sheets, or text, onto the
 * layers. MakeLayers and MakeFont come before any drawing, and Release drops everything. Drawing
 * runs under the screen's render lock, while Fade holds each layer's own lock just long enough to
 * set its steps. Pieces that change wipe or overwrite their own area first, so that nothing of the
 * old look remains.
 */
#include "screens/extras/veyl_viewer_canvas.h"

#include <string>

#include "frame/exceptions.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "platform/critical_section.h"
#include "platform/text_codec.h"
#include "screens/extras/veyl_viewer_layout.h"
#include "screens/extras/veyl_viewer_text.h"
#include "ui/screen_animation.h"
#include "ui/select.h"

using namespace veyl_viewer;

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr uint32_t kBasePriority = 8;
constexpr uint32_t kButtonPriority = 9;
constexpr int32_t kWholePixels = 1;
constexpr uint32_t kClear = 0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kPartsFadeTicks = 16;

}  // namespace

VeylViewerCanvas::VeylViewerCanvas(ISelect& screen) : screen_(screen) {}

// Defined here because the header only forward declares the sprite and font types, and unique_ptr
// needs the full type to delete.
VeylViewerCanvas::~VeylViewerCanvas() = default;

bool VeylViewerCanvas::MakeLayers() {
  try {
    ScreenRenderLock lock(screen_);
    viewerSheet_.reset(
        screen_.LoadPictureSprite(kViewerSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    tabSheet_.reset(
        screen_.LoadPictureSprite(kTabSheetName, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0));
    base_.reset(screen_.CreateSprite(0, 0, kScreenWidth, kScreenHeight, kBasePriority, ILayer::kTexture));
    buttons_.reset(screen_.CreateSprite(0, 0, kScreenWidth, kScreenHeight, kButtonPriority, ILayer::kTexture));
  } catch (const CString&) {
    // A missing sheet: the viewer says what failed.
  } catch (const CExecException&) {
  }
  // Success is judged by the pointers, so a throw and a null result end alike; parts made before
  // the failure stay held for Release to drop.
  if (!viewerSheet_ || !tabSheet_ || !base_ || !buttons_) return false;
  SetVisible(false);
  return true;
}

bool VeylViewerCanvas::MakeFont() {
  if (font_) return true;
  try {
    font_ = screen_.GetContext().host->MakeFont(kRowTextSize);
  } catch (const CExecException&) {
    font_.reset();
  }
  return font_ != nullptr;
}

void VeylViewerCanvas::Release() {
  ScreenRenderLock lock(screen_);
  tabSheet_.reset();
  viewerSheet_.reset();
  if (font_) {
    font_->Release();
    font_.reset();
  }
  base_.reset();
  buttons_.reset();
}

void VeylViewerCanvas::SetVisible(bool visible) {
  ScreenRenderLock lock(screen_);
  if (base_) base_->SetVisible(visible);
  if (buttons_) buttons_->SetVisible(visible);
}

void VeylViewerCanvas::Fade(bool in) {
  ScreenAnimation animation(screen_.GetContext().host->GetTaskList());
  for (CSpriteLayer* layer : {base_.get(), buttons_.get()}) {
    if (!layer) continue;
    CSpriteStep step(kPartsFadeTicks);
    step.kind = CSpriteStep::kAlpha;
    step.alphaFrom = in ? 0 : 255;
    step.alphaTo = in ? 255 : 0;
    {
      // Old steps are dropped so that only this fade runs. The lock ends with the block, before
      // Play waits on both layers together.
      CSectionLock hold(layer->GetLock());
      layer->ClearSteps();
      layer->AddStep(step);
    }
    animation.Add(layer);
  }
  animation.Play();
}

// Needs the base layer and viewer sheet from MakeLayers. Pieces go down in table order, so a later
// one lands on an earlier one where they meet.
void VeylViewerCanvas::DrawFrames() {
  ScreenRenderLock lock(screen_);
  for (const BasePiece& piece : kBasePieces) {
    if (piece.alphaBlend) {
      base_->AlphaBlend(piece.x, piece.y, piece.width, piece.height, viewerSheet_.get(), piece.sheetX, piece.sheetY);
    } else {
      base_->Copy(piece.x, piece.y, piece.width, piece.height, viewerSheet_.get(), piece.sheetX, piece.sheetY,
                  kWholePixels);
    }
  }
}

void VeylViewerCanvas::ClearBase() {
  if (!base_) return;
  ScreenRenderLock lock(screen_);
  base_->FillRect(0, 0, kScreenWidth, kScreenHeight, kClear, kWholePixels);
}

void VeylViewerCanvas::DrawCostumePicture(int32_t costume, int32_t variant) {
  if (!base_ || !viewerSheet_ || !tabSheet_) return;
  ScreenRenderLock lock(screen_);
  const BasePiece& frame = kCostumeFrame;
  // The frame is copied back first: the picture is blended, so without this the last costume would
  // show through its transparent parts.
  base_->Copy(frame.x, frame.y, frame.width, frame.height, viewerSheet_.get(), frame.sheetX, frame.sheetY,
              kWholePixels);
  const platform::Point from = CostumePictureInTab(costume, variant);
  base_->AlphaBlend(kCostumePictureAt.x, kCostumePictureAt.y, kCostumePictureSize, kCostumePictureSize, tabSheet_.get(),
                    from.x, from.y);
}

void VeylViewerCanvas::DrawLockedCostume(int32_t costume, int32_t variant) {
  if (!buttons_ || !viewerSheet_) return;
  ScreenRenderLock lock(screen_);
  // Only the cut's place and size on the layer are used; the source is one locked picture shared
  // by all costumes.
  const SheetCut cut = CostumeCut(costume, variant);
  buttons_->Copy(cut.x, cut.y, cut.width, cut.height, viewerSheet_.get(), kLockedCostume.x, kLockedCostume.y,
                 kWholePixels);
}

void VeylViewerCanvas::DrawExpression(int32_t expression, ItemState state) {
  if (!buttons_ || !viewerSheet_) return;
  ScreenRenderLock lock(screen_);
  const SheetCut cut = ExpressionCut(expression);
  // Clearing uncovers the base layer beneath and removes the chosen look of an expression just
  // given up.
  if (state == ItemState::kNormal) {
    buttons_->FillRect(cut.x, cut.y, cut.width, cut.height, kClear, kWholePixels);
  } else {
    DrawSheetCut(*buttons_, *viewerSheet_, cut, ColumnOf(state));
  }
}

void VeylViewerCanvas::DrawZoomControl(ItemState state, float zoom) {
  if (!buttons_ || !viewerSheet_) return;
  ScreenRenderLock lock(screen_);
  // zoom x 256 to the nearest whole number, halves up, in single precision.
  const auto knob = static_cast<int32_t>((zoom * static_cast<float>(kZoomRange) * 10.0f + 5.0f) / 10.0f);
  // The knob may have moved, so the whole strip is made transparent before it is drawn again. Zoom
  // 0.28 gives (716.8 + 5) / 10 = 72.18, so offset 72.
  buttons_->SetAlphaRect(kZoomStrip.left, kZoomStrip.top, kZoomStrip.Width(), kZoomStrip.Height(), 0);
  if (state != ItemState::kOff) DrawSheetCut(*buttons_, *viewerSheet_, KnobCut(knob), ColumnOf(state));
}

void VeylViewerCanvas::DrawHelpText(int32_t id, int32_t variant) {
  if (!buttons_) return;
  ScreenRenderLock lock(screen_);
  // Cleared before the tests below, so no item or an empty text leaves a blank line, and a short
  // text keeps nothing of a longer one.
  buttons_->FillRect(kHelpBox.left, kHelpBox.top, kHelpBox.Width(), kHelpBox.Height(), kClear, kWholePixels);
  if (HitId::IsNone(id)) return;
  const std::string text = HelpText(id, variant);
  if (!text.empty()) DrawText(platform::Sjis(text), buttons_.get(), kWhite, kHelpTextSize, kHelpBox);
}

// Takes no render lock itself: DrawHelpText holds it around the call. Without a font the text is
// skipped silently.
void VeylViewerCanvas::DrawText(std::string_view sjis, ILayer* target, uint32_t colour, int32_t size,
                                const platform::Rect& box) {
  if (!font_ || !target) return;
  DrawBoxText(*font_, sjis, *target, colour, size, box, screen_.GetTextStyleFlags());
}
