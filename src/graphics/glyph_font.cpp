#include "graphics/glyph_font.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

#include "frame/exceptions.h"
#include "frame/win_app.h"
#include "graphics/dib.h"
#include "platform/text_codec.h"

namespace {

// The longest face name a Windows font description holds (31 bytes and a terminator).
constexpr size_t kFaceNameBytes = 31;

bool IsLeadByte(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF); }

// A position a pixel or two on from the pen, which scripts may put anywhere: at the top of the
// range it stays there, far outside any layer.
int32_t Beside(int32_t position, int32_t by) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{position} + by, INT32_MAX));
}

// The one Unicode character of a UTF-8 text, or 0 when it holds none or several.
char32_t SingleCodePoint(const std::string& utf8) {
  if (utf8.empty()) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
  size_t length = 1;
  char32_t c = p[0];
  if (c >= 0xF0) {
    length = 4;
    c &= 0x07;
  } else if (c >= 0xE0) {
    length = 3;
    c &= 0x0F;
  } else if (c >= 0xC0) {
    length = 2;
    c &= 0x1F;
  }
  if (utf8.size() != length) return 0;
  for (size_t i = 1; i < length; ++i) c = c << 6 | (p[i] & 0x3F);
  return c;
}

// The Unicode character of a code page 932 character code; 0 when it has none.
char32_t CodePoint(uint32_t code) {
  if (code == 0) return 0;
  std::string bytes;
  if (code > 0xFF) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  const auto utf8 = platform::Cp932ToUtf8(bytes);
  return utf8 ? SingleCodePoint(*utf8) : 0;
}

}  // namespace

CGlyphFont::CGlyphFont() = default;

CGlyphFont::~CGlyphFont() { Release(); }

void CGlyphFont::Create(const std::string& face) {
  Release();
  canvas_ = new (std::nothrow) CDIBDC;
  if (!canvas_) throw CExecException(platform::Sjis("フォント DIB の作成に失敗しました"));
  canvas_->Create(kCanvasSize, kCanvasSize);
  faceName_ = face;
  // An installed family of that name lends its own spelling; other names (substitutes such as
  // "ＭＳ ゴシック") stay as given and are resolved when the fonts are made.
  if (const auto utf8 = platform::Cp932ToUtf8(face)) {
    if (const auto installed = platform::FindInstalledFamily(*utf8)) {
      if (const auto sjis = platform::Utf8ToCp932(*installed)) faceName_ = *sjis;
    }
  }
}

std::unique_ptr<platform::GlyphRasterFont> CGlyphFont::MakeFont(int32_t width, int32_t height, int32_t weight) {
  const std::string face = platform::ToDisplayUtf8(faceName_.substr(0, kFaceNameBytes));
  auto font = platform::GlyphRasterFont::Open(face, width, height, weight);
  if (!font) ShowAppError(platform::Sjis("フォントの作成に失敗しました"), 0);
  return font;
}

namespace {
constexpr int32_t kBoldShrink = 2;  // pixels the bold face is narrower and lower
}  // namespace

int CGlyphFont::SetSize(int32_t cellWidth, int32_t cellHeight) {
  cellWidth_ = std::min(cellWidth, kCanvasSize);
  cellHeight_ = std::min(cellHeight, kCanvasSize);
  normalFont_.reset();
  boldFont_.reset();
  normalFont_ = MakeFont(cellWidth_ / 2, cellHeight_, 400);
  // The bold face is two pixels smaller. A height that leaves it none is refused as any height
  // below one is, without subtracting from a script's most negative value.
  const int32_t boldHeight = cellHeight_ > kBoldShrink ? cellHeight_ - kBoldShrink : 0;
  boldFont_ = MakeFont(cellWidth_ / 2 - kBoldShrink, boldHeight, 700);
  return 1;
}

