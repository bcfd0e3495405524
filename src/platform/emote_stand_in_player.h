// One character of the stand-in driver (emote_stand_in.h): its timelines, idle motion and drawing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/emote_data.h"
#include "platform/emote_driver.h"
#include "platform/emote_stand_in.h"

namespace platform {

// A number for the call log: as short as it reads ("24", "0.5").
std::string EmoteNumber(float value);

class EmoteStandInPlayer : public IEmotePlayer {
 public:
  EmoteStandInPlayer(std::shared_ptr<EmoteDeviceShared> device, EmoteData data);

  void Release() override;
  void Show() override;
  void Hide() override;
  void SetColour(uint32_t colour, uint32_t reserved1, uint32_t reserved2) override;
  uint32_t GetLoadedDataVersion() override;
  void SetVariable(const char* name, float value, uint32_t reserved1, uint32_t reserved2) override;
  uint32_t GetMainTimelineCount() override;
  const char* GetMainTimelineLabel(uint32_t index) override;
  uint32_t GetDiffTimelineCount() override;
  const char* GetDiffTimelineLabel(uint32_t index) override;
  void PlayTimeline(const char* label, uint32_t flags) override;
  bool IsTimelinePlaying(const char* label) override;
  void StopTimeline(const char* label) override;
  void StartMainTimeline(const char* label, float frameRate, float speed) override;
  void EndMainTimeline(const char* label, float frameRate, float speed) override;
  void HoldIdleMotion() override;
  void ResetIdleMotion() override;
  void FinishTimelines() override;
  void Progress(float frames) override;
  bool GetDrawnBounds(Rect* bounds) override;
  bool GetReplacedArea(Rect* area) override;
  uint64_t GetDrawnState() override;
  void Draw() override;

 private:
  struct Run {
    bool playing = false;
    float position = 0.0f;     // in the timeline's frames
    float framesPerTick = 1.0f;  // timeline frames per progress frame
  };
  struct Textures {
    TextureId picture = 0;
    TextureId silhouette = 0;  // white with the picture's alpha: what a white-out fades towards
  };

  ~EmoteStandInPlayer() override;
  int Find(const char* label) const;  // timeline number, -1 for none
  void UploadTextures(IRenderDevice* render);
  // Whether the textures are made and up to date on the drawing device: the next draw then
  // draws every picture that has one.
  bool TexturesReady(IRenderDevice* render) const;
  // The pose and the face Draw shows (null for none).
  const EmoteTimeline* ShownPose() const;
  const EmoteTimeline* ShownFace() const;
  // The picture's quad in target pixels through the world transform, at this frame's breath.
  void PictureCorners(const float world[16], uint32_t picture, QuadCorner corners[4]) const;
  // The picture put into the device's render target as its pixels, when its quad is a plain copy
  // of them; false when it is not or the upload failed (the caller then draws it).
  bool CopyAsPixels(IRenderDevice* render, uint32_t picture, const QuadCorner corners[4]);
  void DrawPicture(IRenderDevice* render, const float world[16], uint32_t picture, float alpha);
  bool EyesClosed() const;  // blinking

  std::shared_ptr<EmoteDeviceShared> device_;
  EmoteData data_;
  std::vector<uint32_t> mainTimelines_;  // timeline numbers in label order
  std::vector<uint32_t> diffTimelines_;
  std::vector<Run> runs_;
  std::vector<bool> drawn_;  // per timeline: its pictures are drawn
  int pose_ = -1;
  int face_ = -1;
  int restFace_ = -1;  // the first face timeline: what it wears while no face is in effect
  bool shown_ = true;
  uint32_t colour_ = kEmoteColourNormal;
  float talk_ = 0.0f;
  bool idleHeld_ = false;
  float idleFrames_ = 0.0f;
  bool replaceNext_ = false;  // the next picture drawn replaces what lies under it
  bool copiesAsPixels_ = false;  // this draw may put such a picture in as its pixels
  float breathScale_ = 1.0f;  // this frame's vertical scale about the anchor
  float breathHeight_ = 1.0f;  // pixels above the anchor at rest, at least 1
  // Every picture's box together, about the anchor (left, top, right, bottom): what any state
  // may draw, before the breathing and the world transform.
  float pictureBox_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  std::vector<Textures> textures_;
  IRenderDevice* texturesOn_ = nullptr;
  uint64_t uploadedGeneration_ = 0;
  uint64_t uploadedLostCount_ = 0;
};

}  // namespace platform
