/*
 * Turns script calls into operations on the document's numbered sprite layers and animations.
 * Execute pops the function number, then each function pops its own arguments, looks up the layers
 * or animations by number and acts only when they are found. Arguments come off before those
 * checks, so a refused call still leaves the stack balanced. Drawing into layer 0 asks for a
 * redraw, while drawing into another layer waits for a later one. Animation steps are built over
 * several calls, with the unfinished step held by the layer and not by this object.
 */
#include "script/func_sprite.h"

#include <memory>

#include "frame/render_lock.h"
#include "frame/settings.h"
#include "frame/text_util.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_step.h"
#include "platform/text_codec.h"
#include "script/document.h"
#include "script/script_flags.h"

namespace {

// Largest side of a layer a script may make.
constexpr int32_t kMaxLayerSide = 16384;
// System values that receive the rectangle of a loaded picture.

void RedrawWhenReady() {
  // Skips the redraw while drawing is not ready; the change to the layer itself has already been
  // made.
  if (IsDrawingReady()) Redraw();
}

}  // namespace

// The second initialiser reads doc_, so doc_ must stay declared before layerFile_ in the class:
// members are initialised in declaration order.
CFuncSprite::CFuncSprite() : doc_(GetTalvirDoc()), layerFile_(doc_ ? doc_->GetLayerFile() : nullptr) {}

// A missing document is reported like an unregistered number, so callers need only test for null.
CSpriteLayer* CFuncSprite::Layer(int32_t number) {
  CSpriteLayer* layer = doc_ ? doc_->FindSpriteLayer(number) : nullptr;
  if (!layer) {
    ShowScriptError(Format(platform::Sjis("%d番のスプライトレイヤーは登録されていません。").c_str(), number));
  }
  return layer;
}

CSpriteAnime* CFuncSprite::Anime(int32_t number) {
  CSpriteAnime* anime = doc_ ? doc_->FindAnime(number) : nullptr;
  if (!anime) ShowScriptError(Format(platform::Sjis("%d番のアニメーションは登録されていません。").c_str(), number));
  return anime;
}

CSpriteStep* CFuncSprite::EditStep(int32_t number) {
  CSpriteLayer* layer = Layer(number);
  if (!layer) return nullptr;
  // The two failures have separate messages, and an unregistered layer returns above, so a call
  // reports one error and not both.
  CSpriteStep* step = layer->GetEditStep();
  if (!step) {
    ShowScriptError(
        Format(platform::Sjis("%d番のスプライトレイヤーはアニメーションを編集していません。").c_str(), number));
  }
  return step;
}

void CFuncSprite::RedrawIfScreen(int32_t number) {
  if (number == 0) RedrawWhenReady();
}

