// Command 1002, the scripted effect sequences: what each sequence shows tick by tick (a journal of
// the changes of its sprites and of the screen layers it animates), what it leaves on the screen
// layers, the sub-numbers that take nothing more, the scene skip that takes the arguments and
// plays nothing, a missing picture, and a control code from inside a blocking run. No sequence may
// leave a sprite on the draw list or a task on the task list.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "frame/user_config.h"
#include "graphics/sprite.h"
#include "graphics/sprite_manager.h"
#include "graphics/sprite_step.h"
#include "graphics/sprite_texture.h"
#include "script/script_document.h"
#include "stage_command_fixture.h"

namespace {

constexpr int32_t kSequence = 1002;
constexpr uint32_t kImage = 0xFF4080C0;       // screen layer 2, the picture being revealed
constexpr uint32_t kScreen = 0x80102030;      // screen layer 0, with an alpha of its own
constexpr uint32_t kTransition = 0xFF0A0B0C;  // screen layer 6 before a sequence writes it

// Every picture of the sequences, one colour each so that a sprite tells which picture it holds.
const std::map<std::string, uint32_t> kPictures = {
    {"eff00.akb", 0xFF100000},       {"eff02.akb", 0xFF200000},       {"eff03.akb", 0xFF300000},
    {"eff05.akb", 0xFF500000},       {"eff08.akb", 0xFF800000},       {"eff09.akb", 0xFF900000},
    {"HG011100_02.akb", 0xFF001102}, {"HG011100_03.akb", 0xFF001103}, {"HG011400_01.akb", 0xFF001401},
    {"HG011400_02.akb", 0xFF001402}, {"st00.akb", 0xFFFFFF80},       {"black.akb", 0xFF000001},
};
constexpr uint32_t kPictureWidth = 32;
constexpr uint32_t kPictureHeight = 16;
// The transition patterns the sequences use; a pattern must cover the logical screen.
constexpr int32_t kPatterns[] = {19, 20, 34, 35, 45, 305, 311};
constexpr uint8_t kPatternRank = 128;
constexpr int32_t kTextPattern = 7;

std::vector<ArchiveMember> Pictures(const std::string& leftOut = "") {
  std::vector<ArchiveMember> members;
  for (const auto& [name, colour] : kPictures) {
    if (name != leftOut) members.push_back(FlatPicture(name, kPictureWidth, kPictureHeight, colour));
  }
  return members;
}

// What a screen layer shows at the screen's centre.
std::string Content(ILayer* layer) {
  const uint32_t pixel = LayerPixel(layer, 640, 360);
  if (pixel == kScreen) return "screen";
  if (pixel == kImage) return "image";
  if (pixel == kTransition) return "transition";
  if (pixel == ((kScreen & 0xFF000000) | (kImage & 0xFFFFFF))) return "image colours";
  if ((pixel & 0xFFFFFF) == 0) return "black";
  char text[16];
  std::snprintf(text, sizeof text, "%08X", pixel);
  return text;
}

std::string Bucket(int32_t value, int32_t low, int32_t high) {
  if (value == low) return std::to_string(low);
  if (value == high) return std::to_string(high);
  return "between";
}

std::string ScaleText(float scale) {
  for (float known : {1.0f, 1.2f, 4.0f}) {
    if (scale == known) return std::to_string(known).substr(0, 3);
  }
  return "between";
}

struct SequenceCase {
  std::string what;
  std::vector<CScriptValue> popped;
  std::vector<std::string> journal;
  std::vector<int32_t> runs;  // the lengths of the blocking runs, in ticks
};

class EffectSequenceTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    for (int32_t pattern : kPatterns) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d.bin", pattern);
      dataMembers_.push_back({name, std::vector<uint8_t>(size_t{1280} * 720, kPatternRank)});
    }
    dataMembers_.push_back({"07.bin", std::vector<uint8_t>(size_t{1280} * 720, 0)});
    StartSequences(Pictures());
  }
  void StartSequences(const std::vector<ArchiveMember>& pictures) {
    StartStage(pictures);
    Layer(CScreenLayers::kScreenLayer)->FillRect(0, 0, 1280, 720, kScreen, 1);
    Layer(CScreenLayers::kImageLayer)->FillRect(0, 0, 1280, 720, kImage, 1);
    Layer(CScreenLayers::kTransitionLayer)->FillRect(0, 0, 1280, 720, kTransition, 1);
    // The composed screen is shown: the steps it carries run only while it is.
    Layer(CScreenLayers::kScreenLayer)->SetVisible(1);
  }

  // The sprite's picture by its colour, or the screen layer it is.
  std::string Label(CSprite* sprite) {
    for (int32_t n : {CScreenLayers::kScreenLayer, CScreenLayers::kTransitionLayer}) {
      if (sprite == Layer(n)) return "layer " + std::to_string(n);
    }
    auto* layer = dynamic_cast<CSpriteLayer*>(sprite);
    const uint32_t colour = layer ? LayerPixel(layer, 0, 0) & 0xFFFFFF : 0;
    for (const auto& [name, value] : kPictures) {
      if ((value & 0xFFFFFF) == colour) return name;
    }
    return colour == (kImage & 0xFFFFFF) ? "screen copy" : "other";
  }
  // How a sprite is seen now: shown or hidden, its alpha, its scale, the step kinds running, the
  // pattern of a running transition and how much of its picture's own alpha is left.
  std::string State(CSprite* sprite) {
    const uint32_t kinds = sprite->GetCurrentKinds();
    std::string text = sprite->IsVisible() ? "shown" : "hidden";
    // While it fades only its way from 0 to 255 counts.
    text += " alpha " + ((kinds & CSpriteStep::kAlpha) ? Bucket(sprite->GetAlpha(), 0, 255)
                                                       : std::to_string(sprite->GetAlpha()));
    if (auto* texture = dynamic_cast<CSpriteTexture*>(sprite)) text += " scale " + ScaleText(texture->GetScale().x);
    if (kinds & CSpriteStep::kDelay) text += " delay";
    if (kinds & CSpriteStep::kAlpha) text += " fading";
    if (kinds & CSpriteStep::kScale) text += " scaling";
    if (kinds & CSpriteStep::kSubAnime) text += " sub-animation";
    auto* layer = dynamic_cast<CSpriteLayer*>(sprite);
    if ((kinds & CSpriteStep::kPattern) && layer) text += " pattern " + std::to_string(layer->GetLoadedPattern());
    if (sprite == Layer(CScreenLayers::kScreenLayer) || sprite == Layer(CScreenLayers::kTransitionLayer)) {
      text += " showing " + Content(layer);
    } else if (layer) {
      text += " picture " + Bucket(static_cast<int32_t>(LayerPixel(layer, 0, 0) >> 24), 0, 255);
    }
    return text;
  }

  // Runs the command and keeps, tick by tick, every change of the sprites it made and of screen
  // layers 0 and 6: "tick: picture state". A sprite is introduced with its priority, place and
  // additive flag, and leaves with "gone".
  std::vector<std::string> Record(const std::vector<CScriptValue>& popped) {
    const std::vector<CSprite*> before = GetSpriteManager()->GetSprites();
    std::map<CSprite*, std::string> last;
    std::map<CSprite*, std::string> labels;
    std::vector<std::string> journal;
    int32_t tick = 0;
    animating_.clear();
    const auto note = [&](CSprite* sprite) {
      const std::string state = State(sprite);
      auto found = last.find(sprite);
      if (found == last.end()) {
        labels[sprite] = Label(sprite);
        std::string intro = labels[sprite];
        if (sprite->GetPriority() != CSprite::kNoPriority) {
          intro += " p" + std::to_string(sprite->GetPriority()) + " at " + std::to_string(sprite->GetPosition().x) +
                   "," + std::to_string(sprite->GetPosition().y);
        }
        if (auto* texture = dynamic_cast<CSpriteTexture*>(sprite); texture && texture->GetAdditive()) {
          intro += " additive";
        }
        journal.push_back(std::to_string(tick) + ": " + intro);
      } else if (found->second == state) {
        return;
      }
      last[sprite] = state;
      if (labels.count(sprite) == 0) labels[sprite] = Label(sprite);
      journal.push_back(std::to_string(tick) + ": " + labels[sprite] + " " + state);
    };
    std::vector<CSprite*> seen;
    const auto look = [&] {
      bool animating = false;
      const std::vector<CSprite*> listed = GetSpriteManager()->GetSprites();
      for (CSprite* sprite : listed) {
        if (std::find(before.begin(), before.end(), sprite) != before.end()) continue;
        if (std::find(seen.begin(), seen.end(), sprite) == seen.end()) seen.push_back(sprite);
        note(sprite);
        animating = animating || sprite->IsAnimating();
      }
      for (int32_t n : {CScreenLayers::kScreenLayer, CScreenLayers::kTransitionLayer}) {
        note(Layer(n));
        animating = animating || Layer(n)->IsAnimating();
      }
      for (auto it = seen.begin(); it != seen.end();) {
        if (std::find(listed.begin(), listed.end(), *it) == listed.end()) {
          journal.push_back(std::to_string(tick) + ": " + labels[*it] + " gone");
          last.erase(*it);
          labels.erase(*it);
          it = seen.erase(it);
        } else {
          ++it;
        }
      }
      animating_.push_back(animating);
    };
    // The screen layers as they stand before; only their changes go into the journal.
    for (int32_t n : {CScreenLayers::kScreenLayer, CScreenLayers::kTransitionLayer}) last[Layer(n)] = State(Layer(n));
    app_->pumps = 0;
    app_->onTick = [&] {
      ++tick;
      look();
    };
    Run(kSequence, popped, false);
    app_->onTick = nullptr;
    ++tick;
    look();
    EXPECT_EQ(GetSpriteManager()->GetSprites(), before) << "a sprite of the sequence is left on the draw list";
    EXPECT_EQ(app_->tasks.GetCount(), 0u) << "a run is left on the task list";
    return journal;
  }
  // The lengths of the blocking runs of the last journal: a run of d ticks has its sprites
  // animating after each of its first d - 1 ticks.
  std::vector<int32_t> Runs() const {
    std::vector<int32_t> runs;
    int32_t length = 0;
    for (bool animating : animating_) {
      if (animating) {
        ++length;
      } else if (length > 0) {
        runs.push_back(length + 1);
        length = 0;
      }
    }
    return runs;
  }
  // Each case on a fresh stage: its journal and runs, the stack left with the script's value only.
  void ExpectSequences(const std::vector<SequenceCase>& cases) {
    for (const SequenceCase& c : cases) {
      SCOPED_TRACE(c.what);
      StartSequences(Pictures());
      EXPECT_EQ(Record(c.popped), c.journal);
      EXPECT_EQ(Runs(), c.runs);
      EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
      EXPECT_TRUE(messages_.empty()) << messages_.front();
    }
  }
  // What screen layers 0 and 6 show, and whether layer 0 still carries a step.
  std::string Screens() {
    CSpriteLayer* screen = Layer(CScreenLayers::kScreenLayer);
    CSpriteLayer* transition = Layer(CScreenLayers::kTransitionLayer);
    return "layer 0 " + Content(screen) + (screen->GetStepCount() > 0 || screen->IsAnimating() ? " stepping" : "") +
           ", layer 6 " + Content(transition) + (transition->IsVisible() ? " shown" : " hidden");
  }

  std::vector<bool> animating_;
};

