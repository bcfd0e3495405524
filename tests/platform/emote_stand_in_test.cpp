#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/emote_data.h"
#include "platform/emote_driver.h"
#include "platform/render_device.h"

namespace {

using platform::EmoteData;
using platform::EmotePicture;
using platform::EmoteTimeline;
using platform::EmoteTimelineKind;
using platform::IEmoteDevice;
using platform::IEmotePlayer;
using platform::Rect;

constexpr uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlack = 0xFF000000, kBlue = 0xFF0000FF,
                   kGrey = 0xFF808080, kYellow = 0xFFFFFF00, kClear = 0x00000000;

EmotePicture Solid(uint32_t width, uint32_t height, int32_t x, int32_t y, uint32_t argb) {
  EmotePicture picture{width, height, x, y, {}};
  for (uint32_t i = 0; i < width * height; ++i)
    for (int shift : {0, 8, 16, 24}) picture.pixels.push_back(static_cast<uint8_t>(argb >> shift));
  return picture;
}

// A 20 x 20 character standing on its anchor (10, 20): a red body, a green face band, a mouth
// (black closed, blue open), grey closed eyes and a yellow drop drawn by a looping sub-timeline.
EmoteData Character() {
  EmoteData data;
  data.canvasWidth = 20;
  data.canvasHeight = 20;
  data.anchorX = 10;
  data.anchorY = 20;
  data.pictures = {Solid(20, 20, 0, 0, kRed),    Solid(8, 4, 6, 4, kGreen), Solid(4, 2, 8, 12, kBlack),
                   Solid(4, 2, 8, 12, kBlue),    Solid(8, 2, 6, 6, kGrey),  Solid(2, 2, 0, 0, kYellow)};
  data.timelines = {
      EmoteTimeline{EmoteTimelineKind::kPose, false, "pose_stand", 48, {0}},
      EmoteTimeline{EmoteTimelineKind::kFace, false, "face_smile", 30, {1}, 2, 3, 4},
      EmoteTimeline{EmoteTimelineKind::kSub, true, "sub_drop", 10, {5}},
  };
  return data;
}

// The character with a 4 x 200 body, for the breathing: drawn at (10, 210), its top is at row 10
// of the stage at rest.
EmoteData TallCharacter() {
  EmoteData data = Character();
  data.canvasHeight = 200;
  data.anchorY = 200;
  data.pictures[0] = Solid(4, 200, 0, 0, kRed);
  return data;
}

struct Stage {
  std::unique_ptr<platform::IRenderDevice> render = platform::CreateSoftwareRenderDevice(32, 32);
  IEmoteDevice* device = platform::EmoteCreate(render.get());
  platform::TextureId target = render->CreateTexture(32, 32, true);

  Stage() { device->Enable(); }
  ~Stage() { device->Release(); }

  IEmotePlayer* Load(const std::vector<uint8_t>& image) {
    const uint8_t* images[] = {image.data()};
    const uint32_t sizes[] = {static_cast<uint32_t>(image.size())};
    IEmotePlayer* player = reinterpret_cast<IEmotePlayer*>(1);
    const bool made = device->CreatePlayer(1, images, sizes, &player);
    EXPECT_EQ(made, player != nullptr);
    return player;
  }
  // The character at (tx, ty) scaled by scale, drawn into a cleared target.
  void Draw(IEmotePlayer* player, float tx = 10, float ty = 20, float scale = 1) {
    const float world[16] = {scale, 0, 0, 0, 0, scale, 0, 0, 0, 0, 1, 0, tx, ty, 0, 1};
    render->SetRenderTarget(target);
    render->Clear(0);
    render->SetRenderTarget(0);
    device->SetWorldTransform(world);
    device->SetRenderTarget(target);
    player->Draw();
  }
  uint32_t Pixel(int32_t x, int32_t y) {
    uint32_t pixel = 0;
    EXPECT_EQ(render->ReadPixels(Rect{x, y, x + 1, y + 1}, reinterpret_cast<uint8_t*>(&pixel), 4), platform::kRenderOk);
    return pixel;
  }
};

TEST(EmoteStandIn, LoadsAFileAndListsItsLabels) {
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr) << stage.device->GetCallLog().back();
  EXPECT_EQ(player->GetLoadedDataVersion(), platform::kEmoteDataVersion);
  ASSERT_EQ(player->GetMainTimelineCount(), 1u);
  EXPECT_STREQ(player->GetMainTimelineLabel(0), "pose_stand");
  ASSERT_EQ(player->GetDiffTimelineCount(), 2u);
  EXPECT_STREQ(player->GetDiffTimelineLabel(0), "face_smile");
  EXPECT_STREQ(player->GetDiffTimelineLabel(1), "sub_drop");
  EXPECT_STREQ(player->GetDiffTimelineLabel(2), "");
  player->Release();
}

