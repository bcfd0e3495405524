/*
 * Checks how pictures stored in an archive become layers and sprites, and how a layer is saved as
 * a bitmap. The layer tests build members in memory, write them to an archive in a temporary
 * folder through the fixture's Open, load them back and compare the pixels with a model of the
 * same rules kept in the helpers. Subclasses of the bitmap and of the archive reader count locks
 * and reads, and the private heap's live block count shows whether buffers are kept or given back.
 * Message boxes are caught by a responder and gathered in shown_, so a test can tell a silent
 * refusal from a reported one. A reference returned by Open is good until the next Open or until
 * file_ is reset.
 */
#include "graphics/layer_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "akb_files.h"
#include "common/archive_writer.h"
#include "drawing_system.h"
#include "frame/exceptions.h"
#include "frame/private_heap.h"
#include "graphics/akb.h"
#include "graphics/sprite_manager.h"
#include "graphics/sprite_texture.h"
#include "platform/folders.h"
#include "platform/message_box.h"
#include "support/test_support.h"

namespace {

using namespace akbtest;

// Fill for layers that exist before a load. Its alpha byte 0x5A is neither 0 nor 0xFF, so a pixel
// that was left alone, or one that took a new colour but kept its alpha, can be told from a pixel
// that was overwritten whole.
constexpr uint32_t kSentinel = 0x5AC3E187;
constexpr uint32_t kFillMargins = 0x80000000u;
// The low byte that goes with this flag is the alpha of the whole picture: colour.akb is written
// with 0x40 beside it, and its pixels are expected to load as 0x40rrggbb whatever alpha was
// stored.
constexpr uint32_t kColourOnly = 0x40000000u;
constexpr uint32_t kGreen = 0x00FF00;

// A memory bitmap that counts its locks, to show that every lock taken is given back.
class CountingLayer : public CDIB {
 public:
  // The count goes up before the real lock is tried, so it records attempts, including one that
  // fails. Unlock counts in the same way, which makes equal counts the sign of a balanced load.
  int Lock() override {
    ++locks;
    return CDIB::Lock();
  }
  int Unlock() override {
    ++unlocks;
    return CDIB::Unlock();
  }
  int locks = 0;
  int unlocks = 0;
};

// The fill has to reach the pixels without going through Lock: the range error test expects a lock
// count of zero on a layer made here and then refused.
std::unique_ptr<CountingLayer> Counting(int32_t width, int32_t height, uint32_t fill) {
  auto layer = std::make_unique<CountingLayer>();
  layer->Create(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) SetPixel(*layer, x, y, fill);
  }
  return layer;
}

// An uncompressed archive, as the archive tools write it.
std::string Archive(const std::map<std::string, Bytes>& members) {
  std::vector<ArchiveMember> list;
  for (const auto& [name, bytes] : members) list.push_back({name, bytes});
  const std::vector<uint8_t> archive = BuildArchive(list, false);
  return std::string(archive.begin(), archive.end());
}

// The rule of a difference: inside its rectangle every pixel that is not pure green takes the
// stored colour and keeps the base's alpha.
void KeyOnto(Pixels& canvas, const Pixels& stored, Area rect, int32_t x, int32_t y) {
  // The stored pixels are indexed from the rectangle's own corner and the canvas from its origin,
  // so both offsets are added to reach the target. With the rectangle {2, 1, 6, 4} on a canvas 8
  // wide, stored pixel (0, 0) lands at index 1 * 8 + 2 = 10. Nothing is clipped here, so the
  // caller must pass a canvas that holds the whole rectangle.
  for (int32_t v = 0; v < rect.Height(); ++v) {
    for (int32_t u = 0; u < rect.Width(); ++u) {
      const uint32_t colour = stored.At(u, v) & 0x00FFFFFF;
      if (colour == kGreen) continue;
      uint32_t& pixel = canvas.values[static_cast<size_t>((y + rect.top + v) * canvas.width + x + rect.left + u)];
      pixel = (pixel & 0xFF000000) | colour;
    }
  }
}

// Stored pixels with some pure green among them (each with its own alpha, which does not count).
Pixels WithGreen(int32_t width, int32_t height, uint32_t seed) {
  Pixels p = Varied(width, height, seed);
  // Indices 0, 3, 6 and so on turn green, so a 4 by 3 picture gets at least four pixels that let
  // the base show through. The stored alpha stays, which shows that the comparison with green must
  // leave the alpha byte out.
  for (size_t i = 0; i < p.values.size(); i += 3) p.values[i] = (p.values[i] & 0xFF000000) | kGreen;
  return p;
}

// Counts the members read, to show what a refused picture reads.
class CountingLayerFile : public CLayerFile {
 public:
  using CLayerFile::CLayerFile;
  // LoadPicture reaches its members through this virtual method, so the base pictures under a
  // difference are counted as well as the picture asked for. The address is taken after the read,
  // because reading may replace the buffer's block. A read that throws is counted but leaves no
  // address.
  int ReadFile(const std::string& name, ILayerBuffer* buffer) override {
    ++reads;
    const int result = CLayerFile::ReadFile(name, buffer);
    blocksRead.push_back(buffer->GetData());
    return result;
  }
  int reads = 0;
  std::vector<const uint8_t*> blocksRead;  // where each member was read to
};

