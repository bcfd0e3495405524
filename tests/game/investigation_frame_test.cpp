// The investigation screens' frame, driven through a small screen built on it (two choices in
// sprites of their own, and the frame's system row) on a real document with the player's frames.
// The sheet is cut by region, so a pixel of the button layer tells which button and state lie
// there; the screens the system row opens are fakes that write to the journal.
#include "game/investigation_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "frame/user_config.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/game_parts.h"
#include "script/history.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "support/counting_screen_host.h"
#include "support/screen_fixture.h"

namespace {

using Journal = std::vector<std::string>;

// --- The game's sheet and areas, written from the screens' layout ------------------------------

constexpr int32_t kSystemButtons = 8;
// Columns of the sheet: 0 is the normal look, 1 the item under the pointer, 2 a held button and 3
// a greyed one. The tests compare against these numbers directly.
constexpr int32_t kStates = 4;

// The choices' images (sheet regions 8 and 9, clear of the system row's 0-7): choice c from
// (380 c, 200), a row of 134 per state.
constexpr int32_t kChoiceSheetItem = 8;
constexpr int32_t kChoiceWidth = 380;
constexpr int32_t kChoiceHeight = 134;
// State s of a choice is cut from y = 200 + 134 s, so the lit look (state 1) starts at 334. The
// system row's four states of 38 end at y = 152, above the first choice row, so the two sets do
// not overlap.
constexpr SheetCut kChoiceCuts[] = {
    {kChoiceSheetItem, 0, 0, kChoiceWidth, kChoiceHeight, 0, 200, 0, kChoiceHeight},
    {kChoiceSheetItem + 1, 0, 0, kChoiceWidth, kChoiceHeight, kChoiceWidth, 200, 0, kChoiceHeight},
};
constexpr platform::Point kChoiceAt[] = {{200, 200}, {700, 200}};

// Button i is cut from x = 80 + 52 i with 38 pixels between states, so button 3 when pressed lies
// at (236, 76). A region's number is also the colour key that SystemButtonState compares with, so
// it has to stay equal to the button's index.
std::vector<uint8_t> Sheet() {
  std::vector<SheetCut> regions;
  for (int32_t i = 0; i < kSystemButtons; ++i) regions.push_back({i, 0, 0, 52, 38, 80 + 52 * i, 0, 0, 38});
  regions.insert(regions.end(), std::begin(kChoiceCuts), std::end(kChoiceCuts));
  return MakeRegionSheet(regions, kStates, 2 * kChoiceWidth, 620);
}

// The screen's ".area" rectangles: the two choices, the further button, the system row.
constexpr int32_t kFurtherButton = 0x100;
// An area is its id, then left, top, right and bottom. The right and bottom edges follow from the
// sizes above: choice 0 runs from 200 to 200 + 380 = 580 and from 200 to 200 + 134 = 334. Choice 0
// has to stay first, because the arrow test expects a key pressed with no item under the pointer
// to land on the first area.
std::vector<std::vector<int32_t>> Areas() {
  std::vector<std::vector<int32_t>> areas = {{0, 200, 200, 580, 334}, {1, 700, 200, 1080, 334}};
  for (int32_t i = 0; i < kSystemButtons; ++i) areas.push_back({0xF00 + i, 40 + 60 * i, 679, 92 + 60 * i, 717});
  areas.push_back({kFurtherButton, 1197, 679, 1249, 717});
  return areas;
}

// The centre of the choice, half of 380 by 134 in from its corner; choice 1 gives (890, 267).
platform::Point OnChoice(int32_t c) { return {kChoiceAt[c].x + 190, kChoiceAt[c].y + 67}; }
// The centre of a 52 by 38 button: 40 + 26 = 66 across and 679 + 19 = 698 down, with the row's
// pitch of 60.
platform::Point OnSystemButton(int32_t i) { return {66 + 60 * i, 698}; }
// Left of and above the areas' rectangles, so a pointer here lies on no item.
constexpr platform::Point kAway = {20, 20};
constexpr platform::Point kOnFurtherButton = {1223, 698};

// A tool-tip 24 full-width squares long: 23 fit on the line.
std::string LongToolTip() {
  // At 16 pixels a square the 23rd ends at 368 and the 24th would end at 384, past the line's
  // limit of 376, so this text is one square too long for the line.
  std::string text;
  for (int i = 0; i < 24; ++i) text += "■";
  return platform::Sjis(text);
}

// --- The screen -------------------------------------------------------------------------------

class TwoChoiceScreen final : public CInvestigationFrame {
 public:
  TwoChoiceScreen(const ScreenContext& context, Journal* journal) : CInvestigationFrame(context), journal_(journal) {}
  ~TwoChoiceScreen() override {
    // Held until the destructor's body ends, so the sprites are deleted while the lock is in force
    // and rendering cannot meet a half-removed choice.
    ScreenRenderLock lock(*this);
    for (auto& choice : choices_) choice.reset();
  }

  int Create() {
    // The callback makes the parts that belong to this screen, and its false is how a missing
    // sprite reaches CreateFrame as a failure. The text is what the player is shown when creation
    // fails.
    return CreateFrame("テスト画面の作成に失敗しました。", investigation_frame::kToolTipCanvas, [this] {
      for (size_t c = 0; c < choices_.size(); ++c) {
        choices_[c].reset(
            CreateSprite(kChoiceAt[c].x, kChoiceAt[c].y, kChoiceWidth, kChoiceHeight, 22, ILayer::kTexture));
        if (!choices_[c]) return false;
      }
      return true;
    });
  }

