// Full-screen text scenes: the script draws one line of text into the page layer (the sprite
// layer named by text register 53) with the whole screen as its text area, and this object shows
// it centred on the screen with a cross-fade, a fade or a pattern transition, over a cover and
// an optional dimming layer. The lines shown so far stay on the cover.
//
// It has the shape of a script library but no library number: the game parts own the one object
// and the game command library hands it a command's remaining arguments, the function number on
// top (MessageFadeCommand). Each function pops its own arguments (the one pushed last first);
// numbers outside 0-6 do nothing, and so does every function but Create while the sprites are not
// made (before Create, after Release).
//
// Sprites: the cover (priority 4) and the dim layer (priority 3, black at half alpha), both of the
// logical screen's size, and the document's effect sprite (priority 15) on which each line comes
// into view before it joins the cover. Durations are in animation ticks (15 ms).
#pragma once
#include <cstdint>
#include <memory>

#include "platform/geometry.h"
#include "script/ifunc.h"
#include "ui/screen_context.h"

class CFadeSprite;
class CSprite;
class CSpriteAnime;
class CSpriteLayer;

class CMesFadeSprite final : public IFunc {
 public:
  // How ShowLine brings its line into view.
  enum LineMode : int32_t {
    kCrossFade = 1,  // a new page: what the cover holds fades out as the line fades in
    kFade = 2,       // the line fades in by the effect sprite's alpha fade
    kPattern = 3,    // the line comes into view through a transition pattern
    kFadeLine = 4,   // the line fades in
  };
  static constexpr uint32_t kCoverPriority = 4;
  static constexpr uint32_t kDimPriority = 3;
  static constexpr uint32_t kDimColour = 0x80000000;  // black at alpha 128

  // The sprites are drawn for the context's document at its host's screen size.
  explicit CMesFadeSprite(const ScreenContext& context);
  ~CMesFadeSprite() override;

  void Execute(CScript* script) override;

  CSpriteLayer* GetCover() { return cover_.get(); }
  CSpriteLayer* GetDim() { return dim_.get(); }
  // Where the last line was shown.
  const platform::Rect& GetLineRect() const { return line_; }

 private:
  void Create();
  void ReleaseSprites();
  void Clear();
  void ShowLine(int32_t time, int32_t pattern, int32_t mode);
  void Transition(int32_t time, int32_t pattern, int32_t mode);
  void FadeCover(int32_t time);
  void ShowDim(int32_t time);
  void HideDim(int32_t time);
  // The line's rectangle from the effect sprite onto the cover.
  void KeepLineOnCover();
  // The page layer, or null after the script error that names it.
  CSpriteLayer* FindPageLayer();
  std::unique_ptr<CSpriteAnime> MakeAnime();
  IScreenHost& Host() const { return *context_.host; }

  ScreenContext context_;
  CFadeSprite* effect_ = nullptr;  // the document's
  std::unique_ptr<CSpriteLayer> cover_;
  std::unique_ptr<CSpriteLayer> dim_;
  platform::Rect line_;
};
