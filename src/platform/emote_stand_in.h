// Our stand-in for the vendor's animated-character driver, behind emote_driver.h. The vendor's
// driver is closed and not available; this one offers the same operations in the same order on a
// small data format of our own (emote_data.h), so that the engine's characters load, pose, change
// face, talk, white out and draw.
//
// What it does: timelines run for their lengths as progress advances (main timelines at the rate
// they are started with, diff timelines at 60 frames a second; a looping one starts again at its
// end); the current pose's layers, the current face's layers, the eyes and the mouth, then the
// playing sub-timelines' layers are drawn through the world transform with the colour and
// opacity into the render target (the bottom picture replacing what lies under it there, as the
// target is the character's own and cleared by its owner); without a pose or a face in effect a
// character stands at rest, in its first pose and its first face; "face_talk" blends the open mouth
// over the closed one; a gentle idle motion keeps a character alive (breathing: the body rises
// about its anchor by under one per cent every 3.5 s; blinking: the eyes-closed picture for 8
// frames every 4 s); every call is logged.
//
// What it does not do, unlike the vendor's driver: no skeletal or mesh deformation, no physics
// (hair, cloth, sway), no blending between poses or faces (a change shows at once), no keyframed
// motion inside a timeline (a timeline only has a length and pictures), no variables besides
// "face_talk", and colours brighten uniformly by their strongest channel.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "platform/emote_driver.h"

namespace platform {

// What the device and its players share: the players may outlive the device's Release.
struct EmoteDeviceShared {
  std::mutex mutex;  // guards every field
  IRenderDevice* render = nullptr;  // none once the device is released
  bool enabled = false;
  TextureId target = 0;
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  uint64_t lostCount = 0;
  std::deque<std::string> log;

  void Log(std::string entry);
};

// The log keeps this many calls, the latest.
constexpr size_t kEmoteCallLogLimit = 4096;

}  // namespace platform
