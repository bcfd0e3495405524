// The standing characters: at most one per stage position 0-3, placed from their picture's name,
// faded in and out, cross-faded to a new picture or expression, moved, hopped and swung. Every
// fade, move and hop is queued on the character's sprite and added to the manager's animation,
// which runs when it is played (ClearAll) or when the expression sequences drive the sprite.
// What is no longer visible goes at the next Settle. While scenes are skipped every lasting change
// is made at once, without a step, so that the skip lands on the stage a played scene leaves.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/stand_char.h"
#include "graphics/sprite_anime.h"
#include "script/game_parts.h"
#include "ui/screen_context.h"

class CAppTask;

class CStandCharManager : public IStandingCharacters {
 public:
  // How far a character at position 1 or 2 slides while it fades in or out.
  static constexpr int32_t kSlide = 48;

  explicit CStandCharManager(const ScreenContext& context);
  ~CStandCharManager() override;
  CStandCharManager(const CStandCharManager&) = delete;
  CStandCharManager& operator=(const CStandCharManager&) = delete;

  // The task list the animation runs on (null: the host's).
  void SetTaskList(CAppTask* tasks);
  // Scenes are being skipped: nothing is animated, what lasts is done at once, and hops and swings,
  // which end where they began, are left out.
  void SetSkipping(bool skipping) { skipping_ = skipping; }
  bool IsSkipping() const { return skipping_; }

  bool IsShown(const std::string& picture, uint32_t position, uint32_t scale) override;
  void Show(const std::string& picture, uint32_t position, uint32_t scale, int32_t frames, int32_t alpha) override;
  void ChangeImage(const std::string& picture, uint32_t position, int32_t frames) override;
  void SetExpression(const std::string& picture, uint32_t position) override;
  CSprite* GetSprite(uint32_t position) override;
  void Settle() override;

  // Plays the animation to its end, then settles.
  virtual void ClearAll();
  virtual void Hide(int32_t position, int32_t frames);
  virtual void HideAll(int32_t frames);
  virtual void SetPart(const std::string& picture, int32_t position);
  virtual void Hop(int32_t position, int32_t horizontal, int32_t amplitude);
  virtual void MoveBy(int32_t position, int32_t dx, int32_t dy);
  virtual void SetPriority(int32_t position, int32_t priority);
  virtual void MoveTo(int32_t position, int32_t newPosition, int32_t frames);
  virtual void Swing(int32_t position, int32_t a, int32_t b, int32_t frames);
  // The character fades out while the other picture flashes in and out, drawn additively, in its
  // place; the flash lives until the next Settle.
  virtual void Replace(const std::string& picture, int32_t position, int32_t frames);

  CStandChar* FindCharacter(int32_t position);
  const std::vector<std::unique_ptr<CStandChar>>& GetCharacters() const { return characters_; }
  CStandChar* GetSpare() { return spare_.get(); }
  CSpriteAnime& GetAnimation() { return animation_; }

 private:
  // Where a character of the picture stands at the position and scale.
  struct Placement {
    int32_t order = 0;
    int32_t x = 0;  // the sprite's
    int32_t y = 0;
    float scale = 1.0f;
    int32_t kind = -1;
  };
  bool PlacementAt(int32_t position, int32_t kind, float scale, Placement* placement) const;

  IScreenHost& Host() { return *context_.host; }
  // The screen is covered by the document's fade sprite.
  bool ScreenCovered();
  // Changes show at once, without a step: the screen is covered, or scenes are being skipped.
  bool AtOnce();
  // The picture as a new layer of the type, its stored rectangle in rect; null after saying why.
  std::unique_ptr<ILayer> LoadLayer(const std::string& picture, int type, platform::Rect* rect);
  // A new slot's sprite from the picture, placed and faded in; false when the picture failed.
  bool SetUpNew(CStandChar& character, const std::string& picture, const Placement& placement, int32_t position,
                int32_t frames, int32_t alpha);
  void CrossFadeInPlace(CStandChar& character, const std::string& picture, const Placement& placement, int32_t frames);
  void QueueCrossFade(CStandChar& character, const Placement& placement, int32_t frames);
  // The pending picture copied into the character's sprite at once.
  void CopyPending(CStandChar& character);
  void FadeIn(CStandChar& character, int32_t frames);
  void FadeOut(CStandChar& character, int32_t frames);
  // Loads the picture into the character's pending picture; false when it failed.
  bool LoadPending(CStandChar& character, const std::string& picture);
  // The character at the position, and the picture loaded for its part; null after saying why (no
  // character there, or no picture).
  CStandChar* FindForPart(const std::string& picture, int32_t position, std::unique_ptr<ILayer>* part,
                          platform::Rect* rect);
  // Blends the character's part picture onto the layer, clipped to it.
  void BlendPart(CStandChar& character, ILayer* target);
  void ReorderPriorities();
  void Delete(std::unique_ptr<CStandChar> character);
  void ReportWrongPosition();
  // A number outside the range the placement can take: told, and the request does nothing.
  bool ReportOutOfRange(const char* what, int64_t value, int64_t low, int64_t high);

  ScreenContext context_;
  CSpriteAnime animation_;
  std::vector<std::unique_ptr<CStandChar>> characters_;
  std::unique_ptr<CStandChar> spare_;
  bool skipping_ = false;
};

// Gives the game parts' makers the standing characters' maker.
void AddStandingCharacterParts(GamePartMakers& makers, ScreenContext (*makeContext)());
