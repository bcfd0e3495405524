/*
 * Draws a sprite's texture picture as one quad on the device. Create, AttachLayer and CreateShared
 * each give the sprite a picture and end in Place, which makes it drawable and may list it. Render
 * turns position, scale and angle into the world matrix, and Draw and HidesArea read that matrix,
 * so a change shows only after the next Render. The step methods move angle and scale over time by
 * the same path. While shared_ is set, layer_ points at another sprite's picture and must be let
 * go of, not freed.
 */
#include "graphics/sprite_texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

#include "frame/exceptions.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/direct3d_error.h"
#include "graphics/sprite_manager.h"
#include "graphics/texture_layer.h"
#include "platform/text_codec.h"

namespace {

constexpr float kRadiansPerDegree = 0.017453292f;

// Gives back a finished picture or throws; when Create throws, the holder frees the half-made one.
std::unique_ptr<CTextureLayer> MakePicture(int32_t width, int32_t height) {
  std::unique_ptr<CTextureLayer> picture(new (std::nothrow) CTextureLayer);
  if (!picture) throw CExecException(platform::Sjis("テクスチャーオブジェクトの作成に失敗しました。"));
  picture->Create(width, height);
  return picture;
}

}  // namespace

CSpriteTexture::CSpriteTexture() : CSpriteLayer(kTexture) {}

// A shared picture must be let go of before the base class destroys layer_, or the other sprite's
// picture would be deleted.
CSpriteTexture::~CSpriteTexture() { CSpriteTexture::Release(); }

int CSpriteTexture::Create(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority) {
  // Made before the old picture is dropped, so that a throw leaves the sprite as it was.
  std::unique_ptr<CTextureLayer> picture = MakePicture(width, height);
  DropPicture();
  layer_ = std::move(picture);
  ILayer::Create(width, height);
  source_ = platform::Rect{0, 0, width, height};
  additive_ = 0;
  Place(x, y, width, height, priority);
  return 1;
}

void CSpriteTexture::AttachLayer(ILayer* layer, int32_t x, int32_t y, uint32_t priority) {
  DropPicture();
  layer_.reset(layer);
  // The size asked for is drawn, not the allocated one around it.
  const BitmapInfoHeader* header = layer ? layer->GetInfoHeader() : nullptr;
  const int32_t width = header ? header->width : 0;
  // A bitmap header has a negative height when its rows run from the top down: -480 is drawn as
  // 480. A null layer gives a 0 by 0 sprite.
  const int32_t height = header ? std::abs(header->height) : 0;
  ILayer::Create(width, height);
  source_ = platform::Rect{0, 0, width, height};
  additive_ = 0;
  Place(x, y, width, height, priority);
}

void CSpriteTexture::CreateShared(CSpriteTexture* other) {
  // Sharing with itself would free the very picture to be shared. The other sprite must keep its
  // picture for as long as this one uses it.
  if (!other || other == this) return;
  DropPicture();
  layer_.reset(other->layer_.get());
  shared_ = 1;
  source_ = other->source_;
  const platform::Rect rect = other->rect_;
  Place(rect.left, rect.top, rect.Width(), rect.Height(), other->priority_);
}

void CSpriteTexture::Place(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority) {
  drawable_ = true;
  priority_ = priority;
  rect_ = platform::Rect{x, y, x + width, y + height};
  SetPosition(x, y);
  if (priority != kNoPriority) {
    // Joins last, when the rectangle and priority are set, because Add sorts by priority. Add does
    // not move a sprite already listed, so its new priority counts from the next sort.
    if (CSpriteManager* manager = GetSpriteManager()) manager->Add(this);
  }
}

void CSpriteTexture::DropPicture() {
  if (shared_) {
    (void)layer_.release();  // the other sprite's
    shared_ = 0;
  } else {
    layer_.reset();
  }
}

void CSpriteTexture::Release() {
  if (shared_) {
    (void)layer_.release();
    shared_ = 0;
  }
  // The base would otherwise find the shared picture still in layer_. Clearing drawable_ then
  // stops Draw and HidesArea until Place runs again.
  CSpriteLayer::Release();
  drawable_ = false;
}

// Does not go through Place: priority, position and additive mode stay, and a released sprite
// stays undrawable. A shared picture is replaced by one of the sprite's own.
void CSpriteTexture::Resize(int32_t width, int32_t height) {
  std::unique_ptr<CTextureLayer> picture = MakePicture(width, height);
  DropPicture();
  layer_ = std::move(picture);
  ILayer::Create(width, height);
  source_ = platform::Rect{0, 0, width, height};
  rect_ = platform::Rect{rect_.left, rect_.top, rect_.left + width, rect_.top + height};
}

void CSpriteTexture::AttachTexture(CDirect3DTexture* texture) {
  if (CTextureLayer* picture = GetTextureLayer()) {
    picture->AttachTexture(texture);
  } else {
    delete texture;  // taken, as the picture would have
  }
}

