// The heroine viewer of the extras: the animated heroine (the stage's character 0) at full size,
// with buttons to change her costume, expression, pose variant and zoom, to play her action
// motions and toggle her blush, to hide the buttons and look at her alone, and to unlock every
// costume at once. Everything but the heroine is drawn by the viewer into two full-screen layers
// from two sheets: frames and the costume picture on the base layer, the items, the action list
// and the help line on the button layer above it.
//
// The result is -1 (leave the extras) once the player returns.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "screens/extras/extras_frame.h"
#include "screens/extras/veyl_viewer_layout.h"
#include "script/called_screens.h"

class CEmoteCharSprite;
class CGlyphFont;
class CSpriteLayer;
class EmoteManager;
class ILayer;

class CVeylViewer final : public ExtrasFrame, public IExtrasScreen {
 public:
  explicit CVeylViewer(const ScreenContext& context);
  ~CVeylViewer() override;

  // The two sheets and the two layers (1; 0 after telling the player when any is missing), then
  // the screen's font (0 without a word when it cannot be made).
  int CreateParts() override;
  void ReleaseParts() override;
  // The loop and End, without clearing the input first; a document code thrown from inside puts
  // the screen away (without End's fade to black) and goes on.
  CScriptValue Run();
  CScriptValue DoModal() override { return Run(); }

  void Show() override;
  bool IsShown() override { return partsShown_; }
  void End() override;
  void Begin() override;
  void Update() override;
  void OnMouseDrag() override;
  // Hidden parts come back; otherwise the item under the pointer is decided.
  void OnDecide() override;
  void OnCancel() override;

  int32_t GetHovered() const { return hover_.Current(); }
  int32_t GetFirstRow() const { return firstRow_; }
  float GetZoom() const { return zoom_; }
  int32_t GetScalePercent() const { return scalePercent_; }
  int32_t GetCostume() const { return costume_; }
  int32_t GetExpression() const { return expression_; }
  int32_t GetBlush() const { return blush_; }
  int32_t GetVariant() const { return variant_; }
  int32_t GetAction() const { return action_; }
  bool IsUnlocked(int32_t costume) const;
  CSpriteLayer* GetBaseLayer() const { return base_.get(); }
  CSpriteLayer* GetButtonLayer() const { return buttons_.get(); }

 private:
  // --- Drawing ---
  // The item in the look onto the button layer; with redraw its help line follows and a frame.
  void DrawItem(int32_t id, ItemState state, bool redraw);
  void DrawItem(int32_t id, ItemState state) override { DrawItem(id, state, true); }
  // The help line of an item comes with the item (DrawItem): only leaving every item clears it.
  void DrawHelp(int32_t id) override;
  void DrawLockedCostume(int32_t costume);
  void DrawAll();
  void DrawCostumePicture();
  void DrawZoomControl(ItemState state, float zoom);
  void DrawActionList(int32_t firstRow, bool redraw);
  void DrawScrollThumb(int32_t firstRow, ItemState state, bool redraw);
  void DrawHelpText(int32_t id);
  void DrawText(std::string_view sjis, ILayer* target, uint32_t colour, int32_t size, const platform::Rect& box);
  // Both layers hidden and the heroine taken off the stage.
  void PutAway();
  // Both layers faded out (or in) over kPartsFadeTicks, blocking.
  void FadeParts(bool in);

  // --- Input ---
  // Only while the parts show; none while they are hidden.
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;
  // The zoom knob's own spot for the zoom.
  void MovePointerOnto(int32_t id) override;
  // The action list a few rows up or down, while the parts show.
  void PageBy(int32_t step) override;
  void Decide(int32_t id) override;
  void UnlockEverything() override;
  void MoveCursorToZoom(int32_t knob);
  // The item's decide sound, its chosen look with a frame and the wait for the decide keys.
  void Press(int32_t id, bool sound);
  void DecideCostume(int32_t costume);
  void DecideExpression(int32_t expression);
  void DecidePose();
  void DecideActionRow(int32_t row);
  void DecideReturn();
  void DecideHide();
  void DecideBlush();
  void DragZoom();
  void DragScrollBar();

  // --- The heroine ---
  EmoteManager* Stage();
  CEmoteCharSprite* Heroine();
  // How far the heroine stands below her standing place at the current zoom and variant.
  int32_t ZoomDrop() const;
  // Whether every file of the costume in the variant can be loaded; when not, the player is told
  // once, naming them.
  bool CanShowCostume(int32_t costume, int32_t variant);
  void ShowCostume();
  void ChangeCostume();
  void SwitchVariant(int32_t variant);
  void PlayAction(int32_t action);

  std::unique_ptr<CSpriteLayer> viewerSheet_;
  std::unique_ptr<CSpriteLayer> tabSheet_;
  std::unique_ptr<CSpriteLayer> buttons_;
  std::unique_ptr<CSpriteLayer> base_;
  std::unique_ptr<CGlyphFont> font_;
  int32_t firstRow_ = 0;
  float zoom_ = 0.28f;
  int32_t scalePercent_ = 51;
  int32_t costume_ = 0;
  int32_t expression_ = 0;
  int32_t subTimeline_ = 0;
  int32_t blush_ = 0;
  int32_t variant_ = 0;
  int32_t action_ = -1;
  int32_t poseCycle_ = 0;
  bool partsShown_ = false;
  std::array<int32_t, veyl_viewer::kActions> poseTable_{};
  std::array<bool, veyl_viewer::kCostumes> unlocked_{};
};
