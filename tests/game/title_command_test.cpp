// Command 110 runs the title screen the screen registry makes: it pops the menu the title opens
// at and pushes what the title returns; a title that cannot be made, or whose parts cannot be
// made, gives -1 so that the script finds its result. The title and the extras end a scene skip.
#include <memory>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/settings.h"
#include "game/game_command_fixture.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/mes_button_parts.h"
#include "script/called_screens.h"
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
    bool screenMade;
    int made;
    int32_t menu;
    std::vector<std::string> journal;
    int32_t pushed;
  };
  const Case cases[] = {
      {"a new game from the main menu", true, 1, 0, {"parts", "run 0"}, 1},
      {"an extras screen from the extras menu", true, 1, 1, {"parts", "run 1"}, 1},
      {"parts not made", true, 0, 0, {"parts"}, -1},
      {"no title made", false, 1, 0, {}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> journal;
    RegisterScreen<ScreenId::kTitle>(
        [&journal, &c] { return c.screenMade ? std::make_unique<FakeTitle>(&journal, c.made, 1) : nullptr; });
    messages_.clear();
    document_->GetScriptEngine().Push(CScriptValue(kBelow));
    Command(110, {Int(c.menu)});
    EXPECT_EQ(journal, c.journal);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, c.pushed}));
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
  }
}

}  // namespace

namespace {

// A screen that notes whether scenes were being skipped when it ran.
class SkipNotingScreen final : public ITitleScreen, public IExtrasScreen {
 public:
  explicit SkipNotingScreen(std::vector<std::string>* journal) : journal_(journal) {}
  int CreateParts() override { return 1; }
  CScriptValue Run(int32_t) override { return DoModal(); }
  CScriptValue DoModal() override {
    journal_->push_back(std::string(UserSettings().IsSceneSkip() ? "skipping" : "not skipping") +
                        (SharedMesButtonParts().Get().skipIndicator ? ", with its indicator" : "") +
                        (GetInput()->GetSkipLatch() != 0 ? ", latch on" : ""));
    return CScriptValue(-1);
  }

 private:
  std::vector<std::string>* journal_;
};

}  // namespace

// A scene skip that reaches the title or the extras (a replayed scene skipped to its end, a story
// skipped to its last scene) ends there: they are drawn and faded as shown, and what the player
// chooses there starts unskipped.
TEST_F(GameCommandTest, TheTitleAndTheExtrasEndASceneSkip) {
  std::vector<std::string> journal;
  RegisterScreen<ScreenId::kTitle>([&journal] { return std::make_unique<SkipNotingScreen>(&journal); });
  RegisterScreen<ScreenId::kSceneReplay>([&journal] { return std::make_unique<SkipNotingScreen>(&journal); });
  for (const int32_t command : {110, 31}) {
    SCOPED_TRACE(command);
    journal.clear();
    UserSettings().SetSceneSkip(true);
    GetInput()->SetSkipLatch(1);
    std::unique_ptr<CSpriteLayer> indicator(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(indicator->Create(0, 0, 16, 16, CSprite::kNoPriority));
    SharedMesButtonParts().Get().skipIndicator = std::move(indicator);
    Command(command, command == 110 ? std::vector<CScriptValue>{Int(0)} : std::vector<CScriptValue>{});
    EXPECT_EQ(journal, std::vector<std::string>{"not skipping"});
    EXPECT_FALSE(UserSettings().IsSceneSkip());
    while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
  }
  // Whatever a failure left is not left to the next test.
  UserSettings().SetSceneSkip(false);
  GetInput()->SetSkipLatch(0);
  SharedMesButtonParts().Get().skipIndicator.reset();
}
