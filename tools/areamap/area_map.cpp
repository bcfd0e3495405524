/*
 * Turns a recipe's text into a byte map in two passes: each line is first parsed into a Shape, and
 * painting starts once all of them have parsed. Shapes are painted in the order of their lines, so
 * a later one overwrites an earlier one where they overlap. A parser gives up by throwing
 * LineError, which Paint catches and turns into its message and false result. The painters share
 * one row-major buffer and clip to it themselves, so a shape may lie partly or wholly outside the
 * picture.
 */
#include "areamap/area_map.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>

namespace areamap {
namespace {

enum class Kind { Rect, Ellipse, Polygon };

struct Point {
  int64_t x, y;
};

struct Shape {
  Kind kind = Kind::Rect;
  uint8_t value = kNoArea;
  int64_t x = 0, y = 0, width = 0, height = 0;  // a rect's or ellipse's box
  std::vector<Point> points;                    // a polygon's corners
};

// A line that cannot be read: Paint reports it with the line's number.
struct LineError {
  std::string message;
};

// Coordinates and sizes are held to the 32-bit range but kept in 64 bits, so x + width and the
// difference between two corners cannot overflow.
constexpr int64_t kLowest = std::numeric_limits<int32_t>::min();
constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();

// std::from_chars skips no blanks and takes no plus sign, and the test of end refuses trailing
// characters, so "+5" and "12px" both fail. A number too large for 64 bits gets the same message
// as one out of range.
int64_t ParseNumber(const std::string& what, const std::string& word, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* first = word.data();
  const char* last = first + word.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last || value < low || value > high) {
    throw LineError{what + " '" + word + "' is not a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high)};
  }
  return value;
}

// The limit of 254 keeps a shape from painting kNoArea, and the cast to a byte loses nothing.
uint8_t ParseValue(const std::string& word) {
  return static_cast<uint8_t>(ParseNumber("value", word, 0, kHighestArea));
}

// Needs at least one word, which Paint ensures by skipping empty lines.
Shape ParseShape(const std::vector<std::string>& words) {
  Shape shape;
  const std::string& name = words[0];
  if (name == "rect" || name == "ellipse") {
    shape.kind = name == "rect" ? Kind::Rect : Kind::Ellipse;
    if (words.size() != 6) {
      throw LineError{name + " takes 5 numbers (VALUE X Y WIDTH HEIGHT), found " + std::to_string(words.size() - 1)};
    }
    shape.value = ParseValue(words[1]);
    shape.x = ParseNumber("x", words[2], kLowest, kHighest);
    shape.y = ParseNumber("y", words[3], kLowest, kHighest);
    // Sizes start at 1, so the radii PaintEllipse divides by are never zero.
    shape.width = ParseNumber("width", words[4], 1, kHighest);
    shape.height = ParseNumber("height", words[5], 1, kHighest);
  } else if (name == "polygon") {
    shape.kind = Kind::Polygon;
    if (words.size() < 8) {
      throw LineError{"polygon takes a value and at least 3 points (VALUE X1 Y1 X2 Y2 X3 Y3 ...), found " +
                      std::to_string(words.size() - 1) + " numbers"};
    }
    // Without this test an odd count would make words[i + 1] read past the end in the loop below:
    // 9 words leave 7 after the name and value.
    if ((words.size() - 2) % 2 != 0) throw LineError{"polygon's last point has no y"};
    shape.value = ParseValue(words[1]);
    for (size_t i = 2; i < words.size(); i += 2) {
      // Corners are numbered from 1, as in the usage text: i = 2 gives x1 and y1, i = 4 gives x2
      // and y2.
      const std::string corner = std::to_string(i / 2);
      shape.points.push_back({ParseNumber("x" + corner, words[i], kLowest, kHighest),
                              ParseNumber("y" + corner, words[i + 1], kLowest, kHighest)});
    }
  } else {
    throw LineError{"unknown shape '" + name + "' (rect, ellipse or polygon)"};
  }
  return shape;
}

// The columns or rows [first, last) of the map that [low, high) covers.
void Clip(int64_t low, int64_t high, int32_t size, int32_t* first, int32_t* last) {
  *first = static_cast<int32_t>(std::clamp<int64_t>(low, 0, size));
  *last = static_cast<int32_t>(std::clamp<int64_t>(high, 0, size));
}

void PaintRect(const Shape& shape, std::vector<uint8_t>& map) {
  int32_t left, right, top, bottom;
  // A rect at x -10 with width 30 gets left 0 and right 20. One wholly beyond an edge gets left
  // equal to right and fills nothing.
  Clip(shape.x, shape.x + shape.width, kMapWidth, &left, &right);
  Clip(shape.y, shape.y + shape.height, kMapHeight, &top, &bottom);
  for (int32_t y = top; y < bottom; ++y) {
    std::fill(map.begin() + y * kMapWidth + left, map.begin() + y * kMapWidth + right, shape.value);
  }
}

// A pixel whose centre lies inside the inscribed ellipse or on its outline.
void PaintEllipse(const Shape& shape, std::vector<uint8_t>& map) {
  int32_t left, right, top, bottom;
  Clip(shape.x, shape.x + shape.width, kMapWidth, &left, &right);
  Clip(shape.y, shape.y + shape.height, kMapHeight, &top, &bottom);
  // Halves are kept: width 5 at x 0 gives radius and centre 2.5, which is exactly the centre of
  // pixel 2.
  const double radiusX = shape.width / 2.0;
  const double radiusY = shape.height / 2.0;
  const double centreX = shape.x + radiusX;
  const double centreY = shape.y + radiusY;
  for (int32_t y = top; y < bottom; ++y) {
    const double dy = (y + 0.5 - centreY) / radiusY;
    for (int32_t x = left; x < right; ++x) {
      const double dx = (x + 0.5 - centreX) / radiusX;
      // In a 4 x 4 box the corner pixel has dx = dy = -0.75, and 1.125 is over 1, so it stays
      // unpainted.
      if (dx * dx + dy * dy <= 1.0) map[y * kMapWidth + x] = shape.value;
    }
  }
}

// Even-odd rule at pixel centres: along each row, a centre is inside when an odd number of the
// outline's crossings lie left of it. An edge counts for the rows whose centre line it crosses
// with its upper end included and its lower end not, so a corner between two edges is counted
// once and a horizontal edge never.
void PaintPolygon(const Shape& shape, std::vector<uint8_t>& map) {
  // Corners are whole numbers, so the rows whose centres the outline can cross are lowY to highY -
  // 1. A flat polygon has none.
  int64_t lowY = shape.points[0].y, highY = lowY;
  for (const Point& point : shape.points) {
    lowY = std::min(lowY, point.y);
    highY = std::max(highY, point.y);
  }
  int32_t top, bottom;
  Clip(lowY, highY, kMapHeight, &top, &bottom);
  std::vector<double> crossings;
  for (int32_t y = top; y < bottom; ++y) {
    const double centreY = y + 0.5;
    crossings.clear();
    for (size_t i = 0; i < shape.points.size(); ++i) {
      const Point& a = shape.points[i];
      // The modulo joins the last corner to the first, closing the outline.
      const Point& b = shape.points[(i + 1) % shape.points.size()];
      // Edges with both ends on one side are skipped, which also keeps b.y - a.y from being zero
      // in the division.
      if ((a.y <= centreY) == (b.y <= centreY)) continue;
      // For an edge from (0, 0) to (10, 4), row 1 has centreY 1.5, so t is 0.375 and the crossing
      // lies at x 3.75.
      const double t = (centreY - static_cast<double>(a.y)) / static_cast<double>(b.y - a.y);
      crossings.push_back(static_cast<double>(a.x) + t * static_cast<double>(b.x - a.x));
    }
    // Edges come in outline order, but the pairs below need the crossings from left to right. A
    // closed outline crosses a row's centre line an even number of times, so none is left over.
    std::sort(crossings.begin(), crossings.end());
    // Between crossings 2k and 2k + 1: the centres c with from < c <= to.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // A crossing at 3.75 gives 4, the first pixel whose centre lies beyond it. One at exactly
      // 3.5 also gives 4, so pixel 3 belongs to the span ending there and not to the one starting
      // there, and polygons sharing an edge neither overlap nor leave a gap.
      const double first = std::floor(crossings[i] - 0.5) + 1;
      const double last = std::floor(crossings[i + 1] - 0.5) + 1;
      int32_t left, right;
      Clip(static_cast<int64_t>(first), static_cast<int64_t>(last), kMapWidth, &left, &right);
      if (left < right) {
        std::fill(map.begin() + y * kMapWidth + left, map.begin() + y * kMapWidth + right, shape.value);
      }
    }
  }
}

}  // namespace

