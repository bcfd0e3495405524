// The heroine viewer on sheets of flat, distinct pieces and a stage whose characters are the driver
// stand-in's test character: the pose cycle, zoom, the action list's wheel and scroll bar, locked
// costumes, the blush, actions and their poses, unlock-all, hiding the buttons, the arrow keys
// and the result; and the sample game's own heroine in it, wearing her face.
#include "screens/extras/veyl_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "media/emote_char_sprite.h"
#include "media/emote_fixture.h"
#include "media/emote_stage.h"
#include "script/document.h"
#include "script/game_parts.h"
#include "script/screen_registry.h"
#include "script/script_flags.h"
#include "support/flat_picture.h"
#include "support/sample_game_data.h"
#include "support/screen_fakes.h"
#include "support/screen_fixture.h"

namespace {

using namespace veyl_viewer;
using F = InputFrame;

constexpr uint32_t kLockedColour = 0xFF404040;
// Red carries the costume, green the variant and state, and blue is fixed at 0x21, so one pixel
// names the cell it came from. Costume 2, variant 0, state 2 gives red 0x12 and green 0x40 + 0x20
// = 0x60, that is 0xFF126021.
constexpr uint32_t CostumeColour(int32_t c, int32_t v, int32_t s) {
  return 0xFF000021u | static_cast<uint32_t>(0x10 + c) << 16 | static_cast<uint32_t>(0x40 + 0x40 * v + 0x10 * s) << 8;
}
// The same scheme with 0x33 in blue, which keeps buttons apart from costumes. Red grows by 8 a
// cut, so indexes up to 15 fit in the byte (0x80 + 120 = 0xF8). Cut 0 in state 3 is 0xFF808033.
constexpr uint32_t ButtonColour(size_t cut, int32_t s) {
  return 0xFF000033u | static_cast<uint32_t>(0x80 + cut * 8) << 16 | static_cast<uint32_t>(0x20 + s * 0x20) << 8;
}
constexpr uint32_t kKnobColour = 0xFF505060;
constexpr uint32_t kThumbColour = 0xFF606070;
constexpr uint32_t kCharacterColour = 0xFFC08040;
constexpr int32_t kSheetWidth = 1976;
constexpr int32_t kSheetHeight = 920;

ArchiveMember ViewerSheet() {
  std::vector<uint32_t> pixels(size_t{kSheetWidth} * kSheetHeight, 0);
  // Paints one state's cell row by row, moved by the cut's step times the state. With sheetX 10,
  // stepX 20, sheetY 0 and no stepY, row 1 of state 2 starts at 1976 + 50 = 2026. Nothing is
  // clipped, so each cut has to lie within the sheet.
  const auto fill = [&pixels](const SheetCut& cut, int32_t s, uint32_t colour) {
    for (int32_t row = 0; row < cut.height; ++row) {
      const size_t at = size_t(cut.sheetY + cut.stepY * s + row) * kSheetWidth + size_t(cut.sheetX + cut.stepX * s);
      std::fill_n(pixels.begin() + static_cast<std::ptrdiff_t>(at), cut.width, colour);
    }
  };
  for (int32_t v = 0; v < kVariants; ++v) {
    for (int32_t c = 0; c < kCostumes; ++c) {
      for (int32_t s = 0; s < 3; ++s) fill(CostumeCut(c, v), s, CostumeColour(c, v, s));
    }
  }
  fill({0, 0, 0, 112, 112, kLockedCostume.x, kLockedCostume.y, 0, 0}, 0, kLockedColour);
  for (size_t i = 0; i < std::size(kButtonCuts); ++i) {
    // The blush has a fourth cell, state 3, for its look while it is on; the other buttons have
    // three.
    for (int32_t s = 0; s < (kButtonCuts[i].item == kBlush ? 4 : 3); ++s) fill(kButtonCuts[i], s, ButtonColour(i, s));
  }
  // The state goes into the lowest byte, so the knob's three cells differ by one step each and a
  // check that masks that byte accepts them all.
  for (int32_t s = 0; s < 3; ++s) fill(KnobCut(0), s, kKnobColour + static_cast<uint32_t>(s));
  for (int32_t s = 0; s < 3; ++s) fill(ThumbCut(0), s, kThumbColour);
  return PictureMember(kViewerSheetName, kSheetWidth, kSheetHeight, pixels, {0, 0, kSheetWidth, kSheetHeight});
}

// Each entry is the id, left, top, right and bottom. The viewer reads these from the area file and
// Middle looks them up again, so the clicks land where the viewer expects its items.
std::vector<std::vector<int32_t>> Areas() {
  std::vector<std::vector<int32_t>> areas;
  const auto add = [&areas](const SheetCut& cut) {
    areas.push_back({cut.item, cut.x, cut.y, cut.x + cut.width, cut.y + cut.height});
  };
  for (int32_t c = 0; c < kCostumes; ++c) add(CostumeCut(c, 0));
  for (int32_t e = 0; e < kExpressions; ++e) add(ExpressionCut(e));
  add(PoseCut(0));
  // A row has no picture of its own here, so its cut carries only the place and size and leaves
  // the sheet fields at 0.
  for (int32_t r = 0; r < kShownRows; ++r)
    add({ActionRow(r), kRowX, kRowTop + kRowHeight * r, kRowWidth, kRowHeight, 0, 0, 0, 0});
  areas.push_back({kZoom, 670, 620, 986, 688});
  areas.push_back({kScrollBar, kThumbColumn.left, kThumbColumn.top, kThumbColumn.right, kThumbColumn.bottom});
  for (const SheetCut& cut : kButtonCuts) add(cut);
  return areas;
}

// The centre of an item's area, rounded down: kZoom spans 670 to 986 and 620 to 688, which gives
// 828, 654. An unknown id fails the test but still returns a point, so the run goes on.
platform::Point Middle(int32_t id) {
  for (const std::vector<int32_t>& area : Areas()) {
    if (area[0] == id) return {(area[1] + area[3]) / 2, (area[2] + area[4]) / 2};
  }
  ADD_FAILURE() << "no area " << id;
  return {0, 0};
}

class VeylViewerTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    dataMembers_ = {{kAreaName, MakeAreaFile(Areas())}};
    // The list is uneven on purpose of the tests below: costumes 0 to 2 exist as "ta", only
    // costume 0 as "tb". Adding files here would take away the load failures they expect.
    for (const char* base : {"ta00", "tb00", "ta01", "ta02"}) {
      for (const char* file : {"_h0007.psb", "_h0813.psb"}) {
        const std::string name = std::string(base) + file;
        dataMembers_.push_back(
            {name, sampleHeroine_ ? SampleGameMember("data.arc", name) : emote_test::Character(kCharacterColour)});
      }
    }
    Start({{"start.mes", "end\n"}}, {ViewerSheet(), FlatPicture(kTabSheetName, 896, 1344, 0xFF203040)});
    CScriptFlags& flags = document_->GetFlags();
    flags.byteFlags.assign(3400, 0);
    flags.values.resize(100);
    // Costume 0 is the only one unlocked from the start; a test sets further flags before it calls
    // Run.
    flags.byteFlags[kCostumeFlag] = 1;
    // The layers are registered after Start, since document_ is what takes them over.
    for (int32_t number : {0, kLabelLayer, kListLayer}) {
      std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
      ASSERT_TRUE(layer->Create(0, 0, 1280, 720, CSprite::kNoPriority));
      document_->RegisterSpriteLayer(number, std::move(layer));
    }
    if (CFadeSprite* fade = document_->GetEffectSprite()) fade->SetTaskList(&tasks_);
    // The stage's characters and their animation run on the fixture's clock.
    GamePartMakers makers;
    makers.emoteCharacters = [this]() -> std::unique_ptr<IEmoteCharacters> {
      auto stage = std::make_unique<EmoteStage>(&tasks_);
      if (!stage->CreateDevice(FindDirect3DApp()->GetDevice())) return nullptr;
      return stage;
    };
    // The makers have to be in place before CreateParts, which builds the stage from them.
    SetGamePartMakers(std::move(makers));
    GetGameParts()->CreateParts();
  }
  void TearDown() override {
    onPump_ = nullptr;
    // The viewer goes before the game parts, because its heroine lives on their stage. The makers
    // are emptied because their lambda captures this fixture.
    viewer_.reset();
    DeleteGameParts();
    SetGamePartMakers({});
    ClearScreenRegistry();
    ScreenFixture::TearDown();
  }

  CScriptFlags& Flags() { return document_->GetFlags(); }
  // Null when the game parts hold no EmoteStage or the stage has no character 0, as after the
  // viewer has ended; callers check for it.
  CEmoteCharSprite* Heroine() {
    auto* stage = dynamic_cast<EmoteStage*>(GetGameParts()->GetEmoteCharacters());
    return stage ? stage->GetManager().FindCharacter(0) : nullptr;
  }

  // Runs a viewer on the frames given, after its opening; its result.
  int32_t Run(std::vector<F> frames) {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    viewer_ = std::make_unique<CVeylViewer>(context);
    EXPECT_EQ(viewer_->CreateParts(), 1);
    std::vector<F> all = Rest({5, 5}, 60);
    all.insert(all.end(), frames.begin(), frames.end());
    Script(all);
    // What the heroine showed last: the viewer takes her with it as it ends.
    const std::function<void()> test = onPump_;
    // The test's own hook is wrapped, not replaced, and put back after the run. Without that a
    // second Run would wrap the wrapper. lastSeen_ changes only while a heroine exists, so it
    // keeps her final look.
    onPump_ = [this, test] {
      if (CEmoteCharSprite* heroine = Heroine()) lastSeen_ = {heroine->GetFiles(), heroine->GetFace()};
      if (test) test();
    };
    const int32_t result = viewer_->Run().integer;
    onPump_ = test;
    return result;
  }
  // A click, and time for what it starts (a costume change, a fade) to end.
  static std::vector<F> ClickOn(platform::Point at) {
    // One frame to point, one to press and 60 to rest make 62, so the nth click in a row has
    // settled at pump 60 + 62n: 122, 184, 246 and so on. Tests that sample by pump depend on this
    // length.
    return Join({{F::At(at), F::At(at, {CInput::kLeftButton})}, Rest(at, 60)});
  }
  static std::vector<F> Click(int32_t id) { return ClickOn(Middle(id)); }

  uint32_t Buttons(int32_t x, int32_t y) { return LayerPixel(viewer_->GetButtonLayer(), x, y); }

  struct HeroineLook {
    std::vector<std::string> files;
    int32_t face = -1;
  };
  HeroineLook lastSeen_;
  // Read in SetUp when the archive is filled, so it has to be set in a constructor; a test body is
  // too late.
  bool sampleHeroine_ = false;  // the heroine's files as the sample game's build made them
  std::vector<std::string> journal_;
  screen_fakes::JournalSound sound_{&journal_};
  std::unique_ptr<CVeylViewer> viewer_;
};

