// The message window driven through the screen fixture: a message recorded in the history, its
// page drawn in the page layer, and the player's frames; the window's trace of each frame shows
// the reveal, the prompt and when the wait ends.
#include "meswnd/mes_wnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bar_fixture.h"
#include "emote_journal.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/user_config.h"
#include "frame/win_app.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "script/document.h"
#include "script/history.h"
#include "script/read_buffer.h"
#include "script/script_engine.h"
#include "script/script_flags.h"

namespace {

using namespace mes_button;

constexpr uint32_t kInk = 0xFF3366CC;

class TracedWindow final : public CMesWnd {
 public:
  TracedWindow(const ScreenContext& context, std::vector<std::string>* trace) : CMesWnd(context), trace_(trace) {}
  void Update() override {
    CMesWnd::Update();
    if (IsPromptShown()) {
      looks.push_back(GetPrompt().GetLook());
      promptFrames.push_back(GetPrompt().GetFrame());
    }
    trace_->push_back(std::to_string(GetTime()) + " " + std::string(IsRevealing() ? "revealing" : "shown") +
                      (IsPromptShown() ? " prompt" : ""));
  }

  std::vector<int32_t> looks;         // the prompt's look in each frame it was shown
  std::vector<int32_t> promptFrames;  // and the prompt's next picture then

 private:
  std::vector<std::string>* trace_;
};

// Voice channels that play until a given moment of the fixture's clock.
class FakeVoice final : public IScreenVoice {
 public:
  explicit FakeVoice(const uint32_t* now) : now_(now) {}
  bool IsPlaying(int32_t channel) override {
    return channel >= 0 && channel < 3 && platform::Elapsed(until[channel], *now_) > 0;
  }
  std::string GetName(int32_t channel) override { return channel == 0 ? name : std::string(); }
  void ForgetName(int32_t channel) override {
    if (channel == 0) name.clear();
  }
  void Replay(int32_t) override { ++replays; }
  void Play(const std::string&, int32_t) override { ++plays; }
  void Stop(int32_t channel) override { until[channel] = *now_; }

  uint32_t until[3] = {0, 0, 0};
  std::string name;
  int replays = 0;
  int plays = 0;

 private:
  const uint32_t* now_;
};

class MesWndTest : public BarFixture {
 protected:
  void SetUp() override {
    BarFixture::SetUp();
    dataMembers_ = {
        {"mes_o.area",
         MakeAreaFile({{kBacklog, kRowX + kRowStep * kBacklog, kRowY, kRowX + kRowStep * kBacklog + 44, kRowY + 36},
                       {kWindowBody, 0, 0, 1280, 220}})},
        {"mes_c.area", MakeAreaFile({{kWindowBody, 0, 0, 1280, 220}})}};
    Start({{"start.mes", "end\n"}}, {{"message_p.akb", MakeRegionSheet(ButtonCuts(), 4, 1449, 720)}});
    CScriptFlags* flags = MakeScreenContext().flags;
    flags->systemValues[CScriptFlags::kCellWidth] = CScriptValue(40);
    flags->systemValues[CScriptFlags::kLineHeight] = CScriptValue(50);
    // The page layer the script draws into.
    AddPageLayer(CMesWnd::kPageLayer, 220);
    ScreenContext context = MakeScreenContext();
    context.voice = &voice_;
    window_ = std::make_unique<TracedWindow>(context, &trace_);
    // Open at once: the fixture's animations end only when the frames run out.
    ASSERT_EQ(window_->CreateParts(), 1);
    window_->ShowWindowAnimated(false);
    NewPage();
  }
  void TearDown() override {
    window_.reset();
    for (const char* key : {"/Config/AutoRead", "/Config/OneMes", "/Config/SceneSkip", "/Config/System"}) {
      SetConfigInt(key, 0);
    }
    SetConfigInt("/Config/MesWnd/Speed", 50);
    ScreenFixture::TearDown();
  }

  // A new page as the script starts one, the page layer drawn full.
  void NewPage() {
    window_->ResetWindow();
    document_->FindSpriteLayer(CMesWnd::kPageLayer)->FillRect(0, 0, 1280, 220, kInk, 1);
  }

