// The expression sequence player on a real document, its task on a task list of the test's, run
// pass by pass on the injected clock: when records fall due, the kind-2 fade levels, chained
// records that start disabled, the immediate and final steps, the save data each record leaves,
// the standing characters driven through the game parts, and files that are refused.
#include "meswnd/face_voice.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "emote_journal.h"
#include "frame/exceptions.h"
#include "graphics/sprite_step.h"
#include "meswnd/screen_layers_fixture.h"
#include "script/game_parts.h"
#include "script/save_data.h"
#include "script/screen_registry.h"
#include "script/script_flags.h"

namespace {

using face_voice::LayerItem;
using face_voice::Record;

constexpr uint32_t kPass = 16;  // just over the task's interval: one run a pass

Record Pictures(uint32_t time, int32_t next = -1, uint32_t enabled = 1) {
  Record record;
  record.kind = face_voice::kPictures;
  record.time = time;
  record.next = next;
  record.enabled = enabled;
  record.pictures = {"a.akb", "b.akb", "c.akb"};
  return record;
}

Record Screen(std::vector<LayerItem> items, uint32_t time, int32_t next = -1, uint32_t enabled = 1) {
  Record record;
  record.kind = face_voice::kScreenLayers;
  record.time = time;
  record.next = next;
  record.enabled = enabled;
  record.screenImage = "bg.akb";
  record.items = std::move(items);
  return record;
}

std::vector<std::string> Names(const CSaveData& table, uint16_t group) {
  std::vector<std::string> names;
  for (const SaveDataRecord* record : table.CollectGroup(group)) {
    std::string line;
    for (const CScriptValue& value : record->values) {
      line += (line.empty() ? "" : " ") +
              (value.type == CScriptValue::kString ? value.text : std::to_string(value.integer));
    }
    names.push_back(line);
  }
  return names;
}

// The standing characters as a journal; the character at position 2 has a sprite whose show
// queues a fade of four ticks.
class JournalCharacters : public IStandingCharacters {
 public:
  explicit JournalCharacters(std::vector<std::string>* journal) : journal_(journal) {
    sprite_.reset(CreateSpriteLayer(ILayer::kDib));
    sprite_->Create(0, 0, 8, 8, CSprite::kNoPriority);
  }
  bool IsShown(const std::string& picture, uint32_t position, uint32_t scale) override {
    Log("is shown " + picture + " " + std::to_string(position) + " " + std::to_string(scale));
    return picture == shown_;
  }
  void Show(const std::string& picture, uint32_t position, uint32_t scale, int32_t frames, int32_t alpha) override {
    Log("show " + picture + " " + std::to_string(position) + " " + std::to_string(scale) + " " +
        std::to_string(frames) + " " + std::to_string(alpha));
    shown_ = picture;
    sprite_->ClearSteps();
    sprite_->AddStep(CSpriteStep::Fade(4, true));
  }
  void ChangeImage(const std::string& picture, uint32_t position, int32_t frames) override {
    Log("change " + picture + " " + std::to_string(position) + " " + std::to_string(frames));
  }
  void SetExpression(const std::string& picture, uint32_t position) override {
    Log("expression " + picture + " " + std::to_string(position));
  }
  CSprite* GetSprite(uint32_t position) override { return position == 2 ? sprite_.get() : nullptr; }
  void Settle() override { Log("settle"); }

  CSpriteLayer* Sprite() { return sprite_.get(); }

 private:
  void Log(const std::string& entry) { journal_->push_back(entry); }
  std::vector<std::string>* journal_;
  std::unique_ptr<CSpriteLayer> sprite_;
  std::string shown_;
};

class FaceVoiceTest : public ScreenLayersFixture {
 protected:
  void TearDown() override {
    player_.reset();
    SetGamePartMakers({});
    ScreenLayersFixture::TearDown();
  }

  void Sequence(const std::string& name, const std::vector<Record>& records) {
    dataMembers_.push_back({name, face_voice::WriteSequence(records)});
  }
  void StartPlayer() {
    StartGame();
    player_ = std::make_unique<CFaceVoice>(Context(), state_);
    player_->Init(&tasks_);
  }
  // One pass of the test's task list, the clock moved on by the task's interval first.
  void Pass() {
    app_->now += kPass;
    tasks_.RunDue();
  }
  std::vector<uint32_t> States() {
    std::vector<uint32_t> states;
    for (const CFaceVoice::EntryState& entry : player_->GetEntries()) states.push_back(entry.state);
    return states;
  }
  std::vector<uint32_t> Enabled() {
    std::vector<uint32_t> enabled;
    for (const CFaceVoice::EntryState& entry : player_->GetEntries()) enabled.push_back(entry.enabled);
    return enabled;
  }
  CSaveData& Saved() { return document_->GetSaveData(); }