void PutU32(std::vector<uint8_t>* image, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) (*image)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

TEST(EmoteStandIn, RefusesDamagedFiles) {
  const std::vector<uint8_t> good = platform::EncodeEmoteData(Character());
  Stage stage;
  // Every truncation, including within the pixels of the last picture.
  for (size_t size = 0; size < good.size(); ++size) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + size);
    EXPECT_EQ(stage.Load(cut), nullptr) << size;
  }
  constexpr size_t kPictures = 40, kTimelines = kPictures + 6 * 20, kLayers = kTimelines + 3 * 32;
  const struct {
    const char* what;
    size_t at;
    uint32_t value;
  } cases[] = {
      {"magic", 0, 0x4F4D4555},
      {"version", 4, 2},
      {"canvas width 0", 8, 0},
      {"canvas too high", 12, platform::kEmoteMaxSide + 1},
      {"picture count past the file", 24, 0x10000000},
      {"timeline count past the file", 28, 0x0FFFFFFF},
      {"layer count past the file", 32, 0x40000000},
      {"picture width 0", kPictures, 0},
      {"picture pixels past the end", kPictures + 16, static_cast<uint32_t>(good.size()) - 100},
      {"picture offset wraps", kPictures + 20 + 16, 0xFFFFFFF0},
      {"pictures share pixels", kPictures + 20 + 4, 50},
      {"picture wider than allowed", kPictures + 20 * 5, platform::kEmoteMaxSide + 1},
      {"timeline kind", kTimelines, 7},
      {"label past the end", kTimelines + 4, static_cast<uint32_t>(good.size())},
      {"first layer past the entries", kTimelines + 12, 3},
      {"layer count past the entries", kTimelines + 32 + 16, 0xFFFFFFFF},
      {"layer counts together past the entries", kTimelines + 32 + 16, 2},
      {"mouth picture missing", kTimelines + 32 + 20, 6},
      {"eyes picture missing", kTimelines + 32 + 28, 0x7FFFFFFF},
      {"layer entry names no picture", kLayers, 6},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bad = good;
    PutU32(&bad, c.at, c.value);
    EmoteData data;
    std::string error;
    EXPECT_FALSE(platform::ParseEmoteData(bad.data(), bad.size(), &data, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    EXPECT_EQ(stage.Load(bad), nullptr) << c.what;
  }
  EXPECT_NE(stage.device->GetCallLog().back().find("CreatePlayer refused: "), std::string::npos);
}

TEST(EmoteStandIn, TimelinesRunForTheirLengths) {
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr);
  // 48 frames at 24 a second: 120 ticks of 1/60 s.
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  player->PlayTimeline("face_smile", platform::kEmoteTimelineRestart);
  player->PlayTimeline("sub_drop", 1);
  player->Progress(29);
  EXPECT_TRUE(player->IsTimelinePlaying("face_smile"));
  player->Progress(1);
  EXPECT_FALSE(player->IsTimelinePlaying("face_smile"));
  player->Progress(89);
  EXPECT_TRUE(player->IsTimelinePlaying("pose_stand"));
  player->Progress(2);
  EXPECT_FALSE(player->IsTimelinePlaying("pose_stand"));
  EXPECT_TRUE(player->IsTimelinePlaying("sub_drop")) << "a looping timeline runs until stopped";
  player->StopTimeline("sub_drop");
  EXPECT_FALSE(player->IsTimelinePlaying("sub_drop"));
  EXPECT_FALSE(player->IsTimelinePlaying("no_such_label"));

  // Playing a running timeline again continues it unless told to restart.
  player->PlayTimeline("face_smile", 1);
  player->Progress(20);
  player->PlayTimeline("face_smile", 0);
  player->Progress(10);
  EXPECT_FALSE(player->IsTimelinePlaying("face_smile"));
  player->PlayTimeline("face_smile", 1);
  player->Progress(20);
  player->PlayTimeline("face_smile", platform::kEmoteTimelineRestart);
  player->Progress(10);
  EXPECT_TRUE(player->IsTimelinePlaying("face_smile"));

  // Finishing then progressing by nothing ends at once all but the looping ones.
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  player->PlayTimeline("sub_drop", 1);
  player->FinishTimelines();
  player->Progress(0);
  EXPECT_FALSE(player->IsTimelinePlaying("pose_stand"));
  EXPECT_FALSE(player->IsTimelinePlaying("face_smile"));
  EXPECT_TRUE(player->IsTimelinePlaying("sub_drop"));
  player->Release();
}

