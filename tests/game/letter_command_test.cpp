// Command 35, the letter: what each sub-command takes from the stack and asks of the game parts'
// letter, nothing asked while skipping or without a letter, and the whole way from the script to
// the letter's pixels.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "letter_fixture.h"
#include "script/game_parts.h"
#include "script/library_catalog.h"

namespace {

using namespace letter_test;

// Runs the letter command through a document's script stack and checks two things after each run:
// what the letter was asked, and that the stack is left with the value below the arguments. A
// maker function set before the stage starts decides which letter the command finds: a
// journal-writing fake, no letter, or a real CLetter. The first two tests look at requests and
// stack use alone. The last follows one real letter through open, pieces, hide and clear,
// comparing its layer with a model that is given the same pieces.
constexpr int32_t kLetterCommand = ToInt(GameCommand::kLetter);

// A letter that writes what it is asked into the journal.
class JournalLetter final : public ILetter {
 public:
  JournalLetter(std::vector<std::string>* journal, int32_t created) : journal_(journal), created_(created) {}
  int32_t Create() override {
    journal_->push_back("create");
    return created_;
  }
  void Show() override { journal_->push_back("show"); }
  void Hide() override { journal_->push_back("hide"); }
  void ShowPiece(const LetterPiece& p) override {
    journal_->push_back("piece at " + std::to_string(p.x) + "," + std::to_string(p.y) + " from " +
                        std::to_string(p.sourceX) + "," + std::to_string(p.sourceY) + " size " +
                        std::to_string(p.width) + "x" + std::to_string(p.height) + " ticks " + std::to_string(p.ticks) +
                        " pattern " + std::to_string(p.pattern));
  }
  void Clear() override { journal_->push_back("clear"); }

 private:
  std::vector<std::string>* journal_;
  // Handed back by Create, so a case can pretend the letter was not made: with 0 the open
  // sub-command stops after "create" and "show" is not written.
  int32_t created_;
};

class LetterCommandTest : public LetterTest {
 protected:
  // A new stage whose game parts were made, as the document starts, with the letter given.
  void StartWithLetter(std::function<std::unique_ptr<ILetter>()> letter) {
    // The makers have to be set before the stage starts, because the parts are made from them
    // during that start.
    GamePartMakers makers;
    makers.letter = std::move(letter);
    SetGamePartMakers(std::move(makers));
    StartLetterStage();
  }
  void StartWithJournal(int32_t created) {
    // The fake writes through a pointer to the fixture's journal, which the test can read without
    // reaching the letter itself.
    StartWithLetter([this, created] { return std::make_unique<JournalLetter>(&journal_, created); });
  }

