#include "cgpictures/cg_scenes.h"

#include <cmath>
#include <optional>

namespace cgpictures {
namespace {

using sheetmaker::Colour;
using sheetmaker::Direction;
using sheetmaker::Item;
using sheetmaker::Paint;
using sheetmaker::Pointing;
using sheetmaker::Recipe;
using sheetmaker::Shape;

constexpr uint32_t kScenes = 8;

Colour C(uint32_t rgb, uint8_t alpha = 255) {
  return {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb), alpha};
}

// The light a scene is seen in.
struct Light {
  uint32_t skyTop, skyBottom;
  uint32_t celestial;  // the sun or the moon
  int32_t celestialY;
  uint32_t far, near;  // hills
  uint32_t ground, stone, wood;
  uint32_t window;  // a window's glass: lit at dusk and at night
  bool dark;
};

// Dusk, night, morning, day.
constexpr Light kLights[] = {
    {0x2A3466, 0xF0A070, 0xFFE2A8, 330, 0x5A5478, 0x3E4A38, 0x4A3E34, 0x7A6660, 0x6A4A30, 0xFFD890, true},
    {0x080C28, 0x283060, 0xFFF0C8, 90, 0x242A48, 0x161E1C, 0x24222A, 0x3A3846, 0x3A2A20, 0xFFC870, true},
    {0x8CB8E8, 0xF8D8B8, 0xFFF6D8, 250, 0x8A9AB0, 0x5A7A4A, 0x7A6A58, 0xA09890, 0x8A6440, 0xCCDDEE, false},
    {0x4A88D0, 0xBEE0F8, 0xFFFFF0, 80, 0x7AA0B8, 0x6A9A50, 0x8A7A64, 0xB0A89C, 0x9A7048, 0xD8E8F4, false},
};

// Recipe items in drawing order, each named by its place in the list.
class Builder {
 public:
  Builder() {
    recipe_.width = kScreenWidth;
    recipe_.height = kScreenHeight;
  }

  Item& Add(Shape shape, int32_t x, int32_t y, int32_t w, int32_t h, Paint paint) {
    Item item;
    item.name = "s" + std::to_string(recipe_.items.size());
    item.shape = shape;
    item.rect = {x, y, w, h};
    sheetmaker::Look look;
    look.paint = paint;
    item.states.push_back({"", look});
    recipe_.items.push_back(item);
    return recipe_.items.back();
  }
  Item& Box(int32_t x, int32_t y, int32_t w, int32_t h, Colour c) { return Add(Shape::Cell, x, y, w, h, {c, c, std::nullopt}); }
  Item& Down(int32_t x, int32_t y, int32_t w, int32_t h, Colour top, Colour bottom) {
    return Add(Shape::Cell, x, y, w, h, {top, bottom, Direction::Vertical});
  }
  Item& Oval(int32_t x, int32_t y, int32_t w, int32_t h, Colour c) { return Add(Shape::Ellipse, x, y, w, h, {c, c, std::nullopt}); }
  Item& Roof(int32_t x, int32_t y, int32_t w, int32_t h, Colour c) {
    Item& item = Add(Shape::Triangle, x, y, w, h, {c, c, std::nullopt});
    item.pointing = Pointing::Up;
    return item;
  }
  // A round glow: a faint halo round a bright core.
  void Glow(int32_t cx, int32_t cy, int32_t core, uint32_t rgb) {
    Oval(cx - core * 3, cy - core * 3, core * 6, core * 6, C(rgb, 0x30));
    Oval(cx - core * 3 / 2, cy - core * 3 / 2, core * 3, core * 3, C(rgb, 0x60));
    Oval(cx - core / 2, cy - core / 2, core, core, C(rgb));
  }
  // A straight stroke as a row of round dots, for lines no rectangle can draw (clock hands).
  void Stroke(float x0, float y0, float x1, float y1, int32_t width, Colour c) {
    const float length = std::hypot(x1 - x0, y1 - y0);
    const int steps = static_cast<int>(length) + 1;
    for (int i = 0; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      const auto x = static_cast<int32_t>(std::lround(x0 + (x1 - x0) * t - width / 2.0f));
      const auto y = static_cast<int32_t>(std::lround(y0 + (y1 - y0) * t - width / 2.0f));
      Oval(x, y, width, width, c);
    }
  }
  void Sky(const Light& light) {
    recipe_.background = Paint{C(light.skyTop), C(light.skyBottom), Direction::Vertical};
  }
  void Celestial(const Light& light, int32_t cx, int32_t size) {
    Oval(cx - size, light.celestialY - size, size * 2, size * 2, C(light.celestial, 0x28));
    Oval(cx - size / 2, light.celestialY - size / 2, size, size, C(light.celestial));
  }
  // A row of houses along `baseY`, each with a roof and windows lit in the dark.
  void Houses(const Light& light, int32_t left, int32_t right, int32_t baseY, int32_t scale, uint32_t seed) {
    const Colour wall = C(light.dark ? 0x1E1A24 : 0x6A6070);
    const Colour roof = C(light.dark ? 0x141018 : 0x5A3A38);
    int32_t x = left;
    for (uint32_t i = 0; x < right; ++i) {
      const int32_t w = scale * (5 + static_cast<int32_t>((seed + i * 7) % 4));
      const int32_t h = scale * (4 + static_cast<int32_t>((seed + i * 5) % 5));
      Box(x, baseY - h, w, h, wall);
      Roof(x - scale, baseY - h - scale * 3, w + scale * 2, scale * 3, roof);
      for (int32_t k = 0; k < w / (scale * 3); ++k) {
        if ((seed + i + static_cast<uint32_t>(k)) % 3 == 0) continue;
        Box(x + scale + k * scale * 3, baseY - h + scale, scale, scale * 3 / 2,
            C(light.window, light.dark ? 255 : 0x90));
      }
      x += w + scale;
    }
  }

