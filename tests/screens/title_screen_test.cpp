// The title screen on region-coloured sheets, with logging stand-ins for the screens it opens:
// the bounce of its items, the slide show's choices, which items are available, and what the
// player's input does (results, screens opened, menus, sounds).
#include "screens/title/title_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "effects/prism_effect.h"
#include "frame/app_task.h"
#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/random_source.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"
#include "script/script_document.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"
#include "support/test_screen_host.h"

namespace {

using namespace title;
using F = InputFrame;

// Fills the whole screen layer in SetUp. The slide show test reads it back one pixel left of the
// slide, to show that a finished picture is copied only inside its own rectangle.
constexpr uint32_t kScreenColour = 0xFF102030;

// --- The bounce and the slide choice -----------------------------------------------------------

TEST(TitleMotion, AnItemRisesAboveItsRestFallsBackAndBouncesEachTimeHalfAsFastUntilItSettles) {
  // The 3 is item 9's place in its menu, whose first item is 6. The same item number goes to each
  // StepMotion below.
  Motion motion = EnteringMotion(3);
  float highest = motion.y;
  std::vector<float> bounceSpeeds;  // the speed at each bounce, before and after
  int steps = 0;
  // The limit of 1000 steps keeps a motion that fails to settle from hanging the test; the check
  // of active after the loop then reports it.
  while (motion.active != 0 && steps < 1000) {
    // The landing speed has to be worked out before the step, because a landing step replaces the
    // velocity with the rebound. Y grows downwards, so a positive speed is a fall.
    const float before = motion.velocity + kGravity;
    StepMotion(motion, 9);
    ++steps;
    highest = std::min(highest, motion.y);
    if (motion.y == static_cast<float>(kRestY) && before > 0.0f) {
      EXPECT_EQ(motion.velocity, before * -0.5f);
      bounceSpeeds.push_back(before);
    }
  }
  EXPECT_LT(highest, 600.0f) << "it jumps well above its rest";
  ASSERT_GE(bounceSpeeds.size(), 3u);
  // Each fall is at most as fast as the bounce before it sent it up.
  for (size_t i = 1; i < bounceSpeeds.size(); ++i) EXPECT_LE(bounceSpeeds[i], bounceSpeeds[i - 1] * 0.5f + kGravity);
  EXPECT_EQ(motion.active, 0);
  EXPECT_EQ(motion.y, static_cast<float>(kRestY)) << "it ends at its rest exactly";
  // A landing at 2.0 rebounds at -1.0 and goes on, while one at 1.5 rebounds at -0.75, which
  // truncates to 0 and ends the motion. The small speed is left in place, hence the check below
  // that it is not zero.
  EXPECT_EQ(static_cast<int32_t>(motion.velocity), 0) << "it ends when the bounce speed truncates to 0";
  EXPECT_NE(motion.velocity, 0.0f);
  EXPECT_EQ(motion.delay, 300u) << "item 9 is the fourth of its menu";
  // A motion sent away falls from its rest to the new target and settles there.
  motion.active = 1;
  // A settled motion is inactive, so it has to be set active again as well as given a new target.
  // It starts from its rest with the small speed its last bounce left.
  motion.target = kAwayY;
  for (steps = 0; motion.active != 0 && steps < 1000; ++steps) StepMotion(motion, 9);
  EXPECT_EQ(motion.y, kAwayY);
}

TEST(TitleSlides, TheNextPictureIsNeverTheShownOneNorPictureThree) {
  for (int32_t shown : kSlidePictures) {
    std::vector<int32_t> chosen;
    // Three draws in a row have to give three different pictures, none of them the shown one or 3.
    // With picture 0 shown, for instance, 1, 2 and 4 remain. Draws 1 and 4 have to choose alike,
    // since only the remainder by 3 counts.
    for (uint32_t draw = 0; draw < 3; ++draw) {
      const int32_t next = NextSlide(shown, draw);
      EXPECT_NE(next, shown);
      EXPECT_NE(next, 3);
      EXPECT_EQ(NextSlide(shown, draw + 3), next) << "by the draw's remainder";
      for (int32_t earlier : chosen) EXPECT_NE(next, earlier) << "each other picture once";
      chosen.push_back(next);
    }
  }
}

// --- The screen ----------------------------------------------------------------------------------

class RecordingSound : public IScreenSound {
 public:
  explicit RecordingSound(std::vector<std::string>* journal) : journal_(journal) {}
  // Records the role of a sound instead of its configured name, so the expected journals don't
  // depend on the settings. Decide is compared first: if both settings named one sound, it would
  // be recorded as decide.
  void PlayEffect(const std::string& name, int32_t) override {
    journal_->push_back(name == UserSettings().GetDecideSoundName()   ? "decide"
                        : name == UserSettings().GetCancelSoundName() ? "cancel"
                                                                      : name);
  }

