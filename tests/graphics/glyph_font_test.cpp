// The glyph text renderer on the installed Japanese face (IPA Gothic). Font pixels are checked by
// shape (where coverage lies), the compositing around them exactly against the glyph's own
// coverage.
#include "graphics/glyph_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "platform/font_lookup.h"
#include "platform/glyph_rasterizer.h"
#include "platform/text_codec.h"
#include "support/app_fixture.h"

namespace {

// The font look-up's tables are freed at the end of the run, as the program does on shutdown.
class FontLookupRelease : public ::testing::Environment {
 public:
  void TearDown() override { platform::ReleaseFontLookup(); }
};
[[maybe_unused]] ::testing::Environment* const kFontLookupRelease =
    ::testing::AddGlobalTestEnvironment(new FontLookupRelease);

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

uint32_t PixelAt(ILayer& layer, int32_t x, int32_t y) {
  uint32_t pixel = 0;
  std::memcpy(&pixel, layer.GetPixelAddress(x, y), 4);
  return pixel;
}

void Fill(ILayer& layer, uint32_t pixel) { layer.FillRect(0, 0, layer.GetWidth(), layer.GetHeight(), pixel, 1); }

std::vector<uint32_t> Pixels(ILayer& layer) {
  std::vector<uint32_t> pixels;
  for (int32_t y = 0; y < layer.GetHeight(); ++y) {
    for (int32_t x = 0; x < layer.GetWidth(); ++x) pixels.push_back(PixelAt(layer, x, y));
  }
  return pixels;
}

// A renderer on the default face with square cells of the given size.
struct Renderer {
  explicit Renderer(int32_t cell, const std::string& face = platform::Sjis("ＭＳ ゴシック")) {
    font.Create(face);
    font.SetSize(cell, cell);
  }
  CGlyphFont font;
};

// The bounding box of the pixels of a layer area whose alpha reaches the threshold.
struct Box {
  int32_t left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
  bool Empty() const { return right < 0; }
  int32_t Width() const { return right - left + 1; }
  int32_t Height() const { return bottom - top + 1; }
};

Box CoveredBox(ILayer& layer, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t threshold) {
  Box box;
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = x0; x < x0 + w; ++x) {
      if ((PixelAt(layer, x, y) >> 24) < threshold) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// The canvas picture of one character: its cell copied to the top-left of a fresh layer.
std::vector<uint32_t> GlyphCell(CGlyphFont& font, const std::string& text, uint32_t colour, uint32_t flags,
                                int32_t cell) {
  CDIB layer;
  layer.Create(cell, cell);
  font.DrawText(text.c_str(), 0, 0, colour, 0, &layer, flags & CGlyphFont::kBold);
  return Pixels(layer);
}

TEST(GlyphFontCode, LeadBytesMakeTwoByteCodes) {
  struct Case {
    const char* text;
    uint32_t code;
  };
  const Case cases[] = {
      {"\x82\xA0", 0x82A0},                      // あ
      {"\x81\x40", 0x8140},                      // first lead byte
      {"\x9F\xFC", 0x9FFC},                      // last lead byte of the first range
      {"\xE0\x40", 0xE040},                      // first lead byte of the second range
      {"\xEF\x40", 0xEF40},                      // last lead byte of the second range
      {"\x80\x40", 0x80},                        // just below the first range
      {"\xA0\x40", 0xA0},                        // between the ranges
      {"\xB1\x40", 0xB1},                        // half-width katakana ｱ
      {"\xDF\x40", 0xDF},   {"\xF0\x40", 0xF0},  // above the second range
      {"A\x82", 0x41},      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CGlyphFont::CharacterCode(c.text), c.code) << c.text;
}

TEST(GlyphFontCode, DrawsTheCharacterOfTheCode) {
  struct Case {
    const char* text;
    bool visible;
  };
  const Case cases[] = {
      {"\x82\xA0", true},                 // あ
      {"\xB1", true},                     // ｱ
      {"\x88\xEA", true},                 // 一
      {"A", true},         {" ", false},  // blank
      {"\xA0", false},                    // no character
      {"\xF0\x40", false},                // a single byte without a character
      {"", false},
  };
  Renderer r(32);
  for (const Case& c : cases) {
    CDIB target;
    target.Create(32, 32);
    r.font.DrawText(c.text, 0, 0, 0xFFFFFF, 0, &target, 0);
    EXPECT_EQ(!CoveredBox(target, 0, 0, 32, 32, 1).Empty(), c.visible) << CGlyphFont::CharacterCode(c.text);
  }
}

TEST(GlyphFontPixel, AlphaFollowsTheGreyLevelAndColourIsKept) {
  struct Case {
    uint32_t grey;
    uint32_t colour;
    uint32_t pixel;
  };
  const Case cases[] = {
      {64, 0x123456, 0xFF123456}, {1, 0x123456, 0x03123456},    {32, 0xFFFFFF, 0x7FFFFFFF},
      {0, 0xABCDEF, 0x00ABCDEF},  {64, 0xAB123456, 0xFF123456}, {16, 0xFF000000, 0x3F000000},
  };
  for (const Case& c : cases) EXPECT_EQ(CGlyphFont::GlyphPixel(c.grey, c.colour), c.pixel) << c.grey;
}

TEST(GlyphFontDraw, BlankCellIsCopiedClearOrLeavesTheTargetWithAlphaBlend) {
  struct Case {
    uint32_t flags;
    uint32_t inside;  // what the cell area holds afterwards
  };
  constexpr uint32_t kBackground = 0xFF336699u;
  const Case cases[] = {{0, 0}, {CGlyphFont::kAlphaBlend, kBackground}, {CGlyphFont::kBold, 0}};
  Renderer r(24);
  for (const Case& c : cases) {
    CDIB target;
    target.Create(64, 64);
    Fill(target, kBackground);
    r.font.DrawText(" ", 10, 12, 0xFFFFFF, 0xFF0000, &target, c.flags);
    for (int32_t y = 0; y < 64; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        const bool inCell = x >= 10 && x < 34 && y >= 12 && y < 36;
        ASSERT_EQ(PixelAt(target, x, y), inCell ? c.inside : kBackground) << c.flags << " " << x << "," << y;
      }
    }
  }
}

TEST(GlyphFontDraw, GlyphLiesInItsCellInTheTextColour) {
  struct Case {
    const char* utf8;
    // Bounds of the covered box as fractions of the cell, and whether its centre is covered.
    double minWidth, maxWidth, minHeight, maxHeight;
    bool centreCovered;
  };
  const Case cases[] = {
      {"一", 0.7, 1.0, 0.0, 0.2, true},
      {"□", 0.6, 1.0, 0.6, 1.0, false},
      {"■", 0.6, 1.0, 0.6, 1.0, true},
      {"｜", 0.0, 0.2, 0.7, 1.0, true},
  };
  constexpr int32_t kCell = 48, kX = 30, kY = 20;
  constexpr uint32_t kColour = 0x20C040;
  Renderer r(kCell);
  for (const Case& c : cases) {
    CDIB target;
    target.Create(128, 128);
    Fill(target, 0x00808080u);  // colour bits that the glyph must not keep
    r.font.DrawText(platform::Sjis(c.utf8).c_str(), kX, kY, 0xAB000000u | kColour, 0, &target, 0);
    const Box all = CoveredBox(target, 0, 0, 128, 128, 1);
    const Box solid = CoveredBox(target, 0, 0, 128, 128, 128);
    ASSERT_FALSE(solid.Empty()) << c.utf8;
    EXPECT_GE(all.left, kX) << c.utf8;
    EXPECT_GE(all.top, kY) << c.utf8;
    EXPECT_LT(all.right, kX + kCell) << c.utf8;
    EXPECT_LT(all.bottom, kY + kCell) << c.utf8;
    EXPECT_GE(solid.Width(), c.minWidth * kCell) << c.utf8;
    EXPECT_LE(solid.Width(), c.maxWidth * kCell) << c.utf8;
    EXPECT_GE(solid.Height(), c.minHeight * kCell) << c.utf8;
    EXPECT_LE(solid.Height(), c.maxHeight * kCell) << c.utf8;
    const uint32_t centre = PixelAt(target, (solid.left + solid.right) / 2, (solid.top + solid.bottom) / 2);
    EXPECT_EQ((centre >> 24) >= 128, c.centreCovered) << c.utf8;
    for (int32_t y = kY; y < kY + kCell; ++y) {
      for (int32_t x = kX; x < kX + kCell; ++x) {
        const uint32_t pixel = PixelAt(target, x, y);
        if (pixel >> 24) {
          ASSERT_EQ(pixel & 0xFFFFFF, kColour) << c.utf8 << " " << x << "," << y;
        }
      }
    }
  }
}

TEST(GlyphFontDraw, FullWidthGlyphFillsMostOfACellThatIsNotSquare) {
  // A 40 × 24 cell: the em is 40 wide and 24 high.
  CGlyphFont font;
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  font.SetSize(40, 24);
  CDIB target;
  target.Create(64, 64);
  font.DrawText(platform::Sjis("■").c_str(), 0, 0, 0xFFFFFF, 0, &target, 0);
  const Box solid = CoveredBox(target, 0, 0, 64, 64, 128);
  EXPECT_GE(solid.Width(), 30);
  EXPECT_LT(solid.right, 40);
  EXPECT_GE(solid.Height(), 16);
  EXPECT_LT(solid.bottom, 24);
}

// Outline and shadow, checked against the glyph's own coverage G (from a plain copy): the text
// colour where G reaches full coverage at the text's offset, the edge colour where it does not
// but does at one of the offsets of the edge, the background elsewhere.
struct EdgeBlit {
  int32_t dx, dy;
  int32_t less;  // the blit's size less than the cell
};
struct EffectCase {
  uint32_t flags;
  int32_t textOffset;  // the text's offset from the cell's corner; its blit is as much smaller
  std::vector<EdgeBlit> edges;
};

TEST(GlyphFontDraw, OutlineAndShadowSurroundTheTextInTheEdgeColour) {
  // The outline: the cell less two at the corner, then around it; the shadow: one pixel down and
  // right, then at the corner.
  const std::vector<EdgeBlit> ring = {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}, {2, 1, 2}, {2, 2, 2},
                                      {1, 2, 2}, {0, 2, 2}, {0, 1, 2}, {1, 1, 2}};
  const std::vector<EdgeBlit> shadow = {{1, 1, 1}, {0, 0, 0}};
  const EffectCase cases[] = {
      {CGlyphFont::kOutline | CGlyphFont::kAlphaBlend, 1, ring},
      {CGlyphFont::kShadow, 0, shadow},
      {CGlyphFont::kShadow | CGlyphFont::kAlphaBlend, 0, shadow},
      {CGlyphFont::kOutline | CGlyphFont::kShadow | CGlyphFont::kAlphaBlend, 1, ring},  // no shadow then
  };
  constexpr int32_t kCell = 32, kX = 8, kY = 6;
  constexpr uint32_t kText = 0xFFFFFF, kEdge = 0xFF0000;
  Renderer r(kCell);
  for (const char* utf8 : {"一", "あ", "□"}) {
    const std::string text = platform::Sjis(utf8);
    const std::vector<uint32_t> glyph = GlyphCell(r.font, text, kText, 0, kCell);
    // Full coverage of the glyph at a target point for a blit at offset (dx, dy) of size cell - less.
    auto full = [&](int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t less) {
      const int32_t gx = x - kX - dx, gy = y - kY - dy;
      if (gx < 0 || gy < 0 || gx >= kCell - less || gy >= kCell - less) return false;
      return (glyph[static_cast<size_t>(gy) * kCell + gx] >> 24) == 255;
    };
    auto none = [&](int32_t x, int32_t y, int32_t dx, int32_t dy, int32_t less) {
      const int32_t gx = x - kX - dx, gy = y - kY - dy;
      if (gx < 0 || gy < 0 || gx >= kCell - less || gy >= kCell - less) return true;
      return (glyph[static_cast<size_t>(gy) * kCell + gx] >> 24) == 0;
    };
    for (const EffectCase& c : cases) {
      CDIB target;
      target.Create(64, 64);
      Fill(target, kOpaqueBlack);
      r.font.DrawText(text.c_str(), kX, kY, kText, kEdge, &target, c.flags);
      const int32_t textLess = c.textOffset;
      int edgePixels = 0, textPixels = 0;
      for (int32_t y = 0; y < 64; ++y) {
        for (int32_t x = 0; x < 64; ++x) {
          const uint32_t pixel = PixelAt(target, x, y);
          const bool anyEdge = std::any_of(c.edges.begin(), c.edges.end(),
                                           [&](const EdgeBlit& e) { return !none(x, y, e.dx, e.dy, e.less); });
          const bool fullEdge = std::any_of(c.edges.begin(), c.edges.end(),
                                            [&](const EdgeBlit& e) { return full(x, y, e.dx, e.dy, e.less); });
          if (full(x, y, c.textOffset, c.textOffset, textLess)) {
            ASSERT_EQ(pixel, 0xFF000000u | kText) << utf8 << " flags " << c.flags << " at " << x << "," << y;
            ++textPixels;
          } else if (none(x, y, c.textOffset, c.textOffset, textLess) && fullEdge) {
            ASSERT_EQ(pixel, 0xFF000000u | kEdge) << utf8 << " flags " << c.flags << " at " << x << "," << y;
            ++edgePixels;
          } else if (none(x, y, c.textOffset, c.textOffset, textLess) && !anyEdge) {
            ASSERT_EQ(pixel, kOpaqueBlack) << utf8 << " flags " << c.flags << " at " << x << "," << y;
          }
        }
      }
      EXPECT_GT(textPixels, 0) << utf8 << " flags " << c.flags;
      EXPECT_GT(edgePixels, 0) << utf8 << " flags " << c.flags;
    }
  }
}

