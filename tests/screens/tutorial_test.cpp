// The tutorial overlay on a region-coloured button sheet: what the player's inputs close and what
// they leave open, the button's pictures as the pointer and the presses move it, the sound and the
// fades, and the parts that cannot be made.
#include "screens/system/tutorial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/sprite_layer.h"
#include "support/screen_fixture.h"
#include "support/test_screen_host.h"

namespace {

using namespace tutorial;
using F = InputFrame;

// Lies inside the OK area that SetUp writes, 1028 to 1130 across and 566 to 610 down, so moving
// that area means moving this point too.
constexpr platform::Point kOnButton = {1070, 590};
constexpr platform::Point kAway = {100, 100};
// The pixel that Watch samples, 2 across and 4 down from the button's corner at 1028, 566. Its
// colour tells which state's cell is drawn.
constexpr platform::Point kInButtonPicture = {1030, 570};

class RecordingSound : public IScreenSound {
 public:
  // The journal is borrowed and has to outlive the recorder.
  explicit RecordingSound(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t channel) override {
    journal_->push_back(name + " " + std::to_string(channel));
  }

 private:
  std::vector<std::string>* journal_;
};

std::vector<uint8_t> FlatPicture() {
  const SheetCut whole = {0, 0, 0, 1280, 720, 0, 0, 0, 0};
  return MakeRegionSheet({&whole, 1}, 1, 1280, 720);
}

class TutorialTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_.push_back({kAreaName, MakeAreaFile({{kOkButton, 1028, 566, 1130, 610}})});
    // The last two numbers step from one state's cell to the next, 0 across and 44 down, so three
    // states fill the sheet's height of 132. The cell's 102 by 44 matches the area above.
    const SheetCut buttonCells = {kOkButton, 0, 0, 102, 44, 0, 0, 0, 44};
    Start({{"start.mes", "end\n"}},
          {{kButtonSheetName, MakeRegionSheet({&buttonCells, 1}, 3, 102, 132)}, {kPictureName, FlatPicture()}});
    // Due tasks run before the screen is sampled, so Watch sees what they changed on the same
    // pump.
    onPump_ = [this] {
      tasks_.RunDue();
      // Only while the player's frames last: once they run out the program ends, and a fade
      // still to come is cut short.
      if (watched_ && FramesLeft() > 0) Watch(*watched_);
    };
  }
  void TearDown() override {
    // The hook captures this fixture, so it is dropped before the base tears down what it uses.
    onPump_ = nullptr;
    ScreenFixture::TearDown();
  }

  std::unique_ptr<CTutorial> Make() {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    context.host = &host_;
    return std::make_unique<CTutorial>(context);
  }

  // What each pump shows: the button's picture when it changes, and the overlay's alpha.
  void Watch(CTutorial& screen) {
    CSpriteLayer* picture = screen.GetPicture();
    const uint32_t button = LayerPixel(picture, kInButtonPicture.x, kInButtonPicture.y);
    for (ItemState state : {ItemState::kNormal, ItemState::kLit, ItemState::kPressed}) {
      if (button == RegionColour(kOkButton, ColumnOf(state)) && (buttonStates_.empty() || buttonStates_.back() != state)) {
        buttonStates_.push_back(state);
      }
    }
    alphas_.push_back(picture->IsVisible() ? picture->GetAlpha() : -1);
  }

  CAppTask tasks_;
  TestScreenHost host_{&tasks_};
  RecordingSound sound_{&journal_};
  // Not owned, and set only around DoModal; while it is null a pump runs the tasks and records
  // nothing.
  CTutorial* watched_ = nullptr;
  std::vector<ItemState> buttonStates_;
  std::vector<int32_t> alphas_;  // -1: hidden
};