const std::string kDecideSound = "sound ses_001.wav";
const std::string kCancelSound = "sound ses_002.wav";

TEST_F(VeylViewerTest, SixPosePressesGoThroughBothVariantsAndReturnToTheFirst) {
  struct Seen {
    int32_t variant, sub;
    std::string file;
  };
  std::vector<Seen> seen;
  std::vector<F> frames;
  for (int i = 0; i < 6; ++i) frames = Join({frames, Click(kPoseButton)});
  size_t pumps = 0;
  // After each press has settled: the viewer's variant and sub timeline, the heroine's first file.
  onPump_ = [&] {
    ++pumps;
    // Samples at pumps 122, 184 and on to 432. The first condition also guards the unsigned
    // subtraction, which would wrap below 60, and the last stops at six entries whatever pumps
    // follow.
    if (pumps <= 60 || (pumps - 60) % 62 != 0 || seen.size() == 6) return;
    CEmoteCharSprite* heroine = Heroine();
    seen.push_back({viewer_->GetVariant(), heroine ? heroine->GetSubTimelineIndex() : -1,
                    heroine ? heroine->GetFiles().front() : "none"});
  };
  Run(frames);
  // Each press moves the sub timeline on by one; after 2 it returns to 0 and the variant changes,
  // which brings in the other file set. Six presses are therefore one full round.
  const Seen expected[] = {{0, 1, "ta00_h0007.psb"}, {0, 2, "ta00_h0007.psb"}, {1, 0, "tb00_h0007.psb"},
                           {1, 1, "tb00_h0007.psb"}, {1, 2, "tb00_h0007.psb"}, {0, 0, "ta00_h0007.psb"}};
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].variant, expected[i].variant) << "press " << i + 1;
    EXPECT_EQ(seen[i].sub, expected[i].sub) << "press " << i + 1;
    EXPECT_EQ(seen[i].file, expected[i].file) << "press " << i + 1;
  }
  EXPECT_EQ(std::count(journal_.begin(), journal_.end(), kDecideSound), 6);
}