// A step of d ticks hands over to the next on its last tick, so two steps of 6 ticks run 11; a
// delay of d ticks holds a step's start values for d ticks, and the tick that ends it already
// draws the step's second frame.
TEST_F(EffectSequenceTest, EachPictureFlashComesAndGoesAsItsNumberSays) {
  ExpectSequences({
      {"n 0: in and out through pattern 20",
       {Int(2), Int(0)},
       {
           "1: eff00.akb p12 at 0,60 additive",
           "1: eff00.akb shown alpha 255 scale 1.0 pattern 20 picture 0",
           "2: eff00.akb shown alpha 255 scale 1.0 pattern 20 picture between",
           "4: eff00.akb shown alpha 255 scale 1.0 pattern 20 picture 255",
           "7: eff00.akb shown alpha 255 scale 1.0 pattern 20 picture between",
           "9: eff00.akb shown alpha 255 scale 1.0 pattern 20 picture 0",
           "11: eff00.akb hidden alpha 255 scale 1.0 picture 255",
           "13: eff00.akb gone",
       },
       {11}},
      {"n 1: in and out through pattern 305",
       {Int(2), Int(1)},
       {
           "1: eff02.akb p12 at 0,60 additive",
           "1: eff02.akb shown alpha 255 scale 1.0 pattern 305 picture 0",
           "2: eff02.akb shown alpha 255 scale 1.0 pattern 305 picture between",
           "4: eff02.akb shown alpha 255 scale 1.0 pattern 305 picture 255",
           "7: eff02.akb shown alpha 255 scale 1.0 pattern 305 picture between",
           "9: eff02.akb shown alpha 255 scale 1.0 pattern 305 picture 0",
           "11: eff02.akb hidden alpha 255 scale 1.0 picture 255",
           "13: eff02.akb gone",
       },
       {11}},
      {"n 2: still for 2 ticks, then four times as large as it fades over 8",
       {Int(2), Int(2)},
       {
           "1: eff03.akb p12 at 0,60 additive",
           "1: eff03.akb shown alpha 255 scale 1.0 delay fading scaling picture 255",
           "3: eff03.akb shown alpha between scale between fading scaling picture 255",
           "9: eff03.akb hidden alpha 0 scale 4.0 picture 255",
           "11: eff03.akb gone",
       },
       {9}},
      {"n 3: in through pattern 19 over 6, 6 ticks still, out through it over 24",
       {Int(2), Int(3)},
       {
           "1: eff05.akb p12 at 0,60 additive",
           "1: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture 0",
           "2: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture between",
           "4: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture 255",
           "6: eff05.akb shown alpha 255 scale 1.0 delay pattern 19 picture 255",
           "12: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture 255",
           "16: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture between",
           "34: eff05.akb hidden alpha 255 scale 1.0 picture 255",
           "36: eff05.akb gone",
       },
       {34}},
      {"n 4: nothing", {Int(2), Int(4)}, {}, {}},
      {"n -1: nothing", {Int(2), Int(-1)}, {}, {}},
  });
}