  Recipe Take() { return std::move(recipe_); }

 private:
  Recipe recipe_;
};

// The town seen from the hill: hills, the roofs round the bell tower, the path down.
void TownFromTheHill(Builder& b, const Light& l) {
  b.Sky(l);
  b.Celestial(l, 300, 96);
  b.Oval(-200, 360, 900, 300, C(l.far));
  b.Oval(500, 380, 1000, 300, C(l.far));
  b.Houses(l, 120, 1160, 520, 8, 3);
  b.Box(616, 330, 48, 190, C(l.dark ? 0x1A1620 : 0x6E6470));
  b.Roof(604, 280, 72, 54, C(l.dark ? 0x120E16 : 0x4A3034));
  b.Oval(628, 350, 24, 26, C(0xC8A050));
  b.Oval(-300, 540, 1900, 500, C(l.near));
  b.Roof(440, 560, 400, 170, C(l.ground));
}

// The town's gate: the stone wall with its arch, the lanterns, the road through it.
void Gate(Builder& b, const Light& l) {
  b.Sky(l);
  b.Celestial(l, 1050, 70);
  b.Down(0, 250, 1280, 470, C(l.stone), C(l.ground));
  for (int32_t y = 290; y < 700; y += 44) b.Box(0, y, 1280, 3, C(0x000000, 0x30));
  b.Box(360, 180, 100, 540, C(l.stone));
  b.Box(820, 180, 100, 540, C(l.stone));
  for (int32_t x = 360; x < 460; x += 34) b.Box(x, 160, 22, 20, C(l.stone));
  for (int32_t x = 820; x < 920; x += 34) b.Box(x, 160, 22, 20, C(l.stone));
  b.Oval(460, 280, 360, 260, C(0x1A1418));
  b.Box(460, 410, 360, 310, C(0x1A1418));
  b.Down(480, 420, 320, 300, C(l.skyBottom), C(l.ground));
  b.Houses(l, 484, 796, 470, 5, 1);
  b.Roof(300, 470, 680, 250, C(l.ground));
  for (const int32_t x : {330, 950}) {
    b.Box(x + 10, 320, 8, 60, C(0x2A2018));
    b.Glow(x + 14, 310, 18, l.window);
  }
}

// The street at nightfall: houses either side, the road to the distant roofs.
void Street(Builder& b, const Light& l) {
  b.Sky(l);
  b.Celestial(l, 640, 60);
  b.Houses(l, 380, 900, 340, 6, 2);
  b.Box(0, 340, 1280, 380, C(l.ground));
  b.Roof(300, 330, 680, 420, C(l.stone));
  for (const int32_t side : {0, 1}) {
    const int32_t x = side == 0 ? 0 : 900;
    b.Box(x, 110, 380, 610, C(l.dark ? 0x2A2430 : 0x8A7A6A));
    b.Roof(x - 20, 40, 420, 80, C(l.dark ? 0x1A1418 : 0x6A3A34));
    for (int32_t row = 0; row < 3; ++row) {
      for (int32_t col = 0; col < 3; ++col) {
        b.Box(x + 40 + col * 115, 160 + row * 130, 70, 80, C(0x2A1E18));
        b.Box(x + 46 + col * 115, 166 + row * 130, 58, 68, C(l.window, l.dark ? 255 : 0xB0));
      }
    }
    b.Box(x + (side == 0 ? 280 : 20), 560, 80, 160, C(0x3A2618));
  }
  b.Box(396, 250, 6, 200, C(0x1A1410));
  b.Glow(399, 244, 16, l.window);
  b.Box(878, 250, 6, 200, C(0x1A1410));
  b.Glow(881, 244, 16, l.window);
}

// The inn: its warm windows, its plain sign, the door left open.
void Inn(Builder& b, const Light& l) {
  b.Sky(l);
  b.Celestial(l, 1080, 64);
  b.Box(0, 560, 1280, 160, C(l.ground));
  b.Roof(260, 110, 760, 120, C(l.dark ? 0x3A1A18 : 0x7A3A30));
  b.Box(300, 220, 680, 360, C(l.dark ? 0x4A3A30 : 0xA08060));
  for (int32_t row = 0; row < 2; ++row) {
    for (int32_t col = 0; col < 4; ++col) {
      if (row == 1 && (col == 1 || col == 2)) continue;
      b.Box(340 + col * 160, 250 + row * 160, 90, 90, C(0x3A2618));
      b.Box(348 + col * 160, 258 + row * 160, 74, 74, C(l.window, l.dark ? 255 : 0xC0));
      b.Box(383 + col * 160, 258 + row * 160, 4, 74, C(0x3A2618));
    }
  }
  b.Box(580, 420, 120, 160, C(0x3A2618));
  b.Down(592, 432, 96, 148, C(l.window), C(0xA86A30));
  b.Box(730, 400, 4, 30, C(0x2A2018));
  b.Box(790, 400, 4, 30, C(0x2A2018));
  b.Box(714, 428, 96, 44, C(l.wood)).states[0].look.border = sheetmaker::Border{3, C(0x2A1A10)};
  b.Glow(540, 410, 14, l.window);
  b.Roof(560, 580, 160, 140, C(l.stone));
}

// The bell tower over the roofs, its bell in the open belfry.
void BellTower(Builder& b, const Light& l) {
  b.Sky(l);
  b.Celestial(l, 280, 110);
  b.Box(540, 150, 200, 570, C(l.stone));
  b.Roof(520, 40, 240, 112, C(l.dark ? 0x1A1418 : 0x4A3034));
  b.Oval(580, 190, 120, 120, C(0x1A1418));
  b.Box(580, 250, 120, 80, C(0x1A1418));
  b.Roof(604, 220, 72, 80, C(0xC8A050));
  b.Oval(600, 270, 80, 40, C(0xC8A050));
  b.Oval(634, 300, 12, 12, C(0x8A6A30));
  b.Box(540, 340, 200, 10, C(0x000000, 0x40));
  b.Houses(l, -20, 540, 720, 12, 5);
  b.Houses(l, 740, 1300, 720, 12, 2);
}

// The guide's office: the window on the town, the shelves, the lamp.
void Office(Builder& b, const Light& l) {
  b.Sky(l);
  b.Down(0, 0, 1280, 560, C(0x6A5040), C(0x4A3628));
  b.Box(520, 90, 240, 210, C(0x3A2618));
  b.Down(534, 104, 212, 182, C(l.skyTop), C(l.skyBottom));
  b.Oval(680, 130, 34, 34, C(l.celestial));
  b.Box(634, 104, 12, 182, C(0x3A2618));
  b.Box(60, 140, 220, 420, C(0x4E301C));
  for (int32_t y = 200; y < 560; y += 90) {
    b.Box(66, y, 208, 8, C(0x2A1A10));
    for (int32_t x = 76; x < 260; x += 22) b.Box(x, y - 60, 16, 60, C((x * 97 + y) % 2 ? 0x2E4A7A : 0x8A2E2E));
  }
  b.Oval(400, -200, 480, 480, C(0xFFE0A0, 0x18));
  b.Box(638, 0, 4, 40, C(0x2A1A10));
  b.Oval(610, 36, 60, 34, C(0xF6DCA0));
  b.Down(0, 560, 1280, 160, C(0x6E4C32), C(0x3A2618));
}

// The traveller's hill: the grass, the far town, the evening sky.
void Hill(Builder& b, const Light& l) {
  b.Sky(l);
  b.Celestial(l, 360, 80);
  b.Oval(-300, 420, 1100, 260, C(l.far));
  b.Houses(l, 80, 460, 520, 5, 4);
  b.Oval(-200, 500, 1700, 520, C(l.near));
  for (int32_t x = 40; x < 1280; x += 90) b.Roof(x, 600 + (x * 13) % 60, 16, 26, C(0x000000, 0x40));
}

// The study: the window, the desk, the clock stopped at ten past ten, the key on the floor.
void Study(Builder& b, const Light& l) {
  b.Sky(l);
  b.Down(0, 0, 1280, 520, C(0x5E4A3C), C(0x3E2E26));
  b.Down(0, 520, 1280, 200, C(0x6E4C32), C(0x3A2618));
  b.Box(80, 90, 220, 230, C(0x3A2618));
  b.Down(94, 104, 192, 202, C(l.skyTop), C(l.skyBottom));
  b.Box(184, 104, 12, 202, C(0x3A2618));
  b.Box(94, 200, 192, 10, C(0x3A2618));
  b.Oval(860, 120, 120, 120, C(0xB08440));
  b.Oval(872, 132, 96, 96, C(0xF4EEDC));
  const float cx = 920, cy = 180;
  b.Stroke(cx, cy, cx - 0.82f * 26, cy - 0.57f * 26, 5, C(0x241A10));  // the hour hand near ten
  b.Stroke(cx, cy, cx + 0.87f * 38, cy - 0.5f * 38, 3, C(0x241A10));   // the minute hand at two
  b.Oval(915, 175, 10, 10, C(0x8A2E2E));
  b.Down(700, 380, 440, 34, C(0x9A6A40), C(0x6E4426));
  b.Down(720, 414, 400, 170, C(0x6E4426), C(0x4A2C16));
  b.Box(890, 430, 60, 154, C(0x2A180C));
  b.Oval(640, 600, 26, 14, C(0xA88850, 0xC0));  // the key, half in the shadow of the floor
  b.Box(662, 604, 30, 5, C(0xA88850, 0xC0));
}

}  // namespace

