// The commands whose parts are not built yet: each takes what it will take, reports once that it
// is not there (only where it would have acted) and pushes -1 where a result is due; other
// numbers take nothing.
#include <string>
#include <vector>

#include "game/game_command_fixture.h"

namespace {

constexpr int32_t kBelow = 99;  // a value the script left under the command's arguments

struct PendingCase {
  int32_t command;
  std::vector<int32_t> popped;  // what the script pushed, in the order the command pops it
  bool skipping;
  std::vector<int32_t> after;  // the whole stack afterwards
  bool reports;
};

TEST_F(GameCommandTest, PendingCommandsTakeTheirArgumentsAndSaySoWhereTheyWouldAct) {
  const PendingCase cases[] = {
      // 12, the screen picture: the CG registry's own sub-commands act also while skipping.
      {12, {10, 1, 2}, false, {kBelow, 2}, true},
      {12, {13, 1}, true, {kBelow}, true},
      {12, {11, 1}, false, {kBelow, 1}, true},
      {12, {7, 1}, false, {kBelow, 1}, false},
      // 30-33, the extras screens: a result.
      {32, {1}, false, {kBelow, 1, -1}, true},
      {30, {}, true, {kBelow, -1}, true},
      // Numbers that are no command take nothing.
      {1004, {1}, false, {kBelow, 1}, false},
      {1008, {1}, false, {kBelow, 1}, false},
      {959, {1}, true, {kBelow, 1}, false},
      {5, {1}, false, {kBelow, 1}, false},
  };
  for (const PendingCase& c : cases) {
    SCOPED_TRACE("command " + std::to_string(c.command) + (c.skipping ? " skipping" : "") + " first popped " +
                 (c.popped.empty() ? std::string("none") : std::to_string(c.popped[0])));
    SetConfigInt("/Config/SceneSkip", c.skipping ? 1 : 0);
    messages_.clear();
    document_->GetScriptEngine().Push(CScriptValue(kBelow));
    std::vector<CScriptValue> popped;
    for (int32_t value : c.popped) popped.push_back(Int(value));
    Command(c.command, popped);
    EXPECT_EQ(Stack(), c.after);
    if (c.reports) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_NE(messages_[0].find("ゲームコマンド" + std::to_string(c.command) + "はまだ用意されていません"),
                std::string::npos)
          << messages_[0];
    } else {
      EXPECT_TRUE(messages_.empty()) << messages_.front();
    }
    while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
  }
}

}  // namespace
