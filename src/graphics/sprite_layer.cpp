/*
 * Carries out a sprite's pixel-changing steps on the layer it owns. The Setup methods record what
 * a step asks for, BeginStepEx works out its numbers and copies, UpdateStepEx changes the pixels
 * for one tick, and FinishStepEx puts the final picture in place. Pattern transitions compute from
 * alpha bytes saved beforehand and cross-fades from a saved copy of the picture, so rounding does
 * not build up from tick to tick; the linked scroll instead moves on from what the last tick left.
 * SaveAlpha therefore has to run before the alpha is cleared, and SaveLayerCopy before the first
 * mix.
 */
#include "graphics/sprite_layer.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>
#include <utility>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/screen_sizes.h"
#include "frame/win_app.h"
#include "graphics/dib.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_manager.h"
#include "platform/folders.h"

namespace {

CArchiveManager* g_patternArchive = nullptr;

constexpr int32_t kWholePixels = 1;  // ILayer::Copy flag: colour and alpha

// Holds a layer's lock for a scope; Held() is false when the lock was refused.
class LayerLock {
 public:
  // Lock() returns 0 on success. A null layer counts as not held, so callers can pass layer_.get()
  // unchecked and test only Held().
  explicit LayerLock(ILayer* layer) : layer_(layer), held_(layer && layer->Lock() == 0) {}
  ~LayerLock() {
    if (held_) layer_->Unlock();
  }
  // A copied guard would unlock the same layer a second time.
  LayerLock(const LayerLock&) = delete;
  LayerLock& operator=(const LayerLock&) = delete;
  bool Held() const { return held_; }

 private:
  ILayer* layer_;
  bool held_;
};

// The smallest rectangle inside `within` (cut to the layer) that holds every pixel of the layer
// that is not 0 (clear and black); empty when there is none. The layer is only read.
platform::Rect NonClearBounds(ILayer* layer, platform::Rect within) {
  platform::Rect bounds;
  if (!layer) return bounds;
  LayerLock lock(layer);
  if (!lock.Held() || !layer->GetBits()) return bounds;
  layer->LimitChange(0, 0, 0, 0);
  within.left = std::max(within.left, 0);
  within.top = std::max(within.top, 0);
  within.right = std::min(within.right, layer->GetWidth());
  within.bottom = std::min(within.bottom, layer->GetHeight());
  bool found = false;
  for (int32_t y = within.top; y < within.bottom; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(layer->GetPixelAddress(0, y));
    int32_t left = within.left;
    while (left < within.right && row[left] == 0) ++left;
    if (left == within.right) continue;
    // This scan needs no bounds test: the pixel at left is known to be non-zero, so it stops there
    // at the latest. With pixels set at 3 and 7, left is 3 and right is 8, one past the last
    // pixel.
    int32_t right = within.right;
    while (row[right - 1] == 0) --right;
    if (!found) {
      // Rows are visited from the top, so the first row with a pixel fixes the top edge for good;
      // later rows can only widen the sides and push the bottom down.
      bounds = {left, y, right, y + 1};
      found = true;
    } else {
      bounds.left = std::min(bounds.left, left);
      bounds.right = std::max(bounds.right, right);
      bounds.bottom = y + 1;
    }
  }
  return bounds;
}

// The alpha byte of pixel (x, y); the caller holds the lock and keeps (x, y) inside the layer.
uint8_t* AlphaAt(ILayer* layer, int32_t x, int32_t y) { return layer->GetPixelAddress(x, y) + 3; }

}  // namespace

void SetPatternArchive(CArchiveManager* archive) { g_patternArchive = archive; }

CSpriteLayer::CSpriteLayer(int layerType) : layerType_(layerType) {}

// Virtual calls in a destructor no longer reach a derived override, so the class is named
// outright; a derived class has to free its own extras in its own destructor.
CSpriteLayer::~CSpriteLayer() { CSpriteLayer::Release(); }