  // Runs inside DoModal, so the draws made here land in the journal after Run has cleared it. The
  // areas are parsed before anything is drawn, and the opening animation starts last, on a
  // finished layout.
  void Begin() override {
    running_ = 1;
    hover_.Forget();
    const std::vector<uint8_t> bytes = MakeAreaFile(Areas());
    hitAreas_.Parse(bytes.data(), bytes.size());
    // Writes "draw 0:0" and "draw 1:0" to the journal, the two entries AfterLayout takes off
    // again. A change in the order or number of these draws has to be matched there.
    for (int32_t c = 0; c < 2; ++c) DrawOwnItem(c, ItemState::kNormal);
    DrawSystemRow();
    ShowToolTip(HitId::kNone);
    // Called after the row is drawn and the tool-tip line cleared, so what a test paints on the
    // button layer here stays until the frame itself draws over it.
    if (afterLayout) afterLayout();
    PlayOpenAnimation();
  }

  // The frame's button layer and hover state are opened to the fixture here, which reads pixels
  // and the current id from outside the class.
  CSpriteLayer* GetButtonLayer() const { return ButtonLayer(); }
  CSpriteLayer* GetChoice(size_t c) const { return choices_[c].get(); }
  int32_t CurrentId() const { return hover_.Current(); }

  std::function<void()> afterLayout;

 protected:
  void DrawOwnItem(int32_t id, ItemState state) override {
    // Written before the id is checked, so a draw request for an id that is no choice still shows
    // in the journal. "draw 1:0" reads as item 1 in column 0.
    journal_->push_back("draw " + std::to_string(id) + ":" + std::to_string(ColumnOf(state)));
    const HitId hit = HitId::Of(id);
    // The index is checked before choices_ is read with it. The further button's id, 0x100, is not
    // one of the two choices and has no sprite here.
    if (hit.group != investigation_frame::kChoiceGroup || hit.index >= choices_.size()) return;
    ScreenRenderLock lock(*this);
    // Inside the class Sheet() is the inherited member that yields a pointer, not the free
    // function above, whose vector could not be dereferenced. Choice c is looked up in the cuts as
    // item 8 + c.
    DrawSheetItem(*choices_[hit.index], *Sheet(), kChoiceCuts, kChoiceSheetItem + static_cast<int32_t>(hit.index),
                  ColumnOf(state));
  }
  // The result is the id plus one, so choosing item 0 returns 1 and stays distinct from the 0 that
  // DoModal gives when the frames run out. Clearing running_ is what ends the screen's loop. The
  // journal entry comes before the sound, and the tests expect that order.
  void DecideOwnItem(int32_t id) override {
    journal_->push_back("decide " + std::to_string(id));
    PlayDecideSound(investigation_frame::kSoundChannel);
    result_ = CScriptValue(id + 1);
    running_ = 0;
  }
  // Choice 0 has a short text and choice 1 the one that wraps. Other ids, the system row's among
  // them, fall through to the frame's own texts.
  std::string ToolTipOf(int32_t id) override {
    if (id == 0) return platform::Sjis("調べる");
    if (id == 1) return LongToolTip();
    return CInvestigationFrame::ToolTipOf(id);
  }
  // The pointers are lent: the unique_ptrs in choices_ stay the owners. The flag makes no
  // difference here, as both choices are handed over either way.
  std::vector<CSprite*> ChoiceSprites(bool) override { return {choices_[0].get(), choices_[1].get()}; }

 private:
  Journal* journal_;
  std::array<std::unique_ptr<CSpriteLayer>, 2> choices_;
};

// --- The fakes of the game parts' screens --------------------------------------------------------

class NamedScreen final : public IScreen {
 public:
  // One class stands for the settings, sound settings, notebook and load screens; the name given
  // is the journal entry that tells them apart.
  NamedScreen(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  CScriptValue DoModal() override {
    journal_->push_back(name_);
    // The screen under test goes on after this -1; the system button cases check that it still
    // reacts to the pointer afterwards.
    return CScriptValue(-1);
  }

 private:
  Journal* journal_;
  std::string name_;
};

// Takes the calls meant for the message window without writing to the journal, so the expected
// journals need no entries for it.
class QuietMessageWindow final : public IMesWnd {
 public:
  CScriptValue DoModal() override { return CScriptValue(0); }
  void ShowWindowAnimated(bool) override {}
  void ApplyWindowColor() override {}
  void ResetWindow() override {}
  CScriptValue WaitClick(const CScriptValue&, const CScriptValue&) override { return CScriptValue(0); }
  void ShowNotebookHint() override {}
};

class FakeBacklog final : public IBackLog {
 public:
  explicit FakeBacklog(Journal* journal) : journal_(journal) {}
  // Both ways in go through Run, so the journal reads the same whichever one the frame uses.
  CScriptValue DoModal() override { return Run(0); }
  CScriptValue Run(int32_t) override {
    journal_->push_back("backlog");
    return CScriptValue(-1);
  }
  int32_t GetScrollPosition() override { return 0; }

