/*
 * Keeps the characters standing on the stage and turns requests about them into steps on their
 * sprites. A request updates the character's record and queues the visible change on its sprite,
 * which then joins the one animation all of them share; during a skip, and for some changes also
 * under a visible screen effect, the end state is set directly. Leaving takes two stages: Hide
 * makes a sprite invisible, by a fade or at once, and Settle later destroys the characters it
 * finds invisible. The animation holds bare sprite pointers, so a sprite has to be taken out of it
 * before it is destroyed.
 */
#include "game/stand_char_manager.h"

#include <algorithm>
#include <array>
#include <new>
#include <utility>

#include "frame/exceptions.h"
#include "frame/screen_sizes.h"
#include "frame/text_util.h"
#include "game/stand_char_layout.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "media/emote_manager.h"
#include "meswnd/drawing_lock.h"
#include "platform/text_codec.h"
#include "script/screen_document.h"

namespace {

// The play that waits for a character to leave before another kind takes its place: blocking,
// not cut short by the player.
constexpr int32_t kBlocking = 1;
constexpr uint32_t kUnskippableFlags = 0x70;
constexpr uint32_t kRequestMask = 15;
// The scaling centre of the character pictures: the middle of their top edge.
constexpr int32_t kScalingCenterX = stand_char::kPictureWidth / 2;
constexpr int32_t kScalingCenterY = 0;
// The priority of a flash that stands in for a character being replaced.
constexpr int32_t kFlashOrder = 5;
constexpr uint8_t kOpaque = 255;

// Folds only the ASCII letters, whatever the locale. The sizes are compared first because
// std::equal reads the second string for the whole length of the first.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Clamping comes before narrowing: 300 gives 255, where the cast alone would wrap it to 44.
uint8_t ClampAlpha(int32_t alpha) { return static_cast<uint8_t>(std::clamp(alpha, 0, 255)); }

CSpriteStep MoveStep(int32_t frames, platform::Point from, platform::Point to) {
  CSpriteStep step(frames);
  step.kind = CSpriteStep::kMove;
  step.moveFromX = from.x;
  step.moveFromY = from.y;
  step.moveToX = to.x;
  step.moveToY = to.y;
  return step;
}

// The rectangle clipped to a layer of the size; empty when nothing is left.
platform::Rect ClipTo(platform::Rect rect, int32_t width, int32_t height) {
  // On a layer of 2048 by 1000, a rectangle from (-10, 900) to (500, 1200) becomes (0, 900) to
  // (500, 1000).
  rect.left = std::max(rect.left, 0);
  rect.top = std::max(rect.top, 0);
  rect.right = std::min(rect.right, width);
  rect.bottom = std::min(rect.bottom, height);
  // A rectangle wholly outside is turned inside out by the clipping: 2100 to 2200 on a width of
  // 2048 leaves left 2100 and right 2048. Right is then set back to 2100, so the width is 0 and
  // not negative.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  return rect;
}

}  // namespace

CStandCharManager::CStandCharManager(const ScreenContext& context) : context_(context) {
  animation_.SetTaskList(context_.host->GetTaskList());
}

CStandCharManager::~CStandCharManager() {
  // The animation lets go of the sprites before they go; it leaves the task list as it is destroyed.
  DrawingLock lock(Host());
  animation_.Finish();
  // The loop walks a copy of the list, so that taking sprites out cannot disturb the iteration.
  for (CSprite* sprite : std::vector<CSprite*>(animation_.GetSprites())) animation_.RemoveSprite(sprite);
  characters_.clear();
  spare_.reset();
}

// A null list puts the animation back on the host's own.
void CStandCharManager::SetTaskList(CAppTask* tasks) { animation_.SetTaskList(tasks ? tasks : Host().GetTaskList()); }

// --- Where characters stand --------------------------------------------------------------------

