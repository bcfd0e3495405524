// The game parts: their creation order and messages, the system-menu loop over its screens, the
// confirmations for quitting and returning to the title.
#include "script/game_parts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document_fixture.h"
#include "frame/event_manager.h"
#include "frame/exceptions.h"
#include "frame/settings.h"
#include "frame/view.h"
#include "platform/text_codec.h"
#include "script/func_flag.h"
#include "script/screen_registry.h"
#include "script/script.h"
#include "script/script_flags.h"

namespace {

// What the fake screens saw, in order.
struct Journal {
  // One journal is shared by all the fakes of a test, so the order between different screens can
  // be compared as a single list.
  std::vector<std::string> events;
  void Add(const std::string& event) { events.push_back(event); }
};

// A screen that answers with scripted results and records the state the menu left it in.
class FakeScreen : public IScreen {
 public:
  FakeScreen(Journal* journal, std::string name, std::vector<int32_t> results)
      : journal_(journal), name_(std::move(name)), results_(std::move(results)) {}
  CScriptValue DoModal() override {
    const CGameParts* parts = FindGameParts();
    // The state is read from the live parts when the screen is entered, so the line shows what the
    // menu had set up by then. It is written before the throw below, so a run that ends in a code
    // is recorded too.
    journal_->Add(name_ + " lock=" + std::to_string(parts->GetLockStatus()) +
                  " nest=" + std::to_string(parts->GetMenuNesting()) +
                  " captured=" + std::to_string((parts->GetGameStatus() & CGameParts::kCaptured) ? 1 : 0));
    if (throwCode_ >= 0) throw tagDOCUMENT_CODE{throwCode_};
    if (endsProgram_) GetApp()->SetEndSeen(true);  // its loop saw the program end
    // The results are used up one per run; after the last one, or with an empty list, the screen
    // answers -1 and so closes.
    const int32_t result = next_ < results_.size() ? results_[next_++] : -1;
    return CScriptValue(result);
  }
  int32_t throwCode_ = -1;
  bool endsProgram_ = false;

 protected:
  Journal* journal_;
  std::string name_;
  std::vector<int32_t> results_;
  size_t next_ = 0;
};

class FakeMessageWindow final : public IMesWnd {
 public:
  explicit FakeMessageWindow(Journal* journal) : journal_(journal) {}
  CScriptValue DoModal() override { return CScriptValue(0); }
  // Show changes only the state and writes no event, unlike Hide and ShowWindowAnimated; expected
  // lists therefore have no entry for a plain Show.
  void Show() override { shown_ = true; }
  void Hide() override {
    shown_ = false;
    journal_->Add("window hidden");
  }
  bool IsShown() override { return shown_; }
  void ShowWindowAnimated(bool animated) override {
    shown_ = true;
    journal_->Add(animated ? "window shown animated" : "window shown at once");
  }
  void ApplyWindowColor() override { journal_->Add("window colour"); }
  void ResetWindow() override { journal_->Add("window reset"); }
  CScriptValue WaitClick(const CScriptValue& messageId, const CScriptValue& argument) override {
    journal_->Add("click wait " + std::to_string(messageId.integer) + " " + std::to_string(argument.integer));
    return CScriptValue(42);
  }
  void ShowNotebookHint() override { journal_->Add("notebook hint"); }
  void StopSceneSkip() override {
    journal_->Add("scene skip stopped");
    // The setting is cleared here because the tests read it back from UserSettings to see whether
    // a skip has ended.
    UserSettings().SetSceneSkip(false);
  }
  bool shown_ = false;

 private:
  Journal* journal_;
};

class FakeBacklog final : public IBackLog {
 public:
  FakeBacklog(Journal* journal, std::vector<int32_t> results) : journal_(journal), results_(std::move(results)) {}
  CScriptValue DoModal() override { return Run(0); }
  CScriptValue Run(int32_t scroll) override {
    journal_->Add("backlog from " + std::to_string(scroll));
    // A position other than 0 tells the two ways of running again apart: a rerun at the scroll
    // position is recorded as "backlog from 7", one from the start as "backlog from 0".
    scroll_ = 7;  // the player scrolled
    return CScriptValue(next_ < results_.size() ? results_[next_++] : -1);
  }
  int32_t GetScrollPosition() override { return scroll_; }

