// Scene skip through a running story: the real document runs a script whose messages wait in the
// game's own message window. Skipping passes the read messages; the first unread one restarts the
// game from the temporary save, at the last save point, with everything the skipped part set.
#include "meswnd/scene_skip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frame/file.h"
#include "frame/input.h"
#include "frame/save_file_names.h"
#include "frame/slot_commit.h"
#include "frame/user_config.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/mes_button_parts.h"
#include "meswnd/mes_button_table.h"
#include "meswnd/mes_wnd.h"
#include "platform/file_system.h"
#include "script/choice_save.h"
#include "script/document.h"
#include "script/game_parts.h"
#include "script/read_buffer.h"
#include "script/save_data.h"
#include "script/screen_registry.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"

namespace {

constexpr uint32_t kInk = 0xFF3366CC;
constexpr uint32_t kRestored = CScriptFlags::kStatusSnapshot;

// Messages 0 and 1 are read, 2 is not; each message has a save point before it, and values 0-2
// count how often each passage ran, value 3 that the story went on after message 2. Byte flag 3
// is the story's, 1050 a shared one. A game restarted from a save goes to its restore point.
std::string Story() {
  std::string story =
      ".restore 0 first\n.restore 1 second\n.restore 2 third\n"
      "ldsys 55\nband 0x1000\njz fresh\ncall 27 10\nend\n"
      "fresh:\n";
  story += LibraryCall(14, 0, {"1100", "0", "0", "4"});
  story += LibraryCall(24, 0, {"64"}) + LibraryCall(24, 4, {"0"}) + LibraryCall(24, 4, {"1"});
  story += "stb 7 3\nstb 9 1050\n";
  story += LibraryCall(14, 2, {"0"});  // flag file 0, for the shared flags
  story += "choicepoint 0\n";
  const char* passages[] = {"first", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(i);
    story += "savepoint " + n + "\n" + passages[i] + ":\nldval " + n + "\nadd 1\nstval " + n + "\n";
    story += LibraryCall(2, 3, {n, "0"});
  }
  return story + "ldval 3\nadd 1\nstval 3\nend\n";
}

class SceneSkipTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    RegisterMessageWindowScreens(MakeScreenContext);
    MesButtonParts& parts = SharedMesButtonParts().Get();
    parts.readSkipFlag = 0;
    parts.messageId = -1;
    dataMembers_ = {{"mes_o.area", MakeAreaFile({{mes_button::kWindowBody, 0, 0, 1280, 220}})},
                    {"mes_c.area", MakeAreaFile({{mes_button::kWindowBody, 0, 0, 1280, 220}})}};
  }
  void TearDown() override {
    platform::SetFileErrorSource(nullptr);
    DeleteGameParts();
    ClearScreenRegistry();
    ScreenFixture::TearDown();
  }

  // The story started with scene skip on, the scene layer drawn, and played to its end.
  CTalvirDoc& Play() {
    CTalvirDoc& document =
        Start({{"start.mes", Story()}}, {{"message_p.akb", MakeRegionSheet(mes_button::ButtonCuts(), 4, 1449, 720)}});
    std::unique_ptr<CSpriteLayer> scene(CreateSpriteLayer(0));
    EXPECT_EQ(scene->Create(0, 0, 1280, 720, CSprite::kNoPriority), 1);
    scene->FillRect(0, 0, 1280, 720, kInk, 1);
    document.RegisterSpriteLayer(0, std::move(scene));
    SetConfigInt("/Config/SceneSkip", 1);
    GetInput()->SetSkipLatch(1);
    Script(std::vector<InputFrame>(40, InputFrame::At({100, 50})));
    RunToEnd();
    return document;
  }

  std::vector<int32_t> Values(const CScriptFlags& flags) {
    std::vector<int32_t> values;
    for (const CScriptValue& value : flags.values) values.push_back(value.integer);
    return values;
  }

  bool MessageNames(const char* file) const {
    for (const std::string& message : messages_) {
      if (message.find(file) != std::string::npos) return true;
    }
    return false;
  }
};

