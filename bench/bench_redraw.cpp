// One Redraw of a typical scene: a full-screen background, two characters 2048 pixels wide drawn
// at half size, and a 1280 x 220 message window carrying 100 outlined glyphs, over the primary
// layer. The baseline draws the same pictures as plain textures with SDL_RenderCopy on a renderer
// of the same kind, with nothing of the engine in between.
//
// Without an X server the engine draws on SDL's software renderer off screen and the baseline on
// a software renderer of its own; each frame ends by reading one pixel back, so that the drawing
// has really happened. Under xvfb-run both draw into a window of their own and present.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/direct3d_app.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_texture.h"
#include "platform/text_codec.h"
#include "platform/window_host.h"
#include "support/comparisons.h"
#include "support/redraw_screen.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr int32_t kCharacterWidth = 2048;
constexpr int32_t kCharacterHeight = 1440;
constexpr int32_t kWindowTop = 500;
constexpr int32_t kWindowHeight = 220;

// A picture as rows of 32-bit pixels (bytes B, G, R, A), top-down.
struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

Picture MakeBackground() {
  Picture p{kScreenWidth, kScreenHeight, {}};
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      p.pixels[static_cast<size_t>(y) * p.width + x] = 0xFF000000u | static_cast<uint32_t>(y * 255 / p.height) << 16 |
                                                       static_cast<uint32_t>(x * 255 / p.width) << 8 | 0x40;
    }
  }
  return p;
}

// An opaque figure with a soft edge inside a transparent frame, as character pictures are.
Picture MakeCharacter(uint32_t colour) {
  Picture p{kCharacterWidth, kCharacterHeight, {}};
  p.pixels.resize(static_cast<size_t>(p.width) * p.height);
  const int64_t cx = p.width / 2, cy = p.height / 2;
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const int64_t dx = (x - cx) * 1000 / (p.width / 3), dy = (y - cy) * 1000 / (p.height / 2);
      const int64_t d = dx * dx + dy * dy;
      uint32_t alpha = d < 900000 ? 255u : d < 1000000 ? static_cast<uint32_t>((1000000 - d) * 255 / 100000) : 0u;
      p.pixels[static_cast<size_t>(y) * p.width + x] = alpha << 24 | (alpha ? colour : 0u);
    }
  }
  return p;
}

void FillLayer(ILayer* layer, const Picture& picture) {
  layer->Lock();
  for (int32_t y = 0; y < picture.height; ++y) {
    std::memcpy(layer->GetPixelAddress(0, y), &picture.pixels[static_cast<size_t>(y) * picture.width],
                static_cast<size_t>(picture.width) * 4);
  }
  layer->Unlock();
}

Picture ReadLayer(ILayer* layer, int32_t width, int32_t height) {
  Picture p{width, height, {}};
  p.pixels.resize(static_cast<size_t>(width) * height);
  layer->Lock();
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(&p.pixels[static_cast<size_t>(y) * width], layer->GetPixelAddress(0, y),
                static_cast<size_t>(width) * 4);
  }
  layer->Unlock();
  return p;
}

// A translucent message window with 100 outlined characters on it.
void DrawMessageWindow(ILayer* layer) {
  layer->FillRect(0, 0, kScreenWidth, kWindowHeight, 0xC0102040, 1);
  CGlyphFont font;
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  font.SetSize(28, 28);
  const std::string text = platform::Sjis("今日は朝から雨が降っていますね。窓の外を見ながら彼女は言った。");
  int32_t drawn = 0;
  for (size_t i = 0; drawn < 100; ++drawn) {
    if (i >= text.size()) i = 0;
    font.DrawText(text.c_str() + i, 40 + (drawn % 40) * 30, 20 + (drawn / 40) * 40, 0xFFFFFF, 0x000000, layer,
                  CGlyphFont::kOutline);
    i += 2;
  }
  font.Release();
}

struct Scene {
  platform::WindowHandle window = 0;
  std::vector<std::unique_ptr<CSpriteTexture>> sprites;
  std::vector<Picture> pictures;  // what the baseline draws: primary, background, two characters, window
};

Scene& EngineScene() {
  static Scene* scene = [] {
    auto* made = new Scene;
    if (bench::UseWindow()) made->window = bench::MakeRedrawWindow("engine");
    CDirect3DApp* app = GetDirect3DApp();
    app->SetWindow(made->window);
    if (app->Create() != 1) std::abort();
    made->pictures.push_back(ReadLayer(app->GetPrimaryLayer(), kScreenWidth, kScreenHeight));

    auto add = [&](int32_t x, int32_t y, int32_t w, int32_t h, uint32_t priority) {
      auto sprite = std::make_unique<CSpriteTexture>();
      sprite->Create(x, y, w, h, priority);
      sprite->SetVisible(1);
      made->sprites.push_back(std::move(sprite));
      return made->sprites.back().get();
    };
    const Picture background = MakeBackground();
    FillLayer(add(0, 0, kScreenWidth, kScreenHeight, 10), background);
    made->pictures.push_back(background);
    const uint32_t colours[2] = {0x4060C0, 0xC06040};
    const int32_t places[2] = {-200, 450};
    for (int i = 0; i < 2; ++i) {
      const Picture character = MakeCharacter(colours[i]);
      CSpriteTexture* sprite = add(places[i], 0, kCharacterWidth, kCharacterHeight, 20 + i);
      FillLayer(sprite, character);
      sprite->SetScale(0.5f, 0.5f);
      made->pictures.push_back(character);
    }
    CSpriteTexture* messageWindow = add(0, kWindowTop, kScreenWidth, kWindowHeight, 30);
    DrawMessageWindow(messageWindow);
    made->pictures.push_back(ReadLayer(messageWindow, kScreenWidth, kWindowHeight));
    Redraw();  // the first frame uploads every picture
    return made;
  }();
  return *scene;
}

