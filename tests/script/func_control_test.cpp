/*
 * Runs short assembled scripts to their end and compares the value stack, the reported errors and
 * the state of input, configuration and clock with tables of expected results. Start turns the
 * sources into archives and a new document, RunToEnd steps it, and Stack reads what is left. Time
 * comes from an application object rather than the system, so the length of a wait can be counted
 * exactly, in pumps or in milliseconds. The input object and the platform's key state outlive a
 * document, so the case loops put latches and keys back between runs.
 */
#include "script/func_control.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/archive_writer.h"
#include "frame/input.h"
#include "frame/screen_mapping.h"
#include "frame/user_config.h"
#include "frame/wait_turn.h"
#include "frame/win_hook.h"
#include "graphics/direct3d_app.h"
#include "graphics/fake_render_system.h"
#include "mesasm/assembler.h"
#include "platform/clock.h"
#include "platform/font_lookup.h"
#include "platform/text_codec.h"
#include "platform/win_constants.h"
#include "platform/window_host.h"
#include "script/document.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/game_part_screens.h"

namespace {

// The application as the waits see it: each pump moves the clock on by 10 ms and may give the
// input the case asks for at that pump.
class PumpingApp : public CWinApp {
 public:
  // The counter and the clock move before the callback runs, so an action asked for at pump 3
  // already sees the time 70030, and its key is delivered within that same pump. The result 1
  // tells the caller to go on.
  int PumpMessage() override {
    ++pumps;
    now += 10;
    if (onPump) onPump(pumps);
    return 1;
  }

  uint32_t now = 70000;
  int pumps = 0;
  std::function<void(int)> onPump;
};

// Holds one complete application for a test: clock, fake display, window, input and the current
// document. Documents are replaced from case to case, while the rest stays from SetUp to TearDown.
class ControlLibraryTest : public AppFixture {
 public:
  // A key message as the main window hands it to the input object.
  void KeyMessage(uint32_t message, uint32_t key) { hooks_.Dispatch(window_, message, key, 0); }

 protected:
  void SetUp() override {
    AppFixture::SetUp();
    auto app = std::make_unique<PumpingApp>();
    // A borrowed pointer: app_ takes the ownership two lines further down, and pumping_ stays
    // usable as long as app_ holds the object.
    pumping_ = app.get();
    app->LoadSettings();
    app_ = std::move(app);
    // The source reads the time through pumping_ at each call, so a pump's 10 ms are seen at once.
    // It captures the fixture and must be taken out again before the application goes.
    platform::SetClockSource([this] { return pumping_->now; });
    config_ = std::make_shared<testing_support::FakeSystemConfig>();
    config_->adapters.push_back(testing_support::MakeAdapter(0, 0, 1280, 720));
    // The factory keeps its own share of config_, so the fake render systems it makes all see the
    // same list of adapters. The adapter is added first, because Create on the next line asks for
    // a device.
    SetRenderSystemFactory([config = config_] { return std::make_unique<testing_support::FakeRenderSystem>(config); });
    ASSERT_EQ(GetDirect3DApp()->Create(), 1);
    platform::WindowDescription description;
    description.x = 200;
    description.y = 100;
    description.width = 640;
    description.height = 480;
    window_ = platform::CreateHostWindow(description);
    ASSERT_NE(window_, 0u);
    GetInput()->Create(window_, hooks_);
    SetScreenMapping({0.5f, 0.5f, 40.0f, 20.0f});
    RegisterControlLibraries();
    game_part_screens::Register(&gamePartScreens_);
  }

  // Releases the document while the device, input object and window still exist, then takes the
  // rest down. Ctrl and the cursor are put back explicitly because cases change them, and the
  // clock source goes before the base class can release the application it reads.
  void TearDown() override {
    document_.reset();
    ClearScreenRegistry();
    platform::SetKeyDownNow(VK_LCONTROL, false);
    GetInput()->GetMouse()->ShowCursor(1);
    GetInput()->Destroy(hooks_);
    DestroyInput();
    platform::DestroyHostWindow(window_);
    SetScreenMapping({});
    DeleteDirect3DApp();
    SetRenderSystemFactory(nullptr);
    platform::SetClockSource(nullptr);
    // The documents' fonts filled fontconfig's cache: let it go with the test.
    platform::ReleaseFontLookup();
    AppFixture::TearDown();
  }

