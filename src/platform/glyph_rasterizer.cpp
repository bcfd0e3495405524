#include "platform/glyph_rasterizer.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#include <map>
#include <mutex>
#include <optional>
#include <string_view>
#include <tuple>
#include <unordered_map>

#include "platform/font_lookup.h"
#include "platform/mapped_font_file.h"

namespace platform {

namespace {

constexpr const char* kFallbackFamily = "IPAGothic";
// Font files kept open beyond those in use: a few sizes of the same face are the common case.
constexpr size_t kKeptFaces = 16;
// Rendered glyphs kept per face before the store starts again.
constexpr size_t kKeptGlyphs = 4096;

using FaceKey = std::tuple<std::string, int32_t, int32_t>;  // file, em width, em height

// The font library and its open faces. Built on first use and kept for the whole run, so that no
// face outlives the library whatever the order of static destruction.
struct Library {
  std::mutex mutex;
  FT_Library ft = nullptr;
  bool ready = false;
  bool caching = true;
  std::map<FaceKey, std::shared_ptr<GlyphRasterFont::Face>> faces;
  // The file each face name resolved to (none: no match). Matching a name through fontconfig
  // takes milliseconds, and a scene's text asks for the same few names again and again.
  std::unordered_map<std::string, std::optional<std::string>> files;
};

Library& TheLibrary() {
  static Library* library = [] {
    auto* created = new Library;
    created->ready = FT_Init_FreeType(&created->ft) == 0;
    return created;
  }();
  return *library;
}

}  // namespace

struct GlyphRasterFont::Face {
  std::shared_ptr<const MappedFontFile> file;  // outlives ft, which reads from it
  FT_Face ft = nullptr;
  int32_t ascent = 0;
  std::unordered_map<uint32_t, GlyphImage> glyphs;  // by code point × 2 + emboldened

