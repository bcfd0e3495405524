// Command 12 sets the screen image and its layer entries and composes them, the way a script
// builds a scene (also while skipping, where only the layer reset and the recomposition act);
// command 1007 starts and stops the game parts' expression sequence, and while skipping takes its
// arguments and does nothing.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/akb_writer.h"
#include "frame/user_config.h"
#include "game/game_command_fixture.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/screen_layers.h"
#include "script/cg_table.h"
#include "script/script_flags.h"
#include "support/flat_picture.h"

namespace {

constexpr int32_t kBelow = 99;
constexpr uint32_t kBackground = 0xFF305070;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kUntouched = 0xFF123456;

class ScreenCommandTest : public GameCommandTest {
 protected:
  void SetUp() override {
    GameCommandTest::SetUp();
    document_.reset();
    Start({{"start.mes", "end\n"}},
          {FlatPicture("bg.akb", 1280, 720, kBackground), FlatPicture("red.akb", 100, 100, kRed)});
    for (int32_t number : {CScreenLayers::kScreenLayer, CScreenLayers::kImageLayer, CScreenLayers::kWorkLayer,
                           CScreenLayers::kTransitionLayer}) {
      std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
      ASSERT_TRUE(layer->Create(0, 0, 1280, 720, CSprite::kNoPriority));
      layer->FillRect(0, 0, 1280, 720, kUntouched, 1);
      document_->RegisterSpriteLayer(number, std::move(layer));
    }
    document_->GetScriptEngine().Push(CScriptValue(kBelow));
  }
  uint32_t Pixel(int32_t layer, int32_t x, int32_t y) { return LayerPixel(document_->FindSpriteLayer(layer), x, y); }
  const ScreenLayerState& State() { return GameScreenLayerState(); }
};

}  // namespace

TEST_F(ScreenCommandTest, TheScreenImageAndItsLayersAreSetAndComposedIntoTheTransitionLayer) {
  Command(12, {Int(0), Text("bg.akb")});
  EXPECT_EQ(State().screenImage, "bg.akb");
  EXPECT_EQ(Pixel(CScreenLayers::kImageLayer, 700, 400), kBackground);
  Command(12, {Int(1), Text("red.akb"), Int(0), Int(2)});
  Command(12, {Int(14), Text("red.akb"), Int(1), Int(3), Int(500), Int(300)});
  Command(12, {Int(12), Text("red.akb"), Int(0), Int(-1)});  // no entry: only the registry's
  EXPECT_EQ(State().entries[2].active, 1u);
  EXPECT_EQ(State().entries[3].mode, 1u);
  EXPECT_EQ(State().entries[3].x, 500);
  Command(12, {Int(2)});
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 10, 10), kRed);
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 510, 310), kRed);
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 300, 300), kBackground);
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 10, 10), kUntouched) << "the screen waits for its transition";
  // A new screen image starts with no layer drawn.
  Command(12, {Int(0), Text("bg.akb")});
  for (const ScreenLayerEntry& entry : State().entries) EXPECT_EQ(entry.active, 0u);
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ScreenCommandTest, WhileSkippingTheArgumentsAreTakenAndOnlyTheResetAndTheRecompositionAct) {
  Command(12, {Int(0), Text("bg.akb")});
  Command(12, {Int(1), Text("red.akb"), Int(0), Int(0)});
  SetConfigInt("/Config/SceneSkip", 1);
  Command(12, {Int(0), Text("other.akb")});
  Command(12, {Int(1), Text("red.akb"), Int(0), Int(4)});
  Command(12, {Int(14), Text("red.akb"), Int(0), Int(5), Int(1), Int(2)});
  Command(12, {Int(2)});
  Command(12, {Int(3), Int(8)});
  Command(12, {Int(4), Int(3), Int(8)});
  EXPECT_EQ(State().screenImage, "bg.akb");
  EXPECT_EQ(State().entries[4].active, 0u);
  EXPECT_EQ(State().entries[5].active, 0u);
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 10, 10), kUntouched) << "no recomposition by sub-command 2";
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow}));
  Command(12, {Int(6)});
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 10, 10), kRed) << "sub-command 6 recomposes";
  Command(12, {Int(5)});
  EXPECT_EQ(State().entries[0].active, 0u) << "sub-command 5 resets";
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ScreenCommandTest, SequencesAreStartedAndStoppedOnTheGamePartsPlayer) {
  struct JournalPlayer : IFaceVoice {
    explicit JournalPlayer(std::vector<std::string>* journal) : journal(journal) {}
    void Start(const std::string& name) override { journal->push_back("start " + name); }
    void Stop() override { journal->push_back("stop"); }
    void OnMessageOpen() override {}
    void OnMessageUpdate() override {}
    void Finish() override {}
    std::vector<std::string>* journal;
  };
  std::vector<std::string> journal;
  GamePartMakers makers;
  makers.faceVoice = [&journal] { return std::make_unique<JournalPlayer>(&journal); };
  SetGamePartMakers(makers);
  GetGameParts()->CreateParts();
  Command(1007, {Int(0), Text("scene.seq")});
  Command(1007, {Int(1)});
  Command(1007, {Int(2), Int(7)});  // no sub-command: nothing more is taken
  EXPECT_EQ(journal, (std::vector<std::string>{"start scene.seq", "stop"}));
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, 7}));
  document_->GetScriptEngine().Pop();
  // While skipping the sub-command and its name are taken, and nothing is started or stopped.
  SetConfigInt("/Config/SceneSkip", 1);
  Command(1007, {Int(0), Text("other.seq")});
  Command(1007, {Int(1)});
  EXPECT_EQ(journal.size(), 2u);
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow}));
}

TEST_F(ScreenCommandTest, TheShownPicturesRegisterTheirCGsAlsoWhileSkipping) {
  MakeGameParts();
  CScriptFlags& flags = document_->GetFlags();
  flags.byteFlags.assign(3400, 0);
  // Sub-command 10 names the picture alone and 11 registers it: CG 0, whatever the letter case.
  Command(12, {Int(10), Text("HG010000_00.AKB")});
  Command(12, {Int(11)});
  EXPECT_TRUE(cg_table::IsSeen(flags, 0));
  EXPECT_EQ(flags.byteFlags[cg_table::kGalleryOpenFlag], 1);
  EXPECT_EQ(flags.byteFlags[cg_table::kExtrasOpenFlag], 1);
  // While skipping, the registry still hears of the picture and registers at the recomposition.
  SetConfigInt("/Config/SceneSkip", 1);
  Command(12, {Int(0), Text("hg020600.akb")});
  Command(12, {Int(2)});
  EXPECT_TRUE(cg_table::IsSeen(flags, 225));
  Command(12, {Int(13), Int(260)});
  EXPECT_EQ(flags.byteFlags[3332], 1 << 4);
  Command(12, {Int(13), Int(-1)});  // no CG: nothing marked
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  SetConfigInt("/Config/SceneSkip", 0);
  // A layer that no CG has: the script is told, and the screen still shows what it was given.
  Command(12, {Int(0), Text("bg.akb")});
  Command(12, {Int(10), Text("hg010000_01.akb")});
  Command(12, {Int(1), Text("red.akb"), Int(0), Int(0)});
  Command(12, {Int(2)});
  EXPECT_FALSE(cg_table::IsSeen(flags, 1));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("この組み合わせは登録出来ません"), std::string::npos) << messages_[0];
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 10, 10), kRed) << "the screen recomposed all the same";
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow}));
}
