// Command 1006, the floating sprite: made from its definition in the data archive, its rise and
// fade tick by tick for both presets (with the delay before it and the jump back to the start),
// replaced, stopped and deleted; damaged definitions and pictures told by name; and while
// skipping every argument taken, the index still given and every floating sprite cleared.
#include <string>
#include <vector>

#include "effects/float_sprite_list.h"
#include "graphics/sprite.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_manager.h"
#include "stage_command_fixture.h"

namespace {

// Plays command 1006 against definitions built byte by byte and compares the sprite with frames
// worked out by Cycle. Create runs sub-command 0, Ticks advances the task list and notes alpha and
// height after each tick, and Kept and Listed sum up what the list and the draw list hold
// afterwards. The fixture fills the data archive's members and then starts the stage with one
// picture, star.akb, so a definition naming another picture has nothing to load. The last test
// leaves the stage aside and parses a definition directly.
constexpr int32_t kX = 100;
constexpr int32_t kY = 500;

// Builds a definition: four 32-bit values, lowest byte first, then the name, then zeros up to
// size. The final resize also cuts, which is how a definition one byte short is made. For example
// -7 becomes F9 FF FF FF.
std::vector<uint8_t> Definition(int32_t x, int32_t y, int32_t cx, int32_t cy, const std::string& name,
                                size_t size = FloatSpriteDefinition::kBytes) {
  std::vector<uint8_t> bytes;
  for (int32_t value : {x, y, cx, cy}) {
    for (int shift = 0; shift < 32; shift += 8)
      bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
  }
  bytes.insert(bytes.end(), name.begin(), name.end());
  bytes.resize(size, 0);
  return bytes;
}

struct Frame {
  int32_t alpha;
  int32_t y;
  // Lets EXPECT_EQ compare whole vectors of frames; the operator below makes a mismatch readable.
  bool operator==(const Frame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& f) {
  return out << "(alpha " << f.alpha << ", y " << f.y << ")";
}

// Ticks of a cycle as the step engine plays it: a step of d ticks shows its values at elapsed
// 1 .. d - 1 and hands over on tick d to the next step's first tick; the rest shows the end of
// the fall until its last tick starts the rise again.
std::vector<Frame> Cycle(int32_t rise, int32_t fall, int32_t rest) {
  // Multiplying before dividing keeps the truncation to one place. With preset 1 (16, 32, 10) the
  // first frame is alpha 128 / 16 = 8 at y 500 - 40 / 16 = 498, the fall starts from alpha 128 at
  // y 460, and the rest holds alpha 0 at y 420. That makes 15 + 31 + 10 = 56 frames.
  std::vector<Frame> frames;
  for (int32_t e = 1; e < rise; ++e) frames.push_back({128 * e / rise, kY - 40 * e / rise});
  for (int32_t e = 1; e < fall; ++e) frames.push_back({128 - 128 * e / fall, kY - 40 - 40 * e / fall});
  for (int32_t e = 0; e < rest; ++e) frames.push_back({0, kY - 80});
  return frames;
}

class FloatSpriteCommandTest : public StageCommandTest {
 protected:
  void SetUp() override {
    StageCommandTest::SetUp();
    // Takes up the whole length allowed for a name, so no zero byte is left to end it.
    std::string longName(FloatSpriteDefinition::kNameBytes, 'a');
    dataMembers_ = {
        {"float.def", Definition(kX, kY, 32, 16, "star.akb")},
        {"other.def", Definition(300, 200, 0, 0, "star.akb")},
        {"short.def", Definition(kX, kY, 0, 0, "star.akb", FloatSpriteDefinition::kBytes - 1)},
        {"long.def", Definition(kX, kY, 0, 0, "star.akb", FloatSpriteDefinition::kBytes + 1)},
        {"unended.def", Definition(kX, kY, 0, 0, longName)},
        {"empty.def", Definition(kX, kY, 0, 0, "")},
        {"far.def", Definition(kX, -2000000000, 0, 0, "star.akb")},
        {"nopicture.def", Definition(kX, kY, 0, 0, "missing.akb")},
    };
    StartStage({FlatPicture("star.akb", 64, 64, 0xFFFFE080)});
  }
  // Usable only until Exec().Release(), after which GetFloatSprites() gives null.
  FloatSpriteList& List() { return *Exec().GetFloatSprites(); }
  void Create(const std::string& name, int32_t delay, int32_t preset, bool skipping = false) {
    Run(1006, {Int(0), Text(name), Int(delay), Int(preset)}, skipping);
  }
  std::vector<Frame> Ticks(int count) {
    // The pointer is fetched once, so a sprite must exist and must not be replaced during these
    // ticks. Values are read after Tick, so the first frame is the state after one tick, not the
    // one Create left.
    CSpriteLayer* sprite = List().GetSprite(0);
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i) {
      Tick();
      frames.push_back({sprite->GetAlpha(), sprite->GetPosition().y});
    }
    return frames;
  }
  // The floating sprites on the draw list.
  size_t Listed() {
    size_t count = 0;
    for (CSprite* sprite : GetSpriteManager()->GetSprites())
      count += sprite->GetPriority() == FloatSpriteList::kPriority;
    return count;
  }
  std::string Kept() {
    CSpriteLayer* sprite = List().GetSprite(0);
    // "empty" means the list has no entry, "no sprite" that an entry is there with nothing to
    // show, as after a failed creation.
    if (!sprite) return List().GetCount() == 0 ? "empty" : "no sprite";
    return "at " + std::to_string(sprite->GetPosition().x) + "," + std::to_string(sprite->GetPosition().y) +
           (List().GetTask(0)->IsRunning() ? " floating" : "") +
           (sprite->GetStopMode() == CSprite::kStopAtMarker ? " stopping" : "");
  }
};

TEST_F(FloatSpriteCommandTest, EachPresetRisesFadesRestsAndStartsAgain) {
  struct Case {
    int32_t preset;
    int32_t rise, fall, rest;
  };
  for (const Case& c : {Case{0, 32, 64, 60}, Case{1, 16, 32, 10}}) {
    SCOPED_TRACE("preset " + std::to_string(c.preset));
    Create("float.def", 0, c.preset);
    CSpriteLayer* sprite = List().GetSprite(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetPosition().x, kX);
    EXPECT_TRUE(sprite->IsVisible());
    EXPECT_EQ(sprite->GetAlpha(), 0);
    std::vector<Frame> cycle = Cycle(c.rise, c.fall, c.rest);
    // Two cycles in a row prove the jump back: preset 0 gives 31 + 63 + 60 = 154 frames, so 308
    // ticks are compared.
    std::vector<Frame> twice = cycle;
    twice.insert(twice.end(), cycle.begin(), cycle.end());
    EXPECT_EQ(Ticks(static_cast<int>(twice.size())), twice);
    EXPECT_EQ(sprite->GetPosition().x, kX);
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(FloatSpriteCommandTest, ADelayHoldsTheSpriteHiddenBeforeEachCycle) {
  Create("float.def", 3, 1);
  CSpriteLayer* sprite = List().GetSprite(0);
  ASSERT_NE(sprite, nullptr);
  // The queue starts again at its first step, the delay.
  std::vector<Frame> expected(3, Frame{0, kY});
  const std::vector<Frame> cycle = Cycle(16, 32, 10);
  expected.insert(expected.end(), cycle.begin(), cycle.end());
  // On the second pass the delay changes nothing, so the sprite stays where the fall ended, at y
  // 420, rather than at the starting height of the first delay.
  for (int i = 0; i < 3; ++i) expected.push_back({0, kY - 80});
  expected.insert(expected.end(), cycle.begin(), cycle.begin() + 5);
  EXPECT_EQ(Ticks(static_cast<int>(expected.size())), expected);

  // Any other preset only waits.
  Create("float.def", 2, 7);
  sprite = List().GetSprite(0);
  EXPECT_EQ(Ticks(6), std::vector<Frame>(6, Frame{0, kY}));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(FloatSpriteCommandTest, EachSubCommandTakesItsArgumentsAndWhileSkippingClearsEverything) {
  struct Case {
    std::vector<CScriptValue> popped;
    bool skipping;
    std::vector<int32_t> stack;
    std::string kept;
  };
  // Each case starts with float.def floating at index 0. Sub 1 deletes and sub 10 stops the sprite
  // at the given index, and an index without a sprite, 1 or -1, changes nothing. Sub 11 clears the
  // list. Sub 5 is unknown, so its 7 stays on the stack. While skipping the same values are taken,
  // but the list ends up empty whatever the sub.
  const Case cases[] = {
      {{Int(0), Text("other.def"), Int(0), Int(0)}, false, {kBelow, 0}, "at 300,200 floating"},
      {{Int(0), Text("other.def"), Int(0), Int(0)}, true, {kBelow, 0}, "empty"},
      {{Int(1), Int(0)}, false, {kBelow}, "empty"},
      {{Int(1), Int(1)}, false, {kBelow}, "at 100,500 floating"},
      {{Int(1), Int(0)}, true, {kBelow}, "empty"},
      {{Int(10), Int(0)}, false, {kBelow}, "at 100,500 floating stopping"},
      {{Int(10), Int(1)}, false, {kBelow}, "at 100,500 floating"},
      {{Int(10), Int(-1)}, false, {kBelow}, "at 100,500 floating"},
      {{Int(10), Int(0)}, true, {kBelow}, "empty"},
      {{Int(11)}, false, {kBelow}, "empty"},
      {{Int(11)}, true, {kBelow}, "empty"},
      {{Int(5), Int(7)}, false, {kBelow, 7}, "at 100,500 floating"},
      {{Int(5), Int(7)}, true, {kBelow, 7}, "empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("sub " + std::to_string(c.popped[0].integer) + (c.skipping ? " skipping" : "") + " then " +
                 std::to_string(c.popped.size() - 1) + " values");
    Create("float.def", 0, 0);
    ResetStack();
    Run(1006, c.popped, c.skipping);
    EXPECT_EQ(Stack(), c.stack);
    EXPECT_EQ(Kept(), c.kept);
    // A stopping sprite still counts as listed, because the stop leaves it on screen with its task
    // running.
    EXPECT_EQ(Listed(), c.kept == "empty" ? 0u : 1u);
  }
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(FloatSpriteCommandTest, MadeAgainItReplacesTheOldSpriteAndBothReturnTheIndex) {
  Create("float.def", 0, 0);
  Create("other.def", 0, 1);
  EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, 0, 0}));
  EXPECT_EQ(List().GetCount(), 1u);
  EXPECT_EQ(Listed(), 1u) << "the first sprite left the draw list";
  EXPECT_EQ(Kept(), "at 300,200 floating");
  EXPECT_EQ(List().GetDefinition()->picture, "star.akb");
  // float.def has a cx of 32, so the 0 shows that the definition was replaced along with the
  // sprite.
  EXPECT_EQ(List().GetDefinition()->cx, 0);
  Ticks(3);
}

TEST_F(FloatSpriteCommandTest, ADamagedDefinitionOrPictureIsAScriptErrorNamingItAndShowsNothing) {
  struct Case {
    const char* name;
    const char* told;  // what the message must hold
  };
  // A faulty definition is named by its own file; nopicture.def is sound in itself, so the picture
  // it asks for is named instead.
  const Case cases[] = {
      {"missing.def", "missing.def"},   {"short.def", "short.def"}, {"long.def", "long.def"},
      {"unended.def", "unended.def"},   {"empty.def", "empty.def"}, {"far.def", "far.def"},
      {"nopicture.def", "missing.akb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A good sprite is made first, so that each case also shows the old one being removed when the
    // new one fails.
    Create("float.def", 0, 0);
    ResetStack();
    messages_.clear();
    Create(c.name, 0, 0);
    EXPECT_EQ(Stack(), (std::vector<int32_t>{kBelow, 0}));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_NE(messages_[0].find(c.told), std::string::npos) << messages_[0];
    EXPECT_EQ(Kept(), "no sprite") << "the old sprite is replaced, and nothing stands for the new one";
    EXPECT_EQ(Listed(), 0u);
  }
}

TEST_F(FloatSpriteCommandTest, ReleaseWhileEverythingPlaysLeavesNoTaskAndMayComeTwice) {
  Run(993, {Int(0)}, false);
  Run(993, {Int(3)}, false);
  Create("float.def", 0, 0);
  Run(999, {Int(2)}, false);
  Tick();
  EXPECT_EQ(app_->tasks.GetCount(), 2u) << "the shake and the floating sprite play";
  Exec().Release();
  EXPECT_EQ(app_->tasks.GetCount(), 0u);
  EXPECT_EQ(Exec().GetShake(), nullptr);
  EXPECT_EQ(Exec().GetOverlay(), nullptr);
  EXPECT_EQ(Exec().GetFloatSprites(), nullptr);
  EXPECT_EQ(Listed(), 0u);
  // The second release finds the shake, the overlay and the list already null, and the tick after
  // it runs with no task left.
  Exec().Release();
  Tick();
}

TEST(FloatSpriteDefinition, IsReadLittleEndianUpToTheNameEnd) {
  // Starts as an error so that the later check proves the parser itself writes kNone.
  FloatSpriteDefinition::Problem problem = FloatSpriteDefinition::Problem::kWrongSize;
  // The values put set high bits and zero bytes in different places, so swapped or wrongly
  // sign-extended bytes would show: 65536 is 00 00 01 00 and -65536 is 00 00 FF FF. The name has
  // bytes above 0x7F, which must come back unchanged.
  const std::vector<uint8_t> bytes = Definition(-7, 0xFF02, 65536, -65536, "\x90\xaf.akb");
  const auto definition = ParseFloatSpriteDefinition(bytes, &problem);
  ASSERT_TRUE(definition);
  EXPECT_EQ(problem, FloatSpriteDefinition::Problem::kNone);
  EXPECT_EQ((std::vector<int32_t>{definition->x, definition->y, definition->cx, definition->cy}),
            (std::vector<int32_t>{-7, 0xFF02, 65536, -65536}));
  EXPECT_EQ(definition->picture, "\x90\xaf.akb");
}

}  // namespace
