// Pictures from the layer archive into layers, the layer factory and the screen-capture writer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/archive_manager.h"
#include "graphics/layer.h"
#include "platform/critical_section.h"
#include "platform/geometry.h"

class CDIB;
class CSpriteLayer;

// A whole archive member in memory, on the private heap. The block is kept and reused while it is
// large enough: the layer archive reads every picture into the same few buffers, whose pages are
// already mapped, rather than into fresh memory that faults in page by page.
class ILayerBuffer {
 public:
  ILayerBuffer() = default;
  ~ILayerBuffer();
  ILayerBuffer(const ILayerBuffer&) = delete;
  ILayerBuffer& operator=(const ILayerBuffer&) = delete;

  // Makes the buffer size bytes long, in the block it has when that is large enough, else in a
  // new one (the old is freed first); throws CString when the bytes cannot be had.
  void Alloc(size_t size);
  // Frees the block.
  void Free();
  uint8_t* GetData() const { return data_; }
  size_t GetSize() const { return size_; }
  size_t GetCapacity() const { return capacity_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// The layer archive: opened uncompressed, a missing archive throws (CArchiveManager). Pictures may
// be loaded from any thread: one load at a time.
class CLayerFile : public CArchiveManager {
 public:
  // Difference pictures refer to a base, which may itself be a difference: at most this many
  // differences lie over one full picture.
  static constexpr int kMaxDifferenceChain = 8;

  explicit CLayerFile(const std::string& list);
  ~CLayerFile() override;

  // Reads the whole member into the buffer: 1. A missing member throws CString (OpenFile).
  virtual int ReadFile(const std::string& name, ILayerBuffer* buffer);
  // Whether the member can be opened, looked up as a read looks it up; when it cannot, the
  // CString OpenFile throws (which names it) passes on.
  void CheckMember(const std::string& name);

  // Decodes the picture with its canvas's top-left corner at (x, y) (-1 means 0) into the layer,
  // or, when layer is null, into a new layer of the given type reaching from (0, 0) to the far
  // corner of the canvas, which the caller then owns. A difference picture is laid over its base,
  // loaded first into the same layer. rectOut, when given, receives the stored rectangle for a
  // full picture in mode 0, else the canvas at its position. Returns the layer, or null: for a
  // file that is not a well-formed picture, a difference chain that refers to itself or runs
  // too deep, a type CreateLayer cannot make, a layer that cannot be locked (all silently), and
  // for a canvas outside the layer (after the range error box). A missing member throws CString.
  // Nothing stays locked on any of these ways out, and nothing stays allocated but the read
  // buffers the archive keeps for its next loads; every refusal comes before anything is
  // decoded, so a given layer is then left as it was.
  ILayer* LoadPicture(const std::string& name, ILayer* layer, int type, platform::Rect* rectOut, int32_t x, int32_t y,
                      int32_t mode);
  // LoadPicture at (0, 0) in mode 0; the last three arguments are not used.
  ILayer* LoadPictureEx(const std::string& name, ILayer* layer, int type, platform::Rect* rectOut, int32_t unused1,
                        int32_t unused2, int32_t unused3);

 private:
  // A range error's text goes into failure, for the caller to show once the archive is free.
  ILayer* Load(const std::string& name, ILayer* layer, int type, platform::Rect* rectOut, int32_t x, int32_t y,
               int32_t mode, std::vector<std::string>& chain, std::string& failure);
  // The layer difference pictures are decoded into before they are keyed onto their base; it
  // holds nothing between loads and grows to the largest canvas extent met.
  ILayer* WorkLayer(int32_t width, int32_t height);

  // The buffer the member at the given depth of a difference chain (0: the picture asked for) is
  // read into; kept between loads unless it grew past kKeptReadBufferBytes.
  ILayerBuffer& ReadBuffer(size_t depth);
  void ForgetLargeReadBuffer(size_t depth);

  std::unique_ptr<CDIB> work_;
  std::vector<std::unique_ptr<ILayerBuffer>> readBuffers_;
  // Held while a member is read and decoded: the expression sequences load pictures on the task
  // thread, and the buffers and the archive's current member are shared.
  CCriticalSection readLock_;
};

// A read buffer larger than this is freed after its load: a rare huge picture does not hold its
// memory for the rest of the game.
inline constexpr size_t kKeptReadBufferBytes = size_t{16} << 20;

// The layer archive of the document, which also loads pictures straight into sprites.
class CSpriteLayerFile : public CLayerFile {
 public:
  using CLayerFile::CLayerFile;

  // Loads the picture (as LoadPicture) into the given sprite's layer, which keeps its rectangle
  // and priority, or, when sprite is null, into a new sprite of the layer type that takes the new
  // layer at (0, 0) with its size and the priority (kNoPriority keeps it off the draw list); the
  // caller owns a new sprite. Null when the picture cannot be loaded.
  CSpriteLayer* LoadSprite(const std::string& name, CSpriteLayer* sprite, int type, uint32_t priority,
                           platform::Rect* rectOut, int32_t x, int32_t y, int32_t mode);
};

// LoadSprite from any layer file (a screen's second picture file, say).
CSpriteLayer* LoadSpriteFrom(CLayerFile& file, const std::string& name, CSpriteLayer* sprite, int type,
                             uint32_t priority, platform::Rect* rectOut, int32_t x, int32_t y, int32_t mode);

// A new layer without pixels: 0 CDIB, 1 CDIBDC, 2 CTextureLayer; null for any other type or when
// it cannot be had.
ILayer* CreateLayer(int type);

// A new sprite without a picture: 0 and 1 a sprite layer making layers of that type, 2 a texture
// sprite; null for any other type or when it cannot be had.
CSpriteLayer* CreateSpriteLayer(int type);

// Writes the top-left 1280 x 720 pixels of the layer as a 24-bit BMP file at the engine path:
// 1 when written, 0 for a smaller layer, an empty path or a failed write (the old file stays).
int SaveLayerBitmap(ILayer* layer, const std::string& path);
