// The sprite the drawing device draws: a sprite layer whose picture is a texture layer, drawn
// through a world matrix built from its position, scale and scaling centre, rotation and rotation
// centre, mapped from the logical screen onto the back buffer. It adds rotation and scale to the
// animation steps.
//
// The position, scale, centres and angle are floats; integer setters convert first, and the
// sprite's integer rectangle follows the position truncated toward zero. The angle is drawn in
// whole degrees (truncated).
#pragma once
#include <cstdint>

#include "graphics/matrix.h"
#include "graphics/sprite_layer.h"
#include "platform/geometry.h"
#include "platform/render_device.h"

class CDirect3DTexture;
class CTextureLayer;

struct FloatPair {
  float x = 0.0f;
  float y = 0.0f;
};

class CSpriteTexture : public CSpriteLayer {
 public:
  CSpriteTexture();
  ~CSpriteTexture() override;

  // A cleared texture picture of the size; the rectangle (x, y, x + width, y + height); a
  // priority other than kNoPriority puts the sprite on the draw list. 1. Throws CExecException
  // when the picture cannot be made (its message says why).
  int Create(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority) override;
  using CSpriteLayer::Create;
  // Takes the sprite off the draw list and frees its pictures (a shared one is left to its owner).
  void Release() override;
  // Nothing when hidden or at alpha below 1; else the source rectangle of the texture through
  // the world matrix, white modulated by the alpha, added to the back buffer when additive. The
  // target is not used: drawing goes to the device.
  void Draw(ILayer* target) override;
  // Shown at full alpha, not additive, not turned, its quad over the whole area, and its picture
  // opaque (the picture is made ready on the device to tell).
  bool HidesArea(const platform::Rect& area) override;
  // Rebuilds the world matrix; every frame before the scene.
  int Render() override;
  // There is no device-side sprite object to tell: failure when the sprite was never made.
  int OnLostDevice() override;
  int OnResetDevice() override;

  void SetPosition(int32_t x, int32_t y) override { SetPositionFloat(static_cast<float>(x), static_cast<float>(y)); }
  void SetPositionF(float x, float y) override { SetPositionFloat(x, y); }
  // Stores the floats; the rectangle moves to the truncated position keeping its size.
  void SetPositionFloat(float x, float y);
  platform::Point GetPosition() override;
  FloatPair GetPositionFloat() const { return {x_, y_}; }

  void SetAngle(float degrees) override { angle_ = degrees; }
  float GetAngle() const { return angle_; }
  void SetRotationCenter(float x, float y) {
    rotationCenterX_ = x;
    rotationCenterY_ = y;
  }
  void SetRotationCenter(int32_t x, int32_t y) override {
    SetRotationCenter(static_cast<float>(x), static_cast<float>(y));
  }
  void SetRotationCenterInt(int32_t x, int32_t y) { SetRotationCenter(x, y); }
  void SetScalingCenter(float x, float y) {
    scalingCenterX_ = x;
    scalingCenterY_ = y;
  }
  void SetScalingCenter(int32_t x, int32_t y) override {
    SetScalingCenter(static_cast<float>(x), static_cast<float>(y));
  }
  void SetScale(float x, float y) {
    scaleX_ = x;
    scaleY_ = y;
  }
  FloatPair GetRotationCenter() const { return {rotationCenterX_, rotationCenterY_}; }
  FloatPair GetScale() const { return {scaleX_, scaleY_}; }
  FloatPair GetScalingCenter() const { return {scalingCenterX_, scalingCenterY_}; }
  void SetAdditive(uint32_t additive) { additive_ = additive; }
  uint32_t GetAdditive() const { return additive_; }
  bool IsSharedLayer() const { return shared_ != 0; }

  // Takes the layer as the picture (its info header's size is drawn) at (x, y) with the
  // priority, joining the draw list unless it is kNoPriority.
  void AttachLayer(ILayer* layer, int32_t x, int32_t y, uint32_t priority) override;
  // Draws the other sprite's picture, which stays the other's, from the other's rectangle and
  // priority.
  void CreateShared(CSpriteTexture* other);
  // A new cleared picture of the size; the rectangle keeps its top-left corner.
  void Resize(int32_t width, int32_t height) override;
  // The picture draws from the texture (see CTextureLayer::AttachTexture).
  void AttachTexture(CDirect3DTexture* texture);
  CTextureLayer* GetTextureLayer();

  void SetupRotation(const CSpriteStep& step) override;
  void SetupScale(const CSpriteStep& step) override;
  void BeginStepEx(uint32_t kinds, int32_t duration) override;
  void UpdateStepEx(uint32_t kinds, int32_t elapsed, int32_t duration) override;
  void FinishStepEx(uint32_t kinds) override;

 protected:
  // The source rectangle through the world matrix, modulated by alpha (0-255).
  void MakeQuad(uint32_t alpha, platform::QuadCorner quad[4]) const;
  // Draws the texture's quad with the world matrix's scale to the window: where the window shows
  // the logical screen at another size the texels are smoothed, so that lines one pixel wide
  // (the strokes of small captions) survive the shrinking; at the logical size, and into a
  // capture, quads stay whole-pixel copies.
  static int32_t DrawScaledToWindow(platform::IRenderDevice* device, platform::TextureId texture,
                                    const platform::QuadCorner quad[4], platform::QuadBlend blend);

 private:
  // Frees the picture, or only lets go of it when it is shared.
  void DropPicture();
  // The end common to the ways a picture is taken: the sprite becomes drawable, its rectangle,
  // priority and position are set and it joins the draw list unless the priority is kNoPriority.
  void Place(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority);
  // The picture's texture ready on the drawing object's device, with the device; 0 when there is
  // nothing to draw, or (failed set) when the device refused it.
  platform::TextureId PrepareOnDevice(platform::IRenderDevice** device, bool* failed);

  Matrix4 world_;
  float x_ = 0.0f;
  float y_ = 0.0f;
  platform::Rect source_;
  float scalingCenterX_ = 0.0f;
  float scalingCenterY_ = 0.0f;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  float rotationCenterX_ = 0.0f;
  float rotationCenterY_ = 0.0f;
  float angle_ = 0.0f;  // degrees
  uint32_t additive_ = 0;
  uint32_t shared_ = 0;
  bool drawable_ = false;  // made, attached or shared, and not released
  // Step state of the rotation and scale kinds.
  int32_t angleFrom_ = 0;
  int32_t angleTo_ = 0;
  float scaleFrom_[2] = {1.0f, 1.0f};
  float scaleTo_[2] = {1.0f, 1.0f};
};
