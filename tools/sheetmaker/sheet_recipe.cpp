/*
 * Reads a recipe line by line into a Recipe and lists its geometry. ParseRecipe splits each line
 * with Tokenize and gives the words to a Parser, which remembers the item being declared. Lines
 * about an item change its first state. When the next item starts or the text ends, FinishItem
 * copies that look to all states, applies the kept state changes and checks the item as a whole.
 * Fail reports problems by throwing LineError, and ParseRecipe adds the line the parser stands on,
 * so line_ must be right before anything can fail.
 */
#include "sheetmaker/sheet_recipe.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <span>
#include <utility>

#include "platform/text_codec.h"

namespace sheetmaker {
namespace {

// The limits also keep sums such as x + width far inside int32_t: at most 100000 + 16384 for an
// item's own rectangle.
constexpr int32_t kMaxSheetSide = 8192;
constexpr int32_t kMaxItemSide = 16384;
constexpr int32_t kMaxPosition = 100000;

// A problem on the line being read.
struct LineError {
  std::string message;
};

// Being noreturn, it lets a branch end in Fail without giving a value, as ParseGradient does with
// its direction.
[[noreturn]] void Fail(std::string message) { throw LineError{std::move(message)}; }

// text holds a string without its quotes and escapes. quoted is what still tells "12" in quotes
// from the number 12, and a string from a keyword.
struct Token {
  std::string text;
  bool quoted = false;
};
using Tokens = std::span<const Token>;

// '\r' counts as a blank, so lines that end in CR LF need no extra step.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Words and quoted strings. '#' starts a comment as a line's first word or when a blank follows
// it; anywhere else it starts a colour, so "fill #203040  # dusk" reads as meant.
std::vector<Token> Tokenize(std::string_view line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    if (line[i] == '#' && (tokens.empty() || i + 1 == line.size() || IsBlank(line[i + 1]))) break;
    Token token;
    if (line[i] == '"') {
      token.quoted = true;
      // Starts behind the opening quote and stops on the closing one, which is skipped after the
      // loop. An empty string is allowed and still gives a token.
      for (++i;; ++i) {
        if (i == line.size()) Fail("the string has no closing '\"'");
        if (line[i] == '"') break;
        if (line[i] == '\\') {
          if (i + 1 == line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
            Fail("a '\\' in a string escapes only '\"' or '\\'");
          }
          // Steps over the backslash so that the push below stores the escaped character: \" in
          // the recipe becomes a plain quote that does not end the string.
          ++i;
        }
        token.text.push_back(line[i]);
      }
      ++i;
      // Refuses "OK"bold, which would otherwise be read as two words.
      if (i < line.size() && !IsBlank(line[i])) Fail("a blank must follow the string's closing '\"'");
    } else {
      while (i < line.size() && !IsBlank(line[i])) token.text.push_back(line[i++]);
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// what names the value in messages. low and high are both allowed values.
int32_t Number(const Token& token, const char* what, int32_t low, int32_t high) {
  int32_t value = 0;
  const char* first = token.text.data();
  const char* last = first + token.text.size();
  const auto [end, error] = std::from_chars(first, last, value);
  // The number must fill the whole word, so "12px" and "+5" fail, as does a value too large for
  // int32_t. A quoted number is refused although its digits would parse.
  if (token.quoted || error != std::errc() || end != last)
    Fail(what + std::string(" '") + token.text + "' is not a number");
  if (value < low || value > high) {
    Fail(what + std::string(" ") + token.text + " is out of range (" + std::to_string(low) + " to " +
         std::to_string(high) + ")");
  }
  return value;
}

// Returns -1 for anything else, which ParseColour uses to check the digits before it converts
// them.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Colour ParseColour(const Token& token) {
  const std::string& t = token.text;
  // Length, '#' and every digit are checked first, so the conversion below cannot meet a -1 or
  // read past the end.
  const bool shaped = !token.quoted && (t.size() == 7 || t.size() == 9) && t[0] == '#' &&
                      std::all_of(t.begin() + 1, t.end(), [](char c) { return HexDigit(c) >= 0; });
  if (!shaped) Fail("'" + t + "' is not a colour (#RRGGBB or #RRGGBBAA)");
  // Two digits from position at make one channel. "#203040" gives 2 * 16 + 0 = 32, then 48 and 64,
  // with alpha 255 as no fourth pair is given.
  const auto byte = [&](size_t at) { return static_cast<uint8_t>(HexDigit(t[at]) * 16 + HexDigit(t[at + 1])); };
  return {byte(1), byte(3), byte(5), t.size() == 9 ? byte(7) : uint8_t{255}};
}

// count leaves out the line's keyword. The usage text becomes the message, so it should show the
// whole line as it is written.
void ExpectCount(Tokens args, size_t count, const char* usage) {
  if (args.size() != count) Fail(std::string("expected ") + usage);
}

// An empty direction marks a plain colour, and the second colour then has no meaning.
Paint ParseFill(Tokens args) {
  ExpectCount(args, 1, "'fill COLOUR'");
  return {ParseColour(args[0]), {}, std::nullopt};
}

// The usage is passed in because the same words follow both 'gradient' and 'background gradient'.
Paint ParseGradient(Tokens args, const char* usage) {
  ExpectCount(args, 3, usage);
  Direction direction;
  if (args[0].text == "vertical") {
    direction = Direction::Vertical;
  } else if (args[0].text == "horizontal") {
    direction = Direction::Horizontal;
  } else {
    Fail("a gradient is 'vertical' or 'horizontal', not '" + args[0].text + "'");
  }
  return {ParseColour(args[1]), ParseColour(args[2]), direction};
}

Border ParseBorder(Tokens args, const Rect& rect) {
  ExpectCount(args, 2, "'border WIDTH COLOUR'");
  // At most half the shorter side, where borders from opposite sides meet: 10 for a 64x20 item.
  // The outer max still allows 1 on an item one pixel wide or high, where the half rounds down to
  // 0.
  const int32_t most = std::max(1, std::min(rect.width, rect.height) / 2);
  return {Number(args[0], "the border width", 1, most), ParseColour(args[1])};
}

// The name of the first character of utf8 that code page 932 lacks.
std::string FirstUnconvertible(const std::string& utf8) {
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    // The lead byte tells how many bytes the UTF-8 character has, so each one is tried whole. A
    // single byte of it would fail to convert and blame the wrong place.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    const std::string character = utf8.substr(i, length);
    if (!platform::Utf8ToCp932(character)) return character;
    i += length;
  }
  // Reached when every character converts on its own. The message then shows the whole string.
  return utf8;
}

// The options of a text line onto *text; the string, when given, comes first.
void ParseText(Tokens args, bool needString, Text* text) {
  size_t i = 0;
  // *text may already hold values, and only what the line names is replaced. A state can therefore
  // change the colour and keep the string, size and alignment.
  if (!args.empty() && args[0].quoted) {
    const auto sjis = platform::Utf8ToCp932(args[0].text);
    if (!sjis) Fail("'" + FirstUnconvertible(args[0].text) + "' has no Shift-JIS form");
    text->sjis = *sjis;
    i = 1;
  } else if (needString) {
    Fail("expected 'text \"STRING\" OPTIONS...'");
  }
  for (; i < args.size(); ++i) {
    const Token& option = args[i];
    if (option.quoted) Fail("the text's string comes right after 'text'");
    if (option.text == "bold") {
      text->bold = true;
      // "bold" stands alone, so it must be handled before the next word is taken as a value.
      continue;
    }
    if (i + 1 == args.size()) Fail("'" + option.text + "' needs a value");
    // Moves i onto the value, so that the loop goes on with the option after it.
    const Token& value = args[++i];
    if (option.text == "size") {
      text->size = Number(value, "the text size", 4, 512);
    } else if (option.text == "colour" || option.text == "color") {
      text->colour = ParseColour(value);
    } else if (option.text == "edge") {
      // "none" removes an edge taken over from the item's own text, which a state could not do by
      // naming a colour.
      text->edge = value.text == "none" ? std::nullopt : std::optional(ParseColour(value));
    } else if (option.text == "edge-width") {
      text->edgeWidth = Number(value, "the edge width", 1, 16);
    } else if (option.text == "padding") {
      text->padding = Number(value, "the padding", 0, kMaxItemSide);
    } else if (option.text == "align") {
      if (value.text == "left") {
        text->align = Align::Left;
      } else if (value.text == "centre" || value.text == "center") {
        text->align = Align::Centre;
      } else if (value.text == "right") {
        text->align = Align::Right;
      } else {
        Fail("the alignment is 'left', 'centre' or 'right', not '" + value.text + "'");
      }
    } else {
      Fail("unknown text option '" + option.text + "'");
    }
  }
}

// Blanks are excluded, so names stay whole words in the recipe and in the blank-separated output
// of DescribeGeometry.
bool IsName(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
  });
}

