// A number the game command library has no command for takes nothing from the script's stack and
// says nothing, whether or not scenes are skipped.
#include <string>
#include <vector>

#include "frame/user_config.h"
#include "game/game_command_fixture.h"

namespace {

constexpr int32_t kBelow = 99;

TEST_F(GameCommandTest, NumbersThatAreNoCommandTakeNothing) {
  for (const bool skipping : {false, true}) {
    SetConfigInt("/Config/SceneSkip", skipping ? 1 : 0);
    for (const int32_t number : {5, 34, 959, 1004, 1008}) {
      SCOPED_TRACE("command " + std::to_string(number) + (skipping ? " skipping" : ""));
      messages_.clear();
      document_->GetScriptEngine().Push(CScriptValue(kBelow));
      Command(number, {Int(1)});
      EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, 1}));
      EXPECT_TRUE(messages_.empty()) << messages_.front();
      while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
    }
  }
}

}  // namespace
