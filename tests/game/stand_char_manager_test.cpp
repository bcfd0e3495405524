// The standing characters: where each picture stands at each position, how the fades, cross-fades,
// hops, moves and replacements run tick by tick, and what goes at Settle.
#include <algorithm>
#include <string>
#include <vector>

#include "game/stand_char_fixture.h"
#include "support/forwarding_screen_host.h"

namespace stand_char_test {
namespace {

struct PlacementCase {
  std::string name;
  uint32_t position;
  uint32_t scale;
  int32_t x;
  int32_t y;
  uint32_t priority;
};

// Positions 0 to 3 lie at x 0, -400, 400 and 400 before centring, which is why 2 and 3 share x 16
// (400 - 384). A character alone on the stage gets priority 8 minus its position. The expected y
// follows the kind: 'b' at 80% gives 180 - 360 * 0.8 = -108.
TEST_F(StandCharTest, EachPictureStandsWhereItsKindPositionAndScalePutIt) {
  const PlacementCase cases[] = {
      // The wide pictures are centred on a 1280-pixel screen: x is the position's x - 384.
      {"a01.akb", 0, 100, -384, -180, 8}, {"b01.akb", 1, 100, -784, -180, 7},
      {"c01.akb", 2, 100, 16, -250, 6},   {"d01.akb", 3, 100, 16, -250, 5},
      {"e01.akb", 0, 100, -384, -250, 8}, {"f01.akb", 1, 100, -784, -120, 7},  // no kind: the position's own y
      {"a01.akb", 2, 80, 16, -124, 6},    {"b01.akb", 3, 80, 16, -108, 5},
      {"c01.akb", 0, 80, -384, -154, 8},  {"d01.akb", 1, 80, -784, -180, 7},
      {"e01.akb", 2, 120, 16, -320, 6},   {"f01.akb", 3, 80, 16, -120, 5},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name + " at " + std::to_string(c.position) + " scale " + std::to_string(c.scale));
    // Each row starts with a fresh manager, as a character left from the row before could change
    // the priorities or be the one that Show replaces.
    manager_ = MakeManager();
    manager_->Show(c.name, c.position, c.scale, 4, 255);
    CStandChar* character = manager_->FindCharacter(static_cast<int32_t>(c.position));
    ASSERT_NE(character, nullptr);
    CSpriteTexture* sprite = character->sprite.get();
    EXPECT_EQ(sprite->GetPosition().x, c.x);
    EXPECT_EQ(sprite->GetPosition().y, c.y);
    EXPECT_EQ(sprite->GetScale().x, c.scale / 100.0f);
    EXPECT_EQ(sprite->GetScale().y, c.scale / 100.0f);
    // Scaling works from the middle of the picture's top edge. That is why x is the same at 80%,
    // 100% and 120%, and only y has to make up for the size.
    EXPECT_EQ(sprite->GetScalingCenter().x, 1024.0f);
    EXPECT_EQ(sprite->GetScalingCenter().y, 0.0f);
    EXPECT_EQ(sprite->GetPriority(), c.priority);
    EXPECT_EQ(character->x, c.x);
    EXPECT_EQ(character->y, c.y);
    EXPECT_TRUE(manager_->IsShown(c.name, c.position, c.scale));
  }
  // The streamed text is evaluated only when the check fails, and then there is a message, so
  // front() is not called on an empty list.
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// Case is ignored when the names are compared, but the kind has to agree too, and that is read
// from the first letter with its case: "A01.akb" has kind -1 while the shown "a01.akb" has 0.
TEST_F(StandCharTest, IsShownWantsTheSameNameAnyCaseAndExactlyTheScale) {
  ShowNow("a01.akb", 2, 90);
  EXPECT_TRUE(manager_->IsShown("a01.AKB", 2, 90));
  EXPECT_FALSE(manager_->IsShown("A01.akb", 2, 90)) << "another kind";
  EXPECT_FALSE(manager_->IsShown("a01.akb", 2, 91));
  EXPECT_FALSE(manager_->IsShown("a02.akb", 2, 90));
  EXPECT_FALSE(manager_->IsShown("a01.akb", 1, 90));
}

struct SlideCase {
  uint32_t position;
  int32_t slide;  // where the fade-in starts, from the resting x
};

TEST_F(StandCharTest, FadesSlidePositionsOneAndTwoInAndOutTickByTick) {
  for (const SlideCase& c : {SlideCase{0, 0}, SlideCase{1, -48}, SlideCase{2, 48}, SlideCase{3, 0}}) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    manager_ = MakeManager();
    manager_->Show("a01.akb", c.position, 100, 4, 200);
    CStandChar* character = manager_->FindCharacter(static_cast<int32_t>(c.position));
    ASSERT_NE(character, nullptr);
    CSpriteTexture* sprite = character->sprite.get();
    // The resting x comes from the character, not the sprite, because the sprite is moved away
    // from it while it slides.
    const int32_t x = character->x;
    EXPECT_EQ(sprite->IsVisible(), 0) << "shown only when its fade begins";
    BeginSteps(sprite);
    EXPECT_EQ(sprite->IsVisible(), 1);
    std::vector<int32_t> xs, alphas;
    for (int tick = 0; tick < 4; ++tick) {
      sprite->Update();
      xs.push_back(sprite->GetPosition().x - x);
      alphas.push_back(sprite->GetAlpha());
    }
    // Both the offset and the alpha change evenly over the four ticks. At position 1 the slide
    // starts at -48 and goes through -36, -24 and -12 to 0, while the alpha climbs by 200 / 4 = 50
    // a tick. Hide runs the same path backwards from the alpha reached.
    EXPECT_EQ(xs, (std::vector<int32_t>{c.slide * 3 / 4, c.slide / 2, c.slide / 4, 0}));
    EXPECT_EQ(alphas, (std::vector<int32_t>{50, 100, 150, 200}));
    EXPECT_FALSE(sprite->IsAnimating());

    manager_->Hide(static_cast<int32_t>(c.position), 4);
    BeginSteps(sprite);
    xs.clear();
    alphas.clear();
    for (int tick = 0; tick < 4; ++tick) {
      sprite->Update();
      xs.push_back(sprite->GetPosition().x - x);
      alphas.push_back(sprite->GetAlpha());
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{c.slide / 4, c.slide / 2, c.slide * 3 / 4, c.slide}));
    EXPECT_EQ(alphas, (std::vector<int32_t>{150, 100, 50, 0}));
    EXPECT_EQ(sprite->IsVisible(), 0) << "hidden at the end";
    // Hide leaves the character in its place, only invisible; it is Settle that removes it and
    // frees the position.
    manager_->Settle();
    EXPECT_EQ(manager_->FindCharacter(static_cast<int32_t>(c.position)), nullptr);
  }
}

