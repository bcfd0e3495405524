// The stage of animated characters on a real document, the drawing object's fake device and the
// driver stand-in: character codes and standing heights, placement and alpha read back from the
// drawn frame, re-placing against replacing, the draw-order rule, hiding, the white-out
// cross-fade, moves and scaling, and ids outside the presets.
#include "media/emote_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "graphics/fade_sprite.h"
#include "media/emote.h"
#include "media/emote_char_sprite.h"
#include "media/emote_fixture.h"

namespace {

using emote_test::EmoteFixture;

// Exercises EmoteManager from plain lookups up to whole scenes: name codes and standing heights
// are checked alone, the rest on a started document with one-colour characters. ShowEmoteCharacter
// places or replaces the character at an id and queues its steps; a test then either lets
// FinishAll play them out and reads the end state, or reads the queue before that. A replaced
// character stays reachable through GetReplaced until FinishAll or RemoveHidden drops it, so the
// order of these calls decides what a test can still look at.
const std::vector<std::string> kRedFiles = {"ta00_h0007.psb"};
const std::vector<std::string> kBlueFiles = {"tb10_h0007.psb"};

// The first character is ignored. An 'a' starts at 0 and a 'b' at 11; the first digit 0 allows
// second digits 0 to 2, while 1 to 4 allow just 0 and 1. So "tb10" is 11 + 3 + 0 = 14 and "tb41"
// is 11 + 9 + 1 = 21. A 'g' in second place gives 30 whatever follows, even nothing. Names that
// are too short or outside these ranges give -1.
TEST(ParseEmoteCharCode, ReadsCharactersOneToThreeOfTheName) {
  const struct {
    const char* name;
    int32_t code;
  } cases[] = {
      {"ta00_h0007.psb", 0}, {"ta01", 1},  {"ta02", 2},  {"ta10", 3},   {"ta11", 4},  {"ta20", 5},
      {"ta21", 6},           {"ta30", 7},  {"ta31", 8},  {"ta40", 9},   {"ta41", 10}, {"tb00", 11},
      {"tb02", 13},          {"tb10", 14}, {"tb41", 21}, {"tg", 30},    {"xgzz", 30}, {"ta12", -1},
      {"ta50", -1},          {"tc00", -1}, {"ta0", -1},  {"", -1},      {"g000", -1}, {"ta03", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseEmoteCharCode(c.name), c.code) << c.name;
}

// The heights fit 450 × scale - 50: 0.5 gives 175, and 0.35 gives 107.5, expected as 107 with the
// fraction dropped. Code 30 stays at 0 for both scales, while the unknown code -1 follows the
// scale like the others.
TEST(EmoteManagerPlacement, StandingHeightFollowsTheScaleExceptForCodeThirty) {
  const struct {
    int32_t code;
    float scale;
    int32_t y;
  } cases[] = {{0, 1.0f, 400}, {5, 0.0f, -50}, {11, 0.5f, 175}, {30, 1.0f, 0}, {30, 0.5f, 0}, {-1, 0.35f, 107}};
  for (const auto& c : cases) EXPECT_EQ(EmoteManager::StandingY(c.code, c.scale), c.y) << c.code << " " << c.scale;
  // Filled with 7s first, so that a refused lookup can be seen to leave the caller's order as it
  // was.
  EmotePositionPreset preset{7, 7, 7};
  EXPECT_FALSE(EmoteManager::GetPositionPreset(4, &preset));
  EXPECT_FALSE(EmoteManager::GetPositionPreset(-1, &preset));
  EXPECT_EQ(preset.order, 7);
  ASSERT_TRUE(EmoteManager::GetPositionPreset(3, &preset));
  EXPECT_EQ((std::vector<int32_t>{preset.order, preset.x, preset.y}), (std::vector<int32_t>{0, 400, -120}));
}

class EmoteManagerTest : public EmoteFixture {
 protected:
  // The manager goes first, while the driver's device and the file manager's contents, which the
  // fixture then releases and clears, still exist.
  void TearDown() override {
    manager_.reset();
    EmoteFixture::TearDown();
  }
  // The fade sprite has to be hidden at the start, because HideAll fades characters only when
  // nothing covers them.
  void StartStage() {
    StartGame();
    manager_ = std::make_unique<EmoteManager>(&tasks_);
    ASSERT_EQ(manager_->CreateEmoteDevice(GetDirect3DApp()->GetDevice()), 1);
    ASSERT_FALSE(CEmoteCharSprite::IsFadeSpriteVisible());
  }
  void Show(const std::vector<std::string>& files, int32_t id, int32_t scale = 100, int32_t frames = 8,
            int32_t alpha = 255) {
    manager_->ShowEmoteCharacter(files, id, scale, frames, alpha);
  }
  // Colours set since the mark, a length of the call log taken earlier. "SetColour(" is ten
  // characters long and so is a value such as "0x808080FF", hence the substr(10, 10).
  std::vector<std::string> Colours(size_t mark) {
    std::vector<std::string> colours;
    for (const std::string& entry : manager_->GetDevice()->GetCallLog()) colours.push_back(entry);
    colours.erase(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(mark));
    std::vector<std::string> kept;
    for (const std::string& entry : colours) {
      if (entry.rfind("SetColour(", 0) == 0) kept.push_back(entry.substr(10, 10));
    }
    return kept;
  }

  std::unique_ptr<EmoteManager> manager_;
};

TEST_F(EmoteManagerTest, DrawsAtThePresetPlaceWithTheGivenAlpha) {
  StartStage();
  const uint32_t background = FramePixel(10, 10);
  // The frame is 1280 × 720 with its middle at (640, 360). For id 1 the anchor is at 640 - 400 =
  // 240 and 360 + 400 = 760, so the body spans 190 to 290 and 560 to 760, the last 40 rows below
  // the screen. At half size, id 2 stands at (1040, 535) with a body of 50 × 100. The three bodies
  // do not overlap, so earlier characters can stay while later ones are measured.
  const struct {
    int32_t id, scale, alpha;
    platform::Rect body;  // frame pixels; the stand-in body is 100 × 200 over its anchor
  } cases[] = {
      {1, 100, 255, {190, 560, 290, 760}},   // x -400, y 400 from the middle of the screen
      {2, 50, 128, {1015, 435, 1065, 535}},  // x 400, y 175, half size
      {0, 50, 64, {615, 435, 665, 535}},     // over the middle
  };
  for (const auto& c : cases) {
    Show(kRedFiles, c.id, c.scale, 8, c.alpha);
    manager_->SetPose(c.id, 0);
    manager_->InvokePlayerOp65(c.id);  // the idle motion holds still: no breathing at the top
    manager_->FinishAll();
    // Keeps the sampled row on the screen, whose last row is 719; the bodies here give 660 and
    // 485.
    const int32_t middleY = std::min(c.body.top + c.body.Height() / 2, 719);
    const uint32_t inside = FramePixel(c.body.left, middleY);
    EXPECT_EQ(inside & 0xFF00FFFF, 0xFF000000u) << c.id;  // red only, over the black background
    // Full red blended over black leaves the alpha itself in the red channel, so 128 should read
    // as 128; one unit is allowed for rounding.
    EXPECT_LE(std::abs(static_cast<int32_t>(inside >> 16 & 0xFF) - c.alpha), 1) << c.id;
    // Right and bottom edges are exclusive: right - 1 is still body, right is already background.
    // Together with the pixels left of and above the body, this pins its place and size.
    EXPECT_EQ(FramePixel(c.body.right - 1, c.body.top), inside) << c.id;
    EXPECT_EQ(FramePixel(c.body.left - 1, middleY), background) << c.id;
    EXPECT_EQ(FramePixel(c.body.right, c.body.top), background) << c.id;
    EXPECT_EQ(FramePixel(c.body.right - 1, c.body.top - 1), background) << c.id;
  }
  EXPECT_EQ(manager_->GetCharacters().size(), 3u);
}

TEST_F(EmoteManagerTest, IdsOutsideThePresetsAreRefused) {
  StartStage();
  // Presets exist for ids 0 to 3, so these are the nearest values outside on both sides and one
  // far off.
  for (int32_t id : {-1, 4, 100}) {
    Show(kRedFiles, id);
    manager_->SetPose(id, 0);
    manager_->MoveCharacter(id, 5, 5);
    EXPECT_EQ(manager_->HasSameFiles(id, kRedFiles, 100, 0), 0) << id;
    EXPECT_EQ(manager_->FindCharacter(id), nullptr) << id;
  }
  EXPECT_TRUE(manager_->GetCharacters().empty());
}

TEST_F(EmoteManagerTest, TheSameFilesArePlacedAgainOtherFilesReplaceWithACrossFade) {
  StartStage();
  Show(kRedFiles, 0, 100, 8);
  manager_->FinishAll();
  CEmoteCharSprite* first = manager_->FindCharacter(0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetPosition().y, 400);

  // The same files: the same character moves and scales over the frames; nothing is replaced.
  Show(kRedFiles, 0, 50, 6);
  EXPECT_EQ(manager_->FindCharacter(0), first);
  EXPECT_EQ(manager_->GetReplaced(), nullptr);
  EXPECT_EQ(manager_->GetCharacters().size(), 1u);
  // Asked while the change of size is still queued. With the last argument 1 the scale counts too,
  // so 50 matches and 100 does not; a list that merely begins with the same file is no match
  // either.
  EXPECT_EQ(manager_->HasSameFiles(0, kRedFiles, 50, 1), 1);
  EXPECT_EQ(manager_->HasSameFiles(0, kRedFiles, 100, 1), 0);
  EXPECT_EQ(manager_->HasSameFiles(0, {"ta00_h0007.psb", "tb10_h0007.psb"}, 50, 0), 0);
  manager_->FinishAll();
  EXPECT_EQ(first->GetPosition().y, 175);
  EXPECT_EQ(first->GetCurrentPlayer()->GetScale().x, 0.5f);

  // Other files: the old one fades out over all the frames, the new one in over half of them,
  // taking the old one's lip-sync along.
  manager_->PrepareLipSync(0, "none.txt");
  first->PrepareLipSync("none.txt");
  Show(kBlueFiles, 0, 100, 9);
  CEmoteCharSprite* second = manager_->FindCharacter(0);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first);
  EXPECT_EQ(manager_->GetReplaced(), first);
  // Enters the first queued step of both characters so that their durations can be read before
  // anything plays. Half of 9 is taken in whole frames, hence 4 for the new one.
  manager_->RestartSteps(0);
  EXPECT_EQ(first->GetDuration(), 9);
  EXPECT_EQ(first->GetCurrentKinds(), uint32_t{CSpriteStep::kVisible | CSpriteStep::kAlpha});
  EXPECT_EQ(second->GetDuration(), 4);
  manager_->FinishAll();
  EXPECT_EQ(manager_->GetReplaced(), nullptr);
  EXPECT_EQ(manager_->GetCharacters().size(), 1u);
  EXPECT_EQ(second->IsVisible(), 1);
}

TEST_F(EmoteManagerTest, TheReplacedCharacterTakesItsLipSyncAlong) {
  // Started by hand instead of through StartStage, which adds no members to the archive, while
  // this test needs a lip-sync text in it.
  StartGame({{"talk.txt", emote_test::Text("0.5,1")}});
  manager_ = std::make_unique<EmoteManager>(&tasks_);
  ASSERT_EQ(manager_->CreateEmoteDevice(GetDirect3DApp()->GetDevice()), 1);
  Show(kRedFiles, 0);
  manager_->PrepareLipSync(0, "talk.txt");
  Show(kBlueFiles, 0);
  CEmoteCharSprite* second = manager_->FindCharacter(0);
  EXPECT_EQ(second->IsLipSyncPending(), 1u);
  EXPECT_EQ(second->GetCurrentPlayer()->GetLipSyncTable(), (std::vector<double>{0.5, 1}));
  // No FinishAll has run since the second Show, so the replaced character still exists, and
  // starting and stopping must reach both.
  manager_->StartLipSync();
  EXPECT_TRUE(second->GetCurrentPlayer()->IsLipSyncActive());
  EXPECT_TRUE(manager_->GetReplaced()->GetCurrentPlayer()->IsLipSyncActive());
  manager_->StopLipSync();
  EXPECT_FALSE(second->GetCurrentPlayer()->IsLipSyncActive());
  EXPECT_FALSE(manager_->GetReplaced()->GetCurrentPlayer()->IsLipSyncActive());
}

// When a larger character lies below a smaller one, the larger ones are numbered upwards from just
// above the top priority, keeping their order among themselves. In "two small, two large" the top
// is 3, so the large ones at 0 and 1 become 4 and 5, while the small ones keep 3 and 2.
TEST_F(EmoteManagerTest, LargerCharactersDrawOverSmallerOnesAndTheTopOneKeepsItsFollowersAbove) {
  StartStage();
  struct Character {
    int32_t scale;     // percent; 0: no character at this id
    int32_t priority;  // before
    int32_t expected;  // after
  };
  const struct {
    const char* what;
    Character characters[4];
  } cases[] = {
      {"presets, one size", {{100, 3, 3}, {100, 2, 2}, {100, 1, 1}, {0, 0, 0}}},
      {"all four, one size", {{100, 3, 3}, {100, 2, 2}, {100, 1, 1}, {100, 0, 0}}},
      {"the small one was on top", {{50, 3, 3}, {100, 2, 5}, {100, 1, 4}, {0, 0, 0}}},
      {"two small, two large", {{50, 3, 3}, {50, 2, 2}, {100, 1, 5}, {100, 0, 4}}},
      {"the top one is the smallest", {{50, 3, 3}, {100, 2, 6}, {100, 1, 5}, {100, 0, 4}}},
      // An equal pair starts the run of assigned priorities below the larger ones.
      {"equal pairs", {{100, 2, 2}, {100, 2, 2}, {100, 7, 3}, {100, 7, 4}}},
  };
  for (const auto& c : cases) {
    for (int32_t id = 0; id < 4; ++id) {
      if (c.characters[id].scale != 0) Show(kRedFiles, id, c.characters[id].scale, 1);
    }
    for (int32_t id = 0; id < 4; ++id) {
      // Set only after all characters are shown, so that each case starts from its own priorities
      // and not from those Show gave.
      if (c.characters[id].scale != 0) manager_->SetPriority(id, static_cast<uint32_t>(c.characters[id].priority));
    }
    manager_->ArrangePriorities();
    for (int32_t id = 0; id < 4; ++id) {
      if (c.characters[id].scale == 0) continue;
      EXPECT_EQ(manager_->FindCharacter(id)->GetPriority(), static_cast<uint32_t>(c.characters[id].expected))
          << c.what << ", id " << id;
    }
    // Each case starts with an empty stage; the device is made again after ReleaseAll, before the
    // next Show.
    manager_->ReleaseAll();
    ASSERT_EQ(manager_->CreateEmoteDevice(GetDirect3DApp()->GetDevice()), 1);
  }
}

TEST_F(EmoteManagerTest, HidingUnderTheFadeSpriteIsAtOnceOtherwiseAFade) {
  StartStage();
  for (bool covered : {true, false}) {
    for (int32_t id = 0; id < 3; ++id) Show(kRedFiles, id);
    manager_->FinishAll();
    ASSERT_EQ(manager_->GetCharacters().size(), 3u);
    // Set just before HideAll, since the choice between hiding at once and fading is made there.
    // In the second round the cover is thus still up while the characters are shown.
    document_->GetEffectSprite()->SetVisible(covered ? 1 : 0);
    manager_->HideAll(6);
    for (const auto& character : manager_->GetCharacters()) {
      EXPECT_EQ(character->IsVisible(), covered ? 0 : 1) << covered;
      EXPECT_EQ(character->GetStepCount(), covered ? 0 : 1) << covered;
    }
    if (covered) {
      // Characters hidden at once have no step left to play, so they are dropped explicitly; after
      // a fade, FinishAll drops them itself.
      manager_->RemoveHidden();
    } else {
      manager_->FinishAll();
    }
    EXPECT_TRUE(manager_->GetCharacters().empty()) << covered;
  }
  document_->GetEffectSprite()->SetVisible(0);
}

TEST_F(EmoteManagerTest, AWhiteOutWhitensTheOldCharacterAndBringsTheNewOneBackToItsColour) {
  StartStage();
  Show(kRedFiles, 0);
  manager_->FinishAll();
  Show(kBlueFiles, 0);
  manager_->StartWhiteOut(2, 5);  // no character there: nothing queued
  EXPECT_EQ(manager_->GetReplaced()->GetStepCount(), 1);
  // Marked before the white-out starts, so that the colour given to the new character at once is
  // in the list too.
  const size_t mark = manager_->GetDevice()->GetCallLog().size();
  manager_->StartWhiteOut(2, 0);
  manager_->RestartSteps(0);
  // The limit of ten ends the loop if the steps never finish. Over two ticks the halfway colour
  // lies between 0x80 and 0xFF: 0xBF on the way up and 0xC0 on the way down.
  int ticks = 0;
  while (manager_->UpdateSteps(0) == 1 && ticks < 10) ++ticks;
  EXPECT_EQ(ticks, 2);
  // The new one white at once; the old one from normal to white over two ticks, then it fades;
  // the new one fades in, then from white back to normal.
  EXPECT_EQ(Colours(mark), (std::vector<std::string>{"0xFFFFFFFF", "0x808080FF", "0xBFBFBFFF", "0xFFFFFFFF",
                                                      "0xFFFFFFFF", "0xC0C0C0FF", "0x808080FF"}));
  EXPECT_EQ(manager_->GetReplaced()->IsVisible(), 0);
  EXPECT_EQ(manager_->FindCharacter(0)->IsVisible(), 1);
  EXPECT_EQ(manager_->FindCharacter(0)->GetAlpha(), 255);

  // A second white-out ends the first where it stands; the replaced one gone, nothing is queued.
  manager_->RemoveHidden();
  manager_->StartWhiteOut(2, 0);
  EXPECT_EQ(manager_->FindCharacter(0)->GetStepCount(), 0);
}

TEST_F(EmoteManagerTest, MovesAndScalesFromTheStoredPlace) {
  StartStage();
  Show(kRedFiles, 0);
  manager_->FinishAll();
  CEmoteCharSprite* character = manager_->FindCharacter(0);
  // Moves add up and act at once, with no FinishAll: from the preset (0, 400), x becomes 30 + 5 =
  // 35 and y becomes 400 - 20 + 5 = 385. The drawn place and the stored one must agree.
  manager_->MoveCharacter(0, 30, -20);
  manager_->MoveCharacter(0, 5, 5);
  EXPECT_EQ((std::vector<int32_t>{character->GetX(), character->GetY(), character->GetPosition().x,
                                  character->GetPosition().y}),
            (std::vector<int32_t>{35, 385, 35, 385}));
  // Half size stands at 175: the character moves by 175 - 385 from where it is.
  manager_->SetScale(50);
  EXPECT_EQ((std::vector<int32_t>{character->GetX(), character->GetY(), character->GetPosition().x,
                                  character->GetPosition().y}),
            (std::vector<int32_t>{35, 175, 35, 175}));
  EXPECT_EQ(character->GetCurrentPlayer()->GetScale().y, 0.5f);
  // Only the character at id 0 scales.
  Show(kBlueFiles, 1);
  manager_->FinishAll();
  manager_->SetScale(100);
  EXPECT_EQ(manager_->FindCharacter(1)->GetCurrentPlayer()->GetScale().y, 1.0f);
  EXPECT_EQ(character->GetPosition().y, 400);
}

TEST_F(EmoteManagerTest, TheCaptureSwapOfTargetsIsUndoneForEveryCharacter) {
  StartStage();
  Show(kRedFiles, 0);
  Show(kBlueFiles, 1);
  manager_->FinishAll();
  // The layers are remembered by position in the character list, so the checks rely on that order
  // staying the same across the reset. Two characters are used to show that each gets its own
  // layer back.
  std::vector<CTextureLayer*> own;
  for (const auto& character : manager_->GetCharacters()) own.push_back(character->GetTargetLayer());
  manager_->PrepareDeviceReset();
  for (size_t i = 0; i < own.size(); ++i) EXPECT_NE(manager_->GetCharacters()[i]->GetTargetLayer(), own[i]);
  manager_->FinishDeviceReset();
  for (size_t i = 0; i < own.size(); ++i) EXPECT_EQ(manager_->GetCharacters()[i]->GetTargetLayer(), own[i]);
}

}  // namespace