bool CStandCharManager::PlacementAt(int32_t position, int32_t kind, float scale, Placement* placement) const {
  // The preset table decides whether a position exists; on false the placement is left untouched.
  // Two worked values: a preset x of 100 on a screen 1280 wide gives 100 + (1280 - 2048) / 2 =
  // -284, and kind 2 at scale 1.5 gives y = 230 * (1 - 1.5) - 250 * 1.5 = -490.
  EmotePositionPreset preset;
  if (!EmoteManager::GetPositionPreset(position, &preset)) return false;
  placement->order = preset.order;
  placement->x = stand_char::SpriteX(preset.x, GetOriginalScreenSize().width);
  placement->y = stand_char::BaseLine(kind, scale, preset.y);
  placement->scale = scale;
  placement->kind = kind;
  return true;
}

// The list owns each character through a unique_ptr, so the pointer returned stays good while the
// list grows, but not past a Settle that drops the character.
CStandChar* CStandCharManager::FindCharacter(int32_t position) {
  for (const auto& character : characters_) {
    if (character->position == position) return character.get();
  }
  return nullptr;
}

CSprite* CStandCharManager::GetSprite(uint32_t position) {
  CStandChar* character = FindCharacter(static_cast<int32_t>(position));
  return character ? character->sprite.get() : nullptr;
}

// Answers from the record, so a character still fading in already counts. The scales can be
// compared exactly because both come from ScaleFactor, which gives the same float for the same
// percent.
bool CStandCharManager::IsShown(const std::string& picture, uint32_t position, uint32_t scale) {
  CStandChar* character = FindCharacter(static_cast<int32_t>(position));
  if (!character) return false;
  return character->kind == stand_char::KindOf(picture) &&
         character->scale == stand_char::ScaleFactor(static_cast<int32_t>(scale)) &&
         SameNameIgnoringCase(character->name, picture);
}

// With no document or no effect sprite the screen counts as uncovered. The effect's visible flag
// alone decides, not its alpha.
bool CStandCharManager::ScreenCovered() {
  CFadeSprite* fade = context_.document ? context_.document->GetEffectSprite() : nullptr;
  return fade && fade->IsVisible() != 0;
}

// Asked where a fade would go unseen. CrossFadeInPlace and MoveTo test only the skip, so under a
// covered screen they still queue their steps.
bool CStandCharManager::AtOnce() { return skipping_ || ScreenCovered(); }

// --- Pictures ----------------------------------------------------------------------------------

std::unique_ptr<ILayer> CStandCharManager::LoadLayer(const std::string& picture, int type, platform::Rect* rect) {
  // Without a layer file the layer stays null and ends in the creation error below. Either way of
  // failing has told the player by the time null is returned, so callers just stop.
  CSpriteLayerFile* file = context_.layerFile;
  std::unique_ptr<ILayer> layer;
  try {
    if (file) layer.reset(file->LoadPicture(picture, nullptr, type, rect, 0, 0, 0));
  } catch (const CString& missing) {
    // A script error names where the running script stands, which only the main thread knows.
    if (Host().IsMainThread()) {
      Host().ShowScriptError(missing.GetText());
    } else {
      Host().ShowError(missing.GetText(), 0);
    }
    return nullptr;
  }
  if (!layer) Host().ShowError(platform::Sjis("レイヤーオブジェクトの作成に失敗しました。"), 0);
  return layer;
}

bool CStandCharManager::LoadPending(CStandChar& character, const std::string& picture) {
  // The new picture is loaded before the pending sprite is touched, so a failed load leaves the
  // character as it was.
  platform::Rect rect;
  std::unique_ptr<ILayer> layer = LoadLayer(picture, ILayer::kDib, &rect);
  if (!layer) return false;
  // The pending sprite stays the same object: a queued cross-fade names it and takes whatever
  // picture it holds when the step runs.
  if (!character.pending) character.pending.reset(new (std::nothrow) CSpriteLayer(ILayer::kDib));
  if (!character.pending) return false;
  character.pending->AttachLayer(layer.release(), 0, 0, CSprite::kNoPriority);
  character.pendingRect = rect;
  return true;
}

