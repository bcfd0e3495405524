// akbtool: makes the engine's ".akb" pictures from PNG files and decodes them back.
//
//   akbtool encode PNG AKB [--colour-only ALPHA] [--rect L,T,R,B] [--margin 0xAARRGGBB] [--fill-margins]
//   akbtool encode PNG AKB --base-png BASE.png --base-name NAME
//   akbtool decode AKB PNG [--base BASE.akb]
#include <png.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "common/akb_writer.h"
#include "frame/exceptions.h"
#include "graphics/akb.h"
#include "graphics/dib.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace {

// The limits named here, such as alpha 0 to 255 and 31 bytes for a name, are enforced in Encode,
// so the two must change together.
constexpr const char* kUsage =
    "usage: akbtool encode PNG AKB [--colour-only ALPHA] [--rect L,T,R,B] [--margin 0xAARRGGBB] [--fill-margins]\n"
    "       akbtool encode PNG AKB --base-png BASE.png --base-name NAME\n"
    "       akbtool decode AKB PNG [--base BASE.akb]\n"
    "\n"
    "  encode         writes the picture PNG as AKB; the canvas is the PNG's size\n"
    "  --colour-only  stores colour alone (3 bytes a pixel); every stored pixel gets alpha ALPHA (0-255)\n"
    "  --rect         stores only this part of the canvas (right and bottom exclusive; default: all of it)\n"
    "  --margin       the margin colour kept in the file\n"
    "  --fill-margins the canvas outside the stored part is filled with the margin colour when decoded\n"
    "  --base-png     writes a difference picture against BASE.png (same size): only the part that\n"
    "                 differs in colour is stored; the base's alpha is kept everywhere\n"
    "  --base-name    the base picture's name in the layer archive, as the engine will look it up\n"
    "                 (its extension becomes .akb; at most 31 bytes in Shift-JIS)\n"
    "  decode         writes AKB as PNG through the engine's decoder; a difference picture needs\n"
    "                 its base, a full picture, given with --base\n";

// A failure the user is told about; main prints it and exits with 1.
struct Failure {
  std::string message;
};
// Arguments that do not fit the usage; main prints the usage and exits with 2.
struct UsageError {
  std::string message;
};

// Rows follow each other without padding, so pixel (x, y) starts at byte (y * width + x) * 4.
// ReadPng, WritePng and MakeDifference count on it.
struct Image {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> pixels;  // B, G, R, A, top row first
};

// Uses libpng's simplified reading: the first call reads the header, the last one decodes. Once
// the first has succeeded, each failure frees the png_image before it throws.
Image ReadPng(const std::string& path) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) throw Failure{path + ": " + png.message};
  if (png.width < 1 || png.height < 1 || png.width > 0xFFFF || png.height > 0xFFFF) {
    png_image_free(&png);
    throw Failure{path + ": a picture is 1 to 65535 pixels each way, not " + std::to_string(png.width) + "x" +
                  std::to_string(png.height)};
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it. Grey, palette and opaque PNGs then arrive as four bytes a pixel too,
  // opaque ones with alpha 255.
  png.format = PNG_FORMAT_BGRA;
  Image image{png.width, png.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(png))};
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    const std::string message = png.message;
    png_image_free(&png);
    throw Failure{path + ": " + message};
  }
  return image;
}

// The PNG is made whole in memory before the file is written, so a failing encode leaves the
// target path alone.
void WritePng(const std::string& path, const Image& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = image.width;
  png.height = image.height;
  png.format = PNG_FORMAT_BGRA;
  png_alloc_size_t size = 0;
  // This libpng macro takes png itself, not its address, and runs the encoder without a buffer
  // just to learn the size.
  if (!png_image_write_get_memory_size(png, size, 0, image.pixels.data(), 0, nullptr)) {
    throw Failure{"cannot make the PNG: " + std::string(png.message)};
  }
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
    throw Failure{"cannot make the PNG: " + std::string(png.message)};
  }
  if (!platform::WriteFileDurably(path, bytes.data(), size)) {
    throw Failure{"cannot write " + path + " (error " + std::to_string(platform::LastFileError()) + ")"};
  }
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Failure{"cannot open " + path};
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Failure{"cannot read " + path};
  return bytes;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (!platform::WriteFileDurably(path, bytes.data(), bytes.size())) {
    throw Failure{"cannot write " + path + " (error " + std::to_string(platform::LastFileError()) + ")"};
  }
}

