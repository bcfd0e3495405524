// Library 19: script-built picture layers. Scripts make numbered sprite layers (kept by the
// document), load pictures into them, copy, blend and fill rectangles between them, show, hide,
// move and fade them, and queue animation steps that numbered animations play.
//
// Steps are edited on a layer's single edit step: function 16 begins it (emptying the layer's
// queue), any of 18-24 fill in kinds (several may be combined), and 17 sets its duration and
// queues it. A layer or animation number that is not registered, and a step function with no
// step being edited, is refused with a script error and changes nothing (removing an animation
// that does not exist is quietly nothing). Pictures loaded (1) and copied (3) and text drawn are
// left out while scenes are skipped; the other drawing functions still draw.
#pragma once
#include <cstdint>

#include "script/ifunc.h"
#include "script/library_catalog.h"

class CLayerFile;
class CSpriteAnime;
class CSpriteLayer;
class CSpriteStep;
class CTalvirDoc;

class CFuncSprite : public IFunc {
 public:
  CFuncSprite();
  void Execute(CScript* script) override;

 private:
  // The registered layer, or null after a script error naming the number.
  CSpriteLayer* Layer(int32_t number);
  CSpriteAnime* Anime(int32_t number);
  // The edited step of layer n, or null after a script error.
  CSpriteStep* EditStep(int32_t number);
  // Redraws the screen after drawing into layer 0.
  static void RedrawIfScreen(int32_t number);

  void CreateLayer();
  void LoadPicture();
  void TwoLayerOperation(SpriteFunction function);
  void StepFunction(SpriteFunction function);

  CTalvirDoc* doc_;
  CLayerFile* layerFile_;
};

void RegisterSpriteLibrary();
