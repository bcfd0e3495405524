/*
 * Gives the extras screens their common services: a jointly held font, section gating, completion
 * percentages, a help line and page fades. CreateParts takes the hold on the font that the help
 * line later draws with, and ReleaseParts drops it together with the help line and its canvas. The
 * running section is kept behind a pointer in the screen context, not in the screen itself.
 */
#include "screens/extras/omake_parts.h"

#include <algorithm>

#include "frame/exceptions.h"
#include "graphics/fade_sprite.h"
#include "graphics/glyph_font.h"
#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "script/cg_table.h"
#include "script/screen_document.h"
#include "ui/parts_shelf.h"
#include "ui/screen_animation.h"

using namespace omake_parts;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;
constexpr int32_t kFadeTicks = 12;
constexpr int32_t kWholePixels = 1;  // Copy: colour and alpha

HelpLineLook HelpLookOf(const platform::Rect& box) {
  HelpLineLook look;
  look.wrap = HelpLineLook::Wrap::kBottomAligned;
  look.boxWidth = box.Width();
  look.boxHeight = box.Height();
  look.textSize = kHelpTextCell;
  look.colour = kWhite;
  // The cleared and copied sizes both cover the whole box, so a short line leaves nothing of a
  // longer one before it. A box of 384 by 16 holds one line of 24 full cells.
  look.cleared = {box.Width(), box.Height()};
  look.copied = look.cleared;
  look.at = {box.left, box.top};
  return look;
}

