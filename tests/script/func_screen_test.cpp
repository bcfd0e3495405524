/*
 * Runs numbered library calls for fonts, text numbers, fades, shake and movies in assembled
 * scripts and checks the pixels, layers, system values and stack they leave. Run puts a fixed
 * set-up in front of a case's calls, makes a new document and drives it to its end while a second
 * thread plays the animations. Movie calls are checked against a recording player installed in
 * place of a real one, and the number formatting is tested directly, without a document.
 */
#include "script/func_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/screen_sizes.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "frame/win_hook.h"
#include "graphics/fade_sprite.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "platform/event.h"
#include "platform/win_constants.h"
#include "platform/window_host.h"
#include "script/document_fixture.h"
#include "script/history.h"
#include "script/ifunc.h"
#include "script/movie_control.h"

namespace {

constexpr uint32_t kFill = 0xFF2040A0;  // the picture on the screen before a shake
// In hexadecimal this is 0x57, so bits 0x80, 0x800 and 0x2000 are clear. Cases can add one of them
// and later expect exactly this value once it is cleared.
constexpr int32_t kStatus = 87;         // the status word a new document starts with

// One call; the arguments in the order the function pops them.
std::string Call(int library, int function, const std::vector<std::string>& popped = {}) {
  return LibraryCall(library, function, popped);
}

// The index is pushed after the value, so stsys finds it on top. The text ends with a line break,
// which lets calls and settings be joined by plain concatenation.
std::string SetSystem(int index, int64_t value) {
  return "push " + std::to_string(value) + "\npush " + std::to_string(index) + "\nstsys\n";
}

uint32_t Pixel(ILayer* layer, int32_t x, int32_t y) { return LayerPixel(layer, x, y); }

class FuncScreenTest : public DocumentFixture {
 protected:
  // The calls after a set-up: layer 1 (64 x 32, software, on the draw list) filled with kFill and
  // shown, the message text going into it at (100, 10) with 20-pixel cells, a history of four
  // entries, pattern 0 in the data archive. Scenes are skipped when asked.
  CTalvirDoc& Run(const std::string& calls, bool sceneSkip = false) {
    const std::string setup = Call(19, 0, {"1", "64", "32", "5", "0"}) +
                              Call(19, 6, {"0", "0", "64", "32", "1", std::to_string(kFill), "1"}) +
                              Call(19, 10, {"1"}) + SetSystem(30, 20) + SetSystem(31, 24) + SetSystem(48, 1280) +
                              SetSystem(49, 720) + SetSystem(50, 100) + SetSystem(51, 10) + SetSystem(53, 1);
    // Set-up and case form one script. The set-up leaves nothing on the stack, so whatever is
    // there at the end comes from the case's own calls.
    MakeGame({{"start.mes", setup + calls + "end"}});
    const ScreenSize screen = GetOriginalScreenSize();
    // The pattern has one byte for each pixel of the original screen, so its size follows the
    // screen size. The cast makes the multiplication happen in size_t.
    WriteArchive(GameFile("data.arc"),
                 {{"00.bin", std::vector<uint8_t>(static_cast<size_t>(screen.width) * screen.height, 0)}}, false);
    document_.reset();
    document_ = std::make_unique<CTalvirDoc>();
    document_->Create();
    document_->GetScriptEngine().GetHistory()->Create(4);
    // Clearing the messages after Create leaves just those reported while the script runs.
    messages_.clear();
    // Written on every run, so a case that skips scenes does not pass the setting on to the next.
    SetConfigInt("/Config/SceneSkip", sceneSkip ? 1 : 0);
    // The fades play their animations on a task thread of the test's own.
    CAppTask tasks;
    CEvent stop(true);
    // The sprite gets the task list before the script's first step, so a fade called by the script
    // already finds it, and the thread below works through the same list.
    document_->GetEffectSprite()->SetTaskList(&tasks);
    std::thread taskThread([&] { RunTaskThread(&tasks, stop); });
    RunToEnd();
    // The thread uses tasks and stop by reference, so it is told to end and is joined before
    // either goes out of scope. Destroying a thread that was not joined would end the program.
    stop.Set();
    taskThread.join();
    // The document lives on after this function while the task list does not, so the sprite must
    // not keep the pointer.
    document_->GetEffectSprite()->SetTaskList(nullptr);
    return *document_;
  }
};

struct LibraryCase {
  const char* what;
  std::string calls;
  // Receives the document after it has ended and the integers left on the stack, oldest first. An
  // ASSERT inside it leaves just this function, and the remaining cases still run.
  std::function<void(CTalvirDoc&, std::vector<int32_t> stack)> check;
  bool sceneSkip = false;
};

int32_t Sv(CTalvirDoc& d, size_t n) { return d.GetFlags().systemValues[n].integer; }

TEST_F(FuncScreenTest, LibraryCallsByNumber) {
  const LibraryCase cases[] = {
      // --- 10: fonts
      {"10/0 and 10/1 size the two fonts", Call(10, 0, {"24", "30"}) + Call(10, 1, {"12", "14"}),
       [](CTalvirDoc& d, std::vector<int32_t> stack) {
         // The first argument popped is the width. 10/0 sets font 0 and 10/1 sets font 1, and the
         // different sizes would show if either touched the other.
         EXPECT_EQ(d.GetFont(0)->GetCellWidth(), 24);
         EXPECT_EQ(d.GetFont(0)->GetCellHeight(), 30);
         EXPECT_EQ(d.GetFont(1)->GetCellWidth(), 12);
         EXPECT_EQ(d.GetFont(1)->GetCellHeight(), 14);
         EXPECT_TRUE(stack.empty());
       }},
      {"10/2 leaves its arguments", Call(10, 2, {"24", "30"}),
       [](CTalvirDoc&, std::vector<int32_t> stack) {
         // The arguments are still there in the order they were pushed: 24 would have been popped
         // first, so it is last in the list.
         EXPECT_EQ(stack, (std::vector<int32_t>{30, 24}));
       }},
      // --- 11: numbers in the text
      {"11/0 draws padded full-width digits and moves the pen by two bytes each",
       SetSystem(40, 1) + SetSystem(41, 3) + Call(11, 0, {"7"}),
       [](CTalvirDoc& d, std::vector<int32_t>) {
         // With system value 41 at 3, the 7 is drawn as 007. Each full-width digit counts as two
         // bytes of half a 20-pixel cell, so the pen moves 3 * 2 * 10 = 60 pixels, from 100 to
         // 160. The unpadded 12345 in the next case moves it 5 * 10, to 150.
         EXPECT_EQ(Sv(d, 50), 100 + 3 * 2 * 10);
         EXPECT_EQ(Sv(d, 51), 10);
       }},
      {"11/0 draws half-width digits without padding", SetSystem(40, 0) + SetSystem(41, 0) + Call(11, 0, {"12345"}),
       [](CTalvirDoc& d, std::vector<int32_t>) { EXPECT_EQ(Sv(d, 50), 100 + 5 * 10); }},
      {"11/0 records the text instruction while recording",
       SetSystem(40, 1) + SetSystem(41, 3) + SetSystem(55, kStatus | 0x80) + Call(11, 0, {"7"}),
       [](CTalvirDoc& d, std::vector<int32_t>) {
         CHistoryEntry* entry = d.GetScriptEngine().GetHistory()->GetCurrentEntry();
         ASSERT_NE(entry, nullptr);
         // The entry is the instruction number 10, two padding zeros and the seven at two bytes
         // each, and two closing zero bytes. Recording is switched on by bit 0x80 of the status
         // word.
         EXPECT_EQ(entry->code, (std::vector<uint8_t>{10, 0x82, 0x4F, 0x82, 0x4F, 0x82, 0x56, 0, 0}));
         EXPECT_TRUE(d.GetFlags().TestStatus(CScriptFlags::kStatusEntryOpen));
       }},
      {"11/1 takes nothing", Call(11, 1, {"7"}),
       [](CTalvirDoc& d, std::vector<int32_t> stack) {
         // The 7 stays on the stack and the pen has not moved from where the set-up put it.
         EXPECT_EQ(stack, std::vector<int32_t>{7});
         EXPECT_EQ(Sv(d, 50), 100);
       }},
      // --- 13: functions that only take their arguments
      {"13 pops one, two or no values by number",
       "push 99\n" + Call(13, 0, {"1"}) + Call(13, 1, {"1", "2"}) + Call(13, 2, {"1", "2"}) + Call(13, 3, {"1", "2"}) +
           Call(13, 4, {"1", "2"}) + Call(13, 5, {"1", "2"}) + Call(13, 6) + Call(13, 7) + Call(13, 8, {"1", "2"}) +
           Call(13, 9, {"1", "2"}),
       [](CTalvirDoc&, std::vector<int32_t> stack) { EXPECT_EQ(stack, std::vector<int32_t>{99}); }},
      // --- 20: fades
      {"20/0 fills the cover with the colour and fades it in; 20/4 tells", Call(20, 0, {"0x00FF00", "2"}) + Call(20, 4),
       [](CTalvirDoc& d, std::vector<int32_t> stack) {
         // The colour is popped before the time. After the fade the cover stays visible at full
         // alpha, green pixels have the alpha byte FF added, and 20/4 answers 1.
         CFadeSprite* fade = d.GetEffectSprite();
         EXPECT_EQ(fade->IsVisible(), 1);
         EXPECT_EQ(fade->GetAlpha(), 255);
         EXPECT_EQ(Pixel(fade->GetLayer(), 3, 3), 0xFF00FF00u);
         EXPECT_EQ(stack, std::vector<int32_t>{1});
       }},
      {"20/1 fades the cover away (time below 1 is 0)", Call(20, 0, {"0", "-5"}) + Call(20, 1, {"-5"}) + Call(20, 4),
       [](CTalvirDoc& d, std::vector<int32_t> stack) {
         // A time of -5 counts as 0, so both fades still reach their end: the cover comes in and
         // is gone again, and 20/4 answers 0.
         EXPECT_EQ(d.GetEffectSprite()->IsVisible(), 0);
         EXPECT_EQ(stack, std::vector<int32_t>{0});
       }},
      {"20/2 brings the colour cover in through the pattern", Call(20, 2, {"0x0000FF", "0", "2"}) + Call(20, 4),
       [](CTalvirDoc& d, std::vector<int32_t> stack) {
         // The mask drops the alpha byte, so just the colour is compared here.
         EXPECT_EQ(Pixel(d.GetEffectSprite()->GetLayer(), 3, 3) & 0xFFFFFF, 0x0000FFu);
         EXPECT_EQ(stack, std::vector<int32_t>{1});
       }},
      {"20/3 lets the cover vanish through the pattern",
       Call(20, 2, {"0x0000FF", "0", "2"}) + Call(20, 3, {"0", "2"}) + Call(20, 4),
       [](CTalvirDoc&, std::vector<int32_t> stack) { EXPECT_EQ(stack, std::vector<int32_t>{0}); }},
      {"20/0-3 only take their arguments while scenes are skipped",
       Call(20, 0, {"0", "2"}) + Call(20, 2, {"0", "0", "2"}) + Call(20, 1, {"2"}) + Call(20, 3, {"0", "2"}) +
           Call(20, 4),
       [](CTalvirDoc& d, std::vector<int32_t> stack) {
         // The cover was not shown at all. The single 0 comes from 20/4 and also proves that the
         // four fade calls removed their arguments.
         EXPECT_EQ(d.GetEffectSprite()->IsVisible(), 0);
         EXPECT_EQ(stack, std::vector<int32_t>{0});
       },
       true},
      // --- 3: the shake
      {"3/0 copies the screen into layers 100 and 101 at half alpha", Call(3, 0),
       [](CTalvirDoc& d, std::vector<int32_t>) {
         CSpriteLayer* front = d.FindSpriteLayer(100);
         CSpriteLayer* trail = d.FindSpriteLayer(101);
         ASSERT_NE(front, nullptr);
         ASSERT_NE(trail, nullptr);
         EXPECT_EQ(front->GetPriority(), 1u);
         EXPECT_EQ(trail->GetPriority(), 0u);
         EXPECT_EQ(front->GetLayerType(), ILayer::kTexture);
         EXPECT_EQ(front->GetRect()->right, GetOriginalScreenSize().width);
         // The colour is kept and the alpha byte FF becomes 80, so the expected pixel is
         // 0x802040A0.
         EXPECT_EQ(Pixel(front, 2, 2), (kFill & 0xFFFFFF) | 0x80000000u);
         EXPECT_EQ(Pixel(trail, 63, 31), (kFill & 0xFFFFFF) | 0x80000000u);
         // Layer 1 ends at (63, 31), so this point lies just outside it. Its alpha shows that the
         // rest of the screen was copied at half strength too.
         EXPECT_EQ(Pixel(front, 64, 32) >> 24, 0x80u);
       }},
      {"3/1 moves 100 to the offsets and 101 half as far, both shown",
       Call(3, 0) + Call(3, 0) + Call(3, 1, {"4", "4"}) + Call(3, 1, {"11", "-7"}),
       [](CTalvirDoc& d, std::vector<int32_t>) {
         // The script calls 3/0 twice and 3/1 twice, so the checks also cover a repeated start and
         // show that the last offsets replace the earlier ones instead of adding to them.
         CSpriteLayer* front = d.FindSpriteLayer(100);
         CSpriteLayer* trail = d.FindSpriteLayer(101);
         ASSERT_NE(front, nullptr);
         EXPECT_EQ(front->IsVisible(), 1);
         EXPECT_EQ(trail->IsVisible(), 1);
         EXPECT_EQ(front->GetPosition().x, 11);
         EXPECT_EQ(front->GetPosition().y, -7);
         // Half the offset is rounded towards zero: 11 / 2 is 5 and -7 / 2 is -3. An arithmetic
         // shift would give -4 for the second.
         EXPECT_EQ(trail->GetPosition().x, 5);
         EXPECT_EQ(trail->GetPosition().y, -3);
       }},
      {"3/2 removes both layers; again it does nothing", Call(3, 0) + Call(3, 1, {"4", "4"}) + Call(3, 2) + Call(3, 2),
       [](CTalvirDoc& d, std::vector<int32_t>) {
         EXPECT_EQ(d.FindSpriteLayer(100), nullptr);
         EXPECT_EQ(d.FindSpriteLayer(101), nullptr);
       }},
      // --- 23: movies
      {"23/0 and 23/1 only take their arguments while scenes are skipped",
       Call(23, 0, {"\"op.mpg\""}) + Call(23, 1, {"\"op.mpg\"", "2"}),
       [](CTalvirDoc&, std::vector<int32_t> stack) { EXPECT_TRUE(stack.empty()); }, true},
      {"23/2, 23/5 do nothing without a movie; 23/3 ends at once with 0; 23/4 clears the playing bit",
       SetSystem(55, kStatus | 0x2000) + Call(23, 2) + Call(23, 5) + Call(23, 3) + Call(23, 4),
       [](CTalvirDoc& d, std::vector<int32_t> stack) {
         // The 0 is the answer of 23/3, which has no movie to wait for. The script set bit 0x2000
         // itself beforehand, so its absence on the next line is the work of 23/4.
         EXPECT_EQ(stack, std::vector<int32_t>{0});
         EXPECT_EQ(Sv(d, 55), kStatus);
       }},
  };
  for (const LibraryCase& c : cases) {
    SCOPED_TRACE(c.what);
    CTalvirDoc& document = Run(c.calls, c.sceneSkip);
    c.check(document, Stack());
    // The streamed part is evaluated when the check fails, and then there is at least one message,
    // so front() is not called on an empty list.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
  }
}

// The document's movie player as library 23 sees it: a journal of the calls, and a movie that
// plays for a number of looks at it.
class MovieJournal final : public IMovieControl {
 public:
  void SetVolume(int32_t volume) override { calls.push_back("volume " + std::to_string(volume)); }
  // Makes a movie current, so that pause and resume calls later in the same script have a stream
  // to act on. Start and Open are recorded without changing that state.
  void PlayWhole(const std::string& name) override {
    calls.push_back("play " + name);
    current = true;
  }
  void Start(const std::string& name, int32_t segment) override {
    calls.push_back("start " + name + " " + std::to_string(segment));
  }
  void Open(const std::string& name, int32_t segment) override {
    calls.push_back("open " + name + " " + std::to_string(segment));
  }
  void StopStreams() override {
    calls.push_back("stop");
    current = false;
  }
  bool HasCurrent() override { return current; }
  // Each look at a current movie uses up one of looksLeft. With 6, six looks answer true and the
  // seventh answers false and leaves -1; without a current movie nothing is counted.
  bool IsCurrentPlaying() override { return current && looksLeft-- > 0; }
  void PauseCurrent() override { calls.push_back("pause"); }
  void RunCurrent() override { calls.push_back("run"); }

