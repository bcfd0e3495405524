// Where a line of Japanese text may break when it is full: not inside a number nor between a
// number and the counter or unit after it (「01番」, 「3枚目」), not before a closing bracket, a
// small kana, a comma or full stop, or the long-vowel mark, and not after an opening bracket.
#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

namespace line_breaks {

// Whether a line may end after characters[index - 1] and the next start with characters[index]
// (Shift-JIS characters of one or two bytes each). Never before the first character.
bool MayBreakBefore(const std::vector<std::string_view>& characters, size_t index);

}  // namespace line_breaks
