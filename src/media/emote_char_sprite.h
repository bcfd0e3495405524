// One animated character on the screen: a sprite of the draw list and a 16 ms task. The task
// advances the character's players, plays the lip-sync and starts queued poses; the sprite draws
// the current player into its own 1280 × 720 render-target texture and puts that texture on the
// screen with the sprite's matrix and alpha. One player per data file: the first is the body, a
// second (when given) carries the faces numbered 8 and up.
//
// The sprite's own rectangle stays at (0, 0) over the whole screen; positions, scales and centres
// set on the sprite go to every player, and the scale kind of animation steps scales the players.
// The character's fields (face, pose, pending lip-sync) belong to the thread that scripts it (the
// main thread, or the task thread running an expression sequence's step); the players are shared
// with the task under their own locks. Only drawing (main thread) calls the drawing device: the
// render target is made by the first draw that needs it, the players' pictures by their first.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "graphics/sprite_texture.h"
#include "platform/emote_driver.h"

class CDirect3DTexture;
class CEmote;
class CSpriteAnime;
class CTextureLayer;

struct EmoteCharParam {
  std::string name;
  int32_t order = 0;  // sprite priority; -1 keeps the sprite off the draw list
  int32_t id = 0;     // stage position 0-3
  int32_t x = 0;
  int32_t y = 0;
  float scale = 1.0f;
  int32_t code = -1;  // character code (ParseEmoteCharCode)
  int32_t fadeFrames = 0;
  int32_t alpha = 255;
  CSpriteAnime* animation = nullptr;  // not owned; may be none
  std::vector<std::string> files;
};

class CEmoteCharSprite : public CSpriteTexture, public IAppTask {
 public:
  static constexpr int32_t kTargetWidth = 1280;
  static constexpr int32_t kTargetHeight = 720;
  static constexpr uint32_t kTaskInterval = 16;
  // Horizontal distance the side characters slide while fading.
  static constexpr int32_t kSlide = 48;

  // The task list the character joins; null (the default) means the running application's.
  explicit CEmoteCharSprite(CAppTask* tasks = nullptr);
  // Release.
  ~CEmoteCharSprite() override;

  // Loads the players (a file that fails is left out), gives the sprite its target, joins the task
  // list and places the character, then fades it in or shows it. With the character's own id and
  // code nothing is loaded: the character only moves and scales to the param over its frames.
  void Setup(const EmoteCharParam& param, platform::IEmoteDevice* device, int32_t fadeIn);
  // A step of visible and alpha 0 -> 255 (ids 1 and 2 also slide in from the side) queued and
  // the sprite added to the animation; without one, shown at alpha 255 at once.
  void FadeIn(CSpriteAnime* animation, int32_t frames);
  void FadeOut(CSpriteAnime* animation, int32_t frames);

  // Timelines (indices outside a player's label lists are ignored by that player).
  void SetPose(int32_t index);
  void ClearPose();
  void QueuePose(int32_t index);
  // The first player plays diff label index + 10, the others index + 9.
  void SetSubTimeline(int32_t index);
  // Faces 0-7 on the first player (face sub sub + 8), 8 and up on the second as face - 7 (face
  // sub sub + 7); that player becomes the current one.
  void SetFace(int32_t face, int32_t sub);
  // The face sub timeline on the current player, offset as SetFace does; kept as the face sub.
  void SetFaceSub(int32_t sub);

  // Lip-sync: Prepare reads the table into every player; Start plays it from now.
  void PrepareLipSync(const std::string& member);
  void StartLipSync();
  void StopLipSync();
  void CopyLipSync(CEmoteCharSprite& other);

  void InvokePlayerOp65();
  void InvokePlayerOp66();
  void InvokePlayerOp67();

  // Before the drawing object captures the screen: the render target is kept aside and a fresh
  // one (made by its first draw) is drawn into; FinishDeviceReset frees the fresh one and takes
  // the kept one back.
  void PrepareDeviceReset();
  void FinishDeviceReset();

  // Every player's colour (0xRRGGBBAA; 0x808080FF normal, 0xFFFFFFFF white).
  virtual void SetColor(uint32_t colour);