 private:
  Journal* journal_;
};

class FakeSaveScreen final : public ISaveScreen {
 public:
  // The flags come through a function, not a reference, because StartGame throws the document away
  // and makes another; the lookup has to happen at the time of the save. The hook is held by
  // address for the same reason: a test may set it after this screen has been made.
  FakeSaveScreen(Journal* journal, std::function<CScriptFlags&()> flags, std::function<void()>* beforeQuickLoad)
      : journal_(journal), flags_(std::move(flags)), beforeQuickLoad_(beforeQuickLoad) {}
  CScriptValue DoModal() override {
    journal_->push_back("save");
    return CScriptValue(-1);
  }
  void AutoSave() override {}
  void QuickSave(int32_t reload) override {
    journal_->push_back("quick save " + std::to_string(reload));
    // Records that a quick save exists, the value that lets the quick load button be usable.
    // Without it the button would stay greyed after a quick save.
    flags_().values[CScriptFlags::kValueQuickSaveExists] = CScriptValue(1);
  }
  void QuickLoad() override {
    journal_->push_back("quick load");
    // The hook is tested first because calling an empty std::function throws bad_function_call,
    // which would hide the control code below.
    if (*beforeQuickLoad_) (*beforeQuickLoad_)();
    // A quick load does not return to its caller: it leaves by exception, and the code has to
    // travel through the frame's run to the test.
    throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
  }
  void Continue() override {}

 private:
  Journal* journal_;
  std::function<CScriptFlags&()> flags_;
  std::function<void()>* beforeQuickLoad_;
};

// Answers no, or throws the code given out of the question.
class FakeConfirm final : public IConfirmDialog {
 public:
  FakeConfirm(Journal* journal, std::optional<int32_t> throwCode) : journal_(journal), throwCode_(throwCode) {}
  // The kind and depth go into the journal, so a case can expect "confirm 7 at 105". The 1
  // returned reports the dialog as made, and the answer comes from DoModal.
  int32_t Create(int32_t kind, int32_t depth) override {
    journal_->push_back("confirm " + std::to_string(kind) + " at " + std::to_string(depth));
    return 1;
  }
  CScriptValue DoModal() override {
    if (throwCode_) throw tagDOCUMENT_CODE{*throwCode_};
    return CScriptValue(1);
  }

 private:
  Journal* journal_;
  std::optional<int32_t> throwCode_;
};

class RecordingSound final : public IScreenSound {
 public:
  explicit RecordingSound(Journal* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t channel) override {
    // The channel is part of the entry: "sound ses_001.wav 4" is that sound on channel 4.
    journal_->push_back("sound " + name + " " + std::to_string(channel));
  }

 private:
  Journal* journal_;
};

// --- The fixture ------------------------------------------------------------------------------

class InvestigationFrameTest : public ScreenFixture {
 protected:
  // The factories are registered before StartGame, so the game it starts finds the fakes. They
  // capture the fixture and read members such as confirmThrows_ when a screen is made, so a test
  // can change those after SetUp.
  void SetUp() override {
    ScreenFixture::SetUp();
    RegisterScreen<ScreenId::kMessageWindow>([] { return std::make_unique<QuietMessageWindow>(); });
    RegisterScreen<ScreenId::kConfiguration>([this] { return std::make_unique<NamedScreen>(&journal_, "settings"); });
    RegisterScreen<ScreenId::kSoundConfiguration>(
        [this] { return std::make_unique<NamedScreen>(&journal_, "sound settings"); });
    RegisterScreen<ScreenId::kNotebook>([this] { return std::make_unique<NamedScreen>(&journal_, "notebook"); });
    RegisterScreen<ScreenId::kLoad>([this] { return std::make_unique<NamedScreen>(&journal_, "load"); });
    RegisterScreen<ScreenId::kBacklog>([this] { return std::make_unique<FakeBacklog>(&journal_); });
    RegisterScreen<ScreenId::kSave>([this] {
      return std::make_unique<FakeSaveScreen>(
          &journal_, [this]() -> CScriptFlags& { return document_->GetFlags(); }, &beforeQuickLoad_);
    });
    RegisterScreen<ScreenId::kConfirmDialog>(
        [this] { return std::make_unique<FakeConfirm>(&journal_, confirmThrows_); });
    host_.tasks = &tasks_;
    // Due tasks run before the probe, so a probe sees the state after that pump's timed work. The
    // probe is looked up at each pump, which lets a test set or clear it at will.
    onPump_ = [this] {
      tasks_.RunDue();
      if (probe_) probe_();
    };
    StartGame();
  }
  void TearDown() override {
    // The pump goes first, so nothing calls a probe while the rest is taken down. The screen then
    // goes before the game parts and the registry, and the base class finishes last.
    onPump_ = nullptr;
    screen_.reset();
    DeleteGameParts();
    ClearScreenRegistry();
    // The settings outlive the fixture, and the right-click and skip tests change them; they are
    // put back here so the next test starts from the same state.
    for (const char* key : {"/Config/System", "/Config/AutoRead", "/Config/OneMes"}) SetConfigInt(key, 0);
    UserSettings().SetSkipContinueEnabled(1);
    UserSettings().SetAutoContinueEnabled(1);
    ScreenFixture::TearDown();
  }

