/*
 * Rebuilds a scene's picture from the names and positions held in the caller's state and brings it
 * onto the visible screen. SetScreenImage loads its picture at once, while entry pictures are only
 * noted and are loaded one after another into a single work layer whenever Compose runs. A
 * transition expects the new picture to stand in the transition layer already; it plays the
 * animation to its end and then copies that layer onto the screen.
 */
#include "meswnd/screen_layers.h"

#include <algorithm>

#include "frame/effect_wait.h"
#include "frame/exceptions.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "meswnd/drawing_lock.h"
#include "script/screen_document.h"

namespace {

// The transitions play blocking; Ctrl, Shift or the skip latch end them at once, as pending
// requests of every kind do.
constexpr uint32_t kSkipFlags = CEffectWait::kSkipOnLatch | CEffectWait::kSkipOnControl | CEffectWait::kSkipOnShift;
constexpr uint32_t kSkipParameter = 15;

// Only the visible screen is refreshed here; a picture composed into the transition layer comes
// into view later, through Transition.
void RedrawIfScreen(CSpriteLayer* layer, int32_t number) {
  if (number == CScreenLayers::kScreenLayer && layer) layer->Refresh();
}

}  // namespace

void CScreenLayers::Report(const std::string& text) {
  IScreenHost& host = *context_.host;
  if (host.IsMainThread()) {
    host.ShowScriptError(text);
  } else {
    host.ShowError(text, 0);
  }
}

CSpriteLayer* CScreenLayers::FindLayer(int32_t number) {
  return context_.document ? context_.document->FindSpriteLayer(number) : nullptr;
}

bool CScreenLayers::LoadInto(const std::string& name, CSpriteLayer* layer, int32_t* left, int32_t* top, int32_t* right,
                             int32_t* bottom) {
  CSpriteLayerFile* pictures = context_.document ? context_.document->GetLayerFile() : nullptr;
  if (!pictures || !layer) return false;
  platform::Rect rect;
  try {
    // A thrown CString is reported, but a plain false return is passed on without a report. The
    // output rectangle is written only on success.
    if (!pictures->LoadPicture(name, layer, layer->GetType(), &rect, 0, 0, 0)) return false;
  } catch (const CString& missing) {
    Report(missing.GetText());
    return false;
  }
  if (left) *left = rect.left;
  if (top) *top = rect.top;
  if (right) *right = rect.right;
  if (bottom) *bottom = rect.bottom;
  return true;
}

void CScreenLayers::SetScreenImage(const std::string& name) {
  // The name is kept before the load is tried, so the state holds it even when loading fails. An
  // empty name leaves the pixels of the image layer as they are.
  state_.screenImage = name;
  if (name.empty()) return;
  CSpriteLayer* image = FindLayer(kImageLayer);
  DrawingLock lock(*context_.host);
  if (LoadInto(name, image, nullptr, nullptr, nullptr, nullptr)) image->SetAlphaRect(0, 0, kWidth, kHeight, 255);
}

void CScreenLayers::SetLayerImage(const std::string& name, uint32_t mode, int32_t entry) {
  SetLayerImageAt(name, mode, entry, 0, 0);
}

void CScreenLayers::SetLayerImageAt(const std::string& name, uint32_t mode, int32_t entry, int32_t x, int32_t y) {
  if (entry < 0 || entry >= ScreenLayerState::kEntries) return;
  ScreenLayerEntry& slot = state_.entries[static_cast<size_t>(entry)];
  slot.name = name;
  slot.active = 1;
  slot.mode = mode;
  slot.x = x;
  slot.y = y;
}

void CScreenLayers::ResetLayers() {
  for (ScreenLayerEntry& entry : state_.entries) {
    entry.active = 0;
    entry.mode = 0;
  }
}

