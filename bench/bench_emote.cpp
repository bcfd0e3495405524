// Two animated characters on the stage, drawn again every frame (the goal: at most 1.5 times the
// baseline's time): the sample game's characters A and B (the data files its build makes)
// standing at the left and right stage places, over a full-screen background. The baseline draws the same pictures
// (each character's body, eyes, name tag and mouth) as plain texture sprites at the same places, with nothing of the
// characters' machinery in between. Both run in the same program on the same drawing object.
//
// Without an X server the drawing object renders on SDL's software renderer off screen and each
// frame ends by reading one pixel back; under xvfb-run it draws into a window and presents.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/archive_manager.h"
#include "frame/exceptions.h"
#include "graphics/direct3d_app.h"
#include "graphics/sprite_texture.h"
#include "media/emote_char_sprite.h"
#include "media/emote_manager.h"
#include "platform/emote_data.h"
#include "platform/geometry.h"
#include "script/document.h"
#include "support/comparisons.h"
#include "support/drawing_game.h"
#include "support/redraw_screen.h"

namespace {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

// A character of the stage: its data files and where it stands (the stage's left and right
// places at full size: the anchor 400 left or right of the screen's middle, 400 below it).
struct StageCharacter {
  std::vector<std::string> files;
  int32_t id;
  int32_t x;
  int32_t y;
};
const StageCharacter kCharacters[2] = {
    {{"ta00_h0007.psb", "ta00_h0813.psb"}, 1, -400, 400},
    {{"tb00_h0007.psb", "tb00_h0813.psb"}, 2, 400, 400},
};

// The screen point of a stage position: the stage's origin is the screen's middle.
platform::Point ScreenAnchor(int32_t x, int32_t y) { return {kScreenWidth / 2 + x, kScreenHeight / 2 + y}; }

// The game of the benchmark in a temporary folder (support/drawing_game.h): the sample game's data
// archive (its characters) and an empty layer archive.
class EmoteGame {
 public:
  EmoteGame() : game_("vorlent-bench-emote", "animated characters", {"data.arc"}, {"layer.arc"}) {}

  // A member of the data archive, parsed as a character data file.
  platform::EmoteData Character(const std::string& name) {
    CArchiveManager* archive = game_.document().GetDataArchive();
    std::vector<uint8_t> image;
    try {
      archive->OpenFile(name);
      image.resize(archive->GetSize());
      archive->Read(image.data());
      archive->CloseFile();
    } catch (const CString& failure) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), failure.GetText().c_str());
      std::abort();
    }
    platform::EmoteData data;
    std::string error;
    if (!platform::ParseEmoteData(image.data(), image.size(), &data, &error)) {
      std::fprintf(stderr, "%s: %s\n", name.c_str(), error.c_str());
      std::abort();
    }
    return data;
  }

  const std::string& messages() const { return game_.messages(); }

 private:
  bench::DrawingGame game_;
};

EmoteGame& Game() {
  static EmoteGame* game = new EmoteGame;
  return *game;
}

// The background both ways draw under the characters: a vertical gradient.
std::unique_ptr<CSpriteTexture> MakeBackground() {
  auto sprite = std::make_unique<CSpriteTexture>();
  sprite->Create(0, 0, kScreenWidth, kScreenHeight, 10);
  sprite->Lock();
  for (int32_t y = 0; y < kScreenHeight; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(sprite->GetPixelAddress(0, y));
    for (int32_t x = 0; x < kScreenWidth; ++x)
      row[x] = 0xFF000000u | static_cast<uint32_t>(y * 160 / kScreenHeight) << 8 | 0x60;
  }
  sprite->Unlock();
  return sprite;
}

// What the stand-in draws of a character that stands in its first pose with its first face and
// a closed mouth: the pose's pictures, the face's, then the mouth.
std::vector<uint32_t> DrawnPictures(const platform::EmoteData& data) {
  const platform::EmoteTimeline* pose = nullptr;
  const platform::EmoteTimeline* face = nullptr;
  for (const platform::EmoteTimeline& timeline : data.timelines) {
    if (!pose && timeline.kind == platform::EmoteTimelineKind::kPose) pose = &timeline;
    if (!face && timeline.kind == platform::EmoteTimelineKind::kFace) face = &timeline;
  }
  std::vector<uint32_t> pictures = pose->layers;
  pictures.insert(pictures.end(), face->layers.begin(), face->layers.end());
  pictures.push_back(face->mouthClosed != platform::kEmoteNoPicture ? face->mouthClosed : pose->mouthClosed);
  return pictures;
}

// The baseline: the background and every drawn picture of both characters as a texture sprite.
std::vector<std::unique_ptr<CSpriteTexture>>& PlainSprites() {
  static auto* sprites = [] {
    auto* made = new std::vector<std::unique_ptr<CSpriteTexture>>;
    made->push_back(MakeBackground());
    uint32_t priority = 20;
    for (const StageCharacter& character : kCharacters) {
      const platform::EmoteData data = Game().Character(character.files[0]);
      const platform::Point anchor = ScreenAnchor(character.x, character.y);
      for (uint32_t number : DrawnPictures(data)) {
        const platform::EmotePicture& picture = data.pictures[number];
        auto sprite = std::make_unique<CSpriteTexture>();
        sprite->Create(anchor.x + picture.x - data.anchorX, anchor.y + picture.y - data.anchorY,
                       static_cast<int32_t>(picture.width), static_cast<int32_t>(picture.height), priority++);
        sprite->Lock();
        for (uint32_t y = 0; y < picture.height; ++y)
          std::memcpy(sprite->GetPixelAddress(0, static_cast<int32_t>(y)),
                      &picture.pixels[size_t{y} * picture.width * 4], size_t{picture.width} * 4);
        sprite->Unlock();
        made->push_back(std::move(sprite));
      }
    }
    return made;
  }();
  return *sprites;
}