// With the screen covered the tick count is ignored: Show sets the final alpha and Hide the
// invisible state directly, and neither queues a step. The pointer stays usable after Hide because
// no Settle comes between.
TEST_F(StandCharTest, OnACoveredScreenCharactersAppearAndGoAtOnce) {
  CoverScreen(true);
  manager_->Show("a01.akb", 1, 100, 4, 180);
  CStandChar* character = manager_->FindCharacter(1);
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->sprite->IsVisible(), 1);
  EXPECT_EQ(character->sprite->GetAlpha(), 180);
  EXPECT_EQ(character->sprite->GetStepCount(), 0);
  manager_->Hide(1, 4);
  EXPECT_EQ(character->sprite->IsVisible(), 0);
  EXPECT_EQ(character->sprite->GetStepCount(), 0);
  CoverScreen(false);
}

TEST_F(StandCharTest, AnotherKindAtThePositionWaitsForTheOldOneToLeave) {
  CStandChar* old = ShowNow("a01.akb", 0);
  ASSERT_NE(old, nullptr);
  // The task thread has to run before this Show, which waits for the old character's fade-out to
  // be played; without ticks from another thread the wait would not end. Afterwards the old
  // pointer must not be read, since its character has been removed.
  StartTaskThread();
  manager_->Show("b01.akb", 0, 100, 4, 255);
  ASSERT_EQ(manager_->GetCharacters().size(), 1u) << "the old one was removed";
  CStandChar* now = manager_->FindCharacter(0);
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->kind, 1);
  EXPECT_EQ(now->name, "b01.akb");
  EXPECT_EQ(now->sprite->GetStepCount(), 1) << "the new one fades in when the animation plays";
  EXPECT_EQ(now->sprite->IsVisible(), 0);
  EXPECT_EQ(manager_->GetAnimation().GetSprites(), (std::vector<CSprite*>{now->sprite.get()}));
}

