// Pictures of the layer archive into sprites: a new sprite of the type at (0, 0) with the
// priority, or the pixels into a given sprite that keeps its place and priority; nothing for a
// picture the archive does not hold.
#include "effects/sprite_image_loader.h"

#include <memory>

#include "graphics/sprite_texture.h"
#include "stage_command_fixture.h"

namespace {

constexpr uint32_t kGreen = 0xFF20C040;

// The archive holds one picture of 48 by 32 pixels, so any name but leaf.akb stands for a missing
// one.
class SpriteImageLoaderTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    StartStage({FlatPicture("leaf.akb", 48, 32, kGreen)});
  }
  // The reference points into document_, so it must not be kept past a new StartStage or TearDown,
  // which both reset the document.
  CSpriteLayerFile& File() { return *document_->GetLayerFile(); }
};

TEST_F(SpriteImageLoaderTest, ANewSpriteTakesThePictureAtTheOriginWithThePriority) {
  for (int type : {ILayer::kDib, ILayer::kTexture}) {
    SCOPED_TRACE("type " + std::to_string(type));
    // With no sprite given the loader makes one, and the caller owns it.
    std::unique_ptr<CSpriteLayer> sprite(LoadSpriteImage(File(), "leaf.akb", nullptr, type, 9));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetLayerType(), type);
    EXPECT_EQ(sprite->GetPriority(), 9u);
    EXPECT_EQ(sprite->GetPosition().x, 0);
    EXPECT_EQ(sprite->GetPosition().y, 0);
    EXPECT_EQ(sprite->GetRect()->right, 48);
    EXPECT_EQ(sprite->GetRect()->bottom, 32);
    // At 48 by 32 the last pixel is (47, 31), so this shows the picture reaches its far corner.
    EXPECT_EQ(LayerPixel(sprite.get(), 47, 31), kGreen);
  }
}

TEST_F(SpriteImageLoaderTest, AGivenSpriteKeepsItsPriorityAndPlace) {
  std::unique_ptr<CSpriteLayer> sprite(CreateSpriteLayer(ILayer::kDib));
  ASSERT_TRUE(sprite->Create(200, 100, 64, 64, 4));
  // The same pointer comes back, so it is only compared: a second owner would delete the sprite
  // twice. Priority 11 differs from the sprite's 4 to show that the argument is ignored here.
  EXPECT_EQ(LoadSpriteImage(File(), "leaf.akb", sprite.get(), ILayer::kDib, 11), sprite.get());
  EXPECT_EQ(sprite->GetPriority(), 4u);
  EXPECT_EQ(sprite->GetPosition().x, 200);
  EXPECT_EQ(LayerPixel(sprite.get(), 10, 10), kGreen);
}

TEST_F(SpriteImageLoaderTest, AMissingPictureGivesNothing) {
  std::unique_ptr<CSpriteLayer> sprite(CreateSpriteLayer(ILayer::kDib));
  ASSERT_TRUE(sprite->Create(0, 0, 64, 64, 4));
  // A known fill lets the pixel check below notice a failed load that cleared or overwrote the
  // sprite.
  sprite->FillRect(0, 0, 64, 64, kUntouched, 1);
  EXPECT_EQ(LoadSpriteImage(File(), "gone.akb", nullptr, ILayer::kDib, 9), nullptr);
  EXPECT_EQ(LoadSpriteImage(File(), "gone.akb", sprite.get(), ILayer::kDib, 9), nullptr);
  EXPECT_EQ(LayerPixel(sprite.get(), 10, 10), kUntouched);
  // front() is evaluated only when the check fails, so never on an empty list.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(SpriteImageLoaderTest, AnEffectSpriteIsANewTextureSpriteWithThePriority) {
  std::unique_ptr<CSpriteLayer> sprite(LoadEffectSprite(File(), "leaf.akb", 12));
  ASSERT_NE(sprite, nullptr);
  EXPECT_NE(dynamic_cast<CSpriteTexture*>(sprite.get()), nullptr);
  EXPECT_EQ(sprite->GetPriority(), 12u);
  EXPECT_EQ(sprite->GetRect()->right, 48);
}

}  // namespace