  // Builds the game files from pairs of script name and source, then replaces the document; the
  // callers' start.mes is where the run begins. The returned reference lasts until the next Start
  // or TearDown.
  CTalvirDoc& Start(const std::vector<std::pair<std::string, std::string>>& scripts) {
    std::vector<ArchiveMember> members;
    for (const auto& [name, source] : scripts) {
      std::vector<uint8_t> bytes;
      std::string error;
      // A non-fatal check, since the fatal ASSERT macros need a function returning void. A source
      // that does not assemble is reported with the assembler's message and the set-up continues.
      EXPECT_TRUE(mesasm::Assemble(source, &bytes, &error)) << error;
      members.push_back({name, bytes});
    }
    WriteArchive(GameFile("script.arc"), members, true);
    WriteArchive(GameFile("layer.arc"), {}, false);
    WriteArchive(GameFile("data.arc"), {}, true);
    document_.reset();
    document_ = std::make_unique<CTalvirDoc>();
    document_->Create();
    // Errors and pumps are counted from here, so whatever Create reports or pumps is not charged
    // to the script.
    messages_.clear();
    pumping_->pumps = 0;
    return *document_;
  }

  // Step returns 0 once the document has ended. The bound turns a script that hangs into a
  // reported failure; being non-fatal, it lets the caller's own checks still run and show the
  // state reached.
  void RunToEnd() {
    for (int i = 0; i < 1000; ++i) {
      if (document_->Step() == 0) return;
    }
    ADD_FAILURE() << "the document never ended";
  }

  // The value stack, integers as numbers and strings in quotes.
  std::vector<std::string> Stack() {
    // The values are listed from the oldest to the newest, so the last one is the top of the
    // stack. The quotes keep the integer 7 and the string "7" apart in a comparison.
    std::vector<std::string> values;
    for (const CScriptValue& value : document_->GetScriptEngine().GetStack()) {
      values.push_back(value.type == CScriptValue::kString ? "\"" + value.text + "\"" : std::to_string(value.integer));
    }
    return values;
  }