  CAppTask tasks_;
  std::unique_ptr<CFaceVoice> player_;
};

constexpr uint32_t kDone = CFaceVoice::kDone;

}  // namespace

TEST_F(FaceVoiceTest, RecordsFallDueByTheirTimeFromTheMessageOpeningTimeZeroAtTheFirstRun) {
  Sequence("timed.seq", {Pictures(0), Pictures(100), Pictures(250)});
  StartPlayer();
  player_->Start("timed.seq");
  ASSERT_TRUE(player_->IsLoaded());
  // Nothing runs before the message opens.
  EXPECT_EQ(tasks_.GetCount(), 0u);
  app_->now += 1000;
  player_->OnMessageOpen();
  ASSERT_EQ(tasks_.GetCount(), 1u);
  tasks_.RunDue();  // the first run: the clock has not moved
  EXPECT_EQ(States(), (std::vector<uint32_t>{kDone, 0, 0}));
  // The runs that follow, at the milliseconds that matter.
  app_->now += 99;
  player_->Execute();
  EXPECT_EQ(States(), (std::vector<uint32_t>{kDone, 0, 0}));
  app_->now += 1;
  player_->Execute();
  EXPECT_EQ(States(), (std::vector<uint32_t>{kDone, kDone, 0}));
  app_->now += 150;
  player_->Execute();
  EXPECT_EQ(States(), (std::vector<uint32_t>{kDone, kDone, kDone}));
  // Nothing is left to time: the task leaves the list and wakes nobody.
  EXPECT_EQ(tasks_.GetCount(), 0u);
  EXPECT_TRUE(player_->IsLoaded());
}

TEST_F(FaceVoiceTest, AScreenRecordFadesInOverTwelveRunsAndHandsOverToTheDisabledRecordItNames) {
  Sequence("chain.seq", {Screen({{0, 0, "key.akb"}}, 0, 1), Screen({{1, 0, "red.akb"}}, 0, -1, 0),
                         Screen({{2, 0, "part.akb"}}, 0, -1, 0)});
  StartPlayer();
  CSpriteLayer* transition = Layer(CScreenLayers::kTransitionLayer);
  player_->Start("chain.seq");
  // Only the enabled record started: the picture is composed into layer 6, still transparent.
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 150, 50), kRed);
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 50, 50), Quadrant(50, 50));
  EXPECT_EQ(transition->GetAlpha(), 0);
  player_->OnMessageOpen();
  std::vector<int32_t> levels;
  for (int i = 0; i < 11; ++i) {
    Pass();
    levels.push_back(transition->GetAlpha());
    EXPECT_TRUE(transition->IsVisible());
  }
  EXPECT_EQ(levels, (std::vector<int32_t>{22, 44, 66, 88, 110, 132, 154, 176, 198, 220, 242}));
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 150, 50), kUntouched) << "nothing on the screen before the end";
  EXPECT_EQ(Enabled(), (std::vector<uint32_t>{1, 0, 0}));
  EXPECT_TRUE(Names(Saved(), CFaceVoice::kScreenLayerGroup).empty());

  // The twelfth run: 255, the picture copied onto the screen, and the next record enabled and
  // started; it comes later in the list, so it takes its first fade step in the same run.
  Pass();
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 150, 50), kRed);
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 50, 50), Quadrant(50, 50));
  EXPECT_EQ(Enabled(), (std::vector<uint32_t>{0, 1, 0}));
  EXPECT_EQ(Pixel(CScreenLayers::kTransitionLayer, 50, 50), kRed) << "the next record's picture";
  EXPECT_EQ(transition->GetAlpha(), 22);
  // The handing-over record left its state in the save data.
  EXPECT_EQ(Names(Saved(), CFaceVoice::kScreenLayerGroup), (std::vector<std::string>{"bg.akb", "key.akb 0 0"}));

  for (int i = 0; i < 11; ++i) Pass();
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 50, 50), kRed);
  EXPECT_FALSE(transition->IsVisible());
  EXPECT_EQ(States(), (std::vector<uint32_t>{kDone, kDone, 0}));
  // The last record has no successor: its due step keeps no save state, and the record no one
  // names never started.
  EXPECT_EQ(Names(Saved(), CFaceVoice::kScreenLayerGroup), (std::vector<std::string>{"bg.akb", "key.akb 0 0"}));
  EXPECT_EQ(player_->GetEntries()[2].started, 0u);
  EXPECT_EQ(tasks_.GetCount(), 0u);
}