 private:
  std::vector<std::string>* journal_;
};

// A screen of the system menu: says its name and closes the menu.
class NamedScreen : public IScreen {
 public:
  NamedScreen(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
  // Returns at once without reading any input, so the frames left in a test's script go to the
  // title screen.
  CScriptValue DoModal() override {
    journal_->push_back(name_);
    return CScriptValue(-1);
  }

 private:
  std::vector<std::string>* journal_;
  std::string name_;
};

// Stands in for the save screen, where only Continue has an effect. The restart switch is read
// through a pointer at the moment of the call, so a test can set it after SetUp has registered the
// screen.
class ContinuingSaveScreen : public ISaveScreen {
 public:
  ContinuingSaveScreen(std::vector<std::string>* journal, bool* restarts) : journal_(journal), restarts_(restarts) {}
  CScriptValue DoModal() override { return CScriptValue(-1); }
  void AutoSave() override {}
  void QuickSave(int32_t) override {}
  void QuickLoad() override {}
  void Continue() override {
    // Written before the throw, so the journal shows that Continue was reached even when the call
    // doesn't return.
    journal_->push_back("continue");
    if (*restarts_) throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
  }

 private:
  std::vector<std::string>* journal_;
  bool* restarts_;
};

// The quit question, answered no.
class DecliningConfirm : public IConfirmDialog {
 public:
  explicit DecliningConfirm(std::vector<std::string>* journal) : journal_(journal) {}
  // The kind goes into the journal entry, so the quit case below can tell which question was
  // asked: kind 4 gives "confirm 4".
  int32_t Create(int32_t kind, int32_t) override {
    journal_->push_back("confirm " + std::to_string(kind));
    return 1;
  }
  CScriptValue DoModal() override { return CScriptValue(1); }

