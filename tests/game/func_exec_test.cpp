// The game commands whose parts exist, and the library's life with the script engine.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "frame/app_task.h"
#include "frame/exceptions.h"
#include "frame/input.h"
#include "frame/user_config.h"
#include "game/game_command_fixture.h"
#include "graphics/fade_sprite.h"
#include "graphics/sprite_layer.h"
#include "graphics/sprite_texture.h"
#include "meswnd/mes_fade_sprite.h"
#include "meswnd/meswnd_parts.h"
#include "platform/event.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"
#include "script/choice_save.h"
#include "script/func_flag.h"
#include "script/history.h"
#include "script/script_flags.h"
#include "support/noted_states.h"

namespace {

constexpr uint32_t kMarker = 0xFF204080;  // an opaque square on the screen at (100, 100)

// A file that cannot be opened reads as an empty vector, so a missing file shows up as a wrong
// size or content rather than as an error here.
std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Copies the bytes as they lie, which gives the right value on a little-endian host and needs no
// alignment. Nothing checks the range, so the caller must know that four bytes follow at.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at) {
  uint16_t value = 0;
  std::memcpy(&value, bytes.data() + at, 2);
  return value;
}

// A 10 x 10 square at (100, 100) on the draw list.
class ScreenMarker {
 public:
  ScreenMarker() {
    // EXPECT rather than ASSERT, because a fatal assertion returns from its function and cannot be
    // used in a constructor.
    EXPECT_EQ(sprite_.Create(100, 100, 10, 10, 5), 1);
    // Covers x and y from 100 to 109; 99 and 110 are the first pixels outside, which the capture
    // tests rely on.
    sprite_.FillRect(0, 0, 10, 10, kMarker, 1);
    sprite_.SetVisible(1);
  }

 private:
  CSpriteTexture sprite_;
};

TEST_F(GameCommandTest, TheEngineInitialisesAndReleasesTheLibrary) {
  // Init made the two background-voice players, on voice channels 1 and 2.
  ASSERT_NE(GetBGVPlayer(0), nullptr);
  ASSERT_NE(GetBGVPlayer(1), nullptr);
  EXPECT_EQ(GetBGVPlayer(0)->GetChannel(), 1);
  EXPECT_EQ(GetBGVPlayer(1)->GetChannel(), 2);
  EXPECT_EQ(GetBGVPlayer(2), nullptr);
  document_.reset();  // the engine's end releases them
  EXPECT_EQ(GetBGVPlayer(0), nullptr);

  // A library that cannot be made stops the engine's start.
  RegisterLibrary(CScriptEngine::kExecLibrary, [] { return std::unique_ptr<IFunc>(); });
  try {
    Start({{"start.mes", "end\n"}});
    ADD_FAILURE() << "the document was made without its game command library";
  } catch (const CExecException& failure) {
    // The message is kept in Shift-JIS, so the expected text is converted before the comparison.
    EXPECT_EQ(failure.GetMessage(), platform::Sjis("呼び出しファンクションの作成に失敗しました"));
  }
  // Puts the real maker back in place of the null one, so that later documents can start again.
  RegisterGameLibraries();
}

// Command 11 takes a name and writes it to at most one history entry. The cases give the entries
// that hold text, the status bits set during the command and the entry expected to get the name,
// and each is run with and without skipping.
TEST_F(GameCommandTest, HistoryNameGoesToTheNewestEntryWithText) {
  struct Case {
    const char* what;
    std::vector<int> entriesWithText;
    uint32_t status;
    int named;  // -1: none
  };
  const Case cases[] = {
      {"the last of two entries with text", {0, 1}, 0, 1},
      {"no entry with text", {}, 0, -1},
      {"an attached script runs", {0, 1}, CScriptFlags::kStatusMeasure, -1},
      {"status bit 0x400", {0}, CScriptFlags::kStatusNoVoiceMark, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool skipping : {false, true}) {
      SetConfigInt("/Config/SceneSkip", skipping ? 1 : 0);
      CHistoryBuffer* buffer = document_->GetScriptEngine().GetHistory();
      buffer->Clear();
      // The entries are made only when there are none, so later rounds reuse the four and rely on
      // Clear to empty their names and text.
      if (buffer->GetEntryCount() == 0) buffer->Create(4);
      for (int n : c.entriesWithText) buffer->GetEntry(n)->AppendTextByte('x');
      CScriptFlags& flags = document_->GetFlags();
      flags.SetStatusBits(c.status);
      Command(11, {Text("\x96\xBC\x91\x4F")});
      // Cleared at once, or the bit would also hold back the name in the cases that follow.
      flags.ClearStatusBits(c.status);
      for (int n = 0; n < buffer->GetEntryCount(); ++n) {
        // Every entry is compared, not just the expected one, so a name written to a second entry
        // is caught. With named at -1 no index matches and all must be empty.
        EXPECT_EQ(buffer->GetEntry(n)->name, n == c.named ? "\x96\xBC\x91\x4F" : "") << "entry " << n;
      }
      EXPECT_TRUE(Stack().empty());
    }
  }
}