 private:
  Journal* journal_;
  std::vector<int32_t> results_;
  size_t next_ = 0;
  int32_t scroll_ = 0;
};

// Holds a FakeScreen and forwards to it, because the save page needs the ISaveScreen interface but
// should journal and answer like the other pages.
class FakeSaveScreen final : public ISaveScreen {
 public:
  FakeSaveScreen(Journal* journal, std::vector<int32_t> results) : screen_(journal, "save", std::move(results)) {}
  CScriptValue DoModal() override { return screen_.DoModal(); }
  void AutoSave() override {}
  void QuickSave(int32_t) override {}
  void QuickLoad() override {}
  void Continue() override {}

 private:
  FakeScreen screen_;
};

// A confirmation whose Create and answer are given.
class FakeDialog final : public IConfirmDialog {
 public:
  // made is what Create returns: 1 for a box that can be asked, 0 for a question the player
  // switched off, -1 for a failure. answer is what DoModal returns: 0 is yes, 1 is no. Only Create
  // writes to the journal, so an event does not prove that the question was run.
  FakeDialog(Journal* journal, int32_t made, int32_t answer) : journal_(journal), made_(made), answer_(answer) {}
  int32_t Create(int32_t kind, int32_t depth) override {
    const CGameParts* parts = FindGameParts();
    journal_->Add("dialog " + std::to_string(kind) + "@" + std::to_string(depth) + " lock=" +
                  std::to_string(parts->GetLockStatus()) + " nest=" + std::to_string(parts->GetMenuNesting()));
    return made_;
  }
  CScriptValue DoModal() override { return CScriptValue(answer_); }

 private:
  Journal* journal_;
  int32_t made_;
  int32_t answer_;
};

// The order matters: the stores must have their sizes before they are written or set, and 1100
// byte flags make index 1000 valid. The endless loop at the end keeps the story running while a
// test works on the parts.
constexpr const char* kStartScript =
    "line 1\n"
    "call 14 0 8 16 4 1100\n"  // values 8, raw bytes 16, word flags 4, byte flags 1100
    "call 24 0 64\n"           // a read record of 64 bytes
    "call 14 2 0\n"            // flag file 0
    "stb 5 1000\n"             // shared flag 1000 := 5, after the file was written
    "loop:\n"
    "jmp loop\n";

class GamePartsTest : public DocumentFixture {
 protected:
  void TearDown() override {
    // The registry, the makers and the fault number are global. Makers registered by a test
    // capture its fixture, so one left behind would reach into a destroyed object in the next
    // test.
    ClearScreenRegistry();
    SetGamePartMakers({});
    SetGamePartsCreateFault(0);
    DocumentFixture::TearDown();
  }

  // The document on a game whose start script sizes the stores and writes flag file 0, with the
  // screens registered so far.
  CGameParts& StartWith(bool withTitle = true, Scripts scripts = {}) {
    // Screens must be registered before this call, because the parts are made while the document
    // is created.
    scripts.push_back({"start.mes", kStartScript});
    if (withTitle) scripts.push_back({"main.mes", "line 1\nend\n"});
    Start(scripts);
    for (int i = 0; i < 100; ++i) document_->Step();  // through the set-up into the loop
    CGameParts* parts = FindGameParts();
    // The screens record captured=1 later on, and the tests check that kCaptured is gone again
    // once the menu has closed.
    parts->SetGameStatus(CGameParts::kCaptureAllowed);
    return *parts;
  }