TEST(EmoteStandIn, DrawsPoseFaceMouthAndSubTimelineThroughTheWorldTransform) {
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr);
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(1, 10), kRed) << "a character never posed stands at rest";
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  player->PlayTimeline("face_smile", 1);
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(1, 1), kRed);
  EXPECT_EQ(stage.Pixel(7, 5), kGreen);
  EXPECT_EQ(stage.Pixel(9, 12), kBlack) << "the mouth closed";
  EXPECT_EQ(stage.Pixel(7, 6), kGreen) << "the eyes open";
  EXPECT_EQ(stage.Pixel(20, 20), kClear);

  player->SetVariable("face_talk", 1.0f, 0, 0);
  player->PlayTimeline("sub_drop", 1);
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(9, 12), kBlue) << "the mouth open";
  EXPECT_EQ(stage.Pixel(1, 1), kYellow);
  player->SetVariable("face_talk", 0.5f, 0, 0);
  stage.Draw(player);
  const uint32_t half = stage.Pixel(9, 12);
  EXPECT_NEAR(static_cast<int>(half & 0xFF), 128, 2) << std::hex << half;

  // Moved by 2 and halved: the body covers (2, 10) to (12, 20).
  stage.Draw(player, 7, 20, 0.5f);
  EXPECT_EQ(stage.Pixel(1, 15), kClear);
  EXPECT_EQ(stage.Pixel(2, 15), kRed);
  EXPECT_EQ(stage.Pixel(11, 19), kRed);
  EXPECT_EQ(stage.Pixel(12, 19), kClear);
  EXPECT_EQ(stage.Pixel(5, 9), kClear);

  // With the pose stopped the body stands at rest in the first pose's pictures; hiding draws
  // nothing at all.
  player->StopTimeline("pose_stand");
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(1, 10), kRed);
  EXPECT_EQ(stage.Pixel(7, 5), kGreen);
  player->Hide();
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(7, 5), kClear);
  player->Release();
}

TEST(EmoteStandIn, WithoutAFaceInEffectACharacterWearsItsFirstFace) {
  // A second face with a blue band where the first has its green one. A character is set up with
  // its first face and the first change of a sub-timeline stops that face: a model keeps a face
  // of its own, and so does the stand-in's character.
  EmoteData data = Character();
  data.pictures.push_back(Solid(8, 4, 6, 4, kBlue));
  data.timelines.push_back(EmoteTimeline{EmoteTimelineKind::kFace, false, "face_cross", 30, {6}, 2, 3, 4});
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(data));
  ASSERT_NE(player, nullptr);
  const struct {
    const char* what;
    std::function<void()> change;
    uint32_t band;
  } cases[] = {
      {"never given a face", [] {}, kGreen},
      {"the first face stopped", [&] { player->StopTimeline("face_smile"); }, kGreen},
      {"the second face played", [&] { player->PlayTimeline("face_cross", 1); }, kBlue},
      {"the second face stopped", [&] { player->StopTimeline("face_cross"); }, kGreen},
      {"the first face played and stopped",
       [&] {
         player->PlayTimeline("face_smile", 1);
         player->StopTimeline("face_smile");
       },
       kGreen},
  };
  for (const auto& c : cases) {
    c.change();
    stage.Draw(player);
    EXPECT_EQ(stage.Pixel(7, 5), c.band) << c.what;
    EXPECT_EQ(stage.Pixel(9, 12), kBlack) << c.what << ": the mouth of the face worn";
  }
  player->Release();
}