  std::vector<std::string> GetFiles() const { return files_; }
  int32_t GetId() const { return id_; }
  int32_t GetCode() const { return code_; }
  float GetCharScale() const { return scale_; }
  int32_t GetX() const { return x_; }
  int32_t GetY() const { return y_; }
  // The stored position (MoveCharacter, SetScale of the manager).
  void SetStoredPosition(int32_t x, int32_t y);
  int32_t GetFace() const { return face_; }
  int32_t GetFaceSubIndex() const { return faceSub_; }
  int32_t GetPose() const { return pose_; }
  int32_t GetSubTimelineIndex() const { return subTimeline_; }
  uint32_t IsLipSyncPending() const { return lipSyncPending_; }
  uint32_t IsDeviceLost() const { return deviceLost_; }
  CEmote* GetCurrentPlayer() { return current_; }
  const std::vector<std::unique_ptr<CEmote>>& GetPlayers() const { return players_; }
  // The render target the players draw into (the sprite's picture).
  CTextureLayer* GetTargetLayer() { return GetTextureLayer(); }

  // The document's fade sprite covers the screen: characters then appear and vanish at once.
  static bool IsFadeSpriteVisible();

  // --- The sprite ---
  // Leaves the task list and the draw list, deletes the players and frees the render target.
  void Release() override;
  // The current player into the render target, then the target onto the screen; nothing while
  // the device is lost.
  void Draw(ILayer* target) override;
  int Render() override;
  int OnLostDevice() override;
  int OnResetDevice() override;
  void SetVisible(int32_t visible) override;
  void ShowMode(int32_t mode) override;
  void SetPosition(int32_t x, int32_t y) override;
  void SetPositionF(float x, float y) override;
  platform::Point GetPosition() override;
  void SetAlpha(int32_t alpha) override;
  int32_t GetAlpha() override;
  void SetScalingCenter(int32_t x, int32_t y) override;
  void SetRotationCenter(int32_t x, int32_t y) override;
  void SetupScale(const CSpriteStep& step) override;
  void BeginStepEx(uint32_t kinds, int32_t duration) override;
  void UpdateStepEx(uint32_t kinds, int32_t elapsed, int32_t duration) override;
  void FinishStepEx(uint32_t kinds) override;
  // Every player's scale.
  void SetPlayersScale(float x, float y);

  // --- The task ---
  void Execute() override;

 private:
  // A layer of kTargetWidth × kTargetHeight whose render-target texture is not made yet: set-ups
  // and the capture's swap may run on the task thread, where the drawing device is not to be
  // called.
  static CTextureLayer* MakeTargetLayer();
  static CDirect3DTexture* UnmadeTargetTexture();
  // Main thread, while drawing: the target's texture, made on the drawing object's device when
  // not made yet, lost, or made on an earlier device; 0 when there is no device or it refuses.
  static platform::TextureId PrepareTargetTexture(CTextureLayer* target);
  // The current player into the target, clearing only what it drew last time and what it may
  // draw now; the area it may have drawn, within the target.
  platform::Rect DrawIntoTarget(platform::IRenderDevice* render, platform::TextureId texture, CTextureLayer* target);
  void LoadPlayers(const EmoteCharParam& param);
  // Everything the drawing reads, as one number (platform::StateDigest).
  uint64_t DrawnState();
  // A step of visible and alpha kinds, sliding the side characters.
  CSpriteStep FadeStep(int32_t frames, bool in) const;

  CAppTask* tasks_ = nullptr;                 // not owned
  CAppTask* joined_ = nullptr;                // the list the task is on
  platform::IEmoteDevice* device_ = nullptr;  // not owned
  CEmote* current_ = nullptr;
  std::vector<std::unique_ptr<CEmote>> players_;
  uint32_t lastTick_ = 0;
  uint32_t lipSyncStart_ = 0;
  uint32_t lipSyncPending_ = 0;
  std::vector<std::string> files_;
  int32_t id_ = -1;
  int32_t code_ = -1;
  int32_t fadeFrames_ = 0;
  float scale_ = 1.0f;
  // The alpha the set-up asked for; the steps' alpha (0-255) is drawn as a share of it.
  int32_t charAlpha_ = 255;
  int32_t face_ = 0;
  int32_t faceSub_ = 0;
  int32_t pose_ = -1;
  int32_t subTimeline_ = 0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  uint32_t deviceLost_ = 0;
  uint64_t drawnState_ = 0;  // DrawnState() when the task last asked for a new frame
  // The render target whose pixels are clear outside drawnArea_ (what the last draw into it
  // may have touched); any other target is cleared whole at its first draw.
  platform::TextureId drawnTexture_ = 0;
  platform::Rect drawnArea_;
  // What the target's pixels show (the player's drawn state, the player and the device's
  // texture generation as one number): the target is drawn again only when it changes.
  uint64_t targetState_ = 0;
  std::unique_ptr<ILayer> keptTarget_;
  platform::Rect keptRect_;
  // The scale kind of the running step.
  float stepScaleFrom_[2] = {1.0f, 1.0f};
  float stepScaleTo_[2] = {1.0f, 1.0f};
};
