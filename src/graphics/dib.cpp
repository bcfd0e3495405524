/*
 * Allocates and frees the zeroed pixel memory behind the two bitmap layers. The second kind lays a
 * drawing context over that same memory, so the context is made after the pixels and dropped
 * before them.
 */
#include "graphics/dib.h"

#include <cstdlib>
#include <limits>

#include "frame/exceptions.h"
#include "platform/text_codec.h"

CDIB::~CDIB() { CDIB::Release(); }

void CDIB::Create(int32_t width, int32_t height) {
  CDIB::Release();
  // The byte count must fit the signed 32-bit sizes and offsets that callers compute with.
  const int64_t pixels = int64_t{width} * height;
  if (width < 0 || height < 0 || pixels > std::numeric_limits<int32_t>::max() / 4) {
    throw CExecException(platform::Sjis("CDIB::Create : バッファの確保に失敗しました"));
  }
  uint8_t* bits = nullptr;
  if (pixels > 0) {
    bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(pixels), 4));
    if (!bits) throw CExecException(platform::Sjis("CDIB::Create : バッファの確保に失敗しました"));
  }
  ILayer::Create(width, height);
  bits_ = bits;
}

void CDIB::Release() {
  std::free(bits_);
  bits_ = nullptr;
}

intptr_t CDIB::GetOffset(int32_t x, int32_t y) {
  // Row 0 lies last in memory: in a layer 2 wide and 3 high the stride is 8, so pixel (1, 0) is at
  // 2 * 8 + 4 = 20, and the negative pitch leads from there to row 1.
  return (intptr_t{GetHeight()} - 1 - y) * GetStride() + intptr_t{x} * 4;
}

intptr_t CDIB::GetPitch() { return -intptr_t{GetStride()}; }

void CDIB::Resize(int32_t width, int32_t height) {
  Release();
  Create(width, height);
  size_ = LayerSize{width, height};
}

CDIBDC::~CDIBDC() { CDIBDC::Release(); }

void CDIBDC::Create(int32_t width, int32_t height) {
  CDIBDC::Release();
  CDIB::Create(width, height);
  if (bits_) dc_ = platform::DrawingContext{bits_ + GetOffset(0, 0), width, height, GetPitch()};
}

void CDIBDC::Release() {
  dc_ = platform::DrawingContext{};
  CDIB::Release();
}

platform::DrawingContext* CDIBDC::GetDC() { return dc_.bits ? &dc_ : nullptr; }