TEST_F(EffectSequenceTest, TheScreenPulseShowsTheGrownCopyThenShrinksItAsItFades) {
  ExpectSequences({
      // Half transparent and a fifth larger while the 20 ms pass (two ticks of the test's
      // clock); full opacity at the step's start, then back to the screen's size as it fades.
      {"sub 3",
       {Int(3)},
       {
           "1: screen copy p7 at 0,0",
           "1: screen copy shown alpha 128 scale 1.2 picture 255",
           "3: screen copy shown alpha between scale between fading scaling picture 255",
           "10: screen copy hidden alpha 0 scale 1.0 picture 255",
           "12: screen copy gone",
       },
       {8}},
  });
}

TEST_F(EffectSequenceTest, TheFlashRevealPutsTheScreenPictureOnTheScreenBeforeTheRevealFades) {
  ExpectSequences({
      {"n 0",
       {Int(4), Int(0)},
       {
           "1: eff02.akb p0 at 0,0 additive",
           "1: eff02.akb shown alpha 255 scale 1.0 pattern 305 picture between",
           "1: HG011100_02.akb p1 at 0,0 additive",
           "1: HG011100_02.akb shown alpha 255 scale 1.0 pattern 35 picture 0",
           "2: HG011100_02.akb shown alpha 255 scale 1.0 pattern 35 picture between",
           "4: eff02.akb shown alpha 255 scale 1.0 picture 255",
           "4: HG011100_02.akb shown alpha 255 scale 1.0 pattern 35 picture 255",
           "6: HG011100_02.akb shown alpha 255 scale 1.0 picture 255",
           "8: HG011100_02.akb shown alpha between scale 1.0 fading picture 255",
           "8: layer 0 shown alpha 255 showing image",
           "8: eff02.akb gone",
           "71: HG011100_02.akb hidden alpha 0 scale 1.0 picture 255",
           "73: HG011100_02.akb gone",
       },
       {6, 64}},
      {"n 1",
       {Int(4), Int(1)},
       {
           "1: eff08.akb p0 at 0,0 additive",
           "1: eff08.akb shown alpha 255 scale 1.0 pattern 311 picture between",
           "1: HG011100_03.akb p1 at 0,0 additive",
           "1: HG011100_03.akb shown alpha 255 scale 1.0 pattern 34 picture 0",
           "2: HG011100_03.akb shown alpha 255 scale 1.0 pattern 34 picture between",
           "4: eff08.akb shown alpha 255 scale 1.0 picture 255",
           "4: HG011100_03.akb shown alpha 255 scale 1.0 pattern 34 picture 255",
           "6: HG011100_03.akb shown alpha 255 scale 1.0 picture 255",
           "8: HG011100_03.akb shown alpha between scale 1.0 fading picture 255",
           "8: layer 0 shown alpha 255 showing image",
           "8: eff08.akb gone",
           "71: HG011100_03.akb hidden alpha 0 scale 1.0 picture 255",
           "73: HG011100_03.akb gone",
       },
       {6, 64}},
      // The flash alone: in through 311, out through 34; layer 0 keeps what it showed.
      {"n 2",
       {Int(4), Int(2)},
       {
           "1: eff08.akb p0 at 0,0 additive",
           "1: eff08.akb shown alpha 255 scale 1.0 pattern 311 picture between",
           "4: eff08.akb shown alpha 255 scale 1.0 pattern 34 picture 255",
           "5: eff08.akb shown alpha 255 scale 1.0 pattern 34 picture between",
           "7: eff08.akb shown alpha 255 scale 1.0 pattern 34 picture 0",
           "9: eff08.akb hidden alpha 255 scale 1.0 picture 255",
           "11: eff08.akb gone",
       },
       {9}},
      // Nothing to flash: the screen picture is put on the screen at once.
      {"n 3", {Int(4), Int(3)}, {"1: layer 0 shown alpha 255 showing image"}, {}},
  });
}