  // A new game: the stores sized as a game sizes them, nothing allowed yet.
  void StartGame() {
    // Taken down from the user to the used: the screen, then the game parts, then the document.
    // Tests with a table call this for each case, so it has to work with an earlier game still in
    // place.
    screen_.reset();
    DeleteGameParts();
    document_.reset();
    Start({{"start.mes", "end\n"}}, {{investigation_frame::kSheetName, Sheet()}});
    CScriptFlags& flags = document_->GetFlags();
    // The sizes leave room for the indices the tests use, such as value 70 and byte flag 899;
    // operator[] on a vector checks no bounds.
    flags.values.resize(100);
    flags.byteFlags.resize(1000);
    journal_.clear();
  }
  // Every system button usable: the story under way with a message in its history, a save and a
  // quick save made, the notebook open.
  void AllowEverything() {
    CScriptFlags& flags = document_->GetFlags();
    // The bit for a story under way. The backlog button needs it as well as a message in the
    // history, and clearing it alone greys that button again.
    flags.SetStatusBits(0x4);
    CHistoryBuffer* history = document_->GetScriptEngine().GetHistory();
    // A history that already has entries is kept; creating and stepping first is what gives
    // GetCurrentEntry an entry to write to.
    if (history->GetEntryCount() == 0) history->Create(8);
    history->Step();
    history->GetCurrentEntry()->AppendByte(0);
    // These two bytes give the entry some text. With the text empty the backlog button stays
    // greyed, as the empty history case shows.
    history->GetCurrentEntry()->AppendTextByte(0x82);
    history->GetCurrentEntry()->AppendTextByte(0xA0);
    flags.values[CScriptFlags::kValueSaveExists] = CScriptValue(1);
    flags.values[CScriptFlags::kValueQuickSaveExists] = CScriptValue(1);
    // The notebook's flag: button 7 is greyed in a new game and usable once this is set.
    flags.byteFlags[899] = 1;
  }
  void SetValue(size_t n, int32_t value) { document_->GetFlags().values[n] = CScriptValue(value); }

  TwoChoiceScreen& MakeScreen() {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    context.host = &host_;
    // The new screen is constructed before the old one is destroyed, as the assignment deletes the
    // old object last. Create runs afterwards, with one screen left.
    screen_ = std::make_unique<TwoChoiceScreen>(context, &journal_);
    // EXPECT and not ASSERT, because ASSERT returns from the function without a value and this one
    // has to return a reference.
    EXPECT_EQ(screen_->Create(), 1);
    return *screen_;
  }
  // The screen run over the frames after its opening; the journal from after its layout.
  CScriptValue Run(std::vector<InputFrame> frames) {
    std::vector<InputFrame> all = Opening();
    all.insert(all.end(), frames.begin(), frames.end());
    Script(std::move(all));
    // Drops what was written while the screen was made. Begin runs inside DoModal, so its two
    // layout draws do stay in the journal; AfterLayout removes them.
    journal_.clear();
    return screen_->DoModal();
  }
  // The journal without the layout's first draws.
  Journal AfterLayout() const {
    Journal rest = journal_;
    const Journal layout = {"draw 0:0", "draw 1:0"};
    // The size is compared first so that std::equal does not read past a shorter journal. If the
    // two layout draws do not stand at the front, the journal is returned whole and the comparison
    // in the test fails visibly.
    if (rest.size() >= layout.size() && std::equal(layout.begin(), layout.end(), rest.begin())) {
      rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(layout.size()));
    }
    return rest;
  }
  uint32_t ButtonPixel(int32_t x, int32_t y) { return LayerPixel(screen_->GetButtonLayer(), x, y); }
  // The state a system button shows, read from its colour; -1 for none of them.
  int32_t SystemButtonState(int32_t i) {
    // The middle of the button, the same point OnSystemButton gives: for button 3, (246, 698).
    const uint32_t pixel = ButtonPixel(40 + 60 * i + 26, 679 + 19);
    for (int32_t state = 0; state < kStates; ++state) {
      if (pixel == RegionColour(i, state)) return state;
    }
    return -1;
  }

  // Frames enough for the opening fade, the pointer away from everything.
  static std::vector<InputFrame> Opening() { return std::vector<InputFrame>(24, InputFrame::At(kAway)); }
  static std::vector<InputFrame> Click(platform::Point at, uint32_t button = CInput::kLeftButton) {
    // The pointer arrives one frame before the press, so the item is already under it. The button
    // is down for a single frame, and the frames after it are the release.
    return {InputFrame::At(at), InputFrame::At(at, {button}), InputFrame::At(at), InputFrame::At(at)};
  }
  static std::vector<InputFrame> Rest(platform::Point at, size_t frames) {
    return std::vector<InputFrame>(frames, InputFrame::At(at));
  }
  // The first list is taken by value and extended, so the caller's own list is unchanged unless it
  // assigns the result back.
  static std::vector<InputFrame> Then(std::vector<InputFrame> frames, const std::vector<InputFrame>& more) {
    frames.insert(frames.end(), more.begin(), more.end());
    return frames;
  }

