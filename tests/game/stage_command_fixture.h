// The game commands that animate the stage, on a real document whose animations run on the
// test's own task list: every pump of a blocking play moves the injected clock one tick on and
// runs the due tasks once, and Tick does the same for an animation that plays without waiting,
// so that a test reads the sprites tick by tick and never sleeps. Sprite layers 0 (the screen),
// 2 (the screen image), 3 and 6 are registered, filled with kUntouched.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/akb_writer.h"
#include "frame/app_task.h"
#include "frame/user_config.h"
#include "game/func_exec.h"
#include "game/game_command_fixture.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/screen_layers.h"
#include "platform/clock.h"
#include "support/flat_picture.h"
#include "support/test_screen_host.h"
#include "support/ticking_app.h"
#include "ui/screen_context.h"

class StageCommandTest : public GameCommandTest {
 protected:
  static constexpr int32_t kBelow = 99;  // a value the script left under the command's arguments
  static constexpr uint32_t kUntouched = 0xFF123456;

  std::unique_ptr<CWinApp> MakeApplication() override {
    auto app = std::make_unique<TickingApp>();
    app_ = app.get();
    return app;
  }
  void SetUp() override {
    GameCommandTest::SetUp();
    platform::SetClockSource([this] { return app_->now; });
    SetScreenHost(&app_->host);
  }
  void TearDown() override {
    document_.reset();
    SetScreenHost(nullptr);
    platform::SetClockSource(nullptr);
    GameCommandTest::TearDown();
  }
  // A new document on the layer and data members given, with the stage's layers and a value of
  // the script's on the stack.
  void StartStage(const std::vector<ArchiveMember>& layerMembers) {
    document_.reset();
    Start({{"start.mes", "end\n"}}, layerMembers);
    for (int32_t number : {CScreenLayers::kScreenLayer, CScreenLayers::kImageLayer, CScreenLayers::kWorkLayer,
                           CScreenLayers::kTransitionLayer}) {
      std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
      ASSERT_TRUE(layer->Create(0, 0, 1280, 720, CSprite::kNoPriority));
      layer->FillRect(0, 0, 1280, 720, kUntouched, 1);
      document_->RegisterSpriteLayer(number, std::move(layer));
    }
    document_->GetEffectSprite()->SetTaskList(&app_->tasks);
    document_->GetScriptEngine().Push(CScriptValue(kBelow));
  }
  CFuncExec& Exec() { return dynamic_cast<CFuncExec&>(*document_->GetScriptEngine().GetExecLibrary()); }
  CSpriteLayer* Layer(int32_t number) { return document_->FindSpriteLayer(number); }
  // Runs the command with the scene skip as given; the stack is then left as the command left it.
  void Run(int32_t number, const std::vector<CScriptValue>& popped, bool skipping) {
    SetConfigInt("/Config/SceneSkip", skipping ? 1 : 0);
    Command(number, popped);
    SetConfigInt("/Config/SceneSkip", 0);
  }
  // Back to the script's own value only.
  void ResetStack() {
    CScriptEngine& engine = document_->GetScriptEngine();
    while (engine.GetStackSize() > 0) engine.Pop();
    engine.Push(CScriptValue(kBelow));
  }
  void Tick() { app_->Tick(); }

  TickingApp* app_ = nullptr;
};