TEST(GlyphFontDraw, OutlineCopyReplacesTheCellWithoutAlphaBlend) {
  struct Case {
    uint32_t flags;
    uint32_t corner;  // the cell's top-left pixel afterwards (no glyph reaches it)
  };
  constexpr uint32_t kBackground = 0xFF404040u;
  const Case cases[] = {{CGlyphFont::kOutline, 0}, {CGlyphFont::kOutline | CGlyphFont::kAlphaBlend, kBackground}};
  Renderer r(32);
  for (const Case& c : cases) {
    CDIB target;
    target.Create(64, 64);
    Fill(target, kBackground);
    r.font.DrawText(platform::Sjis("一").c_str(), 5, 5, 0xFFFFFF, 0xFF0000, &target, c.flags);
    EXPECT_EQ(PixelAt(target, 5, 5), c.corner) << c.flags;
    EXPECT_EQ(PixelAt(target, 4, 4), kBackground) << c.flags;
  }
}

TEST(GlyphFontDraw, BoldCoversMoreThanNormal) {
  Renderer r(48);
  for (const char* utf8 : {"一", "田", "書", "あ", "A"}) {
    const std::string text = platform::Sjis(utf8);
    auto coverage = [&](uint32_t flags) {
      uint64_t sum = 0;
      for (uint32_t pixel : GlyphCell(r.font, text, 0xFFFFFF, flags, 48)) sum += pixel >> 24;
      return sum;
    };
    EXPECT_GT(coverage(CGlyphFont::kBold), coverage(0) * 11 / 10) << utf8;
  }
}