  // A message of n "あ" recorded as the newest history entry.
  void Record(int characters) {
    CHistoryBuffer* history = MakeScreenContext().engine->GetHistory();
    if (history->GetEntryCount() == 0) history->Create(8);
    history->Step();
    CHistoryEntry* entry = history->GetCurrentEntry();
    entry->AppendByte(0);  // a code block that ends at once
    for (int i = 0; i < characters; ++i) {
      entry->AppendTextByte(0x82);
      entry->AppendTextByte(0xA0);
    }
  }

  // Runs one wait; the time it took.
  uint32_t Wait(std::vector<InputFrame> frames, int32_t messageId = -1, int32_t mode = 0) {
    trace_.clear();
    Script(std::move(frames));
    const uint32_t start = now_;
    window_->WaitClick(CScriptValue(messageId), CScriptValue(mode));
    return now_ - start;
  }

  // The trace entry without its time.
  static std::string State(const std::string& entry) { return entry.substr(entry.find(' ') + 1); }
  static InputFrame Click() { return InputFrame::At({100, 50}, {CInput::kLeftButton}); }
  static InputFrame Idle() { return InputFrame::At({100, 50}); }
  static std::vector<InputFrame> Idles(size_t n) { return std::vector<InputFrame>(n, Idle()); }

  std::vector<std::string> trace_;
  FakeVoice voice_{&now_};
  std::unique_ptr<TracedWindow> window_;
};

TEST_F(MesWndTest, AClickCompletesThePageBeforeTheNextAdvances) {
  Record(20);
  std::vector<InputFrame> frames = Idles(3);
  frames.insert(frames.end(), {Click(), Idle(), Idle(), Click(), Idle()});
  frames.insert(frames.end(), 10, Idle());
  Wait(frames);
  // Frames while the click's release is waited for have no Update.
  ASSERT_GE(trace_.size(), 5u);
  EXPECT_EQ(State(trace_[0]), "revealing");
  EXPECT_EQ(State(trace_[2]), "revealing");
  EXPECT_EQ(State(trace_.back()), "shown prompt") << "the first click only completed the page";
  EXPECT_GE(FramesLeft(), 9u) << "the second click ended the wait";
  // The whole page is on the text layer.
  EXPECT_EQ(LayerPixel(window_->GetTextSprite(), 1100, 150), kInk);
  EXPECT_EQ(window_->IsShown(), true);
}

TEST_F(MesWndTest, FullSpeedShowsThePageAtOnce) {
  SetConfigInt("/Config/MesWnd/Speed", 100);
  Record(20);
  Wait(Idles(3));
  ASSERT_FALSE(trace_.empty());
  EXPECT_EQ(State(trace_[0]), "shown prompt");
  EXPECT_EQ(LayerPixel(window_->GetTextSprite(), 1100, 150), kInk);
}

TEST_F(MesWndTest, RevealStepsComeAtTheTextSpeed) {
  // Four characters at 75 ms each: the last cell, and with it the whole page and the prompt, is
  // due 3 x 75 ms after the first. Each cell's delay counts from the frame that copied the cell
  // before, so the 16 ms frames may add up to a frame per cell.
  const struct {
    int32_t speed;
    uint32_t complete;
  } cases[] = {{50, 225}, {0, 450}, {80, 90}};
  for (const auto& c : cases) {
    SetConfigInt("/Config/MesWnd/Speed", c.speed);
    NewPage();
    Record(4);
    const uint32_t start = now_;
    Wait(Idles(40));
    uint32_t complete = 0;
    for (const std::string& entry : trace_) {
      if (State(entry) == "shown prompt") {
        complete = static_cast<uint32_t>(std::stoul(entry)) - start;
        break;
      }
    }
    EXPECT_GE(complete, c.complete) << c.speed;
    EXPECT_LT(complete, c.complete + 4 * kFrameMs) << c.speed;
  }
}

TEST_F(MesWndTest, AutoModeAdvancesAfterItsTime) {
  SetConfigInt("/Config/AutoRead", 1);
  SetConfigInt("/Config/MesWnd/Speed", 100);
  Record(10);  // 20 bytes and the end: 500 + 10 x 125 ms
  const uint32_t took = Wait(Idles(200));
  EXPECT_GE(took, 1750u);
  EXPECT_LT(took, 1750u + 2 * kFrameMs);
  EXPECT_GT(FramesLeft(), 0u);
}

// A decide button that goes down as one page ends and is still held when the next opens holds
// that page: its time counts from the button's release, not from when the page began waiting.
TEST_F(MesWndTest, AutoModeCountsFromTheReleaseOfADecideButtonHeldFromThePageBefore) {
  SetConfigInt("/Config/AutoRead", 1);
  SetConfigInt("/Config/MesWnd/Speed", 100);
  constexpr uint32_t kAutoMs = 1750;  // 10 characters: 500 + 10 x 125 ms
  constexpr uint32_t kHeldFrames = 30;
  for (const uint32_t button : {uint32_t{kScanEnter}, uint32_t{CInput::kLeftButton}}) {
    SCOPED_TRACE(button);
    const InputFrame held = InputFrame::At({100, 50}, {button});
    NewPage();
    Record(10);
    Wait(Idles(200));
    ASSERT_GT(FramesLeft(), 0u) << "the page before went on by itself";
    PassFrames({held, held});
    NewPage();
    Record(10);
    std::vector<InputFrame> frames(kHeldFrames, held);
    frames.resize(kHeldFrames + 200, Idle());
    const uint32_t took = Wait(frames);
    EXPECT_GE(took, kHeldFrames * kFrameMs + kAutoMs);
    EXPECT_LT(took, (kHeldFrames + 3) * kFrameMs + kAutoMs);
    EXPECT_GT(FramesLeft(), 0u) << "the release is no click: the page waited for its time";
  }
}

TEST_F(MesWndTest, ReadSkipPassesOnlyReadMessages) {
  CReadBuffer* record = MakeScreenContext().engine->GetReadBuffer();
  record->Resize(64);
  record->Mark(5);
  SetConfigInt("/Config/OneMes", 1);
  const struct {
    int32_t id;
    bool advances;
  } cases[] = {{5, true}, {6, false}};
  for (const auto& c : cases) {
    Record(10);
    Wait(Idles(40), c.id);
    EXPECT_EQ(FramesLeft() > 0, c.advances) << c.id;
  }
  EXPECT_TRUE(record->Test(6)) << "the message waited on is read now";
}

TEST_F(MesWndTest, SceneSkipPassesAReadMessageWithoutShowingIt) {
  CReadBuffer* record = MakeScreenContext().engine->GetReadBuffer();
  record->Resize(64);
  record->Mark(5);
  SetConfigInt("/Config/SceneSkip", 1);
  Record(10);
  Wait(Idles(5), 5);
  EXPECT_TRUE(trace_.empty());
  EXPECT_GE(FramesLeft(), 4u) << "the wait ends at its first frame";
  // At an unread message the game restarts from a temporary save (scene_skip_test.cpp).
  NewPage();
  Record(10);
  try {
    Wait(Idles(5), 6);
    ADD_FAILURE() << "the wait at the unread message came back";
  } catch (const tagDOCUMENT_CODE& code) {
    EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
  }
  EXPECT_TRUE(trace_.empty());
  EXPECT_EQ(GetConfigInt("/Config/SceneSkip", 1), 0);
  EXPECT_FALSE(window_->IsSkipLatchOn());
  EXPECT_FALSE(record->Test(6)) << "the message that stopped skipping is not marked read";
}

TEST_F(MesWndTest, RightClickFollowsTheSystemSetting) {
  const struct {
    int32_t system;
    const char* what;
  } cases[] = {{0, "hidden"}, {1, "auto"}, {2, "menu"}, {3, "read-skip"}, {4, "menu"}, {5, "menu"}, {6, "nothing"}};
  for (const auto& c : cases) {
    SetConfigInt("/Config/System", c.system);
    SetConfigInt("/Config/AutoRead", 0);
    SetConfigInt("/Config/OneMes", 0);
    SetConfigInt("/Config/MesWnd/Speed", 100);
    messages_.clear();
    gamePartScreens_.clear();
    Record(4);
    Wait({Idle(), InputFrame::At({100, 50}, {CInput::kRightButton}), Idle(), Idle()});
    const std::string what = c.what;
    EXPECT_EQ(window_->IsShown(), what != "hidden") << c.system;
    EXPECT_EQ(GetConfigInt("/Config/AutoRead", 0), what == "auto" ? 1 : 0) << c.system;
    EXPECT_EQ(GetConfigInt("/Config/OneMes", 0), what == "read-skip" ? 1 : 0) << c.system;
    EXPECT_EQ(!gamePartScreens_.empty(), what == "menu") << c.system << ": the system menu ran one of its pages";
    EXPECT_TRUE(messages_.empty()) << c.system << ": " << messages_.front();
    if (!window_->IsShown()) window_->ShowWindowAnimated(false);
  }
}

// The menu button opens the closed bar and the message waits on: only the bar changed.
TEST_F(MesWndTest, TheMenuButtonOpensTheClosedBarWithoutAdvancing) {
  constexpr platform::Point kOnMenu = {kMenuX + 10, kRowY + 10};
  window_->Parts().SetAreas(
      MakeAreaFile({{kWindowBody, 0, 0, 1280, 220}}),
      MakeAreaFile({{kMenu, kMenuX, kRowY, kMenuX + 40, kRowY + 36}, {kWindowBody, 0, 0, 1280, 220}}),
      window_->GetWindowTop());
  SetConfigInt("/Config/MesWnd/WndOpen", 0);
  SetConfigInt("/Config/MesWnd/Speed", 100);
  NewPage();
  ASSERT_EQ(window_->Parts().barOpen, 0);
  Record(4);
  std::vector<InputFrame> frames = {InputFrame::At(kOnMenu), InputFrame::At(kOnMenu, {CInput::kLeftButton})};
  frames.insert(frames.end(), 30, InputFrame::At(kOnMenu));
  Wait(frames);
  EXPECT_EQ(FramesLeft(), 0u) << "the message waits on";
  EXPECT_EQ(window_->Parts().barOpen, 1);
  EXPECT_EQ(GetConfigInt("/Config/MesWnd/WndOpen", 0), 1);
  EXPECT_EQ(LayerPixel(window_->GetTextSprite(), 1100, 150), kInk) << "the page stays";
}

TEST_F(MesWndTest, TheWindowTakesItsColourFromTheSettings) {
  // The test sheet's window shape is clear: the colour comes with alpha 0, the opacity from the
  // shape (PaintWindowColour's own test shows the blend).
  SetConfigInt("/Config/MesWnd/Red", 100);
  SetConfigInt("/Config/MesWnd/Blue", 50);
  window_->ApplyWindowColor();
  EXPECT_EQ(LayerPixel(window_->GetWindowSprite(), 640, 110), 0x00FF007Fu);
  SetConfigInt("/Config/MesWnd/Red", 0);
  SetConfigInt("/Config/MesWnd/Blue", 0);
  window_->ApplyWindowColor();
  EXPECT_EQ(LayerPixel(window_->GetWindowSprite(), 640, 110), 0x00000000u);
}

TEST_F(MesWndTest, OpeningAndClosingFadeTheWindow) {
  SetConfigInt("/Config/MesWnd/Speed", 100);
  Record(4);
  Wait(Idles(2));
  CSpriteLayer* window = window_->GetWindowSprite();
  EXPECT_EQ(window->IsVisible(), 1);
  EXPECT_EQ(window->GetAlpha(), 255);
  EXPECT_EQ(window->GetPosition().y, 505);
  Script({});
  window_->Hide();
  EXPECT_FALSE(window_->IsShown());
  EXPECT_EQ(window->IsVisible(), 0);
  EXPECT_EQ(window->GetAlpha(), 0);
  EXPECT_EQ(window_->GetTextSprite()->IsVisible(), 0);
  window_->ShowWindowAnimated(true);
  EXPECT_EQ(window->IsVisible(), 1);
  EXPECT_EQ(window->GetAlpha(), 255);
}

// The fade and the bar's slide run on the animation task, one step of 12 ticks: the window's
// alpha climbs (or falls) tick by tick while the buttons slide, and a hidden window takes the
// menu button with it and brings it back.
TEST_F(MesWndTest, OpeningAndClosingStepTheFadeAndTheBarTickByTick) {
  CSpriteLayer* window = window_->GetWindowSprite();
  CSpriteLayer* menu = SharedMesButtonParts().Get().buttons[kMenu].get();
  CSpriteLayer* save = SharedMesButtonParts().Get().buttons[0].get();
  ASSERT_EQ(menu->IsVisible(), 1);
  std::vector<int32_t> alphas;
  std::vector<int32_t> saveRows;
  onPump_ = [&] {
    alphas.push_back(window->GetAlpha());
    saveRows.push_back(save->GetPosition().y);
  };
  const auto expectSteps = [&](bool rising, const char* what) {
    ASSERT_GE(alphas.size(), 12u) << what;
    for (size_t i = 1; i < 11; ++i) {
      EXPECT_TRUE(rising ? alphas[i] > alphas[i - 1] : alphas[i] < alphas[i - 1]) << what << " tick " << i;
      EXPECT_TRUE(rising ? saveRows[i] < saveRows[i - 1] : saveRows[i] > saveRows[i - 1]) << what << " tick " << i;
    }
    EXPECT_GT(alphas.front(), 0) << what;
    EXPECT_LT(alphas.front(), 255) << what;
    alphas.clear();
    saveRows.clear();
  };

  // The window was opened at once with the bar out of sight: it fades in and the bar slides up.
  Script(Idles(40));
  window_->Hide();
  EXPECT_EQ(window->GetAlpha(), 0);
  EXPECT_EQ(menu->IsVisible(), 0);
  alphas.clear();
  saveRows.clear();
  Script(Idles(40));
  window_->ShowWindowAnimated(true);
  expectSteps(true, "opening");
  EXPECT_EQ(window->GetAlpha(), 255);
  EXPECT_EQ(menu->IsVisible(), 1);
  EXPECT_EQ(save->GetPosition().y, 682);

  Script(Idles(40));
  window_->Hide();
  expectSteps(false, "closing");
  EXPECT_EQ(window->GetAlpha(), 0);
  EXPECT_EQ(save->IsVisible(), 0);
  EXPECT_EQ(save->GetPosition().y, 720);
  EXPECT_EQ(menu->IsVisible(), 0);
  onPump_ = nullptr;
}

TEST_F(MesWndTest, DraggingTheWindowStaysWithinItsLimits) {
  SetConfigInt("/Config/MesWnd/IsMove", 0);
  SetConfigInt("/Config/MesWnd/Speed", 100);
  Record(4);
  // Press on the window body, drag far up, release.
  std::vector<InputFrame> frames = {InputFrame::At({100, 600}), InputFrame::At({100, 600}, {CInput::kLeftButton})};
  for (int y = 550; y >= 0; y -= 50) frames.push_back(InputFrame::At({100, y}, {CInput::kLeftButton}));
  frames.push_back(InputFrame::At({100, 0}));
  frames.insert(frames.end(), 3, InputFrame::At({100, 0}));
  Wait(frames);
  EXPECT_EQ(window_->GetWindowSprite()->GetPosition().y, 10);
  EXPECT_EQ(GetConfigInt("/Config/MesWnd/Pos", 0), 10);
  SetConfigInt("/Config/MesWnd/Pos", 505);
  SetConfigInt("/Config/MesWnd/IsMove", 1);
}

TEST_F(MesWndTest, AMissingPageLayerOrMessageIsToldNotFollowed) {
  // No message recorded yet: an empty page and its prompt, nothing told.
  messages_.clear();
  Wait(Idles(4));
  ASSERT_FALSE(trace_.empty());
  EXPECT_EQ(State(trace_.back()), "shown prompt");
  EXPECT_TRUE(messages_.empty());
  // A page layer number the script never registered: told once, the wait goes on.
  NewPage();
  MakeScreenContext().flags->systemValues[CScriptFlags::kTextLayer] = CScriptValue(9);
  Record(4);
  Wait(Idles(10));
  EXPECT_EQ(messages_.size(), 1u);
  EXPECT_EQ(FramesLeft(), 0u);
}

TEST_F(MesWndTest, WheelBackspaceAndCtrlOpenTheBacklogOrAdvance) {
  SetConfigInt("/Config/MesWnd/Speed", 100);
  const struct {
    const char* what;
    InputFrame input;
    bool advances;
    bool backlog;  // the backlog was asked for
  } cases[] = {
      {"wheel down advances", InputFrame({}, -1), true, false},
      {"wheel up opens the backlog", InputFrame({}, 1), false, true},
      {"Backspace opens the backlog", InputFrame({kScanBackspace}), false, true},
      {"Ctrl held advances", InputFrame({kScanLeftControl}), true, false},
  };
  for (const auto& c : cases) {
    NewPage();
    Record(4);
    messages_.clear();
    gamePartScreens_.clear();
    std::vector<InputFrame> frames = {Idle(), c.input};
    frames.insert(frames.end(), 6, Idle());
    Wait(frames);
    EXPECT_EQ(FramesLeft() > 0, c.advances) << c.what;
    EXPECT_EQ(gamePartScreens_, c.backlog ? std::vector<std::string>{"backlog"} : std::vector<std::string>{}) << c.what;
    EXPECT_TRUE(messages_.empty()) << c.what << ": " << messages_.front();
  }
}

// A decided button is pressed once: its press waits for the decide keys' release and does not
// decide again.
TEST_F(MesWndTest, ADecidedButtonActsOnce) {
  SetConfigInt("/Config/MesWnd/Speed", 100);
  Record(4);
  messages_.clear();
  gamePartScreens_.clear();
  const platform::Point onBacklog = {kRowX + kRowStep * kBacklog + 10, kRowY + 10};
  std::vector<InputFrame> frames = {InputFrame::At(onBacklog), InputFrame::At(onBacklog, {CInput::kLeftButton}),
                                    InputFrame::At(onBacklog)};
  frames.insert(frames.end(), 6, InputFrame::At(onBacklog));
  Wait(frames);
  EXPECT_EQ(gamePartScreens_, std::vector<std::string>{"backlog"}) << "the backlog was asked for once";
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(FramesLeft(), 0u) << "the window went on waiting";
}

TEST_F(MesWndTest, AutoModeWithAVoiceWaitsForItsVoices) {
  SetConfigInt("/Config/MesWnd/Speed", 100);
  // 20 bytes still to come: the auto time is 1750 ms after the wait began.
  const struct {
    const char* what;
    bool autoRead;
    int32_t autoVoiceWait;
    int32_t mode;
    uint32_t voice;       // how long the message's voice plays
    uint32_t background;  // how long a background voice plays
    uint32_t advances;    // when the message advances
  } cases[] = {
      {"the voice ends before the auto time", true, 0, 0, 600, 0, 600},
      {"the voice ends after it", true, 0, 0, 3000, 0, 3000},
      {"waiting for the auto time as well", true, 1, 0, 600, 0, 1750},
      {"a background voice is waited for", true, 0, 0, 600, 900, 900},
      {"mode 2 advances when the voice ends", false, 0, 2, 800, 0, 800},
  };
  for (const auto& c : cases) {
    SetConfigInt("/Config/AutoRead", c.autoRead ? 1 : 0);
    SetConfigInt("/Config/AutoVoiceWait", c.autoVoiceWait);
    NewPage();
    Record(10);
    voice_.name = "vo_0001";
    voice_.until[0] = now_ + c.voice;
    voice_.until[1] = now_ + c.background;
    voice_.replays = 0;
    const uint32_t took = Wait(Idles(400), -1, c.mode);
    EXPECT_GE(took, c.advances) << c.what;
    EXPECT_LT(took, c.advances + 3 * kFrameMs) << c.what;
    EXPECT_EQ(voice_.replays, 1) << c.what << ": the voice is played as the wait begins";
    EXPECT_EQ(window_->GetVoiceState(), 1) << c.what;
  }
  SetConfigInt("/Config/AutoVoiceWait", 0);
}

// The voiced page before it was left with its voice's name forgotten: a page without a voice of
// its own is held for its auto time, at the text speed a player reads it, and nothing is played
// over it.
TEST_F(MesWndTest, AutoModeHoldsAPageWithoutAVoiceOfItsOwnForItsTime) {
  SetConfigInt("/Config/AutoRead", 1);
  NewPage();
  Record(10);
  voice_.name = "vo_0001";
  voice_.until[0] = now_ + 600;
  Wait(Idles(200));
  ASSERT_GT(FramesLeft(), 0u) << "the voiced page did not go on by itself";
  ASSERT_TRUE(voice_.name.empty()) << "leaving the voiced page forgets its voice's name";
  NewPage();
  Record(10);  // 20 bytes still to come: 500 + 10 x 125 ms
  voice_.replays = 0;
  const uint32_t took = Wait(Idles(200));
  EXPECT_GE(took, 1750u);
  EXPECT_LT(took, 1750u + 3 * kFrameMs);
  EXPECT_EQ(voice_.replays, 0);
  EXPECT_EQ(window_->GetVoiceState(), 0);
}

TEST_F(MesWndTest, ThePromptShowsWhetherTheVoicePlays) {
  SetConfigInt("/Config/MesWnd/Speed", 100);
  Record(4);
  voice_.name = "vo_0001";
  voice_.until[0] = now_ + 200;
  Wait(Idles(20));
  // Look 0 while the voice plays, look 1 from the first frame after it ended, starting again
  // at the first frame.
  const std::vector<int32_t>& looks = window_->looks;
  ASSERT_FALSE(looks.empty());
  EXPECT_EQ(looks.front(), 0);
  EXPECT_EQ(looks.back(), 1);
  const auto firstPlain = std::find(looks.begin(), looks.end(), 1);
  EXPECT_TRUE(std::all_of(firstPlain, looks.end(), [](int32_t look) { return look == 1; }));
  ASSERT_NE(firstPlain, looks.end());
  EXPECT_EQ(window_->promptFrames[static_cast<size_t>(firstPlain - looks.begin())], 0)
      << "the new look starts at its first picture";
}

TEST_F(MesWndTest, AVoicedPageShowsItsPromptOnlyOnceItIsWhole) {
  // Eight characters at the default speed, a voice that ends before the text: the prompt waits
  // for the page, whether the voice still plays or has ended.
  for (const uint32_t voice : {100u, 2000u}) {
    NewPage();
    Record(8);
    voice_.name = "vo_0001";
    voice_.until[0] = now_ + voice;
    Wait(Idles(60));
    ASSERT_FALSE(trace_.empty());
    const bool early = std::any_of(trace_.begin(), trace_.end(),
                                   [](const std::string& entry) { return State(entry) == "revealing prompt"; });
    EXPECT_FALSE(early) << "voice of " << voice << " ms: the prompt showed while the page revealed";
    EXPECT_EQ(State(trace_.back()), "shown prompt") << voice;
  }
}

}  // namespace