  std::vector<std::string> calls;
  bool current = false;
  int looksLeft = 0;
};

TEST_F(FuncScreenTest, MovieFunctionsGoToThePlayer) {
  MovieJournal player;
  // The player is a local object, so it is taken out again at the end of the test, before it is
  // destroyed.
  SetMovieControl(&player);
  struct Case {
    const char* what;
    std::string calls;
    bool sceneSkip;
    std::vector<std::string> journal;
  } cases[] = {
      {"23/0 and 23/1 only take their arguments while scenes are skipped",
       Call(23, 0, {"\"op.mpg\""}) + Call(23, 1, {"\"op.mpg\"", "2"}),
       true,
       {}},
      {"23/0 plays the whole movie at the music's volume",
       Call(23, 0, {"\"op.mpg\""}),
       false,
       {"volume " + std::to_string(UserSettings().GetMusicVolume()), "play op.mpg"}},
      {"23/1, 23/6 and 23/2",
       Call(23, 1, {"\"op.mpg\"", "2"}) + Call(23, 6, {"\"ed.mpg\"", "1"}) + Call(23, 2),
       false,
       {"start op.mpg 2", "open ed.mpg 1", "stop"}},
      {"23/4 and 23/5 pause and run the current stream",
       Call(23, 0, {"\"op.mpg\""}) + Call(23, 4) + Call(23, 5),
       false,
       {"volume " + std::to_string(UserSettings().GetMusicVolume()), "play op.mpg", "pause", "run"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    player.calls.clear();
    // One player serves all cases, so a movie left current by the previous script is dropped along
    // with its journal.
    player.current = false;
    Run(c.calls, c.sceneSkip);
    EXPECT_EQ(player.calls, c.journal);
    EXPECT_TRUE(Stack().empty());
    EXPECT_TRUE(messages_.empty()) << messages_.front();
  }
  // Pause clears the playing bit of the status word and resume sets it again.
  player.calls.clear();
  CTalvirDoc& paused = Run(SetSystem(55, kStatus | 0x2000) + Call(23, 0, {"\"op.mpg\""}) + Call(23, 4));
  EXPECT_EQ(Sv(paused, 55), kStatus);
  // This run replaces the document that paused refers to, so the check on it has to come first.
  // The script starts with the playing bit clear, which makes the bit set afterwards the effect of
  // 23/5.
  CTalvirDoc& resumed = Run(SetSystem(55, kStatus) + Call(23, 0, {"\"op.mpg\""}) + Call(23, 5));
  EXPECT_EQ(Sv(resumed, 55), kStatus | 0x2000);
  SetMovieControl(nullptr);
}

TEST_F(FuncScreenTest, WaitingForTheMovieEndsAtItsEndOrOnACancelInputWhenAllowed) {
  MovieJournal player;
  SetMovieControl(&player);
  // Ctrl is read from the keyboard of the input object on a window of the test's own.
  platform::WindowDescription description;
  description.width = 640;
  description.height = 480;
  const WindowHandle window = platform::CreateHostWindow(description);
  ASSERT_NE(window, 0u);
  CWinHookList hooks;
  // Connects the shared input object to the window through this hook list; the same list is needed
  // again to disconnect it at the end.
  GetInput()->Create(window, hooks);
  struct Case {
    const char* what;
    int32_t status;
    bool ctrlHeld;
    int32_t result;
  } cases[] = {
      {"the movie ends", kStatus, false, 0},
      {"Ctrl is held but the status word does not allow cutting short", kStatus, true, 0},
      {"Ctrl is held and bit 0x800 allows it", kStatus | 0x800, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The movie is made current directly, so the script needs just the waiting call. It would then
    // play for six looks.
    player.current = true;
    player.looksLeft = 6;
    // Set before the run, so Ctrl is already down when the wait begins, and released afterwards so
    // that the next case starts without it.
    platform::SetKeyDownNow(VK_LCONTROL, c.ctrlHeld);
    Run(SetSystem(55, c.status) + Call(23, 3));
    platform::SetKeyDownNow(VK_LCONTROL, false);
    EXPECT_EQ(Stack(), std::vector<int32_t>{c.result});
    if (c.result == 0) {
      // Below zero means that a seventh look was made and answered that the movie had ended. An
      // early end would leave looks over, as is allowed when the result is 1.
      EXPECT_LT(player.looksLeft, 0) << "the wait went on until the movie ended";
    }
  }
  // Input is disconnected and destroyed while its window and hook list still exist.
  GetInput()->Destroy(hooks);
  DestroyInput();
  platform::DestroyHostWindow(window);
  SetMovieControl(nullptr);
}

// The width is a minimum: 7 at width 3 becomes 007, while 12345 is not shortened. Zero at width 0
// still gives one digit, and a width of 1000 is held to 64 characters, 63 zeros and the 5. The
// largest 32-bit value shows that the number is taken as unsigned.
TEST(FormatScriptNumberTest, PadsAndWidens) {
  const struct {
    uint32_t n;
    uint32_t width;
    bool fullWidth;
    std::string text;
  } cases[] = {
      {7, 3, true, "\x82\x4F\x82\x4F\x82\x56"}, {7, 3, false, "007"},     {12345, 3, false, "12345"},
      {0xFFFFFFFF, 0, false, "4294967295"},     {0, 0, true, "\x82\x4F"}, {5, 1000, false, std::string(63, '0') + "5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatScriptNumber(c.n, c.width, c.fullWidth), c.text) << c.n << " " << c.width;
  }
}

}  // namespace
