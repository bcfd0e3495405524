// The letter on a stage whose animations run tick by tick: a letter picture in sprite layer 5
// whose every pixel tells where it lies (its alpha varies too, so that a copy that blends shows),
// the transition patterns the tests use in the data archive, a model of the letter built pixel by
// pixel from the pieces, and a journal of the pieces' own sprites as they come into view.
#pragma once
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/letter.h"
#include "graphics/sprite_manager.h"
#include "stage_command_fixture.h"

namespace letter_test {

constexpr int32_t kSourceWidth = 400;
constexpr int32_t kSourceHeight = 300;
constexpr int32_t kPiecePattern = 7;

// The letter picture's pixel: blue and green the column, green and red the row, the alpha mixed
// from both.
inline uint32_t SourcePixel(int32_t x, int32_t y) {
  return static_cast<uint32_t>((x * 7 + y * 3) & 0xFF) << 24 | static_cast<uint32_t>(y & 0xFFF) << 12 |
         static_cast<uint32_t>(x & 0xFFF);
}

// Every pixel of a layer, rows from the top.
inline std::vector<uint32_t> Pixels(ILayer* layer) {
  std::vector<uint32_t> pixels;
  layer->Lock();
  for (int32_t y = 0; y < layer->GetHeight(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(layer->GetPixelAddress(0, y));
    pixels.insert(pixels.end(), row, row + layer->GetWidth());
  }
  layer->Unlock();
  return pixels;
}

// The letter as it must look: each piece's pixels that lie on the screen and on the picture, the
// later over the earlier; every other pixel transparent.
class LetterModel {
 public:
  LetterModel() : pixels_(size_t{letter::kWidth} * letter::kHeight, 0) {}
  void Add(const LetterPiece& piece) {
    const int64_t left = std::max<int64_t>(piece.x, 0);
    const int64_t right = std::min<int64_t>(int64_t{piece.x} + piece.width, letter::kWidth);
    const int64_t top = std::max<int64_t>(piece.y, 0);
    const int64_t bottom = std::min<int64_t>(int64_t{piece.y} + piece.height, letter::kHeight);
    for (int64_t y = top; y < bottom; ++y) {
      for (int64_t x = left; x < right; ++x) {
        const int64_t sx = x - piece.x + piece.sourceX;
        const int64_t sy = y - piece.y + piece.sourceY;
        if (sx < 0 || sy < 0 || sx >= kSourceWidth || sy >= kSourceHeight) continue;
        pixels_[static_cast<size_t>(y * letter::kWidth + x)] =
            SourcePixel(static_cast<int32_t>(sx), static_cast<int32_t>(sy));
      }
    }
  }
  // "" when the layer shows the model, else how many pixels differ and the first of them.
  std::string Differences(ILayer* layer) const {
    const std::vector<uint32_t> seen = Pixels(layer);
    if (seen.size() != pixels_.size()) return "the letter is " + std::to_string(seen.size()) + " pixels";
    size_t count = 0;
    size_t first = 0;
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i] != pixels_[i] && count++ == 0) first = i;
    }
    if (count == 0) return "";
    char text[128];
    std::snprintf(text, sizeof text, "%zu pixels differ, first at (%zu, %zu): %08X for %08X", count,
                  first % letter::kWidth, first / letter::kWidth, seen[first], pixels_[first]);
    return text;
  }

 private:
  std::vector<uint32_t> pixels_;
};

class LetterTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    for (int32_t pattern : {kPiecePattern, letter::kClearPattern}) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d.bin", pattern);
      dataMembers_.push_back({name, std::vector<uint8_t>(size_t{1280} * 720, 128)});
    }
  }
  void TearDown() override {
    app_->onTick = nullptr;
    StageCommandTest::TearDown();
  }

  // A new stage with the letter picture in layer 5.
  void StartLetterStage() {
    StartStage({});
    PutLetterPicture();
  }
  // The letter picture put into layer 5, in place of what the layer held.
  void PutLetterPicture() {
    document_->RemoveSpriteLayer(letter::kSourceLayer);
    std::unique_ptr<CSpriteLayer> source(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(source->Create(0, 0, kSourceWidth, kSourceHeight, CSprite::kNoPriority));
    source->Lock();
    for (int32_t y = 0; y < kSourceHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(source->GetPixelAddress(0, y));
      for (int32_t x = 0; x < kSourceWidth; ++x) row[x] = SourcePixel(x, y);
    }
    source->Unlock();
    document_->RegisterSpriteLayer(letter::kSourceLayer, std::move(source));
  }

  static std::vector<CSprite*> Listed() { return GetSpriteManager()->GetSprites(); }
  // The sprites listed now that were not in `before`.
  static std::vector<CSprite*> Added(const std::vector<CSprite*>& before) {
    std::vector<CSprite*> added;
    for (CSprite* sprite : Listed()) {
      if (std::find(before.begin(), before.end(), sprite) == before.end()) added.push_back(sprite);
    }
    return added;
  }

  // From now on, each tick notes the sprites coming into view other than those in `known` (the
  // pieces' own) as "x,y wxh pattern n"; a note the same as the tick before is not repeated.
  void JournalPieces(std::vector<CSprite*> known) {
    pieces_.clear();
    app_->onTick = [this, known = std::move(known), last = std::string()]() mutable {
      std::string notes;
      for (CSprite* sprite : Listed()) {
        auto* layer = dynamic_cast<CSpriteLayer*>(sprite);
        if (std::find(known.begin(), known.end(), sprite) != known.end() || !layer || !sprite->IsAnimating()) continue;
        const platform::Rect* rect = sprite->GetRect();
        notes += std::to_string(rect->left) + "," + std::to_string(rect->top) + " " + std::to_string(rect->Width()) +
                 "x" + std::to_string(rect->Height()) + (sprite->IsVisible() ? "" : " hidden") + " pattern " +
                 std::to_string(layer->GetLoadedPattern());
      }
      // A tick between two pieces has none coming into view.
      if (!notes.empty() && notes != last) pieces_.push_back(notes);
      last = notes;
    };
  }

  std::vector<std::string> pieces_;
};

inline LetterPiece Piece(int32_t x, int32_t y, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                         int32_t ticks = 6, int32_t pattern = kPiecePattern) {
  return {x, y, sourceX, sourceY, width, height, ticks, pattern};
}

}  // namespace letter_test
