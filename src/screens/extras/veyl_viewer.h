// The heroine viewer of the extras: the animated heroine (the stage's character 0) at full size,
// with buttons to change her costume, expression, pose variant and zoom, to play her action
// motions and toggle her blush, to hide the buttons and look at her alone, and to unlock every
// costume at once. Everything but the heroine is drawn by the viewer into two full-screen layers
// from two sheets: frames and the costume picture on the base layer, the items, the action list
// and the help line on the button layer above it.
//
// The screen decides; it composes what it decides on: the heroine on the stage (veyl_heroine.h),
// the layers and sheets it draws with (veyl_viewer_canvas.h), the looks of its items
// (veyl_viewer_items.h), the costume choice (veyl_costume_choice.h) and the action list with its
// scroll thumb (veyl_action_list.h).
//
// The result is -1 (leave the extras) once the player returns.
#pragma once
#include <cstdint>

#include "screens/extras/extras_frame.h"
#include "screens/extras/veyl_action_list.h"
#include "screens/extras/veyl_costume_choice.h"
#include "screens/extras/veyl_heroine.h"
#include "screens/extras/veyl_viewer_canvas.h"
#include "screens/extras/veyl_viewer_items.h"
#include "screens/extras/veyl_viewer_layout.h"
#include "script/called_screens.h"

class CSpriteLayer;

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
  int32_t GetFirstRow() const { return actions_.FirstRow(); }
  float GetZoom() const { return heroine_.Zoom(); }
  int32_t GetScalePercent() const { return heroine_.ScalePercent(); }
  int32_t GetCostume() const { return heroine_.Costume(); }
  int32_t GetExpression() const { return heroine_.Expression(); }
  int32_t GetBlush() const { return heroine_.Blush(); }
  int32_t GetVariant() const { return heroine_.Variant(); }
  int32_t GetAction() const { return heroine_.Action(); }
  bool IsUnlocked(int32_t costume) const { return costumes_.IsUnlocked(costume); }
  CSpriteLayer* GetBaseLayer() const { return canvas_.Base(); }
  CSpriteLayer* GetButtonLayer() const { return canvas_.Buttons(); }

 private:
  // --- Drawing ---
  // The item in the look onto the button layer; with redraw its help line follows and a frame.
  void DrawItem(int32_t id, ItemState state, bool redraw);
  void DrawItem(int32_t id, ItemState state) override { DrawItem(id, state, true); }
  // The help line of an item comes with the item (DrawItem): only leaving every item clears it.
  void DrawHelp(int32_t id) override;
  // Both layers hidden and the heroine taken off the stage.
  void PutAway();
  // Both layers faded out (or in), blocking.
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

  VeylViewerCanvas canvas_;
  VeylActionList actions_;
  VeylHeroine heroine_;
  VeylCostumeChoice costumes_;
  VeylViewerItems items_;
  bool partsShown_ = false;
};
