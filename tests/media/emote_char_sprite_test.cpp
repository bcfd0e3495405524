// The character sprite on the driver stand-in and the drawing object's fake device, its task on
// a task list of the test's run on the injected clock: faces and sub-timelines on the right
// player, queued poses, lip-sync per 1/60 s, drawing through its own render target (also in a
// capture, after a device reset and across the capture's swap of targets; only the part it
// covers cleared and copied, with the pixels of the whole target; soft edges as drawn), a new
// frame asked for only when the character changed, its target drawn again only when the character
// would look different in it, and a character whose files all failed; set up on another thread,
// it calls the drawing device only when drawn.
#include "media/emote_char_sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "graphics/direct3d_app.h"
#include "graphics/fake_render_system.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_manager.h"
#include "media/emote.h"
#include "media/emote_fixture.h"

namespace {

using emote_test::EmoteFixture;

const std::vector<std::string> kBoth = {"ta00_h0007.psb", "tb10_h0007.psb"};

class EmoteCharSpriteTest : public EmoteFixture {
 protected:
  // Set up at the middle of the screen (the body over (590, 160) - (690, 360)), shown at once.
  std::unique_ptr<CEmoteCharSprite> Character(const std::vector<std::string>& files = kBoth) {
    auto sprite = std::make_unique<CEmoteCharSprite>(&tasks_);
    EmoteCharParam param;
    param.order = 3;
    param.files = files;
    param.fadeFrames = 4;
    sprite->Setup(param, device_, 0);
    return sprite;
  }
  // The players' draws during the act and the frame of the drawing object after it (frames the
  // character asks for while time passes included), counted after a mark in the driver's call
  // log, which keeps only its latest entries: a target the driver is never given.
  long PlayerDrawsInAndAfter(const std::function<void()>& act) {
    constexpr platform::TextureId kMark = 0x7FFFFFFF;
    device_->SetRenderTarget(kMark);
    act();
    EXPECT_EQ(GetDirect3DApp()->Render(), 0);
    device_->SetRenderTarget(0);
    const std::vector<std::string> log = device_->GetCallLog();
    const auto mark = std::find(log.rbegin(), log.rend(), "SetRenderTarget(" + std::to_string(kMark) + ")");
    return std::count(log.rbegin(), mark, std::string("Draw()"));
  }
  std::vector<int32_t> Faces(CEmoteCharSprite& sprite) {
    std::vector<int32_t> faces;
    for (const auto& player : sprite.GetPlayers()) {
      faces.push_back(player->GetFace());
      faces.push_back(player->GetFaceSub());
    }
    return faces;
  }
};

TEST_F(EmoteCharSpriteTest, FacesFromEightOnGoToTheSecondPlayer) {
  StartGame();
  const struct {
    int32_t face, sub;
    size_t current;
    std::vector<int32_t> faces;  // face and face sub of each player
  } cases[] = {
      {0, 0, 0, {0, 8, 0, 0}},   {7, 2, 0, {7, 10, 0, 0}}, {8, 0, 1, {0, 8, 1, 7}},
      {12, 3, 1, {0, 8, 5, 10}}, {3, 1, 0, {3, 9, 0, 0}},
  };
  for (const auto& c : cases) {
    std::unique_ptr<CEmoteCharSprite> sprite = Character();
    ASSERT_EQ(sprite->GetPlayers().size(), 2u);
    sprite->SetFace(c.face, c.sub);
    EXPECT_EQ(Faces(*sprite), c.faces) << c.face;
    EXPECT_EQ(sprite->GetCurrentPlayer(), sprite->GetPlayers()[c.current].get()) << c.face;
    EXPECT_EQ(sprite->GetFace(), c.face);
  }
  // A character of one file keeps its face when asked for one of the second file.
  std::unique_ptr<CEmoteCharSprite> single = Character({"ta00_h0007.psb"});
  single->SetFace(2, 0);
  single->SetFace(9, 0);
  EXPECT_EQ(Faces(*single), (std::vector<int32_t>{2, 8}));
  EXPECT_EQ(single->GetFace(), 2);
}

TEST_F(EmoteCharSpriteTest, SubTimelinesAreOffsetByTenOnTheFirstPlayerAndNineOnTheOthers) {
  StartGame();
  const struct {
    int32_t index;
    int32_t first, second;  // the sub timeline each player runs afterwards
  } cases[] = {{0, 10, 9}, {2, 12, 11}, {9, 19, 18}, {10, 19, 19}, {-10, 0, 0}};
  for (const auto& c : cases) {
    std::unique_ptr<CEmoteCharSprite> sprite = Character();
    if (c.index == 10) sprite->SetSubTimeline(9);  // 10 reaches past the first player's labels
    sprite->SetSubTimeline(c.index);
    EXPECT_EQ(sprite->GetPlayers()[0]->GetSub(), c.first) << c.index;
    EXPECT_EQ(sprite->GetPlayers()[1]->GetSub(), c.second) << c.index;
    EXPECT_EQ(sprite->GetSubTimelineIndex(), c.index);
  }
}

TEST_F(EmoteCharSpriteTest, AQueuedPoseStartsWhenTheRunningPoseEnds) {
  StartGame();
  std::unique_ptr<CEmoteCharSprite> sprite = Character({"ta00_h0007.psb"});
  Pass(17);
  sprite->SetPose(0);
  sprite->QueuePose(2);
  CEmote* player = sprite->GetCurrentPlayer();
  // Pose 0 lasts 12 frames at 24 a second: 500 ms of task runs.
  uint32_t ran = 0;
  while (player->GetPose() == 0 && ran < 1000) {
    Pass(17);
    ran += 17;
  }
  EXPECT_GE(ran, 500u);
  EXPECT_LT(ran, 500u + 17u);
  EXPECT_EQ(player->GetPose(), 2);
  EXPECT_EQ(player->GetQueuedPose(), -1);
}

TEST_F(EmoteCharSpriteTest, LipSyncValuesReachTheMouthPerSixtiethEvenWhileHidden) {
  for (bool visible : {true, false}) {
    StartGame({{"talk.txt", emote_test::Text("0,0.1,0.2,0.3,0.4,0.5")}});
    {
      std::unique_ptr<CEmoteCharSprite> sprite = Character({"ta00_h0007.psb"});
      sprite->SetPose(0);
      if (!visible) sprite->Hide();
      Pass(17);
      sprite->PrepareLipSync("talk.txt");
      EXPECT_EQ(sprite->IsLipSyncPending(), 1u);
      const size_t mark = LogMark();
      sprite->StartLipSync();
      EXPECT_EQ(sprite->IsLipSyncPending(), 0u);
      for (int i = 0; i < 4; ++i) Pass(17);
      // At 17, 34, 51 and 68 ms: entries 1, 2, 3 and 4.
      EXPECT_EQ(LogSince(mark, "SetVariable"),
                (std::vector<std::string>{"SetVariable(face_talk, 0, 0, 0)", "SetVariable(face_talk, 0.1, 0, 0)",
                                          "SetVariable(face_talk, 0.2, 0, 0)", "SetVariable(face_talk, 0.3, 0, 0)",
                                          "SetVariable(face_talk, 0.4, 0, 0)"}))
          << visible;
      EXPECT_EQ(LogSince(mark, "Progress").size(), visible ? 4u : 0u);
      sprite->StopLipSync();
      EXPECT_FALSE(sprite->GetCurrentPlayer()->IsLipSyncActive());
      EXPECT_EQ(LogSince(mark, "SetVariable").back(), "SetVariable(face_talk, 0, 0, 0)");
    }
    document_.reset();
    EmoteFileManager::Instance().Clear();
    device_->Release();
    device_ = nullptr;
  }
}

TEST_F(EmoteCharSpriteTest, DrawsThroughItsTargetInFramesCapturesAndAfterADeviceReset) {
  StartGame();
  const uint32_t background = FramePixel(640, 300);
  ASSERT_NE(background, kRed);
  std::unique_ptr<CEmoteCharSprite> sprite = Character({"ta00_h0007.psb"});
  sprite->SetPose(0);
  EXPECT_EQ(FramePixel(640, 300), kRed);
  EXPECT_EQ(FramePixel(589, 300), background);

  // A capture draws the frame into a texture of its own: the character's drawing returns to it.
  std::unique_ptr<CSpriteLayer> captured(CreateSpriteLayer(ILayer::kDib));
  ASSERT_TRUE(captured->Create(0, 0, 1280, 720, CSprite::kNoPriority));
  GetDirect3DApp()->CaptureScreen(captured.get());
  EXPECT_EQ(LayerPixel(captured.get(), 640, 300), kRed);
  EXPECT_EQ(LayerPixel(captured.get(), 589, 300), background);

  // Around a capture the character draws into a stand-by target, then takes its own back.
  CTextureLayer* own = sprite->GetTargetLayer();
  sprite->PrepareDeviceReset();
  EXPECT_NE(sprite->GetTargetLayer(), own);
  EXPECT_EQ(FramePixel(640, 300), kRed);
  sprite->FinishDeviceReset();
  EXPECT_EQ(sprite->GetTargetLayer(), own);
  EXPECT_EQ(FramePixel(640, 300), kRed);

  // A lost device: every texture's pixels are gone, the character's target among them.
  GetDirect3DApp()->OnLostDevice();
  EXPECT_EQ(sprite->IsDeviceLost(), 1u);
  config_->script->lostGenerations += 1;
  ASSERT_EQ(GetDirect3DApp()->ResetDevice(), 0);
  EXPECT_EQ(sprite->IsDeviceLost(), 0u);
  EXPECT_EQ(FramePixel(640, 300), kRed);
  EXPECT_EQ(FramePixel(690, 300), background);
}

TEST_F(EmoteCharSpriteTest, APartlyTransparentPictureShowsAsDrawnNotDarkenedByTheTarget) {
  // Through the target a half-transparent red must blend with what lies under it once, as a
  // picture drawn straight onto the screen would; blended twice it comes out darker.
  StartGame({{"tc00_h0007.psb", emote_test::Character(0x80FF0000)}});
  const uint32_t background = FramePixel(640, 300);
  std::unique_ptr<CEmoteCharSprite> sprite = Character({"tc00_h0007.psb"});
  sprite->SetPose(0);
  const uint32_t shown = FramePixel(640, 300);
  for (int shift : {16, 8, 0}) {
    const int under = static_cast<int>(background >> shift & 0xFF);
    const int red = shift == 16 ? 255 : 0;
    const int expected = (red * 0x80 + under * (255 - 0x80)) / 255;
    EXPECT_NEAR(static_cast<int>(shown >> shift & 0xFF), expected, 2) << "channel at bit " << shift;
  }
}

TEST_F(EmoteCharSpriteTest, ItsTaskAsksForAFrameOnlyWhenTheCharacterWouldLookDifferent) {
  // A character standing still between two breaths leaves the frame as it is: a game waiting
  // with one on the stage draws nothing new.
  StartGame();
  std::unique_ptr<CEmoteCharSprite> sprite = Character({"ta00_h0007.psb"});
  sprite->SetPose(0);
  const struct {
    const char* what;
    std::function<void()> act;
    bool asks;
  } steps[] = {
      {"first shown", [] {}, true},
      {"standing still", [] {}, false},
      {"a new face", [&] { sprite->SetFace(1, 0); }, true},
      {"the face running on", [] {}, false},
      {"moved", [&] { sprite->SetPosition(10, 0); }, true},
      {"faded", [&] { sprite->SetAlpha(128); }, true},
      {"standing faded", [] {}, false},
      {"a drop of sweat", [&] { sprite->SetSubTimeline(1); }, true},
      {"hidden", [&] { sprite->SetVisible(0); }, false},
      {"shown again", [&] { sprite->SetVisible(1); }, true},
  };
  for (const auto& step : steps) {
    step.act();
    Pass(CEmoteCharSprite::kTaskInterval + 1);  // a run of the task each time
    EXPECT_EQ(sprite->IsChanged() != 0, step.asks) << step.what;
  }
}

// The whole frame (0xAARRGGBB, rows top-down).
std::vector<uint32_t> WholeFrame() {
  CDirect3DApp* app = GetDirect3DApp();
  std::vector<uint32_t> pixels(1280 * 720);
  EXPECT_EQ(app->GetDevice()->ReadPixels(platform::Rect{0, 0, 1280, 720}, reinterpret_cast<uint8_t*>(pixels.data()),
                                         1280 * 4),
            platform::kRenderOk);
  return pixels;
}

TEST_F(EmoteCharSpriteTest, OnlyTheDrawnAreaOfTheTargetIsClearedAndCopiedWithTheSamePixelsAsTheWholeTarget) {
  StartGame();
  std::unique_ptr<CEmoteCharSprite> sprite = Character({"ta00_h0007.psb"});
  sprite->SetPose(0);
  platform::IRenderDevice* device = GetDirect3DApp()->GetDevice();
  const struct {
    int32_t x, y, alpha;
  } places[] = {{0, 0, 255}, {-300, 100, 255}, {250, -40, 128}, {-600, 360, 255}};  // the last partly off screen
  for (const auto& place : places) {
    sprite->SetPosition(place.x, place.y);
    sprite->SetAlpha(place.alpha);
    ASSERT_EQ(GetDirect3DApp()->Render(), 0);
    const std::vector<uint32_t> drawn = WholeFrame();
    // The same frame with the whole target put on the screen: anything left over from the
    // earlier places would show.
    sprite->SetVisible(0);
    ASSERT_EQ(GetDirect3DApp()->Render(), 0);
    platform::QuadCorner whole[4];
    const float corners[4][2] = {{0, 0}, {1280, 0}, {1280, 720}, {0, 720}};
    for (int i = 0; i < 4; ++i)
      whole[i] = {corners[i][0], corners[i][1], corners[i][0], corners[i][1],
                  static_cast<uint32_t>(place.alpha) << 24 | 0xFFFFFF};
    ASSERT_EQ(device->DrawQuad(sprite->GetTargetLayer()->GetTexture()->Get(), whole, platform::QuadBlend::kAlpha),
              platform::kRenderOk);
    const std::vector<uint32_t> expected = WholeFrame();
    sprite->SetVisible(1);
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](uint32_t p) { return (p & 0xFFFFFF) == 0xFF0000; }) > 0,
              place.alpha == 255)
        << place.x;
    EXPECT_TRUE(drawn == expected) << place.x << ", " << place.y;
  }
}