TEST(GlyphFontFace, FaceNamesResolveToTheJapaneseFace) {
  struct Case {
    const char* utf8;
    const char* kept;  // the face name after Create
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", "ＭＳ ゴシック"},
      {"MS Shell Dlg", "MS Shell Dlg"},
      {"ipagothic", "IPAGothic"},
      {"No Such Face Anywhere", "No Such Face Anywhere"},
  };
  for (const Case& c : cases) {
    CGlyphFont font;
    font.Create(platform::Sjis(c.utf8));
    font.SetSize(24, 24);
    EXPECT_EQ(font.GetFaceName(), platform::Sjis(c.kept)) << c.utf8;
    for (bool bold : {false, true}) {
      ASSERT_NE(font.GetFont(bold), nullptr) << c.utf8;
      EXPECT_EQ(font.GetFont(bold)->FamilyName(), "IPAGothic") << c.utf8;
    }
  }
}

// The configuration read ahead on its own thread serves the lookups as one read by the lookup
// itself, also when the lookup comes while it is still being read, and a release waits for it.
TEST(GlyphFontFace, ALookupReadAheadFindsTheSameFileAndSurvivesARelease) {
  platform::ReleaseFontLookup();
  const std::optional<std::string> direct = platform::FindFontFile("IPAGothic");
  ASSERT_TRUE(direct.has_value());
  platform::ReleaseFontLookup();
  platform::PrepareFontLookup();
  platform::PrepareFontLookup();  // while it reads: nothing more
  EXPECT_EQ(platform::FindFontFile("IPAGothic"), direct);
  platform::PrepareFontLookup();
  platform::ReleaseFontLookup();  // before any lookup
  EXPECT_EQ(platform::FindFontFile("IPAGothic"), direct);
}

