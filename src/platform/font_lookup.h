// Font files by face name through fontconfig, preferring faces that cover Japanese.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The file of the face that best matches the name (UTF-8) for Japanese text.
std::optional<std::string> FindFontFile(const std::string& familyUtf8);
// How many times FindFontFile has asked fontconfig in this run.
uint64_t FontFileLookups();
// Frees the font library's tables at the end of the program.
void ReleaseFontLookup();

}  // namespace platform