  // Declared before sound_, which is initialised with its address.
  Journal journal_;
  RecordingSound sound_{&journal_};
  CountingScreenHost host_;
  CAppTask tasks_;
  std::function<void()> probe_;
  std::function<void()> beforeQuickLoad_;
  std::optional<int32_t> confirmThrows_;
  // Declared last, so it is destroyed first if it still holds a screen when the fixture goes.
  std::unique_ptr<TwoChoiceScreen> screen_;
};

// --- The system row ---------------------------------------------------------------------------

TEST_F(InvestigationFrameTest, SystemButtonsAreGreyedByTheGameState) {
  using Setup = std::function<void()>;
  // The states run along the row: settings, sound settings, backlog, save, load, quick save, quick
  // load, notebook. In a new game {0, 0, 3, 0, 3, 0, 3, 3} greys the backlog, load, quick load and
  // notebook. Value 70 closes save and load but leaves the quick pair; value 69 at 2 closes all
  // four.
  struct Case {
    const char* what;
    Setup setup;
    std::array<int32_t, kSystemButtons> states;
  } const cases[] = {
      {"a new game", [] {}, {0, 0, 3, 0, 3, 0, 3, 3}},
      {"everything allowed", [this] { AllowEverything(); }, {0, 0, 0, 0, 0, 0, 0, 0}},
      {"the story under way with an empty history",
       [this] {
         AllowEverything();
         document_->GetScriptEngine().GetHistory()->GetCurrentEntry()->text.clear();
       },
       {0, 0, 3, 0, 0, 0, 0, 0}},
      {"a history before the story is under way",
       [this] {
         AllowEverything();
         document_->GetFlags().ClearStatusBits(0x4);
       },
       {0, 0, 3, 0, 0, 0, 0, 0}},
      {"saves closed (value 70)",
       [this] {
         AllowEverything();
         SetValue(70, 1);
       },
       {0, 0, 0, 3, 3, 0, 0, 0}},
      {"no saving (value 69)",
       [this] {
         AllowEverything();
         SetValue(69, 2);
       },
       {0, 0, 0, 3, 3, 3, 3, 0}},
  };
  for (const Case& c : cases) {
    StartGame();
    // The state is set before the screen is made and run, because the row's looks are drawn from
    // it in Begin.
    c.setup();
    MakeScreen();
    Run({});
    std::array<int32_t, kSystemButtons> shown{};
    for (int32_t i = 0; i < kSystemButtons; ++i) shown[static_cast<size_t>(i)] = SystemButtonState(i);
    EXPECT_EQ(shown, c.states) << c.what;
  }
}

TEST_F(InvestigationFrameTest, ASystemButtonSoundsActsAndLeavesTheScreenOpen) {
  // Button 6 has no row here because its action throws; it is tested after the loop.
  struct Case {
    int32_t button;
    Journal journal;
  } const cases[] = {
      {0, {"sound ses_001.wav 4", "settings"}}, {1, {"sound ses_001.wav 4", "sound settings"}},
      {2, {"sound ses_001.wav 4", "backlog"}},  {3, {"sound ses_001.wav 4", "save"}},
      {4, {"sound ses_001.wav 4", "load"}},     {5, {"sound ses_003.wav 4", "quick save 1"}},
      {7, {"sound ses_001.wav 4", "notebook"}},
  };
  for (const Case& c : cases) {
    StartGame();
    AllowEverything();
    MakeScreen();
    int32_t pressedSeen = -1;
    // The pressed look lasts only while the button is held, so it has to be caught during the run;
    // by the end the button shows another state.
    probe_ = [&] {
      if (SystemButtonState(c.button) == 2) pressedSeen = c.button;
    };
    // After the click the pointer moves to choice 0. The "draw 0:1" this causes is the proof that
    // the screen still follows the pointer once the action is done.
    const std::vector<InputFrame> frames = Then(Click(OnSystemButton(c.button)), Rest(OnChoice(0), 2));
    EXPECT_EQ(Run(frames).integer, 0) << "the screen went on until the frames ran out";
    Journal expected = c.journal;
    expected.push_back("draw 0:1");
    EXPECT_EQ(AfterLayout(), expected) << c.button;
    EXPECT_EQ(pressedSeen, c.button) << "the pressed state was drawn while the button was held";
    // The probe refers to locals of this pass through the loop and must not be called after they
    // are gone.
    probe_ = nullptr;
  }

  // Quick load leaves through the load's control code, which passes on.
  StartGame();
  AllowEverything();
  MakeScreen();
  try {
    Run(Then(Click(OnSystemButton(6)), Rest(kAway, 2)));
    ADD_FAILURE() << "the quick load came back";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
  }
  EXPECT_EQ(AfterLayout(), (Journal{"sound ses_004.wav 4", "quick load"}));
}

TEST_F(InvestigationFrameTest, AGreyedButtonNeitherSoundsNorActs) {
  MakeScreen();  // a new game: backlog, load, quick load and notebook greyed
  std::vector<InputFrame> frames;
  for (int32_t button : {2, 4, 6, 7}) frames = Then(frames, Click(OnSystemButton(button)));
  Run(frames);
  // The empty journal covers sounds and actions. Passing over the row adds nothing either, since
  // system buttons are not drawn through DrawOwnItem.
  EXPECT_EQ(AfterLayout(), Journal{});
  for (int32_t button : {2, 4, 6, 7}) EXPECT_EQ(SystemButtonState(button), 3) << button;
}

TEST_F(InvestigationFrameTest, AQuickSaveShowsTheQuickLoadButtonUsableAtOnce) {
  MakeScreen();
  ASSERT_EQ(document_->GetFlags().values[CScriptFlags::kValueQuickSaveExists].integer, 0);
  int32_t quickLoadAfterSave = -1;
  probe_ = [&] {
    // Takes the first readable state after the save and then stops looking, so a redraw that came
    // late could not pass: a button still greyed at that moment would give 3.
    if (quickLoadAfterSave < 0 && !journal_.empty() && journal_.back() == "quick save 1") {
      quickLoadAfterSave = SystemButtonState(6);
    }
  };
  Run(Then(Click(OnSystemButton(5)), Rest(OnSystemButton(5), 2)));
  EXPECT_EQ(quickLoadAfterSave, 0) << "while the quick save's decide keys were still held";
}

// --- Right click ------------------------------------------------------------------------------

TEST_F(InvestigationFrameTest, RightClickFollowsTheSettingAndValue69) {
  // With value 69 at 0 the setting decides: 0 hides the screen with a sound, 1 and 3 switch a
  // setting on, 2 opens the settings, 5 the save screen, 6 does nothing, and 4 opens the load
  // screen if value 53 is set and the settings if not. Value 69 at 1 asks a question instead, and
  // at 2 the click has no effect. A kNewMainScript thrown from the question ends the screen with
  // -1.
  struct Case {
    int32_t system;
    int32_t value69;
    int32_t value53;
    std::optional<int32_t> confirmThrows;
    Journal journal;
    bool shownAfter;
    const char* switchedOn;  // the setting the click turned on, or null
    int32_t result;          // 0: the screen went on
  } const cases[] = {
      {0, 0, 0, std::nullopt, {"sound ses_002.wav 4"}, false, nullptr, 0},
      {1, 0, 0, std::nullopt, {}, true, "/Config/AutoRead", 0},
      {2, 0, 0, std::nullopt, {"settings"}, true, nullptr, 0},
      {3, 0, 0, std::nullopt, {}, true, "/Config/OneMes", 0},
      {4, 0, 1, std::nullopt, {"load"}, true, nullptr, 0},
      {4, 0, 0, std::nullopt, {"settings"}, true, nullptr, 0},
      {5, 0, 0, std::nullopt, {"save"}, true, nullptr, 0},
      {6, 0, 0, std::nullopt, {}, true, nullptr, 0},
      {2, 1, 0, std::nullopt, {"confirm 7 at 105"}, true, nullptr, 0},
      {2, 1, 0, tagDOCUMENT_CODE::kNewMainScript, {"confirm 7 at 105"}, true, nullptr, -1},
      {2, 2, 0, std::nullopt, {}, true, nullptr, 0},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.system) + " " + std::to_string(c.value69);
    StartGame();
    SetConfigInt("/Config/System", c.system);
    // Cleared for each case, since an earlier one may have switched them on and would make the
    // check below pass by itself.
    SetConfigInt("/Config/AutoRead", 0);
    SetConfigInt("/Config/OneMes", 0);
    SetValue(69, c.value69);
    SetValue(53, c.value53);
    confirmThrows_ = c.confirmThrows;
    MakeScreen();
    bool shown = false;
    // Overwritten at each pump, so what remains is the state at the last one, after the click has
    // taken effect.
    probe_ = [&] { shown = screen_->IsShown() && screen_->GetButtonLayer()->IsVisible() != 0; };
    const std::vector<InputFrame> clickAndRest = Then(Click(kAway, CInput::kRightButton), Rest(kAway, 3));
    Script(Then(Opening(), clickAndRest));
    journal_.clear();
    EXPECT_EQ(screen_->DoModal().integer, c.result) << what;
    EXPECT_EQ(AfterLayout(), c.journal) << what;
    EXPECT_EQ(shown, c.shownAfter) << what;
    if (c.switchedOn) {
      EXPECT_EQ(GetConfigInt(c.switchedOn, 0), 1) << what;
    }
    probe_ = nullptr;
  }