TEST_F(VeylViewerTest, ZoomFollowsThePressWithinItsLimitsAndTheKnobRoundsToThePixel) {
  struct Case {
    const char* what;
    std::vector<F> frames;
    float zoom;
    int32_t scale;
    int32_t knob;
  };
  const platform::Point track = Middle(kZoom);
  // The values fit a zoom of (x - 702) / 256 held within 0 and 1: x 830 gives 128 / 256 = 0.5. The
  // knob offset is the zoom times 256, rounded, so 0.28 gives 71.68 and 72. The scale runs from 32
  // to 100 percent, so 0.5 gives 66.
  const Case cases[] = {
      {"as it opens", {}, 0.28f, 51, 72},
      {"at the track's left end", ClickOn({675, track.y}), 0.0f, 32, 0},
      {"at x 702", ClickOn({702, track.y}), 0.0f, 32, 0},
      {"at x 958", ClickOn({958, track.y}), 1.0f, 100, 256},
      {"at the track's right end", ClickOn({980, track.y}), 1.0f, 100, 256},
      {"halfway", ClickOn({830, track.y}), 0.5f, 66, 128},
      {"dragged from the middle to past the left",
       Join({{F::At(track), F::At(track, {CInput::kLeftButton})},
             Rest({600, track.y}, 5, {CInput::kLeftButton}),
             Rest({600, track.y}, 5)}),
       0.0f, 32, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Run(c.frames);
    EXPECT_EQ(viewer_->GetZoom(), c.zoom);
    EXPECT_EQ(viewer_->GetScalePercent(), c.scale);
    // The knob in its strip: its first column, and nothing just before it.
    EXPECT_EQ(Buttons(672 + c.knob, 640) & 0xFFFFFF00u, kKnobColour & 0xFFFFFF00u);
    // At offset 0 there is no earlier knob position to compare with, so the blank column is
    // checked only for the others.
    if (c.knob > 0) {
      EXPECT_EQ(Buttons(672 + c.knob - 1, 640) >> 24, 0u);
    }
  }
}

TEST_F(VeylViewerTest, TheWheelScrollsByFiveWithinTheList) {
  std::vector<int32_t> rows;
  onPump_ = [&] {
    // Only changes are kept, so a notch that moves nothing leaves no entry.
    if (viewer_ && (rows.empty() || rows.back() != viewer_->GetFirstRow())) rows.push_back(viewer_->GetFirstRow());
  };
  const platform::Point on = Middle(ActionRow(3));
  std::vector<F> frames = {F::At(on), F(std::vector<uint32_t>{}, 1), F::At(on)};  // up at 0: nothing
  // From 0, 32 notches reach 160, the 33rd stops at 162 and the 34th changes nothing. The notch up
  // afterwards gives 157, counted from 162 and not from a multiple of five.
  for (int i = 0; i < 34; ++i) frames = Join({frames, {F(std::vector<uint32_t>{}, -1), F::At(on)}});
  frames = Join({frames, {F(std::vector<uint32_t>{}, 1), F::At(on)}});
  Run(frames);
  std::vector<int32_t> expected;
  for (int32_t row = 0; row <= 160; row += 5) expected.push_back(row);
  expected.push_back(162);  // from 160 down: 162, not 165; and no further
  expected.push_back(157);
  EXPECT_EQ(rows, expected);
}

TEST_F(VeylViewerTest, AScrollBarPressPutsTheListWhereThePointerIs) {
  const struct {
    int32_t y;
    int32_t row;
  } cases[] = {{152, 0}, {178, 0}, {380, 81}, {583, 162}, {600, 162}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    Run(ClickOn({1246, c.y}));
    EXPECT_EQ(viewer_->GetFirstRow(), c.row);
    // Looks one pixel below the thumb's expected top: row 81 gives 150 + 202 + 1 = 353, the half
    // pixel dropped by integer division.
    EXPECT_EQ(Buttons(1240, 150 + c.row * 405 / 162 + 1) & 0xFF000000u, 0xFF000000u) << "the thumb follows";
    EXPECT_EQ(viewer_->GetHovered() == kScrollBar || viewer_->GetHovered() == HitId::kNone, true);
  }
}

TEST_F(VeylViewerTest, OnlyAFlagOfExactlyOneUnlocksACostumeAndALockedOneDoesNothing) {
  // A flag of 2 is neither off nor 1, so a check for "not zero" would wrongly open costume 1 and
  // fail here.
  Flags().byteFlags[kCostumeFlag + 1] = 2;
  Flags().byteFlags[kCostumeFlag + 2] = 1;
  std::vector<std::string> helpAfterLocked;
  // Pointed at: return, then the locked costume 1, then costume 1 decided; costume 2 decided.
  const std::vector<F> frames =
      Join({Rest(Middle(kReturn), 3), Rest(Middle(Costume(1)), 3), Click(Costume(1)), Click(Costume(2))});
  Run(frames);
  EXPECT_FALSE(viewer_->IsUnlocked(1));
  EXPECT_TRUE(viewer_->IsUnlocked(2));
  EXPECT_EQ(journal_, std::vector<std::string>{kDecideSound}) << "the locked costume is silent";
  EXPECT_EQ(viewer_->GetCostume(), 2);
  EXPECT_EQ(lastSeen_.files, (std::vector<std::string>{"ta02_h0007.psb", "ta02_h0813.psb"}));
  // State 2 is the chosen look, so costume 2 shows 0xFF126021. Costume 0, no longer chosen, is
  // back to state 0, and 1 and 3 share the locked picture whatever their index.
  const struct {
    int32_t costume;
    uint32_t colour;
  } looks[] = {{0, CostumeColour(0, 0, 0)}, {1, kLockedColour}, {2, CostumeColour(2, 0, 2)}, {3, kLockedColour}};
  for (const auto& look : looks) {
    const SheetCut cut = CostumeCut(look.costume, 0);
    EXPECT_EQ(Buttons(cut.x + 10, cut.y + 10), look.colour) << "costume " << look.costume;
  }
}

TEST_F(VeylViewerTest, ACostumeWhoseFilesCannotBeLoadedIsToldOnceAPressAndSheStaysAsSheWas) {
  // The fixture's archive holds costumes 0-2 in the first file set and only costume 0 in the other.
  const std::string told = "この衣装のデータを読み込めませんでした。\n";
  const struct {
    const char* what;
    std::vector<F> frames;
    std::vector<std::string> messages;
    int32_t costume, variant;
    std::vector<std::string> files;
  } cases[] = {
      {"costume 3 chosen twice",
       Join({Click(Costume(3)), Click(Costume(3))}),
       {told + "ta03_h0007.psb\nta03_h0813.psb", told + "ta03_h0007.psb\nta03_h0813.psb"},
       0,
       0,
       {"ta00_h0007.psb", "ta00_h0813.psb"}},
      {"costume 1's other file set",
       Join({Click(Costume(1)), Click(kPoseButton), Click(kPoseButton), Click(kPoseButton)}),
       {told + "tb01_h0007.psb\ntb01_h0813.psb"},
       1,
       0,
       {"ta01_h0007.psb", "ta01_h0813.psb"}},
  };
  Flags().byteFlags[kCostumeFlag + 1] = 1;
  Flags().byteFlags[kCostumeFlag + 3] = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Messages pile up in the fixture, and the comparison below wants exactly this case's.
    messages_.clear();
    Run(c.frames);
    EXPECT_EQ(messages_, c.messages);
    EXPECT_EQ(viewer_->GetCostume(), c.costume);
    EXPECT_EQ(viewer_->GetVariant(), c.variant);
    EXPECT_EQ(lastSeen_.files, c.files) << "she is not changed";
    const SheetCut chosen = CostumeCut(c.costume, c.variant);
    EXPECT_EQ(Buttons(chosen.x + 10, chosen.y + 10), CostumeColour(c.costume, c.variant, 2));
  }
  const SheetCut pressed = CostumeCut(3, 0);
  EXPECT_EQ(Buttons(pressed.x + 10, pressed.y + 10), CostumeColour(3, 0, 0)) << "costume 3 is not shown chosen";
}