TEST(EmoteStandIn, DrawsPicturesPlacedAtTheEndsOfTheRange) {
  EmoteData data = Character();
  data.anchorX = 8;
  data.anchorY = -8;
  data.pictures[0].x = INT32_MIN;
  data.pictures[0].y = INT32_MAX;
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(data));
  ASSERT_NE(player, nullptr);
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(1, 1), kClear);
  player->Release();
}

TEST(EmoteStandIn, TheBottomPictureTakesThePlaceOfTheTargetsPixelsTexelForTexel) {
  // An 8 x 6 body whose every texel differs (its alpha too, some texels clear), alone in its
  // pose: wherever it lands, even partly outside the target, the pixels under it become its
  // texels and the rest of the target keeps what it held.
  EmoteData data;
  data.canvasWidth = 8;
  data.canvasHeight = 6;
  EmotePicture body{8, 6, 0, 0, {}};
  auto texel = [](uint32_t x, uint32_t y) { return (x * 32 + y * 7) << 24 | x << 16 | y << 8 | 0x5A; };
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 8; ++x)
      for (int shift : {0, 8, 16, 24}) body.pixels.push_back(static_cast<uint8_t>(texel(x, y) >> shift));
  data.pictures = {body};
  data.timelines = {EmoteTimeline{EmoteTimelineKind::kPose, false, "pose_stand", 48, {0}}};
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(data));
  ASSERT_NE(player, nullptr);
  constexpr uint32_t kHeld = 0xFF123456;
  const struct {
    int32_t x, y;
  } places[] = {{3, 4}, {-3, -2}, {28, 29}, {-2, 30}, {40, 5}};
  for (const auto& place : places) {
    stage.render->SetRenderTarget(stage.target);
    stage.render->Clear(kHeld);
    const float world[16] = {
        1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, static_cast<float>(place.x), static_cast<float>(place.y), 0, 1};
    stage.device->SetWorldTransform(world);
    stage.device->SetRenderTarget(stage.target);
    player->Draw();
    std::vector<uint32_t> pixels(32 * 32);
    ASSERT_EQ(stage.render->ReadPixels(Rect{0, 0, 32, 32}, reinterpret_cast<uint8_t*>(pixels.data()), 32 * 4),
              platform::kRenderOk);
    int wrong = 0;
    for (int32_t y = 0; y < 32; ++y)
      for (int32_t x = 0; x < 32; ++x) {
        const int32_t u = x - place.x, v = y - place.y;
        const uint32_t expected =
            u >= 0 && u < 8 && v >= 0 && v < 6 ? texel(static_cast<uint32_t>(u), static_cast<uint32_t>(v)) : kHeld;
        wrong += pixels[static_cast<size_t>(y) * 32 + static_cast<size_t>(x)] != expected;
      }
    EXPECT_EQ(wrong, 0) << place.x << ", " << place.y;
  }
  player->Release();
}