Scene PositionScene(uint32_t position) {
  const Light& light = kLights[position / kScenes % 4];
  Builder b;
  Scene scene;
  switch (position % kScenes) {
    case 0:
      TownFromTheHill(b, light);
      break;
    case 1:
      Gate(b, light);
      scene.figures.push_back({"b01", 1080, 716, 2});
      break;
    case 2:
      Street(b, light);
      scene.figures.push_back({"a01", 640, 640, 3});
      break;
    case 3:
      Inn(b, light);
      scene.figures.push_back({"a01", 180, 700, 3});
      break;
    case 4:
      BellTower(b, light);
      break;
    case 5:
      Office(b, light);
      scene.figures.push_back({"a01", 340, 740, 2});
      scene.figures.push_back({"b01", 960, 740, 2});
      break;
    case 6:
      Hill(b, light);
      scene.figures.push_back({"a01", 860, 700, 2});
      break;
    default:
      Study(b, light);
      scene.figures.push_back({"a01", 420, 740, 2});
      break;
  }
  scene.recipe = b.Take();
  return scene;
}

Recipe VariantLights(uint32_t position, uint32_t number) {
  const Light& light = kLights[position / kScenes % 4];
  Builder b;
  // Lights float in the upper middle of the screen, where no scene puts a figure's face.
  uint32_t seed = number * 2654435761u + 12345u;
  const auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int32_t>((seed >> 8) % range);
  };
  const int32_t count = 3 + static_cast<int32_t>(number % 3);
  for (int32_t i = 0; i < count; ++i) {
    b.Glow(500 + next(280), 120 + next(160), 6 + next(5), light.dark ? 0xFFF2B0 : 0xFFFFFF);
  }
  return b.Take();
}

}  // namespace cgpictures
