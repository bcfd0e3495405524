// Command 110 runs the title screen the screen registry makes: it pops the menu the title opens
// at and pushes what the title returns; a title that is not there, or whose parts cannot be
// made, gives -1 so that the script finds its result.
#include <memory>
#include <string>
#include <vector>

#include "game/game_command_fixture.h"
#include "script/title_screen.h"

namespace {

constexpr int32_t kBelow = 99;

class FakeTitle : public ITitleScreen {
 public:
  FakeTitle(std::vector<std::string>* journal, int made, int32_t result)
      : journal_(journal), made_(made), result_(result) {}
  int CreateParts() override {
    journal_->push_back("parts");
    return made_;
  }
  CScriptValue Run(int32_t menu) override {
    journal_->push_back("run " + std::to_string(menu));
    return CScriptValue(result_);
  }
  CScriptValue DoModal() override { return Run(0); }

 private:
  std::vector<std::string>* journal_;
  int made_;
  int32_t result_;
};

TEST_F(GameCommandTest, TheTitleCommandRunsTheTitleAtTheMenuAndPushesItsResult) {
  struct Case {
    const char* what;
    bool registered;
    int made;
    int32_t menu;
    std::vector<std::string> journal;
    int32_t pushed;
    bool reports;
  };
  const Case cases[] = {
      {"a new game from the main menu", true, 1, 0, {"parts", "run 0"}, 1, false},
      {"an extras screen from the extras menu", true, 1, 1, {"parts", "run 1"}, 1, false},
      {"parts not made", true, 0, 0, {"parts"}, -1, false},
      {"no title", false, 1, 0, {}, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> journal;
    RegisterScreen<ScreenId::kTitle>(nullptr);
    if (c.registered) {
      RegisterScreen<ScreenId::kTitle>([&journal, &c] { return std::make_unique<FakeTitle>(&journal, c.made, 1); });
    }
    messages_.clear();
    document_->GetScriptEngine().Push(CScriptValue(kBelow));
    Command(110, {Int(c.menu)});
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, c.pushed}));
    if (c.reports) {
      ASSERT_EQ(messages_.size(), 1u);
      EXPECT_NE(messages_[0].find("タイトル画面はまだ用意されていません"), std::string::npos) << messages_[0];
    } else {
      EXPECT_TRUE(messages_.empty()) << messages_.front();
    }
    while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
  }
}

}  // namespace
