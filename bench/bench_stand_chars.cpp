// Four standing characters cross-fading at once (the goal: a frame at most 1.3 times the
// baseline's time): the sample game's characters A and B (2048 by 1000 pictures of its layer
// archive) at the four stage positions, each cross-fading to the other character's picture and
// back over long steps, one animation tick and one drawn frame per iteration. The baseline draws the same four pictures
// as plain texture sprites at the same places, with nothing of the characters' machinery in between. Both run in the
// same program on the same drawing object, over the same background.
//
// Without an X server the drawing object renders on SDL's software renderer off screen and each
// frame ends by reading one pixel back; under xvfb-run it draws into a window and presents.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/register_engine.h"
#include "frame/app_task.h"
#include "game/stand_char_layout.h"
#include "game/stand_char_manager.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_texture.h"
#include "media/emote_manager.h"
#include "platform/geometry.h"
#include "script/document.h"
#include "support/comparisons.h"
#include "support/drawing_game.h"
#include "support/redraw_screen.h"
#include "ui/screen_context.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kPositions = 4;
constexpr int32_t kFullSize = 100;
// Long enough that re-queueing the cross-fades (untimed) is rare.
constexpr int32_t kCrossFadeFrames = 200;

struct Character {
  const char* picture;
  const char* changed;  // the picture it cross-fades to and back from
};
const Character kCharacters[kPositions] = {
    {"a01.akb", "b01.akb"},
    {"b01.akb", "a01.akb"},
    {"a01.akb", "b01.akb"},
    {"b01.akb", "a01.akb"},
};

// The game of the benchmark in a temporary folder (support/drawing_game.h): the sample game's
// layer archive (its characters) and data archive.
bench::DrawingGame& Game() {
  static auto* game =
      new bench::DrawingGame("vorlent-bench-stand-chars", "standing characters", {"layer.arc", "data.arc"}, {});
  return *game;
}

// The background both ways draw under the characters: a vertical gradient.
CSpriteTexture& Background() {
  static CSpriteTexture* sprite = [] {
    Game();
    auto* made = new CSpriteTexture;
    made->Create(0, 0, kScreenWidth, kScreenHeight, 1);
    made->Lock();
    for (int32_t y = 0; y < kScreenHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(made->GetPixelAddress(0, y));
      for (int32_t x = 0; x < kScreenWidth; ++x)
        row[x] = 0xFF000000u | static_cast<uint32_t>(y * 160 / kScreenHeight) << 8 | 0x60;
    }
    made->Unlock();
    return made;
  }();
  return *sprite;
}

// The baseline: each character's picture as a plain texture sprite where the stage puts it.
std::vector<std::unique_ptr<CSpriteLayer>>& PlainSprites() {
  static auto* sprites = [] {
    auto* made = new std::vector<std::unique_ptr<CSpriteLayer>>;
    CSpriteLayerFile* pictures = Game().document().GetLayerFile();
    for (int32_t position = 0; position < kPositions; ++position) {
      const int32_t kind = stand_char::KindOf(kCharacters[position].picture);
      EmotePositionPreset preset;
      EmoteManager::GetPositionPreset(position, &preset);
      const float scale = stand_char::ScaleFactor(kFullSize);
      std::unique_ptr<CSpriteLayer> sprite(pictures->LoadSprite(
          kCharacters[position].picture, nullptr, 2, static_cast<uint32_t>(preset.order + 5), nullptr, -1, -1, 0));
      if (!sprite) std::abort();
      sprite->SetPosition(stand_char::SpriteX(preset.x, kScreenWidth), stand_char::BaseLine(kind, scale, preset.y));
      sprite->SetPriority(static_cast<uint32_t>(preset.order + 5));
      made->push_back(std::move(sprite));
    }
    return made;
  }();
  return *sprites;
}

void ShowPlainSprites(bool shown) {
  for (auto& sprite : PlainSprites()) sprite->SetVisible(shown ? 1 : 0);
}

void BM_PlainSprites(benchmark::State& state) {
  Background().SetVisible(1);
  ShowPlainSprites(true);
  Redraw();  // the first frame uploads every picture
  // A frame that shows what the last one did is drawn nowhere: each frame moves the pictures a
  // pixel to and fro, so that each is drawn again over its whole area, as a cross-fading
  // character is.
  int32_t nudge = 1;
  for (auto _ : state) {
    for (auto& sprite : PlainSprites()) {
      const platform::Point at = sprite->GetPosition();
      sprite->SetPosition(at.x + nudge, at.y);
    }
    nudge = -nudge;
    Redraw();
    bench::FinishEngineFrame();
  }
  ShowPlainSprites(false);
  Background().SetVisible(0);
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

// The engine: the manager with its four characters, their animation on a task list of its own
// that nothing runs: the benchmark gives each frame its tick.
struct Stage {
  CAppTask tasks;
  std::unique_ptr<CStandCharManager> manager;
  bool changed = false;  // which way the next cross-fades go
};

Stage& StandingStage() {
  static Stage* stage = [] {
    auto* made = new Stage;
    ScreenContext context;
    context.document = &Game().document();
    context.layerFile = Game().document().GetLayerFile();
    made->manager = std::make_unique<CStandCharManager>(context);
    made->manager->SetTaskList(&made->tasks);
    for (int32_t position = 0; position < kPositions; ++position)
      made->manager->Show(kCharacters[position].picture, static_cast<uint32_t>(position), kFullSize, 1, 255);
    // Nothing runs the task list: the fade-ins end at once.
    made->manager->GetAnimation().Finish();
    made->manager->Settle();
    if (!Game().messages().empty()) {
      std::fprintf(stderr, "the characters did not come on: %s\n", Game().messages().c_str());
      std::abort();
    }
    return made;
  }();
  return *stage;
}

// Every character starts cross-fading to its other picture.
void StartCrossFades(Stage& stage) {
  stage.manager->GetAnimation().Finish();
  stage.manager->Settle();
  stage.changed = !stage.changed;
  for (int32_t position = 0; position < kPositions; ++position) {
    const Character& character = kCharacters[position];
    stage.manager->ChangeImage(stage.changed ? character.changed : character.picture, static_cast<uint32_t>(position),
                               kCrossFadeFrames);
  }
  stage.manager->GetAnimation().Play(0, 0, 0, 0);
}

void BM_CrossFadingCharacters(benchmark::State& state) {
  Stage& stage = StandingStage();
  Background().SetVisible(1);
  StartCrossFades(stage);
  Redraw();
  int32_t ticks = 0;
  for (auto _ : state) {
    if (++ticks == kCrossFadeFrames) {
      state.PauseTiming();
      StartCrossFades(stage);
      ticks = 0;
      state.ResumeTiming();
    }
    stage.manager->GetAnimation().Execute();
    Redraw();
    bench::FinishEngineFrame();
  }
  stage.manager->GetAnimation().Finish();
  Background().SetVisible(0);
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

BENCHMARK(BM_PlainSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossFadingCharacters)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The parts and screens the program's entry registers: the document makes them.
  RegisterEngine();
  return bench::RunWithComparisons(argc, argv,
                                   {bench::RatioAtMost("BM_CrossFadingCharacters", "BM_PlainSprites", 1.3)});
}
