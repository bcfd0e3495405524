// Commands 41, 42, 43, 45 and 46 run the investigation screens the registry makes: each pops what its
// screen runs with, and pushes the screen's result; a screen whose parts cannot be made is not
// run and the script finds -1, as it does when the screen itself cannot be made.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/game_command_fixture.h"
#include "script/called_screens.h"

namespace {

constexpr int32_t kBelow = 99;
using Journal = std::vector<std::string>;

struct Fake {
  Journal* journal;
  int32_t made;
  int32_t result;
  // The journal entry is written before the outcome is returned, so a creation that fails with 0
  // still leaves "create" behind, and a missing "run" after it shows the screen was not run.
  int32_t Create(const std::string& what) {
    journal->push_back("create" + what);
    return made;
  }
  CScriptValue Ran(const std::string& what) {
    journal->push_back("run" + what);
    return CScriptValue(result);
  }
};

class FakeActions final : public IActSelect {
 public:
  explicit FakeActions(Fake fake) : fake_(fake) {}
  int32_t Create() override { return fake_.Create(""); }
  CScriptValue Run(int32_t skip) override { return fake_.Ran(" " + std::to_string(skip)); }
  // Passes a fixed 0, so a command that came this way with a skip of 1 would journal "run 0" and
  // fail against the expected "run 1".
  CScriptValue DoModal() override { return Run(0); }

 private:
  Fake fake_;
};

class FakeArea final : public IAreaSelect {
 public:
  explicit FakeArea(Fake fake) : fake_(fake) {}
  int32_t Create() override { return fake_.Create(""); }
  CScriptValue Run(const std::string& map, int32_t number) override {
    return fake_.Ran(" " + map + " " + std::to_string(number));
  }
  CScriptValue DoModal() override { return Run("", 0); }

 private:
  Fake fake_;
};

class FakePaged final : public IExSelect {
 public:
  explicit FakePaged(Fake fake) : fake_(fake) {}
  // Only whether the pointer is null is recorded; the layer is never read. Command 45 is expected
  // to pass null here, as the journal "create without bars" shows.
  int32_t Create(CSpriteLayer* bars) override { return fake_.Create(bars ? " with bars" : " without bars"); }
  CScriptValue DoModal() override { return fake_.Ran(""); }

 private:
  Fake fake_;
};

class FakeRooms final : public IMapSelect {
 public:
  explicit FakeRooms(Fake fake) : fake_(fake) {}
  int32_t Create() override { return fake_.Create(""); }
  CScriptValue Run(int32_t back) override { return fake_.Ran(" " + std::to_string(back)); }
  CScriptValue DoModal() override { return Run(0); }

 private:
  Fake fake_;
};

class FakeEvidence final : public IItemSelect {
 public:
  explicit FakeEvidence(Fake fake) : fake_(fake) {}
  int32_t Create() override { return fake_.Create(""); }
  CScriptValue DoModal() override { return fake_.Ran(""); }

 private:
  Fake fake_;
};

TEST_F(GameCommandTest, TheInvestigationCommandsRunTheirScreensAndPushTheResult) {
  struct Case {
    const char* what;
    int32_t command;
    // The script arguments in the order the screen receives them: "room01.map" and 3 must come out
    // as "run room01.map 3".
    std::vector<CScriptValue> popped;
    int32_t made;
    Journal journal;
    int32_t pushed;
  };
  const Case cases[] = {
      {"the action choice with the skip", 42, {Int(1)}, 1, {"create", "run 1"}, 7},
      {"the action choice not made", 42, {Int(0)}, 0, {"create"}, -1},
      {"the area exploration", 41, {Text("room01.map"), Int(3)}, 1, {"create", "run room01.map 3"}, 7},
      {"the area exploration not made", 41, {Text("room01.map"), Int(3)}, 0, {"create"}, -1},
      {"the paged actions", 45, {}, 1, {"create without bars", "run"}, 7},
      {"the paged actions not made", 45, {}, 0, {"create without bars"}, -1},
      {"the rooms with the back button", 43, {Int(1)}, 1, {"create", "run 1"}, 7},
      {"the rooms not made", 43, {Int(0)}, 0, {"create"}, -1},
      {"the evidence", 46, {}, 1, {"create", "run"}, 7},
      {"the evidence not made", 46, {}, 0, {"create"}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Journal journal;
    // Holds the address of this turn's journal, so the factories that copy it are registered again
    // on every turn and the registry is cleared after the loop.
    const Fake fake{&journal, c.made, 7};
    RegisterScreen<ScreenId::kActSelect>([fake] { return std::make_unique<FakeActions>(fake); });
    RegisterScreen<ScreenId::kAreaSelect>([fake] { return std::make_unique<FakeArea>(fake); });
    RegisterScreen<ScreenId::kExSelect>([fake] { return std::make_unique<FakePaged>(fake); });
    RegisterScreen<ScreenId::kMapSelect>([fake] { return std::make_unique<FakeRooms>(fake); });
    RegisterScreen<ScreenId::kItemSelect>([fake] { return std::make_unique<FakeEvidence>(fake); });
    messages_.clear();
    // A marker under the arguments: popping one too many would take the 99, one too few would
    // leave an argument between it and the result.
    document_->GetScriptEngine().Push(CScriptValue(kBelow));
    Command(c.command, c.popped);
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, c.pushed}));
    // The streamed front() is evaluated only when the check fails, so an empty list is never read.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
  }
  ClearScreenRegistry();
}

TEST_F(GameCommandTest, AnInvestigationScreenThatCannotBeMadeLeavesMinusOne) {
  RegisterScreen<ScreenId::kActSelect>([] { return std::unique_ptr<IActSelect>(); });
  RegisterScreen<ScreenId::kAreaSelect>([] { return std::unique_ptr<IAreaSelect>(); });
  RegisterScreen<ScreenId::kExSelect>([] { return std::unique_ptr<IExSelect>(); });
  RegisterScreen<ScreenId::kMapSelect>([] { return std::unique_ptr<IMapSelect>(); });
  RegisterScreen<ScreenId::kItemSelect>([] { return std::unique_ptr<IItemSelect>(); });
  for (const auto& [command, popped] : std::vector<std::pair<int32_t, std::vector<CScriptValue>>>{
           {42, {Int(0)}}, {41, {Text("m"), Int(0)}}, {45, {}}, {43, {Int(0)}}, {46, {}}}) {
    SCOPED_TRACE(command);
    Command(command, popped);
    // The arguments must be gone here too: command 41 takes "m" and 0 and leaves one value, not
    // three.
    EXPECT_EQ(Stack(), std::vector<int32_t>{-1});
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
  }
}

}  // namespace
