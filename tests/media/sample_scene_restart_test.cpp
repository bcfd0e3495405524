// The sample game's scenes, run from their top again and again as a load, a jump back from the
// backlog or a jump between choices runs them, on the real sound and history libraries: the game
// makes its channels and its history once a run, in the start-up script's set-up, so the restarts
// make none (each creation adds to what is there) and raise no error however often the player
// comes back.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "media/func_sound.h"
#include "mesasm/assembler.h"
#include "pull_mode.h"
#include "script/fake_script_document.h"
#include "script/func_backlog.h"
#include "script/history.h"
#include "script/ifunc.h"
#include "script/library_catalog.h"
#include "script/script.h"

namespace {

// Thrown by a stand-in library where a scene's set-up ends: it waits for the player, jumps to its
// restore point or choice, or starts working the stage.
struct SetUpEnded {};

bool EndsSetUp(LibraryId library, int32_t function) {
  return library == LibraryId::kGame ||
         (library == LibraryId::kSelect && function == ToInt(SelectFunction::kJumpToChoice)) ||
         (library == LibraryId::kSave && function == ToInt(SaveFunction::kJumpToRestorePoint)) ||
         (library == LibraryId::kMessageWindow && function == ToInt(MessageWindowFunction::kWaitClick));
}

size_t WordCount(const char* text) {
  std::istringstream words(text ? text : "");
  size_t count = 0;
  for (std::string word; words >> word;) ++count;
  return count;
}

// Every library but the sound and history ones: takes a function's arguments and answers 0 where the function
// answers, as the catalogue describes it.
class StandInLibrary : public IFunc {
 public:
  explicit StandInLibrary(LibraryId library) : library_(library) {}
  void Execute(CScript*) override {
    const int32_t function = PopInt();
    if (EndsSetUp(library_, function)) throw SetUpEnded{};
    for (const CatalogFunction& entry : CatalogFunctions()) {
      if (entry.library != library_ || entry.number != function) continue;
      for (size_t i = WordCount(entry.pops ? entry.pops : entry.parameters); i > 0; --i) PopValue();
      if (entry.result) PushInt(0);
      return;
    }
    ADD_FAILURE() << "library " << ToInt(library_) << " has no function " << function;
  }

 private:
  LibraryId library_;
};

bool RunsForReal(LibraryId library) {
  return library == LibraryId::kMusic || library == LibraryId::kEffect || library == LibraryId::kHEffect ||
         library == LibraryId::kVoice || library == LibraryId::kBackLog;
}

// What a restart finds in the stores: the status bit a jump between choices sets, or the value of
// the message scene that a load of a save past its restore point brings back.
constexpr uint32_t kRestoredFromChoice = 0x10000;
constexpr int32_t kMessageSceneResuming = 10;
constexpr int32_t kNoValue = -1;

struct Scene {
  const char* script;
  uint32_t statusBits;
  int32_t value;  // set to 1, or kNoValue
};

const Scene kScenes[] = {
    {"choice_scene", kRestoredFromChoice, kNoValue},
    {"message_scene", 0, kMessageSceneResuming},
    {"emote_scene", 0, kNoValue},
    {"sequence_scene", 0, kNoValue},
    {"stage_scene", 0, kNoValue},
};

// More restarts than the channels' bound leaves room for when each restart makes the scenes' eight.
constexpr int kRestarts = 12;
constexpr size_t kSampleValues = 80;  // the value store the sample's FLAG_RESIZE asks for
// What the screens and the message window play on: effect channel 4, voice channels 0-2.
constexpr size_t kScreensEffectChannels = 5;
constexpr size_t kWindowVoiceChannels = 3;
constexpr SoundLibrary kLibraries[] = {SoundLibrary::kMusic, SoundLibrary::kEffect, SoundLibrary::kHEffect,
                                       SoundLibrary::kVoice};

class SampleSceneRestartTest : public pull_mode::PullModeTest, public ::testing::WithParamInterface<Scene> {
 protected:
  void SetUp() override {
    PullModeTest::SetUp();
    LoadApp();
    for (const char* archive : {"music.arc", "effect.arc", "voice.arc"}) WriteArchive(GameFile(archive), {}, false);
    RegisterSoundLibraries();
    RegisterHistoryAndReadLibraries();
    for (const CatalogLibrary& library : CatalogLibraries()) {
      if (RunsForReal(library.id)) continue;
      replaced_[ToInt(library.id)] = FindLibrary(ToInt(library.id));
      RegisterLibrary(library.id, [id = library.id] { return std::make_unique<StandInLibrary>(id); });
    }
    doc_.engine.Init();  // takes the stand-in of the game's commands
    doc_.flags.byteFlags.resize(CScriptFlags::kSharedFlagStart);
    doc_.flags.values.resize(kSampleValues);
    messages_.clear();
  }
  void TearDown() override {
    ReleaseSoundChannels();
    for (const auto& [id, factory] : replaced_) RegisterLibrary(id, factory);
    PullModeTest::TearDown();
  }

