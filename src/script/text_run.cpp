#include "script/text_run.h"

#include <algorithm>
#include <iterator>

namespace {

// Closing brackets and punctuation that may not begin a line.
constexpr uint16_t kNoLineStart[] = {0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178,
                                     0x817A, 0x8142, 0x8141, 0x8145, 0x8148, 0x8149, 0x8168, 0x8166};

}  // namespace

void ApplyLineStartRule(uint16_t character, int32_t* penX, int32_t* penY, int32_t width, int32_t lineHeight,
                        int32_t frameLeft, int32_t frameRight, bool* lineStartFlag) {
  if (frameRight > *penX) return;
  const bool closing = std::find(std::begin(kNoLineStart), std::end(kNoLineStart), character) != std::end(kNoLineStart);
  if (*lineStartFlag || !closing) {
    *penX = frameLeft;
    *penY += lineHeight;
    *lineStartFlag = false;
    return;
  }
  // A closing character at the limit stays on the line; one exactly a character past it means
  // the next character breaks the line whatever it is.
  if (*penX == frameRight + width) *lineStartFlag = true;
}
