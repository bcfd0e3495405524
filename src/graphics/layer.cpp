// The layer base: the multiply table and the addressing every implementation shares.
#include "graphics/layer.h"

#include <array>

const uint8_t* ILayer::MultiplyTable() {
  // Built once, on first use, and never freed; read-only afterwards, so any thread may read it.
  static const std::array<uint8_t, 65536> table = [] {
    std::array<uint8_t, 65536> t{};
    for (uint32_t a = 0; a < 256; ++a) {
      for (uint32_t b = 0; b < 256; ++b) t[a * 256 + b] = static_cast<uint8_t>(a * b / 255);
    }
    return t;
  }();
  return table.data();
}

ILayer::ILayer() { MultiplyTable(); }

ILayer::~ILayer() = default;

void ILayer::Create(int32_t width, int32_t height) {
  info_ = BitmapInfoHeader{};
  info_.width = width;
  info_.height = height;
  info_.sizeImage =
      static_cast<uint32_t>(static_cast<uint64_t>(static_cast<uint32_t>(width)) * static_cast<uint32_t>(height) * 4u);
}

uint8_t* ILayer::GetPixelAddress(int32_t x, int32_t y) {
  uint8_t* bits = GetBits();
  return bits ? bits + GetOffset(x, y) : nullptr;
}

const BitmapInfoHeader* ILayer::GetInfoHeader() { return &info_; }

int32_t ILayer::GetWidth() { return info_.width; }

int32_t ILayer::GetHeight() { return info_.height; }

int32_t ILayer::GetStride() { return static_cast<int32_t>(static_cast<int64_t>(info_.width) * info_.bitCount / 8); }

int ILayer::Lock() { return 0; }
void ILayer::LimitChange(int32_t, int32_t, int32_t, int32_t) {}

int ILayer::Unlock() { return 0; }

void ILayer::Resize(int32_t width, int32_t height) { size_ = LayerSize{width, height}; }

LayerSize ILayer::GetSize() { return size_; }

const uint8_t* ILayer::GetBlendTable() { return MultiplyTable(); }