// Text sets its size often: a face name is matched once, and each size and weight still gets a
// font of its own whose glyphs are those of a fresh font.
TEST(GlyphFontFace, AFaceNameIsMatchedOnceAndEachSizeKeepsItsOwnGlyphs) {
  const std::string face = "Face Matched Once For This Test";
  const uint64_t before = platform::FontFileLookups();
  auto large = platform::GlyphRasterFont::Open(face, 12, 24, 400);
  auto small = platform::GlyphRasterFont::Open(face, 8, 16, 400);
  auto bold = platform::GlyphRasterFont::Open(face, 12, 24, 700);
  auto largeAgain = platform::GlyphRasterFont::Open(face, 12, 24, 400);
  ASSERT_NE(large, nullptr);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(bold, nullptr);
  ASSERT_NE(largeAgain, nullptr);
  EXPECT_EQ(platform::FontFileLookups() - before, 1u) << "one match for four fonts of one face";

  EXPECT_EQ(large->Height(), 24);
  EXPECT_EQ(small->Height(), 16);
  EXPECT_EQ(bold->Weight(), 700);
  platform::GlyphImage big, little, heavy, same;
  ASSERT_TRUE(large->Render(U'M', big));
  ASSERT_TRUE(small->Render(U'M', little));
  ASSERT_TRUE(bold->Render(U'M', heavy));
  ASSERT_TRUE(largeAgain->Render(U'M', same));
  EXPECT_GT(big.blackBoxY, little.blackBoxY) << "the smaller size draws a smaller glyph";
  auto coverage = [](const platform::GlyphImage& image) {
    int64_t sum = 0;
    for (uint8_t level : image.levels) sum += level;
    return sum;
  };
  EXPECT_GT(coverage(heavy), coverage(big)) << "the bold weight draws a heavier glyph";
  EXPECT_EQ(same.blackBoxX, big.blackBoxX);
  EXPECT_EQ(same.blackBoxY, big.blackBoxY);
  EXPECT_EQ(same.levels, big.levels) << "the same size and weight draw the same glyph";
}

