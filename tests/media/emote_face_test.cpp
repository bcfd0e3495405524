// The message window's animated face: replacing and keeping faces, its fades, and nothing at all
// changing under scene skip.
#include "media/emote_face.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/user_config.h"
#include "graphics/sprite_manager.h"
#include "graphics/sprite_step.h"
#include "media/emote.h"
#include "media/emote_char_sprite.h"
#include "media/emote_fixture.h"
#include "media/emote_manager.h"

namespace {

// Drives an EmoteFace on a working manager, with two one-file characters as the old and the new
// face, and reads the results from the sprites rather than from drawn pixels. FadeIn and FadeOut
// queue steps on a sprite; Finish plays them to the end by pumping the application, where each
// pump is a 16 ms pass of the shared task list. StartFace has to run first in each test. SceneSkip
// is switched on for single stretches and off again before the test ends.
const std::vector<std::string> kRedFiles = {"ta00_h0007.psb"};
const std::vector<std::string> kBlueFiles = {"tb10_h0007.psb"};

class EmoteFaceTest : public emote_test::EmoteFixture {
 protected:
  // The face was built on the manager and the manager on the task list, so they go in reverse
  // order of making, before the fixture releases the driver's device.
  void TearDown() override {
    face_.reset();
    manager_.reset();
    EmoteFixture::TearDown();
  }
  void StartFace() {
    StartGame();
    manager_ = std::make_unique<EmoteManager>(&tasks_);
    ASSERT_EQ(manager_->CreateEmoteDevice(GetDirect3DApp()->GetDevice()), 1);
    face_ = std::make_unique<EmoteFace>(manager_.get(), &tasks_);
  }
  // The duration of the face's first queued step.
  static int32_t FirstStepTicks(CEmoteCharSprite* sprite) {
    // The step is entered by hand, so its duration is read without a tick passing. The sprite is
    // left on step 0, which a GetCurrentKinds right after this relies on.
    sprite->SetStepIndex(0);
    sprite->NextStep(0);
    return sprite->GetDuration();
  }

  std::unique_ptr<EmoteManager> manager_;
  std::unique_ptr<EmoteFace> face_;
};

TEST_F(EmoteFaceTest, TheSameFilesKeepTheFaceOtherFilesFadeItOut) {
  StartFace();
  face_->Show(kRedFiles);
  CEmoteCharSprite* first = face_->GetCurrent();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->IsVisible(), 0);
  EXPECT_EQ(first->GetStepCount(), 0);
  // The y of 400 is not the standing height for scale 0.35, which would be 107: the face has a
  // place of its own.
  EXPECT_EQ((std::vector<int32_t>{first->GetX(), first->GetY(), static_cast<int32_t>(first->GetPriority())}),
            (std::vector<int32_t>{-542, 400, 37}));
  EXPECT_EQ(first->GetCurrentPlayer()->GetScale().x, 0.35f);
  face_->FadeIn();
  EXPECT_EQ(FirstStepTicks(first), 16);
  face_->Finish();
  EXPECT_EQ(first->IsVisible(), 1);

  face_->Show(kRedFiles);
  EXPECT_EQ(face_->GetCurrent(), first);
  EXPECT_EQ(face_->GetPrevious(), nullptr);
  EXPECT_EQ(first->IsVisible(), 1);

  face_->Show(kBlueFiles);
  CEmoteCharSprite* second = face_->GetCurrent();
  EXPECT_NE(second, first);
  ASSERT_EQ(face_->GetPrevious(), first);
  // One below the 37 a face starts with.
  EXPECT_EQ(first->GetPriority(), 36u);
  EXPECT_EQ(FirstStepTicks(first), 16);
  EXPECT_EQ(first->GetCurrentKinds(), uint32_t{CSpriteStep::kVisible | CSpriteStep::kAlpha});
  face_->FadeIn();  // after a previous face: half as long
  EXPECT_EQ(FirstStepTicks(second), 8);
  face_->Finish();
  EXPECT_EQ(face_->GetPrevious(), nullptr);
  EXPECT_EQ(second->IsVisible(), 1);
  EXPECT_TRUE(face_->HasSameFiles(kBlueFiles));

