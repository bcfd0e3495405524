// The player wrapper on the driver stand-in, reading its files through the data-file manager
// from a real document's data archive: loading and its failures, the timelines with the instant
// rule, labels outside the lists, lip-sync per 1/60 s, and the drawn placement.
#include "media/emote.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/user_config.h"
#include "media/emote_file_manager.h"
#include "media/emote_fixture.h"
#include "platform/text_codec.h"

namespace {

using emote_test::EmoteFixture;

class EmoteTest : public EmoteFixture {
 protected:
  // The load result is checked with EXPECT because gtest's ASSERT macros need a function that
  // returns void. After a failed load the caller still gets an object and the test runs on.
  std::unique_ptr<CEmote> Loaded(const std::string& name = "ta00_h0007.psb") {
    auto emote = std::make_unique<CEmote>();
    EXPECT_EQ(emote->Load(name, device_), 1) << name;
    return emote;
  }
};

TEST_F(EmoteTest, LoadsTheLabelsAndReadsEachFileOnce) {
  StartGame();
  // Taken as a base, since the manager is one shared instance: the check below then counts just
  // the reads made by the two loads.
  const uint32_t reads = EmoteFileManager::Instance().GetReadCount();
  std::unique_ptr<CEmote> first = Loaded();
  std::unique_ptr<CEmote> second = Loaded();
  // Two loads of one name add a single read, so the second is served from the file the manager
  // already holds.
  EXPECT_EQ(EmoteFileManager::Instance().GetReadCount(), reads + 1);
  EXPECT_EQ(first->GetMainLabels(), (std::vector<std::string>{"pose0", "pose1", "pose2"}));
  ASSERT_EQ(first->GetDiffLabels().size(), size_t{emote_test::kDiffCount});
  EXPECT_EQ(first->GetDiffLabels()[19], "d19");
  EXPECT_EQ(first->GetAfterLoadValue(), platform::kEmoteDataVersion);
  // After a load no pose is playing or queued, which -1 stands for, while face, sub and face sub
  // start on index 0 rather than on none.
  EXPECT_EQ((std::vector<int32_t>{first->GetPose(), first->GetQueuedPose(), first->GetFace(), first->GetSub(),
                                  first->GetFaceSub()}),
            (std::vector<int32_t>{-1, -1, 0, 0, 0}));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(EmoteTest, RefusesMissingAndDamagedFilesWithOneMessageEach) {
  // Half a file keeps its opening bytes but loses its tail; the other copy is whole except for its
  // first byte. The two are refused for different damage.
  std::vector<uint8_t> cut = emote_test::Character(kRed);
  cut.resize(cut.size() / 2);
  std::vector<uint8_t> wrongMagic = emote_test::Character(kRed);
  wrongMagic[0] = 'X';
  StartGame({{"cut.psb", cut}, {"magic.psb", wrongMagic}});
  const std::string refused = "E-moteデータの読み込みに失敗しました。\n";
  const struct {
    const char* name;
    std::string message;  // a missing member: the archive's own complaint, and nothing after it
  } cases[] = {{"cut.psb", refused + "cut.psb"},
               {"magic.psb", refused + "magic.psb"},
               {"missing.psb", "ファイルオープンエラー\nmissing.psb"}};
  for (const auto& c : cases) {
    // Cleared on each pass, so that the count of one below belongs to this load alone.
    messages_.clear();
    CEmote emote;
    EXPECT_EQ(emote.Load(c.name, device_), 0) << c.name;
    ASSERT_EQ(messages_.size(), 1u) << c.name;
    EXPECT_NE(messages_[0].find(c.message), std::string::npos) << messages_[0];
    EXPECT_EQ(emote.GetPlayer(), nullptr);
    EXPECT_FALSE(CEmote::CanLoad(c.name, device_)) << c.name;
  }
  // The list was last cleared before the final case's Load, so the one message comes from that
  // Load and the CanLoad call after it added none.
  EXPECT_EQ(messages_.size(), 1u) << "asking whether a file can be loaded tells nothing";
  EXPECT_TRUE(CEmote::CanLoad("ta00_h0007.psb", device_));
  // Without a device every load fails the same way.
  messages_.clear();
  CEmote emote;
  EXPECT_EQ(emote.Load("ta00_h0007.psb", nullptr), 0);
  EXPECT_EQ(messages_, (std::vector<std::string>{refused + "ta00_h0007.psb"}));
}

TEST_F(EmoteTest, TheSameFaceTwiceStopsAndRestartsItsLabel) {
  StartGame();
  std::unique_ptr<CEmote> emote = Loaded();
  const size_t mark = LogMark();
  emote->SetFaceTimeline(2);
  emote->SetFaceTimeline(2);
  // The first call stops d00 because a loaded character starts on face 0. The second stops and
  // replays d02 itself: setting the index already in force is not skipped.
  EXPECT_EQ(LogSince(mark), (std::vector<std::string>{"StopTimeline(d00)", "PlayTimeline(d02, 1)", "StopTimeline(d02)",
                                                      "PlayTimeline(d02, 1)"}));
  EXPECT_EQ(emote->GetFace(), 2);
}

TEST_F(EmoteTest, IndicesOutsideTheLabelListsAreIgnored) {
  StartGame();
  std::unique_ptr<CEmote> emote = Loaded();
  // With three poses and twenty difference labels the valid indices are 0 to 2 and 0 to 19, so -1,
  // 3 and 20 sit just outside the ends.
  const struct {
    const char* what;
    void (CEmote::*set)(int32_t);
    int32_t index;
  } cases[] = {
      {"pose -1", &CEmote::SetPoseTimeline, -1},        {"pose 3", &CEmote::SetPoseTimeline, 3},
      {"face -1", &CEmote::SetFaceTimeline, -1},        {"face 20", &CEmote::SetFaceTimeline, 20},
      {"sub 20", &CEmote::SetSubTimeline, 20},          {"sub -5", &CEmote::SetSubTimeline, -5},
      {"face sub 20", &CEmote::SetFaceSubTimeline, 20},
  };
  for (const auto& c : cases) {
    const size_t mark = LogMark();
    (emote.get()->*c.set)(c.index);
    EXPECT_EQ(LogSince(mark), std::vector<std::string>{}) << c.what;
    // An ignored index must leave the stored state alone as well as the driver, so the values are
    // still those of a fresh load.
    EXPECT_EQ((std::vector<int32_t>{emote->GetPose(), emote->GetFace(), emote->GetSub(), emote->GetFaceSub()}),
              (std::vector<int32_t>{-1, 0, 0, 0}))
        << c.what;
  }
  // A queued pose outside the list is dropped, not tried on every tick.
  emote->QueuePose(7);
  const size_t mark = LogMark();
  // Index 7 is beyond the three poses: nothing starts, and the queue goes back to -1, so a later
  // call finds nothing waiting.
  emote->StartQueuedPose();
  EXPECT_EQ(LogSince(mark, "StartMainTimeline"), std::vector<std::string>{});
  EXPECT_EQ(emote->GetQueuedPose(), -1);
}

TEST_F(EmoteTest, TheInstantRuleFinishesTimelinesAtOnceAndKeepsTheMouthStill) {
  // Among these rows timelines run normally with IsEmote at 1 and Speed at 0 or 1. Speed 2, or
  // IsEmote at 0 or 2, makes them instant.
  const struct {
    int32_t isEmote;
    int32_t speed;
    bool instant;
  } cases[] = {{1, 0, false}, {1, 1, false}, {1, 2, true}, {0, 0, true}, {2, 0, true}};
  for (const auto& c : cases) {
    StartGame({{"talk.txt", emote_test::Text("0.25,0.75")}});
    SetConfigInt("/Config/IsEmote", c.isEmote);
    SetConfigInt("/Config/DisplayEffect/Speed", c.speed);
    const std::string what = std::to_string(c.isEmote) + "/" + std::to_string(c.speed);
    {
      // Held in an inner block so that the character is destroyed before the document, the files
      // and the device are let go below.
      std::unique_ptr<CEmote> emote = Loaded();
      ASSERT_EQ(emote->BuildLipSync("talk.txt"), 1);
      emote->StartLipSync();
      // Marked after StartLipSync, which outside the instant rule sends the table's first value
      // itself; that call would otherwise show up in the comparison.
      size_t mark = LogMark();
      emote->SetPoseTimeline(1);
      using Log = std::vector<std::string>;
      const Log finish = {"FinishTimelines()", "Progress(0)"};
      const Log started = c.instant ? Log{"StartMainTimeline(pose1, 24, 1)", finish[0], finish[1]}
                                    : Log{"StartMainTimeline(pose1, 24, 1)"};
      EXPECT_EQ(LogSince(mark), started) << what;
      EXPECT_EQ(emote->GetPlayer()->IsTimelinePlaying("pose1"), !c.instant) << what;
      mark = LogMark();
      emote->Advance(20.0f);
      emote->UpdateLipSync(20.0f);
      // 20 ms is 20 × 60 / 1000 = 1.2 frames, the amount the driver is advanced by. The lip-sync
      // takes the whole part, 1, and sends table entry 1, which is 0.75. Under the instant rule
      // Advance finishes the timelines again and UpdateLipSync sends nothing.
      const Log advanced = c.instant ? finish : Log{"Progress(1.2)", "SetVariable(face_talk, 0.75, 0, 0)"};
      EXPECT_EQ(LogSince(mark), advanced) << what;
    }
    // Each pass calls StartGame again, so this pass's document, cached files and device are
    // dropped first.
    document_.reset();
    EmoteFileManager::Instance().Clear();
    device_->Release();
    device_ = nullptr;
  }
}

TEST_F(EmoteTest, LipSyncSendsOneValuePerSixtiethOfASecond) {
  const struct {
    const char* text;
    // Time adds up over the updates, and the whole part of ms × 60 / 1000 picks the entry. Four
    // steps of 16 ms give 0.96, 1.92, 2.88 and 3.84: entries 0, 1 and 2 are sent, then the
    // three-entry table is over. One step of 40 ms gives 2.4, so entry 1 is skipped and entry 2
    // sent.
    std::vector<float> steps;  // elapsed milliseconds of each update
    std::vector<double> table;
    // The first string comes from StartLipSync. An update that runs off the table sends the last
    // entry if it was stepped over: 30 ms twice is 3.6, past entry 2, so its 0 is sent, and the
    // third update sends nothing.
    std::vector<std::string> sent;  // "face_talk" values: at the start, then per update
    bool activeAfter;
  } cases[] = {
      {"0,0.5,1", {40}, {0, 0.5, 1}, {"0", "1"}, true},
      {"0,0.5,1", {16, 16, 16, 16}, {0, 0.5, 1}, {"0", "0", "0.5", "1"}, false},
      {"0,0.5,1", {50}, {0, 0.5, 1}, {"0", "1"}, false},  // past the end: the table's last value
      {"0,1,0", {30, 30, 30}, {0, 1, 0}, {"0", "1", "0"}, false},  // the last value stepped over still sent
      {"0.25,", {17}, {0.25, 0.0}, {"0.25", "0"}, true},
      {"1,2\0,3", {}, {1, 2}, {"1"}, true},
      {",", {}, {0.0, 0.0}, {"0"}, true},
  };
  std::vector<ArchiveMember> members;
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Row 5 has a NUL inside its text, where a conversion from const char* would stop. The
    // explicit length of 6 keeps the NUL and the ",3" after it, so the parser is what ends the
    // table at 2. The index is tied to the row's position in the table.
    const std::string text = i == 5 ? std::string("1,2\0,3", 6) : cases[i].text;
    members.push_back({"lip" + std::to_string(i) + ".txt", emote_test::Text(text)});
  }
  StartGame(members);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    std::unique_ptr<CEmote> emote = Loaded();
    ASSERT_EQ(emote->BuildLipSync("lip" + std::to_string(i) + ".txt"), 1) << i;
    EXPECT_EQ(emote->GetLipSyncTable(), c.table) << i;
    const size_t mark = LogMark();
    emote->StartLipSync();
    for (float step : c.steps) emote->UpdateLipSync(step);
    std::vector<std::string> sent;
    for (const std::string& entry : LogSince(mark, "SetVariable(face_talk, ")) {
      // Cuts out the value alone: the prefix "SetVariable(face_talk, " is 23 characters and the
      // tail ", 0, 0)" is 7, so an entry with 0.75 yields "0.75".
      sent.push_back(entry.substr(23, entry.size() - 23 - 7));
    }
    EXPECT_EQ(sent, c.sent) << i;
    EXPECT_EQ(emote->IsLipSyncActive(), c.activeAfter) << i;
  }
  // A member that cannot be read leaves no table, and StartLipSync then does nothing.
  std::unique_ptr<CEmote> emote = Loaded();
  // A good table is built first, so that the failed build is seen to drop it rather than leave it
  // in use.
  ASSERT_EQ(emote->BuildLipSync("lip0.txt"), 1);
  messages_.clear();
  EXPECT_EQ(emote->BuildLipSync("none.txt"), 0);
  EXPECT_FALSE(emote->HasLipSyncTable());
  const size_t mark = LogMark();
  emote->StartLipSync();
  EXPECT_EQ(LogSince(mark), std::vector<std::string>{});
  EXPECT_FALSE(emote->IsLipSyncActive());
}