TEST_F(MesWndTest, TheWaitIsTheClockOfTheExpressionSequence) {
  struct JournalSequence : IFaceVoice {
    explicit JournalSequence(std::vector<std::string>* journal) : journal(journal) {}
    void Start(const std::string&) override {}
    void Stop() override { journal->push_back("stop"); }
    void OnMessageOpen() override { journal->push_back("open"); }
    void OnMessageUpdate() override { journal->push_back("update"); }
    void Finish() override { journal->push_back("finish"); }
    std::vector<std::string>* journal;
  };
  std::vector<std::string> journal;
  GamePartMakers makers;
  makers.faceVoice = [&journal] { return std::make_unique<JournalSequence>(&journal); };
  SetGamePartMakers(makers);
  struct Restore {
    ~Restore() {
      SetGamePartMakers({});
      SetConfigInt("/Config/Voice/Enable", 1);
    }
  } restore;
  GetGameParts()->CreateParts();
  SetConfigInt("/Config/MesWnd/Speed", 100);

  // The message opens with its voice; the player switches voices off while it plays, so the
  // sequence timed to it is applied at once; a click advances.
  Record(4);
  voice_.name = "vo_0001";
  voice_.until[0] = now_ + 5000;
  int pumps = 0;
  onPump_ = [&] {
    if (++pumps == 5) SetConfigInt("/Config/Voice/Enable", 0);
  };
  std::vector<InputFrame> frames = Idles(8);
  frames.push_back(Click());
  frames.insert(frames.end(), 4, Idle());
  Wait(frames);
  onPump_ = nullptr;
  // The window asks again on every frame while the voice state stands; the player applies once.
  ASSERT_GE(journal.size(), 4u);
  EXPECT_EQ(journal.front(), "open");
  EXPECT_EQ(journal[1], "update");
  EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()), (std::vector<std::string>{"finish", "stop"}));

  // Skipping shows the page at once and never opens the clock; the advance still finishes it.
  journal.clear();
  NewPage();
  Record(4);
  window_->SetSkipLatch(true);
  Wait(Idles(4));
  window_->SetSkipLatch(false);
  ASSERT_GE(journal.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(journal.end() - 2, journal.end()), (std::vector<std::string>{"finish", "stop"}));
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "open"), 0);
}

