// A CG gallery page turn: the page drawn with all twelve of its cells showing a thumbnail, in the
// real application on the sample game (support/sample_app.h). On page 0 every position but one has
// its second variant seen, so each such cell decodes its position's own thumbnail picture, and the
// one position with a single variant comes from the page's picture: twelve ".akb" members decoded
// and a thumbnail of each drawn, with the cell frames and the seen counters.
//
// The baseline, in the same run on the same game: the same twelve members loaded from the layer
// archive by the engine's decoder into one layer, a 228 x 128 thumbnail of each copied onto a plain
// 1280 x 720 sprite. Goal: the page turn at most 1.2 times the baseline.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/register_engine.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "screens/extras/cg_mode.h"
#include "script/cg_table.h"
#include "script/document.h"
#include "script/script_flags.h"
#include "support/comparisons.h"
#include "support/sample_app.h"
#include "support/shown_document.h"
#include "ui/screen_context.h"

namespace {

constexpr double kGoalRatio = 1.2;
constexpr int32_t kPage = 0;

// The layers the gallery draws on, made as the sample makes them, and room for the seen bits.
constexpr const char* kSetUp = R"(.include "sample.inc"
    FLAG_RESIZE bytes=3400 words=0 raw=5693 values=80
    SPRITE_CREATE BACK width=1280 height=720 priority=0 texture=1
    SPRITE_SHOW BACK
    SPRITE_CREATE PAGE width=1280 height=728 priority=0 texture=0
    SPRITE_HIDE PAGE
    SPRITE_CREATE PICTURES width=1341 height=720 priority=-1 texture=0
    end
)";

// Marks each position of the page seen by its second variant (its first when it has one only)
// and names the member each cell's thumbnail comes from.
std::vector<std::pair<std::string, platform::Point>> SeeThePage(CScriptFlags& flags) {
  std::vector<std::pair<std::string, platform::Point>> members;
  bool pagePictureUsed = false;
  for (int32_t k = 0; k < cg_sheet::kCellsPerPage; ++k) {
    const cg_table::CGListEntry& entry = cg_table::CGList()[static_cast<size_t>(kPage * cg_sheet::kCellsPerPage + k)];
    const uint32_t variant = entry.count > 1 ? 1 : 0;
    cg_table::SetSeen(flags, entry.row[variant].number);
    if (variant == 0) {
      if (!pagePictureUsed) members.push_back({cg_mode::kPageThumbnails[kPage], cg_sheet::ThumbnailInPicture(k)});
      pagePictureUsed = true;
    } else {
      members.push_back({entry.thumbnail, cg_sheet::ThumbnailInPicture(static_cast<int32_t>(variant))});
    }
  }
  return members;
}

enum class Drawer { kGallery, kPlainSprites };

class PageDocument final : public ShownDocument {
 public:
  PageDocument(benchmark::State& state, Drawer drawer, std::string* error)
      : state_(state), drawer_(drawer), error_(error) {}

  int Step() override {
    RunStartScript();
    const auto members = SeeThePage(document_->GetFlags());
    if (members.size() != static_cast<size_t>(cg_sheet::kCellsPerPage)) {
      *error_ = "the page does not take twelve members";
      return 0;
    }
    if (drawer_ == Drawer::kGallery) {
      TurnGalleryPages();
    } else {
      DrawPlainSprites(members);
    }
    return 0;
  }

 private:
  void TurnGalleryPages() {
    CCGMode gallery(MakeScreenContext());
    if (gallery.CreateParts() == 0) {
      *error_ = "the gallery's parts could not be made";
      return;
    }
    for (auto _ : state_) {
      gallery.DrawPage(kPage, false);
      benchmark::ClobberMemory();
    }
    for (int32_t k = 0; k < cg_sheet::kCellsPerPage; ++k) {
      if (!gallery.Available()[static_cast<size_t>(k)]) *error_ = "a cell of the page is locked";
    }
  }

  void DrawPlainSprites(const std::vector<std::pair<std::string, platform::Point>>& members) {
    CSpriteLayerFile* file = document_->GetLayerFile();
    std::unique_ptr<CSpriteLayer> page(CreateSpriteLayer(ILayer::kTexture));
    if (!file || !page || page->Create(0, 0, 1280, 720, 0) == 0) {
      *error_ = "the plain sprite could not be made";
      return;
    }
    for (auto _ : state_) {
      for (size_t k = 0; k < members.size(); ++k) {
        const auto& [name, from] = members[k];
        // Each into a layer of its own size, as the pictures differ in size.
        std::unique_ptr<CSpriteLayer> decoded(
            file->LoadSprite(name, nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0, 0));
        if (!decoded) {
          *error_ = name + " could not be loaded";
          return;
        }
        const platform::Point at = cg_mode::CellPlace(static_cast<int32_t>(k));
        page->Copy(at.x + cg_sheet::kThumbnailInset, at.y + cg_sheet::kThumbnailInset, cg_sheet::kThumbnailWidth,
                   cg_sheet::kThumbnailHeight, decoded.get(), from.x, from.y, 1);
      }
      benchmark::ClobberMemory();
    }
  }

  benchmark::State& state_;
  Drawer drawer_;
  std::string* error_;
};

void Measure(benchmark::State& state, Drawer drawer) {
  std::string runError;
  const std::string startError = bench::WithSampleApp(
      kSetUp, [&] { return std::make_unique<PageDocument>(state, drawer, &runError); },
      [](CTalvirApp& app) { app.Run(); });
  const std::string error = !startError.empty() ? startError : runError;
  if (!error.empty()) state.SkipWithError(error.c_str());
}

void BM_GalleryPageTurn(benchmark::State& state) { Measure(state, Drawer::kGallery); }
void BM_PlainThumbnailSprites(benchmark::State& state) { Measure(state, Drawer::kPlainSprites); }

BENCHMARK(BM_GalleryPageTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainThumbnailSprites)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The parts and screens the program's entry registers: the document makes them.
  RegisterEngine();
  return bench::RunWithComparisons(argc, argv,
                                   {bench::RatioAtMost("BM_GalleryPageTurn", "BM_PlainThumbnailSprites", kGoalRatio)});
}
