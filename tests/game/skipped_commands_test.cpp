// Every game command a script can name, run while scenes are skipped: it takes exactly the
// arguments the catalog gives it, and gives exactly the one result the catalog names, so that a
// skipped scene leaves the script's stack as a played one does (a script that stores a result
// after a skipped command would otherwise pop what lies under it, or nothing).
#include <sstream>
#include <string>
#include <vector>

#include "script/library_catalog.h"
#include "stage_command_fixture.h"

namespace {

// How many values a catalog entry's parameter list names.
size_t CountParameters(const char* parameters) {
  std::istringstream words(parameters);
  size_t count = 0;
  for (std::string word; words >> word;) ++count;
  return count;
}

class SkippedCommandTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    StartStage({});
    MakeGameParts();
    document_->GetFlags().values.resize(60);  // the auto save's guard (value 54) has its place
  }
};

TEST_F(SkippedCommandTest, EachCommandTakesItsArgumentsAndGivesItsResult) {
  // A value that reads as an integer and as a name alike, for every parameter.
  CScriptValue argument(0);
  argument.text = "skipped.bin";
  size_t run = 0;
  for (const CatalogFunction& function : CatalogFunctions()) {
    if (function.library != LibraryId::kGame) continue;
    // Command 1003 hands its sub and arguments to the message window's fade sprite, a library
    // object of its own that takes them alike whether or not scenes are skipped.
    if (function.number == ToInt(GameCommand::kMessageFadeSprite)) continue;
    // The skip's end at an unread message restarts the script from the temporary save: the stack
    // it leaves is the restored game's, not this one's.
    if (function.number == ToInt(GameCommand::kMessageWindowFace) &&
        function.sub == ToInt(MessageWindowFaceCommand::kEndSceneSkip)) {
      continue;
    }
    SCOPED_TRACE(function.name);
    ResetStack();
    std::vector<CScriptValue> popped;
    if (function.sub >= 0) popped.push_back(CScriptValue(function.sub));
    popped.insert(popped.end(), CountParameters(function.parameters), argument);
    Run(function.number, popped, true);
    const std::vector<int32_t> stack = Stack();
    ASSERT_FALSE(stack.empty()) << "the script's own value was taken";
    EXPECT_EQ(stack.front(), kBelow) << "the script's own value was taken";
    EXPECT_EQ(stack.size(), function.result ? 2u : 1u)
        << "its result: " << (function.result ? function.result : "none") << "; the values over the script's own: "
        << stack.size() - 1;
    ++run;
  }
  EXPECT_GT(run, 100u) << "the catalog's game commands were not all run";
}

}  // namespace
