// A run of script text to lay out on a sprite layer: where the pen starts, how far it moves per
// byte, the colours and style, the frame it wraps in, and the layer drawn on. The drawing puts
// the pen back where the text ended.
#pragma once
#include <cstdint>
#include <string>

class ILayer;

struct TextRun {
  std::string text;  // Shift-JIS
  int32_t penX = 0;
  int32_t penY = 0;
  int32_t advance = 0;     // per byte: a two-byte character moves twice as far
  int32_t lineHeight = 0;
  uint32_t colour = 0;     // system value 33
  uint32_t edgeColour = 0; // system value 32
  uint32_t style = 0;      // system value 29
  int32_t frameLeft = 0;
  int32_t frameTop = 0;
  int32_t frameRight = 0;
  int32_t frameBottom = 0;
  int32_t wrapMode = 0;    // 1: wrap at the frame's right with the line-start rule
  int32_t layerNumber = 0; // the document's sprite layer to draw on (system value 53)
};

// Keeps closing punctuation from starting a line: called before a two-byte character of the
// given width is drawn at the pen; may move the pen to the next line. lineStartFlag carries a
// break deferred past a closing character at the limit.
void ApplyLineStartRule(uint16_t character, int32_t* penX, int32_t* penY, int32_t width, int32_t lineHeight,
                        int32_t frameLeft, int32_t frameRight, bool* lineStartFlag);
