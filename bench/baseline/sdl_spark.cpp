// The plain SDL program that shows what a floating spark costs at the least on this display: a
// 1280 x 720 picture in a window and a small glowing picture over it that rises and fades at the
// pace of the game's floating cycle (ticks of a 60th of a second: 32 rising in, 64 rising out,
// then 62 still), each frame drawn only where it changed. Where the window's GL can copy a
// rectangle of its back buffer to the window (as the engine shows such frames), only that
// rectangle is shown; elsewhere each frame is presented whole. Between ticks it blocks in
// SDL_WaitEventTimeout; ticks it is late for are skipped. It draws again when the window is
// exposed and ends when asked (SIGTERM).
//
//     sdl_spark PICTURE.akb
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "screen_picture.h"
// After the engine's headers: Xlib's macros would rename some of their names.
#include <SDL_syswm.h>

namespace {

using baseline::kHeight;
using baseline::kWidth;
constexpr int kSparkSide = 96;
constexpr int kSparkX = 600;
constexpr int kSparkY = 300;
constexpr int kRiseIn = 32;
constexpr int kRiseOut = 64;
constexpr int kCycle = 1 + kRiseIn + kRiseOut + 1 + 60;
constexpr double kTickMs = 1000.0 / 60.0;

using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);

struct Spark {
  int y = kSparkY;
  int alpha = 0;
};

// The spark at a tick of its cycle.
Spark SparkAt(int tick) {
  const int t = tick % kCycle - 1;
  if (t < 0 || t >= kRiseIn + kRiseOut) return Spark{kSparkY - 80, 0};
  if (t < kRiseIn) return Spark{kSparkY - 40 * t / kRiseIn, 128 * t / kRiseIn};
  const int out = t - kRiseIn;
  return Spark{kSparkY - 40 - 40 * out / kRiseOut, 128 - 128 * out / kRiseOut};
}

struct Stage {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* picture = nullptr;
  SDL_Texture* spark = nullptr;
  CopySubBuffer copy = nullptr;
  void* display = nullptr;
  unsigned long drawable = 0;
};

void Draw(const Stage& stage, const Spark& spark) {
  SDL_RenderCopyEx(stage.renderer, stage.picture, nullptr, nullptr, 0, nullptr, SDL_FLIP_VERTICAL);
  if (spark.alpha == 0) return;
  SDL_SetTextureAlphaMod(stage.spark, static_cast<Uint8>(spark.alpha));
  const SDL_Rect to{kSparkX, spark.y, kSparkSide, kSparkSide};
  SDL_RenderCopy(stage.renderer, stage.spark, nullptr, &to);
}

// A whole frame, presented; with a rectangle copy at hand the frame is drawn once more, so that
// the back buffer holds what is shown for the frames drawn in part.
void ShowWhole(const Stage& stage, const Spark& spark) {
  Draw(stage, spark);
  SDL_RenderPresent(stage.renderer);
  if (stage.copy) Draw(stage, spark);
}

void ShowChange(const Stage& stage, const Spark& before, const Spark& now) {
  if (!stage.copy) return ShowWhole(stage, now);
  const int top = std::min(before.y, now.y) - 1;
  const SDL_Rect changed{kSparkX - 1, top, kSparkSide + 2, std::max(before.y, now.y) + kSparkSide + 1 - top};
  SDL_RenderSetClipRect(stage.renderer, &changed);
  Draw(stage, now);
  SDL_RenderSetClipRect(stage.renderer, nullptr);
  SDL_RenderFlush(stage.renderer);
  stage.copy(stage.display, stage.drawable, changed.x, kHeight - (changed.y + changed.h), changed.w, changed.h);
}

void FindRectangleCopy(SDL_Window* window, Stage* stage) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(stage->renderer, &info) != 0 || std::strcmp(info.name, "opengl") != 0) return;
  SDL_SysWMinfo system;
  SDL_VERSION(&system.version);
  if (!SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11) return;
  stage->copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
  stage->display = system.info.x11.display;
  stage->drawable = system.info.x11.window;
}

// One event: false when the program is asked to end.
bool Handle(const Stage& stage, const Spark& shown, const SDL_Event& event) {
  if (event.type == SDL_QUIT) return false;
  if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) ShowWhole(stage, shown);
  return true;
}

SDL_Texture* MakeSpark(SDL_Renderer* renderer) {
  std::vector<uint32_t> pixels(kSparkSide * kSparkSide);
  const double centre = (kSparkSide - 1) / 2.0;
  for (int y = 0; y < kSparkSide; ++y) {
    for (int x = 0; x < kSparkSide; ++x) {
      const double distance = std::hypot(x - centre, y - centre) / centre;
      const auto alpha = static_cast<uint32_t>(std::clamp(1.0 - distance, 0.0, 1.0) * 255.0);
      pixels[static_cast<size_t>(y * kSparkSide + x)] = alpha << 24 | 0xFFF0A0;
    }
  }
  SDL_Texture* texture =
      SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSparkSide, kSparkSide);
  if (!texture) return nullptr;
  SDL_UpdateTexture(texture, nullptr, pixels.data(), kSparkSide * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  return texture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: sdl_spark PICTURE.akb\n");
    return 2;
  }
  std::vector<uint8_t> file;
  CDIB bitmap;
  bitmap.Create(kWidth, kHeight);
  if (!baseline::LoadScreenPicture("sdl_spark", argv[1], &file, &bitmap)) return 1;
  SDL_Window* window = nullptr;
  Stage stage;
  if (!baseline::OpenScreen("sdl_spark", &window, &stage.renderer)) return 1;
  stage.picture =
      SDL_CreateTexture(stage.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kWidth, kHeight);
  stage.spark = MakeSpark(stage.renderer);
  if (!stage.picture || !stage.spark) {
    std::fprintf(stderr, "sdl_spark: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  SDL_SetTextureBlendMode(stage.picture, SDL_BLENDMODE_NONE);
  SDL_UpdateTexture(stage.picture, nullptr, bitmap.GetBits(), kWidth * 4);
  FindRectangleCopy(window, &stage);
  int tick = 0;
  Spark shown = SparkAt(tick);
  ShowWhole(stage, shown);
  const Uint64 start = SDL_GetTicks64();
  for (;;) {
    // The events that have come are taken every turn, however late the frames run: SDL turns
    // SIGTERM into SDL_QUIT only as it gathers events, and a frame that takes longer than a tick
    // (whole frames on the dummy driver, or a busy machine) would otherwise never let it.
    SDL_Event event;
    bool quit = false;
    while (!quit && SDL_PollEvent(&event)) quit = !Handle(stage, shown, event);
    if (quit) break;
    const Uint64 now = SDL_GetTicks64();
    const auto due = start + static_cast<Uint64>(std::llround((tick + 1) * kTickMs));
    if (now < due) {
      if (SDL_WaitEventTimeout(&event, static_cast<int>(due - now)) && !Handle(stage, shown, event)) break;
      continue;
    }
    // Ticks missed while a frame ran late are not drawn one by one: the spark moves to where it
    // is now, as a game drops the frames it is late for.
    tick = std::max(tick + 1, static_cast<int>(static_cast<double>(now - start) / kTickMs));
    const Spark next = SparkAt(tick);
    if (next.y != shown.y || next.alpha != shown.alpha) ShowChange(stage, shown, next);
    shown = next;
  }
  SDL_DestroyTexture(stage.spark);
  SDL_DestroyTexture(stage.picture);
  SDL_DestroyRenderer(stage.renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
