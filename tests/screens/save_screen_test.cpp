#include "screens/system/save_screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/save_file_names.h"
#include "game/game_command_fixture.h"
#include "graphics/sprite_layer.h"
#include "save/save_directory.h"
#include "save/save_slots.h"
#include "save/save_thumbnail.h"
#include "screens/register_screens.h"
#include "screens/system/document_slots.h"
#include "support/noted_states.h"

namespace {

class SaveScreenCommands : public GameCommandTest {
 protected:
  void SetUp() override {
    GameCommandTest::SetUp();
    RegisterSystemScreens(MakeScreenContext);
    CScriptFlags& flags = document_->GetFlags();
    flags.byteFlags.resize(1100);
    flags.raw.resize(6000);
    flags.values.resize(80);
    flags.name = "start.mes";
    GetGameParts()->CreateParts();
    messages_.clear();
  }
};

TEST_F(SaveScreenCommands, TheAutoSaveCommandSavesSlot110WithTheCapturedScreenAndTheScreenWithoutItsSheetSaysSo) {
  ILayer* capture = document_->GetCaptureLayer();
  ASSERT_NE(capture, nullptr);
  Command(14);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(MakeFlagFileName(0), &bytes), WholeFileRead::kRead);
  CScriptFlags system;
  ASSERT_TRUE(system.Deserialize(bytes));
  EXPECT_TRUE(CSaveDirectory(system.raw).Get(110).used);
  EXPECT_EQ(system.values[53].integer, 1);
  EXPECT_EQ(system.values[56].integer, 0);  // an auto save is not what continue loads
  // The thumbnail is the capture layer the command filled, shrunk.
  std::vector<uint8_t> expected = ThumbnailOfLayer(capture);
  for (size_t alpha = 3; alpha < expected.size(); alpha += 4) expected[alpha] = 255;
  std::vector<uint8_t> thumbnail;
  ASSERT_TRUE(ReadSlotThumbnail(110, &thumbnail));
  EXPECT_EQ(thumbnail, expected);

  // Continue finds no save of its own yet: slot 0 holds nothing, which is told, and nothing changes.
  ISaveScreen* screen = GetGameParts()->GetSaveScreen();
  ASSERT_NE(screen, nullptr);
  screen->Continue();
  EXPECT_EQ(messages_.size(), 1u);
  messages_.clear();
  // The quick save through the screen object, then the quick load throws the restart.
  screen->QuickSave(1);
  EXPECT_TRUE(messages_.empty());
  document_->GetFlags().name = "elsewhere.mes";
  EXPECT_THROW(screen->QuickLoad(), tagDOCUMENT_CODE);
  EXPECT_EQ(document_->GetFlags().name, "start.mes");

  // The game has no pictures for the screen: it names the first missing one and leaves the menu.
  EXPECT_EQ(screen->DoModal().integer, -1);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("system_base.akb"), std::string::npos) << messages_[0];
}

TEST_F(SaveScreenCommands, AnAutoSaveLoadedBackLeavesTheNextAutoSaveFreeToRun) {
  const auto used = [](uint32_t slot) {
    std::vector<uint8_t> bytes;
    CScriptFlags system;
    return ReadWholeFile(MakeFlagFileName(0), &bytes) == WholeFileRead::kRead && system.Deserialize(bytes) &&
           CSaveDirectory(system.raw).Get(slot).used;
  };
  Command(14);
  ASSERT_TRUE(used(110));
  // The guard the command set while it saved is not part of the game saved.
  const std::unique_ptr<CSaveSlots> slots = MakeDocumentSaveSlots(document_.get(), &UserSettings());
  ASSERT_NE(slots, nullptr);
  EXPECT_THROW(slots->LoadSlot(110), tagDOCUMENT_CODE);
  EXPECT_EQ(document_->GetFlags().values[54].integer, 0);
  // So the loaded game's next auto save runs: the first moves on to slot 111.
  NotedStates noted;
  Command(14);
  EXPECT_TRUE(used(111));
  EXPECT_EQ(noted.Details("auto-save-skipped"), std::vector<std::string>{});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

// A load the player asks for leaves the game a scene skip ran in, and the skip ends with it; a
// load that does not happen leaves the skip running.
TEST_F(SaveScreenCommands, ALoadThatHappensEndsASceneSkip) {
  ISaveScreen* screen = GetGameParts()->GetSaveScreen();
  ASSERT_NE(screen, nullptr);
  UserSettings().SetSceneSkip(true);
  screen->QuickLoad();  // no quick save yet: told, and nothing is loaded
  EXPECT_TRUE(UserSettings().IsSceneSkip());
  screen->QuickSave(1);
  EXPECT_THROW(screen->QuickLoad(), tagDOCUMENT_CODE);
  EXPECT_FALSE(UserSettings().IsSceneSkip()) << "the quick load";
  // The load screen's slots.
  UserSettings().SetSceneSkip(true);
  CDocumentSaveSlots slots;
  slots.SetContextMaker(MakeScreenContext);
  EXPECT_THROW(slots.LoadSlot(100), tagDOCUMENT_CODE);
  EXPECT_FALSE(UserSettings().IsSceneSkip()) << "a slot of the load screen";
  UserSettings().SetSceneSkip(false);
}

}  // namespace