  // Registers every screen the menu can run, scripted.
  void AllScreens(std::vector<int32_t> configuration, std::vector<int32_t> sound = {},
                  std::vector<int32_t> backlog = {}, std::vector<int32_t> save = {}, std::vector<int32_t> load = {}) {
    // A local copy of the pointer lets the [=] makers below capture it, and the result lists, by
    // value. Naming journal_ there would capture this instead.
    Journal* journal = &journal_;
    RegisterScreen<ScreenId::kMessageWindow>([this] {
      auto window = std::make_unique<FakeMessageWindow>(&journal_);
      // The parts own the window; the raw pointer is kept so that tests can set and read its
      // state, and it is valid only as long as those parts live. load_ works the same way.
      window_ = window.get();
      return window;
    });
    RegisterScreen<ScreenId::kConfiguration>(
        [=] { return std::make_unique<FakeScreen>(journal, "configuration", configuration); });
    RegisterScreen<ScreenId::kSoundConfiguration>(
        [=] { return std::make_unique<FakeScreen>(journal, "sound", sound); });
    RegisterScreen<ScreenId::kBacklog>([=] { return std::make_unique<FakeBacklog>(journal, backlog); });
    RegisterScreen<ScreenId::kSave>([=] { return std::make_unique<FakeSaveScreen>(journal, save); });
    RegisterScreen<ScreenId::kLoad>([this, journal, load] {
      auto screen = std::make_unique<FakeScreen>(journal, "load", load);
      load_ = screen.get();
      return screen;
    });
    // This maker captures the fixture, not the two values, so a test can change dialogMade_ and
    // dialogAnswer_ after the document has started and the next dialog uses them.
    RegisterScreen<ScreenId::kConfirmDialog>(
        [this] { return std::make_unique<FakeDialog>(&journal_, dialogMade_, dialogAnswer_); });
  }