// The baseline's renderer and textures.
struct PlainScene {
  SDL_Surface* canvas = nullptr;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::vector<SDL_Texture*> textures;
};

PlainScene& BaselineScene() {
  static PlainScene* scene = [] {
    const Scene& engine = EngineScene();
    auto* made = new PlainScene;
    if (bench::UseWindow()) {
      made->window = SDL_CreateWindow("baseline", 0, 0, kScreenWidth, kScreenHeight, SDL_WINDOW_SHOWN);
      made->renderer = SDL_CreateRenderer(made->window, -1, 0);
    } else {
      made->canvas = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, SDL_PIXELFORMAT_ARGB8888);
      made->renderer = SDL_CreateSoftwareRenderer(made->canvas);
    }
    if (!made->renderer) std::abort();
    for (const Picture& picture : engine.pictures) {
      SDL_Texture* texture = SDL_CreateTexture(made->renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                               picture.width, picture.height);
      SDL_UpdateTexture(texture, nullptr, picture.pixels.data(), picture.width * 4);
      SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
      made->textures.push_back(texture);
    }
    return made;
  }();
  return *scene;
}

// The pixels of the baseline's last frame (off screen only).
std::vector<uint32_t> ReadBaselineFrame(PlainScene& scene) {
  std::vector<uint32_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  SDL_RenderReadPixels(scene.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), kScreenWidth * 4);
  return pixels;
}

void DrawBaselineFrame(PlainScene& scene);

// Both ways must draw the same picture before either is timed (colour bytes; the engine's back
// buffer keeps its own alpha).
bool SameFrameBothWays() {
  if (bench::UseWindow()) return true;
  EngineScene();
  Redraw();
  std::vector<uint32_t> engine(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  GetDirect3DApp()->GetDevice()->ReadPixels(platform::Rect{0, 0, kScreenWidth, kScreenHeight},
                                            reinterpret_cast<uint8_t*>(engine.data()), kScreenWidth * 4);
  PlainScene& scene = BaselineScene();
  DrawBaselineFrame(scene);
  const std::vector<uint32_t> plain = ReadBaselineFrame(scene);
  size_t differing = 0;
  for (size_t i = 0; i < engine.size(); ++i) differing += (engine[i] & 0xFFFFFF) != (plain[i] & 0xFFFFFF);
  if (differing != 0) std::fprintf(stderr, "the two frames differ in %zu pixels\n", differing);
  return differing == 0;
}

void BM_Redraw(benchmark::State& state) {
  EngineScene();
  for (auto _ : state) {
    Redraw();
    bench::FinishEngineFrame();
  }
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

void DrawBaselineFrame(PlainScene& scene) {
  static const SDL_Rect places[5] = {{0, 0, kScreenWidth, kScreenHeight},
                                     {0, 0, kScreenWidth, kScreenHeight},
                                     {-200, 0, kCharacterWidth / 2, kCharacterHeight / 2},
                                     {450, 0, kCharacterWidth / 2, kCharacterHeight / 2},
                                     {0, kWindowTop, kScreenWidth, kWindowHeight}};
  SDL_SetRenderDrawColor(scene.renderer, 0, 0, 0, 255);
  SDL_RenderClear(scene.renderer);
  for (size_t i = 0; i < scene.textures.size(); ++i)
    SDL_RenderCopy(scene.renderer, scene.textures[i], nullptr, &places[i]);
}

void BM_PlainRenderCopy(benchmark::State& state) {
  PlainScene& scene = BaselineScene();
  for (auto _ : state) {
    DrawBaselineFrame(scene);
    if (scene.window) {
      SDL_RenderPresent(scene.renderer);
    } else {
      uint32_t pixel = 0;
      const SDL_Rect one{0, 0, 1, 1};
      SDL_RenderReadPixels(scene.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
      benchmark::DoNotOptimize(pixel);
    }
  }
  state.SetLabel(scene.window ? "window" : "software, off screen");
}

BENCHMARK(BM_Redraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRenderCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!SameFrameBothWays()) return 1;
  return bench::RunWithComparisons(argc, argv, {bench::ForInformation("BM_Redraw", "BM_PlainRenderCopy")});
}
