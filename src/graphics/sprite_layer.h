// The sprite that carries a picture: a sprite that owns one layer and is at the same time a layer
// whose addressing forwards to the owned one, so every blitter operation can be applied to the
// sprite itself. It draws itself in software into another layer and carries out the step kinds
// that change pixels:
//   pattern transition  pixels appear or vanish in the order given by a pattern file "%02u.bin"
//                       (one byte per pixel of the logical screen, rows from the top; the byte is
//                       the pixel's rank, 0 changes first, 255 last); only alpha changes;
//   cross-fade          the picture fades into another sprite's picture inside a rectangle;
//   linked sprite       the picture scrolls by whole rows, wrapping round, through a scratch sprite.
//
// Pattern files come from the data archive registered with SetPatternArchive. A file shorter than
// the logical screen, or one the archive cannot read, is refused: the error box shows why and
// the pattern already in memory stays. A transition changes at most the logical screen's top-left
// part of the picture; pixels without a pattern byte change only at the end, when the picture is
// restored whole and shown or hidden.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/layer.h"
#include "graphics/sprite.h"
#include "graphics/sprite_step.h"

class CArchiveManager;
class CDIB;

class CSpriteLayer : public CSprite, public ILayer {
 public:
  // Threshold units over which one pixel ramps in a soft-edged transition.
  static constexpr int32_t kSoftRamp = 256;

  CSpriteLayer() : CSpriteLayer(kDib) {}
  // The type of layer Create makes: ILayer::kDib or ILayer::kDibDc.
  explicit CSpriteLayer(int layerType);
  ~CSpriteLayer() override;

  // Makes a new layer of the sprite's type and size and owns it in place of the old one; the
  // rectangle becomes (x, y, x + width, y + height). A priority other than kNoPriority puts the
  // sprite on the draw list. 1, or 0 (nothing changed) when the layer cannot be made.
  int Create(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t priority) override;
  using ILayer::Create;
  // Takes the sprite off the draw list and frees the owned layer, the saved copy and the edit step.
  void Release() override;
  // Blends the visible sprite at its alpha into the target, clipped to the target.
  void Draw(ILayer* target) override;
  ILayer* GetLayer() override { return layer_.get(); }
  int GetLayerType() override { return layer_ ? layer_->GetType() : layerType_; }

  void SetupLink(const CSpriteStep& step) override;
  void SetupPattern(const CSpriteStep& step) override;
  void SetupCrossFade(const CSpriteStep& step) override;
  // For a step played backwards: a pattern switches its edge, a cross-fade swaps its levels and
  // starts from the picture as it is now.
  void OnStepReverse() override;
  void BeginStepEx(uint32_t kinds, int32_t duration) override;
  void UpdateStepEx(uint32_t kinds, int32_t elapsed, int32_t duration) override;
  void FinishStepEx(uint32_t kinds) override;

  // Keeps a copy of the picture (the rectangle's size, from the layer's top-left pixel).
  virtual void SaveLayerCopy();
  // Owns the layer in place of the old one; the rectangle takes its size at (x, y). The priority
  // is stored, the draw list is not touched.
  virtual void AttachLayer(ILayer* layer, int32_t x, int32_t y, uint32_t priority);
  // Empties the queue and returns a new empty step for the caller to fill (null when it cannot
  // be had); CommitEditStep appends a copy of it to the queue and frees it.
  virtual CSpriteStep* BeginEditStep();
  virtual void CommitEditStep();
  virtual CSpriteStep* GetEditStep() { return editStep_.get(); }
  // Loads pattern n unless it is the one in memory; a failure is shown in the error box.
  virtual void LoadPattern(int32_t n);
  // The same without the box: false, with what went wrong in failure, when the pattern could not
  // be had (or there is no pattern archive); the pattern in memory then stays.
  bool ReadPattern(int32_t n, std::string& failure);
  // One tick of the running pattern transition.
  virtual void DrawPatternFrame();

  // Inside the cross-fade rectangle: level/255 of the other picture over the picture as it was
  // when the step began.
  void CrossFade(int32_t level);
  // One tick of the linked-sprite scroll.
  void UpdateLinkedSprite();
  // Keeps the alpha bytes of the picture; RestoreAlpha writes them back and forgets them.
  void SaveAlpha();
  void RestoreAlpha();