  // Any other code from the question passes on.
  StartGame();
  SetValue(69, 1);
  // Unlike kNewMainScript, which DoModal turns into -1, this code has to come out of it as an
  // exception.
  confirmThrows_ = tagDOCUMENT_CODE::kEndProgram;
  MakeScreen();
  EXPECT_THROW(Run(Click(kAway, CInput::kRightButton)), tagDOCUMENT_CODE);
  confirmThrows_.reset();
}

TEST_F(InvestigationFrameTest, AHiddenScreenComesBackOnADecideThatChoosesNothing) {
  MakeScreen();
  std::vector<InputFrame> frames = Click(OnChoice(0), CInput::kRightButton);
  frames = Then(frames, Click(OnChoice(0)));  // shows the screen only
  frames = Then(frames, Click(OnChoice(0)));  // chooses
  EXPECT_EQ(Run(frames).integer, 1);
  // The first "draw 0:1" is the pointer arriving, and the sound is the right click hiding the
  // screen. The choice is drawn lit once more after that. "decide 0" stands there once for two
  // left clicks, so the first did not choose.
  EXPECT_EQ(AfterLayout(), (Journal{"draw 0:1", "sound ses_002.wav 4", "draw 0:1", "decide 0", "sound ses_001.wav 4"}));
}

// --- The run road -----------------------------------------------------------------------------