void CFuncSprite::Execute(CScript*) {
  const int32_t function = PopInt();
  switch (static_cast<SpriteFunction>(function)) {
    case SpriteFunction::kCreateLayer:
      CreateLayer();
      break;
    case SpriteFunction::kLoadPicture:
      LoadPicture();
      break;
    case SpriteFunction::kFillBlack: {
      const int32_t n = PopInt();
      if (CSpriteLayer* layer = Layer(n)) {
        const platform::Rect* rect = layer->GetRect();
        // Only the size is taken from the rectangle, and the fill starts at 0, 0. A layer spanning
        // 100 to 740 across and 50 to 530 down is filled as 640 by 480.
        layer->FillRect(0, 0, rect->right - rect->left, rect->bottom - rect->top, 0xFF000000, 1);
        layer->Show();
        RedrawIfScreen(n);
      }
      break;
    }
    case SpriteFunction::kCopy:
    case SpriteFunction::kColourKeyCopy:
    case SpriteFunction::kAlphaBlend:
    case SpriteFunction::kBlendOpacity:
      TwoLayerOperation(static_cast<SpriteFunction>(function));
      break;
    case SpriteFunction::kFillRect: {
      // Declarators are evaluated from left to right, so the pops follow the script's argument
      // order. Written directly as arguments of one call, their order would not be guaranteed.
      const int32_t x = PopInt(), y = PopInt(), w = PopInt(), h = PopInt(), n = PopInt();
      const uint32_t colour = static_cast<uint32_t>(PopInt());
      const int32_t flag = PopInt();
      if (CSpriteLayer* layer = Layer(n)) {
        layer->FillRect(x, y, w, h, colour, flag);
        RedrawIfScreen(n);
      }
      break;
    }
    case SpriteFunction::kHalfDarken: {
      const int32_t x = PopInt(), y = PopInt(), w = PopInt(), h = PopInt(), n = PopInt();
      if (CSpriteLayer* layer = Layer(n)) {
        layer->HalfDarken(x, y, w, h);
        RedrawIfScreen(n);
      }
      break;
    }
    case SpriteFunction::kSetAlphaRect: {
      const int32_t x = PopInt(), y = PopInt(), w = PopInt(), h = PopInt(), n = PopInt();
      // Popped before the layer is looked up, so that an unknown layer does not leave it on the
      // stack.
      const uint32_t alpha = static_cast<uint32_t>(PopInt());
      if (CSpriteLayer* layer = Layer(n)) {
        layer->SetAlphaRect(x, y, w, h, alpha);
        RedrawIfScreen(n);
      }
      break;
    }
    case SpriteFunction::kShow:
      if (CSpriteLayer* layer = Layer(PopInt())) layer->Show();
      break;
    case SpriteFunction::kHide:
      if (CSpriteLayer* layer = Layer(PopInt())) layer->Hide();
      break;
    case SpriteFunction::kIsVisible: {
      CSpriteLayer* layer = Layer(PopInt());
      // A result is pushed even for an unknown layer, because the script expects one; it then
      // reads 0, as for a hidden layer.
      PushInt(layer ? layer->IsVisible() : 0);
      break;
    }
    case SpriteFunction::kSetPriority: {
      const int32_t n = PopInt();
      const uint32_t priority = static_cast<uint32_t>(PopInt());
      if (CSpriteLayer* layer = Layer(n)) layer->SetPriority(priority);
      break;
    }
    case SpriteFunction::kSetPosition: {
      const int32_t n = PopInt(), x = PopInt(), y = PopInt();
      if (CSpriteLayer* layer = Layer(n)) {
        layer->SetPosition(x, y);
        // Moving a layer asks for a redraw whatever its number, unlike the drawing functions,
        // which do so for layer 0 only. Setting the alpha below does the same.
        RedrawWhenReady();
      }
      break;
    }
    case SpriteFunction::kSetAlpha: {
      const int32_t n = PopInt(), alpha = PopInt();
      if (CSpriteLayer* layer = Layer(n)) {
        layer->SetAlpha(alpha);
        RedrawWhenReady();
      }
      break;
    }
    case SpriteFunction::kNewAnime:
      // The script gets the new animation's number, or -1 when there is no document to hold it.
      PushInt(doc_ ? doc_->NewAnime() : -1);
      break;
    case SpriteFunction::kAnimeAddLayer: {
      const int32_t a = PopInt(), n = PopInt();
      CSpriteAnime* anime = Anime(a);
      // The layer is looked up only once the animation is found, so two bad numbers give one error
      // message.
      CSpriteLayer* layer = anime ? Layer(n) : nullptr;
      if (anime && layer) anime->AddSprite(layer);
      break;
    }
    case SpriteFunction::kAnimePlay: {
      const int32_t a = PopInt(), wait = PopInt();
      if (CSpriteAnime* anime = Anime(a)) {
        // Any value but 0 selects the first form, negative ones included.
        if (wait != 0) {
          anime->Play(1, 0x70, 15, 0);
        } else {
          anime->Play(0, 0, 0, 0);
        }
      }
      break;
    }
    case SpriteFunction::kRemoveAnime: {
      const int32_t a = PopInt();
      if (doc_) doc_->RemoveAnime(a);
      break;
    }
    case SpriteFunction::kBeginStep:
    case SpriteFunction::kEndStep:
    case SpriteFunction::kStepVisible:
    case SpriteFunction::kStepDelay:
    case SpriteFunction::kStepMove:
    case SpriteFunction::kStepAlpha:
    case SpriteFunction::kStepRotate:
    case SpriteFunction::kStepScale:
    case SpriteFunction::kStepPattern:
      // These functions share one argument pattern, the layer number followed by a fixed count of
      // values, so a single routine pops them all.
      StepFunction(static_cast<SpriteFunction>(function));
      break;
    default:
      // Like every library: a number without a function does nothing.
      break;
  }
}

