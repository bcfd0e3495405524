#include "screens/title/title_layout.h"

namespace title {

void StepMotion(Motion& motion, int32_t number) {
  motion.velocity += kGravity;
  motion.y += motion.velocity;
  if (motion.velocity > 0.0f && motion.y >= motion.target) {
    motion.y = motion.target;
    motion.velocity = motion.velocity * kBounce;
    if (static_cast<int32_t>(motion.velocity) == 0) {
      motion.active = 0;
      motion.delay = static_cast<uint32_t>(IndexInMenu(number)) * kDelayPerItem;
    }
  }
}

int32_t NextSlide(int32_t shown, uint32_t draw) {
  std::array<int32_t, kSlidePictures.size() - 1> candidates{};
  size_t count = 0;
  for (int32_t picture : kSlidePictures) {
    if (picture != shown && count < candidates.size()) candidates[count++] = picture;
  }
  // A shown picture that is none of the four (never, from the screen) leaves the first three.
  return candidates[draw % candidates.size()];
}

}  // namespace title
