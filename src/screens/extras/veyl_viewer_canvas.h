// What the heroine viewer draws with and on: its two sheets (the viewer's parts and the costume
// pictures of the tab sheet), its two full-screen layers (the base layer with the frames and the
// costume picture, the button layer above it with the items and the help line) and its font, and
// the pieces drawn onto them from what the viewer tells it. It asks for no frame itself.
#pragma once
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/geometry.h"
#include "ui/item_state.h"

class CGlyphFont;
class CSpriteLayer;
class ILayer;
class ISelect;

class VeylViewerCanvas {
 public:
  explicit VeylViewerCanvas(ISelect& screen);
  ~VeylViewerCanvas();

  // Both sheets and both layers, the layers hidden: false when any is missing. Then the font, once
  // (false when it cannot be made).
  bool MakeLayers();
  bool MakeFont();
  void Release();

  CSpriteLayer* Base() const { return base_.get(); }
  CSpriteLayer* Buttons() const { return buttons_.get(); }
  CSpriteLayer* Sheet() const { return viewerSheet_.get(); }

  // Both layers shown or hidden at once.
  void SetVisible(bool visible);
  // Both layers faded out (or in) over the parts' fade, blocking.
  void Fade(bool in);

  // The frames and backgrounds of the base layer, and the base layer cleared.
  void DrawFrames();
  void ClearBase();
  // The picture of the costume in the variant in its frame.
  void DrawCostumePicture(int32_t costume, int32_t variant);
  // The costume's button as locked.
  void DrawLockedCostume(int32_t costume, int32_t variant);
  // The expression's button in the look (at rest it is not drawn: the button is cleared).
  void DrawExpression(int32_t expression, ItemState state);
  // The zoom strip with its knob at the zoom (none when off).
  void DrawZoomControl(ItemState state, float zoom);
  // The help line of the item (none: the line cleared).
  void DrawHelpText(int32_t id, int32_t variant);
  // Shift-JIS text in the box of the target, in the colour and size.
  void DrawText(std::string_view sjis, ILayer* target, uint32_t colour, int32_t size, const platform::Rect& box);

 private:
  ISelect& screen_;
  std::unique_ptr<CSpriteLayer> viewerSheet_;
  std::unique_ptr<CSpriteLayer> tabSheet_;
  std::unique_ptr<CSpriteLayer> buttons_;
  std::unique_ptr<CSpriteLayer> base_;
  std::unique_ptr<CGlyphFont> font_;
};