TEST_F(StandCharTest, OnTheTaskThreadTheOldOneLeavesAtOnceForAnotherKind) {
  // The expression sequences show characters from the task thread, which cannot wait for the
  // animation it ticks itself.
  struct TaskThreadHost : ForwardingScreenHost {
    bool IsMainThread() override { return false; }
  } host;
  ScreenContext context = MakeScreenContext();
  context.host = &host;
  manager_ = std::make_unique<CStandCharManager>(context);
  manager_->SetTaskList(&tasks_);
  ShowNow("a01.akb", 2);
  // No task thread is started in this test, so a Show that waited for the fade-out would have
  // nothing to tick it. Returning with one character left proves that the old one was dropped
  // without a wait.
  manager_->Show("b01.akb", 2, 100, 4, 255);
  ASSERT_EQ(manager_->GetCharacters().size(), 1u);
  EXPECT_EQ(manager_->FindCharacter(2)->name, "b01.akb");
  manager_.reset();  // before the host it was made with
}

TEST_F(StandCharTest, SettlingBeforeACrossFadeHasRunKeepsItsPicture) {
  CStandChar* character = ShowNow("a01.akb", 0);
  ASSERT_NE(character, nullptr);
  BeginSteps(character->sprite.get());
  manager_->ChangeImage("a02.akb", 0, 4);
  manager_->Settle();
  ASSERT_NE(character->pending, nullptr) << "the queued cross-fade still names it";
  BeginSteps(character->sprite.get());
  character->sprite->FinishSteps();
  EXPECT_EQ(Pixel(character, 100, 5), kGreen);
  // Once the cross-fade has run, nothing queued needs the pending picture any more, so this second
  // Settle lets go of what the first one had to keep.
  manager_->Settle();
  EXPECT_EQ(character->pending, nullptr);
}

// Both names start with 'a', so Show keeps the character and its sprite and queues a change of
// picture and scale together. The scale grows from 1.0 to 1.2 in four ticks, 0.05 each, and y ends
// at 100 - 280 * 1.2 = -236.
TEST_F(StandCharTest, TheSameKindCrossFadesInPlaceAndGrowsToTheNewScale) {
  CStandChar* character = ShowNow("a01.akb", 0, 100);
  ASSERT_NE(character, nullptr);
  CSpriteTexture* sprite = character->sprite.get();
  manager_->Show("a02.akb", 0, 120, 4, 255);
  ASSERT_EQ(manager_->FindCharacter(0), character) << "the slot is reused";
  EXPECT_EQ(manager_->GetCharacters().size(), 1u);
  EXPECT_EQ(Pixel(character, 10, 10), kRed) << "the new picture waits for the cross-fade";
  BeginSteps(sprite);
  const float scales[] = {1.05f, 1.1f, 1.15f, 1.2f};
  for (float scale : scales) {
    sprite->Update();
    EXPECT_FLOAT_EQ(sprite->GetScale().x, scale);
    EXPECT_FLOAT_EQ(sprite->GetScale().y, scale);
  }
  EXPECT_EQ(Pixel(character, 10, 10), kGreen);
  EXPECT_EQ(sprite->GetPosition().y, -236);
  EXPECT_EQ(character->name, "a02.akb");
  EXPECT_TRUE(manager_->IsShown("a02.akb", 0, 120));
}

TEST_F(StandCharTest, AHopRisesHalfwayFullyHalfwayAndLandsAShakeGoesLeftRightAndBack) {
  CStandChar* character = ShowNow("a01.akb", 0);
  ASSERT_NE(character, nullptr);
  CSpriteTexture* sprite = character->sprite.get();
  const platform::Point rest = sprite->GetPosition();
  manager_->Hop(0, 0, 10);
  BeginSteps(sprite);
  std::vector<int32_t> ys;
  for (int tick = 0; tick < 4; ++tick) {
    sprite->Update();
    ys.push_back(sprite->GetPosition().y - rest.y);
  }
  // A height of 10 is reached in the second tick by way of half of it, and left the same way. The
  // shake below has no halfway ticks: it jumps to the full 6 on either side, then rests.
  EXPECT_EQ(ys, (std::vector<int32_t>{-5, -10, -5, 0}));

  CCharAnime* hop = character->hop.get();
  manager_->Hop(0, 1, 6);
  EXPECT_EQ(character->hop.get(), hop) << "made once";
  BeginSteps(sprite);
  std::vector<int32_t> xs;
  for (int tick = 0; tick < 4; ++tick) {
    sprite->Update();
    xs.push_back(sprite->GetPosition().x - rest.x);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{-6, 6, 0, 0}));
  manager_->Settle();
  // The hop object outlives Settle and is only made inactive, so the pointer taken before the
  // shake can still be read here.
  EXPECT_FALSE(hop->IsActive()) << "settled";
}