TEST_F(EffectSequenceTest, TheDoubleFlashTakesThreeRunsOneAfterTheOther) {
  // Every picture is loaded before the first run: A and B wait hidden until theirs. The first
  // run is flash 3 of sequence 2 (6 + 6 + 24 ticks, 34 on the step engine's clock), the second
  // A and B side by side, the third B's fade over the screen picture.
  ExpectSequences({
      {"sub 5",
       {Int(5)},
       {
           "1: eff08.akb p0 at 0,0 additive",
           "1: eff08.akb hidden alpha 255 scale 1.0 picture 255",
           "1: eff09.akb p1 at 0,0 additive",
           "1: eff09.akb hidden alpha 255 scale 1.0 picture 255",
           "1: eff05.akb p12 at 0,60 additive",
           "1: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture 0",
           "2: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture between",
           "4: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture 255",
           "6: eff05.akb shown alpha 255 scale 1.0 delay pattern 19 picture 255",
           "12: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture 255",
           "16: eff05.akb shown alpha 255 scale 1.0 pattern 19 picture between",
           "34: eff05.akb hidden alpha 255 scale 1.0 picture 255",
           "36: eff08.akb shown alpha 255 scale 1.0 pattern 311 picture between",
           "36: eff09.akb shown alpha 255 scale 1.0 pattern 34 picture 0",
           "36: eff05.akb gone",
           "37: eff09.akb shown alpha 255 scale 1.0 pattern 34 picture between",
           "39: eff08.akb shown alpha 255 scale 1.0 picture 255",
           "39: eff09.akb shown alpha 255 scale 1.0 pattern 34 picture 255",
           "41: eff09.akb shown alpha 255 scale 1.0 picture 255",
           "43: eff09.akb shown alpha between scale 1.0 fading picture 255",
           "43: layer 0 shown alpha 255 showing image",
           "43: eff08.akb gone",
           "106: eff09.akb hidden alpha 0 scale 1.0 picture 255",
           "108: eff09.akb gone",
       },
       {34, 6, 64}},
  });
}