  // --- The layer view: addressing forwards to the owned layer ---
  int GetType() override { return layer_ ? layer_->GetType() : layerType_; }
  intptr_t GetOffset(int32_t x, int32_t y) override { return layer_ ? layer_->GetOffset(x, y) : 0; }
  intptr_t GetPitch() override { return layer_ ? layer_->GetPitch() : 0; }
  uint8_t* GetBits() override { return layer_ ? layer_->GetBits() : nullptr; }
  platform::DrawingContext* GetDC() override { return layer_ ? layer_->GetDC() : nullptr; }
  const BitmapInfoHeader* GetInfoHeader() override { return layer_ ? layer_->GetInfoHeader() : &info_; }
  int32_t GetWidth() override { return layer_ ? layer_->GetWidth() : 0; }
  int32_t GetHeight() override { return layer_ ? layer_->GetHeight() : 0; }
  int32_t GetStride() override { return layer_ ? layer_->GetStride() : 0; }
  int Lock() override { return layer_ ? layer_->Lock() : 1; }
  int Unlock() override { return layer_ ? layer_->Unlock() : 0; }
  void LimitChange(int32_t x, int32_t y, int32_t w, int32_t h) override {
    if (layer_) layer_->LimitChange(x, y, w, h);
  }
  // The layer's own fill: a texture notes a fill of its whole picture rather than writing it.
  void FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t flag) override {
    if (layer_) layer_->FillRect(x, y, w, h, colour, flag);
  }

  // State of the pattern kind, for the callers that follow a transition.
  int32_t GetLoadedPattern() const { return loadedPattern_; }
  const std::vector<uint8_t>& GetPatternBytes() const { return pattern_; }
  // The threshold of the next frame.
  uint32_t GetPatternPosition() const;
  uint16_t GetBandStep() const { return bandStep_; }
  uint16_t GetBandWidth() const { return bandWidth_; }
  bool HasSavedCopy() const { return saved_ != nullptr; }
  bool HasSavedAlpha() const { return !savedAlpha_.empty(); }

 protected:
  // The picture; a texture sprite may draw one it does not own (and then lets go of it unfreed).
  std::unique_ptr<ILayer> layer_;

 private:
  int32_t RectWidth() const { return rect_.right - rect_.left; }
  int32_t RectHeight() const { return rect_.bottom - rect_.top; }
  ILayer* CrossFadeLayer() const;

  std::unique_ptr<CDIB> saved_;
  // The saved alpha: savedWidth_ bytes per row, from the top row.
  std::vector<uint8_t> savedAlpha_;
  int32_t savedWidth_ = 0;
  int32_t savedHeight_ = 0;
  std::unique_ptr<CSpriteStep> editStep_;
  int layerType_ = kDib;

  // Pattern kind.
  int32_t patternMode_ = 0;  // non-zero: the picture comes into view; 0: it vanishes
  int32_t hardEdge_ = 0;     // non-zero: pixels switch at once; 0: they ramp over kSoftRamp units
  int32_t loadedPattern_ = -1;
  std::vector<uint8_t> pattern_;  // patternWidth_ bytes per row, patternHeight_ rows
  int32_t patternWidth_ = 0;
  int32_t patternHeight_ = 0;
  // The threshold is a single-precision running sum, truncated where it is used: it starts at the
  // increment and adds it after each frame. Its rounding decides on which frame each rank
  // changes, so the transitions games were timed with keep their frames; an exact span × k /
  // frames changes some ranks a frame early.
  float position_ = 0;   // threshold of the next frame
  float increment_ = 0;  // span / (duration - 1); 0 for a step of one tick
  uint16_t bandStep_ = 0;
  uint16_t bandWidth_ = 0;

  // Cross-fade kind.
  CSprite* crossFadeSprite_ = nullptr;  // not owned
  uint8_t levelFrom_ = 0;
  uint8_t levelTo_ = 0;
  platform::Rect crossFadeRect_;

  // Linked-sprite kind.
  CSprite* linkSprite_ = nullptr;  // not owned
  int32_t scroll_ = 0;             // rows per tick: positive upward, negative downward
};

// The data archive pattern files are read from; null (the default) while there is none, when a
// pattern cannot be loaded. Not owned.
void SetPatternArchive(CArchiveManager* archive);