  Journal journal_;
  FakeMessageWindow* window_ = nullptr;
  FakeScreen* load_ = nullptr;
  int32_t dialogMade_ = 1;
  int32_t dialogAnswer_ = 0;
};

TEST_F(GamePartsTest, EachCreationStepThatFailsGivesItsMessage) {
  // In creation order: entry i belongs to fault number i + 1. Steps 11 and 12 share one text, so
  // the message alone does not tell which of the two failed.
  const char* const messages[] = {
      "ゲームステータスの作成に失敗しました。",
      "ロックステータスの作成に失敗しました。",
      "全画面テキストスプライトの作成に失敗しました。",
      "メッセージ枠オブジェクトの作成に失敗しました。",
      "選択肢オブジェクトの作成に失敗しました。",
      "メッセージスプライトの作成に失敗しました。",
      "履歴オブジェクトの作成に失敗しました。",
      "環境設定オブジェクトの作成に失敗しました。",
      "捜査手帳オブジェクトの作成に失敗しました。",
      "音響環境設定オブジェクトの作成に失敗しました。",
      "セーブオブジェクトの作成に失敗しました。",
      "セーブオブジェクトの作成に失敗しました。",
      "キャラクターオブジェクトの作成に失敗しました。",
      "e-moteキャラクターオブジェクトの作成に失敗しました。",
      "インフォメーションマネージャーの作成に失敗しました。",
      "表情オブジェクトの作成に失敗しました。",
      "CGFlag オブジェクトの作成に失敗しました。",
      "ムービーボリュームオブジェクトの作成に失敗しました。",
  };
  MakeGame({{"start.mes", "end\n"}});
  // The parts that are not screens are made only by registered makers.
  struct Notices : IInfoManager {
    void AddLine(const std::string&) override {}
    void Show() override {}
    void Clear() override {}
    void ClearPending() override {}
    int32_t GetState() override { return 0; }
  };
  struct FadeLines : IFunc {
    void Execute(CScript*) override {}
  };
  struct Sequence : IFaceVoice {
    void Start(const std::string&) override {}
    void Stop() override {}
    void OnMessageOpen() override {}
    void OnMessageUpdate() override {}
    void Finish() override {}
  };
  struct Characters : IStandingCharacters {
    bool IsShown(const std::string&, uint32_t, uint32_t) override { return false; }
    void Show(const std::string&, uint32_t, uint32_t, int32_t, int32_t) override {}
    void ChangeImage(const std::string&, uint32_t, int32_t) override {}
    void SetExpression(const std::string&, uint32_t) override {}
    CSprite* GetSprite(uint32_t) override { return nullptr; }
    void Settle() override {}
  };
  struct Stage : IEmoteCharacters {
    void Show(const std::vector<std::string>&, int32_t, int32_t, int32_t, int32_t) override {}
    void HideCharacter(int32_t, int32_t) override {}
    bool HasSameFiles(int32_t, const std::vector<std::string>&, int32_t) override { return false; }
    std::optional<EmoteTimelines> GetTimelines(int32_t) override { return std::nullopt; }
    void SetFace(int32_t, int32_t, int32_t) override {}
    void SetSubTimeline(int32_t, int32_t) override {}
    void SetPose(int32_t, int32_t) override {}
    void QueuePose(int32_t, int32_t) override {}
    void RestartSteps(int32_t) override {}
    bool UpdateSteps(int32_t) override { return false; }
    void FinishSteps(int32_t) override {}
    void RemoveHidden() override {}
    void StartLipSync() override {}
    void StopLipSync() override {}
  };
  struct Letter : ILetter {
    int32_t Create() override { return 1; }
    void Show() override {}
    void Hide() override {}
    void ShowPiece(const LetterPiece&) override {}
    void Clear() override {}
  };
  // Stubs that do nothing are enough, because this test only creates the parts and never runs a
  // story with them.
  GamePartMakers makers;
  makers.letter = [] { return std::make_unique<Letter>(); };
  makers.infoManager = [] { return std::make_unique<Notices>(); };
  makers.messageFadeSprite = [] { return std::make_unique<FadeLines>(); };
  makers.faceVoice = [] { return std::make_unique<Sequence>(); };
  makers.standingCharacters = [] { return std::make_unique<Characters>(); };
  makers.emoteCharacters = [] { return std::make_unique<Stage>(); };
  SetGamePartMakers(makers);
  for (size_t step = 0; step < std::size(messages); ++step) {
    // Fault numbers start at 1, since 0 means that no step fails. Each round uses new parts, so
    // nothing carries over from the round before.
    SetGamePartsCreateFault(static_cast<int>(step + 1));
    CGameParts parts;
    try {
      parts.CreateParts();
      ADD_FAILURE() << "step " << step + 1 << " did not fail";
    } catch (const CExecException& failure) {
      // The message is converted to UTF-8 first, so that it can be compared with the literals of
      // this file.
      EXPECT_EQ(platform::ToDisplayUtf8(failure.GetMessage()), messages[step]) << "step " << step + 1;
    }
    // Nothing made before the failing step is left behind.
    EXPECT_EQ(parts.GetMessageWindow(), nullptr) << "step " << step + 1;
    EXPECT_EQ(parts.GetChoiceMenu(), nullptr) << "step " << step + 1;
    EXPECT_EQ(parts.GetMovieVolume(), nullptr) << "step " << step + 1;
  }
  // A later call makes them all.
  {
    // Step 5 fails after the message frame of step 4 was made. The same object is then asked
    // again, so leftovers of the failed call must not get in the way of the second one.
    SetGamePartsCreateFault(5);
    CGameParts parts;
    EXPECT_THROW(parts.CreateParts(), CExecException);
    SetGamePartsCreateFault(0);
    parts.CreateParts();
    EXPECT_NE(parts.GetMessageWindow(), nullptr);
    EXPECT_NE(parts.GetMovieVolume(), nullptr);
  }
  // A maker that cannot make its screen fails its own step; the document's creation ends with it.
  SetGamePartsCreateFault(0);
  // The maker exists but returns null, which has to count as a failed step just like a fault that
  // was set on purpose.
  RegisterScreen<ScreenId::kBacklog>([] { return std::unique_ptr<IBackLog>(); });
  document_ = std::make_unique<CTalvirDoc>();
  try {
    document_->Create();
    ADD_FAILURE() << "the document was made without its backlog";
  } catch (const CExecException& failure) {
    EXPECT_EQ(platform::ToDisplayUtf8(failure.GetMessage()), "履歴オブジェクトの作成に失敗しました。");
  }
}

TEST_F(GamePartsTest, EachScreenResultNamesTheNextPage) {
  // Configuration -> sound (1) -> backlog (2, run again at its scroll position on 100 and 101)
  // -> save (3) -> load (4) -> closed (-1).
  AllScreens({1}, {2}, {100, 101, 3}, {4}, {-1});
  CGameParts& parts = StartWith();
  window_->shown_ = true;
  parts.RunSystemMenu(CGameParts::kPageConfiguration);
  // The window is hidden once before the first page and shown once after the last, not around each
  // page. The window colour is applied right after the configuration closes. Both reruns of the
  // backlog, for 100 and for 101, start at 7, the position it reported.
  const std::vector<std::string> expected = {
      "window hidden",
      "configuration lock=2 nest=-1 captured=1",
      "window colour",
      "sound lock=2 nest=-1 captured=1",
      "backlog from 0",
      "backlog from 7",
      "backlog from 7",
      "save lock=2 nest=-1 captured=1",
      "load lock=2 nest=-1 captured=1",
      "window shown animated",
  };
  EXPECT_EQ(journal_.events, expected);
  EXPECT_EQ(parts.GetLockStatus(), 0u);
  EXPECT_EQ(parts.GetMenuNesting(), 0);
  EXPECT_EQ(parts.GetGameStatus() & CGameParts::kCaptured, 0u);
  EXPECT_TRUE(document_->TestSystemFlags(8)) << "the configuration request is available again";
  EXPECT_TRUE(messages_.empty());
}

// A screen whose loop ended because the program is ending (a signal, the session's end) returns
// whatever result it holds; the menu then runs no further page.
TEST_F(GamePartsTest, NoFurtherPageRunsOnceTheProgramEnds) {
  AllScreens({-1}, {}, {}, {}, {0});
  CGameParts& parts = StartWith();
  load_->endsProgram_ = true;
  parts.RunSystemMenu(CGameParts::kPageLoad);
  // The application object outlives this test, so its end flag is cleared before the checks;
  // otherwise later tests would find a program that is ending.
  GetApp()->SetEndSeen(false);
  // rfind with position 0 matches only at the start of the text, so this counts journal lines by
  // screen name and ignores the state written after it.
  EXPECT_EQ(std::count_if(journal_.events.begin(), journal_.events.end(),
                          [](const std::string& event) { return event.rfind("configuration", 0) == 0; }),
            0);
  EXPECT_EQ(std::count_if(journal_.events.begin(), journal_.events.end(),
                          [](const std::string& event) { return event.rfind("load", 0) == 0; }),
            1);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(GamePartsTest, ScriptValue73ShowsTheWindowAgainAtOnce) {
  struct Case {
    size_t valueCount;  // the size of the script's value store
    int32_t value73;
    const char* shown;
  } const cases[] = {
      {8, 0, "window shown animated"},  // the store does not reach value 73
      {80, 1, "window shown at once"},
      {80, 0, "window shown animated"},
      {80, 2, "window shown animated"},
  };
  AllScreens({-1, -1, -1, -1});
  CGameParts& parts = StartWith();
  CScriptFlags& flags = document_->GetFlags();
  for (const Case& c : cases) {
    // Index 73 exists only in a store of at least 74 values, so the row with 8 checks that the
    // menu looks at the size before it reads the value.
    flags.values.assign(c.valueCount, CScriptValue());
    if (c.valueCount > 73) flags.values[73] = CScriptValue(c.value73);
    window_->shown_ = true;
    journal_.events.clear();
    parts.RunSystemMenu(CGameParts::kPageConfiguration);
    // An assertion, because back() on an empty list is undefined.
    ASSERT_FALSE(journal_.events.empty());
    EXPECT_EQ(journal_.events.back(), c.shown) << c.valueCount << " values, value 73 = " << c.value73;
  }
}

TEST_F(GamePartsTest, TheMessageWindowLibraryActsOnThePartsWindow) {
  AllScreens({});
  // In "call 2 3 5 6" the 6 is popped first and becomes the message id, the 5 the argument: "click
  // wait 6 5". "call 2 2 1" shows the window without a journal entry, so the expected list goes
  // from the reset straight to the hiding done by "call 2 2 2".
  StartWith(true, {{"calls.mes", "call 2 0\ncall 2 1\ncall 2 2 1\ncall 2 2 2\ncall 2 3 5 6\nend\n"}});
  // Replaces the start script, whose loop never ends; RunToEnd needs a script that reaches its
  // end.
  document_->SetMainScript(document_->LoadScript("calls.mes"));  // the last argument written pops first
  RunToEnd();
  EXPECT_EQ(journal_.events,
            (std::vector<std::string>{"window colour", "window reset", "window hidden", "click wait 6 5"}));
  EXPECT_EQ(Stack(), std::vector<int32_t>{42});
  EXPECT_FALSE(window_->shown_) << "only 1 shows the window";
}

TEST_F(GamePartsTest, TheChoiceLibraryRunsThePartsChoiceMenu) {
  // The menu returns a fixed 3, which must turn up as the only value on the script's stack: the
  // library hands the chosen result on to the script.
  RegisterScreen<ScreenId::kChoiceMenu>([this] {
    class Menu final : public IChoiceMenu {
     public:
      explicit Menu(Journal* journal) : journal_(journal) {}
      CScriptValue DoModal() override {
        journal_->Add("choice menu");
        return CScriptValue(3);
      }
      void HideForMenu() override {}

     private:
      Journal* journal_;
    };
    return std::make_unique<Menu>(&journal_);
  });
  StartWith(true, {{"choose.mes", "call 1 2\nend\n"}});
  document_->SetMainScript(document_->LoadScript("choose.mes"));
  RunToEnd();
  EXPECT_EQ(journal_.events, std::vector<std::string>{"choice menu"});
  EXPECT_EQ(Stack(), std::vector<int32_t>{3});
}

TEST_F(GamePartsTest, QuitChosenInAScreenClosesTheMenuBeforeAsking) {
  // The result 9 asks to quit. The journal must show lock=2 while the page runs and lock=0 by the
  // time the dialog is made, which proves that the menu was closed in between and not after the
  // answer.
  AllScreens({9});
  CGameParts& parts = StartWith();
  window_->shown_ = true;
  dialogAnswer_ = 0;  // yes
  try {
    parts.RunSystemMenu(CGameParts::kPageConfiguration);
    ADD_FAILURE() << "a confirmed quit did not end the game";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kEndProgram);
  }
  const std::vector<std::string> expected = {
      "window hidden", "configuration lock=2 nest=-1 captured=1", "window colour",
      "dialog 4@200 lock=0 nest=-1",  // the menu has closed: only the dialog's own nesting
  };
  EXPECT_EQ(journal_.events, expected) << "the hidden window stays hidden when the game ends";
  EXPECT_EQ(parts.GetMenuNesting(), 0);
  EXPECT_EQ(parts.GetGameStatus() & CGameParts::kCaptured, 0u);

  // The shared flags went into flag file 0 before the end.
  CScriptFlags stored;
  // Read into separate flags, so the value comes from the file and not from memory. The start
  // script wrote the file before it set flag 1000, so a 5 can only come from a second write during
  // the quit.
  ASSERT_EQ(CFuncFlag().LoadFlagFile(0, &stored), 1);
  ASSERT_GT(stored.byteFlags.size(), 1000u);
  EXPECT_EQ(stored.byteFlags[1000], 5);
}

TEST_F(GamePartsTest, ACodeThrownByAScreenClosesTheMenuAndGoesOn) {
  AllScreens({}, {}, {}, {}, {});
  CGameParts& parts = StartWith();
  window_->shown_ = true;
  // The load throws in place of returning a result. The menu has to release its lock and nesting
  // while the code passes through, but must not show the window again, since the story is about to
  // be replaced.
  load_->throwCode_ = tagDOCUMENT_CODE::kRestoreScriptStack;  // a load restarts the story from the loaded state
  try {
    parts.OpenLoad();
    ADD_FAILURE() << "the load's code was swallowed";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
  }
  EXPECT_EQ(journal_.events, (std::vector<std::string>{"window hidden", "load lock=2 nest=-1 captured=1"}));
  EXPECT_EQ(parts.GetLockStatus(), 0u);
  EXPECT_EQ(parts.GetMenuNesting(), 0);
  EXPECT_FALSE(window_->shown_);
}

// The answers are chosen to contradict the outcome where they must not count: with made = 0 the
// answer is no and the game still quits, with made = -1 it is yes and the game still goes on.
TEST_F(GamePartsTest, QuitConfirmationOutcomes) {
  struct Case {
    int32_t made;
    int32_t answer;
    bool quits;
    const char* message;  // the error box, if any
  } const cases[] = {
      {1, 0, true, nullptr},   // confirmed
      {1, 1, false, nullptr},  // refused
      {0, 1, true, nullptr},   // switched off by the player: no question
      {-1, 0, false, "終了ダイアログの作成に失敗しました。\nゲームを終了せずに続けます。"},  // never a yes
  };
  AllScreens({});
  CGameParts& parts = StartWith();
  for (const Case& c : cases) {
    dialogMade_ = c.made;
    dialogAnswer_ = c.answer;
    messages_.clear();
    bool quit = false;
    try {
      parts.ConfirmQuit();
    } catch (const tagDOCUMENT_CODE& code) {
      quit = code.code == tagDOCUMENT_CODE::kEndProgram;
    }
    EXPECT_EQ(quit, c.quits) << "made " << c.made << " answer " << c.answer;
    // A row without a message compares with an empty list; building a string from the null pointer
    // would be undefined.
    EXPECT_EQ(messages_, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(parts.GetMenuNesting(), 0);
  }
}

// The confirmation box belongs to the system screens; a game without it cannot ask, and a quit
// the player was never asked about is not taken: it says so and the game goes on.
TEST_F(GamePartsTest, AQuitWithoutAConfirmationBoxSaysSoAndTheGameGoesOn) {
  // AllScreens is left out on purpose, so no maker for the confirmation box is registered.
  CGameParts& parts = StartWith();
  EXPECT_NO_THROW(parts.ConfirmQuit());
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"終了ダイアログの作成に失敗しました。\nゲームを終了せずに続けます。"}));
}

