// Font files by face name through fontconfig, preferring faces that cover Japanese.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// Starts reading fontconfig's configuration and caches on a thread of its own, so that the first
// lookup, made for the window's menus, finds them read. A call while they are being read does
// nothing.
void PrepareFontLookup();
// The file of the face that best matches the name (UTF-8) for Japanese text.
std::optional<std::string> FindFontFile(const std::string& familyUtf8);
// How many times FindFontFile has asked fontconfig in this run.
uint64_t FontFileLookups();
// Frees the font library's tables at the end of the program.
void ReleaseFontLookup();

}  // namespace platform
