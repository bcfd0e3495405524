// Command 13 hands each sub-command's arguments, popped in its own order, to the game parts'
// standing characters; while scenes are skipped it takes the same arguments and makes the same
// calls, the characters told that scenes are skipped for the call's length.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/user_config.h"
#include "game/stand_char_fixture.h"

namespace stand_char_test {
namespace {

constexpr int32_t kBelow = 99;  // a value the script left under the command's arguments

// The manager as the command library sees it, noting each call instead of acting.
class JournalCharacters : public CStandCharManager {
 public:
  JournalCharacters(const ScreenContext& context, std::vector<std::string>* journal)
      : CStandCharManager(context), journal_(journal) {}
  void Show(const std::string& picture, uint32_t position, uint32_t scale, int32_t frames, int32_t alpha) override {
    Log("show " + picture + Args({int32_t(position), int32_t(scale), frames, alpha}));
  }
  void ChangeImage(const std::string& picture, uint32_t position, int32_t frames) override {
    Log("change " + picture + Args({int32_t(position), frames}));
  }
  void SetExpression(const std::string& picture, uint32_t position) override {
    Log("expression " + picture + Args({int32_t(position)}));
  }
  void ClearAll() override { Log("clear all"); }
  void Hide(int32_t position, int32_t frames) override { Log("hide" + Args({position, frames})); }
  void HideAll(int32_t frames) override { Log("hide all" + Args({frames})); }
  void SetPart(const std::string& picture, int32_t position) override { Log("part " + picture + Args({position})); }
  void Hop(int32_t position, int32_t horizontal, int32_t amplitude) override {
    Log("hop" + Args({position, horizontal, amplitude}));
  }
  void MoveBy(int32_t position, int32_t dx, int32_t dy) override { Log("move by" + Args({position, dx, dy})); }
  void SetPriority(int32_t position, int32_t priority) override { Log("priority" + Args({position, priority})); }
  void MoveTo(int32_t position, int32_t newPosition, int32_t frames) override {
    Log("move to" + Args({position, newPosition, frames}));
  }
  void Swing(int32_t position, int32_t a, int32_t b, int32_t frames) override {
    Log("swing" + Args({position, a, b, frames}));
  }
  void Replace(const std::string& picture, int32_t position, int32_t frames) override {
    Log("replace " + picture + Args({position, frames}));
  }

