/*
 * The tests build small AKB pictures in memory, decode each into a bitmap layer through CAkb and
 * compare the pixels with values worked out independently. Three areas nest in each check: the
 * stored rectangle lies in the canvas, and the canvas lies in the layer at the position given to
 * Decode. Layers are prefilled with known colours, so a stray write, a missing write and a margin
 * fill can be told apart. The LZSS cases compare stream bytes, not colours, by running the decoded
 * pixels through the delta filter again. The later tests cover headers, positions and base names
 * that must be refused, where a refused Decode has to leave the layer as it was.
 */
#include "graphics/akb.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "akb_files.h"
#include "support/test_support.h"

namespace {

using namespace akbtest;

constexpr uint32_t kOutside = 0xA5C3E187;  // the layer around the canvas: never written
// With this flag the canvas around the stored rectangle takes the header's margin colour; without
// it those pixels keep what the layer held.
constexpr uint32_t kFillMargins = 0x80000000u;
// With this flag the stream holds three bytes a pixel, B, G and R, and the low byte of the same
// flags word supplies one alpha for the whole rectangle.
constexpr uint32_t kColourOnly = 0x40000000u;

// Every pixel of the layer outside `area` still holds `fill`.
::testing::AssertionResult UntouchedOutside(ILayer& layer, Area area, uint32_t fill) {
  for (int32_t y = 0; y < layer.GetHeight(); ++y) {
    for (int32_t x = 0; x < layer.GetWidth(); ++x) {
      // The area is in layer coordinates and its right and bottom sides are exclusive. An empty
      // Area{} therefore has no inside, and the refusal tests pass one to check the whole layer.
      const bool inside = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
      if (!inside && PixelAt(layer, x, y) != fill) {
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") changed";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The pixels are collected top row first, the order of Pixels::values, so a region can be compared
// directly with the picture that was stored.
Pixels Region(ILayer& layer, Area area) {
  Pixels p{area.Width(), area.Height(), {}};
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) p.values.push_back(PixelAt(layer, x, y));
  }
  return p;
}

void FillArea(ILayer& layer, Area area, uint32_t value) {
  for (int32_t y = area.top; y < area.bottom; ++y) {
    for (int32_t x = area.left; x < area.right; ++x) SetPixel(layer, x, y, value);
  }
}

// Turns a rectangle relative to the canvas into layer coordinates by adding the position at which
// the canvas was decoded.
Area Moved(Area area, int32_t x, int32_t y) { return {area.left + x, area.top + y, area.right + x, area.bottom + y}; }

// Deltas wrap modulo 256: the bottom row's second pixel is 15 + 5, 25 + 251, 35 + 241 and 45 +
// 231, which all come to 20, hence 0x14141414. The other expected values are the bytes B, G, R, A
// read as a little-endian word, so 10, 20, 30, 40 gives 0x281E140A.
TEST(AkbDecode, HandWrittenRowsGoBottomUpAndTheirDeltasAreUndone) {
  // A 2 x 2 picture, top row (10,20,30,40) (15,25,35,45), bottom row (11,22,33,44) (20,20,20,20)
  // as bytes B, G, R, A. The stream holds the bottom row first, as differences from the row
  // above, then the top row, the second pixel as a difference from the first.
  const Bytes rows = {1, 2, 3, 4, 5, 251, 241, 231, 10, 20, 30, 40, 5, 5, 5, 5};
  struct Case {
    int32_t layerWidth, layerHeight;
    uint32_t canvasWidth, canvasHeight;
    int32_t x, y;
    Area rect;
  };
  // The same 16 stream bytes are used with a rectangle that is the whole layer, one in the middle
  // of its canvas, and one touching the canvas's top and right edges. The result may depend only
  // on where the rectangle ends up.
  const Case cases[] = {
      {2, 2, 2, 2, 0, 0, {0, 0, 2, 2}},
      {6, 5, 4, 3, 1, 2, {1, 1, 3, 3}},
      {7, 7, 5, 5, 2, 0, {3, 0, 5, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "canvas at (" << c.x << ", " << c.y << "), rect left " << c.rect.left);
    Header header;
    header.width = c.canvasWidth;
    header.height = c.canvasHeight;
    header.rect = c.rect;
    const Bytes file = MakeFile(header, Literals(rows));
    auto layer = FilledLayer(c.layerWidth, c.layerHeight, kOutside);
    // No case has a side of -9, so a side that Decode failed to write would show.
    platform::Rect out{-9, -9, -9, -9};
    ASSERT_TRUE(CAkb(file.data(), file.size()).Decode(layer.get(), c.x, c.y, &out, 0));

    const int32_t dx = c.x + c.rect.left, dy = c.y + c.rect.top;
    EXPECT_EQ(PixelAt(*layer, dx, dy), 0x281E140Au);
    EXPECT_EQ(PixelAt(*layer, dx + 1, dy), 0x2D23190Fu);
    EXPECT_EQ(PixelAt(*layer, dx, dy + 1), 0x2C21160Bu);
    EXPECT_EQ(PixelAt(*layer, dx + 1, dy + 1), 0x14141414u);
    EXPECT_TRUE(UntouchedOutside(*layer, Moved(c.rect, c.x, c.y), kOutside));
    // The stored rectangle as in the header, not moved by the position.
    EXPECT_EQ(out.left, c.rect.left);
    EXPECT_EQ(out.top, c.rect.top);
    EXPECT_EQ(out.right, c.rect.right);
    EXPECT_EQ(out.bottom, c.rect.bottom);
  }
}

TEST(AkbDecode, StoredPixelsComeBackInBothPixelSizes) {
  struct Case {
    int32_t width, height;
    bool colourOnly;
    uint8_t alpha;
  };
  // 150 x 100 pixels are more than the decoder's window holds at once.
  const Case cases[] = {{1, 1, false, 0},     {1, 7, false, 0},    {7, 1, false, 0},   {13, 9, false, 0},
                        {150, 100, false, 0}, {13, 9, true, 0xFF}, {5, 4, true, 0x40}, {150, 100, true, 0x00}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << (c.colourOnly ? " colour only" : ""));
    const Pixels stored = Varied(c.width, c.height, static_cast<uint32_t>(c.width * 31 + c.height));
    const Area rect{2, 1, 2 + c.width, 1 + c.height};
    // The alpha shares the flags word with the flag bit: 0x40000000 | 0x40 means colour only with
    // alpha 0x40. For four-byte pixels the word is 0, since each pixel carries its own alpha.
    const uint32_t flags = c.colourOnly ? kColourOnly | c.alpha : 0;
    const Bytes file =
        FullPicture(static_cast<uint32_t>(c.width + 3), static_cast<uint32_t>(c.height + 2), rect, stored, flags);
    auto layer = FilledLayer(c.width + 5, c.height + 4, kOutside);
    // Whatever the layer held in the rectangle must not show through, alpha included.
    const Pixels before = Varied(c.width, c.height, 99);
    // The rectangle starts at layer pixel (3, 2): the decode position (1, 1) plus the rectangle's
    // own corner (2, 1).
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) SetPixel(*layer, 3 + x, 2 + y, before.At(x, y));
    }
    ASSERT_TRUE(CAkb(file.data(), file.size()).Decode(layer.get(), 1, 1, nullptr, 0));

    Pixels expected = stored;
    if (c.colourOnly) {
      // The alpha of the generated pixels never reached the file, as FilteredRows wrote three
      // channels, so the expected alpha is the one from the flags.
      for (uint32_t& pixel : expected.values) pixel = (pixel & 0x00FFFFFF) | uint32_t{c.alpha} << 24;
    }
    EXPECT_EQ(Region(*layer, Moved(rect, 1, 1)).values, expected.values);
    EXPECT_TRUE(UntouchedOutside(*layer, Moved(rect, 1, 1), kOutside));
  }
}

// The bytes the stream placed in a one-row rectangle, recovered by filtering the result again.
Bytes PlacedBytes(ILayer& layer, Area area, int bytesPerPixel) {
  // Filtering is the exact inverse of undoing the deltas, so this gives the rectangle's raw bytes
  // in stream order. Bytes the stream did not supply come back as their prefill too, because the
  // deltas are undone over the whole rectangle and not just over the part that was filled. It
  // works for several rows as well, since FilteredRows also runs bottom-up.
  return FilteredRows(Region(layer, area), bytesPerPixel);
}

Bytes WithUntouchedTail(Bytes bytes, size_t size, uint8_t untouched) {
  bytes.resize(size, untouched);
  return bytes;
}

// The ring has 4096 bytes, starts as zeros and is first written at 0xFEE (4078). The 18 literals
// therefore occupy 0xFEE to 0xFFF exactly, and the next byte written goes to position 0.
TEST(AkbDecode, LzssItemsFollowTheRing) {
  Bytes l;  // 18 distinct literals
  for (uint8_t k = 0; k < 18; ++k) l.push_back(static_cast<uint8_t>(0x10 + k));
  const auto literals = [&](size_t from, size_t to) { return Bytes(l.begin() + from, l.begin() + to); };
  const auto join = [](std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  // Flag bits are used from the lowest up, a 1 for a literal and a 0 for a reference. The last
  // flag byte 0x03 covers the two remaining literals and leaves a 0 next, so two bytes appended to
  // this stream are read as a reference.
  const Bytes eighteenLiterals = join({{0xFF}, literals(0, 8), {0xFF}, literals(8, 16), {0x03}, literals(16, 18)});
  struct Case {
    const char* what;
    Bytes stream;
    Bytes placed;  // the stream's output; the rest of the rectangle keeps its bytes
    // Sixteen pixels are 64 bytes, more than the longest output here (36), so there is a tail to
    // check. The case about dropped output sets 2 pixels, 8 bytes, instead.
    int32_t width = 16;
  };
  // A reference b1, b2 has its position in b1 plus the high four bits of b2, and its length minus
  // 3 in the low four. 0xEE, 0xF3 means position 0xFEE and length 6, so one literal 0x42 becomes
  // seven. In the wrap case 0xF0, 0xFF starts at 0xFF0, the third literal; after 16 bytes it
  // reaches positions 0 and 1, which this same copy has just filled with the third and fourth
  // literals.
  const Case cases[] = {
      {"b2 = 0xFF copies 18 bytes from 0xF00 + b1, here the first byte written", join({eighteenLiterals, {0xEE, 0xFF}}),
       join({l, l})},
      {"length bits 0 copy 3 bytes", join({{0x2F}, literals(0, 4), {0xEE, 0xF0, 0x99}}),
       join({literals(0, 4), literals(0, 3), {0x99}})},
      {"a reference before anything was written reads zeros", Bytes{0x02, 0x00, 0x0F, 0x55},
       join({Bytes(18, 0), {0x55}})},
      {"position 0xF00 + 0 has not been written either", Bytes{0x02, 0x00, 0xFF, 0x55}, join({Bytes(18, 0), {0x55}})},
      {"a copy reads what it writes as the ring wraps", join({eighteenLiterals, {0xF0, 0xFF}}),
       join({l, literals(2, 18), literals(2, 4)})},
      {"distance one repeats a byte", Bytes{0x01, 0x42, 0xEE, 0xF3}, Bytes(7, 0x42)},
      {"a reference cut off by the end of the data ends decoding", Bytes{0x01, 0x42, 0xEE}, Bytes{0x42}},
      {"a flag byte at the end of the data ends decoding", join({{0xFF}, literals(0, 8), {0xFF}}), literals(0, 8)},
      {"output past the rectangle is dropped", join({eighteenLiterals, {0xEE, 0xFF}}), literals(0, 8), 2},
  };
  constexpr uint8_t kBefore = 0x77;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Header header;
    header.width = static_cast<uint32_t>(c.width + 2);
    header.height = 3;
    header.rect = {1, 1, 1 + c.width, 2};
    const Bytes file = MakeFile(header, c.stream);
    auto layer = FilledLayer(c.width + 2, 3, kOutside);
    // All four bytes of the prefill are equal, so an unwritten byte reads 0x77 whatever its
    // channel.
    FillArea(*layer, header.rect, 0x77777777);
    ASSERT_TRUE(CAkb(file.data(), file.size()).Decode(layer.get(), 0, 0, nullptr, 0));
    EXPECT_EQ(PlacedBytes(*layer, header.rect, 4),
              WithUntouchedTail(c.placed, static_cast<size_t>(c.width) * 4, kBefore));
    EXPECT_TRUE(UntouchedOutside(*layer, header.rect, kOutside));
  }
}

// A stream of random literals and references, and the bytes a 4096-byte ring gives for it.
struct RingStream {
  Bytes stream;
  Bytes output;
};

// Encodes and decodes at once: each item goes into the stream, and its bytes go through a model
// ring into the output. The ring's zeros and the start at 4078 must match the decoder's. The seed
// is fixed per case, and the output can run up to 17 bytes past outputSize because the last
// reference is not shortened.
RingStream RandomStream(size_t outputSize, uint32_t seed) {
  std::mt19937 random(seed);
  uint8_t ring[4096] = {};
  uint32_t r = 4078;
  RingStream s;
  size_t flagAt = 0;
  // Starting at 8 makes the first pass write a flag byte before any item.
  int items = 8;
  const auto put = [&](uint8_t byte) {
    s.output.push_back(byte);
    ring[r] = byte;
    r = (r + 1) & 0xFFF;
  };
  while (s.output.size() < outputSize) {
    if (items == 8) {
      flagAt = s.stream.size();
      // The flag byte is reserved as 0 and its literal bits are set later through flagAt. An index
      // is kept because the vector may move its storage as it grows.
      s.stream.push_back(0);
      items = 0;
    }
    const uint32_t written = static_cast<uint32_t>(s.output.size());
    // The first item has to be a literal, since a reference needs at least one byte written before
    // it; reach would be 0 and the modulo would divide by zero.
    if (written == 0 || random() % 3 == 0) {
      s.stream[flagAt] = static_cast<uint8_t>(s.stream[flagAt] | 1 << items);
      const uint8_t byte = static_cast<uint8_t>(random());
      s.stream.push_back(byte);
      put(byte);
    } else {
      // Mostly near, so that copies overlap what they write; sometimes anywhere in the ring.
      const uint32_t reach = std::min<uint32_t>(written, 4096);
      const uint32_t distance = 1 + random() % (random() % 2 ? std::min<uint32_t>(reach, 20) : reach);
      const uint32_t length = 3 + random() % 16;
      const uint32_t position = (r - distance) & 0xFFF;
      s.stream.push_back(static_cast<uint8_t>(position));
      // Moves bits 8 to 11 of the position into the high half of the byte: 0xFEE >> 4 is 0xFE,
      // masked to 0xF0. With length 6 the low half is 3, giving 0xF3.
      s.stream.push_back(static_cast<uint8_t>(((position >> 4) & 0xF0) | (length - 3)));
      // The copy goes byte by byte, each read seeing the writes before it; with a distance shorter
      // than the length the copied run repeats.
      for (uint32_t k = 0; k < length; ++k) put(ring[(position + k) & 0xFFF]);
    }
    ++items;
  }
  return s;
}

TEST(AkbDecode, RandomStreamsGiveWhatTheRingGives) {
  struct Case {
    int32_t width, height;
    int bytesPerPixel;
    uint32_t seed;
  };
  // The sizes run from 24 bytes, far less than the ring, to 96000, which wraps it more than twenty
  // times. The odd width with three bytes a pixel gives rows whose length is not a multiple of
  // four.
  const Case cases[] = {{3, 2, 4, 1}, {40, 30, 4, 2}, {200, 120, 4, 3}, {201, 119, 3, 4}, {7, 5, 3, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.bytesPerPixel << " bytes a pixel");
    const size_t size = static_cast<size_t>(c.width * c.height * c.bytesPerPixel);
    const RingStream s = RandomStream(size, c.seed);
    Header header;
    header.width = static_cast<uint32_t>(c.width);
    header.height = static_cast<uint32_t>(c.height);
    header.flags = c.bytesPerPixel == 3 ? kColourOnly | 0xFF : 0;
    header.rect = {0, 0, c.width, c.height};
    const Bytes file = MakeFile(header, s.stream);
    auto layer = FilledLayer(c.width, c.height, 0);
    ASSERT_TRUE(CAkb(file.data(), file.size()).Decode(layer.get(), 0, 0, nullptr, 0));
    const Bytes placed = PlacedBytes(*layer, header.rect, c.bytesPerPixel);
    // The rows were placed bottom-up: row y of the picture came at stream offset (h - 1 - y) * row.
    EXPECT_TRUE(placed == Bytes(s.output.begin(), s.output.begin() + static_cast<ptrdiff_t>(size)));
  }
}

// The file is cut at every length from nothing to whole. The stream was made for the 12 x 9 canvas
// but the rectangle holds only 10 x 8 pixels, so the longest cuts also carry more output than
// fits.
TEST(AkbDecode, CutFilesNeverReachPastTheirBytes) {
  const RingStream s = RandomStream(12 * 9 * 4, 6);
  Header header;
  header.width = 12;
  header.height = 9;
  header.rect = {2, 1, 12, 9};
  const size_t rectBytes = 10 * 8 * 4;
  const Bytes whole = MakeFile(header, s.stream);
  for (size_t size = 0; size <= whole.size(); ++size) {
    SCOPED_TRACE(testing::Message() << size << " bytes");
    const Bytes cut(whole.begin(), whole.begin() + static_cast<ptrdiff_t>(size));  // exactly as long
    auto layer = FilledLayer(14, 10, kOutside);
    FillArea(*layer, {3, 2, 13, 10}, 0x77777777);
    const bool decoded = CAkb(cut.data(), cut.size()).Decode(layer.get(), 1, 1, nullptr, 0);
    // The header of a full picture is 32 bytes: magic, two 16-bit sizes, flags, margin and four
    // sides. From there on a cut stream, even an empty one, still counts as decoded.
    EXPECT_EQ(decoded, size >= 32);
    EXPECT_TRUE(UntouchedOutside(*layer, {3, 2, 13, 10}, kOutside));
    if (!decoded) {
      EXPECT_EQ(Region(*layer, {3, 2, 13, 10}).values, std::vector<uint32_t>(80, 0x77777777));
      continue;
    }
    // What was decoded is the start of the whole picture's stream; the rest kept its bytes.
    const Bytes placed = PlacedBytes(*layer, {3, 2, 13, 10}, 4);
    // The length of the decoded prefix is not computed but found as the first mismatch; after it
    // each byte must be the prefill. A stream byte that happens to be 0x77 at the cut only makes
    // the prefix seem longer and does no harm.
    size_t same = 0;
    while (same < rectBytes && placed[same] == s.output[same]) ++same;
    for (size_t at = same; at < rectBytes; ++at) ASSERT_EQ(placed[at], 0x77) << "at " << at;
  }
}

TEST(AkbDecode, MarginsByFlagAndMode) {
  constexpr uint32_t kBefore = 0x11223344;
  constexpr uint32_t kStored = 0xFF808080;
  struct Fill {
    const char* what;
    uint32_t flags, colour;
    int32_t mode;
    bool filled;
  };
  // The margin is filled when the flag is set, except in mode 1 with a colour whose alpha byte is
  // 0. Alpha 1 over black, 0x01000000, still fills, so neither the colour bytes nor a nearly clear
  // alpha counts as transparent.
  const Fill fills[] = {
      {"no fill flag", 0, 0xFF0000FF, 0, false},
      {"opaque colour", kFillMargins, 0xFF0000FF, 0, true},
      {"half-transparent colour, mode 1", kFillMargins, 0x80112233, 1, true},
      {"transparent colour, mode 0: all four bytes", kFillMargins, 0x00112233, 0, true},
      {"transparent colour, mode 1: left alone", kFillMargins, 0x00112233, 1, false},
      {"alpha 1 is not transparent", kFillMargins, 0x01112233, 1, true},
      {"alpha 1 over black is not transparent", kFillMargins, 0x01000000, 1, true},
      {"mode 2 fills with the whole colour", kFillMargins, 0x00112233, 2, true},
      {"transparent black, mode 0", kFillMargins, 0x00000000, 0, true},
  };
  // The rectangles leave margins on all four sides, on two sides from either corner, on none, only
  // above and below, and only left and right.
  const Area rects[] = {{2, 1, 5, 4}, {0, 0, 3, 2}, {4, 3, 7, 5}, {0, 0, 7, 5}, {0, 2, 7, 3}, {3, 0, 4, 5}};
  const Area emptyRects[] = {{2, 2, 2, 4}, {0, 0, 7, 0}, {0, 0, 0, 0}};
  const Area canvas{2, 1, 9, 6};  // 7 x 5 at (2, 1) on a 10 x 8 layer
  for (const Fill& fill : fills) {
    for (const Area& rect : rects) {
      SCOPED_TRACE(testing::Message() << fill.what << ", rect " << rect.left << "," << rect.top << "," << rect.right
                                      << "," << rect.bottom);
      const Bytes file = FullPicture(7, 5, rect, Solid(rect.Width(), rect.Height(), kStored), fill.flags, fill.colour);
      auto layer = FilledLayer(10, 8, kOutside);
      FillArea(*layer, canvas, kBefore);
      ASSERT_TRUE(CAkb(file.data(), file.size()).Decode(layer.get(), canvas.left, canvas.top, nullptr, fill.mode));
      for (int32_t y = 0; y < 5; ++y) {
        for (int32_t x = 0; x < 7; ++x) {
          const bool stored = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
          // The stored rectangle wins over the margin colour, whatever the mode. The stored,
          // previous, margin and outside colours all differ, so a wrong pixel also tells where its
          // value came from.
          const uint32_t expected = stored ? kStored : fill.filled ? fill.colour : kBefore;
          ASSERT_EQ(PixelAt(*layer, canvas.left + x, canvas.top + y), expected) << "canvas pixel " << x << "," << y;
        }
      }
      EXPECT_TRUE(UntouchedOutside(*layer, canvas, kOutside));
    }
    for (const Area& rect : emptyRects) {
      SCOPED_TRACE(testing::Message() << fill.what << ", empty rect at " << rect.left << "," << rect.top);
      Header header;
      header.width = 7;
      header.height = 5;
      header.flags = fill.flags;
      header.margin = fill.colour;
      header.rect = rect;
      const Bytes file = MakeFile(header, Literals(Bytes(64, 0x5A)));  // data without a rectangle to go to
      auto layer = FilledLayer(10, 8, kOutside);
      FillArea(*layer, canvas, kBefore);
      ASSERT_TRUE(CAkb(file.data(), file.size()).Decode(layer.get(), canvas.left, canvas.top, nullptr, fill.mode));
      const Pixels after = Region(*layer, canvas);
      // With nothing stored, the margin is the whole canvas, 7 x 5 = 35 pixels, and the 64 stream
      // bytes must not appear anywhere.
      EXPECT_EQ(after.values, std::vector<uint32_t>(35, fill.filled ? fill.colour : kBefore));
      EXPECT_TRUE(UntouchedOutside(*layer, canvas, kOutside));
    }
  }
}

TEST(AkbHeader, OnlyWholeHeadersKnownMagicsAndRectanglesOnTheCanvasDecode) {
  struct Case {
    const char* what;
    Bytes file;
    bool wellFormed;
  };
  // No stream follows the header, so a valid case also shows that an empty stream decodes
  // successfully.
  const auto full = [](Area rect, uint32_t width = 8, uint32_t height = 6) {
    Header header;
    header.width = width;
    header.height = height;
    header.rect = rect;
    return MakeFile(header, {});
  };
  const auto withMagic = [](const char* magic) {
    Header header;
    // The explicit length keeps the zero byte of "AKB\0", which would otherwise end the string
    // after three characters.
    header.magic = std::string(magic, 4);
    header.width = 8;
    header.height = 6;
    header.rect = {0, 0, 8, 6};
    return MakeFile(header, Literals(Bytes(8 * 6 * 4, 0)));
  };
  Header difference;
  difference.magic = "AKB+";
  difference.width = 8;
  difference.height = 6;
  difference.rect = {1, 1, 3, 3};
  difference.baseName = "base.png";
  const Bytes differenceFile = MakeFile(difference, {});
  const Bytes fullFile = full({0, 0, 8, 6});
  // The rule for the sides is 0 <= left <= right <= width, and likewise from top to bottom, so
  // empty rectangles pass even at the far corner. A difference needs all 64 bytes, its 32-byte
  // name field included; cut at 32 it is refused although a full picture would be complete there.
  const Case cases[] = {
      {"a full picture's header", fullFile, true},
      {"a full picture one byte short", Bytes(fullFile.begin(), fullFile.end() - 1), false},
      {"a difference's header", differenceFile, true},
      {"a difference one byte short of its 64", Bytes(differenceFile.begin(), differenceFile.end() - 1), false},
      {"a difference cut at 32", Bytes(differenceFile.begin(), differenceFile.begin() + 32), false},
      {"nothing", Bytes{}, false},
      {"magic AKB-", withMagic("AKB-"), false},
      {"magic in lower case", withMagic("akb "), false},
      {"magic AKB and a zero", withMagic("AKB\0"), false},
      {"left below 0", full({-1, 0, 8, 6}), false},
      {"top below 0", full({0, -1, 8, 6}), false},
      {"right past the canvas", full({0, 0, 9, 6}), false},
      {"bottom past the canvas", full({0, 0, 8, 7}), false},
      {"left right of right", full({5, 0, 4, 6}), false},
      {"top below bottom", full({0, 4, 8, 3}), false},
      {"an empty rectangle inside", full({3, 3, 3, 3}), true},
      {"an empty rectangle at the far corner", full({8, 6, 8, 6}), true},
      {"an empty canvas", full({0, 0, 0, 0}, 0, 0), true},
      {"a huge right side", full({0, 0, INT32_MAX, 6}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes file = c.file;
    CAkb akb(file.data(), file.size());
    EXPECT_EQ(akb.IsWellFormed(), c.wellFormed);
    // The layer is larger than the 8 x 6 canvas, so the rectangles reaching to 9 or 7 would still
    // fit in it. Their refusal must come from the check against the canvas.
    auto layer = FilledLayer(9, 8, kOutside);
    EXPECT_EQ(akb.Decode(layer.get(), 0, 0, nullptr, 0), c.wellFormed);
    if (!c.wellFormed) {
      EXPECT_TRUE(UntouchedOutside(*layer, {}, kOutside));
    }
  }
}

TEST(AkbDecode, RefusesACanvasThatDoesNotLieInTheLayer) {
  const Bytes file = FullPicture(4, 3, {0, 0, 4, 3}, Solid(4, 3, 0xFFFFFFFF), kFillMargins, 0xFF000000);
  struct Case {
    int32_t x, y;
    bool fits;
  };
  // A 4 x 3 canvas in a 6 x 6 layer fits up to (2, 3), where it touches the far corner; one more
  // step either way, or a negative position, is refused and not clipped.
  const Case cases[] = {{0, 0, true}, {2, 3, true}, {3, 0, false}, {0, 4, false}, {-1, 0, false}, {0, -1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "at " << c.x << "," << c.y);
    auto layer = FilledLayer(6, 6, kOutside);
    EXPECT_EQ(CAkb(file.data(), file.size()).Decode(layer.get(), c.x, c.y, nullptr, 0), c.fits);
    if (!c.fits) {
      EXPECT_TRUE(UntouchedOutside(*layer, {}, kOutside));
    }
  }
  EXPECT_FALSE(CAkb(file.data(), file.size()).Decode(nullptr, 0, 0, nullptr, 0));
}

TEST(AkbBaseName, IsTheStoredNameUpToItsFirstFullStopWithAkbAfterIt) {
  struct Case {
    std::string stored;  // the 32-byte field, zero-padded
    std::string base;    // empty: refused
  };
  // The name ends at the first full stop, not the last, and needs one before the first zero or the
  // field's end. Names starting with a slash of either kind, with a drive, or containing ".." are
  // refused with an empty result.
  const Case cases[] = {
      {"bg01.png", "bg01.akb"},
      {"bg01.akb", "bg01.akb"},
      {"BG01.BMP", "BG01.akb"},
      {"bg01.tar.gz", "bg01.akb"},
      {"bg01.", "bg01.akb"},
      {"chara\\face01.tga", "chara\\face01.akb"},
      {"chara/face01.tga", "chara/face01.akb"},
      {SJ("背景.png"), SJ("背景.akb")},
      {SJ("表示.png"), SJ("表示.akb")},                             // 表 ends in the byte of '\'
      {std::string(31, 'a') + ".", std::string(31, 'a') + ".akb"},  // the "." as the field's last byte
      {"bg01", ""},
      {std::string(32, 'a'), ""},
      {std::string("bg\0.png", 7), ""},
      {"", ""},
      {"/abs.png", ""},
      {"\\abs.png", ""},
      {"C:\\bg.png", ""},
      {"..\\bg.png", ""},
      {"../bg.png", ""},
      {"chara/../bg.png", ""},
      {"chara\\..\\bg.png", ""},
      {"chara/..", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Header header;
    header.magic = "AKB+";
    header.width = 4;
    header.height = 4;
    // An empty rectangle keeps the rest of the header valid without stream data, so only the name
    // can decide whether the file is well formed.
    header.rect = {0, 0, 0, 0};
    header.baseName = c.stored;
    const Bytes file = MakeFile(header, {});
    CAkb akb(file.data(), file.size());
    EXPECT_EQ(akb.GetBaseName(), c.base);
    EXPECT_EQ(akb.IsWellFormed(), !c.base.empty());
  }
  // A full picture has no name field, so it gives an empty name, which here does not mean that the
  // header is bad.
  const Bytes full = FullPicture(4, 4, {0, 0, 0, 0}, Solid(0, 0, 0));
  EXPECT_EQ(CAkb(full.data(), full.size()).GetBaseName(), "");
}

}  // namespace