// Accepts a number only if it fills the whole text and fits T: "12x", " 12", "+12" and an empty
// text give nullopt, and so does "-1" for an unsigned T.
template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base = 10) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

struct Options {
  std::vector<std::string> positional;
  std::optional<std::string> colourOnly, rect, margin, basePng, baseName, base;
  bool fillMargins = false;
};

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  // Takes the next argument as the value even if it starts with '-', so "--rect -1,0,5,5" reaches
  // Encode's own check. The reference moves the loop's i past the value; both messages are built
  // before that, while args[i] is still the option.
  const auto value = [&](size_t& i, std::optional<std::string>& into) {
    if (i + 1 >= args.size()) throw UsageError{args[i] + " needs a value"};
    if (into) throw UsageError{args[i] + " given twice"};
    into = args[++i];
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--colour-only") {
      value(i, options.colourOnly);
    } else if (arg == "--rect") {
      value(i, options.rect);
    } else if (arg == "--margin") {
      value(i, options.margin);
    } else if (arg == "--base-png") {
      value(i, options.basePng);
    } else if (arg == "--base-name") {
      value(i, options.baseName);
    } else if (arg == "--base") {
      value(i, options.base);
    } else if (arg == "--fill-margins") {
      options.fillMargins = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError{"unknown option " + arg};
    } else {
      options.positional.push_back(arg);
    }
  }
  if (options.positional.size() != 2) throw UsageError{"expected two file names"};
  return options;
}

// The bounding box of the pixels whose colour differs from the base; the rest of the box becomes
// pure green, which tells the engine to keep the base's colour there.
void MakeDifference(AkbPicture& picture, std::vector<uint8_t>& pixels, const Image& base) {
  // Packs B, G, R into 0xRRGGBB and leaves out alpha, so a pixel that differs in alpha alone
  // counts as equal.
  const auto colour = [](const uint8_t* p) { return p[0] | p[1] << 8 | static_cast<uint32_t>(p[2]) << 16; };
  // Right and bottom are exclusive: a single changed pixel at (3, 5) gives the box 3, 5, 4, 6. Any
  // change makes right at least 1, so right == 0 later means that nothing changed.
  int32_t left = INT32_MAX, top = INT32_MAX, right = 0, bottom = 0;
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      const size_t at = (size_t{y} * picture.width + x) * 4;
      const uint32_t here = colour(&pixels[at]);
      // Tested before the green check, so green that is the same in both pictures is allowed; it
      // simply comes from the base.
      if (here == colour(&base.pixels[at])) continue;
      if (here == CAkb::kKeepBaseColour) {
        throw Failure{"pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                      ") changes to pure green 0x00FF00, which a difference picture cannot store"};
      }
      left = std::min<int32_t>(left, static_cast<int32_t>(x));
      top = std::min<int32_t>(top, static_cast<int32_t>(y));
      right = std::max<int32_t>(right, static_cast<int32_t>(x) + 1);
      bottom = std::max<int32_t>(bottom, static_cast<int32_t>(y) + 1);
    }
  }
  // Without this, left and top would go into the picture as INT32_MAX.
  if (right == 0) left = top = 0;  // nothing differs: an empty rectangle
  // A second pass, because the box is known only now. Equal pixels inside it become B 0, G 255, R
  // 0; those outside are not stored and stay as they are. The first pass has ruled out changed
  // pixels of that green, so the marker is unambiguous.
  for (int32_t y = top; y < bottom; ++y) {
    for (int32_t x = left; x < right; ++x) {
      const size_t at = (static_cast<size_t>(y) * picture.width + static_cast<size_t>(x)) * 4;
      if (colour(&pixels[at]) != colour(&base.pixels[at])) continue;
      pixels[at] = 0x00;
      pixels[at + 1] = 0xFF;
      pixels[at + 2] = 0x00;
    }
  }
  picture.left = left;
  picture.top = top;
  picture.right = right;
  picture.bottom = bottom;
}

