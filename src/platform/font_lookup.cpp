#include "platform/font_lookup.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <future>
#include <mutex>
#include <system_error>

namespace platform {

namespace {
std::atomic<uint64_t> lookups{0};

// fontconfig's first call reads its configuration files and caches, which takes as long as a
// good part of making the window: it runs meanwhile, and the first lookup waits for its end. A
// program that ends before any lookup waits for it as the future goes.
std::mutex preparing;
std::future<void> preparation;

void AwaitPreparation() {
  std::lock_guard<std::mutex> lock(preparing);
  if (preparation.valid()) preparation.get();
}
}  // namespace

void PrepareFontLookup() {
  std::lock_guard<std::mutex> lock(preparing);
  if (preparation.valid()) return;
  try {
    preparation = std::async(std::launch::async, [] { FcInit(); });
  } catch (const std::system_error&) {
    // Without a thread the first lookup reads them itself.
  }
}

uint64_t FontFileLookups() { return lookups.load(std::memory_order_relaxed); }

std::optional<std::string> FindFontFile(const std::string& familyUtf8) {
  lookups.fetch_add(1, std::memory_order_relaxed);
  AwaitPreparation();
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

void ReleaseFontLookup() {
  AwaitPreparation();
  FcFini();
}

}  // namespace platform
