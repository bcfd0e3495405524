// A sheet recipe: the readable text a game author writes (syntax in tools/sheetmaker/README.md)
// and what it says, a picture size, an optional background and named items (cells, ellipses
// and triangles) at exact rectangles, each drawn once per state at a fixed step from the last.
//
// Screens cut their images from sheets by rectangle and step per state, so the geometry kept here
// is the contract: an item's state i covers StateRect(i) and nothing outside it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sheetmaker {

struct Colour {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Colour&) const = default;
};

struct Rect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

enum class Direction { Vertical, Horizontal };

// One colour, or a gradient from `from` (top or left) to `to` (bottom or right).
struct Paint {
  Colour from;
  Colour to;
  std::optional<Direction> gradient;  // none: a plain fill of `from`
};

struct Border {
  int32_t width = 0;  // drawn inside the item's outline
  Colour colour;
};

enum class Align { Left, Centre, Right };

// One line of text, centred vertically in its item.
struct Text {
  std::string sjis;   // code page 932, as the engine keeps text
  int32_t size = 24;  // the em height in pixels; a half-width character advances size / 2
  Colour colour{255, 255, 255, 255};
  std::optional<Colour> edge;  // an outline around the glyphs
  int32_t edgeWidth = 1;
  Align align = Align::Centre;
  int32_t padding = 0;  // from the left or right edge when aligned there
  bool bold = false;
};

// What a state draws; every state may change these, never the geometry.
struct Look {
  std::optional<Paint> paint;
  std::optional<Border> border;
  std::optional<Text> text;
};

enum class Shape { Cell, Ellipse, Triangle };

// The side of its rectangle a triangle's tip touches; the opposite side is its base.
enum class Pointing { Up, Down, Left, Right };

struct State {
  std::string name;  // empty for an item declared without states
  Look look;
};

struct Item {
  std::string name;
  Shape shape = Shape::Cell;
  Rect rect;           // where the first state is drawn
  int32_t radius = 0;  // rounded corners of a cell
  Pointing pointing = Pointing::Up;  // of a triangle
  int32_t stepX = 0;   // from one state's copy to the next
  int32_t stepY = 0;
  std::vector<State> states;  // at least one
  uint32_t line = 0;          // where the item is declared in the recipe

  Rect StateRect(size_t state) const {
    const auto i = static_cast<int32_t>(state);
    return {rect.x + i * stepX, rect.y + i * stepY, rect.width, rect.height};
  }
};

struct Recipe {
  int32_t width = 0;
  int32_t height = 0;
  std::optional<Paint> background;  // none: transparent
  std::string faceUtf8 = "ＭＳ ゴシック";
  std::vector<Item> items;  // in drawing order
};

// On success fills *recipe and returns true. On failure returns false and sets *error to the first
// problem with its line: "line 12: unknown word 'fil'".
bool ParseRecipe(std::string_view text, Recipe* recipe, std::string* error);

// One line per item for checking a sheet against a screen's cut table:
// "NAME X Y WIDTH HEIGHT", then "STATE X Y" for each named state.
std::string DescribeGeometry(const Recipe& recipe);

}  // namespace sheetmaker