TEST(GlyphFontSize, FontsFollowTheCellSize) {
  struct Case {
    int32_t cellWidth, cellHeight;
    int32_t width, height, boldWidth, boldHeight;
  };
  const Case cases[] = {
      {48, 48, 24, 48, 22, 46},
      {28, 28, 14, 28, 12, 26},
      {33, 20, 16, 20, 14, 18},
      {200, 300, 64, 128, 62, 126},  // limited to the canvas
  };
  CGlyphFont font;
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  for (const Case& c : cases) {
    EXPECT_EQ(font.SetSize(c.cellWidth, c.cellHeight), 1);
    EXPECT_EQ(font.GetCellWidth(), std::min(c.cellWidth, 128));
    EXPECT_EQ(font.GetCellHeight(), std::min(c.cellHeight, 128));
    const platform::GlyphRasterFont* normal = font.GetFont(false);
    const platform::GlyphRasterFont* bold = font.GetFont(true);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(normal->Width(), c.width);
    EXPECT_EQ(normal->Height(), c.height);
    EXPECT_EQ(normal->Weight(), 400);
    EXPECT_EQ(bold->Width(), c.boldWidth);
    EXPECT_EQ(bold->Height(), c.boldHeight);
    EXPECT_EQ(bold->Weight(), 700);
  }
}

TEST(GlyphFontSize, LargestCellKeepsTheGlyphOnTheCanvas) {
  // A cell at the canvas size and beyond, drawn near the target's edges: nothing is written
  // outside the canvas or the target (the sanitizer build watches the memory).
  Renderer r(400);
  CDIB target;
  target.Create(200, 200);
  for (const char* utf8 : {"■", "g", "j", "Ｗ"}) {
    for (uint32_t flags : {0u, 2u, 8u, 1u | 6u}) {
      r.font.DrawText(platform::Sjis(utf8).c_str(), 150, 150, 0xFFFFFF, 0xFF, &target, flags);
      r.font.DrawText(platform::Sjis(utf8).c_str(), -20, -20, 0xFFFFFF, 0xFF, &target, flags);
    }
  }
  EXPECT_FALSE(CoveredBox(target, 0, 0, 200, 200, 128).Empty());
}

