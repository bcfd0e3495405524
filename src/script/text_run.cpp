#include "script/text_run.h"

#include <algorithm>
#include <iterator>

#include "frame/settings.h"
#include "graphics/glyph_font.h"
#include "script/document.h"

namespace {

// Closing brackets and punctuation that may not begin a line.
constexpr uint16_t kNoLineStart[] = {0x816A, 0x816C, 0x816E, 0x8170, 0x8172, 0x8174, 0x8176, 0x8178,
                                     0x817A, 0x8142, 0x8141, 0x8145, 0x8148, 0x8149, 0x8168, 0x8166};

// The pen and the frame are script registers that may hold any integer: the pen moves with
// wrap-around, as the script's own arithmetic does, and the tests against the frame are made in
// 64 bits, so that they hold however far out the pen is.
int32_t WrapAdd(int32_t a, int64_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(static_cast<uint64_t>(b)));
}

}  // namespace

void ApplyLineStartRule(uint16_t character, int32_t* penX, int32_t* penY, int32_t width, int32_t lineHeight,
                        int32_t frameLeft, int32_t frameRight, bool* lineStartFlag) {
  if (frameRight > *penX) return;
  const bool closing = std::find(std::begin(kNoLineStart), std::end(kNoLineStart), character) != std::end(kNoLineStart);
  if (*lineStartFlag || !closing) {
    *penX = frameLeft;
    *penY = WrapAdd(*penY, lineHeight);
    *lineStartFlag = false;
    return;
  }
  // A closing character at the limit stays on the line; one exactly a character past it means
  // the next character breaks the line whatever it is.
  if (*penX == int64_t{frameRight} + width) *lineStartFlag = true;
}

void DrawTextRun(TextRun& run, CGlyphFont* font, bool* lineStartFlag) {
  if (UserSettings().IsSceneSkip()) return;
  if (!font) {
    CTalvirDoc* document = GetTalvirDoc();
    font = document ? document->GetFont(0) : nullptr;
  }
  if (!font || !run.target) return;
  bool ownFlag = false;
  if (!lineStartFlag) lineStartFlag = &ownFlag;
  const std::string& text = run.text;
  size_t i = 0;
  while (i < text.size() && text[i] != '\0') {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    const bool twoBytes = ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEF)) && i + 1 < text.size();
    const size_t length = twoBytes ? 2 : 1;
    char character[3] = {text[i], twoBytes ? text[i + 1] : '\0', '\0'};
    const uint16_t code =
        twoBytes ? static_cast<uint16_t>((lead << 8) | static_cast<uint8_t>(text[i + 1])) : static_cast<uint16_t>(lead);
    if (run.wrapMode == 1) {
      ApplyLineStartRule(code, &run.penX, &run.penY, WrapAdd(run.advance, run.advance), run.lineHeight, run.frameLeft,
                         run.frameRight, lineStartFlag);
    }
    if (int64_t{run.penY} + run.lineHeight > run.frameBottom) return;
    font->DrawText(character, run.penX, run.penY, run.colour, run.edgeColour, run.target, run.style);
    run.penX = WrapAdd(run.penX, static_cast<int64_t>(length) * run.advance);
    i += length;
    if (run.wrapMode == 0 && run.penX >= run.frameRight) {
      run.penX = run.frameLeft;
      run.penY = WrapAdd(run.penY, run.lineHeight);
      if (int64_t{run.penY} + run.lineHeight >= run.frameBottom) return;
    }
  }
}