bool Paint(std::string_view recipe, std::vector<uint8_t>* bytes, std::string* error) {
  std::vector<Shape> shapes;
  std::istringstream lines{std::string(recipe)};
  size_t lineNumber = 0;
  for (std::string line; std::getline(lines, line);) {
    // Blank and comment lines count too, so the number matches the one an editor shows.
    ++lineNumber;
    // Without a '#', find returns npos and the whole line is kept. A carriage return at the end is
    // whitespace to the extraction below.
    line = line.substr(0, line.find('#'));
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) words.push_back(word);
    if (words.empty()) continue;
    try {
      shapes.push_back(ParseShape(words));
    } catch (const LineError& problem) {
      *error = "line " + std::to_string(lineNumber) + ": " + problem.message;
      return false;
    }
  }

  std::vector<uint8_t> map(static_cast<size_t>(kMapWidth) * kMapHeight, kNoArea);
  for (const Shape& shape : shapes) {
    switch (shape.kind) {
      case Kind::Rect:
        PaintRect(shape, map);
        break;
      case Kind::Ellipse:
        PaintEllipse(shape, map);
        break;
      case Kind::Polygon:
        PaintPolygon(shape, map);
        break;
    }
  }
  *bytes = std::move(map);
  return true;
}

}  // namespace areamap