std::string ItemWord(const Item& item) {
  switch (item.shape) {
    case Shape::Cell: return "cell";
    case Shape::Ellipse: return "ellipse";
    case Shape::Triangle: return "triangle";
  }
  return "item";
}

std::string RectText(const Rect& r) {
  return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
         std::to_string(r.height);
}

// A state's change, applied when the item is complete so that it may come before the line it
// changes.
struct Override {
  // Kept because the change is checked only when the item is complete, and an error must still
  // name the line that asked for it.
  uint32_t line;
  std::string state;
  std::string property;
  // A copy of the tokens rather than a Tokens span, because the vector behind such a span lives
  // only while ParseRecipe handles its line.
  std::vector<Token> args;
};

// Serves one recipe. At and then Line are called for the lines in order, and Finish once at the
// end, without which the last item would miss its state changes and checks. It writes through a
// reference, so the Recipe must outlive it.
class Parser {
 public:
  explicit Parser(Recipe* recipe) : recipe_(*recipe) {}

  // tokens must not be empty, as the first one is read at once. ParseRecipe skips blank and
  // comment lines for this reason.
  void Line(uint32_t number, Tokens tokens) {
    line_ = number;
    const std::string& word = tokens[0].text;
    const Tokens args = tokens.subspan(1);
    if (tokens[0].quoted) Fail("a line starts with a word, not a string");
    // Everything else waits for the sheet's size, since FinishItem compares cells with it.
    if (!haveSheet_) {
      if (word != "sheet") Fail("the recipe starts with 'sheet WIDTH HEIGHT'");
      ExpectCount(args, 2, "'sheet WIDTH HEIGHT'");
      recipe_.width = Number(args[0], "the sheet width", 1, kMaxSheetSide);
      recipe_.height = Number(args[1], "the sheet height", 1, kMaxSheetSide);
      haveSheet_ = true;
      return;
    }
    if (word == "sheet") Fail("'sheet' given twice");
    if (word == "background") return Background(args);
    if (word == "font") return Font(args);
    if (word == "cell") return StartItem(Shape::Cell, args);
    if (word == "ellipse") return StartItem(Shape::Ellipse, args);
    if (word == "triangle") return StartItem(Shape::Triangle, args);
    // "hover: fill #FF0000" reaches StateOverride as state "hover" with the rest of the line. A
    // lone ':' is too short and falls through to the unknown word.
    if (word.size() > 1 && word.back() == ':') return StateOverride(word.substr(0, word.size() - 1), args);
    if (word == "fill" || word == "gradient" || word == "border" || word == "text") return Property(word, args);
    if (word == "radius") return Radius(args);
    if (word == "states") return States(args);
    if (word == "point") return Point(args);
    if (word == "step") return Step(args);
    Fail("unknown word '" + word + "'");
  }

