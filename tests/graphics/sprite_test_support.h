// A sprite that records what the engine asks of it, and a sub-animation that records its calls.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "graphics/layer.h"
#include "graphics/sprite.h"
#include "graphics/sprite_step.h"
#include "graphics/user_anime.h"

// Overrides the engine's hooks to write one log line per call and does none of their work, so a
// test sees the order of the calls. The public fields let a test choose the layer and its type,
// and read back the last target passed to Draw.
class RecordingSprite : public CSprite {
 public:
  // Without a log the sprite writes to its own. With a shared one, the calls to several sprites
  // stay in the order they were made. A given log must outlive the sprite, and log_ may point into
  // the object itself, so the sprite has to stay where it was constructed.
  explicit RecordingSprite(std::string name = "", std::vector<std::string>* log = nullptr)
      : name_(std::move(name)), log_(log ? log : &ownLog_) {}

  void Release() override { Note("Release"); }
  void Draw(ILayer* target) override {
    lastTarget = target;
    Note("Draw");
  }
  ILayer* GetLayer() override { return layer; }
  int GetLayerType() override { return layerType; }
  int Render() override {
    Note("Render");
    return 0;
  }
  int OnLostDevice() override {
    Note("Lost");
    return 0;
  }
  int OnResetDevice() override {
    Note("Reset");
    return 0;
  }
  int OnChangeMode() override {
    Note("Mode");
    return 0;
  }
  void OnStepsFinished() override { Note("StepsFinished"); }
  // Kinds are logged in hexadecimal without a prefix: a step of kind 0x100 over 3 ticks gives
  // "BeginEx 100 3".
  void BeginStepEx(uint32_t kinds, int32_t duration) override {
    Note("BeginEx " + Hex(kinds) + " " + std::to_string(duration));
  }
  void UpdateStepEx(uint32_t kinds, int32_t elapsed, int32_t duration) override {
    Note("UpdateEx " + Hex(kinds) + " " + std::to_string(elapsed) + "/" + std::to_string(duration));
  }
  void FinishStepEx(uint32_t kinds) override { Note("FinishEx " + Hex(kinds)); }

  const std::vector<std::string>& Log() const { return *log_; }
  void ClearLog() { log_->clear(); }

  ILayer* layer = nullptr;
  int layerType = 0;
  ILayer* lastTarget = nullptr;

 private:
  static std::string Hex(uint32_t value) {
    // A 32-bit value has at most 8 hexadecimal digits, so 16 characters also hold the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%x", value);
    return text;
  }
  // An unnamed sprite logs the bare word; a named one puts its name in front, as in "A Render".
  void Note(const std::string& what) { log_->push_back(name_.empty() ? what : name_ + " " + what); }

  std::string name_;
  std::vector<std::string> ownLog_;
  std::vector<std::string>* log_;
};

// Logs each call under its name and answers 0. It keeps a reference to the caller's log, which
// must outlive it.
class RecordingAnime : public IUserAnime {
 public:
  explicit RecordingAnime(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  int Release() override { return Note("Release"); }
  int Begin() override { return Note("Begin"); }
  int End() override { return Note("End"); }
  int Step(int32_t elapsed, int32_t duration) override {
    return Note("Step " + std::to_string(elapsed) + "/" + std::to_string(duration));
  }

 private:
  int Note(const std::string& what) {
    log_.push_back(name_ + " " + what);
    return 0;
  }
  std::string name_;
  std::vector<std::string>& log_;
};

// Steps as the engine's users build them.
inline CSpriteStep MoveStep(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY, int32_t ticks) {
  CSpriteStep step(ticks);
  step.kind = CSpriteStep::kMove;
  step.moveFromX = fromX;
  step.moveFromY = fromY;
  step.moveToX = toX;
  step.moveToY = toY;
  return step;
}

inline CSpriteStep AlphaStep(uint8_t from, uint8_t to, int32_t ticks) {
  CSpriteStep step(ticks);
  step.kind = CSpriteStep::kAlpha;
  step.alphaFrom = from;
  step.alphaTo = to;
  return step;
}

inline CSpriteStep VisibleStep(uint8_t value, int32_t ticks) {
  CSpriteStep step(ticks);
  step.kind = CSpriteStep::kVisible;
  step.visible = value;
  return step;
}

// The wait and the step's own duration are separate: DelayStep(2, 1) waits two ticks and then
// still has a duration of one.
inline CSpriteStep DelayStep(uint32_t delay, int32_t ticks) {
  CSpriteStep step(ticks);
  step.kind = CSpriteStep::kDelay;
  step.delay = delay;
  return step;
}

// The step stores the pointer as given, so the tests keep the animation alive longer than the
// sprite that plays it.
inline CSpriteStep SubAnimeStep(IUserAnime* anime, int32_t ticks) {
  CSpriteStep step(ticks);
  step.kind = CSpriteStep::kSubAnime;
  step.subAnime = anime;
  return step;
}

// The target is an index into the queue. Passing 0 as the condition makes a jump that is not
// taken.
inline CSpriteStep JumpStep(int32_t target, uint32_t condition = CSpriteStep::kJumpAlways) {
  CSpriteStep step(1);
  step.kind = CSpriteStep::kJump;
  step.jumpCondition = condition;
  step.jumpTarget = target;
  return step;
}

inline CSpriteStep MarkerStep() {
  CSpriteStep step(1);
  step.kind = CSpriteStep::kMarker;
  return step;
}