int Encode(const Options& options) {
  const std::string& pngPath = options.positional[0];
  const std::string& akbPath = options.positional[1];
  Image image = ReadPng(pngPath);
  AkbPicture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.right = static_cast<int32_t>(image.width);
  picture.bottom = static_cast<int32_t>(image.height);

  // Either option leads in here, so one without its partner is refused instead of ignored.
  if (options.basePng || options.baseName) {
    if (!options.basePng || !options.baseName) throw UsageError{"--base-png and --base-name go together"};
    if (options.colourOnly || options.rect || options.margin || options.fillMargins) {
      throw UsageError{"a difference picture takes no --colour-only, --rect, --margin or --fill-margins"};
    }
    const Image base = ReadPng(*options.basePng);
    // MakeDifference reads both pictures at the same offsets, worked out from one width, so the
    // sizes must be equal.
    if (base.width != image.width || base.height != image.height) {
      throw Failure{*options.basePng + " is " + std::to_string(base.width) + "x" + std::to_string(base.height) +
                    ", not the size of " + pngPath};
    }
    const auto name = platform::Utf8ToCp932(*options.baseName);
    // The length counts after conversion: "あ.akb" is 7 bytes in UTF-8 but 6 in Shift-JIS.
    if (!name || name->empty() || name->size() > 31) {
      throw Failure{"base name '" + *options.baseName + "' is not 1 to 31 bytes of Shift-JIS text"};
    }
    picture.baseName = *name;
    MakeDifference(picture, image.pixels, base);
  } else {
    if (options.colourOnly) {
      const auto alpha = ParseNumber<uint32_t>(*options.colourOnly);
      if (!alpha || *alpha > 255) throw UsageError{"--colour-only takes an alpha from 0 to 255"};
      picture.colourOnly = true;
      picture.alpha = static_cast<uint8_t>(*alpha);
    }
    if (options.rect) {
      int32_t sides[4];
      std::string_view rest = *options.rect;
      for (int i = 0; i < 4; ++i) {
        // Cuts off one number per turn. With "10,20,300,200" the first comma is at 2, and
        // "20,300,200" remains. The last turn takes all that is left, so a fifth number ends up in
        // a text like "200,7" and fails to parse; with too few numbers, find gives npos.
        const size_t comma = i < 3 ? rest.find(',') : rest.size();
        const auto side = comma == std::string_view::npos ? std::nullopt : ParseNumber<int32_t>(rest.substr(0, comma));
        if (!side) throw UsageError{"--rect takes four whole numbers L,T,R,B"};
        sides[i] = *side;
        // On the last turn comma equals rest.size(), and remove_prefix may not go past the end;
        // hence the min.
        rest.remove_prefix(std::min(rest.size(), comma + 1));
      }
      // Right and bottom may equal the canvas size, and equal opposite sides pass as an empty
      // rectangle. The casts lose nothing because ReadPng stops at 65535.
      if (sides[0] < 0 || sides[1] < 0 || sides[0] > sides[2] || sides[1] > sides[3] ||
          sides[2] > static_cast<int32_t>(image.width) || sides[3] > static_cast<int32_t>(image.height)) {
        throw Failure{"--rect " + *options.rect + " does not lie inside the " + std::to_string(image.width) + "x" +
                      std::to_string(image.height) + " canvas"};
      }
      picture.left = sides[0];
      picture.top = sides[1];
      picture.right = sides[2];
      picture.bottom = sides[3];
    }
    if (options.margin) {
      std::string_view text = *options.margin;
      // from_chars takes no "0x", even in base 16, so the optional prefix is removed first. A bare
      // "0x" keeps it and fails to parse, as does a value of more than 32 bits.
      if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
      const auto colour = ParseNumber<uint32_t>(text, 16);
      if (!colour) throw UsageError{"--margin takes a colour 0xAARRGGBB"};
      picture.marginColour = *colour;
    }
    picture.fillMargins = options.fillMargins;
  }

  picture.pixels = image.pixels.data();
  const std::vector<uint8_t> bytes = BuildAkb(picture);
  // Reads the new bytes back with the engine's parser before anything is written, so a refused
  // name leaves the target untouched.
  if (!picture.baseName.empty() && !CAkb(bytes.data(), bytes.size()).IsWellFormed()) {
    throw Failure{"the engine would refuse base name '" + *options.baseName +
                  "': it needs a '.' and may not be absolute or hold a '..' element"};
  }
  WriteBytes(akbPath, bytes);
  return 0;
}