void CStandCharManager::BlendPart(CStandChar& character, ILayer* target) {
  if (!target || !character.part) return;
  // Only where both the part picture and the target have pixels.
  platform::Rect rect = ClipTo(character.partRect, target->GetWidth(), target->GetHeight());
  // The second clipping is needed because the two layers may differ in size: a rectangle reaching
  // down to 1300 is cut to 1200 by a target of that height, then to 1100 by a part picture of that
  // height.
  rect = ClipTo(rect, character.part->GetWidth(), character.part->GetHeight());
  if (rect.Width() <= 0 || rect.Height() <= 0) return;
  // Source and target use the same corner: a part picture is laid out in the coordinates of the
  // whole character picture.
  target->AlphaBlend(rect.left, rect.top, rect.Width(), rect.Height(), character.part.get(), rect.left, rect.top);
}

// --- Steps -------------------------------------------------------------------------------------

void CStandCharManager::FadeIn(CStandChar& character, int32_t frames) {
  CSpriteTexture& sprite = *character.sprite;
  CSpriteStep step(frames);
  step.kind = CSpriteStep::kVisible | CSpriteStep::kAlpha;
  step.visible = 1;
  step.alphaFrom = 0;
  step.alphaTo = ClampAlpha(character.alpha);
  // Position 1 starts at x - kSlide and position 2 at x + kSlide, both ending at x; the other
  // positions fade in where they stand.
  const int32_t slide = character.position == 1 ? -kSlide : character.position == 2 ? kSlide : 0;
  if (slide != 0) {
    step.kind |= CSpriteStep::kMove;
    step.moveFromX = character.x + slide;
    step.moveFromY = character.y;
    step.moveToX = character.x;
    step.moveToY = character.y;
  }
  sprite.AddStep(step);
  animation_.AddSprite(&sprite);
}

// The character stays in the list with its record unchanged. What marks it as gone is the sprite's
// visible flag, switched off here or by the queued step, and Settle looks for that.
void CStandCharManager::FadeOut(CStandChar& character, int32_t frames) {
  CSpriteTexture& sprite = *character.sprite;
  if (AtOnce()) {
    sprite.SetVisible(0);
    return;
  }
  CSpriteStep step(frames);
  step.kind = CSpriteStep::kVisible | CSpriteStep::kAlpha;
  step.visible = 0;
  // Starts from the alpha the sprite has now, which need not be the one in the record.
  step.alphaFrom = ClampAlpha(sprite.GetAlpha());
  step.alphaTo = 0;
  // Mirrors FadeIn: the character leaves to the side it came from, position 1 ending at x - kSlide
  // and position 2 at x + kSlide.
  const int32_t slide = character.position == 1 ? -kSlide : character.position == 2 ? kSlide : 0;
  if (slide != 0) {
    step.kind |= CSpriteStep::kMove;
    step.moveFromX = character.x;
    step.moveFromY = character.y;
    step.moveToX = character.x + slide;
    step.moveToY = character.y;
  }
  sprite.AddStep(step);
  animation_.AddSprite(&sprite);
}

// --- Show --------------------------------------------------------------------------------------

bool CStandCharManager::SetUpNew(CStandChar& character, const std::string& picture, const Placement& placement,
                                 int32_t position, int32_t frames, int32_t alpha) {
  // Everything that can fail comes before the first write to the record, so on false the caller
  // holds an untouched character and can simply drop it.
  platform::Rect rect;
  // This layer is the one drawn, so it is loaded as a texture; pictures that are only copied,
  // faded or blended from are loaded as kDib.
  std::unique_ptr<ILayer> layer = LoadLayer(picture, ILayer::kTexture, &rect);
  if (!layer) return false;
  std::unique_ptr<CSpriteTexture> sprite(new (std::nothrow) CSpriteTexture());
  if (!sprite) return false;
  // An order of 2 gives priority 7. For a character on the stage this is only a starting value, as
  // Show has ReorderPriorities go over it.
  const uint32_t priority = static_cast<uint32_t>(placement.order + CStandChar::kPriorityBase);
  sprite->AttachLayer(layer.release(), placement.x, placement.y, priority);
  sprite->SetScalingCenter(static_cast<float>(kScalingCenterX), static_cast<float>(kScalingCenterY));
  sprite->SetScale(placement.scale, placement.scale);
  character.sprite = std::move(sprite);
  character.rect = rect;
  character.alpha = alpha;
  character.name = picture;
  character.order = placement.order;
  character.position = position;
  character.x = placement.x;
  character.y = placement.y;
  character.scale = placement.scale;
  character.kind = placement.kind;
  character.frames = frames;
  // The record has to be complete by now: FadeIn takes the position, the coordinates and the alpha
  // from it.
  if (AtOnce()) {
    character.sprite->SetAlpha(alpha);
    character.sprite->SetVisible(1);
  } else {
    FadeIn(character, frames);
  }
  return true;
}