  // Completes the last item and checks what only the whole recipe shows.
  void Finish(uint32_t lastLine) {
    // A missing 'sheet' line has no place of its own, so it is reported on the last line.
    line_ = lastLine;
    if (!haveSheet_) Fail("the recipe has no 'sheet WIDTH HEIGHT' line");
    FinishItem();
  }

  // Problems found before a line reaches the parser (in its words) are that line's.
  void At(uint32_t number) { line_ = number; }
  // After a failure this is the line to report, which may lie before the one being read:
  // FinishItem moves line_ back to the line at fault.
  uint32_t CurrentLine() const { return line_; }

 private:
  // The reference points into recipe_.items and is valid only until StartItem adds another item,
  // so it must not be kept between lines.
  Item& Current(const std::string& word) {
    if (!item_) Fail("'" + word + "' belongs to a cell, an ellipse or a triangle, and none is declared yet");
    return recipe_.items.back();
  }

  void Background(Tokens args) {
    if (recipe_.background) Fail("'background' given twice");
    if (!args.empty() && args[0].text == "fill") {
      recipe_.background = ParseFill(args.subspan(1));
    } else if (!args.empty() && args[0].text == "gradient") {
      recipe_.background = ParseGradient(args.subspan(1), "'background gradient vertical|horizontal FROM TO'");
    } else {
      Fail("expected 'background fill COLOUR' or 'background gradient vertical|horizontal FROM TO'");
    }
  }

