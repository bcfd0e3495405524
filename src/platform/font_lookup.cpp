#include "platform/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <atomic>

namespace platform {

namespace {
std::atomic<uint64_t> lookups{0};
}  // namespace

uint64_t FontFileLookups() { return lookups.load(std::memory_order_relaxed); }

std::optional<std::string> FindFontFile(const std::string& familyUtf8) {
  lookups.fetch_add(1, std::memory_order_relaxed);
  if (!FcInit()) return std::nullopt;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return std::nullopt;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyUtf8.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return std::nullopt;
  std::optional<std::string> file;
  FcChar8* path = nullptr;
  if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path) {
    file = reinterpret_cast<const char*>(path);
  }
  FcPatternDestroy(match);
  return file;
}

void ReleaseFontLookup() { FcFini(); }

}  // namespace platform