TEST_F(VeylViewerTest, PointingAtALockedCostumeKeepsTheHelpLineOfTheItemLeft) {
  std::vector<uint32_t> helpLine;
  const auto helpPixels = [this] {
    std::vector<uint32_t> pixels;
    for (int32_t y = kHelpBox.top; y < kHelpBox.bottom; ++y) {
      for (int32_t x = kHelpBox.left; x < kHelpBox.right; ++x) pixels.push_back(Buttons(x, y));
    }
    return pixels;
  };
  std::vector<uint32_t> onReturn;
  size_t pumps = 0;
  onPump_ = [&] {
    // Pump 64 is the fourth frame on the return button, so its help line is up and the pointer has
    // not yet moved to the costume.
    if (++pumps == 60 + 4) onReturn = helpPixels();
  };
  Run(Join({Rest(Middle(kReturn), 5), Rest(Middle(Costume(1)), 5)}));
  EXPECT_EQ(viewer_->GetHovered(), Costume(1));
  ASSERT_FALSE(onReturn.empty());
  // Two blank boxes would also compare equal, so the box has to hold some visible pixels first.
  EXPECT_NE(std::count_if(onReturn.begin(), onReturn.end(), [](uint32_t p) { return p >> 24 != 0; }), 0)
      << "the return button's line is shown";
  EXPECT_EQ(helpPixels(), onReturn);
  EXPECT_EQ(Buttons(CostumeCut(1, 0).x + 10, CostumeCut(1, 0).y + 10), kLockedColour);
}