void CFuncSprite::CreateLayer() {
  const int32_t n = PopInt(), width = PopInt(), height = PopInt();
  const uint32_t priority = static_cast<uint32_t>(PopInt());
  const int32_t texture = PopInt();
  if (!doc_) return;
  // Both limits are inclusive: 0 and 16384 pass, while -1 and 16385 are refused before anything is
  // allocated.
  if (width < 0 || height < 0 || width > kMaxLayerSide || height > kMaxLayerSide) {
    ShowScriptError(Format(platform::Sjis("スプライトレイヤーの大きさが範囲外です (%d x %d)").c_str(), width, height));
    return;
  }
  // Only the value 1 asks for a texture layer; other values give a DIB layer. The unique_ptr frees
  // the layer if Create fails below.
  std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(texture == 1 ? ILayer::kTexture : ILayer::kDib));
  if (!layer || layer->Create(0, 0, width, height, priority) == 0) {
    ShowScriptError(platform::Sjis("スプライトレイヤーの作成に失敗しました。"));
    return;
  }
  // Ownership passes to the document only after Create has succeeded, so a number never names a
  // layer that could not be made.
  doc_->RegisterSpriteLayer(n, std::move(layer));
}

void CFuncSprite::LoadPicture() {
  const CScriptValue name = PopValue();
  const int32_t n = PopInt();
  // Both arguments are already off the stack here. As the layer is not looked up while skipping, a
  // wrong number goes unreported then.
  if (UserSettings().IsSceneSkip()) return;
  CSpriteLayer* layer = Layer(n);
  if (!layer || !layerFile_) return;
  platform::Rect rect;
  // On failure the system values keep the rectangle of the earlier picture and no redraw is asked
  // for.
  if (!layerFile_->LoadPicture(name.text, layer, layer->GetType(), &rect, 0, 0, 0)) return;
  // The four edges are stored together or not at all, so a script does not see a mix of two
  // pictures.
  if (flags_ && flags_->systemValues.size() > CScriptFlags::kLoadedBottom) {
    flags_->systemValues[CScriptFlags::kLoadedLeft] = CScriptValue(rect.left);
    flags_->systemValues[CScriptFlags::kLoadedTop] = CScriptValue(rect.top);
    flags_->systemValues[CScriptFlags::kLoadedRight] = CScriptValue(rect.right);
    flags_->systemValues[CScriptFlags::kLoadedBottom] = CScriptValue(rect.bottom);
  }
  RedrawIfScreen(n);
}

// The four operations share the order destination rectangle, destination layer, source point,
// source layer. All but kAlphaBlend then take one more value, whose meaning depends on the
// function.
void CFuncSprite::TwoLayerOperation(SpriteFunction function) {
  const int32_t x = PopInt(), y = PopInt(), w = PopInt(), h = PopInt(), dst = PopInt();
  const int32_t sx = PopInt(), sy = PopInt(), src = PopInt();
  const int32_t last = function == SpriteFunction::kAlphaBlend ? 0 : PopInt();  // flag, key or opacity
  // Only the plain copy is left out while scenes are skipped; the other three operations go on.
  if (function == SpriteFunction::kCopy && UserSettings().IsSceneSkip()) return;
  CSpriteLayer* to = Layer(dst);
  // The source is looked up only when the destination exists, which keeps it to one error per
  // call.
  CSpriteLayer* from = to ? Layer(src) : nullptr;
  if (!to || !from) return;
  switch (function) {
    case SpriteFunction::kCopy:
      to->Copy(x, y, w, h, from, sx, sy, last);
      break;
    case SpriteFunction::kColourKeyCopy:
      to->ColorKeyCopy(x, y, w, h, from, sx, sy, static_cast<uint32_t>(last));
      break;
    case SpriteFunction::kAlphaBlend:
      to->AlphaBlend(x, y, w, h, from, sx, sy);
      break;
    default:
      // Reached for kBlendOpacity. The mask keeps the low eight bits, so 255 stays 255 but 256
      // becomes 0 and 300 becomes 44.
      to->BlendOpacity(x, y, w, h, from, sx, sy, last & 0xFF, 0);
      break;
  }
  RedrawIfScreen(dst);
}