// Changes a standing character while keeping its sprite object, so pointers to the sprite stay
// good. If the picture cannot be loaded, the old one stays and the record is not touched.
void CStandCharManager::CrossFadeInPlace(CStandChar& character, const std::string& picture, const Placement& placement,
                                         int32_t frames) {
  CSpriteTexture& sprite = *character.sprite;
  if (!LoadPending(character, picture)) return;
  if (skipping_) {
    CopyPending(character);
    sprite.SetScale(placement.scale, placement.scale);
    sprite.SetPosition(placement.x, placement.y);
  } else {
    QueueCrossFade(character, placement, frames);
  }
  // The record is updated only after the step is queued, because QueueCrossFade compares the new
  // scale with the recorded one to tell whether to rescale.
  character.name = picture;
  character.order = placement.order;
  character.x = placement.x;
  character.y = placement.y;
  character.scale = placement.scale;
  character.kind = placement.kind;
  character.frames = frames;
}

void CStandCharManager::QueueCrossFade(CStandChar& character, const Placement& placement, int32_t frames) {
  CSpriteTexture& sprite = *character.sprite;
  CSpriteStep step(frames);
  step.kind = CSpriteStep::kCrossFade;
  // The step holds a bare pointer, so the pending sprite has to outlive it; Settle keeps it until
  // no step is left.
  step.crossFadeSprite = character.pending.get();
  step.crossFadeFrom = 0;
  step.crossFadeTo = kOpaque;
  step.crossFadeRect = ClipTo(character.pendingRect, sprite.GetWidth(), sprite.GetHeight());
  // A new scale needs a move as well, because the base line depends on the scale: kind 0 going
  // from 1.0 to 0.5 changes y from -180 to 100 * 0.5 - 180 * 0.5 = -40.
  if (placement.scale != character.scale) {
    step.SetScale(kScalingCenterX, kScalingCenterY, character.scale, character.scale, placement.scale, placement.scale);
    step.kind |= CSpriteStep::kMove;
    const platform::Point from = sprite.GetPosition();
    step.moveFromX = from.x;
    step.moveFromY = from.y;
    step.moveToX = placement.x;
    step.moveToY = placement.y;
  }
  sprite.AddStep(step);
  animation_.AddSprite(&sprite);
}

// Needs a pending picture, so it is called only after LoadPending has succeeded. It copies at the
// full picture width and the pending picture's height; pendingRect, which limits a queued
// cross-fade, plays no part.
void CStandCharManager::CopyPending(CStandChar& character) {
  ILayer* pending = character.pending->GetLayer();
  character.sprite->GetLayer()->Copy(0, 0, stand_char::kPictureWidth, pending->GetHeight(), pending, 0, 0, 1);
}