bool SameBox(const platform::Rect& a, const platform::Rect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

void ExtrasFont::Free() { font.reset(); }

IOmakeParts::IOmakeParts(const ScreenContext& context)
    : ISelect(context), font_(context.sharedParts->Of<ExtrasFont>()) {}

// The derived part of the screen is already destroyed here, so only this class's release can run;
// a derived screen must free its own parts in its own destructor.
IOmakeParts::~IOmakeParts() { IOmakeParts::ReleaseParts(); }

void IOmakeParts::SetCurrentMode(int32_t mode) { *context_.extrasSection = mode; }
int32_t IOmakeParts::GetCurrentMode() const { return *context_.extrasSection; }

// --- The shared font ---------------------------------------------------------------------------

int IOmakeParts::CreateParts() {
  try {
    return font_.Take([this](ExtrasFont& parts) {
      parts.font = Host().MakeFont(kFontCell);
      // A null font and a CExecException are both failures, and the caller sees 0 for either.
      return parts.font != nullptr;
    })
               ? 1
               : 0;
  } catch (const CExecException&) {
    return 0;
  }
}

void IOmakeParts::ReleaseParts() {
  font_.Release(*this);
  helpLine_.reset();
  helpCanvas_.reset();
}

CGlyphFont* IOmakeParts::Font() { return font_.IsHeld() ? font_.Get().font.get() : nullptr; }

// --- Sections and completion ---------------------------------------------------------------------

bool IOmakeParts::IsModeAvailable(int32_t mode) {
  // Modes off the tab row leave here, which also keeps the index into kSections below within its
  // range.
  if (mode < kCGGallery || mode >= kTabSections) return true;
  const int32_t openFlag = extras_sections::kSections[mode].openFlag;
  // An open flag of 0 marks a section that needs no unlocking.
  return GetCurrentMode() != mode && (openFlag == 0 || GetFlagByte(openFlag) != 0);
}

namespace omake_parts {

int32_t CompletionPercent(uint32_t seen, uint32_t total) {
  // Tested first, so that 0 of 0 gives 100 and the division below never meets a zero total.
  if (seen >= total) return 100;
  if (seen == 0) return 0;
  // In single precision, truncated: a little seen never reads as nothing.
  const float percent = static_cast<float>(seen) / static_cast<float>(total) * 100.0f;
  // 7 of 8 gives 87.5 and is cut to 87; 1 of 200 gives 0.5, is cut to 0 and raised to 1.
  return std::max(1, static_cast<int32_t>(percent));
}

}  // namespace omake_parts

int32_t IOmakeParts::GetSceneCompletion() {
  const auto seen = static_cast<uint32_t>(std::count_if(std::begin(kSceneSeenFlags), std::end(kSceneSeenFlags),
                                                        [this](int32_t flag) { return GetFlagByte(flag) != 0; }));
  return CompletionPercent(seen, static_cast<uint32_t>(std::size(kSceneSeenFlags)));
}

int32_t IOmakeParts::GetCGCompletion(const CScriptFlags& flags) {
  uint32_t seen = 0;
  uint32_t total = 0;
  for (const cg_table::CGListEntry& entry : cg_table::CGList()) {
    // The end marker and entries without a row add nothing to either count. Each variant counts by
    // itself, so an entry with three variants adds three to the total.
    if (entry.first == cg_table::kEnd || !entry.row) continue;
    for (uint32_t variant = 0; variant < entry.count; ++variant) {
      ++total;
      if (cg_table::IsSeen(flags, entry.row[variant].number)) ++seen;
    }
  }
  return CompletionPercent(seen, total);
}

// --- Drawing -------------------------------------------------------------------------------------

void IOmakeParts::DrawPercent(ILayer* sheet, uint32_t value) {
  CSpriteLayer* background = FindSpriteLayer(0);
  if (!background || !sheet) return;
  ScreenRenderLock lock(*this);
  background->Copy(kPercentSignX, kPercentY, kDigitWidth, kDigitHeight, sheet, kPercentSignInSheet.x,
                   kPercentSignInSheet.y, kWholePixels);
  int32_t x = kLastDigitX;
  // The body runs before the test, so a value of 0 still draws one digit. For 100 the digits land
  // at x 1126, 1083 and 1040. Digits from an earlier, longer value are not erased here.
  do {
    const auto digit = static_cast<int32_t>(value % 10);
    background->Copy(x, kPercentY, kDigitWidth, kDigitHeight, sheet, kDigitWidth * digit, kDigitsInSheetY,
                     kWholePixels);
    value /= 10;
    x -= kDigitWidth;
  } while (value != 0);
}

bool IOmakeParts::DrawHelpText(std::string_view text, ILayer* target, const platform::Rect& box) {
  // The look and the canvas are sized for one box, so a different box rebuilds both; an empty box
  // gets no canvas.
  if (!helpLine_ || !SameBox(box, helpBox_)) {
    helpBox_ = box;
    helpLine_.emplace(HelpLookOf(box));
    helpCanvas_.reset(box.Width() > 0 && box.Height() > 0
                          ? CreateSprite(0, 0, box.Width(), box.Height(), CSprite::kNoPriority, ILayer::kTexture)
                          : nullptr);
  }
  return helpLine_->Show(*this, Font(), helpCanvas_.get(), target, text);
}

void IOmakeParts::ForgetHelpText() {
  if (helpLine_) helpLine_->Forget();
}

void IOmakeParts::ShowPage(CSpriteLayer* page) {
  if (page) page->SetVisible(true);
  // The page is made visible and its frame requested before the fade, so that the cover lifts from
  // the new page.
  RequestFrame();
  CFadeSprite* fade = context_.document ? context_.document->GetEffectSprite() : nullptr;
  if (fade && !Settings().IsSceneSkip()) fade->FadeIn(kFadeTicks);
}

void IOmakeParts::HidePage(CSpriteLayer* page, int32_t ticks) {
  if (!IsPageShown(page)) return;
  ScreenAnimation animation(Host().GetTaskList());
  animation.Fade(page, false, ticks);
  animation.Play();
  animation.GetAnime().Finish();
  // Hidden only after the fade has finished, as the fade needs a visible page; a second call then
  // returns at the check above.
  page->SetVisible(false);
}

bool IOmakeParts::IsPageShown(CSpriteLayer* page) { return page && page->IsVisible(); }

void IOmakeParts::FadeOutScreen() {
  CFadeSprite* fade = context_.document ? context_.document->GetEffectSprite() : nullptr;
  if (fade && !Settings().IsSceneSkip()) fade->FadeOut(kBlack, kFadeTicks);
}

void IOmakeParts::RequestFrame() {
  // A request made before the drawing is ready is dropped, not kept for later.
  if (Host().IsDrawingReady()) Host().Redraw();
}
