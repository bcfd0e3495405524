// The staff roll's timeline, in milliseconds from its start: the cover fades out to show the
// backdrop, fades in again, and then the credits scroll up the screen until the roll ends. The
// values the roll draws at a moment are plain integer arithmetic, kept here so that the roll's
// drawing thread can also tell when the picture next changes and sleep until then.
#pragma once
#include <cstdint>

namespace staff_roll {

constexpr uint32_t kFadeOutStart = 1033;
constexpr uint32_t kFadeOutEnd = 3033;
constexpr uint32_t kFadeInStart = 8033;
constexpr uint32_t kFadeInEnd = 13033;
constexpr uint32_t kScrollStart = 13033;
constexpr uint32_t kScrollEnd = 107000;
// From this moment on a tick only ends the roll.
constexpr uint32_t kFinished = 107000;

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kRollHeight = 3580;
// The roll's top enters at this y and travels this far up.
constexpr int32_t kRollTopStart = 680;
constexpr int32_t kRollTravel = 3040;

// The cover's alpha while it fades out (255 at kFadeOutStart, 0 at kFadeOutEnd), for t in that span.
int32_t FadeOutAlpha(uint32_t t);
// The cover's alpha while it fades in (0 at kFadeInStart, 255 at kFadeInEnd), for t in that span.
int32_t FadeInAlpha(uint32_t t);
// The y of the roll's top during the scroll (680 at its start, -2360 at its end), truncated
// toward zero.
int32_t RollTop(uint32_t t);
// The moment after t at which a tick next changes what is shown (an alpha step, a row of the
// scroll, a phase's start), or at which the roll ends.
uint32_t NextChange(uint32_t t);

}  // namespace staff_roll
