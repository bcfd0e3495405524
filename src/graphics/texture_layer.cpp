#include "graphics/texture_layer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "frame/exceptions.h"
#include "frame/win_app.h"
#include "graphics/direct3d_app.h"
#include "graphics/direct3d_error.h"
#include "platform/large_blocks.h"
#include "platform/text_codec.h"

namespace {

// The side the device allocates for a request: powers of two start at 2.
int64_t AllocatedSide(int64_t request, bool powerOfTwo, int32_t maximum) {
  int64_t side = request;
  if (powerOfTwo) {
    side = 2;
    while (side < request) side *= 2;
  }
  return std::min<int64_t>(side, maximum);
}

[[noreturn]] void ThrowSizeError(uint32_t w, uint32_t h, uint32_t tw, uint32_t th, const platform::DeviceCaps& caps) {
  char numbers[128];
  std::snprintf(numbers, sizeof numbers, " %u x %u -> %u x %u max( %d x %d )", w, h, tw, th, caps.maxTextureWidth,
                caps.maxTextureHeight);
  throw CExecException(platform::Sjis("作成不可能なサイズを指定しています") + numbers);
}

[[noreturn]] void ThrowAllocationError(uint32_t w, uint32_t h) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, " %u x %u", w, h);
  throw CExecException(platform::Sjis("テクスチャーの作成に失敗しました。") + numbers);
}

void ShowDeviceFailure(HRESULT code) { ShowAppError(tagDirect3DException(code).GetText(), 0); }

}  // namespace

CDirect3DTexture::~CDirect3DTexture() {
  if (texture_ != 0) ReleaseDeviceTexture(texture_, deviceSerial_);
}

void CTextureLayer::FreePixels::operator()(uint8_t* pixels) const { platform::FreeZeroed(pixels); }

CTextureLayer::~CTextureLayer() { CTextureLayer::Release(); }

void CTextureLayer::Create(int32_t width, int32_t height) {
  CSectionLock hold(lock_);
  ReleaseLocked();
  CDirect3DApp* app = FindDirect3DApp();
  if (!app) throw tagDirect3DExecException(platform::kRenderFail);
  const platform::DeviceCaps caps = app->GetTextureCaps();
  int64_t tw = AllocatedSide(width, caps.powerOfTwoTextures, caps.maxTextureWidth);
  int64_t th = AllocatedSide(height, caps.powerOfTwoTextures, caps.maxTextureHeight);
  if (caps.squareTextures) tw = th = std::max(tw, th);
  if (tw < width || th < height) {
    ThrowSizeError(static_cast<uint32_t>(width), static_cast<uint32_t>(height), static_cast<uint32_t>(tw),
                   static_cast<uint32_t>(th), caps);
  }
  if (!app->GetDevice()) throw tagDirect3DExecException(platform::kRenderFail);
  // The device refuses a texture without pixels.
  if (tw <= 0 || th <= 0) throw tagDirect3DExecException(platform::kRenderInvalidCall);
  const size_t pixelCount = static_cast<size_t>(tw) * static_cast<size_t>(th);
  pixels_.reset(pixelCount <= SIZE_MAX / 4 ? static_cast<uint8_t*>(platform::AllocateZeroed(pixelCount * 4)) : nullptr);
  if (!pixels_) ThrowAllocationError(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
  textureWidth_ = static_cast<int32_t>(tw);
  textureHeight_ = static_cast<int32_t>(th);
  pitch_ = static_cast<intptr_t>(tw) * 4;
  changed_ = true;
  ILayer::Create(width, height);
}

void CTextureLayer::Release() {
  CSectionLock hold(lock_);
  ReleaseLocked();
}

void CTextureLayer::ReleaseLocked() {
  FreeDeviceTexture();
  attached_.reset();
  pixels_.reset();
  textureWidth_ = textureHeight_ = 0;
  pitch_ = 0;
}

void CTextureLayer::FreeDeviceTexture() {
  if (texture_ != 0) ReleaseDeviceTexture(texture_, textureSerial_);
  texture_ = 0;
}

intptr_t CTextureLayer::GetOffset(int32_t x, int32_t y) {
  const intptr_t bytesPerPixel = textureWidth_ > 0 ? pitch_ / textureWidth_ : 0;
  return bytesPerPixel * x + pitch_ * y;
}

int CTextureLayer::Lock() {
  lock_.Enter();
  if (!pixels_) {
    // A refused lock is not followed by an Unlock: the section must not stay held, or every
    // other thread that draws this layer would wait for ever.
    lock_.Leave();
    ShowDeviceFailure(platform::kRenderFail);
    return platform::kRenderFail;
  }
  ++lockCount_;
  return 0;
}

int CTextureLayer::Unlock() {
  lock_.Enter();
  if (lockCount_ == 0) {
    lock_.Leave();
    if (!pixels_) {
      ShowDeviceFailure(platform::kRenderFail);
      return platform::kRenderFail;
    }
    return 0;
  }
  if (--lockCount_ == 0) changed_ = true;
  lock_.Leave();
  lock_.Leave();  // the one Lock entered
  return 0;
}

void CTextureLayer::Resize(int32_t width, int32_t height) {
  Release();
  Create(width, height);
}

void CTextureLayer::AttachTexture(CDirect3DTexture* texture) {
  CSectionLock hold(lock_);
  ReleaseLocked();
  attached_.reset(texture);
  if (texture) {
    textureWidth_ = texture->GetWidth();
    textureHeight_ = texture->GetHeight();
  }
}

platform::TextureId CTextureLayer::PrepareTexture(platform::IRenderDevice* device, uint64_t deviceSerial) {
  if (!device) return 0;
  CSectionLock hold(lock_);
  if (attached_) return attached_->GetDeviceSerial() == deviceSerial ? attached_->Get() : 0;
  if (!pixels_) return 0;
  if (texture_ != 0 && textureSerial_ != deviceSerial) FreeDeviceTexture();
  if (texture_ == 0) {
    texture_ = device->CreateTexture(textureWidth_, textureHeight_, false);
    if (texture_ == 0) return 0;
    textureSerial_ = deviceSerial;
    changed_ = true;
  }
  const uint64_t generation = device->GetTextureGeneration();
  if (changed_ || generation != uploadedGeneration_) {
    const platform::Rect whole{0, 0, textureWidth_, textureHeight_};
    if (device->UpdateTexture(texture_, whole, pixels_.get(), pitch_) < 0) return 0;
    uploadedGeneration_ = generation;
    changed_ = false;
  }
  return texture_;
}