TEST_F(EffectSequenceTest, TheCrossFadeRevealFadesTheScreenPictureInOverBothAndKeepsItsColours) {
  // One run: A fades in over ticks 1-128, B comes in through pattern 45 over 161-171, and layer
  // 6, holding the screen picture and shown clear from the start, fades in over 185-311. Its
  // colours then stay on layer 0, which keeps its own alpha, and layer 6 is hidden.
  ExpectSequences({
      {"sub 6",
       {Int(6)},
       {
           "1: HG011400_01.akb p0 at 0,0 additive",
           "1: HG011400_01.akb shown alpha between scale 1.0 fading picture 255",
           "1: HG011400_02.akb p1 at 0,0 additive",
           "1: HG011400_02.akb shown alpha 255 scale 1.0 delay pattern 45 picture 0",
           "1: layer 6 shown alpha 0 delay fading showing image",
           "128: HG011400_01.akb shown alpha 255 scale 1.0 picture 255",
           "161: HG011400_02.akb shown alpha 255 scale 1.0 pattern 45 picture 0",
           "162: HG011400_02.akb shown alpha 255 scale 1.0 pattern 45 picture between",
           "171: HG011400_02.akb shown alpha 255 scale 1.0 picture 255",
           "185: layer 6 shown alpha between fading showing image",
           "311: layer 6 shown alpha 255 showing image",
           "313: layer 0 shown alpha 255 showing image colours",
           "313: layer 6 hidden alpha 255 showing image",
           "313: HG011400_01.akb gone",
           "313: HG011400_02.akb gone",
       },
       {311}},
  });
}

