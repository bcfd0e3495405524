// Conversion between the engine's Shift-JIS byte strings (code page 932) and UTF-8, used only at
// the edges: file names, window title, message boxes, input method and font look-up.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Empty optional when the input is not valid in the source encoding or has no form in the target.
std::optional<std::string> Cp932ToUtf8(std::string_view cp932);
std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// Typed text: the CP932 form of each character that has one; characters without one (emoji,
// letters of other scripts) are dropped. With keptBefore, entry k receives how many characters
// were kept before the input's character k (one entry more than the input has characters).
std::string Utf8ToCp932Dropping(std::string_view utf8, std::vector<uint32_t>* keptBefore = nullptr);

// For engine texts written in UTF-8 in the source: the Shift-JIS form, or the input unchanged
// when it has none (so a message is never lost).
std::string Sjis(std::string_view utf8);
// For showing engine text: the UTF-8 form, with undecodable bytes replaced by '?'.
std::string ToDisplayUtf8(std::string_view cp932);

// Whether the byte begins a two-byte character of code page 932.
inline bool IsCp932LeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

}  // namespace platform
