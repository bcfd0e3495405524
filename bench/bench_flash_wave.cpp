// The flash-and-wave scene effect with its wave on (the goals: a tick and its frame at most 1.5
// times the baseline's time, and the effect's own work in a tick under a quarter of a 60 fps
// frame): each iteration is one
// animation tick of the effect (the cover's alpha, both wavering copies of the screen picture
// drawn row by row) and one drawn frame. The baseline draws the same layers without the effect:
// the screen picture, the cover and both copies at the same alphas, the copies moved a pixel to
// and fro so that each frame draws them again over their whole area, as the effect's frames do.
//
// Without an X server the drawing object renders on SDL's software renderer off screen and each
// frame ends by reading one pixel back; under xvfb-run it draws into a window and presents.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "app/register_engine.h"
#include "effects/flash_wave.h"
#include "graphics/direct3d_app.h"
#include "graphics/sprite_texture.h"
#include "meswnd/screen_layers.h"
#include "script/document.h"
#include "support/comparisons.h"
#include "support/drawing_game.h"
#include "support/redraw_screen.h"
#include "ui/screen_context.h"

namespace {

constexpr int32_t kWidth = CThreadEffect::kScreenWidth;
constexpr int32_t kHeight = CThreadEffect::kScreenHeight;
constexpr double kGoal = 1.5;
// A quarter of a frame at 60 frames a second, in seconds (the comparisons' unit).
constexpr double kQuarterFrame = 1.0 / 60.0 / 4.0;
// The flash's tick the iterations stand at: the cover at its peak.
constexpr int32_t kPeakTick = 64;
constexpr int32_t kFlashTicks = 136;
constexpr int32_t kWaveAlpha = CS0402::kWaveAlpha;

bench::DrawingGame& Game() {
  static auto* game = new bench::DrawingGame("vorlent-bench-flash-wave", "flash and wave", {"layer.arc", "data.arc"}, {});
  return *game;
}

// The screen picture (a texture sprite, as the screen shows it) with a pattern of bands, which the
// wave copies read.
CSpriteLayer& ScreenPicture() {
  static CSpriteLayer* picture = [] {
    CTalvirDoc& document = Game().document();
    if (CSpriteLayer* registered = document.FindSpriteLayer(CScreenLayers::kImageLayer)) return registered;
    auto made = std::make_unique<CSpriteTexture>();
    made->Create(0, 0, kWidth, kHeight, 0);
    made->Lock();
    for (int32_t y = 0; y < kHeight; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(made->GetPixelAddress(0, y));
      for (int32_t x = 0; x < kWidth; ++x)
        row[x] = 0xFF000000u | static_cast<uint32_t>((x / 16 % 2) * 0x60 + y * 128 / kHeight) << 8 | 0x40;
    }
    made->Unlock();
    CSpriteLayer* kept = made.get();
    document.RegisterSpriteLayer(CScreenLayers::kImageLayer, std::move(made));
    return kept;
  }();
  return *picture;
}

ScreenContext Context() {
  ScreenContext context;
  context.document = &Game().document();
  context.layerFile = Game().document().GetLayerFile();
  return context;
}

// The baseline's three sprites: the cover and the two copies of the screen picture, made as the
// effect makes them.
struct PlainLayers {
  std::unique_ptr<CSpriteTexture> cover;
  std::unique_ptr<CSpriteTexture> copyA;
  std::unique_ptr<CSpriteTexture> copyB;
};

PlainLayers& Plain() {
  static PlainLayers* layers = [] {
    auto* made = new PlainLayers;
    made->cover = std::make_unique<CSpriteTexture>();
    made->cover->Create(0, 0, kWidth, kHeight, 8);
    made->cover->FillRect(0, 0, kWidth, kHeight, 0xFF000000, 1);
    made->copyA = std::make_unique<CSpriteTexture>();
    made->copyA->Create(0, 0, kWidth, kHeight, 1);
    made->copyB = std::make_unique<CSpriteTexture>();
    made->copyB->Create(0, 0, kWidth, kHeight, 0);
    for (CSpriteTexture* copy : {made->copyA.get(), made->copyB.get()}) {
      copy->Copy(0, 0, kWidth, kHeight, &ScreenPicture(), 0, 0, 1);
      copy->SetAdditive(1);
    }
    return made;
  }();
  return *layers;
}

void ShowPlain(bool shown) {
  PlainLayers& layers = Plain();
  for (CSpriteTexture* sprite : {layers.cover.get(), layers.copyA.get(), layers.copyB.get()}) {
    sprite->SetVisible(shown ? 1 : 0);
    sprite->SetAlpha(sprite == layers.cover.get() ? 128 : kWaveAlpha);
  }
}

void BM_PlainLayers(benchmark::State& state) {
  ScreenPicture().SetVisible(1);
  ShowPlain(true);
  Redraw();  // the first frame uploads every picture
  int32_t nudge = 1;
  for (auto _ : state) {
    for (CSpriteTexture* copy : {Plain().copyA.get(), Plain().copyB.get()}) {
      const platform::Point at = copy->GetPosition();
      copy->SetPosition(at.x + nudge, at.y);
    }
    nudge = -nudge;
    Redraw();
    bench::FinishEngineFrame();
  }
  ShowPlain(false);
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

void BM_FlashAndWave(benchmark::State& state) {
  ScreenPicture().SetVisible(1);
  CS0402 flash(Context());
  if (!flash.Create()) {
    std::fprintf(stderr, "the flash could not be made: %s\n", flash.Failure().c_str());
    std::abort();
  }
  flash.Begin();
  flash.SetWave(1);
  // Past the copies' fade-in, so that they are drawn at the baseline's alpha.
  for (int32_t tick = 0; tick < kWaveAlpha + 1; ++tick) flash.Step(kPeakTick, kFlashTicks);
  Redraw();
  for (auto _ : state) {
    flash.Step(kPeakTick, kFlashTicks);
    Redraw();
    bench::FinishEngineFrame();
  }
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

// The effect's own work in a tick, without the frame: the cover's alpha and both copies drawn.
void BM_FlashAndWaveStep(benchmark::State& state) {
  CS0402 flash(Context());
  if (!flash.Create()) std::abort();
  flash.Begin();
  flash.SetWave(1);
  for (auto _ : state) flash.Step(kPeakTick, kFlashTicks);
}

BENCHMARK(BM_PlainLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlashAndWave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlashAndWaveStep)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The parts and screens the program's entry registers: the document makes them.
  RegisterEngine();
  return bench::RunWithComparisons(
      argc, argv,
      {bench::RatioAtMost("BM_FlashAndWave", "BM_PlainLayers", kGoal),
       bench::EngineAtMost("BM_FlashAndWaveStep", "BM_PlainLayers", "", kQuarterFrame)});
}