  void Font(Tokens args) {
    if (haveFont_) Fail("'font' given twice");
    if (args.size() != 1 || !args[0].quoted || args[0].text.empty()) Fail("expected 'font \"FACE NAME\"'");
    recipe_.faceUtf8 = args[0].text;
    haveFont_ = true;
  }

  void StartItem(Shape shape, Tokens args) {
    // Has to come first: it works on the last item in the list and on overrides_, both of which
    // are replaced below.
    FinishItem();
    Item item;
    item.shape = shape;
    ExpectCount(args, 5, ("'" + ItemWord(item) + " NAME X Y WIDTH HEIGHT'").c_str());
    const std::string& name = args[0].text;
    if (args[0].quoted || !IsName(name)) {
      Fail("'" + name + "' is not a name (letters, digits, '_' and '-', not starting with a digit)");
    }
    for (const Item& other : recipe_.items) {
      if (other.name == name)
        Fail("'" + name + "' is already the name of the item on line " + std::to_string(other.line));
    }
    item.name = name;
    item.line = line_;
    // Position and size are limited separately here. Whether a cell fits the sheet is checked in
    // FinishItem, once its states and step are known.
    item.rect = {Number(args[1], "X", -kMaxPosition, kMaxPosition), Number(args[2], "Y", -kMaxPosition, kMaxPosition),
                 Number(args[3], "the width", 1, kMaxItemSide), Number(args[4], "the height", 1, kMaxItemSide)};
    // An item has at least one state from the start, unnamed until a 'states' line replaces it.
    // Its look gathers the item's own lines.
    item.states.push_back({});
    recipe_.items.push_back(std::move(item));
    item_ = true;
    // These flags and overrides_ belong to one item. If they were kept, the next item's first
    // 'radius' or 'step' could be refused as a repeat.
    haveRadius_ = haveStep_ = haveStates_ = havePoint_ = false;
    overrides_.clear();
  }

  // Sets one of the look's properties, refusing a second of the same kind.
  void SetProperty(Look& look, const std::string& word, Tokens args, const Rect& rect, bool changing) {
    // With changing false the line belongs to the item, and a property already set is an error.
    // With it true the line belongs to a state, whose look is a copy of the item's and is meant to
    // be replaced.
    const std::string& name = recipe_.items.back().name;
    if (word == "fill" || word == "gradient") {
      // A fill and a gradient share look.paint, so either one rules out the other.
      if (look.paint && !changing) Fail("'" + name + "' already has a fill or a gradient");
      look.paint = word == "fill" ? ParseFill(args) : ParseGradient(args, "'gradient vertical|horizontal FROM TO'");
    } else if (word == "border") {
      if (look.border && !changing) Fail("'" + name + "' already has a border");
      look.border = ParseBorder(args, rect);
    } else {
      if (look.text && !changing) Fail("'" + name + "' already has a text (one line per item)");
      // A state may add a text to an item that has none, but then options alone would leave it
      // without a string to draw.
      if (changing && !look.text && (args.empty() || !args[0].quoted)) {
        Fail("this changes the text of '" + name + "', which has none: give the state's string");
      }
      // Starts from the text already there, so "hover: text colour #FFFFFF" changes only the
      // colour.
      Text text = look.text.value_or(Text{});
      ParseText(args, !changing, &text);
      look.text = std::move(text);
    }
  }

  void Property(const std::string& word, Tokens args) {
    Item& item = Current(word);
    // states[0] stands for the whole item until FinishItem copies its look to the others.
    SetProperty(item.states[0].look, word, args, item.rect, false);
  }

  void Radius(Tokens args) {
    Item& item = Current("radius");
    if (item.shape != Shape::Cell) Fail(std::string("'radius' rounds a cell's corners; ") +
                                           (item.shape == Shape::Ellipse ? "an ellipse" : "a triangle") + " has none");
    if (haveRadius_) Fail("'radius' given twice");
    ExpectCount(args, 1, "'radius PIXELS'");
    // Half the shorter side at most, so that the corner arcs cannot overlap: 10 for a 64x20 cell,
    // and 0 for one that is one pixel high.
    item.radius = Number(args[0], "the radius", 0, std::min(item.rect.width, item.rect.height) / 2);
    haveRadius_ = true;
  }