TEST_F(GamePartsTest, ReturnToTitleLoadsTheTitleScriptAndTheStepGoesOnThere) {
  AllScreens({});
  CGameParts& parts = StartWith();
  try {
    parts.ConfirmReturnToTitle(0, 1);
    ADD_FAILURE() << "a confirmed return did not throw";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kNewMainScript);
  }
  // The dialog sees lock=4, and the lock is 0 again after the throw. The title script is already
  // the current one when the code arrives, so whoever catches it only has to go on stepping.
  EXPECT_EQ(journal_.events, (std::vector<std::string>{"dialog 6@105 lock=4 nest=-1"}));
  ASSERT_NE(document_->GetCurrentScript(), nullptr);
  EXPECT_EQ(document_->GetCurrentScript()->GetName(), "main.mes");
  EXPECT_EQ(parts.GetLockStatus(), 0u);
  EXPECT_TRUE(document_->TestSystemFlags(4));
  EXPECT_TRUE(document_->TestSystemFlags(8));
  EXPECT_EQ(RunToEnd(), 1) << "the title script runs from its start: its push and line in one step, then its end "
                              "ends the game";
  EXPECT_TRUE(messages_.empty());

  // A dialog that cannot be made says so, and the return is not taken.
  dialogMade_ = -1;
  dialogAnswer_ = 0;
  EXPECT_NO_THROW(parts.ConfirmReturnToTitle(1, 0));
  EXPECT_EQ(messages_,
            (std::vector<std::string>{"ダイアログの作成に失敗しました。\nシーン回想選択には戻らずに続けます。"}));
  messages_.clear();
  EXPECT_NO_THROW(parts.ConfirmReturnToTitle(0, 1));
  EXPECT_EQ(messages_, (std::vector<std::string>{"ダイアログの作成に失敗しました。\nタイトルには戻らずに続けます。"}));
}