void CFuncSprite::StepFunction(SpriteFunction function) {
  const int32_t n = PopInt();
  // Handled before the rest because it takes no further arguments and must work when no step is
  // being edited yet.
  if (function == SpriteFunction::kBeginStep) {
    CSpriteLayer* layer = Layer(n);
    if (layer && !layer->BeginEditStep()) {
      ShowScriptError(platform::Sjis("アニメーション登録バッファの確保に失敗しました。"));
    }
    return;
  }
  // Every argument is popped whether or not the step can take it, so the stack stays balanced.
  static constexpr int kArgumentCount[] = {1, 1, 1, 4, 2, 4, 6, 3};  // kEndStep to kStepPattern
  // Six slots match the largest entry of the table, that of kStepScale.
  int32_t args[6] = {};
  // The table is indexed by the distance from kEndStep, so its order must match the enumeration.
  // kStepMove lies three places after kEndStep and gets entry 3, which is 4 arguments. A new step
  // function needs an entry here, and more slots in args if it takes over six.
  const int32_t count = kArgumentCount[ToInt(function) - ToInt(SpriteFunction::kEndStep)];
  for (int i = 0; i < count; ++i) args[i] = PopInt();
  CSpriteStep* step = EditStep(n);
  if (!step) return;
  switch (function) {
    case SpriteFunction::kEndStep:
      // A duration below 1 is raised to 1 before the cast; otherwise -5 would turn into
      // 4294967291.
      step->duration = static_cast<uint32_t>(args[0] < 1 ? 1 : args[0]);
      // The duration must be set before the step is queued. Layer(n) cannot be null here, as
      // EditStep has just found the same layer.
      Layer(n)->CommitEditStep();
      break;
    case SpriteFunction::kStepVisible:
      // The kind bits are added with an or, so one step can combine, for example, a move and an
      // alpha change before it is queued.
      step->kind |= CSpriteStep::kVisible;
      // Only 1 makes the layer visible; other values, such as 2 or -1, count as hidden.
      step->visible = args[0] == 1 ? 1 : 0;
      break;
    case SpriteFunction::kStepDelay:
      step->kind |= CSpriteStep::kDelay;
      step->delay = static_cast<uint32_t>(args[0]);
      break;
    case SpriteFunction::kStepMove:
      step->kind |= CSpriteStep::kMove;
      step->moveFromX = args[0];
      step->moveFromY = args[1];
      step->moveToX = args[2];
      step->moveToY = args[3];
      break;
    case SpriteFunction::kStepAlpha:
      step->kind |= CSpriteStep::kAlpha;
      // The cast keeps the low eight bits, so script values should lie from 0 to 255; 256 would
      // become 0.
      step->alphaFrom = static_cast<uint8_t>(args[0]);
      step->alphaTo = static_cast<uint8_t>(args[1]);
      break;
    case SpriteFunction::kStepRotate:
      step->kind |= CSpriteStep::kRotation;
      step->rotationCenterX = args[0];
      step->rotationCenterY = args[1];
      step->angleFrom = static_cast<float>(args[2]);
      step->angleTo = static_cast<float>(args[3]);
      break;
    case SpriteFunction::kStepScale:
      // The scales arrive as percentages: 150 becomes 1.5 and 50 becomes 0.5. Dividing by 100.0
      // keeps the fraction, where integer division would turn 50 into 0.
      step->SetScale(args[0], args[1], static_cast<float>(args[2] / 100.0), static_cast<float>(args[3] / 100.0),
                     static_cast<float>(args[4] / 100.0), static_cast<float>(args[5] / 100.0));
      break;
    default:  // kStepPattern
      step->kind |= CSpriteStep::kPattern;
      step->patternNumber = args[0];
      step->patternMode = args[1];
      step->patternDirection = args[2];
      break;
  }
}

void RegisterSpriteLibrary() {
  // An object is made when the maker runs, not at registration, so its constructor finds the
  // document that exists at that moment.
  RegisterLibrary(LibraryId::kSprite, [] { return std::make_unique<CFuncSprite>(); });
}