TEST_F(StandCharTest, MovesSwingsAndPriorities) {
  manager_->MoveTo(0, 2, 4);  // no character: nothing
  CStandChar* character = ShowNow("a01.akb", 0);
  ASSERT_NE(character, nullptr);
  CSpriteTexture* sprite = character->sprite.get();
  // MoveBy acts at once, with no step to begin: -384 + 10 = -374 and -180 - 20 = -200. The swing
  // below starts from there and comes back to it.
  manager_->MoveBy(0, 10, -20);
  EXPECT_EQ(sprite->GetPosition().x, -374);
  EXPECT_EQ(sprite->GetPosition().y, -200);

  // The swing is four steps of two ticks, but the tick that ends a step also begins the next, so
  // it is over after five ticks, not eight. For the same reason the full reach of 8 and 4 does not
  // show in the path, only the halves: -374 + 4 = -370 and -200 - 2 = -202.
  manager_->Swing(0, 8, 4, 2);
  EXPECT_EQ(sprite->GetStepCount(), 4);
  BeginSteps(sprite);
  std::vector<std::pair<int32_t, int32_t>> path;
  for (int tick = 0; tick < 5; ++tick) {
    sprite->Update();
    path.emplace_back(sprite->GetPosition().x, sprite->GetPosition().y);
  }
  // Halfway out to the right and up, halfway back, halfway out to the left, halfway back, home.
  EXPECT_EQ(path, (std::vector<std::pair<int32_t, int32_t>>{
                      {-370, -202}, {-370, -202}, {-378, -202}, {-378, -202}, {-374, -200}}));
  EXPECT_FALSE(sprite->IsAnimating());

  // MoveTo goes to the new position's own resting place, so the offset from MoveBy is lost: x
  // becomes 400 - 384 = 16 and y is -180 again. The character is then found under 2, and later
  // calls have to use that number.
  manager_->MoveTo(0, 2, 4);
  BeginSteps(sprite);
  sprite->FinishSteps();
  EXPECT_EQ(sprite->GetPosition().x, 16);
  EXPECT_EQ(sprite->GetPosition().y, -180);
  EXPECT_EQ(manager_->FindCharacter(2), character);
  EXPECT_EQ(manager_->FindCharacter(0), nullptr);

  manager_->SetPriority(2, 12);
  EXPECT_EQ(sprite->GetPriority(), 12u);
}

TEST_F(StandCharTest, ALargerCharacterIsDrawnOverASmallerOne) {
  ShowNow("a01.akb", 0, 100);
  ShowNow("b01.akb", 1, 120);
  // At equal scales position 1 would have priority 7, under the 8 of position 0. Being larger, it
  // is lifted to 8 + 1 = 9, and the smaller one keeps its 8.
  EXPECT_EQ(manager_->FindCharacter(0)->sprite->GetPriority(), 8u);
  EXPECT_EQ(manager_->FindCharacter(1)->sprite->GetPriority(), 9u);

  manager_ = MakeManager();
  ShowNow("a01.akb", 0);
  ShowNow("b01.akb", 1);
  ShowNow("c01.akb", 2);
  EXPECT_EQ(manager_->FindCharacter(0)->sprite->GetPriority(), 8u);
  EXPECT_EQ(manager_->FindCharacter(1)->sprite->GetPriority(), 7u);
  EXPECT_EQ(manager_->FindCharacter(2)->sprite->GetPriority(), 6u);
}

