// The heroine of the viewer as she stands on the stage (the stage's character 0): the costume she
// wears in which pose variant, her face, her sub timeline, her size and the action she plays. The
// viewer decides; this keeps what she shows and tells the stage. Without a stage in the game's
// parts she is only remembered.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "screens/extras/veyl_viewer_layout.h"

class CEmoteCharSprite;
class EmoteManager;
struct ScreenContext;

class VeylHeroine {
 public:
  explicit VeylHeroine(const ScreenContext& context);

  // As a run of the viewer starts: the first costume in variant 0 at the opening size, no action
  // and the pose cycle from its start. Her face and sub timeline stay as they were.
  void Reset();

  // The files of the costume in the variant that the stage cannot load (none without a stage).
  std::vector<std::string> MissingFiles(int32_t costume, int32_t variant);
  // She comes on in what she wears, with her face, sub timeline and size.
  void Show();
  // She fades out and comes on again in what she wears now.
  void Change();
  // She leaves the stage.
  void Leave();

  // What she is to wear at the next Show or Change (a new variant starts its sub timeline 0).
  void SetCostume(int32_t costume) { costume_ = costume; }
  void SetVariant(int32_t variant);
  void SetExpression(int32_t expression);
  void ToggleBlush();
  // The zoom at 0-1: her size and her drop below her standing place follow.
  void ZoomTo(float zoom);
  // One step of the pose button's cycle: the variant it comes to, or none when it only changed
  // her sub timeline.
  std::optional<int32_t> StepPoseCycle();
  // The action's motion; any action outside the list is ignored.
  void PlayAction(int32_t action);

  float Zoom() const { return zoom_; }
  int32_t ScalePercent() const { return scalePercent_; }
  int32_t Costume() const { return costume_; }
  int32_t Expression() const { return expression_; }
  int32_t Blush() const { return blush_; }
  int32_t Variant() const { return variant_; }
  int32_t Action() const { return action_; }

 private:
  EmoteManager* Stage();
  CEmoteCharSprite* Character();
  // How far she stands below her standing place at the current zoom and variant.
  int32_t ZoomDrop() const;

  const ScreenContext& context_;
  float zoom_ = 0.28f;
  int32_t scalePercent_ = 51;
  int32_t costume_ = 0;
  int32_t expression_ = 0;
  int32_t subTimeline_ = 0;
  int32_t blush_ = 0;
  int32_t variant_ = 0;
  int32_t action_ = -1;
  int32_t poseCycle_ = 0;
  const std::array<int32_t, veyl_viewer::kActions> poseTable_;
};