TEST_F(GameCommandTest, AutoSaveCapturesTheScreenAndSavesOnceAtATime) {
  MakeGameParts();
  ScreenMarker marker;
  ScriptValues& values = document_->GetFlags().values;
  // Value 54 is the mark of a running save, so the list must reach beyond that index before the
  // command and the test use it.
  values.resize(60);
  SetConfigInt("/Config/SceneSkip", 1);  // acts while skipping too
  Command(14);
  // The save ran with the screen captured and the running mark set; afterwards capture is no
  // longer allowed, the capture stays marked, and the mark is cleared.
  ASSERT_EQ(log_.statusAtAutoSave.size(), 1u);
  // These were noted during the save itself: the capture had already been made while it was still
  // allowed, and the mark was 1.
  EXPECT_EQ(log_.statusAtAutoSave[0], CGameParts::kCaptureAllowed | CGameParts::kCaptured);
  EXPECT_EQ(log_.markAtAutoSave[0], 1);
  EXPECT_EQ(FindGameParts()->GetGameStatus(), CGameParts::kCaptured);
  EXPECT_EQ(values[54].integer, 0);
  EXPECT_EQ(LayerPixel(document_->GetCaptureLayer(), 100, 100), kMarker);
  // The pixel just left of the square is opaque black, so the capture holds the square in its
  // place and not a screen filled with its colour.
  EXPECT_EQ(LayerPixel(document_->GetCaptureLayer(), 99, 100), 0xFF000000u);
  EXPECT_TRUE(messages_.empty());

  // While a save runs (the mark set), nothing is saved, the skip is noted for the tests and the
  // mark is cleared.
  {
    // The notes are collected only while this object lives; its own block keeps them apart from
    // those of the next part.
    NotedStates noted;
    values[54] = CScriptValue(1);
    Command(14);
    EXPECT_EQ(noted.Details("auto-save-skipped"), std::vector<std::string>{"value 54"});
  }
  // Still the one save from the first command.
  EXPECT_EQ(log_.statusAtAutoSave.size(), 1u);
  EXPECT_EQ(values[54].integer, 0);
  EXPECT_TRUE(Stack().empty());

  // Without the game parts there is no save screen to do it: nothing is saved, and the skip is
  // noted.
  DeleteGameParts();
  {
    NotedStates noted;
    Command(14);
    EXPECT_EQ(noted.Details("auto-save-skipped"), std::vector<std::string>{"no save screen"});
  }
  EXPECT_EQ(log_.statusAtAutoSave.size(), 1u);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(GameCommandTest, MovieVolumeSetsAndClearsTheOverride) {
  MakeGameParts();
  MovieVolume* record = FindGameParts()->GetMovieVolume();
  ASSERT_NE(record, nullptr);
  // Sub 0 takes two more values, the kind and then the value: here 2 and 80.
  Command(15, {Int(0), Int(2), Int(80)});
  EXPECT_EQ(record->kind, 2);
  EXPECT_EQ(record->value, 80);
  Command(15, {Int(5), Int(1)});  // another sub takes nothing more and changes nothing
  EXPECT_EQ(record->kind, 2);
  EXPECT_EQ(Stack(), std::vector<int32_t>{1});
  // Removes the 1 that the unknown sub left, so the empty stack at the end speaks for sub 1 alone.
  document_->GetScriptEngine().Pop();
  Command(15, {Int(1)});
  // A kind of 0 with a value of -1 is the state without an override.
  EXPECT_EQ(record->kind, 0);
  EXPECT_EQ(record->value, -1);
  EXPECT_TRUE(Stack().empty());
}

TEST_F(GameCommandTest, InformationPopUpBySubAndWhileSkipping) {
  MakeGameParts();
  struct Case {
    std::vector<CScriptValue> popped;
    bool skipping;
    std::vector<std::string> calls;
    std::vector<int32_t> stack;
  };
  // While skipping only sub 2 still reaches the pop-up, but sub 0 takes its text all the same. Sub
  // 4 pushes 7 in both modes without a logged call, and the unknown sub 9 does nothing.
  const Case cases[] = {
      {{Int(0), Text("line")}, false, {"add line"}, {}},
      {{Int(1)}, false, {"show"}, {}},
      {{Int(2)}, false, {"clear"}, {}},
      {{Int(3)}, false, {"clear pending"}, {}},
      {{Int(4)}, false, {}, {7}},
      {{Int(9)}, false, {}, {}},
      {{Int(0), Text("line")}, true, {}, {}},
      {{Int(1)}, true, {}, {}},
      {{Int(2)}, true, {"clear"}, {}},
      {{Int(3)}, true, {}, {}},
      {{Int(4)}, true, {}, {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sub " + std::to_string(c.popped[0].integer) + (c.skipping ? " skipping" : ""));
    SetConfigInt("/Config/SceneSkip", c.skipping ? 1 : 0);
    log_.info.clear();
    Command(44, c.popped);
    EXPECT_EQ(log_.info, c.calls);
    EXPECT_EQ(Stack(), c.stack);
    while (document_->GetScriptEngine().GetStackSize() > 0) document_->GetScriptEngine().Pop();
  }
  EXPECT_TRUE(messages_.empty());

  // Without a pop-up not even the sub is taken.
  DeleteGameParts();
  // The 4 is still on the stack afterwards, unlike above, where the sub was taken even when
  // skipping.
  Command(44, {Int(4)});
  EXPECT_EQ(Stack(), std::vector<int32_t>{4});
}

TEST_F(GameCommandTest, BackgroundVoicesGoToTheNamedPlayer) {
  SetConfigInt("/Config/SceneSkip", 1);  // acts while skipping too
  IBGVPlay* second = GetBGVPlayer(1);
  // The player's index is the last value, after the file name. Sub 2 adds to the list that sub 0
  // began, so the two files stand in the order given.
  Command(961, {Int(0), Text("rv_a001.ogg"), Int(1)});
  Command(961, {Int(2), Text("rv_b002.ogg"), Int(1)});
  EXPECT_EQ(second->GetFiles(), (std::vector<std::string>{"rv_a001.ogg", "rv_b002.ogg"}));
  EXPECT_TRUE(GetBGVPlayer(0)->GetFiles().empty());
  second->Execute();  // the task's turn: the first file plays
  // The second player speaks on channel 2, hence voices_[2]; its play call is the middle one of
  // the three.
  ASSERT_EQ(voices_[2].calls.size(), 3u);
  EXPECT_EQ(voices_[2].calls[1], "play rv_a001.ogg");

  // 3 forgets the place but lets the voice play on.
  Command(961, {Int(3), Int(1)});
  EXPECT_EQ(second->GetIndex(), -1);
  EXPECT_EQ(second->GetFiles().size(), 2u);
  EXPECT_EQ(voices_[2].calls.size(), 3u) << "nothing stopped";

  Command(961, {Int(4), Int(1)});
  // Sub 4 fades the voice out before stopping it and empties the list, while sub 1 further down
  // stops it at once.
  EXPECT_EQ(voices_[2].calls.back(), "fade 60 -5000 stop");
  EXPECT_TRUE(second->GetFiles().empty());
  // Gives the player a file again, so that sub 1 has something to clear.
  Command(961, {Int(0), Text("rv_c003.ogg"), Int(1)});
  Command(961, {Int(1), Int(1)});
  EXPECT_EQ(voices_[2].calls.back(), "stop clear");
  EXPECT_TRUE(second->GetFiles().empty());

  // A player that does not exist and an unknown sub change nothing; the stack is as expected.
  Command(961, {Int(0), Text("rv_d004.ogg"), Int(2)});
  Command(961, {Int(7)});
  EXPECT_TRUE(GetBGVPlayer(0)->GetFiles().empty());
  EXPECT_TRUE(voices_[1].calls.empty());
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(GameCommandTest, QueryInputAnswersThePendingSkipLatches) {
  struct Case {
    uint32_t skipLatch;
    uint32_t readSkipLatch;
    bool noModifier;
    int32_t result;
  };
  // Either latch alone makes the answer 1. With the status bit set the answer is 0 even though
  // both latches are on.
  const Case cases[] = {
      {0, 0, false, 0},
      {1, 0, false, 1},
      {0, 1, false, 1},
      {1, 1, true, 0},
  };
  CInput* input = GetInput();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.skipLatch) + " " + std::to_string(c.readSkipLatch) + (c.noModifier ? " off" : ""));
    input->SetSkipLatch(c.skipLatch);
    input->SetReadSkipLatch(c.readSkipLatch);
    if (c.noModifier) document_->GetFlags().SetStatusBits(CInput::kNoModifierFlag);
    Command(1009);
    // Clearing a bit that was not set does no harm, so no condition is needed here.
    document_->GetFlags().ClearStatusBits(CInput::kNoModifierFlag);
    EXPECT_EQ(Stack(), std::vector<int32_t>{c.result});
    document_->GetScriptEngine().Pop();
  }
  // The last case leaves both latches on, and the input object is not the test's own, so they are
  // put back to 0.
  input->SetSkipLatch(0);
  input->SetReadSkipLatch(0);
}

TEST_F(GameCommandTest, EmptyThumbnailHoldsWidthTimesHeightPixelsOfZero) {
  SetConfigInt("/Config/SceneSkip", 1);  // acts while skipping too
  Command(1010, {Int(3), Int(4), Int(5)});
  // The file is bare pixels of four bytes with no header: 4 * 5 * 4 = 80 zero bytes for slot 3.
  EXPECT_EQ(ReadFile(SaveFile("thm003")), std::vector<uint8_t>(4 * 5 * 4, 0));
  EXPECT_TRUE(messages_.empty());
  // A size no thumbnail has is refused before anything is written.
  Command(1010, {Int(4), Int(-1), Int(5)});
  // 65536 * 65536 is 2 to the power of 32, which would wrap to 0 in 32 bits and pass for an empty
  // picture if the size were not checked first.
  Command(1010, {Int(5), Int(65536), Int(65536)});
  EXPECT_EQ(messages_.size(), 2u);
  EXPECT_FALSE(std::ifstream(SaveFile("thm004")).good());
  EXPECT_FALSE(std::ifstream(SaveFile("thm005")).good());
  EXPECT_TRUE(Stack().empty());
}

TEST_F(GameCommandTest, FilesThatCannotBeWrittenAreToldToThePlayer) {
  // Both pictures exist beforehand, so the test can tell a failed write that keeps the old file
  // from one that has already emptied it.
  WriteHostFile(GameFile("shot.bmp"), "old picture");
  WriteHostFile(GameFile("shots/day1.bmp"), "old day");
  const struct {
    int32_t command;
    std::vector<CScriptValue> popped;
    std::string file;   // the host path
    std::string named;  // as the message names it: with the host's separators
    std::string old;    // what it holds before and after
  } cases[] = {
      {1010, {Int(6), Int(4), Int(5)}, SaveFile("thm006"), SaveFile("thm006"), ""},
      {10009, {Text("shot.bmp")}, GameFile("shot.bmp"), "shot.bmp", "old picture"},
      {10009, {Text("shots\\day1.bmp")}, GameFile("shots/day1.bmp"), "shots/day1.bmp", "old day"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    messages_.clear();
    // From here on writes fail with a full disk, while a result of 0 lets other file operations go
    // ahead as usual.
    platform::SetFileErrorSource([](platform::FileOp op, const std::string&) -> uint32_t {
      return op == platform::FileOp::Write ? platform::kErrorDiskFull : 0u;
    });
    Command(c.command, c.popped);
    // Taken back before anything is checked, because a failing ASSERT leaves the test and would
    // keep the error source set for later ones.
    platform::SetFileErrorSource(nullptr);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find("\n" + c.named + " が作成出来ません。\nディスクに十分な空き領域がありません。"),
              std::string::npos)
        << messages_[0];
    // The failed write must leave the target as it was, with neither a cut-off picture nor a lost
    // one.
    EXPECT_EQ(ReadHostFile(c.file), c.old);
  }
}

TEST_F(GameCommandTest, AScreenPictureFolderLosesTheLeftoversOfPicturesACrashCutOff) {
  // The form of a leftover is a dot, the picture's name, another dot and six characters, in the
  // folder the new picture goes to.
  const std::string leftover = GameFile("shots/.day1.bmp.aB3dE9");
  // Each of these misses the form in one point: no leading dot, five characters instead of six, or
  // another folder. They could be the player's own files and must stay.
  const std::vector<std::string> kept = {GameFile("shots/day1.bmp.aB3dE9"), GameFile("shots/.day1.bmp.aB3dE"),
                                         GameFile("other/.day1.bmp.aB3dE9")};
  WriteHostFile(leftover, std::string(1000, 'x'));
  for (const std::string& path : kept) WriteHostFile(path, "x");
  Command(10009, {Text("shots\\day1.bmp")});
  EXPECT_TRUE(messages_.empty());
  EXPECT_FALSE(HostFileExists(leftover));
  for (const std::string& path : kept) EXPECT_TRUE(HostFileExists(path)) << path;
  // 54 bytes of headers and 1280 * 3 * 720 = 2764800 of pixels, so the picture itself was written
  // in full.
  EXPECT_EQ(ReadFile(GameFile("shots/day1.bmp")).size(), 54u + 1280 * 3 * 720);
}

TEST_F(GameCommandTest, ChoiceFileOfASlot) {
  Command(1011, {Int(7)});
  // Slot 7 gives sel007, and the file is exactly the serialised choices, with nothing added around
  // them.
  EXPECT_EQ(ReadFile(SaveFile("sel007")), document_->GetChoiceSave()->Serialize());
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(GameCommandTest, SceneSkipEndsAndStopsByTheMessageWindowFaceCommand) {
  const int32_t end = ToInt(MessageWindowFaceCommand::kEndSceneSkip);
  const int32_t stop = ToInt(MessageWindowFaceCommand::kStopSceneSkip);
  // Sets both the setting and the latch, since ending or stopping the skip has to clear the two of
  // them.
  auto skip = [] {
    SetConfigInt("/Config/SceneSkip", 1);
    GetInput()->SetSkipLatch(1);
  };
  Command(10, {Int(end)});
  EXPECT_FALSE(HostFileExists(SaveFile("FLAG121"))) << "the end acts only while skipping";
  skip();
  Command(10, {Int(stop)});
  EXPECT_EQ(GetConfigInt("/Config/SceneSkip", 1), 0);
  EXPECT_EQ(GetInput()->GetSkipLatch(), 0u);
  EXPECT_FALSE(HostFileExists(SaveFile("FLAG121"))) << "a stop does not restart";

  skip();
  ASSERT_EQ(CFuncFlag().WriteFlagFile(0), 1);  // where the shared flags go
  // The screen's cover plays its fade on a task thread of the test's own.
  CAppTask tasks;
  // The event ends the task thread; the end command needs that thread running so that its fade can
  // move on.
  CEvent stopTasks(true);
  // The sprite gets the list before the thread starts, so its fade lands on tasks and not on
  // another list.
  document_->GetEffectSprite()->SetTaskList(&tasks);
  std::thread taskThread([&] { RunTaskThread(&tasks, stopTasks); });
  try {
    Command(10, {Int(end)});
    ADD_FAILURE() << "the end at an unread message came back";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
  }
  // The thread must be told to stop and joined before tasks and stopTasks go out of scope, and a
  // std::thread destroyed while still joinable ends the program. For the same reason no ASSERT
  // stands between its start and the join.
  stopTasks.Set();
  taskThread.join();
  // The list is local to this test, so the sprite, which lives on in the document, has to let go
  // of it.
  document_->GetEffectSprite()->SetTaskList(nullptr);
  EXPECT_TRUE(document_->GetEffectSprite()->IsVisible());
  // The end writes a restart point under number 121: flags, save data and choices together.
  for (const char* file : {"FLAG121", "SaveData121.dat", "sel121"}) EXPECT_TRUE(HostFileExists(SaveFile(file))) << file;
  EXPECT_EQ(GetConfigInt("/Config/SceneSkip", 1), 0);
  EXPECT_EQ(GetInput()->GetSkipLatch(), 0u);
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(GameCommandTest, RedrawPresentsTheScreen) {
  // The start of the document may already have presented the screen, so only the difference is
  // compared.
  const int before = config_->script->presents;
  Command(10008);
  EXPECT_EQ(config_->script->presents, before + 1);
  EXPECT_TRUE(Stack().empty());
}

TEST_F(GameCommandTest, ScreenBitmapIsTheCapturedScreenBottomUpIn24Bits) {
  ScreenMarker marker;
  Command(10009, {Text("shot.bmp")});
  EXPECT_TRUE(messages_.empty());
  EXPECT_TRUE(Stack().empty());
  const std::vector<uint8_t> file = ReadFile(GameFile("shot.bmp"));
  // A bitmap row is padded to a multiple of four bytes; 1280 * 3 = 3840 already is one, so no
  // padding has to be counted.
  constexpr uint32_t kRow = 1280 * 3;
  // Fatal on purpose: the reads below index straight into the file and need its full length.
  ASSERT_EQ(file.size(), 54u + kRow * 720);
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(Le32(file, 2), file.size());
  EXPECT_EQ(Le32(file, 10), 54u);    // pixels after the two headers
  EXPECT_EQ(Le32(file, 14), 40u);    // the info header's size
  EXPECT_EQ(Le32(file, 18), 1280u);  // width
  EXPECT_EQ(Le32(file, 22), 720u);   // height: positive, rows bottom-up
  EXPECT_EQ(Le16(file, 28), 24u);    // bits per pixel
  // B, G, R of a pixel; the file's first row is the screen's last.
  auto pixel = [&](uint32_t x, uint32_t y) {
    // Row y lies 719 - y rows into the pixels. For (100, 100) that is 54 + 619 * 3840 + 300 =
    // 2377314.
    const size_t at = 54 + size_t{719 - y} * kRow + size_t{x} * 3;
    return std::vector<uint8_t>{file[at], file[at + 1], file[at + 2]};
  };
  // The marker 0xFF204080 has red 20, green 40 and blue 80, which the file holds in the order
  // blue, green, red.
  EXPECT_EQ(pixel(100, 100), (std::vector<uint8_t>{0x80, 0x40, 0x20}));
  EXPECT_EQ(pixel(109, 109), (std::vector<uint8_t>{0x80, 0x40, 0x20}));
  EXPECT_EQ(pixel(110, 100), (std::vector<uint8_t>{0, 0, 0}));
  // Row 615 is the file's row 104. In a top-down file rows 100 to 109 would hold the square, so
  // black here proves the order.
  EXPECT_EQ(pixel(100, 615), (std::vector<uint8_t>{0, 0, 0}));  // where a top-down file has the square
  // The capture layer keeps the screen.
  EXPECT_EQ(LayerPixel(document_->GetCaptureLayer(), 105, 105), kMarker);

  // A file that cannot be written is said so.
  Command(10009, {Text("")});
  EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(GameCommandTest, ScreenBitmapNamesStayInsideTheGameFolder) {
  const std::string outside = temp_ / "outside.bmp";  // beside the game folder
  const struct {
    std::string name;        // as the script gives it
    std::string written;     // the host file, empty when the name is refused
    std::string notWritten;  // where a name that escaped would have written
  } cases[] = {
      {EnginePath(outside), "", outside},
      {outside, "", outside},
      {"../outside.bmp", "", outside},
      {"shots/../../outside.bmp", "", outside},
      {"..\\outside.bmp", "", outside},
      {"shot.bmp", GameFile("shot.bmp"), ""},
      {"shots\\day1.bmp", GameFile("shots/day1.bmp"), ""},
  };
  for (const auto& c : cases) {
    // Removed before each case, so that a file written by one name cannot be blamed on the next;
    // removing a file that is not there is no error.
    std::filesystem::remove(outside);
    messages_.clear();
    Command(10009, {Text(c.name)});
    EXPECT_TRUE(Stack().empty()) << c.name;
    if (c.written.empty()) {
      // A refused name gives exactly one message, and its argument is still taken from the stack.
      EXPECT_EQ(messages_.size(), 1u) << c.name;
      EXPECT_FALSE(std::ifstream(c.notWritten).good()) << c.name;
    } else {
      EXPECT_TRUE(messages_.empty()) << c.name;
      EXPECT_EQ(ReadFile(c.written).size(), 54u + 1280 * 3 * 720) << c.name;
    }
  }
}

}  // namespace

TEST_F(GameCommandTest, KeyWaitTakesSevenArgumentsAlsoWhileSkipping) {
  // No screen layer 0 to reveal on: the player is told, and a time-out of -1 lies in the past.
  const std::vector<CScriptValue> arguments = {Int(10), Int(20), Int(30), Int(40), Int(1), Int(5), Int(-1)};
  Command(1000, arguments);
  EXPECT_TRUE(Stack().empty());
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("スプライトレイヤー 0"), std::string::npos) << messages_[0];

  // While skipping nothing is shown or waited for, and the stack does not grow.
  messages_.clear();
  // The same seven values are passed again, so the empty stack shows that skipping takes them all.
  SetConfigInt("/Config/SceneSkip", 1);
  Command(1000, arguments);
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(GameCommandTest, MessageFadeSpriteCommandsGoToTheGamePartsObject) {
  // The real message window parts are used here, because the test looks at the cover inside the
  // real fade sprite. The makers have to be set before CreateParts, which uses them.
  GamePartMakers makers;
  AddMessageWindowParts(makers, MakeScreenContext, GameScreenLayerState());
  SetGamePartMakers(std::move(makers));
  GetGameParts()->CreateParts();
  // The cast reaches GetCover, which the test needs, and gives null if the parts made some other
  // class.
  auto* fade = dynamic_cast<CMesFadeSprite*>(GetGameParts()->GetMessageFadeSprite());
  ASSERT_NE(fade, nullptr);
  SetConfigInt("/Config/SceneSkip", 1);  // it knows no skipping
  Command(1003, {Int(static_cast<int32_t>(MessageFadeCommand::kCreate))});
  ASSERT_NE(fade->GetCover(), nullptr);
  Command(1003, {Int(static_cast<int32_t>(MessageFadeCommand::kRelease))});
  EXPECT_EQ(fade->GetCover(), nullptr);
  Command(1003, {Int(9), Int(4)});
  EXPECT_EQ(Stack(), std::vector<int32_t>{4}) << "an unknown function takes nothing more";
}

namespace {

// A message window that does nothing but count the hints it is asked to show. The count lies in
// the test, behind a pointer, because the window belongs to the game parts once it is made; the
// counter must therefore outlive any hint call.
class CountingMessageWindow final : public IMesWnd {
 public:
  explicit CountingMessageWindow(int* hints) : hints_(hints) {}
  CScriptValue DoModal() override { return CScriptValue(0); }
  void ShowWindowAnimated(bool) override {}
  void ApplyWindowColor() override {}
  void ResetWindow() override {}
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override { return CScriptValue(0); }
  void ShowNotebookHint() override { ++*hints_; }

 private:
  int* hints_;
};

}  // namespace

TEST_F(GameCommandTest, TheNotebookHintGoesToTheMessageWindowUnlessSkipping) {
  int hints = 0;
  // Registered before MakeGameParts, so that the parts pick up this window when they are made.
  RegisterScreen<ScreenId::kMessageWindow>([&hints] { return std::make_unique<CountingMessageWindow>(&hints); });
  MakeGameParts();
  const CScriptValue notebookHint = Int(ToInt(MessageWindowFaceCommand::kNotebookHint));
  Command(ToInt(GameCommand::kMessageWindowFace), {notebookHint});
  EXPECT_EQ(hints, 1);
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(messages_.empty()) << messages_.front();

  SetConfigInt("/Config/SceneSkip", 1);
  Command(ToInt(GameCommand::kMessageWindowFace), {notebookHint});
  // Still 1 from the first command: the hint is dropped while skipping, but the sub is taken from
  // the stack.
  EXPECT_EQ(hints, 1);
  EXPECT_TRUE(Stack().empty());
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}