TEST_F(EffectSequenceTest, TheTextRevealRunsAsAStepOfLayerZeroForItsFrames) {
  // The text of layer 2 inside the rectangle comes into view on layer 6; at the step's end its
  // colours are on layer 0 and layer 6 is hidden. One frame is a one-tick step.
  ExpectSequences({
      {"5 frames",
       {Int(0), Int(620), Int(350), Int(40), Int(20), Int(kTextPattern), Int(5)},
       {
           "1: layer 0 shown alpha 255 sub-animation showing screen",
           "1: layer 6 shown alpha 255 showing image colours",
           "2: layer 6 shown alpha 255 showing image",
           "5: layer 0 shown alpha 255 showing image colours",
           "5: layer 6 hidden alpha 255 showing image",
       },
       {5}},
      {"1 frame",
       {Int(0), Int(620), Int(350), Int(40), Int(20), Int(kTextPattern), Int(1)},
       {
           "1: layer 0 shown alpha 255 showing image colours",
           "1: layer 6 hidden alpha 255 showing 000A0B0C",
       },
       {}},
  });
}

TEST_F(EffectSequenceTest, TheStarBurstRunsAsA255TickStepOfLayerZero) {
  const std::vector<CSprite*> before = GetSpriteManager()->GetSprites();
  int32_t carried = 0;  // ticks after which layer 0 still carried the burst
  size_t mostShown = 0;
  app_->onTick = [&] {
    if (Layer(CScreenLayers::kScreenLayer)->GetCurrentKinds() & CSpriteStep::kSubAnime) ++carried;
    mostShown = std::max(mostShown, GetSpriteManager()->GetSprites().size() - before.size());
  };
  Run(kSequence, {Int(1)}, false);
  app_->onTick = nullptr;
  EXPECT_EQ(carried + 1, 255);
  EXPECT_GT(mostShown, 0u) << "the burst drew nothing";
  EXPECT_EQ(Screens(), "layer 0 black, layer 6 transition hidden");
  EXPECT_EQ(GetSpriteManager()->GetSprites(), before) << "the burst's sprites outlived it";
  EXPECT_EQ(app_->tasks.GetCount(), 0u);
  EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(EffectSequenceTest, OtherSubNumbersTakeNothingMoreAndTheSceneSkipTakesTheArgumentsAndChangesNothing) {
  struct Case {
    std::vector<int32_t> popped;
    bool skipping;
    std::vector<int32_t> stack;
  };
  const Case cases[] = {
      {{7, 3}, false, {kBelow, 3}},
      {{-1, 3}, false, {kBelow, 3}},
      {{0, 620, 350, 40, 20, kTextPattern, 5}, true, {kBelow}},
      {{2, 0}, true, {kBelow}},
      {{4, 0}, true, {kBelow}},
      {{6}, true, {kBelow}},
  };
  const std::string untouched = Screens();
  const std::vector<CSprite*> before = GetSpriteManager()->GetSprites();
  for (const Case& c : cases) {
    SCOPED_TRACE("sub " + std::to_string(c.popped[0]) + (c.skipping ? " skipping" : ""));
    ResetStack();
    std::vector<CScriptValue> popped;
    for (int32_t value : c.popped) popped.push_back(Int(value));
    app_->pumps = 0;
    Run(kSequence, popped, c.skipping);
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_EQ(app_->pumps, 0) << "something was played";
    EXPECT_EQ(Screens(), untouched);
    EXPECT_EQ(GetSpriteManager()->GetSprites(), before);
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(EffectSequenceTest, AMissingPictureIsAScriptErrorNamingItAndNothingPlays) {
  struct Case {
    std::vector<int32_t> popped;
    std::string missing;
  };
  const Case cases[] = {
      {{2, 0}, "eff00.akb"},
      {{4, 0}, "HG011100_02.akb"},  // after A was loaded
      {{4, 2}, "eff08.akb"},
      {{5}, "eff09.akb"},  // the last of three, before the first flash
      {{6}, "HG011400_02.akb"},
      {{1}, "black.akb"},  // the star burst's own picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sub " + std::to_string(c.popped[0]) + " without " + c.missing);
    StartSequences(Pictures(c.missing));
    const std::string untouched = Screens();
    const std::vector<CSprite*> before = GetSpriteManager()->GetSprites();
    std::vector<CScriptValue> popped;
    for (int32_t value : c.popped) popped.push_back(Int(value));
    app_->pumps = 0;
    Run(kSequence, popped, false);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(c.missing), std::string::npos) << messages_[0];
    EXPECT_EQ(app_->pumps, 0) << "something was played";
    EXPECT_EQ(Screens(), untouched);
    EXPECT_EQ(GetSpriteManager()->GetSprites(), before);
    EXPECT_EQ(Stack(), std::vector<int32_t>{kBelow});
  }
}

TEST_F(EffectSequenceTest, AControlCodeFromInsideARunFreesEverythingAndIsPassedOn) {
  struct Case {
    std::vector<int32_t> popped;
    int32_t tick;  // the tick whose pump asks for the code
    std::string screens;
  };
  const Case cases[] = {
      // The reveal's step is finished: its colours are on layer 0 and layer 6 is hidden.
      {{0, 620, 350, 40, 20, kTextPattern, 5}, 2, "layer 0 image colours, layer 6 image hidden"},
      {{2, 3}, 3, "layer 0 screen, layer 6 transition hidden"},
      // Inside the wait before the run.
      {{3}, 1, "layer 0 screen, layer 6 transition hidden"},
      {{4, 0}, 3, "layer 0 screen, layer 6 transition hidden"},
      {{4, 0}, 20, "layer 0 image, layer 6 transition hidden"},
      {{5}, 10, "layer 0 screen, layer 6 transition hidden"},
      // What has faded in so far stays on layer 0, and layer 6 is hidden all the same.
      {{6}, 50, "layer 0 image colours, layer 6 image hidden"},
      // The burst ends at once, leaving the screen black.
      {{1}, 30, "layer 0 black, layer 6 transition hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sub " + std::to_string(c.popped[0]) + " at tick " + std::to_string(c.tick));
    StartSequences(Pictures());
    const std::vector<CSprite*> before = GetSpriteManager()->GetSprites();
    std::vector<CScriptValue> popped;
    for (int32_t value : c.popped) popped.push_back(Int(value));
    int32_t tick = 0;
    app_->onTick = [&] {
      if (++tick == c.tick) throw tagDOCUMENT_CODE{tagDOCUMENT_CODE::kRestoreScriptStack};
    };
    try {
      Run(kSequence, popped, false);
      ADD_FAILURE() << "the code was not passed on";
    } catch (const tagDOCUMENT_CODE& code) {
      EXPECT_EQ(code.code, tagDOCUMENT_CODE::kRestoreScriptStack);
    }
    app_->onTick = nullptr;
    SetConfigInt("/Config/SceneSkip", 0);
    EXPECT_EQ(Screens(), c.screens);
    EXPECT_EQ(GetSpriteManager()->GetSprites(), before) << "a sprite outlived the sequence";
    EXPECT_EQ(app_->tasks.GetCount(), 0u) << "a run is left on the task list";
    EXPECT_TRUE(messages_.empty()) << messages_.front();
  }
}

}  // namespace
