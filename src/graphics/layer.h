// The picture interface of the engine: a rectangle of 32-bit pixels (bytes B, G, R, A; straight
// alpha, 0 transparent) addressed row by row through a signed pitch, locked around every access,
// and combined with other pictures by the software blitter carried by this base class. Every
// operation is written once against the addressing operations, so the same code serves
// bottom-up memory bitmaps and top-down locked textures.
//
// Rectangles are (x, y, w, h) with (0, 0) the top-left pixel. A rectangle is clipped to every
// layer it touches (the part inside all of them is drawn, the source moved with it); an empty
// rectangle does nothing and locks nothing. Opacities and levels are clamped to 0..255 after
// their guards.
#pragma once
#include <cstdint>

namespace platform {
struct DrawingContext;
}

struct BitmapInfoHeader {
  uint32_t size = 40;
  int32_t width = 0;
  int32_t height = 0;  // positive: rows stored bottom-up
  uint16_t planes = 1;
  uint16_t bitCount = 32;
  uint32_t compression = 0;
  uint32_t sizeImage = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t clrUsed = 0;
  uint32_t clrImportant = 0;
};

struct LayerSize {
  int32_t width = 0;
  int32_t height = 0;
};

class ILayer {
 public:
  enum Type : int { kDib = 0, kDibDc = 1, kTexture = 2 };

  ILayer();  // builds the multiply table with the first layer
  virtual ~ILayer();
  ILayer(const ILayer&) = delete;
  ILayer& operator=(const ILayer&) = delete;

  // --- Addressing (implementations supply these) ---
  virtual void Create(int32_t width, int32_t height);  // fills the info header only
  virtual void Release() = 0;
  virtual int GetType() = 0;
  virtual intptr_t GetOffset(int32_t x, int32_t y) = 0;  // byte offset of pixel (x, y) from GetBits
  virtual intptr_t GetPitch() = 0;                       // signed step from a row to the one below
  virtual uint8_t* GetPixelAddress(int32_t x, int32_t y);
  virtual uint8_t* GetBits() = 0;
  virtual platform::DrawingContext* GetDC() = 0;  // null for layers that cannot be drawn on as text
  virtual const BitmapInfoHeader* GetInfoHeader();
  virtual int32_t GetWidth();
  virtual int32_t GetHeight();
  virtual int32_t GetStride();
  virtual int Lock();    // 0 on success; pixels may be touched only between Lock and Unlock
  virtual int Unlock();  // 0 on success
  // Between Lock and Unlock: what this level of the lock changes lies inside (x, y, w, h); an
  // empty rectangle says it only reads. A level that says nothing may have changed any pixel.
  // Layers whose pixels are copied elsewhere (textures) copy only what changed.
  virtual void LimitChange(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void Resize(int32_t width, int32_t height);
  virtual LayerSize GetSize();
  virtual const uint8_t* GetBlendTable();

  // --- Two-layer operations, called on the destination ---
  virtual void Copy(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t flag);
  virtual void AlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy);
  virtual void TransparentCopy(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy);
  virtual void CopyAlpha(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy);
  virtual void BlendOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                            int32_t opacity, int32_t flag);
  virtual void CrossFade(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t level,
                         ILayer* srcB);
  virtual void AlphaBlendOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                                 int32_t opacity);
  virtual void Multiply(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                        int32_t opacity);
  virtual void Difference(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                          int32_t opacity);
  virtual void Screen(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t opacity);
  virtual void Overlay(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                       int32_t opacity);
  virtual void ColorDodge(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                          int32_t opacity);
  virtual void ColorBurn(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                         int32_t opacity);
  virtual void Darken(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy, int32_t opacity);
  virtual void Lighten(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                       int32_t opacity);
  virtual void SoftLight(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                         int32_t opacity);
  virtual void HardLight(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                         int32_t opacity);
  virtual void Exclusion(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                         int32_t opacity);
  virtual void ScaleAlpha(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                          float factor);
  virtual void CopyAlphaOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                                int32_t opacity);
  virtual void AddAlpha(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy);
  virtual void MultiplyAlpha(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy);
  virtual void AddAlphaOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                               int32_t opacity);
  virtual void ColorKeyCopy(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                            uint32_t key);
  virtual void ColorKeyBlend(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                             uint32_t key);
  virtual void AlphaFromColorKey(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                                 uint32_t key, uint32_t value);
  virtual void Over(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy);
  virtual void OverOpacity(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy,
                           int32_t opacity);
  virtual void AlphaToGray(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy);

  // --- One-layer operations ---
  virtual void HalfBlendColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  virtual void HalfDarken(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void Invert(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void CopyInverted(int32_t x, int32_t y, int32_t w, int32_t h, ILayer* src, int32_t sx, int32_t sy);
  virtual void Grayscale(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void Sepia(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void ClearRect(int32_t x, int32_t y, int32_t w, int32_t h);
  virtual void Clear();
  virtual void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t flag);
  virtual void BlendColor(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t argb);
  virtual void SetAlphaRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t alpha);
  virtual void HalveAlpha(int32_t x, int32_t y, int32_t w, int32_t h);

  // The multiply table: T[a * 256 + b] = floor(a * b / 255).
  static const uint8_t* MultiplyTable();

 protected:
  LayerSize size_;
  BitmapInfoHeader info_;
};
