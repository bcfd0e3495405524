/*
 * Fades text in over a rectangle, with a mask byte deciding when each pixel starts. Begin makes a
 * work copy with its alpha cleared and keeps the text's own alpha aside, each Step raises the
 * alpha of the pixels the level has reached and copies the result to the display layer, and End
 * puts the finished text on the screen layer. Step and End use the layers found by Begin and do
 * nothing unless it succeeded.
 */
#include "meswnd/string_anime.h"

#include <algorithm>
#include <cstring>

#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "script/screen_document.h"
#include "script/script_flags.h"
#include "ui/screen_context.h"

namespace {

constexpr int32_t kScreenLayer = 0;
constexpr int32_t kSourceLayer = 2;
constexpr int32_t kDisplayLayer = 6;

// The mask bytes of the pattern, as many as the file has up to the count; the rest stay 0.
std::vector<uint8_t> LoadMask(IScreenDocument& document, uint32_t pattern, size_t count) {
  std::vector<uint8_t> mask(count, 0);
  CArchiveManager* archive = document.GetDataArchive();
  if (!archive) return mask;
  try {
    if (!archive->OpenFile(Format("%02u.bin", pattern))) return mask;
    std::vector<uint8_t> bytes(archive->GetSize());
    archive->Read(bytes.data());
    archive->CloseFile();
    std::copy_n(bytes.begin(), std::min(bytes.size(), count), mask.begin());
  } catch (const CString&) {
    // No such pattern: every pixel has mask 0 and the text fades in whole.
  }
  return mask;
}

}  // namespace

// The state of one run. The last window bounds start at 0xFFFF, which differs from the first low
// bound of 0, so the first Step does not take its window for an unchanged one.
struct CStringAnime::Reveal {
  std::vector<uint8_t> mask;
  std::vector<uint8_t> textAlpha;
  float level = 0.0f;
  float step = 0.0f;
  float edge = 0.0f;
  uint16_t lastLow = 0xFFFF;
  uint16_t lastHigh = 0xFFFF;
  int32_t width = 0;
  int32_t height = 0;
  std::unique_ptr<CSpriteLayer> work;

  // Points at the alpha byte of the row's first pixel; pixels are four bytes wide, so callers
  // index it with x * 4.
  uint8_t* AlphaRow(int32_t y) { return work->GetPixelAddress(0, y) + 3; }
};

CStringAnime::CStringAnime(const platform::Rect& rect, uint32_t pattern, int32_t steps, const ScreenContext& context)
    : document_(context.document),
      settings_(context.settings),
      rect_(rect),
      pattern_(pattern),
      givenSteps_(steps),
      steps_(steps) {}

CStringAnime::~CStringAnime() { Release(); }

int CStringAnime::Release() {
  reveal_.reset();
  return 1;
}

int CStringAnime::Begin() {
  Release();
  IScreenDocument* document = document_;
  if (!document) return 0;
  // Taken afresh from the given count, since a second Begin would otherwise halve an already
  // halved number. At speed 1, 30 steps become 15.
  steps_ = givenSteps_;
  if (!document->GetFlags().TestStatus(CInput::kNoModifierFlag)) {
    const int32_t speed = settings_->GetDisplayEffectSpeed();
    if (speed == 1) steps_ /= 2;
    if (speed == 2) steps_ = 1;
  }
  screen_ = document->FindSpriteLayer(kScreenLayer);
  source_ = document->FindSpriteLayer(kSourceLayer);
  display_ = document->FindSpriteLayer(kDisplayLayer);
  const int32_t width = rect_.Width();
  const int32_t height = rect_.Height();
  if (!screen_ || !source_ || !display_ || width <= 0 || height <= 0) return 0;

  auto reveal = std::make_unique<Reveal>();
  reveal->width = width;
  reveal->height = height;
  reveal->work.reset(CreateSpriteLayer(ILayer::kDib));
  if (!reveal->work || !reveal->work->Create(0, 0, width, height, CSprite::kNoPriority)) return 0;
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  reveal->mask = LoadMask(*document, pattern_, pixels);
  reveal->work->Copy(0, 0, width, height, source_, rect_.left, rect_.top, 1);

  // With 33 steps the step is 16, so the level runs from 16 in the first Step to 528 in the last.
  // With one step it stays 0: no pixel passes the test in Step, and the text appears whole in End.
  reveal->step = steps_ > 1 ? 512.0f / static_cast<float>(steps_ - 1) : 0.0f;
  reveal->level = reveal->step;
  reveal->edge = reveal->step + 256.0f;

  // The text's own alpha is kept aside; the work copy starts clear and gains it pixel by pixel.
  reveal->textAlpha.resize(pixels);
  reveal->work->Lock();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* alpha = reveal->AlphaRow(y);
    for (int32_t x = 0; x < width; ++x) {
      reveal->textAlpha[static_cast<size_t>(y) * width + x] = alpha[x * 4];
      alpha[x * 4] = 0;
    }
  }
  reveal->work->Unlock();
  // Cleared before it is shown, so that nothing left in this layer from an earlier use appears.
  display_->SetAlphaRect(0, 0, display_->GetWidth(), display_->GetHeight(), 0);
  display_->SetAlpha(255);
  display_->SetVisible(1);
  display_->Refresh();
  // Stored last, so every early return above leaves it empty and Step and End return 0.
  reveal_ = std::move(reveal);
  return 1;
}

int CStringAnime::Step(int32_t, int32_t) {
  if (!reveal_) return 0;
  Reveal& r = *reveal_;
  // The window of mask values that change at this level: from the lowest multiple of the step at
  // which a pixel has not reached its full alpha yet, up to the level.
  float low = 0.0f;
  // With a step of 16 the edge is 272, so at level 304 low becomes 32. A pixel of mask 31 can be
  // left out from there on: at the previous level, 288, it was already 257 past its start and had
  // its full alpha.
  if (r.step > 0.0f) {
    while (r.edge + low < r.level) low += r.step;
  }
  const auto lo = static_cast<uint16_t>(static_cast<int32_t>(low));
  const auto hi = static_cast<uint16_t>(static_cast<int32_t>(r.level));
  if (lo != r.lastLow || hi != r.lastHigh) {
    r.lastLow = lo;
    r.lastHigh = hi;
    r.work->Lock();
    for (int32_t y = 0; y < r.height; ++y) {
      uint8_t* alpha = r.AlphaRow(y);
      const size_t row = static_cast<size_t>(y) * r.width;
      for (int32_t x = 0; x < r.width; ++x) {
        const int32_t m = r.mask[row + x];
        if (m < lo || m >= hi) continue;
        // A pixel of mask 100 and text alpha 200 gets 76 at level 176, and at level 304 it is held
        // at 200.
        alpha[x * 4] = static_cast<uint8_t>(std::min<int32_t>(hi - m, r.textAlpha[row + x]));
      }
    }
    r.work->Unlock();
  }
  display_->Copy(rect_.left, rect_.top, r.width, r.height, r.work.get(), 0, 0, 1);
  display_->Refresh();
  r.level += r.step;
  return 1;
}

// Copies from the source layer instead of the work copy, so the text is complete however far the
// reveal got.
int CStringAnime::End() {
  if (!reveal_) return 0;
  // The colours only: layer 0 keeps its own alpha.
  screen_->Copy(rect_.left, rect_.top, reveal_->width, reveal_->height, source_, rect_.left, rect_.top, 0);
  screen_->Refresh();
  display_->SetVisible(0);
  Release();
  return 1;
}