  void Point(Tokens args) {
    Item& item = Current("point");
    if (item.shape != Shape::Triangle) Fail("'point' turns a triangle; " + ItemWord(item) + " '" + item.name + "' is not one");
    if (havePoint_) Fail("'point' given twice");
    ExpectCount(args, 1, "'point up|down|left|right'");
    const std::string& side = args[0].text;
    if (side == "up") {
      item.pointing = Pointing::Up;
    } else if (side == "down") {
      item.pointing = Pointing::Down;
    } else if (side == "left") {
      item.pointing = Pointing::Left;
    } else if (side == "right") {
      item.pointing = Pointing::Right;
    } else {
      Fail("a triangle points 'up', 'down', 'left' or 'right', not '" + side + "'");
    }
    havePoint_ = true;
  }

  void States(Tokens args) {
    Item& item = Current("states");
    if (haveStates_) Fail("'states' given twice");
    if (args.empty()) Fail("expected 'states NAME...'");
    std::vector<State> states;
    for (const Token& token : args) {
      if (token.quoted || !IsName(token.text)) Fail("'" + token.text + "' is not a state name");
      for (const State& state : states) {
        if (state.name == token.text) Fail("state '" + token.text + "' is listed twice");
      }
      states.push_back({token.text, {}});
    }
    // The states share the look declared on the item's lines, whether before or after this one.
    const Look look = item.states[0].look;
    // This drops the old states[0], so the look gathered so far was copied out before. The new
    // first state takes it over, and later lines of the item add to it there.
    item.states = std::move(states);
    item.states[0].look = look;
    haveStates_ = true;
  }

  void Step(Tokens args) {
    Item& item = Current("step");
    if (haveStep_) Fail("'step' given twice");
    ExpectCount(args, 2, "'step DX DY'");
    // Either part may be negative, which puts later states to the left or above, or zero.
    // FinishItem judges whether the step is long enough.
    item.stepX = Number(args[0], "DX", -kMaxItemSide, kMaxItemSide);
    item.stepY = Number(args[1], "DY", -kMaxItemSide, kMaxItemSide);
    haveStep_ = true;
  }

  void StateOverride(const std::string& state, Tokens args) {
    // Called only for its check that an item is open. The state's name is not looked up here,
    // because the 'states' line may still follow.
    Current(state + ":");
    if (args.empty() ||
        (args[0].text != "fill" && args[0].text != "gradient" && args[0].text != "border" && args[0].text != "text")) {
      Fail("a state changes 'fill', 'gradient', 'border' or 'text'");
    }
    overrides_.push_back({line_, state, args[0].text, std::vector<Token>(args.begin() + 1, args.end())});
  }

