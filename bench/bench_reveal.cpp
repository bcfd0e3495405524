// The cost of revealing one character of a message: the character's cell copied from the page
// layer onto the window's text layer, then the frame redrawn (the texture takes up the changed
// cell). Measured against a plain Redraw of the same scene in the same run; the goal is at most
// 1.2 times its cost, so that the reveal never costs a frame at 60 Hz.
//
// The scene: a full-screen background, the translucent message window and its text layer. Without
// an X server the engine draws on SDL's software renderer off screen and each frame ends by
// reading one pixel back; under xvfb-run it draws into a window and presents.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/direct3d_app.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_texture.h"
#include "meswnd/message_reveal.h"
#include "platform/text_codec.h"
#include "platform/window_host.h"
#include "support/redraw_screen.h"
#include "support/comparisons.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kWindowTop = 505;
constexpr int32_t kWindowHeight = 220;
constexpr int32_t kCell = 28;
constexpr RevealLayout kLayout = {kCell, kCell, 280, 66, 1120, 202};

struct Scene {
  platform::WindowHandle window = 0;
  std::vector<std::unique_ptr<CSpriteTexture>> sprites;
  CSpriteTexture* text = nullptr;
  CDIB page;
  std::vector<uint8_t> message;  // Shift-JIS, as the history records it
  MessageReveal reveal;
  uint32_t now = 0;
};

Scene& TheScene() {
  static Scene* scene = [] {
    auto* made = new Scene;
    if (bench::UseWindow()) made->window = bench::MakeRedrawWindow("reveal");
    CDirect3DApp* app = GetDirect3DApp();
    app->SetWindow(made->window);
    if (app->Create() != 1) std::abort();
    auto add = [&](int32_t y, int32_t h, uint32_t priority) {
      auto sprite = std::make_unique<CSpriteTexture>();
      sprite->Create(0, y, kScreenWidth, h, priority);
      sprite->SetVisible(1);
      made->sprites.push_back(std::move(sprite));
      return made->sprites.back().get();
    };
    CSpriteTexture* background = add(0, kScreenHeight, 10);
    background->Lock();
    for (int32_t y = 0; y < kScreenHeight; ++y) {
      for (int32_t x = 0; x < kScreenWidth; ++x) {
        const uint32_t pixel = 0xFF000000u | static_cast<uint32_t>(y * 255 / kScreenHeight) << 16 |
                               static_cast<uint32_t>(x * 255 / kScreenWidth) << 8 | 0x40;
        std::memcpy(background->GetPixelAddress(x, y), &pixel, 4);
      }
    }
    background->Unlock();
    add(kWindowTop, kWindowHeight, 36)->FillRect(0, 0, kScreenWidth, kWindowHeight, 0x99102040, 1);
    made->text = add(kWindowTop, kWindowHeight, 38);
    made->text->Clear();

    // The page the script drew: four lines of outlined characters.
    const std::string line = platform::Sjis("今日は朝から雨が降っていますね。窓の外を見ながら彼女は言った。");
    for (int i = 0; i < 4; ++i) made->message.insert(made->message.end(), line.begin(), line.end());
    made->message.push_back(0);
    made->page.Create(kScreenWidth, kWindowHeight);
    made->page.Clear();
    CGlyphFont font;
    font.Create(platform::Sjis("ＭＳ ゴシック"));
    font.SetSize(kCell, kCell);
    int32_t x = kLayout.left, y = kLayout.top;
    for (size_t i = 0; i + 1 < made->message.size(); i += 2) {
      if (x >= kLayout.right) {
        x = kLayout.left;
        y += kCell;
      }
      if (y + kCell > kLayout.bottom) break;
      font.DrawText(reinterpret_cast<const char*>(made->message.data()) + i, x, y, 0xFFFFFF, 0, &made->page,
                    CGlyphFont::kOutline);
      x += kCell;
    }
    font.Release();
    Redraw();  // the first frame uploads every picture
    return made;
  }();
  return *scene;
}

void BM_RedrawMessageScene(benchmark::State& state) {
  TheScene();
  for (auto _ : state) {
    Redraw();
    bench::FinishEngineFrame();
  }
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

void BM_RevealOneCharacter(benchmark::State& state) {
  Scene& scene = TheScene();
  scene.reveal.Start(scene.message, 0, kLayout.left, kLayout.top, 75, true, scene.now);
  int64_t cells = 0;
  for (auto _ : state) {
    MessageReveal::StepResult result = scene.reveal.Step(kLayout, scene.page, *scene.text, scene.now);
    if (result != MessageReveal::StepResult::kCopied) {
      // The page is through: the reveal starts over (copying the same cells again costs the same).
      scene.reveal.Start(scene.message, 0, kLayout.left, kLayout.top, 75, true, scene.now);
      result = scene.reveal.Step(kLayout, scene.page, *scene.text, scene.now);
    }
    cells += result == MessageReveal::StepResult::kCopied;
    scene.now = scene.reveal.NextTime();
    Redraw();
    bench::FinishEngineFrame();
  }
  state.counters["cells"] = static_cast<double>(cells);
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

BENCHMARK(BM_RedrawMessageScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RevealOneCharacter)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv,
                                   {bench::RatioAtMost("BM_RevealOneCharacter", "BM_RedrawMessageScene", 1.2)});
}