TEST_F(EmoteTest, DrawsAtItsPlaceAroundTheMiddleOfTheScreen) {
  StartGame();
  std::unique_ptr<CEmote> emote = Loaded();
  emote->SetPoseTimeline(0);
  std::unique_ptr<CTextureLayer> target = MakeTarget();
  // The anchor (the middle of the body's bottom edge) lands on the position, measured from the
  // middle of the target, y downward.
  const struct {
    float x, y, scale;
    // Right and bottom are exclusive. The body is 100 × 200 at scale 1 and the middle is 640, 360.
    // For 200, 300 at 0.5 the anchor is 840, 660 and the body 50 × 100, giving 815 to 865 across
    // and 560 to 660 down.
    platform::Rect body;  // in target pixels
  } cases[] = {
      {0, 0, 1.0f, {590, 160, 690, 360}},
      {-400, 100, 1.0f, {190, 260, 290, 460}},
      {200, 300, 0.5f, {815, 560, 865, 660}},
  };
  for (const auto& c : cases) {
    emote->SetPositionF(c.x, c.y);
    emote->SetScale(c.scale, c.scale);
    emote->UpdateMatrix();
    platform::IRenderDevice* render = GetDirect3DApp()->GetDevice();
    // The target is shared by the cases and wiped for each, or a body drawn earlier could fail the
    // checks outside the new one.
    render->SetRenderTarget(target->GetTexture()->Get());
    render->Clear(0);
    render->SetRenderTarget(0);
    emote->Render(target.get());
    const std::string what = std::to_string(c.x) + "," + std::to_string(c.y);
    // Two opposite corner pixels inside the body and the four pixels just beyond its edges pin
    // down all four sides.
    EXPECT_EQ(TargetPixel(target.get(), c.body.left, c.body.bottom - 1), kRed) << what;
    EXPECT_EQ(TargetPixel(target.get(), c.body.right - 1, c.body.top), kRed) << what;
    EXPECT_EQ(TargetPixel(target.get(), c.body.left - 1, c.body.bottom - 1), 0u) << what;
    EXPECT_EQ(TargetPixel(target.get(), c.body.right, c.body.top), 0u) << what;
    EXPECT_EQ(TargetPixel(target.get(), c.body.left, c.body.bottom), 0u) << what;
    EXPECT_EQ(TargetPixel(target.get(), c.body.right - 1, c.body.top - 1), 0u) << what;
  }
}