TEST_F(SceneSkipTest, AnUnreadMessageRestartsTheGameFromTheTemporarySave) {
  CTalvirDoc& document = Play();
  const CScriptFlags& flags = document.GetFlags();
  // The skipped passages ran once; the one of the unread message again after the restart, from
  // its save point, and the story went on from there.
  EXPECT_EQ(Values(flags), (std::vector<int32_t>{1, 1, 2, 1}));
  EXPECT_EQ(flags.byteFlags.at(3), 7);
  EXPECT_EQ(flags.byteFlags.at(1050), 9);
  EXPECT_TRUE(flags.TestStatus(kRestored));
  EXPECT_TRUE(document.GetScriptEngine().GetReadBuffer()->Test(2)) << "read in the restarted game";
  EXPECT_EQ(GetConfigInt("/Config/SceneSkip", 1), 0);
  EXPECT_EQ(GetInput()->GetSkipLatch(), 0u);
  EXPECT_EQ(SharedMesButtonParts().Get().skipIndicator, nullptr);
  EXPECT_EQ(LayerPixel(document.FindSpriteLayer(0), 640, 360), 0u) << "the scene was blanked";
  EXPECT_TRUE(document.GetEffectSprite()->IsVisible()) << "and covered";
  EXPECT_TRUE(messages_.empty()) << messages_.front();

  // The slot is one save that any load reads: its files belong together and hold the state at
  // the unread message.
  EXPECT_EQ(CheckSlotFiles(scene_skip::kRestartSlot).check, SlotCheck::kTogether);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadWholeFile(MakeFlagFileName(scene_skip::kRestartSlot), &bytes), WholeFileRead::kRead);
  CScriptFlags saved;
  ASSERT_TRUE(saved.Deserialize(bytes));
  EXPECT_EQ(saved.name, "start.mes");
  EXPECT_EQ(Values(saved), (std::vector<int32_t>{1, 1, 1, 0}));
  EXPECT_TRUE(saved.TestStatus(kRestored));
  CSaveData saveData;
  ASSERT_TRUE(saveData.LoadFile(MakeSaveDataFileName(scene_skip::kRestartSlot)));
  const SaveDataRecord* stack = saveData.Find(CSaveData::kScriptStackGroup, 0);
  ASSERT_NE(stack, nullptr);
  ASSERT_EQ(stack->values.size(), 3u);
  EXPECT_EQ(stack->values[0].text, "start.mes");
  EXPECT_EQ(stack->values[1].integer, 2) << "the restore point of the last save point";
  EXPECT_EQ(stack->values[2].integer, 1);
  CChoiceSave choices;
  ASSERT_EQ(choices.LoadFile(MakeSelectionFileName(scene_skip::kRestartSlot)), CChoiceSave::LoadResult::kLoaded);
  EXPECT_EQ(choices.GetCount(), 1u);
  // The shared flags went into flag file 0 on the way.
  ASSERT_EQ(ReadWholeFile(MakeFlagFileName(0), &bytes), WholeFileRead::kRead);
  CScriptFlags shared;
  ASSERT_TRUE(shared.Deserialize(bytes));
  EXPECT_EQ(shared.byteFlags.at(1050), 9);
}

TEST_F(SceneSkipTest, ASlotThatCannotBeWrittenOrReadBackStopsSkippingWhereTheGameIs) {
  const struct {
    platform::FileOp op;
    const char* file;
  } cases[] = {{platform::FileOp::OpenWrite, "FLAG121"}, {platform::FileOp::OpenRead, "SaveData121"}};
  for (const auto& c : cases) {
    const std::string file = c.file;
    platform::SetFileErrorSource([c, file](platform::FileOp op, const std::string& path) -> uint32_t {
      return op == c.op && path.find(file) != std::string::npos ? platform::kErrorAccessDenied : 0u;
    });
    CTalvirDoc& document = Play();
    platform::SetFileErrorSource(nullptr);
    const CScriptFlags& flags = document.GetFlags();
    EXPECT_EQ(Values(flags), (std::vector<int32_t>{1, 1, 1, 1})) << file << ": no restart, the story went on";
    EXPECT_FALSE(flags.TestStatus(kRestored)) << file;
    EXPECT_TRUE(MessageNames(c.file)) << file;
    EXPECT_FALSE(document.GetScriptEngine().GetReadBuffer()->Test(2)) << file << ": stopped skipping, not read";
    EXPECT_EQ(GetConfigInt("/Config/SceneSkip", 1), 0) << file;
    EXPECT_EQ(GetInput()->GetSkipLatch(), 0u) << file;
    EXPECT_EQ(LayerPixel(document.FindSpriteLayer(0), 640, 360), kInk) << file << ": the scene stays";
    EXPECT_FALSE(document.GetEffectSprite()->IsVisible()) << file;
    EXPECT_EQ(document.GetSavePointData().Find(CSaveData::kScriptStackGroup, 0), nullptr) << file;
    DeleteGameParts();
  }
}

}  // namespace