uint32_t CGlyphFont::CharacterCode(const char* text) {
  if (!text) return 0;
  const auto first = static_cast<uint8_t>(text[0]);
  if (IsLeadByte(first)) return uint32_t{first} << 8 | static_cast<uint8_t>(text[1]);
  return first;
}

uint32_t CGlyphFont::GlyphPixel(uint32_t grey, uint32_t colour) {
  return ((grey * 255) >> 6) << 24 | (colour & 0xFFFFFF);
}

void CGlyphFont::RenderGlyph(uint32_t code, uint32_t colour, const platform::GlyphRasterFont* font) {
  canvas_->ClearRect(0, 0, kCanvasSize, kCanvasSize);
  if (!font) return;
  const char32_t codePoint = CodePoint(code);
  if (codePoint == 0 || !font->Render(codePoint, glyph_)) return;
  if (canvas_->Lock() != 0) return;
  uint8_t* bits = canvas_->GetBits();
  const int32_t left = glyph_.originX;
  const int32_t top = glyph_.ascent - glyph_.originY;
  // Only the part of the glyph that falls on the canvas is drawn.
  const int32_t firstRow = std::max(0, -top);
  const int32_t lastRow = std::min(glyph_.blackBoxY, kCanvasSize - top);
  const int32_t firstColumn = std::max(0, -left);
  const int32_t lastColumn = std::min(glyph_.blackBoxX, kCanvasSize - left);
  if (bits && firstColumn < lastColumn) {
    for (int32_t row = firstRow; row < lastRow; ++row) {
      const uint8_t* levels = glyph_.levels.data() + static_cast<size_t>(row) * static_cast<size_t>(glyph_.blackBoxX);
      uint8_t* target = bits + canvas_->GetOffset(left + firstColumn, top + row);
      for (int32_t column = firstColumn; column < lastColumn; ++column, target += 4) {
        const uint32_t pixel = GlyphPixel(levels[column], colour);
        std::memcpy(target, &pixel, 4);
      }
    }
  }
  canvas_->Unlock();
}

void CGlyphFont::DrawText(const char* text, int32_t x, int32_t y, uint32_t colour, uint32_t edgeColour, ILayer* target,
                          uint32_t flags) {
  if (!canvas_ || !target) return;
  const uint32_t code = CharacterCode(text);
  const platform::GlyphRasterFont* font = (flags & kBold) ? boldFont_.get() : normalFont_.get();
  const int32_t w = cellWidth_;
  const int32_t h = cellHeight_;
  if (flags & kOutline) {
    RenderGlyph(code, edgeColour, font);
    if (flags & kAlphaBlend) {
      target->AlphaBlend(x, y, w - 2, h - 2, canvas_, 0, 0);
    } else {
      target->Copy(x, y, w - 2, h - 2, canvas_, 0, 0, 1);
    }
    static constexpr int32_t kRing[8][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};
    for (const auto& step : kRing) target->Over(Beside(x, step[0]), Beside(y, step[1]), w - 2, h - 2, canvas_, 0, 0);
    RenderGlyph(code, colour, font);
    target->AlphaBlend(Beside(x, 1), Beside(y, 1), w - 1, h - 1, canvas_, 0, 0);
  } else if (flags & kShadow) {
    RenderGlyph(code, edgeColour, font);
    target->Over(Beside(x, 1), Beside(y, 1), w - 1, h - 1, canvas_, 0, 0);
    target->Over(x, y, w, h, canvas_, 0, 0);
    RenderGlyph(code, colour, font);
    target->AlphaBlend(x, y, w, h, canvas_, 0, 0);
  } else {
    RenderGlyph(code, colour, font);
    if (flags & kAlphaBlend) {
      target->AlphaBlend(x, y, w, h, canvas_, 0, 0);
    } else {
      target->Copy(x, y, w, h, canvas_, 0, 0, 1);
    }
  }
}

void CGlyphFont::Release() {
  normalFont_.reset();
  boldFont_.reset();
  delete canvas_;
  canvas_ = nullptr;
  faceName_.clear();
}
