// The stage of animated characters: the driver's device and up to four characters, one per stage
// position 0-3 (the character's id), plus the one being replaced while it fades out under its
// successor. Runs on the main thread. Ids outside 0-3 are refused and operations on an id without
// a character do nothing (and answer 0).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/sprite_anime.h"
#include "platform/emote_driver.h"
#include "platform/render_device.h"
#include "script/game_parts.h"

class CAppTask;
class CEmoteCharSprite;
class CEmoteWhiteOut;

struct EmotePositionPreset {
  int32_t order = 0;
  int32_t x = 0;
  int32_t y = 0;
};

// The character code from characters 1-3 of a file name: "a00".."a41" 0-10, "b00".."b41" 11-21,
// 'g' at 1 gives 30, anything else -1.
int32_t ParseEmoteCharCode(const std::string& fileName);

class EmoteManager : public IGamePart {
 public:
  static constexpr int32_t kPresetCount = 4;
  static constexpr uint32_t kNormalColour = 0x808080FF;
  static constexpr uint32_t kWhiteColour = 0xFFFFFFFF;
  // The scales a character is shown at, in percent, and how far from the screen's origin it may be
  // moved: within these the placement's arithmetic cannot overflow. The numbers come from scripts
  // and expression files; a request outside them does nothing (the script's command tells it).
  static constexpr int32_t kMaxScalePercent = 1000;
  static constexpr int32_t kMaxCoordinate = 65536;
  static constexpr bool IsScalePercent(int32_t percent) { return percent >= 0 && percent <= kMaxScalePercent; }

  // The characters' tasks and the animation join this task list; null (the default) means the
  // running application's.
  explicit EmoteManager(CAppTask* tasks = nullptr);
  // ReleaseAll.
  ~EmoteManager() override;
  EmoteManager(const EmoteManager&) = delete;
  EmoteManager& operator=(const EmoteManager&) = delete;

  // Makes the driver's device on the drawing device and enables it; 1, or 0 without a device
  // (every character load then fails).
  int CreateEmoteDevice(platform::IRenderDevice* renderDevice);
  // Deletes every character, the replaced one and the white-outs, and releases the device.
  void ReleaseAll();

  // Shows the files at the id: the character there is placed again when it shows the same files,
  // else it fades out over the frames while the new one fades in over half of them.
  void ShowEmoteCharacter(std::vector<std::string> files, int32_t id, int32_t scalePercent, int32_t fadeFrames,
                          int32_t alpha);
  // The files a show could not make into players (a file the archive cannot give, data the device
  // refuses), in order, without a word; empty when the show would load every one.
  std::vector<std::string> FindUnloadable(const std::vector<std::string>& files);
  // 1 when the character shows exactly these files in this order (and, when compareScale is not
  // 0, at scale percent / 100).
  int HasSameFiles(int32_t id, const std::vector<std::string>& files, int32_t scalePercent, int32_t compareScale);
  void SetSubTimeline(int32_t id, int32_t index);
  void SetPose(int32_t id, int32_t index);
  void QueuePose(int32_t id, int32_t index);
  void SetFace(int32_t face, int32_t sub, int32_t id);
  void SetFaceSub(int32_t sub, int32_t id);
  void SetPriority(int32_t id, uint32_t priority);
  // Moves the character by (dx, dy) from its stored position, which follows. False, and nothing
  // moves, when either coordinate would leave -kMaxCoordinate..kMaxCoordinate.
  bool MoveCharacter(int32_t id, int32_t dx, int32_t dy);
  // Scales the character of id 0 and moves it vertically to the scale's standing height.
  void SetScale(int32_t scalePercent);
  void HideAll(int32_t frames);
  // At once while the document's fade sprite is visible, else faded out over the frames.
  void HideCharacter(int32_t id, int32_t frames);
  // Plays the animation to its end (blocking, not skippable), then RemoveHidden.
  void FinishAll();
  // Deletes every hidden character and the replaced one.
  void RemoveHidden();
  // The replaced character (if any) and the character play their own step queues from the start.
  void RestartSteps(int32_t id);
  // One tick of both; 1 while either still animates.
  int UpdateSteps(int32_t id);
  // The old (replaced) character whitens and fades out while the character at the id fades in
  // white and returns to its normal colour; only queued (RestartSteps, UpdateSteps play it).
  void StartWhiteOut(int32_t frames, int32_t id);
  void PrepareLipSync(int32_t id, const std::string& member);
  void StartLipSync();
  void StopLipSync();
  void InvokePlayerOp65(int32_t id);
  void InvokePlayerOp66(int32_t id);
  void InvokePlayerOp67(int32_t id);
  // Around a capture of the screen: every character draws into a stand-by target meanwhile.
  void PrepareDeviceReset();
  void FinishDeviceReset();
  // Larger characters draw over smaller ones; a character that had the top priority keeps the
  // ones after it above it.
  void ArrangePriorities();

  // The preset of index 0-3; false (preset untouched) for another index.
  static bool GetPositionPreset(int32_t index, EmotePositionPreset* preset);
  // The standing y of a character code at a scale.
  static int32_t StandingY(int32_t code, float scale);

  CEmoteCharSprite* FindCharacter(int32_t id);
  CEmoteCharSprite* GetReplaced() { return replaced_.get(); }
  const std::vector<std::unique_ptr<CEmoteCharSprite>>& GetCharacters() const { return characters_; }
  CSpriteAnime& GetAnimation() { return animation_; }
  platform::IEmoteDevice* GetDevice() { return device_; }

 private:
  // Takes the sprite off the animation and forgets the white-outs aimed at it, then deletes it.
  void DeleteCharacter(std::unique_ptr<CEmoteCharSprite> sprite);
  // Empties the animation's sprite list.
  void ClearAnimationSprites();
  // The character and the replaced one, each when present.
  std::vector<CEmoteCharSprite*> WithReplaced(CEmoteCharSprite* character);

  CAppTask* tasks_ = nullptr;  // not owned
  std::vector<std::unique_ptr<CEmoteCharSprite>> characters_;
  std::unique_ptr<CEmoteCharSprite> replaced_;
  CSpriteAnime animation_;
  platform::IEmoteDevice* device_ = nullptr;
  std::unique_ptr<CEmoteWhiteOut> whiteOutOld_;
  std::unique_ptr<CEmoteWhiteOut> whiteOutNew_;
};