 private:
  static std::string Args(const std::vector<int32_t>& values) {
    std::string text;
    for (int32_t value : values) text += " " + std::to_string(value);
    return text;
  }
  void Log(const std::string& entry) { journal_->push_back(entry + (IsSkipping() ? " (skipping)" : "")); }
  std::vector<std::string>* journal_;
};

struct CommandCase {
  std::vector<CScriptValue> popped;  // in the order the command pops them, the sub first
  std::vector<int32_t> after;        // the stack left when not skipping
  std::string call;                  // "" for none
};

TEST_F(StandCharTest, EachSubCommandTakesItsArgumentsInItsOrderAndCallsAlsoWhileSkipping) {
  std::vector<std::string> journal;
  GamePartMakers makers;
  makers.standingCharacters = [&journal]() -> std::unique_ptr<IStandingCharacters> {
    return std::make_unique<JournalCharacters>(MakeScreenContext(), &journal);
  };
  SetGamePartMakers(makers);
  GetGameParts()->CreateParts();

  const CommandCase cases[] = {
      {{Int(0), Int(2), Text("a01.akb"), Int(80), Int(12)}, {kBelow}, "show a01.akb 2 80 12 255"},
      {{Int(1), Text("a02.akb"), Int(3), Int(6)}, {kBelow}, "change a02.akb 3 6"},
      {{Int(2)}, {kBelow}, "clear all"},
      {{Int(3), Int(1), Int(8)}, {kBelow}, "hide 1 8"},
      {{Int(4), Int(8)}, {kBelow}, "hide all 8"},
      {{Int(5), Int(0), Text("p.akb")}, {kBelow}, "part p.akb 0"},
      {{Int(6), Text("p.akb"), Int(1)}, {kBelow}, "expression p.akb 1"},
      {{Int(7), Int(0), Int(1), Int(10)}, {kBelow}, "hop 0 1 10"},
      {{Int(8), Int(2), Int(5), Int(-5)}, {kBelow}, "move by 2 5 -5"},
      {{Int(9), Int(3), Int(12)}, {kBelow}, "priority 3 12"},
      {{Int(10), Int(0), Int(2), Int(8)}, {kBelow}, "move to 0 2 8"},
      {{Int(11), Int(1), Int(3), Int(4), Int(6)}, {kBelow}, "swing 1 3 4 6"},
      {{Int(12), Int(1), Text("b01.akb"), Int(120), Int(6), Int(128)}, {kBelow}, "show b01.akb 1 120 6 128"},
      {{Int(13), Text("b01.akb"), Int(2), Int(8)}, {kBelow}, "replace b01.akb 2 8"},
      // No such sub-command: nothing more is taken.
      {{Int(14), Int(7)}, {kBelow, 7}, ""},
      {{Int(-1), Int(7)}, {kBelow, 7}, ""},
  };
  for (bool skipping : {false, true}) {
    SetConfigInt("/Config/SceneSkip", skipping ? 1 : 0);
    for (const CommandCase& c : cases) {
      SCOPED_TRACE("sub " + std::to_string(c.popped.front().integer) + (skipping ? " skipping" : ""));
      journal.clear();
      messages_.clear();
      document_->GetScriptEngine().Push(CScriptValue(kBelow));
      Command(13, c.popped);
      EXPECT_EQ(Stack(), c.after);
      const std::vector<std::string> expected =
          c.call.empty() ? std::vector<std::string>{}
                         : std::vector<std::string>{c.call + (skipping ? " (skipping)" : "")};
      EXPECT_EQ(journal, expected);
      EXPECT_FALSE(dynamic_cast<CStandCharManager&>(*GetGameParts()->GetStandingCharacters()).IsSkipping())
          << "still told so after the call";
      EXPECT_TRUE(messages_.empty()) << messages_.front();
      while (!document_->GetScriptEngine().GetStack().empty()) document_->GetScriptEngine().Pop();
    }
  }
}

// The largest and the most negative numbers a script holds, where a scale or an offset is asked
// for, are refused with a script error before anything is computed from them: nothing is shown,
// and the character already on the stage stays where it stood, at its scale.
TEST_F(StandCharTest, NumbersOutsideTheStageAreRefusedAndMoveNoCharacter) {
  GamePartMakers makers;
  AddStandingCharacterParts(makers, MakeScreenContext);
  SetGamePartMakers(std::move(makers));
  GetGameParts()->CreateParts();
  auto* characters = dynamic_cast<CStandCharManager*>(GetGameParts()->GetStandingCharacters());
  ASSERT_NE(characters, nullptr);
  // The fixture's task thread plays what ClearAll waits for.
  characters->SetTaskList(&tasks_);
  StartTaskThread();
  Command(13, {Int(0), Int(1), Text("b01.akb"), Int(100), Int(4)});
  // Near the edge of the range: one more move of that size leaves it.
  Command(13, {Int(8), Int(1), Int(60000), Int(0)});
  characters->ClearAll();
  ASSERT_NE(characters->FindCharacter(1), nullptr);
  const platform::Point stood = characters->FindCharacter(1)->sprite->GetPosition();
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  const struct {
    const char* what;
    std::vector<CScriptValue> popped;
  } cases[] = {
      {"show at the largest scale", {Int(0), Int(2), Text("a01.akb"), Int(INT32_MAX), Int(12)}},
      {"show at the most negative scale", {Int(0), Int(2), Text("a01.akb"), Int(INT32_MIN), Int(12)}},
      {"show with alpha at the largest scale", {Int(12), Int(3), Text("c01.akb"), Int(INT32_MAX), Int(12), Int(128)}},
      {"show again where it stands, rescaled", {Int(0), Int(1), Text("b01.akb"), Int(INT32_MAX), Int(4)}},
      {"move by the largest", {Int(8), Int(1), Int(INT32_MAX), Int(0)}},
      {"move by the most negative", {Int(8), Int(1), Int(0), Int(INT32_MIN)}},
      {"move past the edge", {Int(8), Int(1), Int(60000), Int(0)}},
      {"swing by the extremes", {Int(11), Int(1), Int(INT32_MAX), Int(INT32_MIN), Int(4)}},
      {"hop by the most negative", {Int(7), Int(1), Int(0), Int(INT32_MIN)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    Command(13, c.popped);
    characters->ClearAll();
    EXPECT_EQ(messages_.size(), 1u) << "not told as a script error";
    EXPECT_EQ(characters->GetCharacters().size(), 1u) << "a character was shown";
    CStandChar* shown = characters->FindCharacter(1);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->sprite->GetPosition().x, stood.x);
    EXPECT_EQ(shown->sprite->GetPosition().y, stood.y);
    EXPECT_EQ(shown->sprite->GetScale().x, 1.0f);
    EXPECT_EQ(shown->name, "b01.akb");
  }
}

TEST_F(StandCharTest, TheGamePartsMakeTheCharactersTheCommandShows) {
  GamePartMakers makers;
  AddStandingCharacterParts(makers, MakeScreenContext);
  SetGamePartMakers(std::move(makers));
  GetGameParts()->CreateParts();
  auto* characters = dynamic_cast<CStandCharManager*>(GetGameParts()->GetStandingCharacters());
  ASSERT_NE(characters, nullptr);
  Command(13, {Int(0), Int(1), Text("b01.akb"), Int(100), Int(4)});
  CStandChar* shown = characters->FindCharacter(1);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->sprite->GetPriority(), 7u);
  EXPECT_EQ(shown->sprite->GetStepCount(), 1);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  Command(13, {Int(1), Text("a02.akb"), Int(3), Int(4)});
  EXPECT_EQ(messages_, (std::vector<std::string>{"指定の立ちキャラ位置が間違っています。"}));
  EXPECT_TRUE(Stack().empty());
}

}  // namespace
}  // namespace stand_char_test