// Scale and position are checked before the stage is touched. Then one of three ways is taken: a
// character of another kind is first sent away, one of the same kind is cross-faded in place
// keeping its own alpha, and an empty position gets a new character.
void CStandCharManager::Show(const std::string& picture, uint32_t position, uint32_t scale, int32_t frames,
                             int32_t alpha) {
  if (!stand_char::IsScalePercent(scale)) {
    // A negative percent from a script arrives as a very large one.
    ReportOutOfRange("立ちキャラの拡大率", static_cast<int32_t>(scale), 0, stand_char::kMaxScalePercent);
    return;
  }
  const int32_t at = static_cast<int32_t>(position);
  const int32_t kind = stand_char::KindOf(picture);
  Placement placement;
  if (!PlacementAt(at, kind, stand_char::ScaleFactor(static_cast<int32_t>(scale)), &placement)) return;

  CStandChar* existing = FindCharacter(at);
  if (existing && existing->kind != kind) {
    Hide(at, frames);
    // The task thread cannot wait for its own ticks, nor a skip for any: there the old character
    // ends at once.
    if (Host().IsMainThread() && !skipping_) {
      // The drawing lock is taken further down, so it is not held while this play blocks.
      animation_.Play(kBlocking, kUnskippableFlags, kRequestMask, 0);
    } else {
      animation_.Finish();
    }
    Settle();
    // Settle destroys the character once it is hidden, which leaves the earlier pointer stale. The
    // new search then finds nothing, and the picture goes the way of a new character.
    existing = FindCharacter(at);
  }
  DrawingLock lock(Host());
  if (existing) {
    CrossFadeInPlace(*existing, picture, placement, frames);
  } else {
    auto character = std::make_unique<CStandChar>();
    // Only a character whose sprite has been made joins the list. Other methods use the sprite
    // without a check and depend on this.
    if (!SetUpNew(*character, picture, placement, at, frames, alpha)) return;
    characters_.push_back(std::move(character));
  }
  ReorderPriorities();
}

// Collects scale and priority from the sprites and writes the new priorities back. With position 0
// at 100 percent and priority 6, and position 1 at 120 percent and priority 5, the two empty
// records sort first, position 0 keeps 6, and position 1, the largest, gets 6 + 1 = 7.
void CStandCharManager::ReorderPriorities() {
  std::array<stand_char::PriorityRecord, stand_char::kPositionCount> records;
  for (int32_t position = 0; position < stand_char::kPositionCount; ++position) {
    CStandChar* character = FindCharacter(position);
    if (!character) continue;
    stand_char::PriorityRecord& record = records[static_cast<size_t>(position)];
    record.position = position;
    record.scalePercent = static_cast<int32_t>(character->sprite->GetScale().x * 100.0f);
    record.priority = static_cast<int32_t>(character->sprite->GetPriority());
  }
  const auto given = stand_char::ReorderPriorities(records);
  for (int32_t position = 0; position < stand_char::kPositionCount; ++position) {
    const int32_t priority = given[static_cast<size_t>(position)];
    // A negative value marks an empty position. Skipping it is what lets the result of
    // FindCharacter be used unchecked below.
    if (priority < 0) continue;
    FindCharacter(position)->sprite->SetPriority(static_cast<uint32_t>(priority));
  }
}

// --- Pictures of a shown character -------------------------------------------------------------

void CStandCharManager::ReportWrongPosition() {
  Host().ShowError(platform::Sjis("指定の立ちキャラ位置が間違っています。"), 0);
}

// The values are 64 bits wide so that MoveBy can report a sum that does not fit in 32.
bool CStandCharManager::ReportOutOfRange(const char* what, int64_t value, int64_t low, int64_t high) {
  // The casts give the arguments the very type %lld names, whatever int64_t is on the platform.
  const std::string text = Format(platform::Sjis("%s %lld は %lld から %lld までです。").c_str(),
                                  platform::Sjis(what).c_str(), static_cast<long long>(value),
                                  static_cast<long long>(low), static_cast<long long>(high));
  // A script error names where the running script stands, which only the main thread knows.
  if (Host().IsMainThread()) {
    Host().ShowScriptError(text);
  } else {
    Host().ShowError(text, 0);
  }
  return false;
}