// Both a picture and its base go through here before they are decoded. A well-formed picture may
// still have an empty canvas, hence the second test.
void CheckPicture(const CAkb& akb, const std::string& path) {
  if (!akb.IsWellFormed()) throw Failure{path + ": not a well-formed .akb picture"};
  if (akb.GetCanvasWidth() == 0 || akb.GetCanvasHeight() == 0) throw Failure{path + ": the canvas is empty"};
}

int Decode(const Options& options) {
  if (options.colourOnly || options.rect || options.margin || options.basePng || options.baseName ||
      options.fillMargins) {
    throw UsageError{"decode takes only --base"};
  }
  const std::string& akbPath = options.positional[0];
  const std::string& pngPath = options.positional[1];
  const std::vector<uint8_t> bytes = ReadBytes(akbPath);
  CAkb akb(bytes.data(), bytes.size());
  CheckPicture(akb, akbPath);
  const int32_t width = static_cast<int32_t>(akb.GetCanvasWidth());
  const int32_t height = static_cast<int32_t>(akb.GetCanvasHeight());
  CDIB layer;
  layer.Create(width, height);

  // As the engine loads a difference: the base into the layer, the difference into a layer of
  // its own, then the difference's rectangle keyed onto the base.
  if (akb.IsDifference()) {
    if (!options.base)
      throw Failure{akbPath + " is a difference picture over " + akb.GetBaseName() + ": give it with --base"};
    const std::vector<uint8_t> baseBytes = ReadBytes(*options.base);
    CAkb base(baseBytes.data(), baseBytes.size());
    CheckPicture(base, *options.base);
    if (!base.IsFullPicture()) throw Failure{*options.base + ": the base must be a full picture"};
    if (base.GetCanvasWidth() > akb.GetCanvasWidth() || base.GetCanvasHeight() > akb.GetCanvasHeight()) {
      throw Failure{*options.base + ": the base's canvas is larger than the difference's"};
    }
    base.Decode(&layer, 0, 0, nullptr, 0);
    CDIB work;
    work.Create(width, height);
    // Decode fills this with the stored rectangle. Both layers are the size of the canvas, so the
    // same corner serves as source and target.
    platform::Rect rect;
    akb.Decode(&work, 0, 0, &rect, 0);
    layer.ColorKeyCopy(rect.left, rect.top, rect.Width(), rect.Height(), &work, rect.left, rect.top,
                       CAkb::kKeepBaseColour);
  } else {
    if (options.base) throw Failure{akbPath + " is a full picture: it takes no --base"};
    akb.Decode(&layer, 0, 0, nullptr, 0);
  }

  Image image{static_cast<uint32_t>(width), static_cast<uint32_t>(height), {}};
  // The product is size_t from its first factor on, since it may pass 32 bits: 40000 x 40000 x 4
  // is 6.4 billion.
  image.pixels.resize(size_t{image.width} * image.height * 4);
  // Copied row by row through GetPixelAddress, so the image gets its top row first however the
  // layer orders its rows in memory.
  for (int32_t y = 0; y < height; ++y) {
    std::memcpy(&image.pixels[static_cast<size_t>(y) * image.width * 4], layer.GetPixelAddress(0, y),
                size_t{image.width} * 4);
  }
  WritePng(pngPath, image);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  try {
    // The command is checked before the options. The exit status tells the outcomes apart: 0 for
    // done, 1 for a failed file or picture, 2 for wrong arguments.
    if (args.empty() || (args[0] != "encode" && args[0] != "decode")) throw UsageError{"expected encode or decode"};
    const Options options = ParseOptions(std::vector<std::string>(args.begin() + 1, args.end()));
    return args[0] == "encode" ? Encode(options) : Decode(options);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "akbtool: %s\n\n%s", error.message.c_str(), kUsage);
    return 2;
  } catch (const Failure& failure) {
    std::fprintf(stderr, "akbtool: %s\n", failure.message.c_str());
    return 1;
  } catch (const CExecException& failure) {
    std::fprintf(stderr, "akbtool: %s\n", platform::ToDisplayUtf8(failure.GetMessage()).c_str());
    return 1;
  }
}
