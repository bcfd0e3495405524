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

#include "screens/veyl_viewer_layout.h"
#include "script/called_screens.h"
#include "ui/select.h"

class CEmoteCharSprite;
class CGlyphFont;
class CSpriteLayer;
class EmoteManager;
class ILayer;

class CVeylViewer final : public ISelect, public IExtrasScreen {
 public:
  explicit CVeylViewer(const ScreenContext& context);
  ~CVeylViewer() override;

  // The two sheets and the two layers (1; 0 after telling the player when any is missing), then
  // the screen's font (0 without a word when it cannot be made).
  int CreateParts() override;
  void ReleaseParts();
  // The loop and End, without clearing the input first; a document code thrown from inside puts
  // the screen away (without End's fade to black) and goes on.
  CScriptValue Run();
  CScriptValue DoModal() override { return Run(); }

  void Show() override;
  bool IsShown() override { return partsShown_; }
  void End() override;
  void Begin() override;
  void Update() override;
  void OnKeyUp() override { OnArrow(veyl_viewer::Arrow::kUp, kScanUp); }
  void OnKeyDown() override { OnArrow(veyl_viewer::Arrow::kDown, kScanDown); }
  void OnKeyLeft() override { OnArrow(veyl_viewer::Arrow::kLeft, kScanLeft); }
  void OnKeyRight() override { OnArrow(veyl_viewer::Arrow::kRight, kScanRight); }
  void OnMouseDrag() override;
  void OnWheel(int32_t value) override;
  void OnDecide() override;
  void OnCancel() override;

  int32_t GetHovered() const { return hovered_; }
  int32_t GetFirstRow() const { return firstRow_; }
  float GetZoom() const { return zoom_; }
  int32_t GetScalePercent() const { return scalePercent_; }
  int32_t GetCostume() const { return costume_; }
  int32_t GetExpression() const { return expression_; }
  int32_t GetSubTimeline() const { return subTimeline_; }
  int32_t GetBlush() const { return blush_; }
  int32_t GetVariant() const { return variant_; }
  int32_t GetAction() const { return action_; }
  bool IsUnlocked(int32_t costume) const;
  CSpriteLayer* GetBaseLayer() const { return base_.get(); }
  CSpriteLayer* GetButtonLayer() const { return buttons_.get(); }

 private:
  static constexpr uint32_t kScanUp = 0xC8;
  static constexpr uint32_t kScanDown = 0xD0;
  static constexpr uint32_t kScanLeft = 0xCB;
  static constexpr uint32_t kScanRight = 0xCD;

  // --- Drawing ---
  // The item in the state onto the button layer; with redraw its help line follows and a frame.
  void DrawItem(int32_t id, int32_t state, bool redraw);
  void DrawLockedCostume(int32_t costume);
  void DrawAll();
  void DrawCostumePicture();
  void DrawZoomControl(int32_t state, float zoom);
  void DrawActionList(int32_t firstRow, bool redraw);
  void DrawScrollThumb(int32_t firstRow, int32_t state, bool redraw);
  void DrawHelpText(int32_t id);
  void DrawText(std::string_view sjis, ILayer* target, uint32_t colour, int32_t size, const platform::Rect& box);
  void RequestFrame();
  // Both layers hidden and the heroine taken off the stage.
  void PutAway();
  // Both layers faded out (or in) over kPartsFadeTicks, blocking.
  void FadeParts(bool in);

  // --- Input ---
  void OnArrow(veyl_viewer::Arrow arrow, uint32_t key);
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
  void DecideUnlockAll();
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

  int32_t hovered_ = HitId::kNone;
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