class LayerFileTest : public ::testing::Test {
 protected:
  // The responder takes the place of the real message box: it keeps the text and answers OK at
  // once, so a test that provokes an error does not wait for a user.
  void SetUp() override {
    platform::SetExecutablePathOverride(temp_ / "game/program");
    platform::SetMessageBoxResponder([this](const std::string& text, const std::string&, uint32_t) {
      shown_.push_back(text);
      return platform::kIdOk;
    });
  }
  // The archive is closed while its folder still exists. The responder captures this fixture and
  // is held outside it, so it has to be removed before the fixture is destroyed.
  void TearDown() override {
    file_.reset();
    platform::SetMessageBoxResponder(nullptr);
    platform::SetExecutablePathOverride(std::nullopt);
  }

  CountingLayerFile& Open(const std::map<std::string, Bytes>& members) {
    // The earlier archive is closed before its file is overwritten, since all archives opened here
    // share one path. Read counts and kept read buffers start afresh with the new object.
    file_.reset();
    WriteHostFile(temp_ / "game/layer.arc", Archive(members));
    file_ = std::make_unique<CountingLayerFile>(temp_ / "game/layer.arc");
    return *file_;
  }

  TempFolder temp_;
  std::vector<std::string> shown_;
  std::unique_ptr<CountingLayerFile> file_;
};

// A layer made by the load is as large as the canvas plus its position, not as large as the stored
// rectangle. At (3, 2) the 1280 by 720 canvas gives 3 + 1280 = 1283 by 2 + 720 = 722, although the
// stored pixels cover just 10 by 10. The rectangle reported in mode 0 is the stored one, without
// the position added.
TEST_F(LayerFileTest, FullPictureIntoNoLayerMakesOneReachingToTheCanvasCorner) {
  const Area rect{100, 50, 110, 60};
  const Pixels stored = Varied(10, 10, 1);
  CLayerFile& file = Open({{"bg.akb", FullPicture(1280, 720, rect, stored)}});
  struct Case {
    int type;
    int32_t x, y;
    int32_t width, height;
  };
  const Case cases[] = {{0, -1, -1, 1280, 720}, {1, -1, -1, 1280, 720}, {0, 3, 2, 1283, 722}, {0, -1, 5, 1280, 725}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.x << "," << c.y);
    platform::Rect out{};
    std::unique_ptr<ILayer> layer(file.LoadPicture("BG.akb", nullptr, c.type, &out, c.x, c.y, 0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetType(), c.type);
    EXPECT_EQ(layer->GetWidth(), c.width);
    EXPECT_EQ(layer->GetHeight(), c.height);
    EXPECT_EQ(out.left, 100);
    EXPECT_EQ(out.top, 50);
    EXPECT_EQ(out.right, 110);
    EXPECT_EQ(out.bottom, 60);
    // A coordinate of -1 stands for 0, and each axis is taken by itself: (-1, 5) loads at (0, 5)
    // and gives a height of 725.
    const int32_t x = c.x == -1 ? 0 : c.x, y = c.y == -1 ? 0 : c.y;
    EXPECT_EQ(PixelAt(*layer, x + 100, y + 50), stored.At(0, 0));
    EXPECT_EQ(PixelAt(*layer, x + 109, y + 59), stored.At(9, 9));
    // One pixel left of the stored rectangle the new layer is still transparent black.
    EXPECT_EQ(PixelAt(*layer, x + 99, y + 50), 0u);
  }
  EXPECT_TRUE(shown_.empty());
}

// A new layer has no bits and a new sprite has no layer until Create or a load gives them one. The
// texture type is also the one type that yields a CSpriteTexture.
TEST_F(LayerFileTest, FactoriesMakeTheTypesZeroToTwoOnly) {
  struct Case {
    int type;
    bool made;
  };
  const Case cases[] = {{0, true}, {1, true}, {2, true}, {3, false}, {-1, false}};
  for (const Case& c : cases) {
    std::unique_ptr<ILayer> layer(CreateLayer(c.type));
    EXPECT_EQ(layer != nullptr, c.made) << "type " << c.type;
    if (layer) {
      EXPECT_EQ(layer->GetType(), c.type);
      EXPECT_EQ(layer->GetBits(), nullptr);
    }
    std::unique_ptr<CSpriteLayer> sprite(CreateSpriteLayer(c.type));
    EXPECT_EQ(sprite != nullptr, c.made) << "sprite type " << c.type;
    if (sprite) {
      EXPECT_EQ(sprite->GetLayerType(), c.type);
      EXPECT_EQ(sprite->GetLayer(), nullptr);
      EXPECT_EQ(dynamic_cast<CSpriteTexture*>(sprite.get()) != nullptr, c.type == ILayer::kTexture);
    }
  }
  // A type that cannot be made gives no layer and no picture, silently.
  CLayerFile& file = Open({{"bg.akb", FullPicture(4, 4, {0, 0, 4, 4}, Varied(4, 4, 2))}});
  EXPECT_EQ(file.LoadPicture("bg.akb", nullptr, 3, nullptr, 0, 0, 0), nullptr);
  EXPECT_TRUE(shown_.empty());
}

