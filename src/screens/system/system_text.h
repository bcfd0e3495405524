// Where the settings screen's sample text falls, character by character (the help texts are the
// toolkit's, text_layout.h).
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "ui/text_layout.h"

namespace system_text {

using text_layout::Glyph;

constexpr int32_t kSampleCell = 30;
constexpr size_t kSampleBytes = 30;
constexpr int32_t kSampleTop = 460;

struct SampleLayout {
  std::vector<Glyph> glyphs;
  int32_t height;  // one cell, and one more per line feed met
};
// The sample text's first 30 bytes from (0, 460); a two-byte character cut by the limit is left
// out.
SampleLayout LayoutSampleText(std::string_view text);
// The cells of the sample's first row, a cell wide each, that hold any of its characters.
int32_t CountSampleCells(std::string_view text);

}  // namespace system_text