  ~Face() {
    if (ft) FT_Done_Face(ft);
  }
};

namespace {

// The font file of a face name, looked up once per name. Under the lock.
const std::optional<std::string>& FontFileOf(Library& library, const std::string& faceUtf8) {
  auto found = library.files.find(faceUtf8);
  if (found == library.files.end()) found = library.files.emplace(faceUtf8, FindFontFile(faceUtf8)).first;
  return found->second;
}

// Opens the file at the em size, or gives the face already open at that size. Under the lock.
std::shared_ptr<GlyphRasterFont::Face> OpenFace(Library& library, const std::string& file, int32_t emWidth,
                                                int32_t emHeight) {
  const FaceKey key{file, emWidth, emHeight};
  if (auto found = library.faces.find(key); found != library.faces.end()) return found->second;
  std::shared_ptr<const MappedFontFile> bytes = MapFontFile(file);
  if (!bytes) return nullptr;
  FT_Face ft = nullptr;
  if (FT_New_Memory_Face(library.ft, bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &ft) != 0) return nullptr;
  auto face = std::make_shared<GlyphRasterFont::Face>();
  face->file = std::move(bytes);
  face->ft = ft;
  if (!FT_IS_SCALABLE(ft) ||
      FT_Set_Pixel_Sizes(ft, static_cast<FT_UInt>(emWidth), static_cast<FT_UInt>(emHeight)) != 0) {
    return nullptr;
  }
  face->ascent = static_cast<int32_t>((ft->size->metrics.ascender + 63) >> 6);
  if (library.faces.size() >= kKeptFaces) {
    for (auto it = library.faces.begin(); it != library.faces.end();) {
      it = it->second.use_count() == 1 ? library.faces.erase(it) : std::next(it);
    }
  }
  library.faces.emplace(key, face);
  return face;
}

// FreeType's 8-bit coverage (0..255) as the 65 grey levels of a GDI glyph.
uint8_t GreyLevel(uint8_t coverage) { return static_cast<uint8_t>((coverage * 64 + 127) / 255); }

bool Rasterize(FT_Face ft, char32_t codePoint, bool embolden, GlyphImage& image) {
  const FT_UInt index = FT_Get_Char_Index(ft, codePoint);
  if (index == 0) return false;
  if (FT_Load_Glyph(ft, index, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return false;
  FT_GlyphSlot slot = ft->glyph;
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  if (embolden) FT_GlyphSlot_Embolden(slot);
  if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return false;
  const FT_Bitmap& bitmap = slot->bitmap;
  if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY || bitmap.width == 0 || bitmap.rows == 0) return false;
  image.blackBoxX = static_cast<int32_t>(bitmap.width);
  image.blackBoxY = static_cast<int32_t>(bitmap.rows);
  image.originX = slot->bitmap_left;
  image.originY = slot->bitmap_top;
  image.levels.resize(static_cast<size_t>(image.blackBoxX) * static_cast<size_t>(image.blackBoxY));
  const int32_t pitch = bitmap.pitch;
  for (int32_t row = 0; row < image.blackBoxY; ++row) {
    // A negative pitch stores the rows bottom-up from the buffer's start.
    const uint8_t* source =
        bitmap.buffer + (pitch >= 0 ? intptr_t{row} * pitch : intptr_t{image.blackBoxY - 1 - row} * -pitch);
    uint8_t* target = image.levels.data() + static_cast<size_t>(row) * static_cast<size_t>(image.blackBoxX);
    for (int32_t column = 0; column < image.blackBoxX; ++column) target[column] = GreyLevel(source[column]);
  }
  return true;
}

// Family names compare as fontconfig compares them: blanks and ASCII case do not count.
std::string FoldFamilyName(std::string_view name) {
  std::string folded;
  for (const char c : name) {
    if (c == ' ') continue;
    folded.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return folded;
}

bool SameFamilyName(std::string_view a, std::string_view b) { return FoldFamilyName(a) == FoldFamilyName(b); }

void ClearImage(GlyphImage& image, int32_t ascent) {
  image.blackBoxX = image.blackBoxY = image.originX = image.originY = 0;
  image.ascent = ascent;
  image.levels.clear();
}

}  // namespace

std::unique_ptr<GlyphRasterFont> GlyphRasterFont::Open(const std::string& faceUtf8, int32_t width, int32_t height,
                                                       int32_t weight) {
  if (width < 0 || height <= 0) return nullptr;
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  if (!library.ready) return nullptr;
  // The em is twice the half-width advance wide (a full-width character fills the cell), or
  // square when no width is asked for.
  const int32_t emWidth = width * 2;
  std::shared_ptr<Face> face;
  if (const auto& file = FontFileOf(library, faceUtf8)) face = OpenFace(library, *file, emWidth, height);
  if (!face) {
    if (const auto& file = FontFileOf(library, kFallbackFamily)) face = OpenFace(library, *file, emWidth, height);
  }
  if (!face) return nullptr;
  return std::unique_ptr<GlyphRasterFont>(new GlyphRasterFont(std::move(face), width, height, weight));
}

GlyphRasterFont::GlyphRasterFont(std::shared_ptr<Face> face, int32_t width, int32_t height, int32_t weight)
    : face_(std::move(face)), width_(width), height_(height), weight_(weight) {}

GlyphRasterFont::~GlyphRasterFont() {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  face_.reset();
}

std::string GlyphRasterFont::FamilyName() const {
  return face_->ft->family_name ? face_->ft->family_name : std::string();
}

bool GlyphRasterFont::Render(char32_t codePoint, GlyphImage& image) const {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  const bool embolden = weight_ >= 700;
  const uint32_t key = static_cast<uint32_t>(codePoint) * 2 + (embolden ? 1 : 0);
  if (library.caching) {
    if (auto found = face_->glyphs.find(key); found != face_->glyphs.end()) {
      image = found->second;
      return !image.levels.empty();
    }
  }
  if (!Rasterize(face_->ft, codePoint, embolden, image)) ClearImage(image, face_->ascent);
  image.ascent = face_->ascent;
  if (library.caching) {
    if (face_->glyphs.size() >= kKeptGlyphs) face_->glyphs.clear();
    face_->glyphs.emplace(key, image);
  }
  return !image.levels.empty();
}

std::optional<std::string> FindInstalledFamily(const std::string& familyUtf8) {
  if (!FcInit()) return std::nullopt;
  const auto* wanted = reinterpret_cast<const FcChar8*>(familyUtf8.c_str());
  FcPattern* pattern = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
  if (!pattern || !objects) {
    if (pattern) FcPatternDestroy(pattern);
    if (objects) FcObjectSetDestroy(objects);
    return std::nullopt;
  }
  FcPatternAddString(pattern, FC_FAMILY, wanted);
  FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(pattern);
  std::optional<std::string> found;
  for (int i = 0; fonts && i < fonts->nfont && !found; ++i) {
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      if (SameFamilyName(reinterpret_cast<const char*>(family), familyUtf8)) {
        found = reinterpret_cast<const char*>(family);
        break;
      }
    }
  }
  if (fonts) FcFontSetDestroy(fonts);
  return found;
}

void SetGlyphCaching(bool enabled) {
  Library& library = TheLibrary();
  std::lock_guard lock(library.mutex);
  library.caching = enabled;
  if (!enabled) {
    for (auto& entry : library.faces) entry.second->glyphs.clear();
  }
}

}  // namespace platform