TEST_F(StandCharTest, AReplacementFlashesInAndOutAdditivelyWhileTheOldOneFades) {
  CStandChar* old = ShowNow("a01.akb", 1);
  ASSERT_NE(old, nullptr);
  manager_->Replace("b01.akb", 1, 4);
  CStandChar* flash = manager_->GetSpare();
  ASSERT_NE(flash, nullptr);
  CSpriteTexture* sprite = flash->sprite.get();
  EXPECT_EQ(sprite->GetAdditive(), 1u);
  EXPECT_EQ(sprite->GetPriority(), 10u);
  EXPECT_EQ(sprite->GetPosition().y, -180);
  EXPECT_EQ(manager_->FindCharacter(1), old) << "the flash is no character of the position";
  BeginSteps(sprite);
  BeginSteps(old->sprite.get());
  // The flash rises by 255 / 4 a tick, rounded down: 63, 127, 191. The fourth tick reaches 255 and
  // at once takes the first part of the fade-out, 255 - 63 = 192, so the flash is gone after seven
  // ticks and the eighth changes nothing.
  std::vector<int32_t> flashAlphas, oldAlphas;
  for (int tick = 0; tick < 8; ++tick) {
    sprite->Update();
    old->sprite->Update();
    flashAlphas.push_back(sprite->GetAlpha());
    oldAlphas.push_back(old->sprite->GetAlpha());
  }
  // In over four ticks, out over the next four: the tick that ends one step is the first of the next.
  EXPECT_EQ(flashAlphas, (std::vector<int32_t>{63, 127, 191, 192, 128, 64, 0, 0}));
  EXPECT_EQ(std::vector<int32_t>(oldAlphas.begin(), oldAlphas.begin() + 4), (std::vector<int32_t>{192, 128, 64, 0}));
  EXPECT_EQ(sprite->IsVisible(), 0);
  EXPECT_EQ(old->sprite->IsVisible(), 0);
  // Settle removes the spent flash as well as the faded character, so the pointers to them and
  // their sprites must not be used after this call.
  manager_->Settle();
  EXPECT_EQ(manager_->GetSpare(), nullptr);
  EXPECT_TRUE(manager_->GetCharacters().empty());
  EXPECT_TRUE(manager_->GetAnimation().GetSprites().empty());
}

TEST_F(StandCharTest, AFlashMadeAgainTakesThePlaceOfTheOneBefore) {
  CStandChar* old = ShowNow("a01.akb", 0);
  ASSERT_NE(old, nullptr);
  manager_->Replace("b01.akb", 0, 4);
  manager_->Replace("a02.akb", 0, 4);
  // The first flash is gone from the animation with its sprite: only the old character and the
  // second flash are left to play.
  const std::vector<CSprite*> expected{old->sprite.get(), manager_->GetSpare()->sprite.get()};
  std::vector<CSprite*> sprites = manager_->GetAnimation().GetSprites();
  // The order of the sprites in the animation is not part of what is tested, so both lists are
  // sorted by address before they are compared.
  std::sort(sprites.begin(), sprites.end());
  std::vector<CSprite*> sortedExpected = expected;
  std::sort(sortedExpected.begin(), sortedExpected.end());
  EXPECT_EQ(sprites, sortedExpected);
  StartTaskThread();
  manager_->ClearAll();
  EXPECT_TRUE(manager_->GetCharacters().empty());
  EXPECT_EQ(manager_->GetSpare(), nullptr);
}

// The flash is nothing but steps, and a covered screen plays none, so no spare is made and the old
// character is hidden directly.
TEST_F(StandCharTest, OnACoveredScreenAReplacementOnlyHidesTheOldOne) {
  CStandChar* old = ShowNow("a01.akb", 0);
  ASSERT_NE(old, nullptr);
  CoverScreen(true);
  manager_->Replace("b01.akb", 0, 4);
  EXPECT_EQ(manager_->GetSpare(), nullptr);
  EXPECT_EQ(old->sprite->IsVisible(), 0);
  CoverScreen(false);
}

// One character has a fade-in still to play and the other a fade-out. ClearAll plays both to the
// end, which needs the task thread running, and then drops what ended invisible: the first stays
// at alpha 255, the second goes.
TEST_F(StandCharTest, ClearAllPlaysEveryStepAndKeepsOnlyTheShownCharacters) {
  manager_->Show("a01.akb", 0, 100, 4, 255);
  ShowNow("b01.akb", 1);
  manager_->Hide(1, 4);
  StartTaskThread();
  manager_->ClearAll();
  ASSERT_EQ(manager_->GetCharacters().size(), 1u);
  CStandChar* shown = manager_->FindCharacter(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->sprite->IsVisible(), 1);
  EXPECT_EQ(shown->sprite->GetAlpha(), 255);
}

}  // namespace
}  // namespace stand_char_test