// A scene skip ends with the game the player returns to the title from: the title's script,
// which draws nothing while scenes are skipped, draws the title. A return refused leaves the skip.
TEST_F(GamePartsTest, AReturnToTheTitleEndsASceneSkip) {
  AllScreens({});
  CGameParts& parts = StartWith();
  const struct {
    int32_t answer;
    bool returned;
  } cases[] = {{1, false}, {0, true}};  // no, yes
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    dialogAnswer_ = c.answer;
    journal_.events.clear();
    UserSettings().SetSceneSkip(true);
    bool returned = false;
    try {
      parts.ConfirmReturnToTitle(0, 1);
    } catch (const tagDOCUMENT_CODE& code) {
      returned = code.code == tagDOCUMENT_CODE::kNewMainScript;
    }
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(UserSettings().IsSceneSkip(), !c.returned);
    // Checks that the skip was ended through the window's StopSceneSkip; clearing the setting
    // alone would pass the check above but not this one.
    const bool stopped =
        std::find(journal_.events.begin(), journal_.events.end(), "scene skip stopped") != journal_.events.end();
    EXPECT_EQ(stopped, c.returned) << "the window ends the skip (its indicator, its latch)";
  }
  UserSettings().SetSceneSkip(false);
}

TEST_F(GamePartsTest, ReturnToAScriptTheGameLacksIsAScriptError) {
  AllScreens({});
  // Without main.mes the load of the title script fails after the player has said yes. The failure
  // is reported as a message and no code is thrown, so the caller goes on with the old script.
  CGameParts& parts = StartWith(false);
  EXPECT_NO_THROW(parts.ConfirmReturnToTitle(0, 1));
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_NE(messages_[0].find("main.mes"), std::string::npos) << messages_[0];
  EXPECT_EQ(document_->GetCurrentScript()->GetName(), "start.mes") << "the story stays where it was";
}