  face_->FadeOut();
  face_->Finish();
  EXPECT_EQ(second->IsVisible(), 0);
  face_->Appear();
  EXPECT_EQ(second->IsVisible(), 1);
  EXPECT_EQ(second->GetAlpha(), 255);
  face_->Hide();
  EXPECT_EQ(second->IsVisible(), 0);
}

TEST_F(EmoteFaceTest, RemovePreviousDeletesThePreviousFaceWithoutWaitingExceptUnderSceneSkip) {
  StartFace();
  face_->Show(kRedFiles);
  face_->Appear();
  face_->Show(kBlueFiles);
  face_->FadeIn();
  CEmoteCharSprite* current = face_->GetCurrent();
  ASSERT_NE(face_->GetPrevious(), nullptr);
  ASSERT_EQ(face_->GetAnimation().GetSprites().size(), 2u);
  // Both faces still exist here, so a drop by one in either count below belongs to the previous
  // face.
  const size_t listed = GetSpriteManager()->GetSprites().size();
  const size_t tasks = tasks_.GetCount();
  const int pumps = static_cast<emote_test::PassingApp&>(*app_).pumps;

  SetConfigInt("/Config/SceneSkip", 1);
  face_->RemovePrevious();
  EXPECT_NE(face_->GetPrevious(), nullptr);
  EXPECT_EQ(face_->GetAnimation().GetSprites().size(), 2u);
  SetConfigInt("/Config/SceneSkip", 0);

  face_->RemovePrevious();
  EXPECT_EQ(face_->GetPrevious(), nullptr);
  // Empty rather than one left: the current face leaves the animation too, though its queued step
  // stays on the sprite.
  EXPECT_TRUE(face_->GetAnimation().GetSprites().empty());
  EXPECT_EQ(GetSpriteManager()->GetSprites().size(), listed - 1);
  EXPECT_EQ(tasks_.GetCount(), tasks - 1);
  // Nothing was waited for: the current face keeps its fade-in, unplayed.
  EXPECT_EQ(static_cast<emote_test::PassingApp&>(*app_).pumps, pumps);
  EXPECT_EQ(face_->GetCurrent(), current);
  EXPECT_EQ(current->GetStepCount(), 1);
  EXPECT_EQ(current->IsVisible(), 0);
  Pass(16);
}

TEST_F(EmoteFaceTest, UnderSceneSkipNothingChanges) {
  StartFace();
  face_->Show(kRedFiles);
  face_->Appear();
  CEmoteCharSprite* shown = face_->GetCurrent();
  SetConfigInt("/Config/SceneSkip", 1);
  const struct {
    const char* what;
    std::function<void()> call;
  } cases[] = {
      {"show other files", [this] { face_->Show(kBlueFiles); }},
      {"fade out", [this] { face_->FadeOut(); }},
      {"hide", [this] { face_->Hide(); }},
      {"finish", [this] { face_->Finish(); }},
      {"release", [this] { face_->Release(); }},
  };
  // The calls run one after another on the same face, so a change made by one would also show in
  // the rows after it.
  for (const auto& c : cases) {
    c.call();
    EXPECT_EQ(face_->GetCurrent(), shown) << c.what;
    EXPECT_EQ(face_->GetPrevious(), nullptr) << c.what;
    EXPECT_EQ(shown->IsVisible(), 1) << c.what;
    EXPECT_EQ(shown->GetStepCount(), 0) << c.what;
    EXPECT_EQ(shown->GetFiles(), kRedFiles) << c.what;
  }
  SetConfigInt("/Config/SceneSkip", 0);
  // Hidden with a fade-in queued, the face would turn visible if Appear acted; staying at 0 shows
  // that it did not.
  face_->Hide();
  face_->FadeIn();
  EXPECT_EQ(shown->GetStepCount(), 1);
  SetConfigInt("/Config/SceneSkip", 1);
  face_->Appear();
  EXPECT_EQ(shown->IsVisible(), 0);
  // EmoteFixture::TearDown puts back IsEmote and Speed but not this setting.
  SetConfigInt("/Config/SceneSkip", 0);
}

}  // namespace
