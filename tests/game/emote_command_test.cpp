// Commands 40 (the stage's animated characters) and 10 (the message window's face) through the
// engine's own library object, on the driver stand-in and the drawing object's fake device: what
// each sub-command does to the character at its preset, the lip-sync rule of the voice name, the
// white-out, the face, scene skip, and a capture with a character on stage.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frame/exceptions.h"
#include "frame/user_config.h"
#include "game/game_command_fixture.h"
#include "graphics/direct3d_app.h"
#include "graphics/sprite_layer.h"
#include "media/emote.h"
#include "media/emote_char_sprite.h"
#include "media/emote_file_manager.h"
#include "media/emote_fixture.h"
#include "media/emote_stage.h"
#include "media/emote_window_face.h"
#include "meswnd/mes_wnd.h"
#include "platform/text_codec.h"
#include "script/library_catalog.h"

namespace {

// Stack() must still be exactly this after a command, so a handler that takes one argument too
// many, leaves one behind or pushes a result fails the comparison.
constexpr int32_t kBelow = 99;  // a value the script left under the command's arguments
constexpr uint32_t kRed = 0xFFFF0000;
const std::string kRedFile = "ta00_h0007.psb";
const std::string kBlueFile = "tb10_h0007.psb";
const std::string kTalkingVoice = "v01a0001";  // its fourth character is 'a': a speaker with a mouth
const std::string kOtherVoice = "v01b0001";

// Adds the animated-character parts, three data files and a textual summary of a character to the
// game command fixture. Tests drive commands through Run and compare Describe strings, so one
// comparison covers place, face, poses and priority together.
class EmoteCommandTest : public GameCommandTest {
 protected:
  // The data files are filled in during construction, before gtest calls SetUp. The talking voice
  // has a text entry under its bare name; kOtherVoice has none.
  EmoteCommandTest() {
    dataMembers_ = {{kRedFile, emote_test::Character(kRed)},
                    {kBlueFile, emote_test::Character(0xFF0000FF)},
                    {kTalkingVoice, emote_test::Text("0,0.5,1")}};
  }
  // The order matters: the base fixture first, then the window screens and the part makers, then
  // CreateParts, which is what builds from those makers. The stage can be looked up once the parts
  // exist. A failed ASSERT here makes gtest skip the test body, so tests may use stage_ without
  // checking it.
  void SetUp() override {
    GameCommandTest::SetUp();
    RegisterMessageWindowScreens(MakeScreenContext);
    GamePartMakers makers;
    AddEmoteParts(makers);
    SetGamePartMakers(std::move(makers));
    GetGameParts()->CreateParts();
    stage_ = FindEmoteStage();
    ASSERT_NE(stage_, nullptr);
  }

  EmoteManager& Manager() { return stage_->GetManager(); }
  // Runs command 40 or 10 with its sub-command first, a value of the script's left below.
  void Run(int32_t command, const std::vector<CScriptValue>& popped) {
    // Pushed before the command's arguments, so it lies beneath them. The Pop at the end removes
    // it again, which leaves the stack as it was for the next Run in the same test.
    document_->GetScriptEngine().Push(Int(kBelow));
    Command(command, popped);
    // An EXPECT rather than an ASSERT, so the Pop below still runs when the comparison fails.
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow}) << "every argument taken, nothing pushed";
    document_->GetScriptEngine().Pop();
  }
  // What the character at the preset shows: its files, stored place, face and face sub, sub
  // timeline, pose, the first player's queued pose and its priority.
  std::string Describe(CEmoteCharSprite* character) {
    // A missing character becomes a plain word, so a table row can expect absence just as it
    // expects a state, with no null check in the loops.
    if (!character) return "none";
    std::string files;
    for (const std::string& file : character->GetFiles()) files += file + " ";
    // A character may have no players. The queued pose then reads -2, which stays distinct from
    // the -1 that a player with nothing queued reports in the tables below.
    const CEmote* first = character->GetPlayers().empty() ? nullptr : character->GetPlayers()[0].get();
    return files + "at " + std::to_string(character->GetX()) + "," + std::to_string(character->GetY()) + " face " +
           std::to_string(character->GetFace()) + "/" + std::to_string(character->GetFaceSubIndex()) + " sub " +
           std::to_string(character->GetSubTimelineIndex()) + " pose " + std::to_string(character->GetPose()) +
           " queued " + std::to_string(first ? const_cast<CEmote*>(first)->GetQueuedPose() : -2) + " priority " +
           std::to_string(character->GetPriority());
  }
  // Looks the character up anew by preset at each call, so the text follows whoever stands there
  // now and not a pointer kept from an earlier step.
  std::string Describe(int32_t id) { return Describe(Manager().FindCharacter(id)); }

  // Set in SetUp once the parts are made. The fixture does not delete it, and it should not be
  // used after DeleteGameParts.
  EmoteStage* stage_ = nullptr;
};

