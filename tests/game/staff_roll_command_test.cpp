// The staff-roll command: it takes the kind, runs the roll the screens registered (also while the
// scene is skipped: the game ends with it) and leaves the roll's result for the script.
#include <memory>
#include <string>
#include <vector>

#include "frame/settings.h"
#include "frame/user_config.h"
#include "game/game_command_fixture.h"

namespace {

constexpr int32_t kBelow = 99;  // a value the script left under the command's argument

struct RollLog {
  std::vector<std::string> calls;
};

class RecordingRoll : public IStaffRoll {
 public:
  RecordingRoll(RollLog* log, int32_t result) : log_(log), result_(result) {}
  int32_t CreateParts(int32_t kind) override {
    log_->calls.push_back("create " + std::to_string(kind));
    return 1;
  }
  CScriptValue DoModal() override {
    log_->calls.push_back("run");
    return CScriptValue(result_);
  }

 private:
  RollLog* log_;
  int32_t result_;
};

TEST_F(GameCommandTest, StaffRollRunsTheRegisteredRollWithItsKindAndLeavesItsResult) {
  struct Case {
    int32_t kind;
    bool skipping;
    int32_t result;
  };
  const Case cases[] = {{0, false, 0}, {1, false, 1}, {0, true, 0}, {1, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + (c.skipping ? " skipping" : ""));
    RollLog log;
    RegisterScreen<ScreenId::kStaffRoll>(
        [&log, result = c.result] { return std::make_unique<RecordingRoll>(&log, result); });
    SetConfigInt("/Config/SceneSkip", c.skipping ? 1 : 0);
    document_->GetScriptEngine().Push(CScriptValue(kBelow));
    Command(ToInt(GameCommand::kStaffRoll), {Int(c.kind)});
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, c.result}));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"create " + std::to_string(c.kind), "run"}));
    EXPECT_TRUE(messages_.empty());
    document_->GetScriptEngine().Pop();
    document_->GetScriptEngine().Pop();
  }
}

TEST_F(GameCommandTest, AStaffRollThatCannotBeMadeLeavesMinusOne) {
  RegisterScreen<ScreenId::kStaffRoll>([] { return std::unique_ptr<IStaffRoll>(); });
  document_->GetScriptEngine().Push(CScriptValue(kBelow));
  Command(ToInt(GameCommand::kStaffRoll), {Int(0)});
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, -1}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

}  // namespace