  void FinishItem() {
    // Does nothing before the first item or when the item is already finished, so StartItem and
    // Finish can call it without asking.
    if (!item_) return;
    item_ = false;
    Item& item = recipe_.items.back();
    // line_ is moved to the line at fault before each check below and put back at the end. When
    // Fail throws, it stays where it is, and ParseRecipe reports that line.
    const uint32_t endLine = line_;
    const Look base = item.states[0].look;
    // All states get the full look before any change is applied. A change therefore builds on what
    // the item declares, even on lines that come after the change.
    for (State& state : item.states) state.look = base;
    for (const Override& change : overrides_) {
      line_ = change.line;
      const auto state =
          std::find_if(item.states.begin(), item.states.end(), [&](const State& s) { return s.name == change.state; });
      // Also catches a change on an item without a 'states' line: its only state has an empty
      // name, and a change's name has at least one character.
      if (state == item.states.end()) Fail("'" + item.name + "' has no state '" + change.state + "'");
      // A state's own second change of the same property is an error, as on the item itself.
      const bool again = std::any_of(overrides_.begin(), overrides_.end(), [&](const Override& o) {
        const auto kind = [](const std::string& p) { return p == "gradient" ? std::string("fill") : p; };
        // Both objects lie in overrides_, so comparing addresses finds the changes that came
        // earlier. "hover: fill" followed by "hover: gradient" counts as a repeat, while the same
        // property in another state does not.
        return &o < &change && o.state == change.state && kind(o.property) == kind(change.property);
      });
      if (again) Fail("'" + change.state + ":' changes '" + change.property + "' twice");
      SetProperty(state->look, change.property, change.args, item.rect, true);
    }
    line_ = item.line;
    // An item with a single state has nothing to place, so it needs no step.
    if (item.states.size() > 1) {
      if (!haveStep_)
        Fail(ItemWord(item) + " '" + item.name + "' has " + std::to_string(item.states.size()) +
             " states but no 'step DX DY'");
      // One direction is enough to keep the states apart. For an item of 40x20, the steps 40 0 and
      // 0 20 pass because the copies just touch, while 39 19 is refused.
      if (std::abs(item.stepX) < item.rect.width && std::abs(item.stepY) < item.rect.height) {
        Fail("the states of '" + item.name + "' overlap: the step " + std::to_string(item.stepX) + "," +
             std::to_string(item.stepY) + " is shorter than the " + ItemWord(item) + " in both directions");
      }
    }
    // Cells are what screens cut out, so every copy must lie on the sheet; ellipses and triangles
    // are scenery and marks drawn on cells, and may reach past its edges.
    if (item.shape == Shape::Cell) {
      for (size_t i = 0; i < item.states.size(); ++i) {
        const Rect r = item.StateRect(i);
        // The right and bottom edges are exclusive: on a sheet 1280 wide, a cell 80 wide fits at x
        // 1200 but not at 1201.
        if (r.x < 0 || r.y < 0 || r.x + r.width > recipe_.width || r.y + r.height > recipe_.height) {
          std::string which = item.states[i].name.empty() ? "" : " in state '" + item.states[i].name + "'";
          Fail("cell '" + item.name + "'" + which + " at " + RectText(r) + " reaches past the " +
               std::to_string(recipe_.width) + "x" + std::to_string(recipe_.height) + " sheet");
        }
      }
    }
    // StartItem runs on after this and stores line_ as the new item's line, so the value from
    // before must be back.
    line_ = endLine;
  }

  Recipe& recipe_;
  uint32_t line_ = 0;
  bool haveSheet_ = false;
  bool haveFont_ = false;
  bool item_ = false;  // the last item is still being declared
  bool haveRadius_ = false;
  bool haveStep_ = false;
  bool haveStates_ = false;
  bool havePoint_ = false;
  std::vector<Override> overrides_;
};

}  // namespace

bool ParseRecipe(std::string_view text, Recipe* recipe, std::string* error) {
  // Parsed into a local, so *recipe stays untouched when a line fails. In that case only *error is
  // set.
  Recipe parsed;
  Parser parser(&parsed);
  uint32_t number = 0;
  try {
    size_t start = 0;
    while (start <= text.size()) {
      const size_t end = std::min(text.find('\n', start), text.size());
      // Comes before Tokenize, which can fail on its own, for instance on an unclosed string, and
      // knows no line number.
      parser.At(++number);
      const std::vector<Token> tokens = Tokenize(text.substr(start, end - start));
      if (!tokens.empty()) parser.Line(number, tokens);
      start = end + 1;
    }
    parser.Finish(number);
  } catch (const LineError& problem) {
    *error = "line " + std::to_string(parser.CurrentLine()) + ": " + problem.message;
    return false;
  }
  *recipe = std::move(parsed);
  return true;
}

// Writes one line per item, such as "ok 0 0 32 32" for name, x, y, width and height. Each named
// state follows after two blanks with its name and origin.
std::string DescribeGeometry(const Recipe& recipe) {
  std::string out;
  for (const Item& item : recipe.items) {
    out += item.name + " " + std::to_string(item.rect.x) + " " + std::to_string(item.rect.y) + " " +
           std::to_string(item.rect.width) + " " + std::to_string(item.rect.height);
    for (size_t i = 0; i < item.states.size(); ++i) {
      // An item without a 'states' line has one unnamed state, which would only repeat the item
      // itself.
      if (item.states[i].name.empty()) continue;
      const Rect r = item.StateRect(i);
      out += "  " + item.states[i].name + " " + std::to_string(r.x) + " " + std::to_string(r.y);
    }
    out += "\n";
  }
  return out;
}

}  // namespace sheetmaker