// The table is one continuous story: each row starts from the state the previous row left, so a
// row cannot be moved or dropped without changing the expected texts after it. Rows run while
// skipping repeat the previous text, which shows that their arguments were taken without effect.
TEST_F(EmoteCommandTest, EachStageCommandReachesTheCharacterAtItsPresetAndNothingWhileSkipping) {
  const std::string shown = kRedFile + " at -400,400";
  struct Step {
    const char* what;
    bool skipping;
    std::vector<CScriptValue> popped;  // sub-command first
    std::string after;                 // the character at preset 1
  };
  // The position of the preset differs between sub-commands. For 0, 8, 9, 13, 14 and 15 it follows
  // the sub-command number; for 1 and 17 it comes last. So {1, 6, 0, 2} sets face 6 at preset 2,
  // and {17, 2, 1} sets face sub 2 at preset 1.
  const Step steps[] = {
      {"skipping, nothing is shown", true, {Int(0), Int(1), Text(kRedFile), Text(""), Int(100), Int(0)}, "none"},
      {"shown at preset 1 (order 2, x -400; y 400 at 100 %)",
       false,
       {Int(0), Int(1), Text(kRedFile), Text(""), Int(100), Int(0)},
       shown + " face 0/0 sub 0 pose -1 queued -1 priority 2"},
      {"face 3 (the face sub is the player's)",
       false,
       {Int(1), Int(3), Int(1), Int(1)},
       shown + " face 3/0 sub 0 pose -1 queued -1 priority 2"},
      {"pose 2", false, {Int(15), Int(1), Int(2)}, shown + " face 3/0 sub 0 pose 2 queued -1 priority 2"},
      {"sub timeline 4", false, {Int(14), Int(1), Int(4)}, shown + " face 3/0 sub 4 pose 2 queued -1 priority 2"},
      {"pose 0 queued", false, {Int(13), Int(1), Int(0)}, shown + " face 3/0 sub 4 pose 2 queued 0 priority 2"},
      {"face sub 2", false, {Int(17), Int(2), Int(1)}, shown + " face 3/2 sub 4 pose 2 queued 0 priority 2"},
      {"priority 7", false, {Int(9), Int(1), Int(7)}, shown + " face 3/2 sub 4 pose 2 queued 0 priority 7"},
      {"skipping, a face, a pose and a move change nothing",
       true,
       {Int(1), Int(5), Int(0), Int(1)},
       shown + " face 3/2 sub 4 pose 2 queued 0 priority 7"},
      {"", true, {Int(15), Int(1), Int(0)}, shown + " face 3/2 sub 4 pose 2 queued 0 priority 7"},
      {"", true, {Int(8), Int(1), Int(10), Int(-20)}, shown + " face 3/2 sub 4 pose 2 queued 0 priority 7"},
      {"moved by (10, -20)",
       false,
       {Int(8), Int(1), Int(10), Int(-20)},
       kRedFile + " at -390,380 face 3/2 sub 4 pose 2 queued 0 priority 7"},
      {"another preset's commands leave it",
       false,
       {Int(1), Int(6), Int(0), Int(2)},
       kRedFile + " at -390,380 face 3/2 sub 4 pose 2 queued 0 priority 7"},
      {"a preset that does not exist is refused",
       false,
       {Int(0), Int(7), Text(kBlueFile), Text(""), Int(100), Int(0)},
       kRedFile + " at -390,380 face 3/2 sub 4 pose 2 queued 0 priority 7"},
  };
  for (const Step& step : steps) {
    // Written for each row, so a skipping row cannot leak into the one after it.
    SetConfigInt("/Config/SceneSkip", step.skipping ? 1 : 0);
    Run(ToInt(GameCommand::kEmote), step.popped);
    EXPECT_EQ(Describe(1), step.after) << step.what;
  }
  SetConfigInt("/Config/SceneSkip", 0);
  // The loop looks at preset 1 alone. The count adds that neither the face command for the empty
  // preset 2 nor the refused show at preset 7 put a second character on the list.
  EXPECT_EQ(Manager().GetCharacters().size(), 1u);

  // Sub 12 shows with the alpha given, files A and B both; the player operations reach the driver.
  Run(ToInt(GameCommand::kEmote), {Int(12), Int(2), Text(kBlueFile), Text(kRedFile), Int(50), Int(0), Int(128)});
  CEmoteCharSprite* pair = Manager().FindCharacter(2);
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair->GetFiles(), (std::vector<std::string>{kBlueFile, kRedFile}));
  EXPECT_EQ(pair->GetPlayers().size(), 2u);
  EXPECT_EQ(pair->GetY(), 175) << "50 %: halfway between -50 and 400";
  // Showing the pair has already logged driver calls. Remembering the length here lets the
  // comparison below start at the first call made by sub-commands 18 to 20.
  const size_t mark = Manager().GetDevice()->GetCallLog().size();
  Run(ToInt(GameCommand::kEmote), {Int(18), Int(2)});
  Run(ToInt(GameCommand::kEmote), {Int(19), Int(2)});
  Run(ToInt(GameCommand::kEmote), {Int(20), Int(2)});
  std::vector<std::string> operations;
  const std::vector<std::string> log = Manager().GetDevice()->GetCallLog();
  for (size_t i = mark; i < log.size(); ++i) operations.push_back(log[i]);
  // Two files gave two players, so each of the three sub-commands appears twice in a row, once per
  // player.
  EXPECT_EQ(operations, (std::vector<std::string>{"HoldIdleMotion()", "HoldIdleMotion()", "ResetIdleMotion()",
                                                  "ResetIdleMotion()", "FinishTimelines()", "FinishTimelines()"}));

  // Sub 3 hides the character over its frames: a step is queued, the character stays listed.
  const int32_t queued = Manager().FindCharacter(1)->GetStepCount();
  Run(ToInt(GameCommand::kEmote), {Int(3), Int(1), Int(6)});
  // Compared with the count taken just before, because the earlier show and move may have left
  // steps of their own. Calling through FindCharacter(1) also relies on the character still being
  // listed.
  EXPECT_EQ(Manager().FindCharacter(1)->GetStepCount(), queued + 1);

  // Numbers that are no sub-command take nothing more.
  const std::pair<GameCommand, int32_t> noSubs[] = {{GameCommand::kEmote, 5}, {GameCommand::kMessageWindowFace, 2}};
  for (const auto& [command, sub] : noSubs) {
    // Run cannot be used here, since it expects all arguments to be gone. The unknown number
    // itself is taken, while the 1 beneath it stays, which leaves {99, 1} with the bottom of the
    // stack first.
    document_->GetScriptEngine().Push(Int(kBelow));
    Command(ToInt(command), {Int(sub), Int(1)});
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, 1})) << ToInt(command);
    while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
  }
}

