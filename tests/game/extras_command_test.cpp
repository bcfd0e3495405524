// Commands 30-33 run the extras screens in turn as they hand over to one another and push what the
// last one ended with; each opens over its background, and a screen that cannot be made ends the
// command.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/user_config.h"
#include "game/game_command_fixture.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "script/extras_mode.h"
#include "support/flat_picture.h"
#include "support/screen_fakes.h"
#include "ui/screen_context.h"

namespace {

// Runs the extras command over scripted screens and checks the script stack, the journal and the
// messages told. The fixture's results_ is one queue shared by the screens it registers, so a test
// lists results in running order: with {0x102, 5} the gallery ends with 0x102, which leads to the
// music room, whose 5 is pushed. Sounds go to the same journal_ as the screens' own lines, so
// their order shows too. The 99 is pushed before a command to show that it stays untouched below
// the result.
constexpr int32_t kBelow = 99;
constexpr uint32_t kGalleryBackground = 0xFF203040;
constexpr uint32_t kMusicBackground = 0xFF405060;
constexpr uint32_t kReplayBackground = 0xFF506070;
constexpr uint32_t kViewerBackground = 0xFF607080;

// An extras screen that notes its run, the running section and the background shown, and ends
// with the next of its results.
class ScriptedExtras final : public IExtrasScreen {
 public:
  ScriptedExtras(std::string name, std::vector<std::string>* journal, std::vector<int32_t>* results, bool makes)
      : name_(std::move(name)), journal_(journal), results_(results), makes_(makes) {}
  // A 0 stands for a screen that cannot be made; DoModal is then not expected to run, so no result
  // is queued for it.
  int CreateParts() override { return makes_ ? 1 : 0; }
  CScriptValue DoModal() override {
    CSpriteLayer* shown = GetTalvirDoc()->FindSpriteLayer(0);
    CSpriteLayer* copy = GetTalvirDoc()->FindSpriteLayer(1);
    // The first number tells whether layers 0 and 1 agree at (600, 300), the second is the colour
    // without its alpha: over 0xFF203040 the gallery notes "gallery mode 0 background 1 2109504".
    journal_->push_back(name_ + " mode " + std::to_string(extras_mode::Current()) + " background " +
                        std::to_string(LayerPixel(shown, 600, 300) == LayerPixel(copy, 600, 300)) + " " +
                        std::to_string(LayerPixel(shown, 600, 300) & 0xFFFFFF));
    // The shared queue must not be empty here, so a test queues one result for each screen that
    // runs.
    const int32_t result = results_->front();
    results_->erase(results_->begin());
    return CScriptValue(result);
  }

 private:
  std::string name_;
  std::vector<std::string>* journal_;
  std::vector<int32_t>* results_;
  bool makes_;
};

class ExtrasCommandTest : public GameCommandTest {
 protected:
  void SetUp() override {
    GameCommandTest::SetUp();
    // Whatever document the base set-up left is dropped first, because these tests need one whose
    // files include the four backgrounds.
    document_.reset();
    Start({{"start.mes", "end\n"}}, {FlatPicture("cgmode_bg.akb", 1280, 720, kGalleryBackground),
                                     FlatPicture("music_bg.akb", 1280, 720, kMusicBackground),
                                     FlatPicture("scenemode_bg.akb", 1280, 720, kReplayBackground),
                                     FlatPicture("bg004.akb", 1280, 720, kViewerBackground)});
    for (int32_t number : {0, 1, 2}) {
      std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
      ASSERT_TRUE(layer->Create(0, 0, 1280, 720, CSprite::kNoPriority));
      document_->RegisterSpriteLayer(number, std::move(layer));
    }
    SetScreenSound(&sound_);
    extras_mode::SetCurrent(extras_mode::kNoMode);
  }
  void TearDown() override {
    // The sound pointer is set outside the fixture while sound_ dies with it, so the pointer is
    // taken back first.
    SetScreenSound(nullptr);
    extras_mode::SetCurrent(extras_mode::kNoMode);
    GameCommandTest::TearDown();
  }
  void Register(ScreenId id, const std::string& name, bool makes = true) {
    // The maker copies name and makes but reaches the journal and the results through this, so it
    // may run only while the fixture lives.
    RegisterScreenMaker(id, [this, name, makes]() -> std::unique_ptr<IScreen> {
      return std::make_unique<ScriptedExtras>(name, &journal_, &results_, makes);
    });
  }

  std::vector<std::string> journal_;
  std::vector<int32_t> results_;
  screen_fakes::JournalSound sound_{&journal_};
};

}  // namespace

TEST_F(ExtrasCommandTest, ScreensHandOverUntilOneEndsAndItsResultIsPushed) {
  Register(ScreenId::kCGGallery, "gallery");
  Register(ScreenId::kMusicRoom, "music");
  results_ = {0x102, 5};
  document_->GetScriptEngine().Push(CScriptValue(kBelow));
  Command(30);
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, 5}));
  EXPECT_EQ(journal_, (std::vector<std::string>{
                          "sound quor_21.wav",
                          "gallery mode 0 background 1 " + std::to_string(kGalleryBackground & 0xFFFFFF),
                          "music mode 2 background 1 " + std::to_string(kMusicBackground & 0xFFFFFF),
                      }));
  // -1 leaves at once, whatever ran before.
  journal_.clear();
  results_ = {0x102, -1};
  Command(30);
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, 5, -1}));
  EXPECT_EQ(journal_.size(), 3u);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ExtrasCommandTest, EachSectionHandedOverToOpensWithItsSoundAndBackground) {
  Register(ScreenId::kCGGallery, "gallery");
  Register(ScreenId::kSceneReplay, "replay");
  Register(ScreenId::kHeroineViewer, "viewer");
  // 0x101 leads to the scene replay and 0x103 to the heroine viewer; 7 leads to no screen, so it
  // ends the command and is pushed.
  results_ = {0x101, 0x103, 7};
  Command(30);
  EXPECT_EQ(Stack(), (std::vector<int32_t>{7}));
  EXPECT_EQ(journal_, (std::vector<std::string>{
                          "sound quor_21.wav",
                          "gallery mode 0 background 1 " + std::to_string(kGalleryBackground & 0xFFFFFF),
                          "sound quor_21.wav",
                          "replay mode 0 background 1 " + std::to_string(kReplayBackground & 0xFFFFFF),
                          "sound quor_07.wav",
                          "viewer mode 0 background 1 " + std::to_string(kViewerBackground & 0xFFFFFF),
                      }));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(ExtrasCommandTest, AScreenThatCannotBeMadeSaysSoAndEndsTheCommand) {
  Register(ScreenId::kCGGallery, "gallery");
  Register(ScreenId::kMusicRoom, "music", false);
  // One result is enough, as the music room fails in CreateParts and never runs; the command
  // pushes -1 instead.
  results_ = {0x102};
  SetConfigInt("/Config/SceneSkip", 1);  // a scene skip that reaches the extras does not keep them from running
  Command(30);
  EXPECT_EQ(Stack(), (std::vector<int32_t>{-1}));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "音楽モードの作成に失敗しました");
}