TEST_F(FaceVoiceTest, FinishAppliesTheFinalStateOfEveryRecordAlongItsChainAndUnloads) {
  Sequence("late.seq",
           {Screen({{0, 0, "key.akb"}}, 5000, 1), Pictures(0, 2, 0), Screen({{1, 1, "half.akb"}}, 0, -1, 0)});
  StartPlayer();
  CSpriteLayer* transition = Layer(CScreenLayers::kTransitionLayer);
  player_->Start("late.seq");
  player_->OnMessageOpen();
  Pass();
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 150, 50), kUntouched) << "not due yet";
  // The player clicks before the record is due: the sequence ends where it would have ended.
  player_->Finish();
  EXPECT_FALSE(player_->IsLoaded());
  EXPECT_EQ(tasks_.GetCount(), 0u);
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 150, 50), Quadrant(150, 50)) << "the last screen record's picture";
  EXPECT_NE(Pixel(CScreenLayers::kScreenLayer, 50, 50), Quadrant(50, 50)) << "its blended layer";
  EXPECT_FALSE(transition->IsVisible());
  EXPECT_EQ(transition->GetAlpha(), 255);
  // The screen record that handed over keeps no state (the next screen record's replaces it);
  // the others do.
  EXPECT_EQ(Names(Saved(), CFaceVoice::kScreenLayerGroup), (std::vector<std::string>{"bg.akb", "half.akb 1 1"}));
  EXPECT_EQ(Names(Saved(), CFaceVoice::kPictureGroup), (std::vector<std::string>{"a.akb"}));
  EXPECT_EQ(Names(Saved(), CFaceVoice::kPictureGroup + 2), (std::vector<std::string>{"c.akb"}));
  // Finished is finished.
  player_->Finish();
  player_->OnMessageOpen();
  EXPECT_EQ(tasks_.GetCount(), 0u);
}

TEST_F(FaceVoiceTest, AScreenRecordNamesItsPictureAndItsLayersToTheCGRegistry) {
  Sequence("cg.seq", {Screen({{2, 0, "red.akb"}, {5, 1, "key.akb"}}, 0)});
  StartPlayer();
  // The screen-picture command's registry, its CG picture put up before the sequence.
  CCGRegistry story;
  story.SetBasePicture("hg010000_00.akb");
  player_->Start("cg.seq");
  player_->OnMessageOpen();
  tasks_.RunDue();
  EXPECT_EQ(player_->GetCGRegistry().GetBasePicture(), "") << "the record's picture is no CG picture";
  // The layers the record named are the ones every registry compares: no CG has any.
  CScriptFlags flags;
  flags.byteFlags.assign(3400, 0);
  flags.values.resize(100);
  EXPECT_THROW(story.RegisterCombination(flags), CString);
  EXPECT_EQ(story.GetComparedLayers()[0], "red.akb");
  EXPECT_EQ(story.GetComparedLayers()[1], "key.akb");
}

TEST_F(FaceVoiceTest, AnUnplayedVoiceAppliesEverythingAtOnceAndKeepsTheSequence) {
  Sequence("now.seq", {Screen({{0, 0, "red.akb"}}, 3000, 1), Pictures(9000, -1, 0)});
  StartPlayer();
  player_->Start("now.seq");
  player_->OnMessageOpen();
  player_->OnMessageUpdate();
  EXPECT_EQ(tasks_.GetCount(), 0u);
  EXPECT_TRUE(player_->IsLoaded());
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 10, 10), kRed);
  EXPECT_EQ(States(), (std::vector<uint32_t>{kDone, kDone}));
  // With a successor the immediate step keeps the record's state; the last one keeps none.
  EXPECT_EQ(Names(Saved(), CFaceVoice::kScreenLayerGroup), (std::vector<std::string>{"bg.akb", "red.akb 0 0"}));
  EXPECT_TRUE(Names(Saved(), CFaceVoice::kPictureGroup).empty());
  // Asked again, it has nothing left to apply: the screen is not drawn over.
  Layer(CScreenLayers::kScreenLayer)->FillRect(0, 0, 20, 20, kBlue, 1);
  player_->OnMessageUpdate();
  EXPECT_EQ(Pixel(CScreenLayers::kScreenLayer, 10, 10), kBlue);
}