TEST_F(TutorialTest, OnlyTheButtonAndCancelCloseItWithTheFadeOut) {
  const auto at = [](platform::Point point, std::vector<uint32_t> keys = {}) { return F::At(point, std::move(keys)); };
  // The pointer arrives one frame before the press, which is why a click on OK shows the lit state
  // before the pressed one.
  const auto click = [&](platform::Point point, uint32_t button) {
    return std::vector<F>{at(point), at(point, {button}), at(point)};
  };
  const auto key = [&](platform::Point point, uint32_t code) { return std::vector<F>{at(point, {code}), at(point)}; };
  const auto join = [](std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames;
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  };
  struct Case {
    const char* what;
    std::vector<F> frames;
    bool closes;
    std::vector<ItemState> buttonStates;
  };
  // The arrow and "left away" cases use frames that name no point, so the pointer stays where the
  // key or the fade-in frames put it. A frame made with at() would move it off the button again.
  const Case cases[] = {
      {"a click on OK", click(kOnButton, CInput::kLeftButton), true, {ItemState::kNormal, ItemState::kLit, ItemState::kPressed, ItemState::kNormal}},
      {"enter on OK",
       join({{at(kOnButton)}, key(kOnButton, kScanEnter)}),
       true,
       {ItemState::kNormal, ItemState::kLit, ItemState::kPressed, ItemState::kNormal}},
      {"a click off the button", click(kAway, CInput::kLeftButton), false, {ItemState::kNormal}},
      {"enter off the button", key(kAway, kScanEnter), false, {ItemState::kNormal}},
      {"escape", key(kAway, kScanEscape), true, {ItemState::kNormal}},
      {"a right click", click(kAway, CInput::kRightButton), true, {ItemState::kNormal}},
      {"an arrow key brings the pointer to OK",
       {F({kScanDown}), F(), F({kScanEnter}), F()},
       true,
       {ItemState::kNormal, ItemState::kLit, ItemState::kPressed, ItemState::kNormal}},
      {"enter with the pointer left away", {F({kScanEnter}), F()}, false, {ItemState::kNormal}},
      {"the pointer passing over OK",
       join({{at(kOnButton), at(kOnButton), at(kAway)}}),
       false,
       {ItemState::kNormal, ItemState::kLit, ItemState::kNormal}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The three records belong to the fixture and would otherwise carry the previous case's
    // entries into this one.
    journal_.clear();
    buttonStates_.clear();
    alphas_.clear();
    auto screen = Make();
    ASSERT_EQ(screen->CreateParts(), 1);
    EXPECT_EQ(screen->GetPicture()->GetPriority(), kPriority);
    watched_ = screen.get();
    std::vector<F> frames(12, at(kAway));  // the fade-in
    frames.insert(frames.end(), c.frames.begin(), c.frames.end());
    frames.insert(frames.end(), 12, at(kAway));  // room for the fade-out
    Script(frames);
    screen->DoModal();
    watched_ = nullptr;
    // The whole journal is compared, so a second sound at the close would fail as well as a
    // missing one.
    EXPECT_EQ(journal_, std::vector<std::string>{std::string(kSoundName) + " " + std::to_string(kSoundChannel)});
    // DoModal also returns when the script runs out, so the frames left over are what tell a real
    // close from that.
    EXPECT_EQ(FramesLeft() > 0, c.closes) << "closed before the frames ran out";
    EXPECT_EQ(buttonStates_, c.buttonStates);
    EXPECT_EQ(screen->GetPicture()->IsVisible(), 0);
    // The fade-in, and for a close the fade-out, each pass through alphas between 0 and 255.
    int fading = 0;
    bool opaque = false;
    // Only alphas after the first 255 count, which leaves the fade-in out. For example -1, 85,
    // 170, 255, 170, 85, -1 counts two steps, while a run that stays at 255 counts none.
    for (size_t i = 0; i < alphas_.size(); ++i) {
      if (alphas_[i] == 255) opaque = true;
      if (opaque && alphas_[i] > 0 && alphas_[i] < 255) ++fading;
    }
    EXPECT_EQ(fading > 0, c.closes) << "the fade-out's steps";
  }
}

TEST_F(TutorialTest, APointerRestingOnTheButtonOrOnNothingAsksForNoFrame) {
  auto screen = Make();
  ASSERT_EQ(screen->CreateParts(), 1);
  // Each position is held for 20 frames, so a redraw on every resting frame would give dozens
  // instead of the three expected.
  std::vector<F> frames(20, F::At(kAway));
  frames.insert(frames.end(), 20, F::At(kOnButton));
  frames.insert(frames.end(), 20, F::At(kAway));
  frames.insert(frames.end(), {F::At(kAway, {kScanEscape}), F::At(kAway)});
  Script(frames);
  screen->DoModal();
  EXPECT_EQ(host_.CountRedraws(), 3u) << "the button as the overlay opened, as the pointer came and as it left";
}

TEST_F(TutorialTest, MissingPartsFailWithTheMessage) {
  const SheetCut buttonCells = {kOkButton, 0, 0, 102, 44, 0, 0, 0, 44};
  const std::vector<uint8_t> buttons = MakeRegionSheet({&buttonCells, 1}, 3, 102, 132);
  for (const char* missing : {kButtonSheetName, kPictureName, kAreaName}) {
    SCOPED_TRACE(missing);
    // SetUp has already put a full set in; each round builds its own with one part left out and
    // starts again from it.
    dataMembers_.clear();
    if (std::string(missing) != kAreaName) dataMembers_.push_back({kAreaName, MakeAreaFile({{0, 1, 1, 2, 2}})});
    std::vector<ArchiveMember> layers;
    if (std::string(missing) != kButtonSheetName) layers.push_back({kButtonSheetName, buttons});
    if (std::string(missing) != kPictureName) layers.push_back({kPictureName, FlatPicture()});
    Start({{"start.mes", "end\n"}}, layers);
    auto screen = Make();
    EXPECT_EQ(screen->CreateParts(), 0);
    EXPECT_EQ(screen->GetPicture(), nullptr);
    ASSERT_FALSE(messages_.empty());
    // Searching backwards from position 0 can match only at the start, so this tests the message's
    // prefix. The next check wants the missing part's name somewhere in the same message.
    EXPECT_EQ(messages_.back().rfind("チュートリアルパーツの作成に失敗しました。", 0), 0u) << messages_.back();
    EXPECT_NE(messages_.back().find(missing), std::string::npos) << messages_.back();
  }
}

}  // namespace
