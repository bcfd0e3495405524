// A run of script text to lay out on a sprite layer: where the pen starts, how far it moves per
// byte, the colours and style, the frame it wraps in, and the layer drawn on. The drawing puts
// the pen back where the text ended.
#pragma once
#include <cstdint>
#include <string>

class CGlyphFont;
class ILayer;

struct TextRun {
  std::string text;  // Shift-JIS
  int32_t penX = 0;
  int32_t penY = 0;
  int32_t advance = 0;  // per byte: a two-byte character moves twice as far
  int32_t lineHeight = 0;
  uint32_t colour = 0;      // system value 33
  uint32_t edgeColour = 0;  // system value 32
  uint32_t style = 0;       // system value 29
  int32_t frameLeft = 0;
  int32_t frameTop = 0;
  int32_t frameRight = 0;
  int32_t frameBottom = 0;
  int32_t wrapMode = 0;      // 1: wrap at the frame's right with the line-start rule
  int32_t layerNumber = 0;   // the document's sprite layer to draw on (system value 53)
  ILayer* target = nullptr;  // drawn on when set, else the layer of layerNumber
};

// Draws the run glyph by glyph into run.target with the font (the document's first font when
// null), from the pen on, and leaves the pen where the text ended. Two-byte characters take
// twice the advance. Wrap mode 0 breaks the line as soon as the pen reaches the right of the
// frame; wrap mode 1 applies the line-start rule before each character (lineStartFlag carries
// its deferred break; may be null for none). Drawing stops at the first line that would pass the
// bottom of the frame. While scenes are skipped nothing is drawn and the pen stays.
void DrawTextRun(TextRun& run, CGlyphFont* font, bool* lineStartFlag);

// Keeps closing punctuation from starting a line: called before a two-byte character of the
// given width is drawn at the pen; may move the pen to the next line. lineStartFlag carries a
// break deferred past a closing character at the limit.
void ApplyLineStartRule(uint16_t character, int32_t* penX, int32_t* penY, int32_t width, int32_t lineHeight,
                        int32_t frameLeft, int32_t frameRight, bool* lineStartFlag);