TEST_F(EmoteCharSpriteTest, ACharacterThatWouldBeDrawnTheSameKeepsItsTargetAndTheFrameEqualsOneDrawnAfresh) {
  // A frame drawn for another part of the screen leaves the character's target as it is: what
  // the target kept must be what drawing the character afresh gives.
  StartGame();
  std::unique_ptr<CEmoteCharSprite> sprite = Character();
  sprite->SetPose(0);
  const auto breathe = [&] {
    for (int i = 0; i < 60; ++i) Pass(CEmoteCharSprite::kTaskInterval + 1);
  };
  const struct {
    const char* what;
    std::function<void()> act;
    bool drawsTarget;
  } steps[] = {
      {"first shown", [] {}, true},
      {"standing still", [] {}, false},
      {"a new face", [&] { sprite->SetFace(1, 0); }, true},
      {"the face running on", [&] { Pass(CEmoteCharSprite::kTaskInterval + 1); }, false},
      {"a face of the second file", [&] { sprite->SetFace(9, 0); }, true},
      {"moved", [&] { sprite->SetPosition(-200, 30); }, true},
      {"faded, which the target does not show", [&] { sprite->SetAlpha(128); }, false},
      {"a breath later", breathe, true},
      {"the device's textures lost and made again", [&] { config_->script->lostGenerations += 1; }, true},
      {"standing still at last", [] {}, false},
  };
  for (const auto& step : steps) {
    EXPECT_EQ(PlayerDrawsInAndAfter(step.act) > 0, step.drawsTarget) << step.what;
    const std::vector<uint32_t> drawn = WholeFrame();
    // Afresh: into a new target of its own, as around a capture, cleared whole first.
    sprite->PrepareDeviceReset();
    ASSERT_EQ(GetDirect3DApp()->Render(), 0);
    EXPECT_TRUE(WholeFrame() == drawn) << step.what;
    sprite->FinishDeviceReset();
    // Its own target drawn again, as it was before the step.
    ASSERT_EQ(GetDirect3DApp()->Render(), 0);
  }
}