  // The sample's script assembled as the game's build assembles it.
  CScript* Load(const std::string& stem, mesasm::Assembly* assembly) {
    const std::string path = std::string(VORLENT_SOURCE_DIR) + "/demo/script/" + stem + ".txt";
    std::ifstream file(path);
    std::stringstream source;
    source << file.rdbuf();
    mesasm::Options options;
    options.sourceName = path;
    options.includeFolders = {std::string(VORLENT_SOURCE_DIR) + "/tools/mesasm/include"};
    std::string error;
    if (!mesasm::Assemble(source.str(), options, assembly, &error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    scripts_.push_back(std::make_unique<CScript>());
    scripts_.back()->LoadBytes(assembly->mes, stem + ".mes");
    return scripts_.back().get();
  }

  // Runs the script from its top until its set-up ends or it reaches `stop`.
  void RunSetUp(CScript* script, uint32_t stop = UINT32_MAX) {
    doc_.currentScript = script;
    script->SetPos(0);
    try {
      for (int i = 0; i < 100000; ++i) {
        if (script->GetPos() == stop) return;
        doc_.engine.Step(script);
      }
      ADD_FAILURE() << script->GetName() << ": the set-up did not end";
    } catch (const SetUpEnded&) {
    }
  }

  std::vector<size_t> ChannelCounts() const {
    std::vector<size_t> counts;
    for (SoundLibrary library : kLibraries) counts.push_back(GetSoundChannels(library).size());
    return counts;
  }

  FakeScriptDocument doc_;
  std::map<int32_t, LibraryFactory> replaced_;
  std::vector<std::unique_ptr<CScript>> scripts_;
};

TEST_P(SampleSceneRestartTest, RestartsMakeNoChannelsNorHistory) {
  const Scene& scene = GetParam();
  mesasm::Assembly start, scenes;
  CScript* startScript = Load("start", &start);
  CScript* sceneScript = Load(scene.script, &scenes);
  ASSERT_TRUE(startScript && sceneScript);
  uint32_t preview = UINT32_MAX;
  for (const mesasm::Label& label : start.labels) {
    if (label.name == "preview") preview = label.position;
  }
  ASSERT_NE(preview, UINT32_MAX);
  RunSetUp(startScript, preview);
  const std::vector<size_t> made = ChannelCounts();

  ASSERT_GE(GetSoundChannels(SoundLibrary::kEffect).size(), kScreensEffectChannels);
  ASSERT_GE(GetSoundChannels(SoundLibrary::kVoice).size(), kWindowVoiceChannels);
  ASSERT_TRUE(messages_.empty()) << messages_.front();

  const CHistoryBuffer& history = *doc_.engine.GetHistory();
  int32_t historyEntries = 0;  // as the scene's first entry leaves them
  for (int restart = 0; restart < kRestarts; ++restart) {
    doc_.flags.SetStatusBits(scene.statusBits);
    if (scene.value != kNoValue) doc_.flags.values[static_cast<size_t>(scene.value)] = CScriptValue(1);
    RunSetUp(sceneScript);
    if (restart == 0) historyEntries = history.GetEntryCount();
  }
  EXPECT_GT(historyEntries, 0);
  EXPECT_EQ(ChannelCounts(), made);
  EXPECT_EQ(doc_.engine.GetHistory()->GetEntryCount(), historyEntries);
  EXPECT_TRUE(messages_.empty()) << messages_.size() << " messages, the first: " << messages_.front();
}

INSTANTIATE_TEST_SUITE_P(Scenes, SampleSceneRestartTest, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.script); });

}  // namespace
