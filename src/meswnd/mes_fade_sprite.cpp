/*
 * Shows centred lines of text over a full-screen cover, driven by script commands that Execute
 * takes off the stack. A line travels from the page layer to the document's effect sprite, comes
 * into view there, and is then copied onto the cover, which gathers the lines. Create has to come
 * first, since the other commands do nothing without the cover and dim sprites. Clear then
 * prepares a blank cover and gives the script the whole screen as its text area. The dim layer
 * fades in and out independently of the lines.
 */
#include "meswnd/mes_fade_sprite.h"

#include <vector>

#include "frame/effect_wait.h"
#include "frame/text_util.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/screen_document.h"
#include "script/script_document.h"
#include "script/script_flags.h"

namespace {

// The blocking play of the dim layer's fade: ends at once on Ctrl, Shift or the skip latch.
constexpr uint32_t kSkipFlags = CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift;
constexpr uint32_t kSkipParameter = 15;

// Only a step with show set carries the visible flag in its kind. A fade-out step changes alpha
// alone, so its callers handle visibility themselves.
CSpriteStep AlphaStep(int32_t time, uint8_t from, uint8_t to, bool show) {
  CSpriteStep step(time);
  step.kind = CSpriteStep::kAlpha | (show ? CSpriteStep::kVisible : 0u);
  step.alphaFrom = from;
  step.alphaTo = to;
  step.visible = 1;
  return step;
}

// Gives 0 when there are no flags or the register list is too short.
int32_t Register(const CScriptFlags* flags, size_t number) {
  return flags && flags->systemValues.size() > number ? flags->systemValues[number].integer : 0;
}

// Accepts null because the document may have no effect sprite.
void ClearWhole(ILayer* layer, platform::Point screen) {
  if (layer) layer->FillRect(0, 0, screen.x, screen.y, 0, 1);
}

}  // namespace

CMesFadeSprite::CMesFadeSprite(const ScreenContext& context) : context_(context) {}

CMesFadeSprite::~CMesFadeSprite() { ReleaseSprites(); }

void CMesFadeSprite::Execute(CScript*) {
  switch (static_cast<MessageFadeCommand>(PopInt())) {
    case MessageFadeCommand::kCreate:
      Create();
      break;
    case MessageFadeCommand::kRelease:
      ReleaseSprites();
      break;
    case MessageFadeCommand::kClear:
      Clear();
      break;
    case MessageFadeCommand::kShowLine: {
      // Popped into locals one statement at a time, because C++ does not fix the order in which
      // call arguments are evaluated.
      const int32_t time = PopInt();
      const int32_t pattern = PopInt();
      ShowLine(time, pattern, PopInt());
      break;
    }
    case MessageFadeCommand::kFadeCover:
      FadeCover(PopInt());
      break;
    case MessageFadeCommand::kShowDim:
      ShowDim(PopInt());
      break;
    case MessageFadeCommand::kHideDim:
      HideDim(PopInt());
      break;
    default:
      break;
  }
}

std::unique_ptr<CSpriteAnime> CMesFadeSprite::MakeAnime() {
  auto anime = std::make_unique<CSpriteAnime>();
  anime->SetTaskList(Host().GetTaskList());
  return anime;
}

void CMesFadeSprite::Create() {
  ReleaseSprites();
  IScreenDocument* document = context_.document;
  // Borrowed from the document and not freed here. If it is null, ShowLine does nothing.
  effect_ = document ? document->GetEffectSprite() : nullptr;
  const platform::Point screen = Host().GetScreenSize();
  cover_.reset(CreateSpriteLayer(ILayer::kDib));
  dim_.reset(CreateSpriteLayer(ILayer::kDib));
  // Any failure drops both sprites, so cover and dim exist together or not at all and the other
  // commands need to test only the one they use.
  if (!cover_ || !dim_ || !cover_->Create(0, 0, screen.x, screen.y, kCoverPriority) ||
      !dim_->Create(0, 0, screen.x, screen.y, kDimPriority)) {
    ReleaseSprites();
    Host().ShowScriptError(platform::Sjis("メッセージスプライトの作成に失敗しました。"));
    return;
  }
  dim_->FillRect(0, 0, screen.x, screen.y, kDimColour, 1);
}

// effect_ keeps its pointer, so the test for whether the scene is made is cover_, not effect_.
void CMesFadeSprite::ReleaseSprites() {
  cover_.reset();
  dim_.reset();
}

// A missing document ends in the same script error as a missing layer.
CSpriteLayer* CMesFadeSprite::FindPageLayer() {
  IScreenDocument* document = context_.document;
  const int32_t number = Register(flags_, CScriptFlags::kTextLayer);
  CSpriteLayer* page = document ? document->FindSpriteLayer(number) : nullptr;
  if (!page) Host().ShowScriptError(Format(platform::Sjis("スプライトレイヤー %d がありません。").c_str(), number));
  return page;
}

void CMesFadeSprite::Clear() {
  // Before Create (or after Release) there is no scene to clear: the page layer and the text
  // registers belong to the message window then.
  if (!cover_) return;
  const platform::Point screen = Host().GetScreenSize();
  ClearWhole(effect_, screen);
  ClearWhole(cover_.get(), screen);
  // Needed after FadeCover, which leaves the cover hidden.
  cover_->Show();
  if (CSpriteLayer* page = FindPageLayer()) page->Clear();
  // The four text registers are set together or left alone.
  if (!flags_ || flags_->systemValues.size() <= CScriptFlags::kTextBottom) return;
  flags_->systemValues[CScriptFlags::kTextLeft] = CScriptValue(0);
  flags_->systemValues[CScriptFlags::kTextTop] = CScriptValue(0);
  flags_->systemValues[CScriptFlags::kTextRight] = CScriptValue(screen.x);
  flags_->systemValues[CScriptFlags::kTextBottom] = CScriptValue(screen.y);
}

