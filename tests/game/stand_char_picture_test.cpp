// The pictures of a shown character: a new picture cross-faded or copied at once, part pictures
// blended onto the character or into its next picture, and what is said when the position holds
// no character or the picture cannot be had.
#include <string>
#include <vector>

#include "game/stand_char_fixture.h"

namespace stand_char_test {
namespace {

// The tests compare this text in full with what the manager says, so it has to match the manager's
// message character for character.
const char kWrongPosition[] = "指定の立ちキャラ位置が間違っています。";

TEST_F(StandCharTest, ANewPictureCrossFadesOntoAShownCharacter) {
  CStandChar* character = ShowNow("a01.akb", 0);
  ASSERT_NE(character, nullptr);
  BeginSteps(character->sprite.get());  // the fade-in, finished already
  manager_->ChangeImage("a02.akb", 0, 4);
  EXPECT_EQ(Pixel(character, 100, 5), kRed);
  BeginSteps(character->sprite.get());
  // After one tick of four the pixel is a mix, neither the old red nor the new green. The three
  // ticks below complete the fade, and the pixel in column 2047 shows that it reaches the
  // picture's right edge.
  character->sprite->Update();
  const uint32_t midway = Pixel(character, 100, 5);
  EXPECT_NE(midway, kRed);
  EXPECT_NE(midway, kGreen);
  for (int tick = 0; tick < 3; ++tick) character->sprite->Update();
  EXPECT_EQ(Pixel(character, 100, 5), kGreen);
  EXPECT_EQ(Pixel(character, 2047, 15), kGreen);
}

TEST_F(StandCharTest, ANewPictureIsCopiedAtOnceWhileTheScreenIsCoveredOrTheCharacterHidden) {
  CStandChar* character = ShowNow("a01.akb", 0);
  ASSERT_NE(character, nullptr);
  CoverScreen(true);
  manager_->ChangeImage("a02.akb", 0, 4);
  EXPECT_EQ(Pixel(character, 100, 5), kGreen);
  EXPECT_EQ(character->sprite->GetStepCount(), 0);
  CoverScreen(false);

  manager_->Show("b01.akb", 1, 100, 4, 255);  // not yet faded in
  CStandChar* hidden = manager_->FindCharacter(1);
  ASSERT_NE(hidden, nullptr);
  // The character is of kind 1 and the new picture's name starts with 'a', yet the same character
  // takes it: unlike Show, ChangeImage puts no other character in its place. As its fade-in has
  // not begun it is still invisible, so the picture is copied without a step.
  manager_->ChangeImage("a01.akb", 1, 4);
  EXPECT_EQ(Pixel(hidden, 100, 5), kRed);
}

TEST_F(StandCharTest, PartsAreBlendedOntoAHiddenCharacterClippedToItsPicture) {
  // Show without beginning the steps leaves the character invisible, the state in which SetPart
  // may draw straight onto its picture.
  manager_->Show("a01.akb", 0, 100, 4, 255);
  CStandChar* character = manager_->FindCharacter(0);
  ASSERT_NE(character, nullptr);
  manager_->SetPart("a01_part.akb", 0);
  EXPECT_EQ(Pixel(character, 2000, 8), kWhite);
  EXPECT_EQ(Pixel(character, 2047, 15), kWhite);
  // The part starts at column 2000 and row 8, so the pixels just left of and just above that
  // corner must stay red.
  EXPECT_EQ(Pixel(character, 1999, 8), kRed);
  EXPECT_EQ(Pixel(character, 2000, 7), kRed);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(StandCharTest, AShownCharacterTakesAPartOnlyThroughItsNextPicture) {
  CStandChar* character = ShowNow("a01.akb", 0);
  ASSERT_NE(character, nullptr);
  BeginSteps(character->sprite.get());
  ASSERT_EQ(character->sprite->IsVisible(), 1);
  manager_->SetPart("a01_part.akb", 0);
  EXPECT_EQ(Pixel(character, 2000, 8), kRed) << "a shown character is not drawn on";

  manager_->SetExpression("a01_part.akb", 0);  // no next picture yet: nothing
  EXPECT_EQ(Pixel(character, 2000, 8), kRed);
  manager_->ChangeImage("a02.akb", 0, 4);
  // The expression goes into the pending picture, so it has to come after ChangeImage has made one
  // and before the cross-fade is played. The fade then brings the new picture and the part in
  // together.
  manager_->SetExpression("a01_part.akb", 0);
  EXPECT_EQ(LayerPixel(character->pending->GetLayer(), 2000, 8), kWhite);
  EXPECT_EQ(LayerPixel(character->pending->GetLayer(), 1000, 8), kGreen);
  BeginSteps(character->sprite.get());
  character->sprite->FinishSteps();
  EXPECT_EQ(Pixel(character, 2000, 8), kWhite);
  EXPECT_EQ(Pixel(character, 1000, 8), kGreen);

  CoverScreen(true);
  manager_->SetExpression("a01_part.akb", 0);
  manager_->Settle();
  EXPECT_EQ(character->pending, nullptr) << "settled";
  manager_->SetPart("a01_part.akb", 0);
  EXPECT_EQ(Pixel(character, 2047, 15), kWhite);
  CoverScreen(false);
}

TEST_F(StandCharTest, PositionsWithoutACharacterOrOutsideTheStageChangeNothing) {
  // The 0 in the list stands for 9, so the positions tried are 9, 4 and 0xFFFFFFFF, which is -1
  // read as unsigned. None lies within 0 to 3, and Show adds no character.
  for (uint32_t position : {0u, 4u, 0xFFFFFFFFu}) manager_->Show("a01.akb", position == 0 ? 9 : position, 100, 4, 255);
  EXPECT_TRUE(manager_->GetCharacters().empty());
  ShowNow("a01.akb", 0);
  // Position 1 is on the stage but empty, while 4 and -1 lie outside it; all three must be treated
  // alike. The character at 0 is there to show that a wrong position does not touch another one.
  for (int32_t position : {1, 4, -1}) {
    SCOPED_TRACE(position);
    messages_.clear();
    manager_->ChangeImage("a02.akb", static_cast<uint32_t>(position), 4);
    manager_->SetPart("a01_part.akb", position);
    manager_->SetExpression("a01_part.akb", static_cast<uint32_t>(position));
    // The three picture calls each report the position once. The list is compared before the
    // movement calls below are made.
    EXPECT_EQ(messages_, (std::vector<std::string>{kWrongPosition, kWrongPosition, kWrongPosition}));
    manager_->Hide(position, 4);
    manager_->Hop(position, 0, 10);
    manager_->MoveBy(position, 1, 1);
    manager_->SetPriority(position, 3);
    manager_->MoveTo(position, 0, 4);
    manager_->Swing(position, 1, 1, 4);
    manager_->Replace("b01.akb", position, 4);
    EXPECT_EQ(manager_->GetSprite(static_cast<uint32_t>(position)), nullptr);
  }
  manager_->MoveTo(0, 4, 4);
  manager_->MoveTo(0, -1, 4);
  CStandChar* character = manager_->FindCharacter(0);
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(character->sprite->GetStepCount(), 0) << "no stage position to move to";
  EXPECT_EQ(manager_->GetCharacters().size(), 1u);
}

TEST_F(StandCharTest, AMissingPictureIsAScriptErrorNamingIt) {
  manager_->Show("a99.akb", 0, 100, 4, 255);
  EXPECT_TRUE(manager_->GetCharacters().empty());
  // This has to stop the test when it fails, because front() on an empty list is undefined.
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_.front().find("a99.akb"), std::string::npos) << messages_.front();
}

}  // namespace
}  // namespace stand_char_test