TEST_F(EmoteTest, AtAWholePlaceItsTransformIsOnWholePixels) {
  // The drawing object's view and projection and the target's viewport cancel out: a character
  // at a whole place is drawn on whole pixels at scale 1, its pictures copied rather than
  // resampled, wherever it stands.
  StartGame();
  std::unique_ptr<CEmote> emote = Loaded();
  std::unique_ptr<CTextureLayer> target = MakeTarget();
  // Odd and even places on both sides of zero, so that a halving or rounding that goes wrong for
  // some of them shows.
  for (int32_t x : {-401, -400, -399, -1, 1, 3, 399, 400, 401, 637}) {
    for (int32_t y : {-357, -1, 0, 1, 333, 400, 401}) {
      emote->SetPosition(x, y);
      emote->UpdateMatrix();
      const size_t mark = LogMark();
      emote->ApplyTransform(target.get());
      // The first four numbers are a matrix without scale or rotation, the last two the place
      // counted from the target's middle: -401, -357 gives 239, 3.
      const std::string expected =
          "SetWorldTransform(1, 0, 0, 1, " + std::to_string(640 + x) + ", " + std::to_string(360 + y) + ")";
      EXPECT_EQ(LogSince(mark, "SetWorldTransform"), std::vector<std::string>{expected});
    }
  }
}

TEST_F(EmoteTest, PlayersOutliveTheFilesCleared) {
  StartGame();
  std::unique_ptr<CEmote> emote = Loaded();
  // Cleared while the character is alive, so the timelines and the drawing below have to work
  // without the manager's copy.
  EmoteFileManager::Instance().Clear();
  EXPECT_FALSE(EmoteFileManager::Instance().IsLoaded("ta00_h0007.psb"));
  std::unique_ptr<CTextureLayer> target = MakeTarget();
  emote->SetPoseTimeline(0);
  emote->SetFaceTimeline(1);
  emote->Advance(16.0f);
  emote->UpdateMatrix();
  emote->Render(target.get());
  EXPECT_EQ(TargetPixel(target.get(), 640, 300), kRed);
}

}  // namespace