int CSpriteLayer::Create(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority) {
  // The new layer stays in a local until it has its full size, so a failure on either path leaves
  // the old layer, rectangle and priority as they were.
  std::unique_ptr<ILayer> layer(CreateLayer(layerType_));
  if (!layer) return 0;
  try {
    layer->Create(width, height);
  } catch (const CExecException&) {
    return 0;
  }
  layer_ = std::move(layer);
  // The qualified call sets up the sprite's own ILayer base, which is separate from the layer it
  // owns.
  ILayer::Create(width, height);
  rect_ = platform::Rect{x, y, x + width, y + height};
  priority_ = priority;
  if (priority != kNoPriority) {
    if (CSpriteManager* manager = GetSpriteManager()) manager->Add(this);
  }
  return 1;
}

void CSpriteLayer::Release() {
  // The sprite leaves the draw list before its layer is freed. The loaded pattern and its number
  // are kept, so a later step with the same pattern needs no second read.
  if (CSpriteManager* manager = GetSpriteManager()) manager->Remove(this);
  layer_.reset();
  saved_.reset();
  editStep_.reset();
}

void CSpriteLayer::Draw(ILayer* target) {
  const int32_t alpha = GetAlpha();
  if (!target || !layer_ || !IsVisible() || alpha <= 0) return;
  const int32_t left = std::max(rect_.left, 0);
  const int32_t top = std::max(rect_.top, 0);
  const int32_t right = std::min(rect_.right, target->GetWidth());
  const int32_t bottom = std::min(rect_.bottom, target->GetHeight());
  if (left >= right || top >= bottom) return;
  // The source offset skips what was clipped off at the left and top: a sprite with its left edge
  // at -20 is drawn from target column 0, starting at its own column 20.
  target->AlphaBlendOpacity(left, top, right - left, bottom - top, layer_.get(), left - rect_.left, top - rect_.top,
                            alpha);
}

void CSpriteLayer::AttachLayer(ILayer* layer, int32_t x, int32_t y, uint32_t priority) {
  layer_.reset(layer);
  const int32_t width = layer ? layer->GetWidth() : 0;
  const int32_t height = layer ? layer->GetHeight() : 0;
  ILayer::Create(width, height);
  rect_ = platform::Rect{x, y, x + width, y + height};
  priority_ = priority;
}

void CSpriteLayer::SaveLayerCopy() {
  saved_.reset();
  auto copy = std::make_unique<CDIB>();
  try {
    copy->Create(std::max(RectWidth(), 0), std::max(RectHeight(), 0));
  } catch (const CExecException&) {
    return;  // no copy: the cross-fade then leaves the picture as it is until its end
  }
  copy->Copy(0, 0, RectWidth(), RectHeight(), layer_.get(), 0, 0, kWholePixels);
  saved_ = std::move(copy);
}

CSpriteStep* CSpriteLayer::BeginEditStep() {
  // The old queue is dropped here, not at the commit, so abandoning the edit leaves the sprite
  // without steps. A second call frees the earlier uncommitted step, and pointers to it become
  // invalid.
  ClearSteps();
  editStep_ = std::make_unique<CSpriteStep>(0);
  return editStep_.get();
}

void CSpriteLayer::CommitEditStep() {
  if (!editStep_) return;
  AddStep(*editStep_);
  editStep_.reset();
}

void CSpriteLayer::LoadPattern(int32_t n) {
  std::string failure;
  // ReadPattern leaves the text empty when there is no archive or the screen has no size, so those
  // cases stay silent.
  if (!ReadPattern(n, failure) && !failure.empty()) ShowAppError(failure, 0);
}