TEST_F(InvestigationFrameTest, AControlCodeFromASystemActionStillPutsTheMessageRegistersBack) {
  AllowEverything();
  CScriptFlags& flags = document_->GetFlags();
  // Register n gets 1000 + n, a value of its own, so a register put back into the wrong place
  // would show. The status is left out because it holds the bits AllowEverything has just set.
  for (size_t n = 0; n < CScriptFlags::kSystemValueCount; ++n) {
    if (n != CScriptFlags::kStatus) flags.systemValues[n] = CScriptValue(static_cast<int32_t>(1000 + n));
  }
  // Any size but 28 would do: the check at the end is that the run leaves the font at 28 by 28.
  document_->GetFont(0)->SetSize(20, 20);
  uint32_t statusDuringRun = 0;
  beforeQuickLoad_ = [&] {
    statusDuringRun = FindGameParts()->GetGameStatus();
    // Spoils the registers in the middle of the run, just before the control code is thrown, so a
    // value found right afterwards must have been put back by the frame.
    for (size_t n = 0; n < CScriptFlags::kSystemValueCount; ++n) {
      if (n != CScriptFlags::kStatus) flags.systemValues[n] = CScriptValue(-1);
    }
  };
  MakeScreen();
  EXPECT_THROW(Run(Click(OnSystemButton(6))), tagDOCUMENT_CODE);

  // The thirteen registers the frame keeps over a run. Register 46 has to read 1046 again, while
  // one not listed keeps the -1 written by the hook.
  const std::vector<size_t> registers = {46, 47, 48, 49, 30, 31, 34, 35, 50, 51, 33, 32, 53};
  for (size_t n = 0; n < CScriptFlags::kSystemValueCount; ++n) {
    if (n == CScriptFlags::kStatus) continue;
    const bool restored = std::find(registers.begin(), registers.end(), n) != registers.end();
    EXPECT_EQ(flags.systemValues[n].integer, restored ? static_cast<int32_t>(1000 + n) : -1) << n;
  }
  EXPECT_EQ(document_->GetFont(0)->GetCellWidth(), 28);
  EXPECT_EQ(document_->GetFont(0)->GetCellHeight(), 28);
  // Capturing is allowed while the screen runs, and the next check wants both capture bits down
  // again although the run ended by exception.
  EXPECT_EQ(statusDuringRun & CGameParts::kCaptureAllowed, CGameParts::kCaptureAllowed);
  EXPECT_EQ(FindGameParts()->GetGameStatus() & (CGameParts::kCaptureAllowed | CGameParts::kCaptured), 0u);
  EXPECT_EQ(screen_->GetButtonLayer()->IsVisible(), 0) << "the screen faded out";
}

TEST_F(InvestigationFrameTest, ReadSkipAndAutoAdvanceStopUnlessTheyGoOnPastAChoice) {
  // The two settings work apart: skipContinue at 0 turns off OneMes and the skip latch,
  // autoContinue at 0 turns off AutoRead. The case {0, 1} therefore leaves AutoRead on alone.
  struct Case {
    int32_t skipContinue;
    int32_t autoContinue;
    bool oneMes;
    bool autoRead;
    uint32_t skipLatch;
  } const cases[] = {{1, 1, true, true, 1}, {0, 1, false, true, 0}, {1, 0, true, false, 1}, {0, 0, false, false, 0}};
  for (const Case& c : cases) {
    StartGame();
    const CSettings& settings = UserSettings();
    settings.SetSkipContinueEnabled(c.skipContinue);
    settings.SetAutoContinueEnabled(c.autoContinue);
    settings.SetOneMes(true);
    settings.SetAutoRead(true);
    GetInput()->SetSkipLatch(1);
    SetValue(69, 1);
    MakeScreen();
    // Starts as true, so the false expected below can come only from a probe that ran.
    bool captureAllowed = true;
    probe_ = [&] { captureAllowed = (FindGameParts()->GetGameStatus() & CGameParts::kCaptureAllowed) != 0; };
    Run({});
    probe_ = nullptr;
    EXPECT_EQ(settings.IsOneMes(), c.oneMes) << c.skipContinue << c.autoContinue;
    EXPECT_EQ(settings.IsAutoRead(), c.autoRead) << c.skipContinue << c.autoContinue;
    EXPECT_EQ(GetInput()->GetSkipLatch(), c.skipLatch) << c.skipContinue << c.autoContinue;
    EXPECT_FALSE(captureAllowed) << "no saving from a passage with value 69 set";
  }
  // TearDown above puts the settings back but not the latch, so it is cleared here.
  GetInput()->SetSkipLatch(0);
}

// --- Pointer, tool-tip and arrows -------------------------------------------------------------

TEST_F(InvestigationFrameTest, APointerAtRestDrawsNothing) {
  MakeScreen();
  uint32_t redrawsAtStart = 0;
  size_t blocksAtStart = 0;
  bool started = false;
  probe_ = [&] {
    // Counting starts at the first pump that finds the screen shown, which keeps the redraws
    // before that out of the totals.
    if (!started && screen_->IsShown()) {
      started = true;
      redrawsAtStart = host_.redraws;
      blocksAtStart = blocks_.size();
    }
  };
  // Three places for eight frames each give three changes: onto choice 0, off it, and onto system
  // button 3. The other 21 of the 24 frames change nothing, hence the bound of 20 blocks below.
  std::vector<InputFrame> frames = Rest(OnChoice(0), 8);
  frames = Then(frames, Rest(kAway, 8));
  frames = Then(frames, Rest(OnSystemButton(3), 8));
  Run(frames);
  ASSERT_TRUE(started);
  EXPECT_EQ(host_.redraws - redrawsAtStart, 3u) << "one frame for each change of what lies under the pointer";
  // The move onto the system button leaves no entry here; its lit state is read from the pixels
  // instead.
  EXPECT_EQ(AfterLayout(), (Journal{"draw 0:1", "draw 0:0"}));
  EXPECT_EQ(SystemButtonState(3), 1);
  EXPECT_GE(blocks_.size() - blocksAtStart, 20u) << "the loop blocks while nothing changes";
}