TEST(EmoteStandIn, TellsTheAreaItsBottomPictureReplacesOnlyWhereItIsSureTo) {
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr);
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  Rect area;
  stage.device->SetRenderTarget(stage.target);
  EXPECT_FALSE(player->GetReplacedArea(&area)) << "before its first draw its pictures are not on the device";
  stage.Draw(player);
  const struct {
    const char* what;
    float world[16];
    std::function<void()> before;
    bool replaces;
    Rect area;
  } cases[] = {
      {"on whole pixels", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1}, [] {}, true, {0, 0, 20, 20}},
      {"halved on whole pixels", {0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1, 0, 7, 20, 0, 1}, [] {}, true, {2, 10, 12, 20}},
      // Resampled, its edges may land a pixel or so either way: only what lies well inside.
      {"between pixels", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10.5f, 20, 0, 1}, [] {}, true, {3, 2, 18, 18}},
      {"turned", {0.8f, 0.6f, 0, 0, -0.6f, 0.8f, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1}, [] {}, false, {}},
      {"faded by its colour", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1},
       [&] { player->SetColour(0x808080C0, 0, 0); }, false, {}},
      {"hidden", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1},
       [&] {
         player->SetColour(platform::kEmoteColourNormal, 0, 0);
         player->Hide();
       },
       false, {}},
      {"drawn into the drawing device's current target", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 0, 1},
       [&] {
         player->Show();
         stage.device->SetRenderTarget(0);
       },
       false, {}},
  };
  for (const auto& c : cases) {
    c.before();
    stage.device->SetWorldTransform(c.world);
    area = Rect{-1, -1, -1, -1};
    EXPECT_EQ(player->GetReplacedArea(&area), c.replaces) << c.what;
    if (c.replaces) {
      EXPECT_TRUE(area.left == c.area.left && area.top == c.area.top && area.right == c.area.right &&
                  area.bottom == c.area.bottom)
          << c.what << ": " << area.left << ", " << area.top << ", " << area.right << ", " << area.bottom;
    }
  }
  player->Release();
}

TEST(EmoteStandIn, ColourWhitesOutAndSetsOpacity) {
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr);
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  player->PlayTimeline("face_smile", 1);
  player->SetColour(platform::kEmoteColourWhite, 0, 0);
  stage.Draw(player);
  for (auto [x, y] : {std::pair{1, 1}, {7, 5}, {9, 12}}) EXPECT_EQ(stage.Pixel(x, y), 0xFFFFFFFFu) << x << "," << y;
  EXPECT_EQ(stage.Pixel(25, 25), kClear);

  player->SetColour(0x80808080, 0, 0);
  stage.Draw(player);
  const uint32_t faded = stage.Pixel(1, 1);
  EXPECT_NEAR(static_cast<int>(faded >> 24), 128, 2) << std::hex << faded;
  EXPECT_EQ(faded & 0x0000FFFF, 0u) << std::hex << faded;
  player->Release();
}

TEST(EmoteStandIn, BlinksUnlessTheIdleMotionIsHeld) {
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr);
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  player->PlayTimeline("face_smile", 1);
  player->Progress(235);
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(7, 6), kGrey) << "the eyes closed near the end of every 4 s";
  player->Progress(10);
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(7, 6), kGreen);
  player->ResetIdleMotion();
  player->Progress(235);
  player->HoldIdleMotion();
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(7, 6), kGreen);
  player->Release();
}

TEST(EmoteStandIn, BreathesByRisingAboutTheAnchor) {
  // At the deepest breath, half a period in, the top rises by 0.8 %.
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(TallCharacter()));
  ASSERT_NE(player, nullptr);
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  stage.Draw(player, 10, 210);
  EXPECT_EQ(stage.Pixel(1, 9), kClear);
  EXPECT_EQ(stage.Pixel(1, 10), kRed);
  player->Progress(105);
  stage.Draw(player, 10, 210);
  EXPECT_EQ(stage.Pixel(1, 9), kRed);
  EXPECT_EQ(stage.Pixel(1, 7), kClear);
  player->HoldIdleMotion();
  stage.Draw(player, 10, 210);
  EXPECT_EQ(stage.Pixel(1, 9), kClear) << "held at rest";
  player->Release();
}

