// A layer whose pixels are drawn by the drawing device as a texture. The layer keeps the pixels in
// memory, top-down, at the size the device can allocate (which may exceed the size asked for),
// so the whole software blitter works on them unchanged; the main thread makes the device texture
// and uploads the pixels when it draws the layer and finds them changed, or finds the device new
// or its textures lost. Any thread may change the pixels between Lock and Unlock. Only the
// rectangle around what changed since the last upload is uploaded: each lock nest adds the area
// its levels gave to LimitChange, or the whole layer when a level gave none.
//
// A picture of one colour (a new, clear layer, or one filled whole) is neither written nor uploaded
// pixel by pixel: the device keeps the texture as the colour, and the pixels get it when they are
// first asked for (GetBits).
//
// The info header keeps the size asked for; GetWidth and GetHeight give the allocated size.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "graphics/device_object.h"
#include "graphics/layer.h"
#include "platform/critical_section.h"
#include "platform/render_device.h"

// A texture of the drawing device made elsewhere (a render target the character renderer draws
// into), owned by whoever holds the wrapper: the destructor frees it on the device it was made on.
class CDirect3DTexture {
 public:
  CDirect3DTexture(platform::TextureId texture, int32_t width, int32_t height, uint64_t deviceSerial)
      : texture_(texture), width_(width), height_(height), deviceSerial_(deviceSerial) {}
  ~CDirect3DTexture();
  CDirect3DTexture(const CDirect3DTexture&) = delete;
  CDirect3DTexture& operator=(const CDirect3DTexture&) = delete;

  platform::TextureId Get() const { return texture_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  uint64_t GetDeviceSerial() const { return deviceSerial_; }

 private:
  platform::TextureId texture_;
  int32_t width_;
  int32_t height_;
  uint64_t deviceSerial_;
};

class CTextureLayer : public ILayer, public IDeviceObject {
 public:
  CTextureLayer() = default;
  ~CTextureLayer() override;

  // Sizes the texture by the device's rules (powers of two, maximum size, square only) and
  // allocates its pixels, cleared. Throws CExecException when the device cannot hold the size or
  // the memory cannot be had, and tagDirect3DExecException when there is no device.
  void Create(int32_t width, int32_t height) override;
  // Frees the pixels and the device texture (or the attached one).
  void Release() override;
  int GetType() override { return kTexture; }
  intptr_t GetOffset(int32_t x, int32_t y) override;
  intptr_t GetPitch() override { return pitch_; }
  // The pixels; a picture of one colour is written into them first.
  uint8_t* GetBits() override;
  // Whether the layer has pixels of its own, without asking for them.
  bool HasPixels() const { return pixels_ != nullptr; }
  platform::DrawingContext* GetDC() override { return nullptr; }
  int32_t GetWidth() override { return textureWidth_; }
  int32_t GetHeight() override { return textureHeight_; }
  int32_t GetStride() override { return static_cast<int32_t>(pitch_); }
  // The layer's lock is held from Lock to the matching Unlock, so two threads never touch the
  // pixels at once; nested locks are counted. A layer without pixels refuses with the device's
  // failure code, shown in the error box.
  int Lock() override;
  // The last Unlock of a nest marks what the nest changed for the next upload.
  int Unlock() override;
  void LimitChange(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void Resize(int32_t width, int32_t height) override;
  // A fill of every pixel (flag 1) outside a lock nest only notes the colour; any other goes to
  // the pixels.
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t flag) override;

  // Drawn from the given texture from now on (its size becomes the layer's); the layer's own
  // pixels and texture are freed. Takes the wrapper.
  void AttachTexture(CDirect3DTexture* texture);
  CDirect3DTexture* GetTexture() { return attached_.get(); }

  // Main thread, while drawing: the device texture with the current pixels, made when missing or
  // made on another device (serial) and uploaded when the pixels changed or the device lost its
  // textures. 0 when there is nothing to draw or the device refused.
  platform::TextureId PrepareTexture(platform::IRenderDevice* device, uint64_t deviceSerial);
  // Main thread, after PrepareTexture: whether every pixel of the texture, as last uploaded, is
  // opaque (alpha 255). Kept as the uploads go: an upload into an opaque texture looks at what it
  // brings, a whole upload at everything; a texture that was not opaque stays so until a whole
  // upload finds it opaque. False for an attached texture, whose pixels the layer never sees.
  bool IsOpaque() const { return opaque_; }

 private:
  void ReleaseLocked();
  void FreeDeviceTexture();
  platform::Rect Whole() const;

  struct FreePixels {
    void operator()(uint8_t* pixels) const;
  };

  CCriticalSection lock_;
  int32_t lockCount_ = 0;
  // Zeroed by the system rather than written: a cleared picture costs only the pages drawn on.
  std::unique_ptr<uint8_t, FreePixels> pixels_;
  int32_t textureWidth_ = 0;
  int32_t textureHeight_ = 0;
  intptr_t pitch_ = 0;
  // The device texture of the pixels: the device it was made on, the device's texture generation
  // when it was last uploaded, and the rectangle of the pixels changed since (empty: none).
  platform::TextureId texture_ = 0;
  uint64_t textureSerial_ = 0;
  uint64_t uploadedGeneration_ = 0;
  platform::Rect changed_;
  bool opaque_ = false;
  // The colour every pixel has while no one has asked for the pixels since the layer was made or
  // filled whole; whether the pixels in memory already hold it.
  std::optional<uint32_t> uniform_;
  bool pixelsHoldUniform_ = true;
  // The lock nest under way: the area its levels gave, one bit per level that gave one (levels
  // past the bits count as giving none), and whether a level gave none.
  platform::Rect nestArea_;
  uint64_t limitedLevels_ = 0;
  bool nestChangesAll_ = false;
  std::unique_ptr<CDirect3DTexture> attached_;
};