 private:
  std::vector<std::string>* journal_;
};

// The cuts follow the order of kItems, so a region of the sheet has the same number as its item.
// InState relies on this when it asks for an item's colour by item number.
std::vector<SheetCut> ItemCuts() {
  std::vector<SheetCut> cuts;
  for (const Item& item : kItems) cuts.push_back(CutOf(item));
  return cuts;
}

// Picture 3 gets a region like the others although the show must not choose it. Each region
// carries its picture's number, so the colour of a pixel tells which picture was drawn.
std::vector<SheetCut> SlideCuts() {
  std::vector<SheetCut> cuts;
  for (int32_t picture = 0; picture < 5; ++picture) {
    cuts.push_back({picture, 0, 0, kSlideWidth, kSlideHeight, SlideSheetX(picture), SlideSheetY(picture), 0, 0});
  }
  return cuts;
}

// Builds the clickable areas of one menu, leaving out the other menu's items. The rectangles lie
// where the items come to rest, not where they enter, and each carries the id made from the item's
// group and index.
std::vector<uint8_t> Areas(Menu menu) {
  std::vector<std::vector<int32_t>> areas;
  for (const Item& item : kItems) {
    if (item.group != menu) continue;
    areas.push_back(
        {HitId{item.group, item.index}.Value(), item.screenX, kRestY, item.screenX + item.width, kRestY + kItemHeight});
  }
  return MakeAreaFile(areas);
}

// Gives the middle of an item at its rest, which falls inside the rectangle Areas makes for it.
// The number counts through both menus: 0 to 5 are the main menu, 6 to 11 the extras.
platform::Point On(int32_t number) {
  const Item& item = kItems[static_cast<size_t>(number)];
  return {item.screenX + item.width / 2, kRestY + kItemHeight / 2};
}
constexpr platform::Point kAway = {20, 20};

class TitleScreenTest : public ScreenFixture {
 protected:
  // The document must exist before layers are registered and flags are sized, so Start comes ahead
  // of both. The item sheet and the screen layer are handed to the document, which is where the
  // title screen's parts and the tests look them up.
  void SetUp() override {
    ScreenFixture::SetUp();
    // Seeds count up from 7 in each test, so the random choices are the same on every run.
    platform::SetRandomSeedSource([this] { return seed_++; });
    dataMembers_.push_back({kMainAreaName, Areas(kMainMenu)});
    dataMembers_.push_back({kExtrasAreaName, Areas(kExtrasMenu)});
    const std::vector<SheetCut> light = {{0, 0, 0, 64, 64, 0, 0, 0, 0}};
    // The item sheet has four columns of regions, and InState picks one of them through ColumnOf.
    // The slides and the light have a single column, so their colours are looked up in column 0.
    Start({{"start.mes", "end\n"}}, {{"title_p.akb", MakeRegionSheet(ItemCuts(), 4, 1031, 496)},
                                     {kSlideSheetName, MakeRegionSheet(SlideCuts(), 1, 1341, 682)},
                                     {CPrismEffect::kPictureName, MakeRegionSheet(light, 1, 64, 64)}});
    document_->RegisterSpriteLayer(kItemSheetLayer,
                                   std::unique_ptr<CSpriteLayer>(document_->GetLayerFile()->LoadSprite(
                                       "title_p.akb", nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0, 0)));
    std::unique_ptr<CSpriteLayer> screen(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(screen->Create(0, 0, 1280, 720, CSprite::kNoPriority));
    screen->FillRect(0, 0, 1280, 720, kScreenColour, 1);
    document_->RegisterSpriteLayer(kScreenLayer, std::move(screen));
    CScriptFlags& flags = document_->GetFlags();
    // The two tables must be long enough for the entries the tests write by index: byte flags 3002
    // to 3006, and values 53 and 56.
    flags.byteFlags.assign(3100, 0);
    flags.values.resize(80);

    RegisterScreen<ScreenId::kSave>([this] { return std::make_unique<ContinuingSaveScreen>(&journal_, &restarts_); });
    RegisterScreen<ScreenId::kLoad>([this] { return std::make_unique<NamedScreen>(&journal_, "load"); });
    RegisterScreen<ScreenId::kConfiguration>([this] { return std::make_unique<NamedScreen>(&journal_, "settings"); });
    RegisterScreen<ScreenId::kNotebook>([this] { return std::make_unique<NamedScreen>(&journal_, "notebook"); });
    RegisterScreen<ScreenId::kConfirmDialog>([this] { return std::make_unique<DecliningConfirm>(&journal_); });
    GetGameParts()->CreateParts();
    // The test's task list is run from this hook, so the animations move on as the screen pumps
    // its messages, in step with the scripted frames.
    onPump_ = [this] { tasks_.RunDue(); };
    // Drops whatever was reported during the setup, so a test can count the messages of its own
    // actions from zero.
    messages_.clear();
  }
  // The pump hook, the screen factories and the seed source all capture this fixture. They are
  // taken away here, before it is destroyed, so that none of them can be called afterwards.
  void TearDown() override {
    onPump_ = nullptr;
    DeleteGameParts();
    ClearScreenRegistry();
    platform::SetRandomSeedSource(nullptr);
    ScreenFixture::TearDown();
  }

  // The result is checked with EXPECT because the fatal ASSERT macros can't be used in a function
  // that returns a value.
  std::unique_ptr<CTitle> Make() {
    auto title = std::make_unique<CTitle>(Context());
    EXPECT_EQ(title->CreateParts(), 1);
    return title;
  }
  // Replaces the fixture's sound and host with the recording ones. Through the host the title
  // screen gets tasks_ as its task list, and its requests for frames are counted.
  ScreenContext Context() {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    context.host = &host_;
    return context;
  }
  void SetValue(size_t index, int32_t value) { document_->GetFlags().values[index] = CScriptValue(value); }
  void SetFlag(int32_t n, uint8_t value) { document_->GetFlags().byteFlags[static_cast<size_t>(n)] = value; }
  // The colour the item's sprite shows, and the colour of a state of it.
  uint32_t Shown(CTitle& title, int32_t number) { return LayerPixel(title.GetItemSprite(number), 5, 5); }
  // The colour an item would show in the given state, for comparison with Shown, which reads one
  // pixel of the item's sprite.
  static uint32_t InState(int32_t number, ItemState state) { return RegionColour(number, ColumnOf(state)); }

  static std::vector<F> Opening() { return std::vector<F>(10, F::At(kAway)); }
  // The pointer rests on the item for two frames before the button goes down, and the button is
  // down in one frame only, so the script holds a single press with a release after it.
  static std::vector<F> Click(platform::Point point) {
    return {F::At(point), F::At(point), F::At(point, {CInput::kLeftButton}), F::At(point), F::At(point)};
  }
  // The empty second frame releases the key. Without it, two presses of the same arrow in a row
  // would look like one key held down.
  static std::vector<F> Key(uint32_t code) { return {F({code}), F()}; }
  // Puts the opening frames in front of the parts, so a script built here starts with ten frames
  // in which the pointer is on no item.
  static std::vector<F> Join(std::initializer_list<std::vector<F>> parts) {
    std::vector<F> frames = Opening();
    for (const auto& part : parts) frames.insert(frames.end(), part.begin(), part.end());
    return frames;
  }

  uint32_t seed_ = 7;
  bool restarts_ = false;
  // Declared before host_, which keeps its address, so the list is destroyed after the host.
  CAppTask tasks_;
  TestScreenHost host_{&tasks_};
  RecordingSound sound_{&journal_};
};

TEST_F(TitleScreenTest, PartsAreMadeBelowTheScreenAndNotWithoutTheirPictures) {
  {
    auto title = Make();
    for (int32_t number = 0; number < kItemCount; ++number) {
      CSpriteLayer* sprite = title->GetItemSprite(number);
      EXPECT_EQ(sprite->GetPosition().y, kEnterY);
      EXPECT_EQ(sprite->GetPosition().x, kItems[static_cast<size_t>(number)].screenX);
      EXPECT_EQ(sprite->IsVisible(), number < kMainItemCount ? 1 : 0);
      EXPECT_EQ(sprite->GetPriority(), kItemPriority);
    }
    EXPECT_EQ(title->GetSlideSprite()->GetAlpha(), 0);
    EXPECT_EQ(title->GetSlide(), 0);
    EXPECT_TRUE(messages_.empty());
  }
  // The first title is gone by now, its block having ended. Without the item sheet CreateParts has
  // to return 0 and report one message, so this title is built directly: Make expects success.
  document_->RemoveSpriteLayer(kItemSheetLayer);
  CTitle title(Context());
  EXPECT_EQ(title.CreateParts(), 0);
  ASSERT_EQ(messages_.size(), 1u);
  EXPECT_EQ(messages_[0], "タイトルパーツの作成に失敗しました。");
}

TEST_F(TitleScreenTest, TheSlideShowFadesInAPictureEveryFiveSecondsNeverTheSameTwiceNorPictureThree) {
  auto title = Make();
  ILayer* screen = document_->FindSpriteLayer(kScreenLayer);
  // One task step; true when it asked for a frame. The items are settled throughout: only the
  // slide show's fade changes the picture.
  const auto step = [&title] {
    // Cleared before the step, so that IsChanged afterwards speaks for this step alone.
    title->ClearChanged();
    title->Execute();
    return title->IsChanged() != 0;
  };
  int32_t shown = title->GetSlide();
  EXPECT_FALSE(step());  // the screen has never waited: the first choice is due
  ASSERT_EQ(title->GetSlideState(), kChoose);
  for (int round = 0; round < 60; ++round) {
    now_ += 15;
    EXPECT_FALSE(step()) << "the chosen picture is still transparent";
    ASSERT_EQ(title->GetSlideState(), kFadeIn);
    const int32_t next = title->GetSlide();
    EXPECT_NE(next, shown);
    EXPECT_NE(next, 3);
    EXPECT_EQ(LayerPixel(title->GetSlideSprite(), 100, 100), RegionColour(next, 0));
    // Sixteen steps of 16 bring it in; then it is the screen's, and the sprite clear again.
    for (int32_t fade = 1; fade < 16; ++fade) {
      now_ += 15;
      EXPECT_TRUE(step());
      EXPECT_EQ(title->GetSlideSprite()->GetAlpha(), 16 * fade);
    }
    now_ += 15;
    EXPECT_TRUE(step());
    EXPECT_EQ(title->GetSlideState(), kWait);
    EXPECT_EQ(title->GetSlideSprite()->GetAlpha(), 0);
    EXPECT_EQ(LayerPixel(screen, kSlideX + 1, kSlideY + 1), RegionColour(next, 0));
    EXPECT_EQ(LayerPixel(screen, kSlideX - 1, kSlideY), kScreenColour);
    // The wait: the next choice comes five seconds after the picture came in.
    now_ += kSlideWaitMs - 1;
    EXPECT_FALSE(step()) << "a wait asks for no frame";
    EXPECT_EQ(title->GetSlideState(), kWait);
    now_ += 1;
    EXPECT_FALSE(step());
    EXPECT_EQ(title->GetSlideState(), kChoose);
    shown = next;
  }
}

TEST_F(TitleScreenTest, APointerRestingOnAnItemOrOnNothingAsksForNoFrame) {
  const auto framesAsked = [this](const std::vector<F>& frames) {
    auto title = Make();
    // The host counts over all titles of the test, so the count is taken after Make and only the
    // frames asked for during Run are returned.
    const uint32_t before = host_.CountRedraws();
    Script(frames);
    title->Run(kMainMenu);
    return host_.CountRedraws() - before;
  };
  const uint32_t resting = framesAsked(std::vector<F>(60, F::At(kAway)));
  EXPECT_LE(resting, 1u) << "the opening frame at most";
  // Again 60 frames, as in the resting script, so the pointer's visit to item 3 is the only
  // difference between the two counts.
  std::vector<F> frames(20, F::At(kAway));
  frames.insert(frames.end(), 20, F::At(On(3)));
  frames.insert(frames.end(), 20, F::At(kAway));
  EXPECT_EQ(framesAsked(frames), resting + 2) << "the item pointed at as the pointer came, and again as it left";
}

TEST_F(TitleScreenTest, ItemsWhoseConditionFailsAreGreyedAndIgnoreDecide) {
  struct Case {
    const char* what;
    int32_t continueValue;  // value 56
    int32_t loadValue;      // value 53
    uint8_t flags;          // byte flags 3002-3006, bit n for flag 3002 + n
    // Flag 3002 + n belongs to extras item 6 + n. So 0x10 sets bit 4, flag 3006, and frees item
    // 10, the notebook; 0x02 sets flag 3003 and frees item 7, which is why the click on item 8
    // does nothing in the last case.
    Menu menu;
    int32_t clicked;
    std::vector<int32_t> greyed;
    std::vector<std::string> journal;
  };
  const Case cases[] = {
      {"no save: continue and load greyed", 0, 0, 0, kMainMenu, 1, {1, 2}, {}},
      {"no save: load ignores decide", 0, 0, 0, kMainMenu, 2, {1, 2}, {}},
      {"only an auto save: load available", 0, 1, 0, kMainMenu, 2, {1}, {"decide", "load"}},
      {"a save: continue available", 1, 1, 0, kMainMenu, 1, {}, {"decide", "continue"}},
      {"no extras flag: all but back greyed", 0, 0, 0, kExtrasMenu, 6, {6, 7, 8, 9, 10}, {}},
      {"notebook flag alone", 0, 0, 0x10, kExtrasMenu, 10, {6, 7, 8, 9}, {"decide", "notebook"}},
      {"music flag alone", 0, 0, 0x02, kExtrasMenu, 8, {6, 8, 9, 10}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The document lasts through all the cases, so each one writes both values and all five flags;
    // otherwise a flag set by an earlier case would carry over.
    SetValue(CScriptFlags::kValueContinueExists, c.continueValue);
    SetValue(CScriptFlags::kValueSaveExists, c.loadValue);
    for (int32_t n = 0; n < 5; ++n) SetFlag(3002 + n, (c.flags >> n) & 1);
    journal_.clear();
    auto title = Make();
    Script(Join({Click(On(c.clicked))}));
    title->Run(c.menu);
    EXPECT_EQ(journal_, c.journal);
    const int32_t first = ItemNumber(c.menu, 0);
    for (int32_t number = first; number < first + ItemsIn(c.menu); ++number) {
      const bool greyed = std::find(c.greyed.begin(), c.greyed.end(), number) != c.greyed.end();
      if (greyed) {
        EXPECT_EQ(Shown(*title, number), InState(number, ItemState::kOff)) << "item " << number;
      } else {
        // Only the greyed look is ruled out here, because an available item may look different
        // from its normal state, such as when the pointer is still on it after the click.
        EXPECT_NE(Shown(*title, number), InState(number, ItemState::kOff)) << "item " << number;
      }
    }
  }
}

TEST_F(TitleScreenTest, InputDecidesOpensScreensAndSwitchesMenus) {
  struct Case {
    const char* what;
    Menu menu;
    std::vector<F> frames;
    // A new game returns 1, and an extras item returns 257 plus its place in the menu: item 9 is
    // at place 3 and gives 260. Items that open a screen or switch menus leave the title running.
    int32_t result;  // 0: the screen ran on until the input ended
    std::vector<std::string> journal;
    int32_t menuAfter;
    int32_t chosen = -1;  // an item left in its chosen state
  };
  // In the last case Down selects item 6, five presses of Right reach item 11, and the sixth has
  // to stay there. Enter then takes Back to the main menu; had the selection wrapped round to item
  // 6, the result would be 257.
  const Case cases[] = {
      {"new game", kMainMenu, Join({Click(On(0))}), 1, {"decide"}, kMainMenu, 0},
      {"extras 0", kExtrasMenu, Join({Click(On(6))}), 257, {"decide"}, kExtrasMenu, 6},
      {"extras 3", kExtrasMenu, Join({Click(On(9))}), 260, {"decide"}, kExtrasMenu, 9},
      {"continue, nothing loaded", kMainMenu, Join({Click(On(1))}), 0, {"decide", "continue"}, kMainMenu},
      {"load", kMainMenu, Join({Click(On(2))}), 0, {"decide", "load"}, kMainMenu},
      {"settings", kMainMenu, Join({Click(On(3))}), 0, {"decide", "settings"}, kMainMenu},
      {"quit, declined", kMainMenu, Join({Click(On(5))}), 0, {"decide", "confirm 4"}, kMainMenu},
      {"the notebook page", kExtrasMenu, Join({Click(On(10))}), 0, {"decide", "notebook"}, kExtrasMenu},
      {"extras menu", kMainMenu, Join({Click(On(4))}), 0, {"decide"}, kExtrasMenu},
      {"back", kExtrasMenu, Join({Click(On(11))}), 0, {"decide"}, kMainMenu},
      {"cancel in the extras menu", kExtrasMenu, Join({Key(kScanEscape)}), 0, {"cancel"}, kMainMenu},
      {"cancel in the main menu", kMainMenu, Join({Key(kScanEscape)}), 0, {}, kMainMenu},
      {"arrows: right to the first, right, left, decide",
       kMainMenu,
       Join({Key(kScanRight), Key(kScanRight), Key(kScanLeft), Key(kScanEnter)}),
       1,
       {"decide"},
       kMainMenu,
       0},
      {"arrows: down to the first, right to the last and no further",
       kExtrasMenu,
       Join({Key(kScanDown), Key(kScanRight), Key(kScanRight), Key(kScanRight), Key(kScanRight), Key(kScanRight),
             Key(kScanRight), Key(kScanEnter)}),
       0,
       {"decide"},
       kMainMenu},
  };
  // Every item is made available, so these cases test only what deciding does, not the conditions
  // for it.
  SetValue(CScriptFlags::kValueContinueExists, 1);
  SetValue(CScriptFlags::kValueSaveExists, 1);
  for (int32_t n = 3002; n <= 3006; ++n) SetFlag(n, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    journal_.clear();
    auto title = Make();
    Script(c.frames);
    const CScriptValue result = title->Run(c.menu);
    EXPECT_EQ(result.integer, c.result);
    EXPECT_EQ(journal_, c.journal);
    EXPECT_EQ(title->GetMenu(), c.menuAfter);
    if (c.chosen >= 0) {
      EXPECT_EQ(Shown(*title, c.chosen), InState(c.chosen, kChosen));
    }
    EXPECT_EQ(tasks_.GetCount(), 1u) << "the light stays listed until it is deleted";
    EXPECT_EQ(document_->GetTitleWords(), (std::array<int32_t, 2>{0, c.menuAfter}));
  }
}

TEST_F(TitleScreenTest, OpenedAtTheExtrasMenuItsItemsJumpInAndSettleWhereTheyAreClicked) {
  for (int32_t n = 3002; n <= 3006; ++n) SetFlag(n, 1);
  auto title = Make();
  std::vector<F> frames = Opening();
  // Gives the items time to land and finish bouncing before their positions are read. The pointer
  // stays off them, so they must end in their normal look.
  frames.insert(frames.end(), 150, F::At(kAway));
  Script(frames);
  title->Run(kExtrasMenu);
  EXPECT_EQ(title->GetMenu(), kExtrasMenu);
  for (int32_t number = 0; number < kItemCount; ++number) {
    SCOPED_TRACE(number);
    CSpriteLayer* sprite = title->GetItemSprite(number);
    const bool extras = number >= kMainItemCount;
    // The main menu's items stay where they were made, below the screen.
    EXPECT_EQ(sprite->GetPosition().y, extras ? kRestY : kEnterY);
    if (extras) {
      EXPECT_EQ(sprite->IsVisible(), 1);
    }
    EXPECT_EQ(title->GetMotion(number).active, 0);
    if (extras) {
      EXPECT_EQ(Shown(*title, number), InState(number, ItemState::kNormal));
    }
  }
  // The main menu's items fall away below the screen when the extras menu comes back to them.
  Script(Join({Click(On(11)), std::vector<F>(150, F::At(kAway))}));
  title->Run(kExtrasMenu);
  // After Back the two menus have changed places: the main items have come up to their rest and
  // the extras items have gone to kAwayY.
  for (int32_t number = 0; number < kItemCount; ++number) {
    EXPECT_EQ(title->GetItemSprite(number)->GetPosition().y,
              number < kMainItemCount ? kRestY : static_cast<int32_t>(kAwayY))
        << number;
  }
}

TEST_F(TitleScreenTest, AContinueThatRestartsTheGameEndsTheScreenAndPassesTheRestartOn) {
  SetValue(CScriptFlags::kValueContinueExists, 1);
  restarts_ = true;
  auto title = Make();
  Script(Join({Click(On(1))}));
  // Run has to let the restart code through to its caller, because a swallowed throw would leave
  // the title running.
  EXPECT_THROW(title->Run(kMainMenu), tagDOCUMENT_CODE);
  EXPECT_EQ(journal_, (std::vector<std::string>{"decide", "continue"}));
  // The light must be switched off even though Run was left by an exception. It is still in the
  // task list at this point and leaves it only when the title is deleted, so the count is checked
  // after the reset.
  EXPECT_EQ(title->GetPrism()->GetSwitch(), 0);
  title.reset();
  EXPECT_EQ(tasks_.GetCount(), 0u);
}

}  // namespace