class GlyphFontErrors : public AppFixture {};

TEST_F(GlyphFontErrors, FontThatCannotBeMadeIsReportedAndDrawsNothing) {
  // A 2 × 2 cell leaves the bold font no height.
  CGlyphFont font;
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  EXPECT_EQ(font.SetSize(2, 2), 1);
  EXPECT_EQ(messages_, std::vector<std::string>{"フォントの作成に失敗しました"});
  EXPECT_NE(font.GetFont(false), nullptr);
  EXPECT_EQ(font.GetFont(true), nullptr);
  CDIB target;
  target.Create(4, 4);
  Fill(target, kOpaqueBlack);
  font.DrawText(platform::Sjis("■").c_str(), 1, 1, 0xFFFFFF, 0, &target, CGlyphFont::kBold);
  EXPECT_EQ(PixelAt(target, 1, 1), 0u);  // the clear canvas, copied
  EXPECT_EQ(PixelAt(target, 0, 0), kOpaqueBlack);
}

TEST_F(GlyphFontErrors, MostNegativeCellMakesNoFontAndDoesNotOverflow) {
  // A script's size is any 32-bit value; the bold font's smaller height must not wrap to a huge
  // one (the sanitizer build stops at the overflow).
  CGlyphFont font;
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  EXPECT_EQ(font.SetSize(INT32_MIN, INT32_MIN), 1);
  EXPECT_EQ(font.GetFont(false), nullptr);
  EXPECT_EQ(font.GetFont(true), nullptr);
  EXPECT_EQ(messages_.size(), 2u);
}

TEST(GlyphFontLifecycle, ReleaseEmptiesAndCreateStartsAgain) {
  CGlyphFont font;
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  font.SetSize(24, 24);
  font.Release();
  EXPECT_TRUE(font.GetFaceName().empty());
  EXPECT_EQ(font.GetFont(false), nullptr);
  EXPECT_EQ(font.GetFont(true), nullptr);
  CDIB target;
  target.Create(24, 24);
  Fill(target, kOpaqueBlack);
  font.DrawText(platform::Sjis("■").c_str(), 0, 0, 0xFFFFFF, 0, &target, 0);
  EXPECT_EQ(PixelAt(target, 12, 12), kOpaqueBlack);  // nothing to draw with
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  font.SetSize(24, 24);
  font.DrawText(platform::Sjis("■").c_str(), 0, 0, 0xFFFFFF, 0, &target, 0);
  EXPECT_EQ(PixelAt(target, 12, 12), 0xFFFFFFFFu);
}

TEST(GlyphFontCache, KeptGlyphsDrawTheSameAsFreshOnes) {
  const std::string text = platform::Sjis("あいう一二三ＡＢＣabcｱｲｳ漢字□■");
  auto drawAll = [&](bool caching) {
    platform::SetGlyphCaching(caching);
    Renderer r(28);
    CDIB target;
    target.Create(28 * 8, 28 * 8);
    Fill(target, 0xFF203040u);
    int32_t slot = 0;
    for (int pass = 0; pass < 2; ++pass) {  // the second pass meets every glyph again
      for (size_t i = 0; i < text.size(); ++slot) {
        const uint32_t flags = static_cast<uint32_t>(slot % 4) * 2 + (pass & 1);
        r.font.DrawText(text.c_str() + i, (slot % 8) * 28, (slot / 8 % 8) * 28, 0xFFEEDD, 0x102030, &target, flags);
        i += CGlyphFont::CharacterCode(text.c_str() + i) > 0xFF ? 2 : 1;
      }
    }
    return Pixels(target);
  };
  const auto fresh = drawAll(false);
  const auto kept = drawAll(true);
  const auto keptAgain = drawAll(true);
  platform::SetGlyphCaching(true);
  EXPECT_TRUE(fresh == kept);
  EXPECT_TRUE(fresh == keptAgain);
}

}  // namespace