void CScreenLayers::Compose(ILayer* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
  CSpriteLayer* image = FindLayer(kImageLayer);
  CSpriteLayer* work = FindLayer(kWorkLayer);
  if (!target) return;
  DrawingLock lock(*context_.host);
  // Copied before the work layer is checked, so the screen image still appears when only the work
  // layer is not registered.
  if (image) target->Copy(x, y, w, h, image, sx, sy, 1);
  if (!work) return;
  const platform::Rect source{sx, sy, sx + w, sy + h};
  for (const ScreenLayerEntry& entry : state_.entries) {
    if (entry.active == 0) continue;
    platform::Rect picture;
    // Each load reuses the same work layer, so an entry has to be drawn before the next one is
    // loaded. An entry that fails to load is passed over and the others are still drawn.
    if (!LoadInto(entry.name, work, &picture.left, &picture.top, &picture.right, &picture.bottom)) continue;
    const platform::Rect shown{std::max(picture.left, source.left), std::max(picture.top, source.top),
                               std::min(picture.right, source.right), std::min(picture.bottom, source.bottom)};
    // The picture's pixel (I.left, I.top) lands at the entry's position plus that offset, seen
    // from the source rectangle's corner; what passes the w by h area is cut off.
    const int32_t toX = entry.x - sx + shown.left;
    const int32_t toY = entry.y - sy + shown.top;
    int32_t width = shown.Width();
    int32_t height = shown.Height();
    // With w 1280, toX 1000 and a width of 400, the width becomes 280. An entry that starts at or
    // past the edge ends up with zero or less and is skipped below.
    if (toX + width >= w) width = w - toX;
    if (toY + height >= h) height = h - toY;
    if (width <= 0 || height <= 0) continue;
    if (entry.mode == 0) {
      target->ColorKeyCopy(toX, toY, width, height, work, shown.left, shown.top, kColourKey);
    } else {
      target->AlphaBlend(toX, toY, width, height, work, shown.left, shown.top);
    }
  }
}

int32_t CScreenLayers::RecomposeTarget() {
  CFadeSprite* fade = context_.document ? context_.document->GetEffectSprite() : nullptr;
  return fade && fade->IsVisible() ? kScreenLayer : kTransitionLayer;
}

void CScreenLayers::Recompose() {
  const int32_t number = RecomposeTarget();
  CSpriteLayer* target = FindLayer(number);
  if (!target) return;
  Compose(target, 0, 0, kWidth, kHeight, 0, 0);
  RedrawIfScreen(target, number);
}

void CScreenLayers::CopyTransitionToScreen() {
  CSpriteLayer* screen = FindLayer(kScreenLayer);
  CSpriteLayer* transition = FindLayer(kTransitionLayer);
  if (!screen || !transition) return;
  DrawingLock lock(*context_.host);
  screen->Copy(0, 0, kWidth, kHeight, transition, 0, 0, 1);
}

void CScreenLayers::StartScreenTransition(int32_t duration) { Transition(CSpriteStep::kAlpha, 0, duration); }

void CScreenLayers::StartLayerTransition(int32_t pattern, int32_t duration) {
  Transition(CSpriteStep::kPattern, pattern, duration);
}

void CScreenLayers::Transition(uint32_t kind, int32_t pattern, int32_t duration) {
  CSpriteLayer* transition = FindLayer(kTransitionLayer);
  // Both layers are needed: one carries the animation and the other receives the result. If either
  // is not registered, nothing plays and nothing is copied.
  if (!transition || !FindLayer(kScreenLayer)) return;
  CSpriteStep step(duration);
  step.kind = kind;
  if (kind == CSpriteStep::kAlpha) {
    step.alphaFrom = 0;
    step.alphaTo = 255;
  } else {
    step.patternMode = 1;  // the new picture comes into view
    step.patternDirection = 0;
    step.patternNumber = pattern;
  }
  {
    DrawingLock lock(*context_.host);
    // Steps left from an earlier use are dropped so that only the new one plays. The layer becomes
    // visible and fully transparent under one lock, so a thread that takes the same lock to draw
    // cannot catch it visible at its old alpha.
    transition->ClearSteps();
    transition->SetVisible(1);
    transition->SetAlpha(0);
    transition->AddStep(step);
  }
  // The lock has ended by now because Play blocks; holding it through the wait could keep the
  // animation's own drawing from running.
  CSpriteAnime anime;
  anime.SetTaskList(context_.host->GetTaskList());
  anime.AddSprite(transition);
  anime.Play(1, kSkipFlags, kSkipParameter, 0);
  // The copy comes before the hide, otherwise the old picture could show for a moment. It also
  // puts the whole new picture on the screen when the animation was cut short.
  CopyTransitionToScreen();
  transition->Hide();
  // The animation leaves the task list and finishes with `anime`.
}
