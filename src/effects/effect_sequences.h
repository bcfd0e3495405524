// The scripted effect sequences of command 1002: a text reveal, a star burst, short flashes of
// effect pictures, a pulse of the screen picture, and three ways of revealing a new screen or
// event picture behind flashes and fades. Each sequence makes its own sprites, plays everything
// to the end in blocking runs and frees what it made before it returns, also when a document
// control code leaves through one of its runs; no sprite or effect outlives the call.
//
// A picture the layer archive cannot give is a script error that names it; the sequence then
// plays nothing and leaves the screen layers as they were, so every sequence loads all of its
// pictures before it changes anything.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "ui/screen_context.h"

class CSprite;
class CSpriteLayer;
class CSpriteStep;

class EffectSequences {
 public:
  // The logical screen the sequences copy between the screen layers.
  static constexpr int32_t kScreenWidth = 1280;
  static constexpr int32_t kScreenHeight = 720;

  explicit EffectSequences(const ScreenContext& context) : context_(context) {}

  // Sequence 0: the text of screen layer 2 inside (x, y, w, h) appears in the order of pattern p
  // over `frames` ticks.
  void PlayTextReveal(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pattern, int32_t frames);
  // Sequence 1: the star burst over 255 ticks.
  void PlayStarBurst();
  // Sequence 2: effect picture n (0-3) flashes in and out; any other n does nothing.
  void PlayPictureFlash(int32_t n);
  // Sequence 3: a copy of the screen picture, grown by a fifth, shrinks back as it fades.
  void PlayScreenPulse();
  // Sequence 4: a flash over a picture (n 0, 1), after which the screen picture is put on the
  // screen and the picture fades to reveal it; n 2 is the flash alone, any other n only puts the
  // screen picture on the screen.
  void PlayFlashReveal(int32_t n);
  // Sequence 5: flash 3 of sequence 2, then a second flash that reveals the screen picture.
  void PlayDoubleFlash();
  // Sequence 6: two pictures come in one after the other, then the screen picture fades in over
  // them through the transition layer and stays on the screen.
  void PlayCrossFadeReveal();

 private:
  // Frees a sprite or an effect under the render lock: the drawing may be walking the draw list
  // the sprites leave.
  struct LockedDelete {
    IScreenHost* host;
    template <typename T>
    void operator()(T* object) const;
  };
  using Sprite = std::unique_ptr<CSpriteLayer, LockedDelete>;
  template <typename T>
  using Owned = std::unique_ptr<T, LockedDelete>;

  // A texture sprite of the picture at (0, 0) with the priority, drawn additively; null after a
  // script error naming the picture when the archive cannot give it.
  Sprite LoadAdditive(const std::string& name, uint32_t priority);
  // Sequence 2's picture for n (0-3), placed and drawn additively; null after the script error.
  Sprite LoadFlashPicture(int32_t n);
  // Sequence 2's steps for n on its picture.
  static void QueueFlash(CSpriteLayer* sprite, int32_t n);
  // The flash that reveals the screen picture (sequences 4 and 5): A comes in through pattern
  // patternA while B comes in through patternB beside it; A goes, the screen picture is copied
  // onto the screen, and B fades away over it.
  void RevealBehind(Sprite a, int32_t patternA, Sprite b, int32_t patternB);

  // One blocking run of the sprites given (nulls are left out) until every queue is empty.
  void PlayAndWait(std::initializer_list<CSprite*> sprites);
  // Appends the step to a sprite the task thread may be stepping.
  void QueueOnScreenLayer(CSpriteLayer* layer, const CSpriteStep& step);
  // The document's sprite layer n; null when it is not registered.
  CSpriteLayer* ScreenLayer(int32_t n) const;
  // The whole logical screen of layer `from` into layer `to` (whole 1: the 32-bit pixels, 0: the
  // colour only, `to` keeping its alpha); nothing when either is not registered.
  void CopyScreen(int32_t from, int32_t to, int32_t whole);
  // The end of sequence 6, also when a control code cuts it short: the colours faded in on layer 6
  // stay on layer 0, and layer 6 is hidden.
  void KeepTransitionLayer();

  ScreenContext context_;
};