TEST_F(VeylViewerTest, TheBlushTogglesOverTheExpressionAndTwiceLeavesItAsItWas) {
  const SheetCut& blushCut = *FindSheetCut(kButtonCuts, kBlush);
  // The sheet's colours are numbered by place in kButtonCuts, so the index comes from the distance
  // to the array's start. This works because the cut found is an element of that array.
  const size_t blushIndex = static_cast<size_t>(&blushCut - kButtonCuts);
  uint32_t blushLook = 0;
  size_t pumps = 0;
  onPump_ = [&] {
    // The expression click ends at pump 122 and the second blush click begins at 185, so pump 162
    // falls in the rest after the first blush press.
    if (++pumps == 60 + 62 + 40) blushLook = Buttons(blushCut.x + 5, blushCut.y + 5);
  };
  Run(Join({Click(Expression(3)), Click(kBlush), Click(kBlush)}));
  EXPECT_EQ(blushLook, ButtonColour(blushIndex, 3)) << "drawn as on while on";
  EXPECT_EQ(viewer_->GetExpression(), 3);
  EXPECT_EQ(viewer_->GetBlush(), 0);
  EXPECT_EQ(lastSeen_.face, 3);
}

// The viewer on the sample game's own heroine, whose faces wear sashes of their own colours.
class VeylViewerSampleHeroineTest : public VeylViewerTest {
 protected:
  VeylViewerSampleHeroineTest() { sampleHeroine_ = true; }

