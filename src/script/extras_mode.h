// Which extras section is running: the code that opens a section's screen says so, and the
// sections' screens offer the others only while they are not the one running. Never reset once
// set.
#pragma once
#include <cstdint>

namespace extras_mode {

enum Mode : int32_t { kNoMode = -1, kCGGallery = 0, kSceneReplay = 1, kMusicRoom = 2, kHeroineViewer = 3 };

void SetCurrent(int32_t mode);
int32_t Current();
// The program's record of the running section itself, which screens reach through their context.
int32_t& Running();

}  // namespace extras_mode