  std::shared_ptr<testing_support::FakeSystemConfig> config_;
  std::unique_ptr<CTalvirDoc> document_;
  PumpingApp* pumping_ = nullptr;
  CWinHookList hooks_;
  WindowHandle window_ = 0;
  game_part_screens::Journal gamePartScreens_;  // the document's game parts need their screens
};

TEST_F(ControlLibraryTest, ScriptLibraryJumpsCallsAndCallsResident) {
  // The called script pushes 3 and ends. A jump therefore leaves just 3, since push 2 is not
  // reached; a call empties the 1 and leaves 3, 2; a resident call leaves 1, 3, 2. With a missing
  // script the caller goes on to push 2 and one error is reported, but the failed jump has already
  // dropped the 1.
  struct Case {
    const char* what;
    const char* start;
    std::vector<std::string> stack;  // when the program has ended
    // The script name the flags hold at the end. It stays next.mes even after a 21/1 call has
    // returned to start.mes, whereas a resident call does not change it.
    const char* flagName;
    size_t errors;
  };
  const Case cases[] = {
      {"21/0 jump: the old script and its values are gone",
       "push 1\ncall 21 0 \"next.mes\"\npush 2\nend",
       {"3"},
       "next.mes",
       0},
      {"21/0 to a missing script: only the values go",
       "push 1\ncall 21 0 \"none.mes\"\npush 2\nend",
       {"2"},
       "start.mes",
       1},
      {"21/1 call: back after the call, values emptied",
       "push 1\ncall 21 1 \"next.mes\"\npush 2\nend",
       {"3", "2"},
       "next.mes",
       0},
      {"21/1 of a missing script is refused",
       "push 1\ncall 21 1 \"none.mes\"\npush 2\nend",
       {"1", "2"},
       "start.mes",
       1},
      {"21/2 resident call keeps the values and the name",
       "push 1\ncall 21 2 \"next.mes\"\npush 2\nend",
       {"1", "3", "2"},
       "start.mes",
       0},
      {"21/2 of a missing script is refused",
       "push 1\ncall 21 2 \"none.mes\"\npush 2\nend",
       {"1", "2"},
       "start.mes",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTalvirDoc& document = Start({{"start.mes", c.start}, {"next.mes", "push 3\nend"}});
    RunToEnd();
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_EQ(document.GetFlags().name, c.flagName);
    EXPECT_EQ(messages_.size(), c.errors);
    EXPECT_EQ(document.GetCurrentScript(), nullptr);
  }
}

TEST_F(ControlLibraryTest, ResidentScriptStaysOutOfTheLoadedList) {
  CTalvirDoc& document = Start({{"start.mes", "call 21 2 \"lib.mes\"\npush 2\nend"}, {"lib.mes", "push 3\nend"}});
  // The call's three pushes, then the call itself.
  for (int i = 0; i < 4 && document.GetCurrentScript()->GetName() == "start.mes"; ++i) document.Step();
  // The loop above stops as soon as the current script changes, so these checks see lib.mes before
  // it has ended: one return is pending and the loaded list still holds a single script.
  EXPECT_EQ(document.GetCurrentScript()->GetName(), "lib.mes");
  EXPECT_TRUE(document.GetCurrentScript()->IsResident());
  EXPECT_EQ(document.GetLoadedScripts().size(), 1u);
  EXPECT_EQ(document.GetReturnDepth(), 1u);
}

// Each call of a resident script keeps a copy: a script calling one in a loop is refused at the
// bound with a script error naming it, and goes on.
TEST_F(ControlLibraryTest, ResidentScriptsAreBounded) {
  CTalvirDoc& document = Start({{"start.mes",
                                 "stval 0 0\nloop:\ncall 21 2 \"lib.mes\"\nldval 0\nadd 1\nstval 0\n"
                                 "ldval 0\nlt 260\njz done\njmp loop\ndone:\npush 7\nend"},
                                {"lib.mes", "end"}});
  // The script counts its rounds in value 0, so that value has to exist before the first step.
  document.GetFlags().values.resize(1);
  RunToEnd();
  EXPECT_EQ(Stack(), std::vector<std::string>{"7"});
  // The text spells the bound out as 256, while the count below follows the constant, so changing
  // kMaxResidentScripts means changing this text as well.
  const std::string error = "常駐スクリプトの数が上限 (256) を超えています";
  // The counter is raised after the call and compared with 260, which makes 260 calls. With a
  // bound of 256 the last four are refused, giving four messages, and the single 7 shows that the
  // loop still reached its end.
  EXPECT_EQ(messages_.size(), 260u - CTalvirDoc::kMaxResidentScripts);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(messages_[0].find(error), std::string::npos) << messages_[0];
}

// Calls by number and what they leave behind; the screen mapping is scale 0.5, offset (40, 20).
TEST_F(ControlLibraryTest, MouseInputAndConfigurationCalls) {
  // For each case, arrange prepares the input or configuration after the document exists and
  // before its first step; stack and effect are checked once the script has ended.
  struct Case {
    const char* what;
    const char* source;
    std::function<void(CInput&)> arrange;
    std::vector<std::string> stack;
    std::function<bool(CTalvirDoc&, CInput&)> effect;
  };
  const auto none = [](CInput&) {};
  const auto nothing = [](CTalvirDoc&, CInput&) { return true; };
  // Arguments are pushed as written, so the last one is popped first. In call 25 0 5
  // "/Config/Volume" the path is on top and the default 5 lies below it; the kind of that default,
  // integer or string, goes with the kind of value read.
  const Case cases[] = {
      {"12/0 shows the cursor",
       "call 12 0",
       [](CInput& in) { in.GetMouse()->ShowCursor(0); },
       {},
       [](CTalvirDoc&, CInput& in) { return in.GetMouse()->IsCursorShown() == 1; }},
      {"12/1 hides it",
       "call 12 1",
       none,
       {},
       [](CTalvirDoc&, CInput& in) { return in.GetMouse()->IsCursorShown() == 0; }},
      {"12/2 stores the logical position",
       "call 12 2",
       [](CInput& in) { in.GetMouse()->SetPos(141, 121); },
       {},
       [](CTalvirDoc& d, CInput&) {
         // The offset is taken off before scaling: (141 - 40) * 0.5 and (121 - 20) * 0.5 are both
         // 50.5, stored as 50 in system values 27 and 28.
         return d.GetFlags().systemValues[27].integer == 50 && d.GetFlags().systemValues[28].integer == 50;
       }},
      {"12/3 places the cursor (x popped first)",
       "call 12 3 30 10",
       none,
       {},
       [](CTalvirDoc&, CInput& in) {
         // The way back from logical to real: 10 is on top and is x, giving 10 / 0.5 + 40 = 60,
         // and 30 is y, giving 30 / 0.5 + 20 = 80.
         const platform::Point p = in.GetMouse()->GetPos();
         return p.x == 60 && p.y == 80;
       }},
      {"12/4 pushes the wheel", "call 12 4", [](CInput& in) { in.GetMouse()->SetWheel(-120); }, {"-120"}, nothing},
      {"12/5 sets the wheel",
       "call 12 5 240",
       none,
       {},
       [](CTalvirDoc&, CInput& in) { return in.GetMouse()->GetWheel() == 240; }},
      {"26/1 pushes a button", "call 26 1 260", [](CInput& in) { in.SetReadSkipLatch(1); }, {"1"}, nothing},
      {"26/1 of a button that is off", "call 26 1 260", none, {"0"}, nothing},
      {"26/4 sets both latches",
       "call 26 4 7",
       none,
       {},
       [](CTalvirDoc&, CInput& in) { return in.GetSkipLatch() == 1 && in.GetReadSkipLatch() == 1; }},
      {"26/4 clears both latches",
       "call 26 4 0",
       [](CInput& in) {
         // Both are switched on first, since the loop starts every case with the latches off and
         // clearing them would otherwise change nothing.
         in.SetSkipLatch(1);
         in.SetReadSkipLatch(1);
       },
       {},
       [](CTalvirDoc&, CInput& in) { return in.GetSkipLatch() == 0 && in.GetReadSkipLatch() == 0; }},
      {"25/0 reads an integer",
       "call 25 0 5 \"/Config/Volume\"",
       [](CInput&) { GetUserConfig()->SetInt("/Config/Volume", 7); },
       {"7"},
       nothing},
      {"25/0 of an absent integer gives the default", "call 25 0 5 \"/Config/Absent\"", none, {"5"}, nothing},
      {"25/0 reads a string",
       "call 25 0 \"x\" \"/Config/Name\"",
       [](CInput&) { GetUserConfig()->SetString("/Config/Name", "abc"); },
       {"\"abc\""},
       nothing},
      {"25/0 of an absent string gives the default",
       "call 25 0 \"dflt\" \"/Config/Absent\"",
       none,
       {"\"dflt\""},
       nothing},
      {"25/1 writes an integer, making the path",
       "call 25 1 12 \"/Config/New/Deep\"",
       none,
       {},
       [](CTalvirDoc&, CInput&) { return GetConfigInt("/Config/New/Deep", 0) == 12; }},
      {"25/1 writes a string",
       "call 25 1 \"hi\" \"/Config/Text\"",
       none,
       {},
       [](CTalvirDoc&, CInput&) { return std::string(GetUserConfig()->GetString("/Config/Text", "")) == "hi"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTalvirDoc& document = Start({{"start.mes", std::string(c.source) + "\nend"}});
    CInput& input = *GetInput();
    // The input object is shared by all cases, so latches set by an earlier one are dropped here,
    // before arrange may set them again.
    input.SetSkipLatch(0);
    input.SetReadSkipLatch(0);
    c.arrange(input);
    RunToEnd();
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_TRUE(c.effect(document, input));
    EXPECT_TRUE(messages_.empty());
  }
}

// The waits, pump by pump: how many pumps (10 ms each) a call takes before the script goes on.
TEST_F(ControlLibraryTest, WaitsEndOnTheirInputOrTime) {
  // A wait is described by the events fed in at numbered pumps and by the pump at which it must
  // end. With 10 ms per pump, an undisturbed wait of 100 takes 10 pumps.
  struct Case {
    const char* what;
    const char* source;
    uint32_t status;  // bits set in the status word
    std::function<void(ControlLibraryTest&, int)> atPump;
    int pumps;
  };
  // Enter goes down and up at the given pumps. An up value of 99 lies beyond the longest wait
  // here, so the key simply stays held, which shows that a timed wait ends on the press and not on
  // the release.
  const auto enterDownUp = [](int down, int up) {
    return [down, up](ControlLibraryTest& t, int pump) {
      if (pump == down) t.KeyMessage(WM_KEYDOWN, VK_RETURN);
      if (pump == up) t.KeyMessage(WM_KEYUP, VK_RETURN);
    };
  };
  // Changes the platform's key state without sending a message. Ctrl then stays down until the
  // loop releases it.
  const auto ctrlAt = [](int at) {
    return [at](ControlLibraryTest&, int pump) {
      if (pump == at) platform::SetKeyDownNow(VK_LCONTROL, true);
    };
  };
  const Case cases[] = {
      {"26/0 0 waits for the decision's release", "call 26 0 0", 0, enterDownUp(3, 6), 6},
      {"26/0 0 ends when Ctrl skips", "call 26 0 0", 0, ctrlAt(2), 2},
      {"26/0 0 ignores Ctrl while skipping is off", "call 26 0 0", 0x4000,
       [](ControlLibraryTest& t, int pump) {
         // Ctrl at pump 2 would end the wait if skipping were on. With 0x4000 set it goes on to
         // the press at pump 4 and the release at pump 5, so 5 is the expected count.
         if (pump == 2) platform::SetKeyDownNow(VK_LCONTROL, true);
         if (pump == 4) t.KeyMessage(WM_KEYDOWN, VK_RETURN);
         if (pump == 5) t.KeyMessage(WM_KEYUP, VK_RETURN);
       },
       5},
      {"26/0 0 ends during the hold when a latch is set", "call 26 0 0", 0,
       [](ControlLibraryTest& t, int pump) {
         // Enter is not released in this case, so the latch set at pump 3 is the one thing that
         // can end the hold.
         if (pump == 1) t.KeyMessage(WM_KEYDOWN, VK_RETURN);
         if (pump == 3) GetInput()->SetSkipLatch(1);
       },
       3},
      {"26/0 100 lasts its time", "call 26 0 100", 0, nullptr, 10},
      {"26/0 100 ends on a decision", "call 26 0 100", 0, enterDownUp(4, 99), 4},
      {"26/0 100 ends on Ctrl", "call 26 0 100", 0, ctrlAt(3), 3},
      {"28/0 100 is not cut short", "call 28 0 0 100", 0, enterDownUp(2, 99), 10},
      {"28/1 100 ends on Ctrl", "call 28 1 0 100", 0, ctrlAt(4), 4},
      {"28/1 100 ignores a decision", "call 28 1 0 100", 0, enterDownUp(2, 99), 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTalvirDoc& document = Start({{"start.mes", std::string(c.source) + "\npush 9\nend"}});
    // Added to the bits a new document already has, which must stay as they are. It comes after
    // Start, because Start replaces the document and its flags.
    document.GetFlags().systemValues[CScriptFlags::kStatus].integer |= static_cast<int32_t>(c.status);
    // The callback refers to this round's case and is taken out after the run. Cases without
    // events hold an empty function, and calling that would throw, hence the test.
    pumping_->onPump = [this, &c](int pump) {
      if (c.atPump) c.atPump(*this, pump);
    };
    RunToEnd();
    pumping_->onPump = nullptr;
    EXPECT_EQ(pumping_->pumps, c.pumps);
    // The 9 shows that the script went on behind the wait, and its being alone shows that the call
    // took its arguments off the stack.
    EXPECT_EQ(Stack(), std::vector<std::string>{"9"});
    // Some cases end with Enter or Ctrl still held or a latch on; left like that, they would cut
    // the next case's wait short.
    KeyMessage(WM_KEYUP, VK_RETURN);
    platform::SetKeyDownNow(VK_LCONTROL, false);
    GetInput()->SetSkipLatch(0);
  }
}

// The application as a blocking host: a pump costs no time, and a block either passes its whole
// time-out or ends early when the case delivers a key then, after the given milliseconds; the
// key reaches the input with the next pump. A block without time-out and without input would
// never end: it ends the program instead, which the case sees as a failure.
class BlockingApp : public CWinApp {
 public:
  struct Arrival {
    uint32_t afterMs;
    uint32_t message;
  };
  // Delivers the key of the last block as an Enter message, once, before it is forgotten. After a
  // block that could not end it returns 0, which tells the caller to quit.
  int PumpMessage() override {
    ++pumps;
    if (pending) hooks->Dispatch(window, *pending, VK_RETURN, 0);
    pending.reset();
    return quit ? 0 : 1;
  }
  // The n-th block uses the n-th arrival, and blocks after the last arrival pass in full. The
  // clock moves by afterMs whatever the time-out is, so a case has to give arrivals that lie
  // within their block's time-out.
  void WaitMessage(uint32_t timeoutMs) override {
    timeouts.push_back(timeoutMs);
    const size_t block = timeouts.size() - 1;
    if (block < arrivals.size()) {
      now += arrivals[block].afterMs;
      pending = arrivals[block].message;
    } else if (timeoutMs == kNoDeadline) {
      quit = true;
    } else {
      now += timeoutMs;
    }
  }

  uint32_t now = 90000;
  int pumps = 0;
  bool quit = false;
  std::vector<uint32_t> timeouts;
  std::vector<Arrival> arrivals;
  std::optional<uint32_t> pending;
  CWinHookList* hooks = nullptr;
  WindowHandle window = 0;
};

TEST_F(ControlLibraryTest, WaitsBlockUntilInputOrTheirEndAndAreNeverPolled) {
  struct Case {
    const char* what;
    const char* source;
    std::vector<BlockingApp::Arrival> arrivals;
    std::vector<uint32_t> timeouts;  // of each block, in order
    uint32_t elapsed;                // when the script went on
    int pumps;                       // one at the start and one per arrival (the hold adds its first)
  };
  // In the case with the key release, the first block is asked for 100 ms and is left after 30;
  // since that key does not end the wait, the second is asked for the remaining 70 and passes
  // whole. That gives 100 ms and two pumps, one at the start and one for the arrival.
  const Case cases[] = {
      {"26/0 0: no time-out, one block per arrival",
       "call 26 0 0",
       {{400, WM_KEYDOWN}, {90, WM_KEYUP}},
       {kNoDeadline, kNoDeadline},
       490,
       4},
      {"26/0 100 lasts its time exactly, in one block", "call 26 0 100", {}, {100}, 100, 1},
      {"26/0 100 ends when a decision arrives", "call 26 0 100", {{30, WM_KEYDOWN}}, {100}, 30, 2},
      {"26/0 100: a key that does not skip leaves the rest of the time",
       "call 26 0 100",
       {{30, WM_KEYUP}},
       {100, 70},
       100,
       2},
      {"28/0 250 lasts its time exactly", "call 28 0 0 250", {}, {250}, 250, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start({{"start.mes", std::string(c.source) + "\npush 9\nend"}});
    BlockingApp app;  // the application object of this case
    app.hooks = &hooks_;
    app.window = window_;
    app.arrivals = c.arrivals;
    // From here the waits measure time on the same clock that the blocks move. The source refers
    // to the local app, so the fixture's clock is put back before the round ends.
    platform::SetClockSource([&app] { return app.now; });
    RunToEnd();
    EXPECT_FALSE(app.quit) << "blocked for ever";
    EXPECT_EQ(app.timeouts, c.timeouts);
    // 90000 is the value BlockingApp::now starts with; the two have to be changed together.
    EXPECT_EQ(app.now - 90000, c.elapsed);
    EXPECT_EQ(app.pumps, c.pumps);
    EXPECT_EQ(Stack(), std::vector<std::string>{"9"});
    KeyMessage(WM_KEYUP, VK_RETURN);
    platform::SetClockSource([this] { return pumping_->now; });
  }
}

}  // namespace