  // The pixels of the last frame in the plain colour of face 0's sash: each face wears its own.
  size_t FirstFaceSashPixels() const {
    constexpr uint32_t kSash = 0x3A5CC8;
    size_t count = 0;
    for (int32_t y = 0; y < 720; ++y) {
      for (int32_t x = 0; x < 1280; ++x) count += (FramePixel(x, y) & 0xFFFFFF) == kSash;
    }
    return count;
  }
};

TEST_F(VeylViewerSampleHeroineTest, SheWearsHerFirstFaceAsTheViewerOpensAndAfterACostumeChange) {
  Flags().byteFlags[kCostumeFlag + 1] = 1;
  RecordFrames();
  struct Seen {
    std::string file;
    int32_t face;
    size_t sash;
  };
  std::vector<Seen> seen;
  size_t pumps = 0;
  // As the viewer has opened, and once the costume change has settled.
  onPump_ = [&] {
    ++pumps;
    // Pump 60 is the end of the opening rest and 122 the end of the one click. A missing heroine
    // adds no entry, and the size check after the run then fails.
    if (pumps != 60 && pumps != 60 + 62) return;
    CEmoteCharSprite* heroine = Heroine();
    if (heroine) seen.push_back({heroine->GetFiles().front(), heroine->GetFace(), FirstFaceSashPixels()});
  };
  Run(Click(Costume(1)));
  ASSERT_EQ(seen.size(), 2u);
  const char* files[] = {"ta00_h0007.psb", "ta01_h0007.psb"};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "as the viewer opens" : "after the costume change");
    EXPECT_EQ(seen[i].file, files[i]);
    EXPECT_EQ(seen[i].face, 0);
    // Its plain part covers some 1,400 pixels at the viewer's scale.
    EXPECT_GT(seen[i].sash, 500u) << "her first face's sash is drawn";
  }
}

// The cases show four poses passed over, 29, 75, 121 and 167, which lie 46 apart. Action 28 is
// still pose 28, 29 becomes 30, 74 becomes 76, and the last, 179, is 183, four further on.
TEST(VeylViewerPoses, ActionsPlayThePosesLeftAfterTheSkippedOnes) {
  const struct {
    int32_t action, pose;
  } cases[] = {{0, 0},     {28, 28},   {29, 30},   {73, 74},   {74, 76},
               {118, 120}, {119, 122}, {163, 166}, {164, 168}, {179, 183}};
  for (const auto& c : cases) EXPECT_EQ(PoseOfAction(c.action), c.pose) << c.action;
  // The poses that need clearing are numbers 0, 1 and 10 of each block of 46: 46 + 10 = 56, 92 + 1
  // = 93, 138 + 10 = 148. Those in the next line fall elsewhere in their blocks.
  for (int32_t pose : {0, 1, 10, 46, 47, 56, 92, 93, 102, 138, 139, 148}) EXPECT_TRUE(PoseNeedsClearing(pose));
  for (int32_t pose : {2, 9, 45, 75, 149, 183}) EXPECT_FALSE(PoseNeedsClearing(pose));
}

TEST_F(VeylViewerTest, AnActionAfterOneThatHoldsHerClearsHerPoseFirstAndItsRowShowsChosen) {
  // The test character has poses 0-2: a cleared pose stops its timeline.
  struct Step {
    int32_t row;
    int32_t pose;
    bool cleared;  // the previous action's pose stopped first
  };
  // The flag depends on the pose being left, not on the new one: going from 2 to 0 clears nothing,
  // while 0 to 1 and 1 to 2 do, since poses 0 and 1 need clearing. The first step has no action
  // before it.
  const Step steps[] = {{2, 2, false}, {0, 0, false}, {1, 1, true}, {2, 2, true}, {3, 3, false}};
  std::vector<F> frames;
  for (const Step& step : steps) frames = Join({frames, Click(ActionRow(step.row))});
  std::vector<int32_t> poses;
  std::vector<bool> cleared;
  size_t pumps = 0;
  auto* stage = dynamic_cast<EmoteStage*>(GetGameParts()->GetEmoteCharacters());
  ASSERT_NE(stage, nullptr);
  size_t mark = 0;
  onPump_ = [&] {
    ++pumps;
    if (pumps <= 60 || (pumps - 60) % 62 != 0 || poses.size() == std::size(steps)) return;
    CEmoteCharSprite* heroine = Heroine();
    poses.push_back(heroine ? heroine->GetPose() : -2);
    const std::vector<std::string> log = stage->GetManager().GetDevice()->GetCallLog();
    bool stopped = false;
    // The call log only grows, so the search starts at the mark left by the previous sample;
    // otherwise one stop would count for each later step too.
    for (size_t i = mark; i < log.size(); ++i) stopped = stopped || log[i].rfind("StopTimeline(pose", 0) == 0;
    cleared.push_back(stopped);
    mark = log.size();
  };
  Run(frames);
  ASSERT_EQ(poses.size(), std::size(steps));
  for (size_t i = 0; i < poses.size(); ++i) {
    EXPECT_EQ(poses[i], steps[i].pose) << "row " << steps[i].row;
    EXPECT_EQ(cleared[i], steps[i].cleared) << "row " << steps[i].row;
  }
  EXPECT_EQ(viewer_->GetAction(), 3);
  // The row of the action last played shows its yellow label, the others white.
  const auto rowColours = [this](int32_t row) {
    std::vector<uint32_t> colours;
    for (int32_t y = kRowTop + kRowHeight * row; y < kRowTop + kRowHeight * (row + 1); ++y) {
      for (int32_t x = kRowX; x < kRowX + kRowWidth; ++x) {
        const uint32_t pixel = Buttons(x, y);
        // Only fully opaque pixels are taken, which leaves out the empty background and any soft
        // edges of the letters that would blur the label's colour.
        if (pixel >> 24 == 0xFF) colours.push_back(pixel & 0xFFFFFF);
      }
    }
    return colours;
  };
  const std::vector<uint32_t> chosen = rowColours(3);
  // A check over all elements is true for an empty list, so an undrawn label would pass without
  // this.
  ASSERT_FALSE(chosen.empty());
  EXPECT_TRUE(std::all_of(chosen.begin(), chosen.end(), [](uint32_t c) { return c == 0xFFFF00; }));
  const std::vector<uint32_t> other = rowColours(5);
  ASSERT_FALSE(other.empty());
  EXPECT_TRUE(std::all_of(other.begin(), other.end(), [](uint32_t c) { return c == 0xFFFFFF; }));
}

