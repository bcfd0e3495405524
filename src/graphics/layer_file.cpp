#include "graphics/layer_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "frame/exceptions.h"
#include "frame/file.h"
#include "frame/private_heap.h"
#include "frame/win_app.h"
#include "graphics/akb.h"
#include "graphics/dib.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_texture.h"
#include "graphics/texture_layer.h"
#include "platform/folders.h"
#include "platform/text_codec.h"

namespace {

// Unlocks on every way out of the scope that locked.
class LayerLock {
 public:
  explicit LayerLock(ILayer* layer) : layer_(layer->Lock() == 0 ? layer : nullptr) {}
  ~LayerLock() {
    if (layer_) layer_->Unlock();
  }
  LayerLock(const LayerLock&) = delete;
  LayerLock& operator=(const LayerLock&) = delete;
  bool Locked() const { return layer_ != nullptr; }

 private:
  ILayer* layer_;
};

std::string UpperCase(std::string name) {
  for (char& c : name) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return name;
}

std::string Format(const char* format, const std::string& name) {
  const int length = std::snprintf(nullptr, 0, format, name.c_str());
  std::string text(static_cast<size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format, name.c_str());
  return text;
}

std::string FormatRange(const char* format, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  char text[160];
  std::snprintf(text, sizeof text, format, static_cast<long long>(left), static_cast<long long>(top),
                static_cast<long long>(right), static_cast<long long>(bottom));
  return text;
}

std::string RangeErrorText(const std::string& name, int64_t x, int64_t y, int64_t right, int64_t bottom,
                           ILayer* layer) {
  std::string text = Format("LoadPicture image range error : %s\n", platform::DisplayPath(name));
  text +=
      FormatRange("  Image range > Left = %4lld, Top = %4lld, Right = %4lld, Bottom = %4lld\n", x, y, right, bottom);
  if (layer) {
    text += FormatRange("  Layer range > Left = %4lld, Top = %4lld, Right = %4lld, Bottom = %4lld\n", 0, 0,
                        layer->GetWidth(), layer->GetHeight());
  }
  return text;
}

void Put16(uint8_t*& out, uint16_t value) {
  *out++ = static_cast<uint8_t>(value);
  *out++ = static_cast<uint8_t>(value >> 8);
}

void Put32(uint8_t*& out, uint32_t value) {
  Put16(out, static_cast<uint16_t>(value));
  Put16(out, static_cast<uint16_t>(value >> 16));
}

}  // namespace

ILayerBuffer::~ILayerBuffer() { PrivateHeapFree(data_); }

void ILayerBuffer::Alloc(size_t size) {
  if (data_ && size <= capacity_) {
    size_ = size;
    return;
  }
  Free();
  data_ = static_cast<uint8_t*>(PrivateHeapAlloc(size));
  if (!data_) throw CString(platform::Sjis("ファイルバッファの作成に失敗しました"));
  size_ = capacity_ = size;
}

void ILayerBuffer::Free() {
  PrivateHeapFree(data_);
  data_ = nullptr;
  size_ = capacity_ = 0;
}

CLayerFile::CLayerFile(const std::string& list) : CArchiveManager(list, 0, 1) {}

CLayerFile::~CLayerFile() { CloseAll(); }

int CLayerFile::ReadFile(const std::string& name, ILayerBuffer* buffer) {
  CSectionLock hold(readLock_);
  OpenFile(name);
  // The member stays current only while it is read, also when reading fails.
  struct CloseOnExit {
    CLayerFile* file;
    ~CloseOnExit() { file->CloseFile(); }
  } close{this};
  buffer->Alloc(GetSize());
  Read(buffer->GetData());
  return 1;
}

void CLayerFile::CheckMember(const std::string& name) {
  CSectionLock hold(readLock_);
  OpenFile(name);
  CloseFile();
}

