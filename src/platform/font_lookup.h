// Font files by face name through fontconfig, preferring faces that cover Japanese.
#pragma once
#include <optional>
#include <string>

namespace platform {

// The file of the face that best matches the name (UTF-8) for Japanese text.
std::optional<std::string> FindFontFile(const std::string& familyUtf8);
// Frees the font library's tables at the end of the program.
void ReleaseFontLookup();

}  // namespace platform
