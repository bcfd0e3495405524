// The animated-character driver: a device made once on the drawing device, and one player per
// loaded character data file. The engine reaches animated characters only through these two
// interfaces, in the order their comments give; EmoteCreate makes our own stand-in for the
// vendor's closed driver (emote_stand_in.h says what it does and does not do).
//
// Threads: the device's creation, Enable, SetRenderTarget, SetWorldTransform and every player's
// Draw are for the main thread (they touch the drawing device or steer the next draw).
// CreatePlayer only reads the data file, whose pictures reach the drawing device at the player's
// first Draw, so characters may be made on the task thread (an expression sequence's step shows
// one); so may a player's other operations, and a player's Release (the drawing device frees
// textures from any thread). The caller serialises all calls on one player (its wrapper's lock),
// and the device is safe to call from several players at once.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render_device.h"

namespace platform {

// Play-timeline flags.
enum : uint32_t {
  // A diff timeline that is already playing starts again from its first frame; without it the
  // call leaves the running timeline where it is.
  kEmoteTimelineRestart = 1,
};

// The colour of the normal look and of a white-out (Set colour): 0xRRGGBBAA. Components below
// 0x80 darken, above it move towards white; the alpha byte is the character's opacity.
constexpr uint32_t kEmoteColourNormal = 0x808080FF;
constexpr uint32_t kEmoteColourWhite = 0xFFFFFFFF;

class IEmotePlayer {
 public:
  // Frees the player, its pictures and textures; the pointer is gone afterwards.
  virtual void Release() = 0;

  // A hidden player draws nothing; players start shown.
  virtual void Show() = 0;
  virtual void Hide() = 0;

  // 0xRRGGBBAA (kEmoteColourNormal, kEmoteColourWhite); the two reserved words are 0.
  virtual void SetColour(uint32_t colour, uint32_t reserved1, uint32_t reserved2) = 0;

  // Asked once after loading; the wrapper keeps the answer. The stand-in answers the version of
  // the data file's format.
  virtual uint32_t GetLoadedDataVersion() = 0;

  // Only "face_talk" (0 closed .. 1 wide open: the mouth for lip-sync) has an effect; other names
  // are kept and ignored. The reserved words are 0.
  virtual void SetVariable(const char* name, float value, uint32_t reserved1, uint32_t reserved2) = 0;

  // The labels of the main timelines (poses) and of the diff timelines (faces and sub-timelines),
  // in the data file's order; index out of range gives an empty text. The texts stay valid for
  // the player's life.
  virtual uint32_t GetMainTimelineCount() = 0;
  virtual const char* GetMainTimelineLabel(uint32_t index) = 0;
  virtual uint32_t GetDiffTimelineCount() = 0;
  virtual const char* GetDiffTimelineLabel(uint32_t index) = 0;

  // Starts a diff timeline (a face or a sub-timeline); flags of kEmoteTimeline*. Its pictures are
  // drawn from now on, also after it ends, until it is stopped (a face also until another face
  // plays). Unknown labels do nothing.
  virtual void PlayTimeline(const char* label, uint32_t flags) = 0;
  // Whether the timeline (main or diff) runs: true from its start until progress reaches its
  // length (never false for a looping one until it is stopped). Polled every frame for the pose.
  virtual bool IsTimelinePlaying(const char* label) = 0;
  // Stops a diff timeline, or the main timeline of the pose being cleared: it no longer runs and
  // its pictures are no longer drawn.
  virtual void StopTimeline(const char* label) = 0;

  // Starts a pose: the main timeline runs at frameRate frames a second (24.0) times speed (1.0),
  // and its pictures are drawn from now on, also after it ends.
  virtual void StartMainTimeline(const char* label, float frameRate, float speed) = 0;
  // Ends the previous pose before the next starts: the timeline stops running; its pictures stay
  // until the next pose starts.
  virtual void EndMainTimeline(const char* label, float frameRate, float speed) = 0;

  // Operation 65: the idle motion (breathing, blinking) holds still at rest.
  virtual void HoldIdleMotion() = 0;
  // Operation 66, run before every pose change: the idle motion starts again from rest, so a new
  // pose never begins in the middle of a blink.
  virtual void ResetIdleMotion() = 0;
  // Operation 67: every running timeline that does not loop jumps to its end, so that a
  // following Progress(0) shows the final state at once.
  virtual void FinishTimelines() = 0;

  // Advances every running timeline and the idle motion by frames at 60 frames a second (elapsed
  // milliseconds × 0.06); 0 only applies what changed.
  virtual void Progress(float frames) = 0;

  // The area of the render target, in target pixels, that Draw may touch under the device's
  // current world transform, whatever timelines run or advance meanwhile: a caller that keeps a
  // render target of its own clears and copies that area alone. False when the player cannot
  // tell; the caller then takes the whole target.
  virtual bool GetDrawnBounds(Rect* bounds) = 0;

  // The area of the render target, in target pixels, that the next Draw covers whole with its
  // bottom picture put in place of what lies there (into a render target given to the device),
  // as the player and the world transform stand now: a caller that clears its target before
  // drawing need not clear that area. False when there is none or the player cannot tell.
  virtual bool GetReplacedArea(Rect* area) = 0;

  // A number that stays the same while Draw would draw the same pictures the same way and
  // changes when it would not (the world transform and the target are the caller's to watch): a
  // caller may leave the frame of a character that did not change as it is.
  virtual uint64_t GetDrawnState() = 0;

  // Draws the character into the render target the device was given last (or the drawing
  // device's current target when none was given), through the device's world transform, with
  // the colour and opacity. Does not clear the target.
  virtual void Draw() = 0;

 protected:
  virtual ~IEmotePlayer() = default;
};

class IEmoteDevice {
 public:
  // Called once, right after a successful creation; players are made only afterwards.
  virtual void Enable() = 0;

  // Makes a player from data file images. The engine passes count 1: the file image and its size.
  // The images need not outlive the call. Writes null to *player (and returns false) when the
  // data is refused: not a character file, or damaged.
  virtual bool CreatePlayer(uint32_t count, const uint8_t* const* images, const uint32_t* sizes,
                            IEmotePlayer** player) = 0;

  // The render-target texture the next player draws go into; 0 for the drawing device's current
  // target. Called before every player draw.
  virtual void SetRenderTarget(TextureId target) = 0;

  // The world transform of the next draws: a 4×4 row-vector matrix (x' = x·m[0] + y·m[4] + m[12],
  // y' = x·m[1] + y·m[5] + m[13]) taking the character's own coordinates, whose origin is the
  // character's anchor, to target pixels. The identity at first.
  virtual void SetWorldTransform(const float matrix[16]) = 0;

  // The drawing device was lost: every player uploads its pictures again before its next draw.
  virtual void OnDeviceLost() = 0;

  // Frees the device. Players still alive keep working until they are released but draw nothing.
  virtual void Release() = 0;

  // The calls made to the device and its players, oldest first, each as the operation's name and
  // its arguments ("PlayTimeline(face_smile, 1)"); the latest few thousand are kept. For tests
  // and for looking into a character that does not behave.
  virtual std::vector<std::string> GetCallLog() = 0;

 protected:
  virtual ~IEmoteDevice() = default;
};

// The driver's entry point: a device drawing on renderDevice (which must outlive it), or null
// when none can be made.
IEmoteDevice* EmoteCreate(IRenderDevice* renderDevice);

}  // namespace platform