bool CSpriteLayer::ReadPattern(int32_t n, std::string& failure) {
  if (n == loadedPattern_) return true;
  CArchiveManager* archive = g_patternArchive;
  if (!archive) return false;
  char name[32];
  std::snprintf(name, sizeof name, "%02u.bin", static_cast<unsigned>(n));
  const ScreenSize screen = GetOriginalScreenSize();
  if (screen.width <= 0 || screen.height <= 0) return false;
  // Both factors are widened before the product is taken, so it is not computed in 32-bit signed
  // arithmetic. A 640 x 480 screen needs at least 307200 bytes.
  const size_t limit = static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height);

  // The file is read into a local buffer, so the pattern in use is replaced only once the new one
  // is complete.
  std::vector<uint8_t> bytes;
  try {
    archive->OpenFile(name);
    const uint32_t size = archive->GetSize();
    if (size < limit) {
      failure = std::string("Pattern file too short\n") + platform::DisplayPath(name);
    } else {
      bytes.resize(size);
      if (archive->Read(bytes.data()) == 0)
        failure = std::string("Pattern file unreadable\n") + platform::DisplayPath(name);
    }
  } catch (const CString& message) {
    failure = message.GetText();
  } catch (const std::bad_alloc&) {
    failure = std::string("Pattern file too large\n") + platform::DisplayPath(name);
  }
  archive->CloseFile();
  if (!failure.empty()) return false;
  // A longer file is accepted, but only the first byte for each screen pixel is kept.
  bytes.resize(limit);
  pattern_ = std::move(bytes);
  patternWidth_ = screen.width;
  patternHeight_ = screen.height;
  loadedPattern_ = n;
  return true;
}

void CSpriteLayer::SaveAlpha() {
  savedAlpha_.clear();
  // Zero sizes must accompany the empty buffer: if the lock is refused below, DrawPatternFrame
  // then finds no columns or rows and never indexes the buffer.
  savedWidth_ = savedHeight_ = 0;
  LayerLock lock(layer_.get());
  if (!lock.Held() || !layer_->GetBits()) return;
  const int32_t width = std::clamp(RectWidth(), 0, layer_->GetWidth());
  const int32_t height = std::clamp(RectHeight(), 0, layer_->GetHeight());
  savedAlpha_.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) savedAlpha_[static_cast<size_t>(y) * width + x] = *AlphaAt(layer_.get(), x, y);
  }
  savedWidth_ = width;
  savedHeight_ = height;
}

void CSpriteLayer::RestoreAlpha() {
  if (savedAlpha_.empty()) return;
  {
    LayerLock lock(layer_.get());
    // The layer may have been replaced meanwhile: only what lies inside it is written.
    if (lock.Held() && layer_->GetBits()) {
      // The copied width shrinks with a smaller layer, but the saved rows are still savedWidth_
      // bytes apart, so the index below uses that and not width.
      const int32_t width = std::min(savedWidth_, layer_->GetWidth());
      const int32_t height = std::min(savedHeight_, layer_->GetHeight());
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          *AlphaAt(layer_.get(), x, y) = savedAlpha_[static_cast<size_t>(y) * savedWidth_ + x];
        }
      }
    }
  }
  savedAlpha_.clear();
  savedWidth_ = savedHeight_ = 0;
}

void CSpriteLayer::SetupPattern(const CSpriteStep& step) {
  patternMode_ = step.patternMode;
  hardEdge_ = step.patternDirection;
  // The alpha has to be saved before the clearing below, since both the ramps and the final
  // restore take their values from it.
  SaveAlpha();
  LoadPattern(step.patternNumber);
  if (patternMode_ != 0) {
    // A picture coming into view starts with every pixel clear, and the sprite itself is made
    // opaque and visible so that only the pixels' own alpha hides them. A vanishing picture keeps
    // its alpha and visibility here.
    if (layer_) layer_->SetAlphaRect(0, 0, layer_->GetWidth(), layer_->GetHeight(), 0);
    SetAlpha(255);
    SetVisible(1);
  }
}

void CSpriteLayer::SetupCrossFade(const CSpriteStep& step) {
  crossFadeSprite_ = step.crossFadeSprite;
  levelFrom_ = step.crossFadeFrom;
  levelTo_ = step.crossFadeTo;
  crossFadeRect_ = step.crossFadeRect;
}

void CSpriteLayer::SetupLink(const CSpriteStep& step) {
  linkSprite_ = step.linkSprite;
  scroll_ = step.linkValue;
}

void CSpriteLayer::OnStepReverse() {
  if (kinds_ & CSpriteStep::kPattern) hardEdge_ = hardEdge_ ? 0 : 1;
  if (kinds_ & CSpriteStep::kCrossFade) {
    SaveLayerCopy();
    std::swap(levelFrom_, levelTo_);
  }
}