TEST_F(FaceVoiceTest, StartAndStopTakeTheTaskOffTheListBeforeTheRecordsChange) {
  Sequence("one.seq", {Pictures(500)});
  Sequence("two.seq", {Pictures(0), Pictures(0)});
  StartPlayer();
  player_->Start("one.seq");
  player_->OnMessageOpen();
  ASSERT_EQ(tasks_.GetCount(), 1u);
  player_->Start("two.seq");
  EXPECT_EQ(tasks_.GetCount(), 0u);
  EXPECT_EQ(player_->GetEntries().size(), 2u);
  EXPECT_EQ(player_->GetName(), "two.seq");
  player_->OnMessageOpen();
  ASSERT_EQ(tasks_.GetCount(), 1u);
  player_->Stop();
  EXPECT_EQ(tasks_.GetCount(), 0u);
  EXPECT_FALSE(player_->IsLoaded());
  EXPECT_TRUE(player_->GetEntries().empty());
}

TEST_F(FaceVoiceTest, AFileThatCannotBeReadLeavesNoSequence) {
  std::vector<uint8_t> cut = face_voice::WriteSequence({Pictures(0), Screen({}, 0)});
  cut.resize(cut.size() - 1);
  dataMembers_.push_back({"cut.seq", cut});
  Sequence("good.seq", {Pictures(0)});
  Sequence("empty.seq", {});
  StartPlayer();
  player_->Start("good.seq");
  player_->Start("cut.seq");
  EXPECT_FALSE(player_->IsLoaded());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("表情ファイル cut.seq を読めません"), std::string::npos) << messages_[0];
  EXPECT_NE(messages_[0].find("レコード 1 が途中で切れています"), std::string::npos) << messages_[0];
  player_->Start("missing.seq");
  EXPECT_FALSE(player_->IsLoaded());
  ASSERT_EQ(messages_.size(), 2u);
  EXPECT_NE(messages_[1].find("missing.seq"), std::string::npos) << messages_[1];
  player_->Start("empty.seq");
  EXPECT_FALSE(player_->IsLoaded());
  EXPECT_EQ(messages_.size(), 2u);
}