void CMesFadeSprite::ShowLine(int32_t time, int32_t pattern, int32_t mode) {
  if (!effect_ || !cover_) return;
  CSpriteLayer* page = FindPageLayer();
  if (!page) return;
  const platform::Point screen = Host().GetScreenSize();
  // The script drew the line from x 0, so the pen's x is its width.
  const int32_t width = Register(flags_, CScriptFlags::kPenX);
  // On a screen 1280 wide, a line of width 400 gets left 440 and right 842, two pixels more than
  // the pen's width.
  line_.left = (screen.x - width) / 2;
  line_.top = Register(flags_, CScriptFlags::kPenY);
  line_.right = line_.left + width + 2;
  line_.bottom = line_.top + Register(flags_, CScriptFlags::kLineHeight);
  // The line moves from x 0 on the page to its centred place; its height on the screen stays as
  // the script drew it.
  effect_->Copy(line_.left, line_.top, line_.Width(), line_.Height(), page, 0, line_.top, 1);

  // However the transition ends, the effect sprite is left hidden and clear for the next line.
  auto putAway = [this, screen] {
    effect_->Hide();
    ClearWhole(effect_, screen);
  };
  // The document code is thrown on after the clean-up, so whoever called the command still
  // receives it.
  try {
    Transition(time, pattern, mode);
  } catch (const tagDOCUMENT_CODE&) {
    putAway();
    throw;
  }
  putAway();
}

// Brings the line on the effect sprite into view and leaves it on the cover. An unknown mode does
// neither, and ShowLine then clears the line away.
void CMesFadeSprite::Transition(int32_t time, int32_t pattern, int32_t mode) {
  const platform::Point screen = Host().GetScreenSize();
  switch (mode) {
    case kCrossFade: {
      std::unique_ptr<CSpriteAnime> anime = MakeAnime();
      cover_->AddStep(AlphaStep(time, 255, 0, false));
      // The cover's step does not carry visibility, so it is switched on here for the fade to be
      // seen.
      cover_->SetVisible(1);
      effect_->AddStep(AlphaStep(time, 0, 255, true));
      anime->AddSprite(cover_.get());
      anime->AddSprite(effect_);
      anime->PlayAndWait(0);
      // The whole screen is copied, not just the line, so the old lines are replaced by the new
      // one. The alpha then goes back to 255, as the fade took it to 0.
      cover_->Copy(0, 0, screen.x, screen.y, effect_, 0, 0, 1);
      cover_->SetAlpha(255);
      break;
    }
    case kFade:
      effect_->FadeOut(CFadeSprite::kKeepPicture, time);
      // Only the line's rectangle is copied, so earlier lines on the cover stay.
      KeepLineOnCover();
      break;
    case kPattern:
      // The line comes into view through the pattern the script named (the second argument).
      effect_->FadeOutColor(CFadeSprite::kKeepPicture, pattern, time);
      KeepLineOnCover();
      break;
    case kFadeLine: {
      std::unique_ptr<CSpriteAnime> anime = MakeAnime();
      effect_->AddStep(AlphaStep(time, 0, 255, true));
      anime->AddSprite(effect_);
      anime->PlayAndWait(0);
      KeepLineOnCover();
      cover_->SetAlpha(255);
      break;
    }
    default:
      break;
  }
}

// Source and target use the same coordinates, because the line already stands at its screen
// position on the effect sprite. It must run before ShowLine clears that sprite.
void CMesFadeSprite::KeepLineOnCover() {
  cover_->Copy(line_.left, line_.top, line_.Width(), line_.Height(), effect_, line_.left, line_.top, 1);
}

void CMesFadeSprite::FadeCover(int32_t time) {
  if (!cover_) return;
  std::unique_ptr<CSpriteAnime> anime = MakeAnime();
  cover_->AddStep(AlphaStep(time, 255, 0, false));
  anime->AddSprite(cover_.get());
  anime->PlayAndWait(0);
  cover_->Hide();
}

void CMesFadeSprite::ShowDim(int32_t time) {
  // A second call while the layer is visible returns at once instead of starting the fade again
  // from 0.
  if (!dim_ || dim_->IsVisible()) return;
  std::unique_ptr<CSpriteAnime> anime = MakeAnime();
  dim_->AddStep(AlphaStep(time, 0, 255, true));
  anime->AddSprite(dim_.get());
  // Unlike the other fades here, this one is played with the skip inputs.
  anime->Play(1, kSkipFlags, kSkipParameter, 0);
}

void CMesFadeSprite::HideDim(int32_t time) {
  if (!dim_ || !dim_->IsVisible()) return;
  std::unique_ptr<CSpriteAnime> anime = MakeAnime();
  dim_->AddStep(AlphaStep(time, 255, 0, false));
  anime->AddSprite(dim_.get());
  anime->PlayAndWait(0);
  // The fade-out step leaves visibility alone, and ShowDim's guard reads it, so the layer has to
  // be hidden here before it can be shown again.
  dim_->Hide();
}