  std::vector<std::string> journal_;
};

std::vector<CScriptValue> PieceArguments() {
  // The leading 1 is the sub-command. The eight values after it all differ, so two swapped fields
  // would change the journal text: x 10, y 20, source 30,40, size 50x60, ticks 70, pattern 80.
  return {Int(1), Int(10), Int(20), Int(30), Int(40), Int(50), Int(60), Int(70), Int(80)};
}

TEST_F(LetterCommandTest, EachSubCommandTakesItsArgumentsAndAsksTheLetterOnlyWhenNotSkipping) {
  struct Case {
    std::string what;
    std::vector<CScriptValue> popped;  // the sub first
    int32_t created;                   // what the letter's Create gives
    std::vector<std::string> asked;    // when not skipping
  };
  const Case cases[] = {
      {"open", {Int(0)}, 1, {"create", "show"}},
      {"open, the letter not made", {Int(0)}, 0, {"create"}},
      {"a piece, in pop order", PieceArguments(), 1, {"piece at 10,20 from 30,40 size 50x60 ticks 70 pattern 80"}},
      {"hide", {Int(2)}, 1, {"hide"}},
      {"clear", {Int(3)}, 1, {"clear"}},
      {"a sub-command the letter does not have", {Int(4)}, 1, {}},
  };
  for (const Case& c : cases) {
    for (bool skipping : {false, true}) {
      SCOPED_TRACE(c.what + (skipping ? ", skipping" : ""));
      StartWithJournal(c.created);
      // Drops anything written during the start, leaving only what this command asks.
      journal_.clear();
      Run(kLetterCommand, c.popped, skipping);
      EXPECT_EQ(journal_, skipping ? std::vector<std::string>{} : c.asked);
      // Holds for skipped and unknown sub-commands too: an argument left behind or one taken too
      // many would upset the commands that follow.
      EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
    }
  }
}

TEST_F(LetterCommandTest, WithoutALetterEachSubCommandOnlyTakesItsArguments) {
  const std::vector<CScriptValue> subs[] = {{Int(0)}, PieceArguments(), {Int(2)}, {Int(3)}};
  for (bool withParts : {true, false}) {
    for (const std::vector<CScriptValue>& popped : subs) {
      SCOPED_TRACE("sub " + std::to_string(popped[0].integer) + (withParts ? "" : ", no game parts"));
      StartWithLetter(nullptr);
      // Comes after the start, which makes the parts. The two passes thus cover parts that hold no
      // letter and no parts at all.
      if (!withParts) DeleteGameParts();
      Run(kLetterCommand, popped, false);
      EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
      EXPECT_TRUE(messages_.empty()) << messages_.front();
    }
  }
}

TEST_F(LetterCommandTest, TheScriptOpensTheLetterShowsItsPiecesHidesItAndClearsIt) {
  StartWithLetter([] { return std::make_unique<CLetter>(MakeScreenContext()); });
  // Taken before the open sub-command, so that the sprite it creates is the one difference.
  const std::vector<CSprite*> before = Listed();
  Run(kLetterCommand, {Int(0)}, false);
  const std::vector<CSprite*> added = Added(before);
  ASSERT_EQ(added.size(), 1u) << "the letter's sprite";
  auto* letter = dynamic_cast<CSpriteLayer*>(added[0]);
  ASSERT_NE(letter, nullptr);
  EXPECT_TRUE(letter->IsVisible());
  // A model without pieces stands for an empty letter, and an empty string means no differences.
  EXPECT_EQ(LetterModel().Differences(letter), "");

  LetterModel model;
  for (const LetterPiece& piece : {Piece(40, 30, 5, 6, 120, 90), Piece(100, 60, 200, 150, 150, 100)}) {
    Run(kLetterCommand,
        {Int(1), Int(piece.x), Int(piece.y), Int(piece.sourceX), Int(piece.sourceY), Int(piece.width),
         Int(piece.height), Int(piece.ticks), Int(piece.pattern)},
        false);
    // The model gets each piece alongside the command, so the comparison after the loop covers
    // both pieces together.
    model.Add(piece);
  }
  EXPECT_EQ(model.Differences(letter), "");
  // While skipping a piece is taken and not shown.
  Run(kLetterCommand, {Int(1), Int(600), Int(400), Int(0), Int(0), Int(50), Int(50), Int(6), Int(kPiecePattern)}, true);
  // The model was not given the skipped piece, so a match shows that the layer did not change.
  EXPECT_EQ(model.Differences(letter), "");

  Run(kLetterCommand, {Int(2)}, false);
  EXPECT_FALSE(letter->IsVisible());
  Run(kLetterCommand, {Int(3)}, false);
  // Clearing also undoes the hide before it: the letter is visible again at full alpha, with its
  // pieces gone.
  EXPECT_TRUE(letter->IsVisible());
  EXPECT_EQ(letter->GetAlpha(), 255);
  EXPECT_EQ(LetterModel().Differences(letter), "");
  // The sprite from the open sub-command is still the only one added, so clearing reuses it.
  EXPECT_EQ(Added(before), std::vector<CSprite*>{letter});
  EXPECT_EQ(app_->tasks.GetCount(), 0u);
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