// A given sprite keeps its own position, size and priority, and the picture is drawn into its
// layer. Without one, a sprite of the canvas size is made at (0, 0) with the priority passed in.
TEST_F(LayerFileTest, LoadSpriteFillsAGivenSpriteInPlaceOrMakesOneAtTheOrigin) {
  DrawingSystem drawing;  // for the texture sprites
  ASSERT_NE(drawing.Create(), nullptr);
  const Pixels stored = Varied(6, 4, 9);
  WriteHostFile(temp_ / "game/sprite.arc", Archive({{"chara.akb", FullPicture(6, 4, {0, 0, 6, 4}, stored)}}));
  CSpriteLayerFile file(temp_ / "game/sprite.arc");

  for (int type : {ILayer::kDib, ILayer::kTexture}) {
    SCOPED_TRACE(testing::Message() << "type " << type);
    std::unique_ptr<CSpriteLayer> given(CreateSpriteLayer(type));
    // The arguments are position, size and priority, so the right edge checked below is 30 + 16 =
    // 46, and the priority 99 passed to LoadSprite must not replace the 7.
    ASSERT_EQ(given->Create(30, 40, 16, 8, 7), 1);
    given->SetPositionF(30.5f, 40.0f);
    EXPECT_EQ(file.LoadSprite("chara.akb", given.get(), type, 99, nullptr, 2, 1, 0), given.get());
    EXPECT_EQ(given->GetPriority(), 7u);
    EXPECT_EQ(given->GetPosition().x, 30);
    EXPECT_EQ(given->GetRect()->right, 46);
    // The picture was loaded at (2, 1) inside the sprite's layer, so its last pixel (5, 3) is
    // found at (7, 4). The sprite's own place on the screen does not enter into it.
    EXPECT_EQ(PixelAt(*given, 2 + 5, 1 + 3), stored.At(5, 3));

    for (uint32_t priority : {5u, CSprite::kNoPriority}) {
      std::unique_ptr<CSpriteLayer> made(file.LoadSprite("chara.akb", nullptr, type, priority, nullptr, -1, -1, 0));
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(made->GetLayerType(), type);
      const platform::Rect* rect = made->GetRect();
      EXPECT_EQ((std::vector<int32_t>{rect->left, rect->top, rect->right, rect->bottom}),
                (std::vector<int32_t>{0, 0, 6, 4}));
      EXPECT_EQ(made->GetPriority(), priority);
      // A priority of kNoPriority keeps the sprite out of the manager's list. For priority 5 a
      // count of exactly one also rules out a sprite that was registered twice.
      const std::vector<CSprite*> listed = GetSpriteManager()->GetSprites();
      EXPECT_EQ(std::count(listed.begin(), listed.end(), made.get()), priority == 5u ? 1 : 0);
      EXPECT_EQ(PixelAt(*made, 5, 3), stored.At(5, 3));
    }
  }
  EXPECT_EQ(file.LoadSprite("chara.akb", nullptr, 3, 5, nullptr, 0, 0, 0), nullptr) << "a type no sprite has";
  EXPECT_TRUE(shown_.empty());
}

