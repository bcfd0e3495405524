// A scene effect: a small object that draws one full-screen effect while the script waits. It is
// the sub-animation of a sprite step (graphics/user_anime.h): its maker calls Create once, queues
// it on a sprite, lets an animation task play the step, and deletes it afterwards. Create runs on
// the main thread; Begin, Step and End on the task thread inside the animation tick, which holds
// the task-list and render locks, so an effect takes no lock of its own.
//
// An effect owns every sprite it makes; Release and the destructor free them and clear their
// pointers, and an absent sprite (a picture that could not be loaded) is never touched.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "graphics/sprite_layer.h"
#include "graphics/sprite_texture.h"
#include "graphics/user_anime.h"
#include "ui/screen_context.h"

class CThreadEffect : public IUserAnime {
 public:
  // The logical screen the effects draw over.
  static constexpr int32_t kScreenWidth = 1280;
  static constexpr int32_t kScreenHeight = 720;

  explicit CThreadEffect(const ScreenContext& context) : context_(context) {}
  ~CThreadEffect() override = default;
  CThreadEffect(const CThreadEffect&) = delete;
  CThreadEffect& operator=(const CThreadEffect&) = delete;

  int Release() override { return 0; }
  int Begin() override { return 0; }
  int End() override { return 0; }
  int Step(int32_t, int32_t) override { return 0; }
  // Builds the effect's sprites and loads its pictures: non-zero when the effect can run. On 0
  // Failure says why (the missing picture's name, or that a sprite could not be made), and
  // nothing may run it.
  virtual int Create() = 0;
  // 0 in every effect.
  virtual int Query() { return 0; }

  const std::string& Failure() const { return failure_; }

 protected:
  // The document's sprite layer n (0 the composed screen, 2 the screen picture, 6 the
  // transition layer); null when it is not registered.
  CSpriteLayer* ScreenLayer(int32_t n) const;
  // A cleared texture sprite of the size at (x, y) with the priority. Throws CExecException when
  // it cannot be made.
  static std::unique_ptr<CSpriteTexture> NewTexture(int32_t x, int32_t y, int32_t width, int32_t height,
                                                    uint32_t priority);
  // A texture sprite drawing the other's picture, at the other's place and priority.
  static std::unique_ptr<CSpriteTexture> ShareTexture(CSpriteTexture* other);
  // The picture of the layer archive in a new sprite of the layer type at (0, 0) with the
  // priority; null, with Failure naming the picture, when the archive cannot give it.
  std::unique_ptr<CSpriteLayer> LoadPicture(const std::string& name, int type, uint32_t priority);
  std::unique_ptr<CSpriteTexture> LoadTexture(const std::string& name, uint32_t priority);
  // The picture into the sprite's own layer (the sprite keeps its place); false, with Failure
  // naming the picture, when the archive cannot give it.
  bool LoadPictureInto(const std::string& name, CSpriteLayer* sprite);
  // Whether the layer archive holds the picture; when not, Failure names it as a failed load would.
  bool HasPicture(const std::string& name);
  // Transition pattern n read into the sprite now, so that its steps later find it in memory and
  // never read it on the animation thread; false, with Failure saying why, when it cannot be had.
  bool LoadPatternInto(int32_t n, CSpriteLayer* sprite);
  // For a failure on the animation thread: tells Failure once and releases the effect, so that
  // no later tick draws or tries again.
  void EndOnFailure();
  // A frame for what this tick drew: the animation task leaves a sub-animation to ask for its own.
  static void AskForFrame();
  // The current time in milliseconds.
  uint32_t Now() const;

  ScreenContext context_;
  std::string failure_;
};

// What a script error says of a picture the archive holds but that could not be decoded.
std::string PictureNotLoaded(const std::string& name);

// A sprite as the texture sprite it is made as (null for any other).
CSpriteTexture* AsTexture(CSprite* sprite);
