// Layers whose pixels live in main memory, stored bottom-up like a 32-bit DIB (the first row in
// memory is the bottom row of the picture; stride 4 × width, no padding).
//   CDIB    the plain memory bitmap in which pictures are decoded and composed (type 0);
//   CDIBDC  a CDIB whose pixels can also be drawn on as text through a drawing context (type 1).
#pragma once
#include <cstdint>

#include "graphics/layer.h"
#include "platform/drawing_context.h"

class CDIB : public ILayer {
 public:
  CDIB() = default;
  ~CDIB() override;

  // Allocates width × height zeroed pixels; throws CExecException when the size is negative,
  // too large, or the memory cannot be had (the layer is then left without pixels).
  void Create(int32_t width, int32_t height) override;
  void Release() override;
  int GetType() override { return kDib; }
  intptr_t GetOffset(int32_t x, int32_t y) override;
  intptr_t GetPitch() override;
  uint8_t* GetBits() override { return bits_; }
  platform::DrawingContext* GetDC() override { return nullptr; }
  int Lock() override { return 0; }
  int Unlock() override { return 0; }
  // Gives up the old pixels and creates new, zeroed ones at the new size.
  void Resize(int32_t width, int32_t height) override;

 protected:
  uint8_t* bits_ = nullptr;
};

class CDIBDC : public CDIB {
 public:
  CDIBDC() = default;
  ~CDIBDC() override;

  void Create(int32_t width, int32_t height) override;
  void Release() override;
  int GetType() override { return kDibDc; }
  // The context over this layer's pixels; null while it has none.
  platform::DrawingContext* GetDC() override;

 private:
  platform::DrawingContext dc_;
};