// The stored rectangle comes back for a full picture in mode 0. The other cases, including a
// difference in mode 0, report the canvas at its position: 8 by 6 at (1, 2) gives {1, 2, 9, 8}.
TEST_F(LayerFileTest, RectangleOutDependsOnModeAndKind) {
  const Area stored{2, 1, 5, 4};
  CLayerFile& file = Open({{"base.akb", FullPicture(8, 6, {0, 0, 8, 6}, Varied(8, 6, 3))},
                           {"full.akb", FullPicture(8, 6, stored, Varied(3, 3, 4))},
                           {"diff.akb", Difference(8, 6, stored, Varied(3, 3, 5), "base.png")}});
  struct Case {
    const char* name;
    int32_t mode, x, y;
    platform::Rect expected;
  };
  const Case cases[] = {
      {"full.akb", 0, 1, 2, {2, 1, 5, 4}},  // the header's rectangle, not moved
      {"full.akb", 1, 1, 2, {1, 2, 9, 8}},  // the canvas at its position
      {"full.akb", 2, 0, 0, {0, 0, 8, 6}}, {"diff.akb", 0, 1, 2, {1, 2, 9, 8}}, {"diff.akb", 1, 0, 0, {0, 0, 8, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " mode " << c.mode);
    auto layer = FilledLayer(10, 9, kSentinel);
    // No expected edge is -1, so a rectangle that the load did not write would show up.
    platform::Rect out{-1, -1, -1, -1};
    ASSERT_EQ(file.LoadPicture(c.name, layer.get(), 0, &out, c.x, c.y, c.mode), layer.get());
    EXPECT_EQ(out.left, c.expected.left);
    EXPECT_EQ(out.top, c.expected.top);
    EXPECT_EQ(out.right, c.expected.right);
    EXPECT_EQ(out.bottom, c.expected.bottom);
  }
}

TEST_F(LayerFileTest, LoadPictureExLoadsAtTheOriginInModeZero) {
  const Pixels stored = Varied(3, 3, 6);
  CLayerFile& file = Open({{"full.akb", FullPicture(8, 6, {2, 1, 5, 4}, stored)}});
  auto layer = FilledLayer(10, 9, kSentinel);
  platform::Rect out{};
  // The position (5, 6) and mode 1 passed here must have no effect. If they counted, the canvas
  // would reach 5 + 8 = 13 on a layer 10 wide and be refused, and the rectangle would start at 5
  // and not at the stored 2.
  ASSERT_EQ(file.LoadPictureEx("full.akb", layer.get(), 0, &out, 5, 6, 1), layer.get());
  EXPECT_EQ(out.left, 2);
  EXPECT_EQ(out.right, 5);
  EXPECT_EQ(PixelAt(*layer, 2, 1), stored.At(0, 0));
}

// The whole canvas is measured against the layer, not the stored pixels: the 2 by 2 rectangle
// would fit at (10, 0), yet 10 + 1280 = 1290 goes past 1280 and is refused. The layer's range is
// added to the text when the right or bottom edge is too far. A negative corner or an empty canvas
// is reported with the image range alone, and is refused even when no layer was given.
TEST_F(LayerFileTest, RangeErrorsAreShownAndLeaveTheLayerAsItWas) {
  const std::string japanese = SJ("背景.akb");
  CLayerFile& file = Open({{"bg.akb", FullPicture(1280, 720, {0, 0, 2, 2}, Varied(2, 2, 7))},
                           {"empty.akb", FullPicture(0, 0, {0, 0, 0, 0}, Varied(0, 0, 0))},
                           {japanese, FullPicture(1280, 720, {0, 0, 2, 2}, Varied(2, 2, 8))}});
  struct Case {
    std::string name;
    bool layer;
    int32_t x, y;
    std::string text;
  };
  const Case cases[] = {
      {"bg.akb", true, 10, 0,
       "LoadPicture image range error : bg.akb\n"
       "  Image range > Left =   10, Top =    0, Right = 1290, Bottom =  720\n"
       "  Layer range > Left =    0, Top =    0, Right = 1280, Bottom =  720\n"},
      {"bg.akb", true, 0, 1,
       "LoadPicture image range error : bg.akb\n"
       "  Image range > Left =    0, Top =    1, Right = 1280, Bottom =  721\n"
       "  Layer range > Left =    0, Top =    0, Right = 1280, Bottom =  720\n"},
      {"bg.akb", false, -2, 0,
       "LoadPicture image range error : bg.akb\n"
       "  Image range > Left =   -2, Top =    0, Right = 1278, Bottom =  720\n"},
      {"bg.akb", true, 0, -3,
       "LoadPicture image range error : bg.akb\n"
       "  Image range > Left =    0, Top =   -3, Right = 1280, Bottom =  717\n"},
      {"empty.akb", false, -1, -1,
       "LoadPicture image range error : empty.akb\n"
       "  Image range > Left =    0, Top =    0, Right =    0, Bottom =    0\n"},
      {japanese, true, 1, 0,
       "LoadPicture image range error : 背景.akb\n"
       "  Image range > Left =    1, Top =    0, Right = 1281, Bottom =  720\n"
       "  Layer range > Left =    0, Top =    0, Right = 1280, Bottom =  720\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    shown_.clear();
    auto layer = Counting(1280, 720, kSentinel);
    EXPECT_EQ(file.LoadPicture(c.name, c.layer ? layer.get() : nullptr, 0, nullptr, c.x, c.y, 0), nullptr);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], c.text);
    // The range is checked before the layer is locked, so the count is zero here and not merely
    // balanced.
    EXPECT_EQ(layer->locks, 0);
    EXPECT_EQ(Snapshot(*layer).values, std::vector<uint32_t>(1280 * 720, kSentinel));
  }
}