void ShowPlainSprites(bool shown) {
  for (auto& sprite : PlainSprites()) sprite->SetVisible(shown ? 1 : 0);
}

void BM_PlainSprites(benchmark::State& state) {
  Game();
  ShowPlainSprites(true);
  Redraw();  // the first frame uploads every picture
  // A frame that shows what the last one did is drawn nowhere: each frame moves the characters'
  // pictures (not the background, the first sprite, which the engine's side keeps still too) a
  // pixel to and fro, as the characters are moved, so that each is drawn again over its whole area.
  int32_t nudge = 1;
  for (auto _ : state) {
    for (size_t i = 1; i < PlainSprites().size(); ++i) {
      const platform::Point at = PlainSprites()[i]->GetPosition();
      PlainSprites()[i]->SetPosition(at.x + nudge, at.y);
    }
    nudge = -nudge;
    Redraw();
    bench::FinishEngineFrame();
  }
  ShowPlainSprites(false);
  state.counters["sprites"] = static_cast<double>(PlainSprites().size());
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

// The engine: both characters as the stage shows them, each a character sprite drawing its player
// into its own render target and the target onto the screen. Their tasks join a list of their own
// that nothing runs: every frame draws the characters as they stand.
struct Stage {
  CAppTask tasks;
  platform::IEmoteDevice* device = nullptr;
  std::unique_ptr<CSpriteTexture> background;
  std::vector<std::unique_ptr<CEmoteCharSprite>> characters;
};

Stage& EmoteStage() {
  static Stage* stage = [] {
    Game();
    auto* made = new Stage;
    made->device = platform::EmoteCreate(GetDirect3DApp()->GetDevice());
    if (!made->device) std::abort();
    made->device->Enable();
    made->background = MakeBackground();
    int32_t order = 20;
    for (const StageCharacter& character : kCharacters) {
      auto sprite = std::make_unique<CEmoteCharSprite>(&made->tasks);
      EmoteCharParam param;
      param.order = order++;
      param.id = character.id;
      param.x = character.x;
      param.y = character.y;
      param.code = ParseEmoteCharCode(character.files[0]);
      param.files = character.files;
      sprite->Setup(param, made->device, 0);
      sprite->SetPose(0);
      if (sprite->GetPlayers().size() != character.files.size()) {
        std::fprintf(stderr, "%s did not load: %s\n", character.files[0].c_str(), Game().messages().c_str());
        std::abort();
      }
      made->characters.push_back(std::move(sprite));
    }
    return made;
  }();
  return *stage;
}

void ShowStage(bool shown) {
  Stage& stage = EmoteStage();
  stage.background->SetVisible(shown ? 1 : 0);
  for (auto& character : stage.characters) character->SetVisible(shown ? 1 : 0);
}

void BM_EmoteCharacters(benchmark::State& state) {
  ShowStage(true);
  Redraw();
  // Moved a pixel to and fro as the plain pictures are: a character that would look the same keeps
  // its render target and its part of the screen, so a frame of characters standing still draws
  // nothing. Moved, each is drawn into its target again and the target onto the screen.
  int32_t nudge = 1;
  for (auto _ : state) {
    for (auto& character : EmoteStage().characters) {
      const platform::Point at = character->GetPosition();
      character->SetPosition(at.x + nudge, at.y);
    }
    nudge = -nudge;
    Redraw();
    bench::FinishEngineFrame();
  }
  ShowStage(false);
  state.SetLabel(bench::UseWindow() ? "window" : "software, off screen");
}

// The frame as the screen shows it (off screen only).
std::vector<uint32_t> ReadFrame() {
  Redraw();
  std::vector<uint32_t> pixels(static_cast<size_t>(kScreenWidth) * kScreenHeight);
  GetDirect3DApp()->GetDevice()->ReadPixels(platform::Rect{0, 0, kScreenWidth, kScreenHeight},
                                            reinterpret_cast<uint8_t*>(pixels.data()), kScreenWidth * 4);
  return pixels;
}

// Both ways must show the same characters at the same places, soft edges alike, before either is
// timed. Blending in another order rounds differently by a level or so; a character out of place,
// or an edge darkened by blending twice, differs by much more.
bool SameFrameBothWays() {
  if (bench::UseWindow()) return true;
  ShowStage(false);
  ShowPlainSprites(false);
  EmoteStage().background->SetVisible(1);
  const std::vector<uint32_t> background = ReadFrame();
  EmoteStage().background->SetVisible(0);
  ShowPlainSprites(true);
  const std::vector<uint32_t> plain = ReadFrame();
  ShowPlainSprites(false);
  ShowStage(true);
  const std::vector<uint32_t> stage = ReadFrame();
  ShowStage(false);
  size_t differing = 0;
  size_t characterPixels = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    characterPixels += (plain[i] & 0xFFFFFF) != (background[i] & 0xFFFFFF);
    for (int shift : {0, 8, 16})
      if (std::abs(static_cast<int>(plain[i] >> shift & 0xFF) - static_cast<int>(stage[i] >> shift & 0xFF)) > 4) {
        ++differing;
        break;
      }
  }
  std::fprintf(stderr, "the characters cover %zu pixels; the two frames differ in %zu of them\n", characterPixels,
               differing);
  return characterPixels >= 100000 && differing * 1000 <= characterPixels;
}

BENCHMARK(BM_PlainSprites)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EmoteCharacters)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!SameFrameBothWays()) return 1;
  return bench::RunWithComparisons(argc, argv, {bench::RatioAtMost("BM_EmoteCharacters", "BM_PlainSprites", 1.5)});
}
