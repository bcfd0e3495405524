// What the tests of the button bar and the message window share: a bar with no window of its
// own, the bar's shared state as a game starts it, and the page layer the window reveals from.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/mes_button.h"
#include "script/document.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"

class PlainBar final : public CMesButton {
 public:
  explicit PlainBar(const ScreenContext& context) : CMesButton(context, true) {}
  void ShowWindowAnimated(bool) override {}
  void ApplyWindowColor() override {}
  void ResetWindow() override {}
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override { return {}; }
};

class BarFixture : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The parts are shared by the whole program: each test starts from a new game's state.
    MesButtonParts& parts = SharedMesButtonParts().Get();
    parts.readSkipFlag = 0;
    parts.messageId = -1;
    parts.barOpen = 1;
  }
  // A page layer 1280 wide registered as `number`, which text register 53 then names. Call it
  // after Start.
  CSpriteLayer* AddPageLayer(int32_t number, int32_t height) {
    std::unique_ptr<CSpriteLayer> page(CreateSpriteLayer(0));
    EXPECT_EQ(page->Create(0, 0, 1280, height, CSprite::kNoPriority), 1);
    CSpriteLayer* made = page.get();
    document_->RegisterSpriteLayer(number, std::move(page));
    MakeScreenContext().flags->systemValues[CScriptFlags::kTextLayer] = CScriptValue(number);
    return made;
  }
};