TEST(EmoteStandIn, TheDrawnStateChangesWhenTheDrawingDoesAndOnlyThen) {
  // The breathing of a 200-pixel body over one period, a frame at a time: the top rises and
  // falls by whole pixels, and the state changes exactly at the frames whose drawing differs.
  Stage stage;
  IEmotePlayer* tall = stage.Load(platform::EncodeEmoteData(TallCharacter()));
  ASSERT_NE(tall, nullptr);
  tall->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  auto topRow = [&] {
    stage.Draw(tall, 10, 210);
    int32_t row = 0;
    while (row < 32 && stage.Pixel(1, row) != kRed) ++row;
    return row;
  };
  int32_t row = topRow();
  uint64_t state = tall->GetDrawnState();
  int changes = 0;
  for (int frame = 1; frame <= 210; ++frame) {
    tall->Progress(1);
    const int32_t nowRow = topRow();
    const uint64_t nowState = tall->GetDrawnState();
    EXPECT_EQ(nowState != state, nowRow != row) << "frame " << frame;
    EXPECT_LE(std::abs(nowRow - row), 1) << "frame " << frame;
    changes += nowRow != row;
    row = nowRow;
    state = nowState;
  }
  EXPECT_EQ(changes, 4) << "up two pixels and down again";
  tall->Release();

  // Everything else that shows changes it; time that shows nothing new does not.
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr);
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  const struct {
    const char* what;
    std::function<void()> act;
    bool changes;
  } steps[] = {
      {"a frame of a short body's breath", [&] { player->Progress(1); }, false},
      {"a face", [&] { player->PlayTimeline("face_smile", 1); }, true},
      {"the face running on", [&] { player->Progress(20); }, false},
      {"the mouth opening", [&] { player->SetVariable("face_talk", 0.5f, 0, 0); }, true},
      {"the mouth as it was", [&] { player->SetVariable("face_talk", 0.5f, 0, 0); }, false},
      {"a drop", [&] { player->PlayTimeline("sub_drop", 1); }, true},
      {"the drop stopped", [&] { player->StopTimeline("sub_drop"); }, true},
      {"a colour", [&] { player->SetColour(platform::kEmoteColourWhite, 0, 0); }, true},
      {"hidden", [&] { player->Hide(); }, true},
      {"shown", [&] { player->Show(); }, true},
      {"the eyes closing in a blink", [&] { player->Progress(212); }, true},
      {"the eyes opening", [&] { player->Progress(10); }, true},
  };
  for (const auto& step : steps) {
    const uint64_t before = player->GetDrawnState();
    step.act();
    EXPECT_EQ(player->GetDrawnState() != before, step.changes) << step.what;
  }
  player->Release();
}

TEST(EmoteStandIn, DrawsAgainAfterADeviceReset) {
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr);
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  stage.Draw(player);
  platform::SimulateRenderReset(true);
  stage.device->OnDeviceLost();
  platform::PresentParameters parameters;
  parameters.backBufferWidth = 32;
  parameters.backBufferHeight = 32;
  ASSERT_EQ(stage.render->Reset(parameters), platform::kRenderOk);
  stage.Draw(player);
  EXPECT_EQ(stage.Pixel(1, 1), kRed);
  player->Release();
}

TEST(EmoteStandIn, LogsEveryCallWithItsArguments) {
  Stage stage;
  IEmotePlayer* player = stage.Load(platform::EncodeEmoteData(Character()));
  ASSERT_NE(player, nullptr);
  player->StartMainTimeline("pose_stand", 24.0f, 1.0f);
  player->PlayTimeline("face_smile", 1);
  player->SetVariable("face_talk", 0.5f, 0, 0);
  player->SetColour(platform::kEmoteColourNormal, 0, 0);
  player->ResetIdleMotion();
  player->Progress(0.96f);
  player->EndMainTimeline("pose_stand", 24.0f, 1.0f);
  player->Release();
  const std::vector<std::string> expected = {
      "Enable()",
      "CreatePlayer(1, " + std::to_string(platform::EncodeEmoteData(Character()).size()) + ")",
      "StartMainTimeline(pose_stand, 24, 1)",
      "PlayTimeline(face_smile, 1)",
      "SetVariable(face_talk, 0.5, 0, 0)",
      "SetColour(0x808080FF, 0, 0)",
      "ResetIdleMotion()",
      "Progress(0.96)",
      "EndMainTimeline(pose_stand, 24, 1)",
      "Player.Release()",
  };
  EXPECT_EQ(stage.device->GetCallLog(), expected);
}

}  // namespace