// Gives a standing character another picture without moving or rescaling it.
void CStandCharManager::ChangeImage(const std::string& picture, uint32_t position, int32_t frames) {
  CStandChar* character = FindCharacter(static_cast<int32_t>(position));
  if (!character) {
    ReportWrongPosition();
    return;
  }
  DrawingLock lock(Host());
  CSpriteTexture& sprite = *character->sprite;
  // A cross-fade queued earlier may still be using the pending sprite, which is about to get
  // another picture, so the sprite leaves the animation first. The queued branch below adds it
  // again.
  if (character->pending) animation_.RemoveSprite(&sprite);
  if (!LoadPending(*character, picture)) return;
  const platform::Rect rect = ClipTo(character->pendingRect, sprite.GetWidth(), sprite.GetHeight());
  // A fade is queued only for a sprite the player can see; otherwise the picture is copied
  // straight in.
  if (!AtOnce() && sprite.IsVisible() != 0) {
    CSpriteStep step(frames);
    step.kind = CSpriteStep::kCrossFade;
    step.crossFadeSprite = character->pending.get();
    step.crossFadeFrom = 0;
    step.crossFadeTo = kOpaque;
    step.crossFadeRect = rect;
    sprite.AddStep(step);
    animation_.AddSprite(&sprite);
  } else {
    CopyPending(*character);
  }
}

// Looks for the character first, so a wrong position loads nothing. On null the player has been
// told why; on success the caller owns the part and stores it under a lock of its own.
CStandChar* CStandCharManager::FindForPart(const std::string& picture, int32_t position, std::unique_ptr<ILayer>* part,
                                           platform::Rect* rect) {
  CStandChar* character = FindCharacter(position);
  if (!character) {
    ReportWrongPosition();
    return nullptr;
  }
  DrawingLock lock(Host());
  *part = LoadLayer(picture, ILayer::kDib, rect);
  return *part ? character : nullptr;
}

// Replaces the part kept with the character, and blends it in at once only while the sprite is out
// of sight. Unlike SetExpression it never touches the pending picture.
void CStandCharManager::SetPart(const std::string& picture, int32_t position) {
  std::unique_ptr<ILayer> part;
  platform::Rect rect;
  CStandChar* character = FindForPart(picture, position, &part, &rect);
  if (!character) return;
  DrawingLock lock(Host());
  character->part = std::move(part);
  character->partRect = rect;
  // A shown character changes only by a cross-fade.
  if (ScreenCovered() || character->sprite->IsVisible() == 0) BlendPart(*character, character->sprite->GetLayer());
}

// For a character in view the new picture has to come first, through Show or ChangeImage: the part
// is blended onto that pending picture and appears with its cross-fade. With no pending picture
// the part is only kept.
void CStandCharManager::SetExpression(const std::string& picture, uint32_t position) {
  std::unique_ptr<ILayer> part;
  platform::Rect rect;
  CStandChar* character = FindForPart(picture, static_cast<int32_t>(position), &part, &rect);
  if (!character) return;
  DrawingLock lock(Host());
  character->part = std::move(part);
  character->partRect = rect;
  if (ScreenCovered() || character->sprite->IsVisible() == 0) {
    BlendPart(*character, character->sprite->GetLayer());
  } else if (character->pending) {
    // Ready for the cross-fade queued with the new picture; while skipping, that picture is shown
    // already.
    BlendPart(*character, character->pending->GetLayer());
    if (skipping_) BlendPart(*character, character->sprite->GetLayer());
  }
}

// --- Leaving -----------------------------------------------------------------------------------

void CStandCharManager::Hide(int32_t position, int32_t frames) {
  CStandChar* character = FindCharacter(position);
  if (!character) return;
  DrawingLock lock(Host());
  FadeOut(*character, frames);
}

// The fades are queued together and so can play side by side; nobody is destroyed before Settle.
void CStandCharManager::HideAll(int32_t frames) {
  for (int32_t position = 0; position < stand_char::kPositionCount; ++position) Hide(position, frames);
}

// Takes ownership: the character is destroyed as the parameter goes, after its sprite has left the
// animation. Null is accepted, so an empty spare_ can be passed.
void CStandCharManager::Delete(std::unique_ptr<CStandChar> character) {
  if (character && character->sprite) animation_.RemoveSprite(character->sprite.get());
}

