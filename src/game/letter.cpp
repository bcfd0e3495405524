#include "game/letter.h"

#include <algorithm>
#include <optional>

#include "frame/effect_wait.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "platform/text_codec.h"
#include "ui/screen_animation.h"

using namespace letter;

namespace {

constexpr const char* kFailureMessage = "手紙パーツの作成に失敗しました。";
constexpr int32_t kWholePixels = 1;  // ILayer::Copy flag: colour and alpha
// A piece coming into view gives way to the decide and cancel keys as well as to the skips.
constexpr uint32_t kPieceSkipFlags =
    CEffectWait::kSkipOnDecide | CEffectWait::kSkipOnCancel | CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl;

// The part of a piece that lies both on the screen and on the source picture.
struct PieceArea {
  int32_t x;
  int32_t y;
  int32_t sourceX;
  int32_t sourceY;
  int32_t width;
  int32_t height;
};

// One axis of the clip: a run of `length` at `at` on a target `targetLength` long, read from
// `from` on a source `sourceLength` long. False when nothing of it is left.
bool ClipAxis(int32_t& at, int32_t& from, int32_t& length, int32_t targetLength, int32_t sourceLength) {
  // In 64 bits: a script's numbers near the limits cannot wrap.
  const int64_t skip = std::max({int64_t{0}, -int64_t{at}, -int64_t{from}});
  const int64_t end = std::min({int64_t{length}, int64_t{targetLength} - at, int64_t{sourceLength} - from});
  if (end <= skip) return false;
  at = static_cast<int32_t>(at + skip);
  from = static_cast<int32_t>(from + skip);
  length = static_cast<int32_t>(end - skip);
  return true;
}

std::optional<PieceArea> ClipPiece(const LetterPiece& piece, int32_t sourceWidth, int32_t sourceHeight) {
  PieceArea area{piece.x, piece.y, piece.sourceX, piece.sourceY, piece.width, piece.height};
  if (!ClipAxis(area.x, area.sourceX, area.width, kWidth, sourceWidth)) return std::nullopt;
  if (!ClipAxis(area.y, area.sourceY, area.height, kHeight, sourceHeight)) return std::nullopt;
  return area;
}

}  // namespace

CLetter::CLetter(const ScreenContext& context) : ISelect(context) {}

CLetter::~CLetter() {
  ScreenRenderLock lock(*this);
  letter_.reset();
}

CSpriteLayer* CLetter::Source() {
  CSpriteLayer* source = FindSpriteLayer(kSourceLayer);
  if (!source || !source->GetLayer() || source->GetWidth() <= 0 || source->GetHeight() <= 0) return nullptr;
  return source;
}

CSpriteLayer* CLetter::MakeSprite(int32_t x, int32_t y, int32_t width, int32_t height) {
  try {
    return CreateSprite(x, y, width, height, kPriority, ILayer::kTexture);
  } catch (const CExecException&) {
    return nullptr;  // the device could not give the texture
  }
}

int32_t CLetter::Create() {
  // The letter is opened again for each letter the story shows: the new one takes the old one's
  // place only once it is made, so that a failure leaves nothing half made. The picture in layer 5
  // is read by each piece: a script may open the letter before it puts the picture there.
  std::unique_ptr<CSpriteLayer> made(MakeSprite(0, 0, kWidth, kHeight));
  if (!made) {
    Host().ShowError(platform::Sjis(kFailureMessage), 0);
    return 0;
  }
  ScreenRenderLock lock(*this);
  letter_ = std::move(made);
  Empty();
  return 1;
}

void CLetter::Empty() {
  letter_->FillRect(0, 0, kWidth, kHeight, 0, 1);
  letter_->SetAlpha(255);
}

void CLetter::RedrawWhenReady() {
  if (Host().IsDrawingReady()) Host().Redraw();
}

void CLetter::PlayToEnd(CSprite* sprite, const CSpriteStep& step, uint32_t skipFlags) {
  sprite->AddStep(step);
  CSpriteAnime anime;
  anime.SetTaskList(Host().GetTaskList());
  anime.AddSprite(sprite);
  anime.Play(1, skipFlags, kScreenAnimationRequests, 0);
  anime.Finish();
}

void CLetter::Show() {
  if (!letter_) return;
  letter_->SetVisible(1);
  RedrawWhenReady();
}

void CLetter::Hide() {
  if (!letter_ || !letter_->IsVisible()) return;
  PlayToEnd(letter_.get(), CSpriteStep::Fade(kScreenStepTicks, false), kScreenAnimationFlags);
}

void CLetter::ShowPiece(const LetterPiece& piece) {
  CSpriteLayer* source = Source();
  if (!letter_ || !source) return;
  const std::optional<PieceArea> area = ClipPiece(piece, source->GetWidth(), source->GetHeight());
  if (!area) return;
  std::unique_ptr<CSpriteLayer> coming;
  {
    ScreenRenderLock lock(*this);
    coming.reset(MakeSprite(area->x, area->y, area->width, area->height));
    if (!coming) return;
    coming->Copy(0, 0, area->width, area->height, source, area->sourceX, area->sourceY, kWholePixels);
  }
  PlayToEnd(coming.get(), CSpriteStep::PatternIn(piece.ticks, piece.pattern), kPieceSkipFlags);
  {
    // The letter takes the piece over before the piece's own sprite goes, so that it never blinks.
    ScreenRenderLock lock(*this);
    letter_->Copy(area->x, area->y, area->width, area->height, source, area->sourceX, area->sourceY, kWholePixels);
    coming->SetVisible(0);
  }
  RedrawWhenReady();
  {
    ScreenRenderLock lock(*this);
    coming.reset();
  }
  // A key that cut the piece short must not also cut the next one short.
  WaitKeyRelease(CInput::kDecide);
  WaitKeyRelease(CInput::kCancel);
}

void CLetter::Clear() {
  if (!letter_) return;
  PlayToEnd(letter_.get(), CSpriteStep::PatternOut(kClearTicks, kClearPattern, false), kScreenAnimationFlags);
  ScreenRenderLock lock(*this);
  Empty();
  letter_->SetVisible(1);
}
