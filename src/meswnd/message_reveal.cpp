/*
 * Works out the message delays and steps a reveal through its text. Start sets the text, pen and
 * pace; each later Step that finds a cell due reads one code at the index, moves the pen and
 * copies that cell from the finished page. The bytes serve to measure and place cells, while the
 * pixels come from the page.
 */
#include "meswnd/message_reveal.h"

#include "graphics/layer.h"
#include "platform/clock.h"
#include "script/text_run.h"

namespace message_timing {

namespace {
// The settings' fractions are single precision; each product is truncated toward zero.
int32_t Scaled(int32_t percent, float span) {
  // Speed 50 halves the span: 75 of 150 ms.
  return static_cast<int32_t>((1.0f - static_cast<float>(percent) / 100.0f) * span);
}
}  // namespace

int32_t CharacterDelay(int32_t speed) { return Scaled(speed, 150.0f); }
int32_t AutoCharacterDelay(int32_t autoSpeed) { return Scaled(autoSpeed, 250.0f); }
// Two bytes count as one character and an odd byte is dropped: 21 bytes at speed 50 give 500 + 10
// * 125 = 1750 ms.
int32_t AutoAdvanceDelay(int32_t remainingBytes, int32_t autoSpeed) {
  return 500 + remainingBytes / 2 * AutoCharacterDelay(autoSpeed);
}
int32_t ReadSkipDelay(int32_t readSkipSpeed) { return Scaled(readSkipSpeed, 500.0f); }

}  // namespace message_timing

namespace {

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// "、" "。" "・" and the full-width space.
bool IsPunctuation(uint16_t code) { return code == 0x8141 || code == 0x8142 || code == 0x8145 || code == 0x8140; }

}  // namespace

void MessageReveal::Start(std::span<const uint8_t> text, int32_t index, int32_t penX, int32_t penY,
                          int32_t characterDelay, bool punctuationWait, uint32_t now) {
  // This is a view, so the caller's bytes must stay in place while the reveal runs.
  text_ = text;
  index_ = index < 0 ? 0 : index;
  penX_ = penX;
  penY_ = penY;
  delay_ = characterDelay;
  punctuationWait_ = punctuationWait;
  lineStartFlag_ = false;
  nextTime_ = now;
}

uint8_t MessageReveal::ByteAt(int32_t i) const {
  // Outside the text the byte reads as 0, so a lead byte at the very end pairs with 0.
  return i >= 0 && static_cast<size_t>(i) < text_.size() ? text_[static_cast<size_t>(i)] : 0;
}

MessageReveal::StepResult MessageReveal::Step(const RevealLayout& layout, ILayer& page, ILayer& text, uint32_t now) {
  if (platform::Elapsed(now, nextTime_) < 0) return StepResult::kWaiting;
  const int32_t w = layout.cellWidth;
  const int32_t h = layout.lineHeight;
  if (int64_t{penY_} + h > layout.bottom) return StepResult::kWaiting;
  int32_t extraWait = 0;
  const uint8_t b = ByteAt(index_);
  if (IsLeadByte(b)) {
    const uint16_t code = static_cast<uint16_t>(b << 8 | ByteAt(index_ + 1));
    index_ += 2;
    if (punctuationWait_ && IsPunctuation(code)) extraWait = kPunctuationWaitMs;
    // The rule may move the pen, so the area's bottom is tested again before copying.
    ApplyLineStartRule(code, &penX_, &penY_, w, h, layout.left, layout.right, &lineStartFlag_);
    // Below the area: the rest waits for the player's click.
    if (int64_t{penY_} + h > layout.bottom) return StepResult::kWaiting;
    text.Copy(penX_, penY_, w, h, &page, penX_, penY_, 1);
    penX_ += w;
  } else if (b == kControlCode) {
    const uint8_t parameter = ByteAt(index_ + 1);
    index_ += 2;
    if (parameter == 0) {
      penY_ += h;
      penX_ = layout.left;
    }
  } else {
    index_ += 1;
    text.Copy(penX_, penY_, w / 2, h, &page, penX_, penY_, 1);
    penX_ += w / 2;
  }
  // One leftover byte counts as the end: with 10 bytes, index 8 goes on and index 9 finishes.
  if (index_ < static_cast<int32_t>(text_.size()) - 1 && int64_t{penY_} + h <= layout.bottom) {
    nextTime_ = now + static_cast<uint32_t>(delay_ + extraWait);
    return StepResult::kCopied;
  }
  return StepResult::kFinished;
}
