// Command 13 while scenes are skipped: the stage ends as the skipped lines would have left it,
// at once, with nothing left to animate. A character the skipped script took off is gone when the
// skip lands on the next scene; one it put on, changed or moved stands as it would.
#include <algorithm>
#include <string>
#include <vector>

#include "frame/user_config.h"
#include "game/stand_char_fixture.h"

namespace stand_char_test {
namespace {

class StandCharSkipTest : public StandCharTest {
 protected:
  void SetUp() override {
    StandCharTest::SetUp();
    GamePartMakers makers;
    AddStandingCharacterParts(makers, MakeScreenContext);
    SetGamePartMakers(std::move(makers));
    GetGameParts()->CreateParts();
    characters_ = dynamic_cast<CStandCharManager*>(GetGameParts()->GetStandingCharacters());
    ASSERT_NE(characters_, nullptr);
  }

  // A played scene's character, its fade-in done.
  CStandChar* Played(const std::string& name, int32_t position) {
    SetConfigInt("/Config/SceneSkip", 0);
    Command(13, {Int(0), Int(position), Text(name), Int(100), Int(4)});
    CStandChar* character = characters_->FindCharacter(position);
    if (character) character->sprite->FinishSteps();
    return character;
  }

  void Skipped(const std::vector<CScriptValue>& popped) {
    SetConfigInt("/Config/SceneSkip", 1);
    Command(13, popped);
  }

  void ExpectNothingToAnimate() {
    for (const auto& character : characters_->GetCharacters()) {
      EXPECT_EQ(character->sprite->GetStepCount(), 0) << character->name << " was left a step";
    }
  }

  CStandCharManager* characters_ = nullptr;
};

struct HideCase {
  std::vector<CScriptValue> popped;  // the sub first
  std::vector<int32_t> gone;         // of the characters at 1 and 2
};

TEST_F(StandCharSkipTest, WhatTheSkippedScriptTakesOffIsGoneAtOnce) {
  const HideCase cases[] = {
      {{Int(3), Int(1), Int(20)}, {1}},                    // hide one
      {{Int(4), Int(20)}, {1, 2}},                         // hide all
      {{Int(13), Text("c01.akb"), Int(1), Int(20)}, {1}},  // replaced: the flash comes and goes
  };
  for (const HideCase& c : cases) {
    SCOPED_TRACE("sub " + std::to_string(c.popped.front().integer));
    Played("a01.akb", 1);
    Played("b01.akb", 2);
    Skipped(c.popped);
    for (int32_t position : {1, 2}) {
      const bool gone = std::find(c.gone.begin(), c.gone.end(), position) != c.gone.end();
      CStandChar* character = characters_->FindCharacter(position);
      ASSERT_NE(character, nullptr);
      EXPECT_EQ(character->sprite->IsVisible(), gone ? 0 : 1) << "position " << position;
    }
    EXPECT_EQ(characters_->GetSpare(), nullptr) << "no flash";
    ExpectNothingToAnimate();
    // The scene's play settles the stage, as a played one does.
    Skipped({Int(2)});
    for (int32_t position : {1, 2}) {
      const bool gone = std::find(c.gone.begin(), c.gone.end(), position) != c.gone.end();
      EXPECT_EQ(characters_->FindCharacter(position) == nullptr, gone) << "position " << position;
    }
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    // The next case's stage starts empty.
    CoverScreen(true);
    characters_->HideAll(1);
    characters_->Settle();
    CoverScreen(false);
  }
}

TEST_F(StandCharSkipTest, WhatTheSkippedScriptPutsOnStandsAtOnceAndHopsAndSwingsLeaveNoTrace) {
  // Put on, and another kind put in a held place: the new stands, the old is gone.
  Played("a01.akb", 0);
  Skipped({Int(0), Int(1), Text("b01.akb"), Int(100), Int(4)});
  Skipped({Int(12), Int(0), Text("c01.akb"), Int(100), Int(4), Int(128)});
  CStandChar* put = characters_->FindCharacter(1);
  CStandChar* other = characters_->FindCharacter(0);
  ASSERT_NE(put, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(put->sprite->IsVisible(), 1);
  EXPECT_EQ(put->sprite->GetAlpha(), 255);
  EXPECT_EQ(put->sprite->GetPosition().x, -784) << "where the fade-in slides it to";
  EXPECT_EQ(other->name, "c01.akb");
  EXPECT_EQ(other->sprite->IsVisible(), 1);
  EXPECT_EQ(other->sprite->GetAlpha(), 128);
  ASSERT_EQ(characters_->GetCharacters().size(), 2u) << "the a01 it took the place of was removed";

  // A new picture of the same kind, larger: drawn and grown at once, an expression over it.
  Skipped({Int(0), Int(1), Text("b01.akb"), Int(120), Int(4)});
  EXPECT_EQ(characters_->FindCharacter(1), put) << "the place is kept";
  EXPECT_FLOAT_EQ(put->sprite->GetScale().x, 1.2f);
  Skipped({Int(1), Text("a02.akb"), Int(1), Int(4)});
  EXPECT_EQ(Pixel(put, 10, 10), kGreen) << "the changed picture";
  Skipped({Int(6), Text("a01_part.akb"), Int(1)});
  EXPECT_EQ(Pixel(put, 2010, 10), kWhite) << "the expression over it";

  // Moved to another place: there at once; a hop and a swing end where they began.
  const platform::Point before = other->sprite->GetPosition();
  Skipped({Int(7), Int(0), Int(0), Int(10)});
  Skipped({Int(11), Int(0), Int(8), Int(4), Int(2)});
  EXPECT_EQ(other->sprite->GetPosition().x, before.x);
  EXPECT_EQ(other->sprite->GetPosition().y, before.y);
  Skipped({Int(10), Int(0), Int(3), Int(4)});
  EXPECT_EQ(characters_->FindCharacter(3), other);
  EXPECT_EQ(other->sprite->GetPosition().x, 16);
  ExpectNothingToAnimate();
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
}  // namespace stand_char_test