// Judges by the visible flag alone, so queued steps should have been played or finished first, as
// Show and ClearAll see to.
void CStandCharManager::Settle() {
  DrawingLock lock(Host());
  std::vector<std::unique_ptr<CStandChar>> kept;
  for (auto& character : characters_) {
    if (character->sprite && character->sprite->IsVisible() != 0) {
      // A step still queued may name the pending picture: it stays until the steps are done.
      if (character->sprite->GetStepCount() == 0 && !character->sprite->IsAnimating()) character->DropExtraLayers();
      kept.push_back(std::move(character));
    } else {
      Delete(std::move(character));
    }
  }
  // The entries moved from are null by now. Replacing the whole list keeps FindCharacter from
  // meeting one.
  characters_ = std::move(kept);
  Delete(std::move(spare_));
}

// Hides nobody itself: it brings the queued steps to their end and has Settle drop whoever is
// invisible by then. To empty the stage, HideAll comes first.
void CStandCharManager::ClearAll() {
  if (skipping_) {
    // Steps queued before the skip began end where they would have ended.
    animation_.Finish();
  } else {
    animation_.Play(kBlocking, kUnskippableFlags, kRequestMask, 0);
  }
  Settle();
}

// --- Moves -------------------------------------------------------------------------------------

void CStandCharManager::Hop(int32_t position, int32_t horizontal, int32_t amplitude) {
  // Checked before the lookup, so a bad amplitude is reported even when no character stands there
  // or a skip is on.
  if (!stand_char::IsCoordinate(amplitude)) {
    ReportOutOfRange("立ちキャラの跳ねる幅", amplitude, -stand_char::kMaxCoordinate, stand_char::kMaxCoordinate);
    return;
  }
  CStandChar* character = FindCharacter(position);
  if (!character || skipping_) return;
  DrawingLock lock(Host());
  // Made once and kept by the character, because the queued step holds only a bare pointer to it.
  // A later hop sets the same object anew.
  if (!character->hop) character->hop.reset(new (std::nothrow) CCharAnime());
  if (!character->hop) return;
  CSpriteTexture& sprite = *character->sprite;
  if (horizontal != 0) {
    character->hop->Set(&sprite, amplitude, 0);
  } else {
    character->hop->Set(&sprite, 0, amplitude);
  }
  CSpriteStep step(CCharAnime::kFrames);
  step.kind = CSpriteStep::kSubAnime;
  step.subAnime = character->hop.get();
  sprite.AddStep(step);
  animation_.AddSprite(&sprite);
}

void CStandCharManager::MoveBy(int32_t position, int32_t dx, int32_t dy) {
  CStandChar* character = FindCharacter(position);
  if (!character) return;
  // Added in 64 bits: x 100 with dx 2147483647 would overflow 32 bits before the range could be
  // checked. Both sums are checked before either is stored, so a refused move changes nothing.
  const int64_t x = int64_t{character->x} + dx;
  const int64_t y = int64_t{character->y} + dy;
  for (const int64_t value : {x, y}) {
    if (!stand_char::IsCoordinate(value)) {
      ReportOutOfRange("立ちキャラの移動先", value, -stand_char::kMaxCoordinate, stand_char::kMaxCoordinate);
      return;
    }
  }
  DrawingLock lock(Host());
  character->x = static_cast<int32_t>(x);
  character->y = static_cast<int32_t>(y);
  character->sprite->SetPosition(character->x, character->y);
}

// Changes the sprite only. The next Show reads this value in ReorderPriorities and may replace it.
void CStandCharManager::SetPriority(int32_t position, int32_t priority) {
  CStandChar* character = FindCharacter(position);
  if (!character) return;
  DrawingLock lock(Host());
  character->sprite->SetPriority(static_cast<uint32_t>(priority));
}