TEST_F(VeylViewerTest, UnlockAllAsksAndOnlyAYesUnlocksEveryCostume) {
  const struct {
    const char* what;
    bool registerBox;
    int32_t answer;
    bool unlocked;
  } cases[] = {{"no", true, 1, false}, {"yes", true, 0, true}, {"the box cannot be made", false, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ClearScreenRegistry();
    if (c.registerBox) screen_fakes::RegisterJournalConfirm(&journal_, c.answer);
    // The flags belong to the document and outlast a viewer, so costumes 1 and up are locked again
    // before each run; costume 0 keeps its flag.
    std::fill_n(Flags().byteFlags.begin() + kCostumeFlag + 1, kCostumes - 1, 0);
    Run(Click(kUnlockAll));
    for (int32_t costume : {1, 6, 11}) {
      EXPECT_EQ(Flags().byteFlags[static_cast<size_t>(kCostumeFlag + costume)], c.unlocked ? 1 : 0);
      EXPECT_EQ(viewer_->IsUnlocked(costume), c.unlocked);
      const SheetCut cut = CostumeCut(costume, 0);
      EXPECT_EQ(Buttons(cut.x + 10, cut.y + 10), c.unlocked ? CostumeColour(costume, 0, 0) : kLockedColour);
    }
  }
}

TEST_F(VeylViewerTest, HiddenButtonsComeBackOnAnyDecideOrCancel) {
  struct Look {
    bool shown;
    int32_t alpha;
  };
  std::vector<Look> looks;
  size_t pumps = 0;
  onPump_ = [&] {
    // Samples after each of the four inputs. This counts on an escape being as long as a click, 62
    // frames with its rest.
    if (++pumps > 60 && (pumps - 60) % 62 == 0 && looks.size() < 4) {
      looks.push_back({viewer_->IsShown(), viewer_->GetButtonLayer()->GetAlpha()});
    }
  };
  const auto escape = Join({KeyPress(kScanEscape), Rest({5, 5}, 60)});
  // The four inputs hide, show, hide and show: the hide button, a click on an empty spot, an
  // escape that hides, and an escape that brings the buttons back.
  Run(Join({Click(kHideButtons), ClickOn({640, 360}), escape, escape}));
  ASSERT_EQ(looks.size(), 4u);
  const Look expected[] = {{false, 0}, {true, 255}, {false, 0}, {true, 255}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(looks[i].shown, expected[i].shown) << i;
    EXPECT_EQ(looks[i].alpha, expected[i].alpha) << i;
  }
  EXPECT_EQ(viewer_->GetBaseLayer()->GetAlpha(), 255) << "both layers fade";
  // Hiding sounds the decide, the first cancel the cancel; showing again is silent.
  EXPECT_EQ(journal_, (std::vector<std::string>{kDecideSound, kCancelSound}));
}

TEST_F(VeylViewerTest, ReturnEndsWithMinusOneAndTheCancelSound) {
  EXPECT_EQ(Run(Click(kReturn)), -1);
  EXPECT_EQ(journal_, std::vector<std::string>{kCancelSound});
  EXPECT_FALSE(viewer_->GetButtonLayer()->IsVisible());
  // Checked while the stage still exists, so she was taken off it and did not just vanish along
  // with it.
  EXPECT_EQ(Heroine(), nullptr) << "the heroine leaves with the viewer";
}

TEST_F(VeylViewerTest, WithoutItsSheetsTheViewerIsNotMadeAndSaysSo) {
  // The document from SetUp is dropped and a new start made without any picture layers, while the
  // area file stays in dataMembers_, so the missing sheets are what stops the viewer.
  document_.reset();
  Start({{"start.mes", "end\n"}});
  CVeylViewer viewer(MakeScreenContext());
  EXPECT_EQ(viewer.CreateParts(), 0);
  EXPECT_EQ(messages_, std::vector<std::string>{"行動選択モードの作成に失敗しました。"});
}

TEST(VeylViewerArrows, KeysLeadToTheNeighbouringItem) {
  struct Case {
    std::optional<int32_t> from;
    Arrow arrow;
    std::optional<int32_t> to;
  };
  // An empty target means the arrow leads nowhere. Costumes stand in two columns, so up and down
  // change the number by 2; expressions stand in rows of four, so 9 leads down to 13, while 10 has
  // nothing below it and goes to the blush. Ways back need not mirror: costume 3 leads right to
  // expression 4, which leads left to costume 1.
  const Case cases[] = {
      {std::nullopt, Arrow::kUp, Costume(0)},
      {std::nullopt, Arrow::kRight, Costume(0)},
      {Costume(0), Arrow::kUp, std::nullopt},
      {Costume(4), Arrow::kUp, Costume(2)},
      {Costume(10), Arrow::kDown, std::nullopt},
      {Costume(0), Arrow::kLeft, std::nullopt},
      {Costume(3), Arrow::kLeft, Costume(2)},
      {Costume(2), Arrow::kRight, Costume(3)},
      {Costume(1), Arrow::kRight, Expression(0)},
      {Costume(3), Arrow::kRight, Expression(4)},
      {Costume(5), Arrow::kRight, Expression(12)},
      {Costume(9), Arrow::kRight, kPoseButton},
      {Expression(2), Arrow::kUp, std::nullopt},
      {Expression(9), Arrow::kDown, Expression(13)},
      {Expression(10), Arrow::kDown, kBlush},
      {Expression(13), Arrow::kDown, kBlush},
      {Expression(8), Arrow::kLeft, Costume(3)},
      {Expression(4), Arrow::kLeft, Costume(1)},
      {Expression(7), Arrow::kRight, ActionRow(0)},
      {Expression(13), Arrow::kRight, ActionRow(0)},
      {Expression(12), Arrow::kRight, Expression(13)},
      {kPoseButton, Arrow::kUp, kBlush},
      {kPoseButton, Arrow::kRight, kZoom},
      {ActionRow(0), Arrow::kUp, std::nullopt},
      {ActionRow(17), Arrow::kDown, kHideButtons},
      {ActionRow(7), Arrow::kLeft, Expression(3)},
      {ActionRow(8), Arrow::kLeft, kPoseButton},
      {ActionRow(4), Arrow::kRight, std::nullopt},
      {kZoom, Arrow::kRight, kUnlockAll},
      {kReturn, Arrow::kLeft, kHideButtons},
      {kScrollBar, Arrow::kDown, kHideButtons},
      {kHideButtons, Arrow::kRight, kReturn},
      {kBlush, Arrow::kLeft, Costume(5)},
      {kUnlockAll, Arrow::kLeft, kZoom},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ArrowTarget(c.arrow, c.from), c.to) << (c.from ? *c.from : -1) << " arrow " << static_cast<int>(c.arrow);
  }
}

