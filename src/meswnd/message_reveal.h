// The message's text appearing cell by cell. The script has drawn the whole page into an
// off-screen page layer; the reveal copies it onto the window's visible text layer one character
// cell at a time, walking the message's recorded bytes to know how wide each cell is and where
// lines break, at the player's text speed with a pause after punctuation.
#pragma once
#include <cstdint>
#include <span>

class ILayer;

namespace message_timing {
// Milliseconds per revealed character at the text speed 0-100 (100: none).
int32_t CharacterDelay(int32_t speed);
// Milliseconds per character of auto mode at its speed 0-100.
int32_t AutoCharacterDelay(int32_t autoSpeed);
// How long after the wait began auto mode advances with the bytes of the message still to come.
int32_t AutoAdvanceDelay(int32_t remainingBytes, int32_t autoSpeed);
// How long after the wait began read-skip may advance, at the read-skip speed 0-100.
int32_t ReadSkipDelay(int32_t readSkipSpeed);
}  // namespace message_timing

// The text area and cell of the page, from the text registers.
struct RevealLayout {
  int32_t cellWidth = 0;  // a two-byte character's; a single-byte one takes half
  int32_t lineHeight = 0;
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class MessageReveal {
 public:
  static constexpr int32_t kPunctuationWaitMs = 300;
  // The control byte of the recorded text that carries one parameter byte; parameter 0 breaks the line.
  static constexpr uint8_t kControlCode = 0x1C;

  enum class StepResult {
    kWaiting,   // not due, or the pen stands below the area: nothing copied
    kCopied,    // one cell copied; the next is due at NextTime
    kFinished,  // the last cell came, or the pen left the area: show the whole page
  };

  // A new reveal of the text from the byte index on, the pen at (penX, penY), the first cell due now.
  void Start(std::span<const uint8_t> text, int32_t index, int32_t penX, int32_t penY, int32_t characterDelay,
             bool punctuationWait, uint32_t now);
  // The next cell, when it is due, copied from the page onto the text layer (whole pixels).
  StepResult Step(const RevealLayout& layout, ILayer& page, ILayer& text, uint32_t now);

  int32_t GetIndex() const { return index_; }
  uint32_t NextTime() const { return nextTime_; }

 private:
  uint8_t ByteAt(int32_t i) const;

  std::span<const uint8_t> text_;
  int32_t index_ = -1;
  int32_t penX_ = 0;
  int32_t penY_ = 0;
  int32_t delay_ = 0;
  bool punctuationWait_ = true;
  bool lineStartFlag_ = false;
  uint32_t nextTime_ = 0;
};
