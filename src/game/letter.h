// The letter: a picture the script has put into sprite layer 5, built on the screen piece by
// piece. Each piece comes into view through a transition pattern on a sprite of its own, is then
// copied onto the letter sprite, which keeps every piece shown so far, and the piece's sprite goes.
// The letter is no modal screen: it uses the screen base only for its sprite services and runs its
// animations to their end before it returns.
#pragma once
#include <cstdint>
#include <memory>

#include "script/game_parts.h"
#include "ui/select.h"

class CSprite;
class CSpriteLayer;
class CSpriteStep;

namespace letter {

// The sprite layer the script loads the letter's picture into.
constexpr int32_t kSourceLayer = 5;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
// Above the scene and the standing characters, with the pieces coming into view at the same level.
constexpr uint32_t kPriority = 21;
// The pieces go away through this pattern when the letter is cleared.
constexpr int32_t kClearPattern = 35;
constexpr int32_t kClearTicks = 16;

}  // namespace letter

class CLetter final : public ISelect, public ILetter {
 public:
  explicit CLetter(const ScreenContext& context);
  ~CLetter() override;

  int32_t Create() override;
  void Show() override;
  void Hide() override;
  void ShowPiece(const LetterPiece& piece) override;
  void Clear() override;

 private:
  // The picture the pieces are cut from, or null when the script has put none into its layer.
  CSpriteLayer* Source();
  // A sprite of the letter's level, or null when the device cannot give its texture.
  CSpriteLayer* MakeSprite(int32_t x, int32_t y, int32_t width, int32_t height);
  // Queues the step on the sprite and plays it to its end, cut short by the skips given.
  void PlayToEnd(CSprite* sprite, const CSpriteStep& step, uint32_t skipFlags);
  // The letter empty (every pixel transparent), its alpha whole.
  void Empty();
  void RedrawWhenReady();

  std::unique_ptr<CSpriteLayer> letter_;
};