TEST_F(MesWndTest, TheFaceFollowsTheWindowAndTheCharactersTalkWithItsVoice) {
  std::vector<std::string> journal;
  GamePartMakers makers;
  makers.emoteCharacters = [&journal] { return std::make_unique<JournalStage>(&journal); };
  makers.emoteFace = [&journal] { return std::make_unique<JournalFace>(&journal); };
  SetGamePartMakers(makers);
  struct Restore {
    ~Restore() {
      SetGamePartMakers({});
      for (const char* key : {"/Config/Voice/Loop", "/Config/Voice/CickEnd"}) SetConfigInt(key, 0);
    }
  } restore;
  GetGameParts()->CreateParts();
  ScreenContext context = MakeScreenContext();
  context.voice = &voice_;
  window_ = std::make_unique<TracedWindow>(context, &trace_);
  ASSERT_EQ(window_->CreateParts(), 1);
  NewPage();
  SetConfigInt("/Config/MesWnd/Speed", 100);

  struct Case {
    const char* what;
    std::function<void()> act;
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"opened at once", [&] { window_->ShowWindowAnimated(false); }, {"face at once"}},
      {"closed", [&] { window_->Hide(); }, {"face hide"}},
      {"opened animated", [&] { window_->ShowWindowAnimated(true); }, {"face appear"}},
      {"a message with its voice",
       [&] {
         Record(4);
         voice_.name = "vo_0001";
         voice_.until[0] = now_ + 100;
         Wait({Idle(), Click()});
       },
       {"lip sync", "face lip sync"}},
  };
  for (const Case& c : cases) {
    journal.clear();
    c.act();
    EXPECT_EQ(journal, c.journal) << c.what;
  }

  // A looping voice that has ended is played again, frame by frame here, and each time the
  // stage's characters start their lip sync again; the face keeps its own.
  SetConfigInt("/Config/Voice/Loop", 1);
  NewPage();
  Record(4);
  voice_.name = "vo_0001";
  voice_.until[0] = now_ + 50;
  voice_.plays = 0;
  journal.clear();
  Wait({Idle(), Idle(), Idle(), Idle(), Idle(), Idle(), Click()});
  ASSERT_GE(voice_.plays, 1);
  std::vector<std::string> expected = {"lip sync", "face lip sync"};
  expected.insert(expected.end(), static_cast<size_t>(voice_.plays), "lip sync");
  EXPECT_EQ(journal, expected);

  // A voice that stops closes every mouth; one whose name is only forgotten plays on.
  const struct {
    bool force;
    int32_t clickEnds;
    std::vector<std::string> journal;
  } stops[] = {
      {true, 0, {"lip sync stop", "face lip sync stop"}},
      {false, 1, {"lip sync stop", "face lip sync stop"}},
      {false, 0, {}},
  };
  for (const auto& stop : stops) {
    SetConfigInt("/Config/Voice/CickEnd", stop.clickEnds);
    journal.clear();
    window_->StopVoice(0, stop.force);
    EXPECT_EQ(journal, stop.journal) << stop.force << " " << stop.clickEnds;
  }
}