TEST_F(VeylViewerTest, WithNothingPointedAtEveryArrowPutsThePointerOnTheFirstCostume) {
  for (uint32_t key : {kScanUp, kScanDown, kScanLeft, kScanRight}) {
    SCOPED_TRACE(key);
    // The frames after the key name no point, so the pointer stays where the arrow put it; a frame
    // at 640, 360 would take it off the costume again.
    Run(Join({Rest({640, 360}, 3), {F::At({640, 360}, {key})}, std::vector<F>(3, F(std::vector<uint32_t>{}))}));
    EXPECT_EQ(viewer_->GetHovered(), Costume(0));
  }
}

TEST(VeylViewerHelp, ExpressionsAreNamedByVariantAndTheButtonsSayWhatTheyDo) {
  // Expression 0 has the same line in both variants and expression 5 does not, so the variant has
  // to be passed on for the line to be right.
  EXPECT_EQ(HelpText(Expression(0), 0), HelpText(Expression(0), 1));
  EXPECT_NE(HelpText(Expression(5), 0), HelpText(Expression(5), 1));
  for (int32_t e = 0; e < kExpressions; ++e) EXPECT_EQ(HelpText(Expression(e), 1).rfind("表情：", 0), 0u) << e;
  EXPECT_EQ(HelpText(kReturn, 0), "ヴェイルViewer画面から戻ります");
  // An id that has no help line gives an empty string, not an error.
  EXPECT_EQ(HelpText(Costume(12), 0), "");
}

}  // namespace