TEST_F(InvestigationFrameTest, TheToolTipLineWrapsAndLandsBesideTheSystemRow) {
  constexpr uint32_t kMarker = 0xFF224466;
  const auto marked = [this] {
    // Paints an opaque colour around and under the line's place, x 700 to 1280 and y 685 to 720.
    // Where the tool-tip is drawn the marker is replaced, so the pixels left show exactly how far
    // the line's rectangle reaches.
    screen_->afterLayout = [this] { screen_->GetButtonLayer()->FillRect(700, 685, 580, 35, kMarker, 1); };
  };
  const auto Transparent = [](uint32_t pixel) { return (pixel >> 24) == 0; };
  // Looks at the middle of the 16-pixel cell that starts at x from the line's left edge, 716. Any
  // opacity above zero counts, so a softened glyph edge still passes.
  const auto glyphAt = [this](int32_t x) {
    const uint32_t pixel = ButtonPixel(716 + x + 8, 703);
    return (pixel & 0xFFFFFF) == 0xFFFFFF && (pixel >> 24) != 0;
  };

  MakeScreen();
  marked();
  Run(Rest(OnChoice(1), 3));
  EXPECT_TRUE(glyphAt(0));
  // 16 * 22 = 352 is the left edge of the 23rd cell, sampled at 716 + 352 + 8 = 1076.
  EXPECT_TRUE(glyphAt(16 * 22)) << "the 23rd square ends the line at 368";
  EXPECT_TRUE(Transparent(ButtonPixel(716 + 372, 703))) << "the 24th would pass 376: it starts the next line";
  // One pixel outside on each side, left, right, above and below: the marker must still be there.
  // The line therefore takes up x 716 to 1093 and y 695 to 712.
  for (const platform::Point outside :
       {platform::Point{715, 703}, platform::Point{1094, 703}, platform::Point{900, 694}, platform::Point{900, 713}}) {
    EXPECT_EQ(ButtonPixel(outside.x, outside.y), kMarker) << outside.x << "," << outside.y;
  }

  // Leaving every item clears the line.
  MakeScreen();
  // The hook belongs to the screen object, so the new screen needs it set again.
  marked();
  Run(Then(Rest(OnChoice(1), 3), Rest(kAway, 3)));
  EXPECT_TRUE(Transparent(ButtonPixel(716 + 8, 703)));
  // The last pixel of the rectangle, its bottom right corner: clearing covers the whole of it, and
  // the pixel at 1094 beside it keeps the marker.
  EXPECT_TRUE(Transparent(ButtonPixel(1093, 712)));
  EXPECT_EQ(ButtonPixel(1094, 703), kMarker);
}

TEST_F(InvestigationFrameTest, ArrowsMoveThePointerAlongTheSystemRow) {
  // The row ends without wrapping: left from button 0 and right from the further button stay where
  // they are. The further button follows system button 7 in the walk although its id, 0x100, is
  // the smaller number.
  struct Case {
    platform::Point from;
    uint32_t key;
    int32_t to;
  } const cases[] = {
      {kAway, kScanRight, 0},  // no item yet: the first area
      {kAway, kScanUp, 0},
      {OnSystemButton(0), kScanLeft, 0xF00},
      {OnSystemButton(3), kScanLeft, 0xF02},
      {OnSystemButton(3), kScanRight, 0xF04},
      {OnSystemButton(7), kScanRight, kFurtherButton},
      {kOnFurtherButton, kScanLeft, 0xF07},
      {kOnFurtherButton, kScanRight, kFurtherButton},
      {OnSystemButton(2), kScanUp, 0xF02},  // the screen's own moves: this one has none
      {OnChoice(1), kScanLeft, 1},
  };
  for (const Case& c : cases) {
    MakeScreen();
    // Two frames settle the pointer on the start, the third presses the key, and the last two
    // carry no position, so they leave the pointer where the arrow put it while the hover catches
    // up.
    Run({InputFrame::At(c.from), InputFrame::At(c.from), InputFrame({c.key}), InputFrame(), InputFrame()});
    EXPECT_EQ(screen_->CurrentId(), c.to) << c.from.x << "," << c.from.y << " key " << c.key;
  }
}

TEST_F(InvestigationFrameTest, APartThatCannotBeMadeEndsCreateWithTheScreensMessage) {
  ScreenContext context = MakeScreenContext();
  context.host = &host_;
  // Refusing the fonts makes a part of the frame fail, not one of this screen's sprites, so the
  // message has to come from the text handed to CreateFrame.
  host_.fonts = CountingScreenHost::Fonts::kRefused;
  // A local screen, since MakeScreen expects creation to succeed. Its destructor also runs after
  // the failure, when the choices may be null; resetting a null unique_ptr does nothing.
  TwoChoiceScreen screen(context, &journal_);
  EXPECT_EQ(screen.Create(), 0);
  EXPECT_EQ(messages_, (std::vector<std::string>{"テスト画面の作成に失敗しました。"}));
}

}  // namespace