// Null without a picture, and also when AttachLayer took a layer of another kind.
CTextureLayer* CSpriteTexture::GetTextureLayer() { return dynamic_cast<CTextureLayer*>(layer_.get()); }

void CSpriteTexture::SetPositionFloat(float x, float y) {
  x_ = x;
  y_ = y;
  // Named with its class because the override of SetPosition calls this method and would recurse
  // without end.
  CSprite::SetPosition(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

platform::Point CSpriteTexture::GetPosition() {
  return platform::Point{static_cast<int32_t>(x_), static_cast<int32_t>(y_)};
}

int CSpriteTexture::OnLostDevice() { return drawable_ ? 0 : platform::kRenderFail; }

int CSpriteTexture::OnResetDevice() { return drawable_ ? 0 : platform::kRenderFail; }

int CSpriteTexture::Render() {
  // Whole degrees only: a slowly turning sprite steps from degree to degree.
  const float radians = std::trunc(angle_) * kRadiansPerDegree;
  const Matrix4 sprite = Matrix4::Transformation2D(scalingCenterX_, scalingCenterY_, scaleX_, scaleY_, rotationCenterX_,
                                                   rotationCenterY_, radians, x_, y_);
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  DestinationRect destination;
  // Without an app the scale stays 1. With a scale of 2 and a destination x of 10, logical x 100
  // lands at 100 / 2 + 10 = 60.
  if (CDirect3DApp* app = FindDirect3DApp()) {
    scaleX = app->GetScaleX();
    scaleY = app->GetScaleY();
    destination = app->GetDestination();
  }
  // From the logical screen to the drawn area of the back buffer.
  world_ = sprite * Matrix4::Scaling(1.0f / scaleX, 1.0f / scaleY, 1.0f) *
           Matrix4::Translation(static_cast<float>(destination.x), static_cast<float>(destination.y), 0.0f);
  return 0;
}

void CSpriteTexture::MakeQuad(uint32_t alpha, platform::QuadCorner quad[4]) const {
  const float width = static_cast<float>(source_.Width());
  const float height = static_cast<float>(source_.Height());
  // Clockwise from the top left; HidesArea relies on this order. The texture coordinates are in
  // texels, offset by the source rectangle.
  const float corners[4][2] = {{0.0f, 0.0f}, {width, 0.0f}, {width, height}, {0.0f, height}};
  for (int i = 0; i < 4; ++i) {
    world_.TransformPoint(corners[i][0], corners[i][1], &quad[i].x, &quad[i].y);
    quad[i].u = static_cast<float>(source_.left) + corners[i][0];
    quad[i].v = static_cast<float>(source_.top) + corners[i][1];
    // Alpha fills the top byte, so 128 gives 0x80FFFFFF; a value above 255 would lose its high
    // bits.
    quad[i].colour = alpha << 24 | 0xFFFFFF;
  }
}

platform::TextureId CSpriteTexture::PrepareOnDevice(platform::IRenderDevice** device, bool* failed) {
  *failed = false;
  CTextureLayer* picture = GetTextureLayer();
  // Returns before device is written, so callers start it at null. Having nothing to draw is not a
  // failure, and failed stays false.
  if (!picture || (!picture->HasPixels() && !picture->GetTexture())) return 0;
  CDirect3DApp* app = FindDirect3DApp();
  *device = app ? app->GetDevice() : nullptr;
  if (!*device) return 0;
  const platform::TextureId texture = picture->PrepareTexture(*device, app->GetDeviceSerial());
  *failed = texture == 0;
  return texture;
}

void CSpriteTexture::Draw(ILayer*) {
  if (!IsVisible() || alpha_ < 1.0f || !drawable_) return;
  platform::IRenderDevice* device = nullptr;
  bool failed = false;
  const platform::TextureId texture = PrepareOnDevice(&device, &failed);
  if (failed) ShowAppError(tagDirect3DException(platform::kRenderFail).GetText(), 0);
  if (texture == 0) return;
  const uint32_t alpha = static_cast<uint32_t>(std::min(GetAlpha(), 255));
  platform::QuadCorner quad[4];
  MakeQuad(alpha, quad);
  platform::QuadBlend blend = platform::QuadBlend::kAlpha;
  // Additive wins over the other modes. Blending is skipped only when neither the sprite's alpha
  // nor the picture lets anything through.
  if (additive_ == 1) {
    blend = platform::QuadBlend::kAdd;
  } else if (alpha == 255 && GetTextureLayer()->IsOpaque()) {
    blend = platform::QuadBlend::kOpaque;
  }
  const int32_t result = DrawScaledToWindow(device, texture, quad, blend);
  if (result < 0) ShowAppError(tagDirect3DException(result).GetText(), 0);
}

int32_t CSpriteTexture::DrawScaledToWindow(platform::IRenderDevice* device, platform::TextureId texture,
                                           const platform::QuadCorner quad[4], platform::QuadBlend blend) {
  const CDirect3DApp* app = FindDirect3DApp();
  const int32_t smoothed = device->SetTextureSmoothing(texture, app && app->DrawsScaled());
  // A negative result ends the draw and reaches Draw, which reports it as it does one from
  // DrawQuad.
  if (smoothed < 0) return smoothed;
  return device->DrawQuad(texture, quad, blend);
}

bool CSpriteTexture::HidesArea(const platform::Rect& area) {
  // The cheap tests come first; readying the texture on the device is left to the end.
  if (!IsVisible() || !drawable_ || additive_ == 1 || GetAlpha() < 255) return false;
  platform::QuadCorner quad[4];
  MakeQuad(255, quad);
  // Upright: the corners go top-left, top-right, bottom-right, bottom-left on the target.
  const bool upright = quad[0].y == quad[1].y && quad[2].y == quad[3].y && quad[0].x == quad[3].x &&
                       quad[1].x == quad[2].x && quad[0].x < quad[1].x && quad[0].y < quad[3].y;
  // Edges that just meet count as covering: a quad from 0 to 640 hides an area from 0 to 640. A
  // turned or mirrored quad is refused, which costs only extra drawing.
  if (!upright || quad[0].x > static_cast<float>(area.left) || quad[0].y > static_cast<float>(area.top) ||
      quad[2].x < static_cast<float>(area.right) || quad[2].y < static_cast<float>(area.bottom)) {
    return false;
  }
  platform::IRenderDevice* device = nullptr;
  bool failed = false;
  // A texture that cannot be readied counts as not hiding, so what lies below is still drawn. A
  // nonzero texture also means that GetTextureLayer is not null.
  return PrepareOnDevice(&device, &failed) != 0 && GetTextureLayer()->IsOpaque();
}

void CSpriteTexture::SetupRotation(const CSpriteStep& step) {
  kinds_ |= CSpriteStep::kRotation;
  // Steps turn between whole degrees: 12.7 becomes 12.
  angleFrom_ = static_cast<int32_t>(step.angleFrom);
  angleTo_ = static_cast<int32_t>(step.angleTo);
  rotationCenterX_ = static_cast<float>(step.rotationCenterX);
  rotationCenterY_ = static_cast<float>(step.rotationCenterY);
  angle_ = static_cast<float>(angleFrom_);
}

void CSpriteTexture::SetupScale(const CSpriteStep& step) {
  kinds_ |= CSpriteStep::kScale;
  // The first pair is the start and the second the end. Unlike the angle, the scale is not applied
  // until BeginStepEx.
  scaleFrom_[0] = step.scale[0];
  scaleFrom_[1] = step.scale[1];
  scaleTo_[0] = step.scale[2];
  scaleTo_[1] = step.scale[3];
  scalingCenterX_ = static_cast<float>(step.scaleCenterX);
  scalingCenterY_ = static_cast<float>(step.scaleCenterY);
}

void CSpriteTexture::BeginStepEx(uint32_t kinds, int32_t duration) {
  if (kinds & CSpriteStep::kRotation) angle_ = static_cast<float>(angleFrom_);
  if (kinds & CSpriteStep::kScale) SetScale(scaleFrom_[0], scaleFrom_[1]);
  CSpriteLayer::BeginStepEx(kinds, duration);
}

void CSpriteTexture::UpdateStepEx(uint32_t kinds, int32_t elapsed, int32_t duration) {
  const float e = static_cast<float>(elapsed);
  const float d = static_cast<float>(duration);
  if (kinds & CSpriteStep::kRotation) {
    // The product is formed in 64 bits so that a long turn cannot overflow; wherever the 32-bit
    // product fits the result is the same.
    const int64_t product = (int64_t{angleTo_} - angleFrom_) * elapsed;
    // From 0 to 90 degrees, tick 3 of 10 gives 270 / 10 + 0 = 27. Angles are not wrapped, so 0 to
    // 720 makes two turns. The duration divides and must not be 0.
    angle_ = static_cast<float>(product) / d + static_cast<float>(angleFrom_);
  }
  if (kinds & CSpriteStep::kScale) {
    scaleX_ = (scaleTo_[0] - scaleFrom_[0]) * e / d + scaleFrom_[0];
    scaleY_ = (scaleTo_[1] - scaleFrom_[1]) * e / d + scaleFrom_[1];
  }
  CSpriteLayer::UpdateStepEx(kinds, elapsed, duration);
}

// The scale is set to its exact end, whatever rounding or a last update short of the duration
// left.
void CSpriteTexture::FinishStepEx(uint32_t kinds) {
  // The angle keeps the value of the last tick.
  if (kinds & CSpriteStep::kScale) SetScale(scaleTo_[0], scaleTo_[1]);
  CSpriteLayer::FinishStepEx(kinds);
}
