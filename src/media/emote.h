// One animated-character player made from one data file, and what the engine keeps about it:
// where it is drawn, its timeline labels, which pose, face and sub timelines run, a pose to start
// when the running one ends, and the lip-sync table that moves the mouth while a voice plays.
//
// Threads: the main thread changes timelines and placement; the character's task (task thread)
// advances the player and plays the lip-sync. Every player call and every change of the timeline
// fields happens under the wrapper's lock, which is the innermost lock of the engine (after the
// task-list lock and the render lock): nothing is called under it that takes another lock.
//
// Timeline indices are positions in the label lists; an index outside its list is ignored (the
// call changes nothing), whoever passes it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/matrix.h"
#include "graphics/sprite_texture.h"
#include "platform/critical_section.h"
#include "platform/emote_driver.h"
#include "platform/geometry.h"

class CTextureLayer;

class CEmote {
 public:
  CEmote();
  // Releases the player.
  virtual ~CEmote();
  CEmote(const CEmote&) = delete;
  CEmote& operator=(const CEmote&) = delete;

  // --- Placement: stored only, the player is not called ---
  // The rectangle moves to the position keeping its size.
  virtual void SetPosition(int32_t x, int32_t y);
  virtual void SetPositionF(float x, float y);
  // The position truncated.
  virtual platform::Point GetPosition();
  virtual uint32_t GetOpacity();
  virtual void SetOpacity(uint32_t opacity);
  virtual void SetScale(float x, float y);
  virtual void SetScalingCentre(float x, float y);
  virtual void SetScalingCentre(int32_t x, int32_t y);
  virtual FloatPair GetRotationCentre();
  virtual void SetRotationCentre(float x, float y);
  virtual void SetRotationCentre(int32_t x, int32_t y);
  virtual FloatPair GetScale();
  virtual FloatPair GetScalingCentre();
  virtual void SetRotation(float degrees);

  // Makes the player from the file (EmoteFileManager) on the device. 1, or 0 after one error box:
  // the archive's complaint as a script error for a file it cannot give, else that the data could
  // not be loaded (refused data, no device). On success pose and queued pose are -1, face, sub
  // and face sub 0, lip-sync empty and inactive.
  int Load(const std::string& name, platform::IEmoteDevice* device);
  // Whether Load would make a player from the file on the device, without a word: a caller that
  // shows several files at once can tell the player once about all it cannot show.
  static bool CanLoad(const std::string& name, platform::IEmoteDevice* device);
  // Copies the player's main and diff labels into the two lists.
  void ReadTimelineLabels();

  // Timeline changes (under the lock, the instant rule applies after each):
  // ends the running pose's main timeline, starts main label [index]; the queued pose is cleared.
  void SetPoseTimeline(int32_t index);
  // Stops the running face's diff label and plays diff label [index] (restarting it when the
  // same face is asked again).
  void SetFaceTimeline(int32_t index);
  void SetSubTimeline(int32_t index);
  void SetFaceSubTimeline(int32_t index);
  // Stops the running pose's main timeline; pose := -1.
  void ClearPose();
  // The pose to start when the running one ends (-1 none).
  void QueuePose(int32_t index);
  // Starts the queued pose when no pose runs or the running one has ended.
  void StartQueuedPose();

  // Advances the player by elapsed × 0.06 frames, or finishes its timelines at once under the
  // instant rule.
  void Advance(float elapsedMs);

  // Reads the data archive's member, a text of comma-separated mouth values (one per 1/60 s, up
  // to the first NUL), into the table. 1, or 0 with the table empty.
  int BuildLipSync(const std::string& member);
  // With a table: active, "face_talk" := the first value, position 0.
  void StartLipSync();
  // Moves the position on and sends the value of its 1/60 s (not under the instant rule); past
  // the table's end the lip-sync turns inactive and the mouth keeps its last value.
  void UpdateLipSync(float elapsedMs);
  // With a table: inactive, "face_talk" := the first value, position 0.
  void StopLipSync();
  // Table, position and active flag from the other player.
  void CopyLipSync(CEmote& other);

  // The world matrix from the placement (scaling about its centre, rotation in whole degrees
  // about its centre, then the position).
  void UpdateMatrix();
  // Sets the device's transform from the world matrix and the drawing object's view and
  // projection, then Draw.
  void Render(CTextureLayer* target);
  // The device's transform as Render sets it, without drawing.
  void ApplyTransform(CTextureLayer* target);
  // The part of the target the next Draw may touch (under the transform applied last); false
  // when the player cannot tell or there is none.
  bool GetDrawnBounds(platform::Rect* bounds);
  // The player's drawn state with the placement: the same number while a drawing would look
  // the same, another once it would not.
  uint64_t GetDrawnState();
  // The device's render target := the target's texture (none without one); `clear` of the
  // drawing device's current target is cleared, but for what the player's draw replaces whole,
  // and the player draws, with nothing changing the player in between.
  void Draw(CTextureLayer* target, const platform::Rect& clear = {});

  // Player operations under the lock.
  void Show();
  void Hide();
  void SetColor(uint32_t colour);
  void InvokePlayerOp65();
  void InvokePlayerOp66();
  void InvokePlayerOp67();

  // "/Config/DisplayEffect/Speed" 2 or "/Config/IsEmote" not 1: timeline changes show their end
  // at once and the mouth does not move.
  static bool IsInstant();

  int32_t GetPose();
  int32_t GetQueuedPose();
  int32_t GetFace();
  int32_t GetSub();
  int32_t GetFaceSub();
  bool IsLipSyncActive();
  bool HasLipSyncTable();
  std::vector<double> GetLipSyncTable();
  uint32_t GetAfterLoadValue() const { return afterLoad_; }
  const std::vector<std::string>& GetMainLabels() const { return mainLabels_; }
  const std::vector<std::string>& GetDiffLabels() const { return diffLabels_; }
  const platform::Rect& GetRect() const { return rect_; }
  platform::IEmotePlayer* GetPlayer() { return player_; }
  CCriticalSection& GetLock() { return lock_; }

 private:
  // Under the lock: operation 67 and progress 0 when the instant rule holds (read before the lock
  // is taken: the settings have a lock of their own).
  void ApplyInstantRule(bool instant);
  // Under the lock: the pose change of SetPoseTimeline; false for an index outside the labels.
  bool StartPoseLocked(int32_t index, bool instant);
  void PlayDiff(int32_t* field, int32_t index, const char* debugLine);

  platform::IEmotePlayer* player_ = nullptr;
  platform::IEmoteDevice* device_ = nullptr;  // not owned
  uint32_t afterLoad_ = 0;
  uint32_t lipSyncActive_ = 0;
  std::vector<double> lipSync_;
  float lipSyncPosition_ = 0.0f;  // ms
  int32_t queuedPose_ = -1;
  int32_t pose_ = -1;
  int32_t face_ = -1;
  int32_t sub_ = -1;
  int32_t faceSub_ = -1;
  std::vector<std::string> mainLabels_;
  std::vector<std::string> diffLabels_;
  Matrix4 world_;
  float x_ = 0.0f;
  float y_ = 0.0f;
  float scalingCentreX_ = 0.0f;
  float scalingCentreY_ = 0.0f;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  float rotationCentreX_ = 0.0f;
  float rotationCentreY_ = 0.0f;
  uint32_t opacity_ = 255;
  float rotation_ = 0.0f;  // degrees
  platform::Rect rect_;
  CCriticalSection lock_;
};
