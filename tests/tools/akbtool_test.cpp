/*
 * Runs the akbtool program as a child process and checks its output in two ways: the raw bytes
 * against header fields and rows worked out here, and the decoded pictures against the pixels that
 * went in. Test pictures go out through WritePng, the tool converts them inside a temporary
 * folder, and ReadBytes or ReadPng brings the results back. Some files are also given straight to
 * the engine's decoder, so that tool and engine must agree on the format. The tests of differences
 * set a program path for the engine as well, which has to be cleared after each test.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "common/sample_data.h"
#include "frame/lzss.h"
#include "graphics/akb.h"
#include "graphics/dib.h"
#include "graphics/layer_file.h"
#include "platform/folders.h"
#include "support/test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// On a little-endian machine a 0xAARRGGBB value lies in memory as B, G, R, A, so pixels can be
// copied to and from BGRA buffers unchanged. At does not check its coordinates.
struct Picture {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, top row first
  uint32_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y * width + x)]; }
  uint32_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

// The buffer must hold at least width * height * 4 bytes, since that many are copied whatever its
// size.
Picture FromBytes(int32_t width, int32_t height, const Bytes& bgra) {
  Picture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height))};
  std::memcpy(p.pixels.data(), bgra.data(), p.pixels.size() * 4);
  return p;
}

// Every byte different from its neighbours, alpha included, some pixels fully transparent.
Picture Noisy(int32_t width, int32_t height, uint32_t seed) {
  Picture p = FromBytes(width, height, RandomBytes(static_cast<size_t>(width * height * 4), seed));
  // Every seventh pixel loses its alpha but keeps its colour, so a codec that cleared the colour
  // of transparent pixels would fail the comparison.
  for (size_t i = 0; i < p.pixels.size(); i += 7) p.pixels[i] &= 0x00FFFFFF;
  return p;
}

// ASSERT_TRUE returns from this helper only: a failed write marks the test as failed, but the
// caller runs on.
void WritePng(const std::string& path, const Picture& picture) {
  png_image png;
  // libpng's simplified interface wants the structure zeroed and the version set before the first
  // call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<uint32_t>(picture.width);
  png.height = static_cast<uint32_t>(picture.height);
  png.format = PNG_FORMAT_BGRA;
  ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, picture.pixels.data(), 0, nullptr)) << png.message;
}

// Gives nullopt both when the header cannot be read and when the pixels cannot.
std::optional<Picture> ReadPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  // Set after the header is read, because that call fills in the file's own format; changing it
  // here asks libpng to convert to BGRA.
  png.format = PNG_FORMAT_BGRA;
  Picture p{static_cast<int32_t>(png.width), static_cast<int32_t>(png.height),
            std::vector<uint32_t>(size_t{png.width} * png.height)};
  if (!png_image_finish_read(&png, nullptr, p.pixels.data(), 0, nullptr)) return std::nullopt;
  return p;
}

// A missing file gives an empty vector, so the header checks assert a least size before they index
// into it.
Bytes ReadBytes(const std::string& path) {
  const std::string text = ReadHostFile(path);
  return Bytes(text.begin(), text.end());
}

struct Result {
  int status;
  std::string err;
};

// The arguments pass through the shell as they stand, so paths and values must hold no spaces or
// shell characters. Each run overwrites the captured output, so err belongs to this run alone.
Result Akbtool(const TempFolder& temp, const std::string& arguments) {
  const std::string command =
      std::string(VORLENT_BIN_DIR) + "/akbtool " + arguments + " >" + (temp / "stdout") + " 2>" + (temp / "stderr");
  const int status = std::system(command.c_str());
  // A tool that was killed by a signal gives -1, which matches none of the expected statuses 0, 1
  // and 2.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(temp / "stderr")};
}

// The bytes C8 00 00 40 read as 0x400000C8. The top byte is cast before the shift because a byte
// promotes to int, where 0x80 or more would run into the sign bit. The caller must make sure that
// four bytes are there.
uint32_t Little32(const Bytes& file, size_t at) {
  return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | static_cast<uint32_t>(file[at + 3]) << 24;
}

// Right and bottom are exclusive, so {5, 5, 5, 9} holds no pixels.
struct Rect {
  int32_t left, top, right, bottom;
};

// The stored rows as the format lays them out: bottom row first, the top row minus the pixel to
// its left, every other row minus the pixel above it; 3 or 4 bytes of each pixel.
Bytes FilteredRows(const Picture& p, Rect r, int bytesPerPixel) {
  Bytes rows;
  for (int32_t y = r.bottom - 1; y >= r.top; --y) {
    for (int32_t x = r.left; x < r.right; ++x) {
      for (int c = 0; c < bytesPerPixel; ++c) {
        const uint32_t here = p.At(x, y);
        // References are the picture's original pixels, not filtered ones. The top left pixel of
        // the rectangle has none and is stored as it is, even when the picture goes on beyond the
        // rectangle.
        const uint32_t reference = y > r.top ? p.At(x, y - 1) : x > r.left ? p.At(x - 1, y) : 0;
        // The cast keeps the difference modulo 256: 0x10 over a reference of 0x20 is stored as
        // 0xF0. With 3 bytes the loop stops before alpha.
        rows.push_back(static_cast<uint8_t>((here >> (8 * c)) - (reference >> (8 * c))));
      }
    }
  }
  return rows;
}

// The buffer has one byte more than expected, so a stream that decodes to too much ends up with
// the wrong size instead of being cut to fit. The result takes the length the decoder returns, and
// a stream that is too short fails the comparison too.
Bytes Expand(const Bytes& file, size_t start, size_t size) {
  Bytes out(size + 1);
  out.resize(LzssDecode(file.data(), static_cast<uint32_t>(file.size()), static_cast<uint32_t>(start), out.data(), 0,
                        static_cast<uint32_t>(out.size())));
  return out;
}

// Asks the layer for each pixel's address, so nothing here depends on how the layer orders or pads
// its rows.
Picture LayerPicture(ILayer& layer) {
  Picture p{layer.GetWidth(), layer.GetHeight(), {}};
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      uint32_t value;
      std::memcpy(&value, layer.GetPixelAddress(x, y), 4);
      p.pixels.push_back(value);
    }
  }
  return p;
}

// A known fill shows which pixels a later decode wrote and which it left alone.
std::unique_ptr<CDIB> FilledLayer(int32_t width, int32_t height, uint32_t fill) {
  auto layer = std::make_unique<CDIB>();
  layer->Create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) std::memcpy(layer->GetPixelAddress(x, y), &fill, 4);
  }
  return layer;
}

// Each case is encoded, checked byte by byte in its header and its unpacked stream, then decoded
// by the tool and compared with a picture worked out from the case's rectangle, flags and margin.
TEST(Akbtool, FullPicturesRoundTripThroughTheEngineDecoder) {
  TempFolder temp;
  // Larger than the decoder's window, with repeats for the encoder to find.
  const Picture sheet = FromBytes(300, 200, PictureLike(300, 200, 3));
  const Picture noisy = Noisy(37, 23, 4);
  // The options go to the tool; rect, flags and margin are what the header must then say. In
  // flags, 0x80000000 means filled margins and 0x40000000 colour only, with the constant alpha in
  // the low byte: 200 gives 0x400000C8. The picture is held by reference, so it must outlive the
  // cases.
  struct Case {
    const char* what;
    const Picture& picture;
    std::string options;
    Rect rect;
    uint32_t flags, margin;
  };
  const Case cases[] = {
      {"4 bytes a pixel", noisy, "", {0, 0, 37, 23}, 0, 0},
      {"4 bytes, a large sheet", sheet, "", {0, 0, 300, 200}, 0, 0},
      {"colour only", noisy, "--colour-only 200", {0, 0, 37, 23}, 0x400000C8, 0},
      {"colour only, transparent", sheet, "--colour-only 0", {0, 0, 300, 200}, 0x40000000, 0},
      {"part, margins filled",
       noisy,
       "--rect 3,2,30,20 --margin 0x80112233 --fill-margins",
       {3, 2, 30, 20},
       0x80000000,
       0x80112233},
      {"part, margins kept", noisy, "--margin 0xFF445566 --rect 0,5,37,6", {0, 5, 37, 6}, 0, 0xFF445566},
      {"part at the far corner, colour only, filled",
       noisy,
       "--colour-only 255 --rect 20,10,37,23 --margin FF0000FF --fill-margins",
       {20, 10, 37, 23},
       0xC00000FF,
       0xFF0000FF},
      {"nothing stored, margins filled",
       noisy,
       "--rect 5,5,5,9 --margin 0xFFABCDEF --fill-margins",
       {5, 5, 5, 9},
       0x80000000,
       0xFFABCDEF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string png = temp / "in.png", akb = temp / "out.akb", back = temp / "back.png";
    WritePng(png, c.picture);
    const Result encoded = Akbtool(temp, "encode " + png + " " + akb + " " + c.options);
    ASSERT_EQ(encoded.status, 0) << encoded.err;

    const Bytes file = ReadBytes(akb);
    ASSERT_GE(file.size(), 32u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "AKB ");
    // Width sits in the low 16 bits and height in the high 16: 300 by 200 is 0x00C8012C.
    EXPECT_EQ(Little32(file, 4), static_cast<uint32_t>(c.picture.width | c.picture.height << 16));
    EXPECT_EQ(Little32(file, 8), c.flags);
    // The margin colour is stored even when the flag to fill with it is not set.
    EXPECT_EQ(Little32(file, 12), c.margin);
    EXPECT_EQ(Little32(file, 16), static_cast<uint32_t>(c.rect.left));
    EXPECT_EQ(Little32(file, 20), static_cast<uint32_t>(c.rect.top));
    EXPECT_EQ(Little32(file, 24), static_cast<uint32_t>(c.rect.right));
    EXPECT_EQ(Little32(file, 28), static_cast<uint32_t>(c.rect.bottom));
    const int bytesPerPixel = c.flags & 0x40000000u ? 3 : 4;
    const Bytes rows = FilteredRows(c.picture, c.rect, bytesPerPixel);
    // The packed stream starts right after the 32-byte header. Comparing inside EXPECT_TRUE keeps
    // a failure from printing thousands of bytes.
    EXPECT_TRUE(Expand(file, 32, rows.size()) == rows) << "the stream holds the delta-coded rows bottom-up";

    const Result decoded = Akbtool(temp, "decode " + akb + " " + back);
    ASSERT_EQ(decoded.status, 0) << decoded.err;
    const std::optional<Picture> result = ReadPng(back);
    ASSERT_TRUE(result);
    // Starts from the source picture and changes only what the format cannot bring back: pixels
    // outside the rectangle, and alpha when only colour was stored.
    Picture expected = c.picture;
    for (int32_t y = 0; y < expected.height; ++y) {
      for (int32_t x = 0; x < expected.width; ++x) {
        uint32_t& pixel = expected.At(x, y);
        if (x < c.rect.left || x >= c.rect.right || y < c.rect.top || y >= c.rect.bottom) {
          pixel = c.flags & 0x80000000u ? c.margin : 0;  // a new layer is transparent black
        } else if (bytesPerPixel == 3) {
          // Every stored pixel gets the same alpha from the flags, while its colour must return
          // exactly, even where the source was transparent or the constant alpha is 0.
          pixel = (pixel & 0x00FFFFFF) | (c.flags & 0xFF) << 24;
        }
      }
    }
    EXPECT_EQ(result->width, expected.width);
    // Vector equality covers the pixel count too, so with equal widths the heights agree as well.
    EXPECT_TRUE(result->pixels == expected.pixels);
  }

  // The encoder finds matches: a flat picture (zeros once delta-coded) comes near the best the
  // format allows, 18 bytes for every 2 1/8.
  const Picture flat{300, 200, std::vector<uint32_t>(300 * 200, 0xFF336699)};
  WritePng(temp / "flat.png", flat);
  ASSERT_EQ(Akbtool(temp, "encode " + (temp / "flat.png") + " " + (temp / "flat.akb")).status, 0);
  // The limit is 30,000 bytes. The 240,000 bytes of pixels pack to about 28,333 at best, plus the
  // header, so an encoder that misses many matches goes over it.
  EXPECT_LT(ReadBytes(temp / "flat.akb").size(), 300u * 200 * 4 / 8);
}

// The margin here has alpha 0 although the flag asks for it to be filled. The test calls the
// engine's decoder directly because the mode is an argument of Decode.
TEST(Akbtool, ATransparentMarginIsLeftAloneInModeOne) {
  TempFolder temp;
  const Picture picture = Noisy(12, 9, 5);
  WritePng(temp / "in.png", picture);
  const Result encoded = Akbtool(temp, "encode " + (temp / "in.png") + " " + (temp / "in.akb") +
                                           " --rect 2,3,7,8 --margin 0x00112233 --fill-margins");
  ASSERT_EQ(encoded.status, 0) << encoded.err;
  const Bytes file = ReadBytes(temp / "in.akb");
  struct Case {
    int32_t mode;
    uint32_t margin;
  };
  // The layer starts as 0xCCCCCCCC, so that value in the margin means it was not written. Modes 0
  // and 2 write the margin colour even though it is transparent.
  const Case cases[] = {{0, 0x00112233}, {1, 0xCCCCCCCC}, {2, 0x00112233}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode);
    auto layer = FilledLayer(12, 9, 0xCCCCCCCC);
    ASSERT_TRUE(CAkb(file.data(), file.size()).Decode(layer.get(), 0, 0, nullptr, c.mode));
    const Picture got = LayerPicture(*layer);
    for (int32_t y = 0; y < 9; ++y) {
      for (int32_t x = 0; x < 12; ++x) {
        // Stored pixels must come out unchanged in all three modes, transparent ones included:
        // pixel (6, 3) is number 42, a multiple of 7, so Noisy cleared its alpha.
        const bool stored = x >= 2 && x < 7 && y >= 3 && y < 8;
        ASSERT_EQ(got.At(x, y), stored ? picture.At(x, y) : c.margin) << x << "," << y;
      }
    }
  }
}

// Fixture for files that hold only the change from a base picture; each test gets a new folder.
class AkbtoolDifferences : public ::testing::Test {
 protected:
  // Pictures reach the engine through the archive only, never as loose files.
  void SetUp() override { platform::SetExecutablePathOverride(temp_ / "game/program"); }
  // The override is global to the process, so leaving it set would carry a deleted folder over to
  // later tests.
  void TearDown() override { platform::SetExecutablePathOverride(std::nullopt); }

  // File names are relative to the fixture's folder. The tool compares against basePng, while name
  // is only the text to be stored as the base's name, so the two may differ.
  Result Encode(const std::string& png, const std::string& akb, const std::string& basePng, const std::string& name) {
    return Akbtool(temp_, "encode " + (temp_ / png) + " " + (temp_ / akb) + " --base-png " + (temp_ / basePng) +
                              " --base-name " + name);
  }

  TempFolder temp_;
};

// The colours of `changed` over the alpha of `base`: what a difference can show.
Picture ColoursOver(const Picture& changed, const Picture& base) {
  Picture p = changed;
  // Both pictures must have the same size; the loop runs over the pixels of the changed one and
  // indexes the base alike.
  for (size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = (base.pixels[i] & 0xFF000000) | (changed.pixels[i] & 0x00FFFFFF);
  return p;
}

// Builds a chain in which d2 changes d1 and d1 changes base, plus a difference of base from
// itself, and follows it through the header, the stored pixels, the tool's decoder and the
// engine's loader.
TEST_F(AkbtoolDifferences, DifferencesAndChainsRoundTrip) {
  const Picture base = Noisy(40, 30, 6);
  Picture d1 = base;
  // The columns changed are 8, 10 and so on up to 18 and the rows 5 to 11, so the box ends at 19
  // and not at the loop's limit of 20: {8, 5, 19, 12}.
  for (int32_t y = 5; y < 12; ++y) {
    for (int32_t x = 8; x < 20; x += 2) d1.At(x, y) ^= 0x00102030;  // every other pixel changes
  }
  d1.At(3, 25) ^= 0xFF000000;  // alpha alone: the base's alpha stays, so this is no change
  Picture d2 = d1;
  // One column, rows 10 to 27, gives the box {30, 10, 31, 28}, apart from d1's so that both
  // changes show in the final picture.
  for (int32_t y = 10; y < 28; ++y) d2.At(30, y) = 0xFF000000 | static_cast<uint32_t>(y);
  WritePng(temp_ / "base.png", base);
  WritePng(temp_ / "d1.png", d1);
  WritePng(temp_ / "d2.png", d2);
  ASSERT_EQ(Akbtool(temp_, "encode " + (temp_ / "base.png") + " " + (temp_ / "base.akb")).status, 0);
  Result result = Encode("d1.png", "d1.akb", "base.png", "base.png");
  ASSERT_EQ(result.status, 0) << result.err;
  // The stored name differs from the archive's d1.akb in case and extension, so loading d2 below
  // also checks that the engine finds its base in spite of both.
  result = Encode("d2.png", "d2.akb", "d1.png", "D1.bmp");
  ASSERT_EQ(result.status, 0) << result.err;
  // A picture without changes is still a valid difference, with the empty rectangle 0, 0, 0, 0.
  result = Encode("base.png", "same.akb", "base.png", "base.png");
  ASSERT_EQ(result.status, 0) << result.err;

  // The stored rectangle is the bounding box of the changed colours; the base name is kept.
  struct Header {
    const char* file;
    Rect rect;
    const char* name;
  };
  const Header headers[] = {{"d1.akb", {8, 5, 19, 12}, "base.png"},
                            {"d2.akb", {30, 10, 31, 28}, "D1.bmp"},
                            {"same.akb", {0, 0, 0, 0}, "base.png"}};
  for (const Header& h : headers) {
    SCOPED_TRACE(h.file);
    const Bytes file = ReadBytes(temp_ / h.file);
    // The header of a difference is longer than a full picture's: the base name starts at byte 32,
    // ended by a zero byte, so 64 bytes are expected even when no pixels are stored.
    ASSERT_GE(file.size(), 64u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "AKB+");
    EXPECT_EQ(Little32(file, 8), 0u);
    EXPECT_EQ(Little32(file, 16), static_cast<uint32_t>(h.rect.left));
    EXPECT_EQ(Little32(file, 20), static_cast<uint32_t>(h.rect.top));
    EXPECT_EQ(Little32(file, 24), static_cast<uint32_t>(h.rect.right));
    EXPECT_EQ(Little32(file, 28), static_cast<uint32_t>(h.rect.bottom));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&file[32])), h.name);
  }

  // Inside the rectangle, the pixels that kept their colour are stored as pure green.
  const Bytes d1File = ReadBytes(temp_ / "d1.akb");
  // Decoded without its base onto a clear layer, the file shows the stored pixels themselves,
  // markers included.
  auto alone = FilledLayer(40, 30, 0);
  ASSERT_TRUE(CAkb(d1File.data(), d1File.size()).Decode(alone.get(), 0, 0, nullptr, 0));
  const Picture stored = LayerPicture(*alone);
  for (int32_t y = 5; y < 12; ++y) {
    for (int32_t x = 8; x < 19; ++x) {
      const uint32_t colour = stored.At(x, y) & 0x00FFFFFF;
      // Even columns carry the new colour and odd ones the marker. Alpha is masked off because
      // only the colour matters here.
      EXPECT_EQ(colour, x % 2 == 0 ? d1.At(x, y) & 0x00FFFFFF : 0x00FF00u) << x << "," << y;
    }
  }

  // Decoded by the tool over a base given to it.
  struct Decode {
    const char* file;
    const char* base;
    const Picture expected;
  };
  // d2 is not tried here because its base is itself a difference, and the tool takes only a full
  // picture as the base.
  const Decode decodes[] = {{"d1.akb", "base.akb", ColoursOver(d1, base)}, {"same.akb", "base.akb", base}};
  for (const Decode& d : decodes) {
    SCOPED_TRACE(d.file);
    result = Akbtool(temp_, "decode " + (temp_ / d.file) + " " + (temp_ / "back.png") + " --base " + (temp_ / d.base));
    ASSERT_EQ(result.status, 0) << result.err;
    const std::optional<Picture> back = ReadPng(temp_ / "back.png");
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->pixels == d.expected.pixels);
  }

  // Loaded by the engine from the layer archive: d2 over d1 over base.
  std::vector<ArchiveMember> members;
  // The members go in under the names the loader is asked for, so the engine has to find each base
  // inside the same archive.
  for (const char* name : {"base.akb", "d1.akb", "d2.akb"}) members.push_back({name, ReadBytes(temp_ / name)});
  WriteArchive(temp_ / "layer.arc", members, false);
  CLayerFile layers(temp_ / "layer.arc");
  struct Load {
    const char* name;
    const Picture expected;
  };
  // Alpha comes from base all along the chain: the flipped alpha at (3, 25) and the opaque column
  // in d2 must both be gone after loading.
  const Load loads[] = {{"d2.akb", ColoursOver(d2, base)}, {"d1.akb", ColoursOver(d1, base)}, {"base.akb", base}};
  for (const Load& l : loads) {
    SCOPED_TRACE(l.name);
    // The unique_ptr takes over the layer that LoadPicture returns.
    std::unique_ptr<ILayer> layer(layers.LoadPicture(l.name, nullptr, 0, nullptr, 0, 0, 0));
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(LayerPicture(*layer).pixels == l.expected.pixels);
  }
}

// Pure green marks an unchanged pixel, so a pixel that really turns pure green could not be told
// from one that kept its colour. The tool must refuse with status 1 and leave no file.
TEST_F(AkbtoolDifferences, RefusesAChangeToPureGreen) {
  Picture base = Noisy(6, 4, 7);
  Picture changed = base;
  changed.At(2, 1) = 0xFF00FF00;
  // Set after the copy, so the two pictures differ here by one step of green, which is enough to
  // count as a change.
  base.At(2, 1) = 0xFF00FE00;
  WritePng(temp_ / "base.png", base);
  WritePng(temp_ / "changed.png", changed);
  const Result result = Encode("changed.png", "changed.akb", "base.png", "base.png");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("pure green"), std::string::npos) << result.err;
  EXPECT_FALSE(HostFileExists(temp_ / "changed.akb"));
}

// Status 2 stands for a command line that makes no sense, status 1 for a proper request that the
// given files or values do not allow.
TEST(Akbtool, RefusesWhatItCannotDo) {
  TempFolder temp;
  WritePng(temp / "a.png", Noisy(8, 6, 8));
  // One row shorter than a.png, for the case where the base has another size.
  WritePng(temp / "small.png", Noisy(8, 5, 9));
  const std::string a = temp / "a.png", out = temp / "out.akb";
  // The decode cases below need a real full picture and a real difference, so both are made first
  // and must succeed.
  ASSERT_EQ(Akbtool(temp, "encode " + a + " " + (temp / "full.akb")).status, 0);
  ASSERT_EQ(Akbtool(temp, "encode " + a + " " + (temp / "diff.akb") + " --base-png " + a + " --base-name a.png").status,
            0);
  // The text begins with the four bytes of a true signature, so the tool has to notice that the
  // rest is no header.
  WriteHostFile(temp / "text.akb", "AKB is not a picture");
  struct Case {
    std::string arguments;
    int status;
    const char* message;
  };
  // Each message is a fragment that must occur in the error output. The picture is 8 by 6, so a
  // right edge of 9 lies outside it, and 4,0,3,6 has its left edge beyond its right. The long name
  // has 36 bytes, over the limit of 31.
  const Case cases[] = {
      {"", 2, "expected encode or decode"},
      {"squash " + a + " " + out, 2, "expected encode or decode"},
      {"encode " + a, 2, "two file names"},
      {"encode " + a + " " + out + " --shiny", 2, "unknown option"},
      {"encode " + a + " " + out + " --colour-only 256", 2, "0 to 255"},
      {"encode " + a + " " + out + " --colour-only", 2, "needs a value"},
      {"encode " + a + " " + out + " --rect 1,2,3", 2, "L,T,R,B"},
      {"encode " + a + " " + out + " --rect 0,0,9,6", 1, "does not lie inside"},
      {"encode " + a + " " + out + " --rect 4,0,3,6", 1, "does not lie inside"},
      {"encode " + a + " " + out + " --margin zz", 2, "0xAARRGGBB"},
      {"encode " + a + " " + out + " --base-png " + a, 2, "go together"},
      {"encode " + a + " " + out + " --base-png " + a + " --base-name a.png --rect 0,0,1,1", 2, "takes no"},
      {"encode " + a + " " + out + " --base-png " + a + " --base-name ../a.png", 1, "refuse"},
      {"encode " + a + " " + out + " --base-png " + a + " --base-name /a.png", 1, "refuse"},
      {"encode " + a + " " + out + " --base-png " + a + " --base-name noext", 1, "refuse"},
      {"encode " + a + " " + out + " --base-png " + a + " --base-name " + std::string(32, 'n') + ".png", 1, "31 bytes"},
      {"encode " + a + " " + out + " --base-png " + (temp / "small.png") + " --base-name a.png", 1, "not the size"},
      {"encode " + (temp / "missing.png") + " " + out, 1, "missing.png"},
      {"decode " + (temp / "diff.akb") + " " + (temp / "out.png"), 1, "--base"},
      {"decode " + (temp / "full.akb") + " " + (temp / "out.png") + " --base " + (temp / "full.akb"), 1,
       "takes no --base"},
      {"decode " + (temp / "diff.akb") + " " + (temp / "out.png") + " --base " + (temp / "diff.akb"), 1,
       "must be a full picture"},
      {"decode " + (temp / "text.akb") + " " + (temp / "out.png"), 1, "not a well-formed"},
      {"decode " + (temp / "full.akb") + " " + (temp / "out.png") + " --rect 0,0,1,1", 2, "only --base"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Result result = Akbtool(temp, c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    // The cases share these output names, so a file left behind by one refusal would also fail the
    // cases after it.
    EXPECT_FALSE(HostFileExists(out));
    EXPECT_FALSE(HostFileExists(temp / "out.png"));
  }
}

}  // namespace
