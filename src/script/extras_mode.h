// Which extras section is running: the code that opens a section's screen says so, and the
// sections' screens offer the others only while they are not the one running. Never reset once
// set.
#pragma once
#include <cstddef>
#include <cstdint>

namespace extras_mode {

enum Mode : int32_t { kNoMode = -1, kCGGallery = 0, kSceneReplay = 1, kMusicRoom = 2, kHeroineViewer = 3 };

// The hand-over from one section's screen to another: the screen's result is kResultToSection +
// the section asked for. The system values of the extras: the page a section's screen opens at
// (the scene replay's page, the CG viewer's first variant page), cleared by a hand-over; and the
// section a hand-over asked for.
constexpr int32_t kResultToSection = 256;
constexpr size_t kOpeningPageValue = 17;
constexpr size_t kAskedSectionValue = 19;

void SetCurrent(int32_t mode);
int32_t Current();
// The program's record of the running section itself, which screens reach through their context.
int32_t& Running();

}  // namespace extras_mode
