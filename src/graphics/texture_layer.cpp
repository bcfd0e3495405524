#include "graphics/texture_layer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Whether every pixel of the area has alpha 255: the pixels are and-ed together sixteen bytes at
// a time, a row at a time, so that a clear pixel ends the look at the end of its row.
bool AllOpaque(const uint8_t* first, intptr_t pitch, int32_t width, int32_t height) {
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = first + pitch * y;
    int32_t x = 0;
    uint32_t together = 0xFFFFFFFFu;
#if defined(__SSE2__)
    __m128i all = _mm_set1_epi32(-1);
    for (; x + 4 <= width; x += 4) {
      all = _mm_and_si128(all, _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x * 4)));
    }
    all = _mm_and_si128(all, _mm_shuffle_epi32(all, _MM_SHUFFLE(1, 0, 3, 2)));
    all = _mm_and_si128(all, _mm_shuffle_epi32(all, _MM_SHUFFLE(2, 3, 0, 1)));
    together = static_cast<uint32_t>(_mm_cvtsi128_si32(all));
#endif
    for (; x < width; ++x) {
      uint32_t pixel;
      std::memcpy(&pixel, row + x * 4, 4);
      together &= pixel;
    }
    if ((together >> 24) != 0xFF) return false;
  }
  return true;
}

// The smallest rectangle of the area (relative to its first pixel) that holds every pixel whose
// alpha is not 0; empty when there is none. A row is read from each end only as far as the
// rectangle found so far, so that an opaque picture ends the look at once.
platform::Rect ContentBounds(const uint8_t* first, intptr_t pitch, int32_t width, int32_t height) {
  auto clearAt = [&](int32_t x, int32_t y) { return first[pitch * y + x * 4 + 3] == 0; };
  auto clearRow = [&](int32_t y) {
    for (int32_t x = 0; x < width; ++x) {
      if (!clearAt(x, y)) return false;
    }
    return true;
  };
  int32_t top = 0;
  while (top < height && clearRow(top)) ++top;
  if (top == height) return {};
  int32_t bottom = height;
  while (clearRow(bottom - 1)) --bottom;
  int32_t left = width, right = 0;
  for (int32_t y = top; y < bottom; ++y) {
    int32_t x = 0;
    while (x < left && clearAt(x, y)) ++x;
    left = std::min(left, x);
    x = width;
    while (x > right && clearAt(x - 1, y)) --x;
    right = std::max(right, x);
  }
  return platform::Rect{left, top, std::max(left, right), bottom};
}

// The lock levels LimitChange keeps a bit for.
constexpr int32_t kTrackedLockLevels = 64;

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
  changed_ = Whole();
  uniform_ = 0;  // the system's zeroed pages
  pixelsHoldUniform_ = true;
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
  uniform_.reset();
  textureWidth_ = textureHeight_ = 0;
  pitch_ = 0;
}

void CTextureLayer::FreeDeviceTexture() {
  if (texture_ != 0) ReleaseDeviceTexture(texture_, textureSerial_);
  texture_ = 0;
  opaque_ = false;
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

uint8_t* CTextureLayer::GetBits() {
  CSectionLock hold(lock_);
  if (uniform_) {
    // Whoever has the pixels may change any of them from now on.
    if (!pixelsHoldUniform_) {
      std::fill_n(reinterpret_cast<uint32_t*>(pixels_.get()), static_cast<size_t>(textureWidth_) * textureHeight_,
                  *uniform_);
    }
    uniform_.reset();
  }
  return pixels_.get();
}

void CTextureLayer::FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t flag) {
  if (flag != 0) {
    CSectionLock hold(lock_);
    // Within a nest the fill must land between the nest's own writes, in the pixels.
    if (pixels_ && lockCount_ == 0 && x <= 0 && y <= 0 && int64_t{x} + w >= textureWidth_ &&
        int64_t{y} + h >= textureHeight_) {
      pixelsHoldUniform_ = pixelsHoldUniform_ && uniform_ == colour;
      uniform_ = colour;
      changed_ = Whole();
      return;
    }
  }
  ILayer::FillRect(x, y, w, h, colour, flag);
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
  --lockCount_;
  const uint64_t level = lockCount_ < kTrackedLockLevels ? uint64_t{1} << lockCount_ : 0;
  if ((limitedLevels_ & level) == 0) nestChangesAll_ = true;
  limitedLevels_ &= ~level;
  if (lockCount_ == 0) {
    changed_ = platform::Union(changed_, nestChangesAll_ ? Whole() : nestArea_);
    nestArea_ = {};
    nestChangesAll_ = false;
  }
  lock_.Leave();
  lock_.Leave();  // the one Lock entered
  return 0;
}

void CTextureLayer::LimitChange(int32_t x, int32_t y, int32_t w, int32_t h) {
  CSectionLock hold(lock_);
  if (lockCount_ == 0) return;
  if (lockCount_ <= kTrackedLockLevels) limitedLevels_ |= uint64_t{1} << (lockCount_ - 1);
  // Cut to the pixels, in 64 bits so that no sum overflows.
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t{x} + std::max(w, 0), textureWidth_);
  const int64_t bottom = std::min<int64_t>(int64_t{y} + std::max(h, 0), textureHeight_);
  if (left >= right || top >= bottom) return;
  nestArea_ = platform::Union(nestArea_, platform::Rect{static_cast<int32_t>(left), static_cast<int32_t>(top),
                                                        static_cast<int32_t>(right), static_cast<int32_t>(bottom)});
}

platform::Rect CTextureLayer::Whole() const { return platform::Rect{0, 0, textureWidth_, textureHeight_}; }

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
    changed_ = Whole();
  }
  const uint64_t generation = device->GetTextureGeneration();
  if (generation != uploadedGeneration_) changed_ = Whole();
  if (!platform::IsEmpty(changed_) && uniform_) {
    if (device->FillTexture(texture_, *uniform_) < 0) return 0;
    opaque_ = (*uniform_ >> 24) == 0xFF;
    uploadedGeneration_ = generation;
    changed_ = {};
  }
  if (!platform::IsEmpty(changed_)) {
    const uint8_t* first = pixels_.get() + GetOffset(changed_.left, changed_.top);
    if (device->UpdateTexture(texture_, changed_, first, pitch_) < 0) return 0;
    const bool whole =
        changed_.left == 0 && changed_.top == 0 && changed_.right == textureWidth_ && changed_.bottom == textureHeight_;
    if (opaque_ || whole) opaque_ = AllOpaque(first, pitch_, changed_.Width(), changed_.Height());
    // A part changed counts as content where it lies (the device knows that much); a whole
    // picture is looked at for where it is clear.
    if (whole && !opaque_)
      device->SetTextureContent(texture_, ContentBounds(first, pitch_, textureWidth_, textureHeight_));
    uploadedGeneration_ = generation;
    changed_ = {};
  }
  return texture_;
}
