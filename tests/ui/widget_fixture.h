// The toolkit's widgets under test: a bare screen on the screen fixture's game, whose layer
// archive holds one region-coloured sheet of the cuts given, and layers to draw on.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "graphics/layer.h"
#include "graphics/sprite_layer.h"
#include "support/screen_fixture.h"
#include "ui/select.h"

// A screen with nothing of its own: the widgets run on its services.
class BareScreen : public ISelect {
 public:
  using ISelect::ISelect;
};

class WidgetTest : public ScreenFixture {
 protected:
  static constexpr const char* kSheetName = "widgets.akb";

  // The sheet's cuts (none unless a test names them), drawn in kSheetStates states, and its size.
  virtual std::span<const SheetCut> SheetCuts() const { return {}; }
  virtual platform::Point SheetSize() const { return {8, 8}; }
  static constexpr int32_t kSheetStates = 4;

  // The game with the sheet, and the screen on it.
  void SetUp() override {
    ScreenFixture::SetUp();
    const platform::Point size = SheetSize();
    Start({{"start.mes", "end\n"}},
          {{kSheetName,
            MakeRegionSheet(SheetCuts(), kSheetStates, static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y))}});
    screen_ = std::make_unique<BareScreen>(MakeScreenContext());
  }
  void TearDown() override {
    screen_.reset();
    ScreenFixture::TearDown();
  }

  // A layer of its own, off the draw list, each pixel the colour (B, G, R, A from the low byte).
  std::unique_ptr<CSpriteLayer> MakeLayer(int32_t width, int32_t height, uint32_t colour = 0) {
    std::unique_ptr<CSpriteLayer> layer(screen_->CreateSprite(0, 0, width, height, kOffTheDrawList, ILayer::kDib));
    EXPECT_NE(layer, nullptr);
    if (layer) layer->GetLayer()->FillRect(0, 0, width, height, colour, 1);
    return layer;
  }
  std::unique_ptr<CSpriteLayer> LoadSheet() {
    return std::unique_ptr<CSpriteLayer>(
        screen_->LoadPictureSprite(kSheetName, nullptr, ILayer::kDib, kOffTheDrawList, nullptr, 0, 0));
  }

  static constexpr uint32_t kOffTheDrawList = 0xFFFFFFFF;

  std::unique_ptr<BareScreen> screen_;
};