void CSpriteLayer::BeginStepEx(uint32_t kinds, int32_t duration) {
  if (kinds & CSpriteStep::kPattern) {
    // The threshold climbs to 255 (hard edge) or 512 (soft: the last pixel still has its whole
    // ramp to go at 255) over the frames ticks 1 .. duration - 1 draw, give or take the running
    // sum's rounding (the step's end restores the whole picture). A band step of at least 1 keeps
    // the start of the changing band moving however long the step is.
    const int32_t span = hardEdge_ ? 255 : 2 * kSoftRamp;
    // For a soft step of 17 ticks, frames is 16, the increment 512 / 16 = 32, the band step 32 and
    // the band width 288; the thresholds drawn are 32, 64 and so on up to 512. A step of one tick
    // has no frames: the threshold stays 0, no rank lies below it, and the whole change happens in
    // FinishStepEx.
    const int32_t frames = std::max(duration - 1, 0);
    increment_ = frames > 0 ? static_cast<float>(static_cast<double>(span) / frames) : 0.0f;
    position_ = increment_;
    bandStep_ = static_cast<uint16_t>(frames > 0 ? std::max(span / frames, 1) : 0);
    bandWidth_ = static_cast<uint16_t>(hardEdge_ || frames == 0 ? kSoftRamp : bandStep_ + kSoftRamp);
  }
  if (kinds & CSpriteStep::kCrossFade) {
    SaveLayerCopy();
    // Where both pictures are clear the mix stays clear on every tick: only the part where either
    // has pixels is mixed (and sent to the device), which for a character's wide picture is a
    // fraction of it.
    if (saved_ && CrossFadeLayer()) {
      const platform::Rect from = NonClearBounds(saved_.get(), crossFadeRect_);
      const platform::Rect to = NonClearBounds(CrossFadeLayer(), crossFadeRect_);
      // If one picture is wholly clear, the other's bounds are enough; if both are, the rectangle
      // becomes empty. FinishStepEx copies this same narrowed rectangle.
      crossFadeRect_ = platform::IsEmpty(from) ? to : platform::IsEmpty(to) ? from : platform::Union(from, to);
    }
  }
}

// The fraction is dropped, not rounded: a hard edge over 17 ticks adds 15.9375 each time, giving
// thresholds 15, 31, 47.
uint32_t CSpriteLayer::GetPatternPosition() const { return static_cast<uint16_t>(static_cast<int32_t>(position_)); }

void CSpriteLayer::UpdateStepEx(uint32_t kinds, int32_t elapsed, int32_t duration) {
  if (kinds & CSpriteStep::kCrossFade) {
    const int32_t from = levelFrom_;
    const int32_t to = levelTo_;
    // A duration of 0 would otherwise divide by zero. Multiplying before dividing keeps the
    // intermediate levels: from 0 to 255, tick 5 of 10 gives 1275 / 10 = 127.
    const int32_t d = std::max(duration, 1);
    CrossFade(static_cast<uint8_t>(from + (to - from) * elapsed / d));
  }
  if (kinds & CSpriteStep::kLink) UpdateLinkedSprite();
  if (kinds & CSpriteStep::kPattern) DrawPatternFrame();
}

void CSpriteLayer::FinishStepEx(uint32_t kinds) {
  if (kinds & CSpriteStep::kPattern) {
    // The full alpha comes back in both modes; a vanished picture is then hidden as a whole, so it
    // is intact when shown again.
    RestoreAlpha();
    SetVisible(patternMode_ != 0 ? 1 : 0);
  }
  if (kinds & CSpriteStep::kCrossFade) {
    if (layer_) {
      layer_->Copy(crossFadeRect_.left, crossFadeRect_.top, crossFadeRect_.Width(), crossFadeRect_.Height(),
                   CrossFadeLayer(), crossFadeRect_.left, crossFadeRect_.top, kWholePixels);
    }
    saved_.reset();
  }
}

// The other sprite's layer is looked up at each use, not stored, so a layer replaced during the
// step is picked up.
ILayer* CSpriteLayer::CrossFadeLayer() const { return crossFadeSprite_ ? crossFadeSprite_->GetLayer() : nullptr; }