// The largest and the most negative numbers a script holds, as a scale or a move, are refused
// with a script error before anything is computed from them: nothing is shown, nothing moves.
TEST_F(EmoteCommandTest, NumbersOutsideTheStageAreRefusedAndMoveNoCharacter) {
  Run(ToInt(GameCommand::kEmote), {Int(0), Int(1), Text(kRedFile), Text(""), Int(100), Int(0)});
  // This move is accepted and takes x from -400 to 59600. The same move in the last case would
  // give 119600 and is refused, so the check is on the resulting place and not just on the size of
  // the step.
  Run(ToInt(GameCommand::kEmote), {Int(8), Int(1), Int(60000), Int(0)});
  const std::string shown = Describe(1);
  ASSERT_NE(shown, "none");
  // The two preparing commands must have raised no script error; otherwise the baseline text would
  // not describe a normal start.
  ASSERT_TRUE(messages_.empty()) << messages_.front();
  const struct {
    const char* what;
    std::vector<CScriptValue> popped;
  } cases[] = {
      {"show at the largest scale", {Int(0), Int(2), Text(kBlueFile), Text(""), Int(INT32_MAX), Int(0)}},
      {"show at the most negative scale", {Int(0), Int(2), Text(kBlueFile), Text(""), Int(INT32_MIN), Int(0)}},
      {"show with alpha at the largest scale",
       {Int(12), Int(3), Text(kBlueFile), Text(""), Int(INT32_MAX), Int(0), Int(128)}},
      {"move by the largest", {Int(8), Int(1), Int(INT32_MAX), Int(0)}},
      {"move by the most negative", {Int(8), Int(1), Int(0), Int(INT32_MIN)}},
      {"move past the edge", {Int(8), Int(1), Int(60000), Int(0)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared per case, so the size of 1 below counts this case's message alone.
    messages_.clear();
    // Run still checks the stack, so a refused command has to take its full argument list as well.
    Run(ToInt(GameCommand::kEmote), c.popped);
    EXPECT_EQ(messages_.size(), 1u) << "not told as a script error";
    EXPECT_EQ(Describe(1), shown);
    // The refused shows aim at presets 2 and 3, which Describe(1) would not notice.
    EXPECT_EQ(Manager().GetCharacters().size(), 1u) << "a character was shown";
  }
}

TEST_F(EmoteCommandTest, AVoiceWhoseFourthCharacterIsAPreparesTheFirstCharactersLipSyncAnyOtherStopsAll) {
  // Without a character on stage the window's face speaks.
  Run(ToInt(GameCommand::kMessageWindowFace), {Int(6), Text(kRedFile), Text("")});
  CEmoteCharSprite* face = FindEmoteWindowFace()->GetCurrent();
  ASSERT_NE(face, nullptr);
  Run(ToInt(GameCommand::kEmote), {Int(16), Text(kTalkingVoice)});
  EXPECT_EQ(face->IsLipSyncPending(), 1u);

  // Preset 2 is shown before preset 0 on purpose. The list keeps the order of showing, so its
  // front is preset 2, and a lookup by lowest preset number would pick the wrong character.
  Run(ToInt(GameCommand::kEmote), {Int(0), Int(2), Text(kRedFile), Text(""), Int(100), Int(0)});
  Run(ToInt(GameCommand::kEmote), {Int(0), Int(0), Text(kBlueFile), Text(""), Int(100), Int(0)});
  CEmoteCharSprite* first = Manager().GetCharacters().front().get();
  CEmoteCharSprite* second = Manager().GetCharacters().back().get();
  Run(ToInt(GameCommand::kEmote), {Int(16), Text(kTalkingVoice)});
  EXPECT_EQ(first->IsLipSyncPending(), 1u) << "the first character on the list, at preset 2";
  EXPECT_EQ(second->IsLipSyncPending(), 0u);

  // Skipping takes the name and changes nothing.
  SetConfigInt("/Config/SceneSkip", 1);
  // This voice would stop the lip-sync if it were acted on, so a pending flag that is still 1
  // proves the skip.
  Run(ToInt(GameCommand::kEmote), {Int(16), Text(kOtherVoice)});
  EXPECT_EQ(first->IsLipSyncPending(), 1u);
  SetConfigInt("/Config/SceneSkip", 0);

  // One name has a different fourth character, the other has three characters and so no fourth at
  // all. Both must count as a voice without a mouth.
  for (const std::string& other : {kOtherVoice, std::string("v01")}) {
    // Prepared again in each pass; otherwise the second name would find nothing pending on the
    // character and the check would pass by itself.
    Run(ToInt(GameCommand::kEmote), {Int(16), Text(kTalkingVoice)});
    Run(ToInt(GameCommand::kEmote), {Int(16), Text(other)});
    EXPECT_EQ(first->IsLipSyncPending(), 0u) << other;
    // The stop is wider than the preparation: it covers the window's face too, even with
    // characters on stage.
    EXPECT_EQ(face->IsLipSyncPending(), 0u) << other;
  }
}

// Two shows at the same preset, each over 8 frames, leave the red character as the replaced one
// and the blue one as current. The white-out needs both to exist.
TEST_F(EmoteCommandTest, AWhiteOutQueuesTheCrossFadeOnTheReplacedAndTheNewCharacter) {
  Run(ToInt(GameCommand::kEmote), {Int(0), Int(0), Text(kRedFile), Text(""), Int(100), Int(8)});
  Run(ToInt(GameCommand::kEmote), {Int(0), Int(0), Text(kBlueFile), Text(""), Int(100), Int(8)});
  CEmoteCharSprite* replaced = Manager().GetReplaced();
  CEmoteCharSprite* character = Manager().FindCharacter(0);
  ASSERT_NE(replaced, nullptr);
  ASSERT_NE(character, nullptr);
  SetConfigInt("/Config/SceneSkip", 1);
  Run(ToInt(GameCommand::kEmote), {Int(100), Int(4), Int(0)});
  EXPECT_EQ(character->GetStepCount(), 1) << "skipping: only the fade-in of the show";
  SetConfigInt("/Config/SceneSkip", 0);
  // The same arguments as in the skipped call, now with effect: the current character goes from
  // the one step counted above to two.
  Run(ToInt(GameCommand::kEmote), {Int(100), Int(4), Int(0)});
  EXPECT_EQ(replaced->GetStepCount(), 2) << "whitening, then fading out";
  EXPECT_EQ(character->GetStepCount(), 2) << "fading in white, then back to the normal colour";
}

TEST_F(EmoteCommandTest, TheFaceCommandsReachTheFacesCharacter) {
  Run(ToInt(GameCommand::kMessageWindowFace), {Int(6), Text(kRedFile), Text(kBlueFile)});
  EmoteWindowFace* windowFace = FindEmoteWindowFace();
  ASSERT_NE(windowFace, nullptr);
  CEmoteCharSprite* face = windowFace->GetCurrent();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->GetFiles(), (std::vector<std::string>{kRedFile, kBlueFile}));
  struct Step {
    bool skipping;
    std::vector<CScriptValue> popped;
    std::string after;
  };
  // Describe writes a space after each file name, so the trailing space is part of the prefix
  // compared in the loop.
  const std::string files = kRedFile + " " + kBlueFile + " ";
  // The numbers differ from those of the stage command: here 7 sets the face, 8 the face sub, 13
  // the pose, 16 the sub timeline and 17 the queued pose, where the stage uses 1, 17, 15, 14 and
  // 13. No preset is passed, as there is one current face. State carries over from row to row here
  // as well.
  const Step steps[] = {
      {false, {Int(7), Int(9), Int(1)}, "face 9/0 sub 0 pose -1"},
      {false, {Int(8), Int(3)}, "face 9/3 sub 0 pose -1"},
      {false, {Int(13), Int(1)}, "face 9/3 sub 0 pose 1"},
      {false, {Int(16), Int(2)}, "face 9/3 sub 2 pose 1"},
      {true, {Int(7), Int(4), Int(0)}, "face 9/3 sub 2 pose 1"},
      {true, {Int(13), Int(0)}, "face 9/3 sub 2 pose 1"},
      {true, {Int(6), Text(kBlueFile), Text("")}, "face 9/3 sub 2 pose 1"},
  };
  for (const Step& step : steps) {
    SetConfigInt("/Config/SceneSkip", step.skipping ? 1 : 0);
    Run(ToInt(GameCommand::kMessageWindowFace), step.popped);
    // The current face is fetched anew, so the last row would reveal a face replaced while
    // skipping: the file prefix would then no longer match.
    const std::string described = Describe(windowFace->GetCurrent());
    EXPECT_EQ(described.substr(0, files.size()), files) << step.popped[0].integer;
    // Cuts out the part from "face" up to " queued", for example "face 9/3 sub 2 pose 1", so the
    // rows need not state the place, the queued pose or the priority.
    const size_t at = described.find("face");
    const size_t queued = described.find(" queued");
    EXPECT_EQ(described.substr(at, queued - at), step.after) << step.popped[0].integer;
  }
  // The last three rows leave skipping on, and the commands below would then do nothing.
  SetConfigInt("/Config/SceneSkip", 0);
  Run(ToInt(GameCommand::kMessageWindowFace), {Int(17), Int(2)});
  EXPECT_EQ(face->GetPlayers()[0]->GetQueuedPose(), 2);
  const size_t mark = Manager().GetDevice()->GetCallLog().size();
  Run(ToInt(GameCommand::kMessageWindowFace), {Int(18)});
  EXPECT_EQ(Manager().GetDevice()->GetCallLog().size(), mark + 2) << "operation 65 on both players";

  // Release: the face is gone.
  Run(ToInt(GameCommand::kMessageWindowFace), {Int(12)});
  EXPECT_EQ(windowFace->GetCurrent(), nullptr);
}

// A sequence settles the window's face on the task thread: the replaced face goes there and then,
// without the face's blocking finish, and the new one stays.
TEST_F(EmoteCommandTest, SettlingTheWindowFaceRemovesTheReplacedFaceAtOnce) {
  EmoteWindowFace* windowFace = FindEmoteWindowFace();
  ASSERT_NE(windowFace, nullptr);
  windowFace->Show({kRedFile});
  windowFace->Show({kBlueFile});
  // A precondition: without a replaced face still present, the null check after Settle would prove
  // nothing.
  ASSERT_NE(windowFace->GetFace()->GetPrevious(), nullptr);
  windowFace->Settle();
  EXPECT_EQ(windowFace->GetFace()->GetPrevious(), nullptr);
  ASSERT_NE(windowFace->GetCurrent(), nullptr);
  EXPECT_EQ(windowFace->GetCurrent()->GetFiles(), std::vector<std::string>{kBlueFile});
}

TEST_F(EmoteCommandTest, TheDataFilesGoWithTheGamePartsOfTheDocument) {
  Run(ToInt(GameCommand::kEmote), {Int(0), Int(0), Text(kRedFile), Text(""), Int(100), Int(0)});
  // Checked before the parts are deleted, so that the later false means unloaded and not never
  // loaded.
  EXPECT_TRUE(EmoteFileManager::Instance().IsLoaded(kRedFile));
  DeleteGameParts();
  EXPECT_FALSE(EmoteFileManager::Instance().IsLoaded(kRedFile));
  EXPECT_EQ(GetAnimatedCharacterHooks().device, nullptr) << "the drawing object forgot the characters";
}

TEST_F(EmoteCommandTest, ACaptureShowsTheCharacterInTheCapturedLayerAndTheScreenKeepsDrawingIt) {
  Run(ToInt(GameCommand::kEmote), {Int(0), Int(0), Text(kRedFile), Text(""), Int(100), Int(0)});
  CEmoteCharSprite* character = Manager().FindCharacter(0);
  ASSERT_NE(character, nullptr);
  // Alpha, visibility and pose are set directly, so the picture does not depend on running any
  // fade or timeline first.
  character->SetAlpha(255);
  character->SetVisible(1);
  character->SetPose(0);
  // Kept for comparison after the capture, which has to give this same layer back as the drawing
  // target.
  CTextureLayer* own = character->GetTargetLayer();
  // The window's face, blue, shown too.
  Run(ToInt(GameCommand::kMessageWindowFace), {Int(6), Text(kBlueFile), Text("")});
  CEmoteCharSprite* face = FindEmoteWindowFace()->GetCurrent();
  ASSERT_NE(face, nullptr);
  face->SetAlpha(255);
  face->SetVisible(1);
  face->SetPose(0);
  CTextureLayer* faceOwn = face->GetTargetLayer();

  CGameParts* parts = GetGameParts();
  parts->SetGameStatus(CGameParts::kCaptureAllowed);
  parts->ClearGameStatus(CGameParts::kCaptured);
  parts->CaptureScreen();
  CSpriteLayer* captured = document_->GetCaptureLayer();
  ASSERT_NE(captured, nullptr);
  // The body's column at the middle of the screen: red in the capture, below the window's area.
  int32_t redAt = -1;
  // Scans one column from the top and stops at the first red pixel. The row found is used again
  // below to read the same spot from the screen; -1 means that no red was met.
  for (int32_t y = 0; y < 720 && redAt < 0; ++y) {
    if (LayerPixel(captured, 640, y) == kRed) redAt = y;
  }
  ASSERT_GE(redAt, 0) << "the character is in the captured picture";
  bool blue = false;
  // Searches the lower left quarter at every second pixel in both directions, at most 180 x 320 =
  // 57600 reads instead of 230400. The exact place of the face does not matter here.
  for (int32_t y = 360; y < 720 && !blue; y += 2) {
    for (int32_t x = 0; x < 640 && !blue; x += 2) blue = LayerPixel(captured, x, y) == 0xFF0000FFu;
  }
  EXPECT_TRUE(blue) << "the face is in the captured picture";
  EXPECT_EQ(character->GetTargetLayer(), own) << "the character draws into its own target again";
  EXPECT_EQ(face->GetTargetLayer(), faceOwn) << "and so does the face";
  CDirect3DApp* app = GetDirect3DApp();
  ASSERT_EQ(app->Render(), 0);
  uint32_t pixel = 0;
  // The rectangle is one pixel wide and high, at the spot where the capture was red, and its four
  // bytes land in pixel.
  ASSERT_EQ(
      app->GetDevice()->ReadPixels(platform::Rect{640, redAt, 641, redAt + 1}, reinterpret_cast<uint8_t*>(&pixel), 4),
      platform::kRenderOk);
  EXPECT_EQ(pixel, kRed) << "and the screen still shows it";
}

}  // namespace

namespace {

// Built on the base fixture, because the other one's SetUp makes the parts and would do so while
// the device still exists.
TEST_F(GameCommandTest, WithoutADrawingDeviceTheAnimatedCharactersCannotBeMade) {
  GamePartMakers makers;
  AddEmoteParts(makers);
  SetGamePartMakers(std::move(makers));
  // Has to come before CreateParts, which is the call expected to fail for want of the device.
  DeleteDirect3DApp();
  // Declared outside the try block, so it can still be asked for its characters after the
  // exception.
  CGameParts parts;
  try {
    parts.CreateParts();
    // Reached when CreateParts returns normally. An exception of another type passes the handler
    // below and is reported by gtest as a failure.
    ADD_FAILURE() << "the game parts were made without the characters' device";
  } catch (const CExecException& failure) {
    EXPECT_EQ(platform::ToDisplayUtf8(failure.GetMessage()), "e-moteキャラクターオブジェクトの作成に失敗しました。");
  }
  // The failed creation must leave no half-made characters object behind in the parts.
  EXPECT_EQ(parts.GetEmoteCharacters(), nullptr);
}

}  // namespace