// A base is found by the name stored in the difference, with the extension replaced by .akb and
// without regard to case, so "D1.BMP" leads to d1.akb and from there to base.akb. The pictures are
// applied from the bottom of that chain upwards.
TEST_F(LayerFileTest, DifferencesKeyTheirColoursOntoTheirBase) {
  const Pixels base = Varied(8, 6, 10);
  const Area r1{2, 1, 6, 4};
  const Pixels d1 = WithGreen(4, 3, 11);
  const Area r2{0, 2, 5, 6};
  const Pixels d2 = WithGreen(5, 4, 12);
  const Area wide{6, 4, 12, 9};  // reaches past the base's canvas
  const Pixels dWide = WithGreen(6, 5, 13);
  const Pixels alpha40 = Varied(8, 6, 14);
  CLayerFile& file = Open({
      {"base.akb", FullPicture(8, 6, {0, 0, 8, 6}, base)},
      // Its margin fill goes to the work layer only, and its stored alpha counts for nothing.
      {"d1.akb", Difference(8, 6, r1, d1, "base.png", kFillMargins, 0xFFFF00FF)},
      {"d2.akb", Difference(8, 6, r2, d2, "D1.BMP")},
      {"green.akb", Difference(8, 6, r1, Solid(4, 3, 0x3000FF00), "base.akb")},
      {"empty.akb", Difference(8, 6, {3, 3, 3, 3}, Solid(0, 0, 0), "base.akb")},
      {"wide.akb", Difference(12, 9, wide, dWide, "base.png")},
      {"colour.akb", FullPicture(8, 6, {0, 0, 8, 6}, alpha40, kColourOnly | 0x40)},
      {"over_colour.akb", Difference(8, 6, r1, d1, "colour.x", kColourOnly | 0xFF)},
  });
  Pixels colourBase = alpha40;
  // Expected form of colour.akb: the stored alpha is dropped and the 0x40 from its flags takes its
  // place in all pixels. A difference laid over it then keeps that 0x40.
  for (uint32_t& pixel : colourBase.values) pixel = (pixel & 0x00FFFFFF) | 0x40000000;

  // A picture on a larger canvas whose other pixels hold `fill`.
  const auto on = [](int32_t width, int32_t height, const Pixels& picture, uint32_t fill) {
    Pixels canvas{width, height, std::vector<uint32_t>(static_cast<size_t>(width * height), fill)};
    for (int32_t y = 0; y < picture.height; ++y) {
      for (int32_t x = 0; x < picture.width; ++x) canvas.values[static_cast<size_t>(y * width + x)] = picture.At(x, y);
    }
    return canvas;
  };
  Pixels afterD1 = base;
  KeyOnto(afterD1, d1, r1, 0, 0);
  // d2 starts from the result of d1, not from the plain base, because d1 is the base it names.
  Pixels afterD2 = afterD1;
  KeyOnto(afterD2, d2, r2, 0, 0);
  Pixels afterWide = on(12, 9, base, 0);  // the rest of a new layer is transparent black
  KeyOnto(afterWide, dWide, wide, 0, 0);
  // The canvas of wide.akb is 12 by 9 but its base covers 8 by 6. Outside the base a given layer
  // shows through where a new one is empty, so the two results differ. A keyed pixel at (8, 6)
  // ends with alpha 0x5A from the sentinel in the given layer and with alpha 0 in the new one.
  Pixels afterWideInLayer = on(12, 9, base, kSentinel);
  KeyOnto(afterWideInLayer, dWide, wide, 0, 0);
  Pixels afterColour = colourBase;
  KeyOnto(afterColour, d1, r1, 0, 0);

  struct Case {
    const char* name;
    const Pixels& expected;
    const Pixels& expectedInLayer;
  };
  // d1.akb is loaded again at the end, after deeper and wider pictures, so that anything those
  // loads left behind in shared buffers would show in its pixels.
  const Case cases[] = {{"d1.akb", afterD1, afterD1},
                        {"d2.akb", afterD2, afterD2},
                        {"green.akb", base, base},
                        {"empty.akb", base, base},
                        {"wide.akb", afterWide, afterWideInLayer},
                        {"over_colour.akb", afterColour, afterColour},
                        {"d1.akb", afterD1, afterD1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Into a given layer, at a position: the canvas lands there and nothing else changes.
    auto layer = Counting(c.expected.width + 3, c.expected.height + 2, kSentinel);
    ASSERT_EQ(file.LoadPicture(c.name, layer.get(), 0, nullptr, 2, 1, 0), layer.get());
    const Area canvas{2, 1, 2 + c.expected.width, 1 + c.expected.height};
    Pixels got{c.expected.width, c.expected.height, {}};
    for (int32_t y = canvas.top; y < canvas.bottom; ++y) {
      for (int32_t x = canvas.left; x < canvas.right; ++x) got.values.push_back(PixelAt(*layer, x, y));
    }
    EXPECT_EQ(got.values, c.expectedInLayer.values);
    EXPECT_EQ(layer->locks, layer->unlocks);
    // Into no layer.
    std::unique_ptr<ILayer> made(file.LoadPicture(c.name, nullptr, 0, nullptr, -1, -1, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Snapshot(*made).values, c.expected.values);
  }
  EXPECT_TRUE(shown_.empty());
}

// A picture that breaks the format gives null and no message, unlike a range error, and leaves the
// layer's pixels untouched. This holds with a given layer and without one.
TEST_F(LayerFileTest, MalformedPicturesAreRefusedWithoutAMessage) {
  const Bytes full = FullPicture(8, 6, {1, 1, 4, 4}, Varied(3, 3, 20));
  const Bytes diff = Difference(8, 6, {1, 1, 4, 4}, Varied(3, 3, 21), "base.png");
  const auto cut = [](const Bytes& file, size_t size) {
    return Bytes(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
  };
  const auto withRect = [](Area rect) { return FullPicture(8, 6, rect, Solid(0, 0, 0)); };
  const auto over = [](const std::string& base) { return Difference(8, 6, {1, 1, 4, 4}, Varied(3, 3, 22), base); };
  Bytes badMagic = full;
  badMagic[3] = '-';

  // Nine differences, each over the next, over a full picture; the second of them starts a chain of eight.
  std::map<std::string, Bytes> chain{{"base.akb", full}};
  // chain1 names chain2 and so on up to chain9, which names the full picture. Loading chain1
  // therefore needs nine differences and loading chain2 eight, one on either side of the depth
  // limit.
  for (int k = 1; k <= 9; ++k) {
    chain["chain" + std::to_string(k) + ".akb"] = over(k < 9 ? "chain" + std::to_string(k + 1) + ".png" : "base.png");
  }

  struct Case {
    std::string what;
    Bytes picture;
    // One read means that the picture itself was enough to refuse it and that no base was fetched.
    // The cycle through other.akb needs two: pic, then other, and the load stops when other names
    // pic again.
    int reads = 1;  // members read before the refusal
  };
  std::vector<Case> cases;
  for (const size_t size : {0, 1, 4, 8, 16, 31})
    cases.push_back({"full picture cut at " + std::to_string(size), cut(full, size)});
  for (const size_t size : {31, 32, 40, 63})
    cases.push_back({"difference cut at " + std::to_string(size), cut(diff, size)});
  cases.push_back({"bad magic", badMagic});
  cases.push_back({"rectangle left of the canvas", withRect({-1, 0, 2, 2})});
  cases.push_back({"rectangle above the canvas", withRect({0, -4, 2, 2})});
  cases.push_back({"rectangle right of the canvas", withRect({0, 0, 9, 2})});
  cases.push_back({"rectangle below the canvas", withRect({0, 0, 2, 7})});
  cases.push_back({"rectangle turned over sideways", withRect({3, 0, 2, 2})});
  cases.push_back({"rectangle upside down", withRect({0, 3, 2, 2})});
  // These base names are turned down before they are looked up in the archive, so the read count
  // stays at one and no exception for a missing member arises.
  cases.push_back({"base name without a full stop", over("base")});
  cases.push_back({"absolute base name", over("/base.png")});
  cases.push_back({"base name leaving the folder", over("..\\base.png")});
  cases.push_back({"a difference over itself", over("PIC.png")});
  cases.push_back({"a difference over one over it", over("other.png"), 2});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, Bytes> members = chain;
    members["pic.akb"] = c.picture;
    members["other.akb"] = over("pic.x");
    CountingLayerFile& file = Open(members);
    // Counted after Open and before the first load, so that what the archive object itself holds
    // is left out of the comparison.
    const size_t blocks = PrivateHeapLiveBlocks();
    auto layer = Counting(8, 6, kSentinel);
    EXPECT_EQ(file.LoadPicture("pic.akb", layer.get(), 0, nullptr, 0, 0, 0), nullptr);
    // Checked between the two loads, because the counter runs on and the second load adds its own
    // reads.
    EXPECT_EQ(file.reads, c.reads);
    EXPECT_EQ(file.LoadPicture("pic.akb", nullptr, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(layer->locks, layer->unlocks);
    EXPECT_EQ(Snapshot(*layer).values, std::vector<uint32_t>(48, kSentinel));
    EXPECT_LE(PrivateHeapLiveBlocks(), blocks + static_cast<size_t>(c.reads))
        << "at most a kept buffer per member read";
    // From here on the reference `file` is dangling. The next round opens another archive.
    file_.reset();
    EXPECT_EQ(PrivateHeapLiveBlocks(), blocks) << "the archive gives its read buffers back";
    EXPECT_TRUE(shown_.empty());
  }

  CLayerFile& file = Open(chain);
  auto layer = Counting(8, 6, kSentinel);
  EXPECT_EQ(file.LoadPicture("chain1.akb", layer.get(), 0, nullptr, 0, 0, 0), nullptr) << "nine deep";
  EXPECT_EQ(layer->locks, layer->unlocks);
  EXPECT_EQ(Snapshot(*layer).values, std::vector<uint32_t>(48, kSentinel));
  EXPECT_EQ(file.LoadPicture("chain2.akb", layer.get(), 0, nullptr, 0, 0, 0), layer.get()) << "eight deep";
  EXPECT_EQ(layer->locks, layer->unlocks);
}

// A member that is not in the archive raises a CString where a malformed one gives null. The text
// names the member that was looked for, so the base "nowhere.png" is reported as nowhere.akb, even
// when it lies two levels down.
TEST_F(LayerFileTest, AMissingMemberThrowsAndEverythingTakenIsGivenBack) {
  CLayerFile& file = Open({{"base.akb", FullPicture(8, 6, {0, 0, 8, 6}, Varied(8, 6, 30))},
                           {"lost.akb", Difference(8, 6, {1, 1, 3, 3}, Varied(2, 2, 31), "nowhere.png")},
                           {"over_lost.akb", Difference(8, 6, {1, 1, 3, 3}, Varied(2, 2, 32), "lost.png")}});
  struct Case {
    const char* name;
    const char* missing;
  };
  const Case cases[] = {{"absent.akb", "absent.akb"}, {"lost.akb", "nowhere.akb"}, {"over_lost.akb", "nowhere.akb"}};
  const size_t before = PrivateHeapLiveBlocks();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t blocks = PrivateHeapLiveBlocks();
    auto layer = Counting(8, 6, kSentinel);
    // The casts give both entries the type ILayer*, which the braced list needs to deduce its
    // element type.
    for (ILayer* target : {static_cast<ILayer*>(layer.get()), static_cast<ILayer*>(nullptr)}) {
      try {
        file.LoadPicture(c.name, target, 0, nullptr, 0, 0, 0);
        ADD_FAILURE() << "no exception";
      } catch (const CString& error) {
        EXPECT_EQ(error.GetText(), SJ("ファイルオープンエラー\n") + c.missing);
      }
    }
    EXPECT_EQ(layer->locks, layer->unlocks);
    EXPECT_EQ(Snapshot(*layer).values, std::vector<uint32_t>(48, kSentinel));
    // The members read before the missing one (two at most) keep their read buffers.
    EXPECT_LE(PrivateHeapLiveBlocks(), before + 2);
    EXPECT_GE(PrivateHeapLiveBlocks(), blocks) << "a kept buffer is not given back twice";
    EXPECT_EQ(file.GetSize(), 0u) << "no member is left open";
  }
  // The archive is still usable afterwards, and gives everything back when it goes.
  auto layer = FilledLayer(8, 6, kSentinel);
  EXPECT_EQ(file.LoadPicture("base.akb", layer.get(), 0, nullptr, 0, 0, 0), layer.get());
  file_.reset();
  EXPECT_EQ(PrivateHeapLiveBlocks(), before);
}

TEST_F(LayerFileTest, ReadFileReadsTheWholeMemberIntoThePrivateHeap) {
  const Bytes bytes = {1, 2, 3, 4, 5, 6, 7};
  CLayerFile& file = Open({{"x.bin", bytes}, {"empty.bin", {}}});
  const size_t blocks = PrivateHeapLiveBlocks();
  {
    // The inner scope ends the buffer's life before the last count, which shows that its
    // destructor frees the block even after an allocation that threw.
    ILayerBuffer buffer;
    EXPECT_EQ(file.ReadFile("x.bin", &buffer), 1);
    EXPECT_EQ(Bytes(buffer.GetData(), buffer.GetData() + buffer.GetSize()), bytes);
    EXPECT_EQ(PrivateHeapLiveBlocks(), blocks + 1);
    EXPECT_EQ(file.GetSize(), 0u) << "the member is closed again";
    EXPECT_EQ(file.ReadFile("empty.bin", &buffer), 1);
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(PrivateHeapLiveBlocks(), blocks + 1) << "the block was kept, or replaced";
    try {
      buffer.Alloc(SIZE_MAX);
      ADD_FAILURE() << "no exception";
    } catch (const CString& error) {
      EXPECT_EQ(error.GetText(), SJ("ファイルバッファの作成に失敗しました"));
    }
  }
  EXPECT_EQ(PrivateHeapLiveBlocks(), blocks);
}

// The capacity grows to exactly the size asked for and does not shrink: after 100, a request for
// 10 or 0 keeps the block, 101 replaces it, and 50 then leaves the capacity at 101. One block is
// live throughout, so a replaced block is given back.
TEST_F(LayerFileTest, ABufferKeepsItsBlockWhileItIsLargeEnough) {
  const size_t blocks = PrivateHeapLiveBlocks();
  ILayerBuffer buffer;
  buffer.Alloc(100);
  const uint8_t* block = buffer.GetData();
  // A new block may come back at the old one's address: the capacity tells a replaced block.
  struct Case {
    size_t size;
    size_t capacity;
  };
  const Case cases[] = {{100, 100}, {10, 100}, {0, 100}, {101, 101}, {50, 101}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const size_t capacity = buffer.GetCapacity();
    buffer.Alloc(c.size);
    EXPECT_EQ(buffer.GetSize(), c.size);
    EXPECT_EQ(buffer.GetCapacity(), c.capacity);
    if (c.capacity == capacity) {
      EXPECT_EQ(buffer.GetData(), block) << "kept";
    }
    block = buffer.GetData();
    EXPECT_EQ(PrivateHeapLiveBlocks(), blocks + 1);
  }
  buffer.Free();
  EXPECT_EQ(buffer.GetData(), nullptr);
  EXPECT_EQ(PrivateHeapLiveBlocks(), blocks);
}

TEST_F(LayerFileTest, PicturesAreReadIntoTheSameBufferEveryLoadOneForEachDepthOfADifference) {
  const Bytes huge(kKeptReadBufferBytes + 1, 0);  // no picture: read, then refused
  CountingLayerFile& file = Open({{"large.akb", FullPicture(64, 32, {0, 0, 64, 32}, Varied(64, 32, 40))},
                                  {"small.akb", FullPicture(8, 6, {0, 0, 8, 6}, Varied(8, 6, 41))},
                                  {"over.akb", Difference(8, 6, {1, 1, 3, 3}, Varied(2, 2, 42), "small.png")},
                                  {"huge.akb", huge}});
  const size_t blocks = PrivateHeapLiveBlocks();
  auto layer = FilledLayer(64, 32, kSentinel);
  // The order matters. large.akb comes first and makes the first buffer big enough for the later
  // pictures, so its address can stay the same. Growing it later could move the block.
  for (const char* name : {"large.akb", "small.akb", "over.akb", "large.akb"}) {
    EXPECT_EQ(file.LoadPicture(name, layer.get(), 0, nullptr, 0, 0, 0), layer.get()) << name;
  }
  // Four loads make five reads, because over.akb also reads small.akb as its base. That base is
  // entry 3 and goes to the buffer of the second depth.
  ASSERT_EQ(file.blocksRead.size(), 5u);
  const uint8_t* first = file.blocksRead[0];
  EXPECT_EQ(file.blocksRead, (std::vector<const uint8_t*>{first, first, first, file.blocksRead[3], first}))
      << "the picture asked for goes to one block; the base under a difference to another";
  // The comparison above sets entry 3 against itself, so this line is what proves that the base
  // has a block of its own. Sharing one would overwrite the difference while it is still needed.
  EXPECT_NE(file.blocksRead[3], first);
  EXPECT_EQ(PrivateHeapLiveBlocks(), blocks + 2);

  EXPECT_EQ(file.LoadPicture("huge.akb", layer.get(), 0, nullptr, 0, 0, 0), nullptr);
  // The huge member went into the buffer of the first depth, which is freed for its size although
  // the picture was refused. The block that remains belongs to the second depth.
  EXPECT_EQ(PrivateHeapLiveBlocks(), blocks + 1) << "a buffer grown past the kept size is freed after its load";
}

TEST(SaveLayerBitmap, WritesTheTopLeft1280By720AsA24BitBitmap) {
  TempFolder temp;
  // Gives each position its own colour, so a shifted, flipped or swapped image cannot match. Blue
  // and green hold the low bytes of x and y, and red holds their high bits in separate halves:
  // (1279, 719) gives 0x7F24CFFF. The alpha 0x7F must not appear in the file.
  const auto pixel = [](int32_t x, int32_t y) {
    return 0x7F000000u | static_cast<uint32_t>((x >> 8) | (y >> 8) << 4) << 16 | static_cast<uint32_t>(y & 0xFF) << 8 |
           static_cast<uint32_t>(x & 0xFF);
  };
  // The lengths are given explicitly because the pieces contain zero bytes, at which a plain C
  // string would end.
  std::string header = std::string("BM") + std::string("\x36\x30\x2A\x00", 4) + std::string(4, '\0') +
                       std::string("\x36\x00\x00\x00", 4);
  header += std::string("\x28\x00\x00\x00", 4) + std::string("\x00\x05\x00\x00", 4) +
            std::string("\xD0\x02\x00\x00", 4) + std::string("\x01\x00\x18\x00", 4) + std::string(4, '\0') +
            std::string("\x00\x30\x2A\x00", 4) + std::string(16, '\0');
  std::string expected = header;
  // Rows run from the bottom up and each pixel is written blue, green, red. A row takes 1280 * 3 =
  // 3840 bytes, already a multiple of four, so no padding is needed.
  for (int32_t y = 719; y >= 0; --y) {
    for (int32_t x = 0; x < 1280; ++x) {
      const uint32_t p = pixel(x, y);
      expected += {static_cast<char>(p), static_cast<char>(p >> 8), static_cast<char>(p >> 16)};
    }
  }
  // 54 header bytes and 1280 * 720 * 3 = 2764800 pixel bytes.
  ASSERT_EQ(expected.size(), 2764854u);

  struct Case {
    int32_t width, height;
    bool written;
  };
  // Being one pixel short in either direction is enough to refuse the layer, and then no file is
  // made. The larger layer must give the same bytes as the exact one, since a pixel's colour
  // depends on its position alone.
  const Case cases[] = {
      {1024, 768, false}, {1279, 720, false}, {1280, 719, false}, {1280, 720, true}, {1920, 1080, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
    CDIB layer;
    layer.Create(c.width, c.height);
    for (int32_t y = 0; y < c.height; ++y) {
      for (int32_t x = 0; x < c.width; ++x) SetPixel(layer, x, y, pixel(x, y));
    }
    const std::string path = temp / (std::to_string(c.width) + ".bmp");
    EXPECT_EQ(SaveLayerBitmap(&layer, path), c.written ? 1 : 0);
    EXPECT_EQ(HostFileExists(path), c.written);
    if (c.written) {
      // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files, each over two
      // million bytes long.
      EXPECT_TRUE(ReadHostFile(path) == expected);
    }
  }

  CDIB layer;
  layer.Create(1280, 720);
  EXPECT_EQ(SaveLayerBitmap(nullptr, temp / "none.bmp"), 0);
  EXPECT_EQ(SaveLayerBitmap(&layer, ""), 0);
  // A plain file stands where the path needs a folder, so the bitmap cannot be created and the
  // result is 0, the same answer as for a null layer or an empty path.
  WriteHostFile(temp / "file", "not a folder");
  EXPECT_EQ(SaveLayerBitmap(&layer, temp / "file/shot.bmp"), 0);
}

}  // namespace