TEST_F(FaceVoiceTest, AStandingCharacterRecordDrivesItsSpriteThenSettlesSavesAndHandsOver) {
  std::vector<std::string> journal;
  JournalCharacters* characters = nullptr;
  GamePartMakers makers;
  makers.standingCharacters = [&]() -> std::unique_ptr<IStandingCharacters> {
    auto made = std::make_unique<JournalCharacters>(&journal);
    characters = made.get();
    return made;
  };
  SetGamePartMakers(makers);
  Record character;
  character.kind = face_voice::kStandingCharacter;
  character.position = 2;
  character.scale = 90;
  character.picture = "ch.akb";
  character.expression = "ch_smile.akb";
  character.next = 1;
  Sequence("stand.seq", {character, Pictures(0, -1, 0)});
  StartPlayer();
  ASSERT_NE(characters, nullptr);
  player_->Start("stand.seq");
  EXPECT_EQ(journal,
            (std::vector<std::string>{"is shown ch.akb 2 90", "show ch.akb 2 90 12 255", "expression ch_smile.akb 2"}));
  CSpriteLayer* sprite = characters->Sprite();
  EXPECT_TRUE(sprite->IsAnimating());
  player_->OnMessageOpen();
  int pendingRuns = 0;
  for (int i = 0; i < 10 && States()[0] != kDone; ++i) {
    Pass();
    if (States()[0] != kDone) ++pendingRuns;
  }
  EXPECT_GE(pendingRuns, 2) << "the record stays pending while its sprite animates";
  EXPECT_EQ(States()[0], kDone);
  EXPECT_EQ(sprite->GetAlpha(), 255);
  EXPECT_EQ(journal.back(), "settle");
  EXPECT_EQ(Enabled(), (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(Names(Saved(), CFaceVoice::kCharacterPictureGroup), (std::vector<std::string>{"ch.akb"}));
  EXPECT_EQ(Names(Saved(), CFaceVoice::kCharacterChangeGroup), (std::vector<std::string>{""}));
  EXPECT_EQ(Names(Saved(), CFaceVoice::kCharacterExpressionGroup), (std::vector<std::string>{"ch_smile.akb"}));
  ASSERT_NE(Saved().Find(CFaceVoice::kCharacterPictureGroup, 2), nullptr) << "at the stage position";
}

TEST_F(FaceVoiceTest, EmoteRecordsFindNoCharacterAndHandOverAtTheirFirstRun) {
  Record emote;
  emote.kind = face_voice::kEmoteCharacter;
  emote.emote.count = 1;
  emote.files = {"girl.emo"};
  emote.next = 1;
  Record face = emote;
  face.kind = face_voice::kWindowFace;
  face.emote.count = face_voice::kHide;
  face.files.clear();
  face.enabled = 0;
  face.next = 2;
  Sequence("emote.seq", {emote, face, Pictures(0, -1, 0)});
  StartPlayer();
  player_->Start("emote.seq");
  player_->OnMessageOpen();
  Pass();
  EXPECT_EQ(Enabled(), (std::vector<uint32_t>{0, 0, 1}));
  EXPECT_EQ(States(), (std::vector<uint32_t>{kDone, kDone, kDone}));
}

namespace {

// A message window that only holds the face.
class FaceHoldingWindow final : public IMesWnd {
 public:
  explicit FaceHoldingWindow(IEmoteFace* face) : face_(face) {}
  CScriptValue DoModal() override { return CScriptValue(0); }
  void ShowWindowAnimated(bool) override {}
  void ApplyWindowColor() override {}
  void ResetWindow() override {}
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override { return CScriptValue(0); }
  void ShowNotebookHint() override {}
  IEmoteFace* GetEmoteFace() override { return face_; }

 private:
  IEmoteFace* face_;
};

Record Emote(uint32_t kind, std::vector<std::string> files, face_voice::EmoteSettings settings, int32_t next = -1,
             uint32_t enabled = 1) {
  Record record;
  record.kind = kind;
  record.next = next;
  record.enabled = enabled;
  settings.count = files.empty() ? face_voice::kHide : static_cast<int32_t>(files.size());
  record.emote = settings;
  record.files = std::move(files);
  return record;
}

class EmoteSequenceTest : public FaceVoiceTest {
 protected:
  void SetUp() override {
    FaceVoiceTest::SetUp();
    GamePartMakers makers;
    makers.emoteCharacters = [this]() -> std::unique_ptr<IEmoteCharacters> {
      auto made = std::make_unique<JournalStage>(&journal_);
      stage_ = made.get();
      return made;
    };
    SetGamePartMakers(makers);
    RegisterScreen<ScreenId::kMessageWindow>([this] { return std::make_unique<FaceHoldingWindow>(&face_); });
  }
  void TearDown() override {
    FaceVoiceTest::TearDown();
    ClearScreenRegistry();
  }

  std::vector<std::string> journal_;
  JournalStage* stage_ = nullptr;
  JournalFace face_{&journal_};
};

// The settings of a record: id, scale, face, sub timeline, face sub, pose, queued pose, chaining.
face_voice::EmoteSettings Settings(int32_t id, int32_t scale, int32_t face, int32_t sub, int32_t faceSub, int32_t pose,
                                   int32_t queued, int32_t chain) {
  face_voice::EmoteSettings settings;
  settings.id = id;
  settings.scale = scale;
  settings.face = face;
  settings.subTimeline = sub;
  settings.faceSub = faceSub;
  settings.pose = pose;
  settings.queuedPose = queued;
  settings.chainMode = chain;
  return settings;
}

}  // namespace

TEST_F(EmoteSequenceTest, ACharacterRecordShowsChangesWhatDiffersAndSettlesByItsChainingMode) {
  struct Case {
    const char* what;
    std::vector<Record> records;
    std::vector<std::string> atStart;
    std::vector<std::string> afterSteps;  // from the first due run on
  };
  const Record next = Emote(face_voice::kWindowFace, {"old.emo"}, Settings(0, 35, -1, -1, -1, -1, -1, -1), -1, 0);
  const Case cases[] = {
      {"new files, a changed face (its sub -1 means 0), the same sub timeline, a changed pose and a queued pose; "
       "settled before the next record",
       {Emote(face_voice::kEmoteCharacter, {"boy.emo", "boy_face.emo"}, Settings(1, 80, 5, 0, -1, 3, 4, -1), 1), next},
       {"show boy.emo,boy_face.emo 1 80 12 255"},
       {"restart 1", "face 5 0 1", "pose 1 3", "queue 1 4", "finish 1", "remove hidden", "face restart"}},
      {"the same files at the same scale are not shown again; values equal to the running ones change nothing; "
       "the face takes the lip sync, and the character settles after the next record started",
       {Emote(face_voice::kEmoteCharacter, {"girl.emo"}, Settings(1, 80, 2, 6, 1, 1, -1, 4), 1), next},
       {},
       {"restart 1", "sub 1 6", "face takes lip sync of 1", "finish 1", "remove hidden", "face restart"}},
      {"a hiding record with another mode settles after the next record, without the lip sync",
       {Emote(face_voice::kEmoteCharacter, {}, Settings(2, 100, -1, -1, -1, -1, -1, 0), 1), next},
       {"hide 2 12"},
       {"restart 2", "finish 2", "remove hidden", "face restart"}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) Sequence("emote" + std::to_string(i) + ".seq", cases[i].records);
  StartPlayer();
  stage_->stepRuns = 2;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    journal_.clear();
    player_->Start("emote" + std::to_string(i) + ".seq");
    EXPECT_EQ(journal_, c.atStart);
    journal_.clear();
    player_->OnMessageOpen();
    // Two runs while the steps animate, the record pending; the third ends them and hands over.
    Pass();
    Pass();
    EXPECT_EQ(States()[0], 0u);
    Pass();
    EXPECT_EQ(Enabled(), (std::vector<uint32_t>{0, 1}));
    // The next record (a face showing what it shows already) starts and falls due in the same run.
    EXPECT_EQ(journal_, c.afterSteps);
  }
}

TEST_F(EmoteSequenceTest, AFaceRecordWaitsForAReadyFaceAndAppliesItsTimelinesWhenAllComesAtOnce) {
  Sequence("face.seq", {Emote(face_voice::kWindowFace, {"new.emo"}, Settings(0, 35, 9, 3, 2, 1, -1, -1), 1),
                        Emote(face_voice::kWindowFace, {}, Settings(0, 35, -1, -1, -1, -1, -1, -1), -1, 0)});
  StartPlayer();
  face_.ready = false;
  player_->Start("face.seq");
  EXPECT_TRUE(journal_.empty()) << "a face in the middle of its steps keeps the new one waiting";
  EXPECT_EQ(player_->GetEntries()[0].started, 0u);
  face_.ready = true;
  player_->OnMessageOpen();
  EXPECT_EQ(journal_, (std::vector<std::string>{"face show new.emo", "face fade in"}));
  journal_.clear();
  // The voice is not played: the record that never fell due still sets its face (the sub
  // timeline is the running one), settles, hands over and the next record fades the face out.
  player_->OnMessageUpdate();
  EXPECT_EQ(journal_,
            (std::vector<std::string>{"face restart", "face face 9 2", "face pose 1", "face finish", "face settle",
                                      "face fade out", "face restart", "face finish", "face settle"}));
  EXPECT_EQ(Names(Saved(), CFaceVoice::kFaceFilesGroup), (std::vector<std::string>{"new.emo"}));
  const std::vector<std::vector<std::string>> settings = {Names(Saved(), 91), Names(Saved(), 92), Names(Saved(), 93),
                                                          Names(Saved(), 94), Names(Saved(), 95)};
  EXPECT_EQ(settings, (std::vector<std::vector<std::string>>{{"9"}, {"3"}, {"2"}, {"1"}, {"-1"}}));
}

TEST_F(EmoteSequenceTest, ACharacterRecordSavesItsFilesAndSettingsAtItsId) {
  Sequence("save.seq", {Emote(face_voice::kEmoteCharacter, {"a.emo", "b.emo"}, Settings(3, 50, 1, 2, 3, 4, 5, -1), 1),
                        Pictures(0, -1, 0)});
  StartPlayer();
  player_->Start("save.seq");
  player_->OnMessageOpen();
  Pass();
  ASSERT_NE(Saved().Find(CFaceVoice::kEmoteFilesGroup, 3), nullptr);
  EXPECT_EQ(Names(Saved(), CFaceVoice::kEmoteFilesGroup), (std::vector<std::string>{"a.emo b.emo"}));
  std::vector<std::string> settings;
  for (uint16_t group = CFaceVoice::kEmoteSettingsGroup; group < CFaceVoice::kEmoteSettingsGroup + 8; ++group) {
    ASSERT_NE(Saved().Find(group, 3), nullptr) << group;
    settings.push_back(Names(Saved(), group).at(0));
  }
  EXPECT_EQ(settings, (std::vector<std::string>{"3", "50", "1", "2", "3", "4", "5", "-1"}));
}