void CStandCharManager::MoveTo(int32_t position, int32_t newPosition, int32_t frames) {
  CStandChar* character = FindCharacter(position);
  if (!character) return;
  // The kept factor goes back to whole percent, 1.5 to 150, and through ScaleFactor again. Kind
  // and scale stay as they are; the new position supplies x and, for a character without a kind,
  // y.
  const int32_t percent = static_cast<int32_t>(character->scale * 100.0f);
  Placement placement;
  if (!PlacementAt(newPosition, character->kind, stand_char::ScaleFactor(percent), &placement)) return;
  DrawingLock lock(Host());
  CSpriteTexture& sprite = *character->sprite;
  if (skipping_) {
    sprite.SetPosition(placement.x, placement.y);
  } else {
    sprite.AddStep(MoveStep(frames, sprite.GetPosition(), {placement.x, placement.y}));
    animation_.AddSprite(&sprite);
  }
  // The record takes the end of the move at once, so the character answers to newPosition while
  // its sprite is still on the way.
  character->position = newPosition;
  character->x = placement.x;
  character->y = placement.y;
}

void CStandCharManager::Swing(int32_t position, int32_t a, int32_t b, int32_t frames) {
  for (const int32_t value : {a, b}) {
    if (!stand_char::IsCoordinate(value)) {
      ReportOutOfRange("立ちキャラの揺れ幅", value, -stand_char::kMaxCoordinate, stand_char::kMaxCoordinate);
      return;
    }
  }
  CStandChar* character = FindCharacter(position);
  // A swing ends where it began, so a skip can leave it out without changing where the character
  // stands.
  if (!character || skipping_) return;
  DrawingLock lock(Host());
  CSpriteTexture& sprite = *character->sprite;
  // The four steps are planned from this one point and last four times frames in all. From (300,
  // -180) with a 20 and b 10 the sprite goes to (320, -190), back, to (280, -190) and back.
  const platform::Point p = sprite.GetPosition();
  const platform::Point right{p.x + a, p.y - b};
  const platform::Point left{p.x - a, p.y - b};
  sprite.AddStep(MoveStep(frames, p, right));
  sprite.AddStep(MoveStep(frames, right, p));
  sprite.AddStep(MoveStep(frames, p, left));
  sprite.AddStep(MoveStep(frames, left, p));
  animation_.AddSprite(&sprite);
}

// Lets the old character fade out behind an additive flash of the new picture. The flash is kept
// in spare_, outside the list, so lookups and re-ordering do not see it, and the next Settle
// removes it.
void CStandCharManager::Replace(const std::string& picture, int32_t position, int32_t frames) {
  CStandChar* old = FindCharacter(position);
  if (!old) return;
  DrawingLock lock(Host());
  if (AtOnce()) {
    old->sprite->SetVisible(0);
    return;
  }
  const int32_t kind = stand_char::KindOf(picture);
  Placement placement;
  if (!PlacementAt(position, kind, old->scale, &placement)) return;
  placement.order = kFlashOrder;
  // A flash made again takes the place of the one before.
  Delete(std::move(spare_));
  auto flash = std::make_unique<CStandChar>();
  if (SetUpNew(*flash, picture, placement, position, frames, kOpaque)) {
    flash->sprite->SetAdditive(1);
    // SetUpNew has already queued the fade in and put the sprite into the animation, so this step
    // just follows it: the flash lasts twice frames, the old character's fade once.
    CSpriteStep out(frames);
    out.kind = CSpriteStep::kVisible | CSpriteStep::kAlpha;
    out.visible = 0;
    out.alphaFrom = kOpaque;
    out.alphaTo = 0;
    flash->sprite->AddStep(out);
    spare_ = std::move(flash);
  }
  // Reached also when the flash could not be made: the old character leaves either way.
  FadeOut(*old, frames);
}

// The maker keeps the function pointer and calls it only when the part is made. Without memory it
// gives null.
void AddStandingCharacterParts(GamePartMakers& makers, ScreenContext (*makeContext)()) {
  makers.standingCharacters = [makeContext]() -> std::unique_ptr<IStandingCharacters> {
    return std::unique_ptr<IStandingCharacters>(new (std::nothrow) CStandCharManager(makeContext()));
  };
}
