// Outlined text as the message window draws it: characters of a Japanese line at 28-pixel cells
// with an edge (flag 2), one DrawText each, across a 1280 × 720 layer, in glyphs per second.
// Timed with the rendered glyphs kept (every character is met again after the first line) and
// with the store switched off (every glyph rasterized afresh). The baseline is the compositing
// alone: the same ten blits of an already rendered glyph, without any font work. Before timing,
// a screenful drawn both ways must come out the same.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/dib.h"
#include "graphics/glyph_font.h"
#include "platform/glyph_rasterizer.h"
#include "platform/text_codec.h"
#include "support/comparisons.h"

namespace {

constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;
constexpr int32_t kCell = 28;
constexpr int32_t kColumns = kWidth / kCell;
constexpr int32_t kRows = kHeight / kCell;

// The characters of a line of dialogue, as byte offsets into its Shift-JIS text.
struct Line {
  std::string text;
  std::vector<size_t> starts;
};

Line MakeLine() {
  Line line;
  line.text = platform::Sjis(
      "「おはようございます。今日は朝から雨が降っていますね」"
      "と彼女は窓の外を見ながら言った。"
      "ＡＢＣ１２３ｱｲｳｴｵ、漢字とかなが混ざった文章を一文字ずつ描きます。");
  for (size_t i = 0; i < line.text.size();) {
    line.starts.push_back(i);
    i += CGlyphFont::CharacterCode(line.text.c_str() + i) > 0xFF ? 2 : 1;
  }
  return line;
}

// Draws count characters of the line in reading order, wrapping at the layer's edges.
void DrawGlyphs(CGlyphFont& font, const Line& line, CDIB& target, int64_t count, int64_t& next) {
  for (int64_t i = 0; i < count; ++i, ++next) {
    const size_t character = static_cast<size_t>(next % static_cast<int64_t>(line.starts.size()));
    const int64_t slot = next % (kColumns * kRows);
    font.DrawText(line.text.c_str() + line.starts[character], static_cast<int32_t>(slot % kColumns) * kCell,
                  static_cast<int32_t>(slot / kColumns) * kCell, 0xFFFFFF, 0x000000, &target, CGlyphFont::kOutline);
  }
}

bool SameOutputEitherWay(const Line& line) {
  std::vector<uint8_t> pictures[2];
  for (int kept = 0; kept < 2; ++kept) {
    platform::SetGlyphCaching(kept == 1);
    CGlyphFont font;
    font.Create(platform::Sjis("ＭＳ ゴシック"));
    font.SetSize(kCell, kCell);
    CDIB target;
    target.Create(kWidth, kHeight);
    int64_t next = 0;
    DrawGlyphs(font, line, target, kColumns * kRows, next);
    pictures[kept].assign(target.GetBits(), target.GetBits() + size_t{kWidth} * kHeight * 4);
  }
  platform::SetGlyphCaching(true);
  return pictures[0] == pictures[1];
}

void BM_OutlinedGlyphs(benchmark::State& state) {
  const bool kept = state.range(0) != 0;
  const Line line = MakeLine();
  if (!SameOutputEitherWay(line)) {
    state.SkipWithError("kept and fresh glyphs differ");
    return;
  }
  platform::SetGlyphCaching(kept);
  CGlyphFont font;
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  font.SetSize(kCell, kCell);
  CDIB target;
  target.Create(kWidth, kHeight);
  int64_t next = 0;
  DrawGlyphs(font, line, target, static_cast<int64_t>(line.starts.size()), next);  // warm the store
  for (auto _ : state) {
    DrawGlyphs(font, line, target, 64, next);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 64);
  platform::SetGlyphCaching(true);
}

// The baseline: the blits of an outlined glyph from a canvas rendered once.
void BM_OutlineBlitsOnly(benchmark::State& state) {
  CGlyphFont font;
  font.Create(platform::Sjis("ＭＳ ゴシック"));
  font.SetSize(kCell, kCell);
  CDIB canvas;
  canvas.Create(128, 128);
  font.DrawText(platform::Sjis("雨").c_str(), 0, 0, 0xFFFFFF, 0, &canvas, 0);
  CDIB target;
  target.Create(kWidth, kHeight);
  constexpr int32_t kRing[8][2] = {{1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}, {1, 1}};
  int64_t next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i, ++next) {
      const int64_t slot = next % (kColumns * kRows);
      const int32_t x = static_cast<int32_t>(slot % kColumns) * kCell;
      const int32_t y = static_cast<int32_t>(slot / kColumns) * kCell;
      target.Copy(x, y, kCell - 2, kCell - 2, &canvas, 0, 0, 1);
      for (const auto& step : kRing) target.Over(x + step[0], y + step[1], kCell - 2, kCell - 2, &canvas, 0, 0);
      target.AlphaBlend(x + 1, y + 1, kCell - 1, kCell - 1, &canvas, 0, 0);
    }
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 64);
}

}  // namespace

BENCHMARK(BM_OutlinedGlyphs)->ArgName("kept")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OutlineBlitsOnly)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  return bench::RunWithComparisons(argc, argv,
                                   {bench::ForInformation("BM_OutlinedGlyphs/kept:1", "BM_OutlineBlitsOnly"),
                                    bench::ForInformation("BM_OutlinedGlyphs/kept:0", "BM_OutlineBlitsOnly")});
}