TEST_F(GamePartsTest, TheMenuTheBacklogAndTheWindowSettingsLeaveNothingLocked) {
  CGameParts& parts = StartWith();
  // This test registers no screens of its own and reads the fixture's record in place of the
  // journal. Clearing it first leaves only the entries of the three calls below.
  gamePartScreens_.clear();
  parts.RunSystemMenu(CGameParts::kPageConfiguration);
  parts.OpenBacklog();
  parts.ShowWindowSettings();
  // The window settings' dialog needs a shown window, and does nothing here.
  EXPECT_EQ(gamePartScreens_, (std::vector<std::string>{"configuration", "message window colour", "backlog"}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(parts.GetLockStatus(), 0u);
  EXPECT_EQ(parts.GetMenuNesting(), 0);
}

}  // namespace

namespace {

// The application's requests served by the game parts, as the program's document does.
class PartsServeRequests final : public IRequestScreens {
 public:
  // Registers itself for its own lifetime. The destructor sets the pointer back to null, so no
  // request can reach this object after the test's scope has ended.
  PartsServeRequests() { SetRequestScreens(this); }
  ~PartsServeRequests() override { SetRequestScreens(nullptr); }
  void ConfirmQuit() override { GetGameParts()->ConfirmQuit(); }
  void ConfirmReturnToTitle(int target, int proceed) override { GetGameParts()->ConfirmReturnToTitle(target, proceed); }
  void RunSystemMenu(int page) override { GetGameParts()->RunSystemMenu(page); }
  void ShowWindowSettings() override { GetGameParts()->ShowWindowSettings(); }
  uint32_t GetOpenScreens() override { return GetGameParts()->GetLockStatus(); }
};

TEST_F(GamePartsTest, AConfirmedQuitRequestEndsTheStep) {
  AllScreens({});
  StartWith();
  PartsServeRequests screens;
  CTalvirView* view = GetView();
  view->Create();
  view->SetStatusBits(CTalvirView::kActive);
  document_->EventFlags(1, CEventManager::kQuit);
  dialogAnswer_ = 1;  // no
  // A refused quit lets the step return 1 and the story go on. After a yes, the thrown end code is
  // caught inside Step and comes out as 0. The request is raised again in between, because the
  // first step has already served it.
  EXPECT_EQ(document_->Step(), 1);
  document_->EventFlags(1, CEventManager::kQuit);
  dialogAnswer_ = 0;  // yes
  EXPECT_EQ(document_->Step(), 0) << "the quit's code ends the step, and with it the program";
  // One dialog for each request: neither step asked twice.
  EXPECT_EQ(journal_.events.size(), 2u);
  DeleteView();
}

}  // namespace