void CSpriteLayer::CrossFade(int32_t level) {
  ILayer* other = CrossFadeLayer();
  if (!layer_ || !other || !saved_) return;
  layer_->CrossFade(crossFadeRect_.left, crossFadeRect_.top, crossFadeRect_.Width(), crossFadeRect_.Height(), other,
                    crossFadeRect_.left, crossFadeRect_.top, level, saved_.get());
}

void CSpriteLayer::DrawPatternFrame() {
  LayerLock lock(layer_.get());
  if (lock.Held() && layer_->GetBits()) {
    // Only pixels that have a pattern byte, a saved alpha byte and a place in the layer change.
    const int32_t cols = std::min({patternWidth_, RectWidth(), savedWidth_, layer_->GetWidth()});
    const int32_t rows = std::min({patternHeight_, RectHeight(), savedHeight_, layer_->GetHeight()});
    const uint32_t pos = GetPatternPosition();
    // Pixels below lo finished their ramp on an earlier frame.
    uint32_t lo = 0;
    // Ranks that were already at full ramp are skipped. With band step 32 and width 288, threshold
    // 320 is 32 past the band, so lo is 32: rank 31 had 288 - 31 = 257 units on the frame before,
    // more than any alpha byte needs.
    if (bandWidth_ < pos && bandStep_ > 0) {
      const uint32_t behind = pos - bandWidth_;
      lo = (behind + bandStep_ - 1) / bandStep_ * bandStep_;
    }
    for (int32_t y = 0; y < rows; ++y) {
      const uint8_t* pattern = &pattern_[static_cast<size_t>(y) * patternWidth_];
      const uint8_t* saved = &savedAlpha_[static_cast<size_t>(y) * savedWidth_];
      for (int32_t x = 0; x < cols; ++x) {
        const uint32_t p = pattern[x];
        if (p < lo || p >= pos) continue;
        const uint32_t s = saved[x];
        uint8_t* a = AlphaAt(layer_.get(), x, y);
        if (hardEdge_) {
          *a = static_cast<uint8_t>(patternMode_ ? s : 0);
        } else {
          // The ramp is capped by the pixel's own alpha. With s 200, rank 40 and threshold 100 it
          // is 60, so an appearing pixel gets 60 and a vanishing one 140; from threshold 240 on
          // they stay at 200 and 0.
          const uint32_t ramp = std::min(s, pos - p);
          *a = static_cast<uint8_t>(patternMode_ ? ramp : s - ramp);
        }
      }
    }
  }
  // The threshold advances even when the lock was refused, so a skipped frame does not delay the
  // rest of the transition.
  position_ += increment_;
}

void CSpriteLayer::UpdateLinkedSprite() {
  ILayer* linked = linkSprite_ ? linkSprite_->GetLayer() : nullptr;
  if (!layer_ || !linked) return;
  const platform::Rect& other = *linkSprite_->GetRect();
  const int32_t w = std::min(RectWidth(), other.Width());
  const int32_t h = std::min(RectHeight(), other.Height());
  if (w <= 0 || h <= 0) return;
  // A scroll of more than the height goes round at most once.
  const int32_t v = std::clamp(scroll_, -h, h);
  ILayer* self = layer_.get();
  // The picture goes to the scratch layer first, because moving rows within one layer would
  // overwrite rows still to be read. This replaces the linked sprite's own pixels in that area.
  linked->Copy(0, 0, w, h, self, 0, 0, kWholePixels);
  // With h 10 and v 3, rows 3 to 9 move up to 0 to 6, and rows 0 to 2 reappear at 7 to 9.
  if (v > 0) {
    self->Copy(0, 0, w, h - v, linked, 0, v, kWholePixels);
    self->Copy(0, h - v, w, v, linked, 0, 0, kWholePixels);
  } else {
    // With h 10 and v -3, rows 0 to 6 move down to 3 to 9, and rows 7 to 9 reappear at the top. A
    // scroll of 0 also comes here and puts the picture back unchanged.
    const int32_t a = -v;
    self->Copy(0, a, w, h - a, linked, 0, 0, kWholePixels);
    self->Copy(0, 0, w, a, linked, 0, h - a, kWholePixels);
  }
}