ILayer* CLayerFile::LoadPicture(const std::string& name, ILayer* layer, int type, platform::Rect* rectOut, int32_t x,
                                int32_t y, int32_t mode) {
  std::string failure;
  ILayer* loaded = nullptr;
  {
    CSectionLock hold(readLock_);
    std::vector<std::string> chain;
    loaded = Load(name, layer, type, rectOut, x, y, mode, chain, failure);
  }
  // The box waits for the player: it is shown with the archive free for the other threads.
  if (!failure.empty()) ShowAppError(failure, 0);
  return loaded;
}

ILayer* CLayerFile::LoadPictureEx(const std::string& name, ILayer* layer, int type, platform::Rect* rectOut, int32_t,
                                  int32_t, int32_t) {
  return LoadPicture(name, layer, type, rectOut, 0, 0, 0);
}

ILayer* CLayerFile::Load(const std::string& name, ILayer* layer, int type, platform::Rect* rectOut, int32_t x,
                         int32_t y, int32_t mode, std::vector<std::string>& chain, std::string& failure) {
  if (x == -1) x = 0;
  if (y == -1) y = 0;

  const size_t depth = chain.size();
  ILayerBuffer& buffer = ReadBuffer(depth);
  struct ForgetOnExit {
    CLayerFile* file;
    size_t depth;
    ~ForgetOnExit() { file->ForgetLargeReadBuffer(depth); }
  } forget{this, depth};
  if (!ReadFile(name, &buffer)) return nullptr;
  CAkb akb(buffer.GetData(), buffer.GetSize());
  if (!akb.IsWellFormed()) return nullptr;

  std::string baseName;
  if (akb.IsDifference()) {
    // A base already on the way down would be loaded for ever.
    baseName = akb.GetBaseName();
    chain.push_back(UpperCase(name));
    if (static_cast<int>(chain.size()) > kMaxDifferenceChain ||
        std::find(chain.begin(), chain.end(), UpperCase(baseName)) != chain.end()) {
      return nullptr;
    }
  }

  const int64_t right = int64_t{x} + akb.GetCanvasWidth();
  const int64_t bottom = int64_t{y} + akb.GetCanvasHeight();
  if (x < 0 || y < 0 || right < 1 || bottom < 1 || right > INT32_MAX || bottom > INT32_MAX) {
    failure = RangeErrorText(name, x, y, right, bottom, nullptr);
    return nullptr;
  }
  std::unique_ptr<ILayer> created;
  if (layer) {
    if (right > layer->GetWidth() || bottom > layer->GetHeight()) {
      failure = RangeErrorText(name, x, y, right, bottom, layer);
      return nullptr;
    }
  } else {
    created.reset(CreateLayer(type));
    if (!created) return nullptr;
    created->Create(static_cast<int32_t>(right), static_cast<int32_t>(bottom));
    layer = created.get();
  }

  const LayerLock lock(layer);
  if (!lock.Locked()) return nullptr;
  layer->LimitChange(x, y, static_cast<int32_t>(right - x), static_cast<int32_t>(bottom - y));
  if (akb.IsFullPicture()) {
    if (!akb.Decode(layer, x, y, rectOut, mode)) return nullptr;
    if (rectOut && mode != 0) *rectOut = {x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  } else {
    if (!Load(baseName, layer, type, rectOut, x, y, mode, chain, failure)) return nullptr;
    ILayer* work = WorkLayer(static_cast<int32_t>(right), static_cast<int32_t>(bottom));
    platform::Rect rect;
    {
      const LayerLock workLock(work);
      if (!workLock.Locked() || !akb.Decode(work, x, y, &rect, mode)) return nullptr;
    }
    layer->ColorKeyCopy(x + rect.left, y + rect.top, rect.Width(), rect.Height(), work, x + rect.left, y + rect.top,
                        CAkb::kKeepBaseColour);
    if (rectOut) *rectOut = {x, y, static_cast<int32_t>(right), static_cast<int32_t>(bottom)};
  }
  created.release();
  return layer;
}

ILayerBuffer& CLayerFile::ReadBuffer(size_t depth) {
  while (readBuffers_.size() <= depth) readBuffers_.push_back(std::make_unique<ILayerBuffer>());
  return *readBuffers_[depth];
}

void CLayerFile::ForgetLargeReadBuffer(size_t depth) {
  if (depth < readBuffers_.size() && readBuffers_[depth]->GetCapacity() > kKeptReadBufferBytes) {
    readBuffers_[depth]->Free();
  }
}

ILayer* CLayerFile::WorkLayer(int32_t width, int32_t height) {
  if (!work_) work_ = std::make_unique<CDIB>();
  if (work_->GetWidth() < width || work_->GetHeight() < height) {
    work_->Resize(std::max(work_->GetWidth(), width), std::max(work_->GetHeight(), height));
  }
  return work_.get();
}

ILayer* CreateLayer(int type) {
  switch (type) {
    case ILayer::kDib:
      return new (std::nothrow) CDIB();
    case ILayer::kDibDc:
      return new (std::nothrow) CDIBDC();
    case ILayer::kTexture:
      return new (std::nothrow) CTextureLayer();
    default:
      return nullptr;
  }
}

CSpriteLayer* CreateSpriteLayer(int type) {
  switch (type) {
    case ILayer::kDib:
    case ILayer::kDibDc:
      return new (std::nothrow) CSpriteLayer(type);
    case ILayer::kTexture:
      return new (std::nothrow) CSpriteTexture();
    default:
      return nullptr;
  }
}

CSpriteLayer* CSpriteLayerFile::LoadSprite(const std::string& name, CSpriteLayer* sprite, int type, uint32_t priority,
                                           platform::Rect* rectOut, int32_t x, int32_t y, int32_t mode) {
  return LoadSpriteFrom(*this, name, sprite, type, priority, rectOut, x, y, mode);
}

CSpriteLayer* LoadSpriteFrom(CLayerFile& file, const std::string& name, CSpriteLayer* sprite, int type,
                             uint32_t priority, platform::Rect* rectOut, int32_t x, int32_t y, int32_t mode) {
  ILayer* target = sprite ? sprite->GetLayer() : nullptr;
  std::unique_ptr<ILayer> loaded(file.LoadPicture(name, target, type, rectOut, x, y, mode));
  if (!loaded) return nullptr;
  if (sprite) {
    // A sprite without a layer of its own got a new one that nothing would own.
    if (loaded.get() == target) (void)loaded.release();
    return sprite;
  }
  std::unique_ptr<CSpriteLayer> made(CreateSpriteLayer(type));
  if (!made) return nullptr;
  made->AttachLayer(loaded.release(), 0, 0, 0);
  made->SetPriority(priority);
  return made.release();
}

int SaveLayerBitmap(ILayer* layer, const std::string& path) {
  constexpr int32_t kWidth = 1280, kHeight = 720;
  constexpr uint32_t kRowBytes = kWidth * 3;
  constexpr uint32_t kImageSize = kRowBytes * kHeight;
  constexpr uint32_t kPixelOffset = 14 + 40;
  if (!layer || path.empty() || layer->GetWidth() < kWidth || layer->GetHeight() < kHeight) return 0;

  std::vector<uint8_t> file(kPixelOffset + kImageSize);
  uint8_t* out = file.data();
  *out++ = 'B';
  *out++ = 'M';
  Put32(out, kPixelOffset + kImageSize);
  Put16(out, 0);
  Put16(out, 0);
  Put32(out, kPixelOffset);
  Put32(out, 40);
  Put32(out, kWidth);
  Put32(out, kHeight);
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, kImageSize);
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  {
    const LayerLock lock(layer);
    if (!lock.Locked() || !layer->GetBits()) return 0;
    layer->LimitChange(0, 0, 0, 0);
    for (int32_t y = kHeight - 1; y >= 0; --y) {
      const uint8_t* pixel = layer->GetPixelAddress(0, y);
      for (int32_t x = 0; x < kWidth; ++x, pixel += 4) {
        *out++ = pixel[0];
        *out++ = pixel[1];
        *out++ = pixel[2];
      }
    }
  }
  return WriteWholeFile(path, file.data(), file.size());
}