TEST_F(EmoteCharSpriteTest, SetUpOnAnotherThreadItLeavesTheDrawingDeviceToTheNextFrame) {
  StartGame();
  testing_support::FakeDeviceScript& script = *config_->script;
  const uint32_t background = FramePixel(640, 300);
  std::unique_ptr<CEmoteCharSprite> sprite;
  const struct {
    const char* what;
    std::function<void()> call;  // on a thread of its own
    uint32_t colour;             // in the frame afterwards
  } cases[] = {
      {"set-up",
       [&] {
         sprite = Character({"ta00_h0007.psb"});
         sprite->SetPose(0);
       },
       kRed},
      {"replacing set-up",
       [&] {
         EmoteCharParam param;
         param.order = 3;
         param.code = 5;
         param.files = {"tb10_h0007.psb"};
         sprite->Setup(param, device_, 0);
         sprite->SetPose(0);
       },
       kBlue},
      {"capture's swap", [&] { sprite->PrepareDeviceReset(); }, kBlue},
  };
  for (const auto& c : cases) {
    std::thread(c.call).join();
    EXPECT_EQ(script.otherThreadCalls.load(), 0) << c.what;
    EXPECT_EQ(FramePixel(640, 300), c.colour) << c.what;
    EXPECT_EQ(FramePixel(589, 300), background) << c.what;
  }
  // The target is made once, not at every frame.
  const int made = script.textureCreates;
  EXPECT_EQ(FramePixel(640, 300), kBlue);
  EXPECT_EQ(script.textureCreates, made);
  sprite->FinishDeviceReset();
  EXPECT_EQ(FramePixel(640, 300), kBlue);
}

TEST_F(EmoteCharSpriteTest, ACharacterWhoseFilesAllFailedDrawsAndRunsNothing) {
  StartGame();
  const uint32_t background = FramePixel(640, 300);
  std::unique_ptr<CEmoteCharSprite> sprite = Character({"missing.psb", "missing2.psb"});
  EXPECT_TRUE(sprite->GetPlayers().empty());
  EXPECT_EQ(sprite->GetCurrentPlayer(), nullptr);
  const size_t mark = LogMark();
  sprite->SetFace(3, 0);
  sprite->SetPose(1);
  Pass(17);
  Pass(17);
  EXPECT_EQ(FramePixel(640, 300), background);
  EXPECT_EQ(LogSince(mark), std::vector<std::string>{});
  EXPECT_EQ(tasks_.GetCount(), 1u);
  sprite->Release();
  EXPECT_EQ(tasks_.GetCount(), 0u);
  const std::vector<CSprite*> listed = GetSpriteManager()->GetSprites();
  EXPECT_EQ(std::count(listed.begin(), listed.end(), sprite.get()), 0);
}

}  // namespace
