/*
 * Runs small scripts through a document and checks what library 19 and the text drawing leave
 * behind: pixels, layer properties, the step being edited and the script's stack. A library case
 * is a string of calls appended to a common set-up of two layers and a loaded picture, run to its
 * end and then judged by a function that reads the document. The set-up has to finish before scene
 * skipping is switched on, because skipping also suppresses loading. The text test hands its runs
 * straight to DrawTextRun and reduces the layer's pixels to inked cells.
 */
#include "script/func_sprite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/akb_writer.h"
#include "frame/user_config.h"
#include "graphics/glyph_font.h"
#include "graphics/sprite_anime.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/document_fixture.h"
#include "script/ifunc.h"
#include "script/text_run.h"

namespace {

constexpr uint32_t kLeft = 0xFF112233;   // the picture's left half
constexpr uint32_t kRight = 0xFF445566;  // its right half

// An 8 x 4 picture stored from x = 1: left half kLeft, right half kRight.
std::vector<uint8_t> Picture() {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 8; ++x) {
      const uint32_t c = x < 4 ? kLeft : kRight;
      // Lowest byte first: 0xFF112233 is stored as 33 22 11 FF, so blue comes first and alpha
      // last.
      for (int b = 0; b < 4; ++b) pixels.push_back(static_cast<uint8_t>(c >> (8 * b)));
    }
  }
  AkbPicture picture;
  picture.width = 8;
  picture.height = 4;
  picture.pixels = pixels.data();
  picture.left = 1;
  picture.right = 8;
  picture.bottom = 4;
  return BuildAkb(picture);
}

// One library-19 call; the arguments in the order the function pops them.
std::string Call(int function, const std::vector<std::string>& popped = {}) {
  return LibraryCall(19, function, popped);
}

uint32_t Pixel(ILayer* layer, int32_t x, int32_t y) { return LayerPixel(layer, x, y); }

class FuncSpriteTest : public DocumentFixture {
 protected:
  // Layer 1 (64 x 32, priority 5) and layer 2 (16 x 8, off the draw list) holding the picture,
  // then the calls given (with scenes skipped, when asked, from the first of them on).
  CTalvirDoc& Run(const std::string& calls, bool sceneSkip = false) {
    // Function 0 pops number, width, height, priority and a texture switch; function 1 pops the
    // file name and then the layer. A priority of -1 becomes CSprite::kNoPriority.
    const std::string setup =
        Call(0, {"1", "64", "32", "5", "0"}) + Call(0, {"2", "16", "8", "-1", "0"}) + Call(1, {"\"pic.akb\"", "2"});
    CTalvirDoc& document = Start({{"start.mes", setup + calls + "end"}}, {{"pic.akb", Picture()}});
    // The picture's right edge arrives in system value 44 when the set-up is done.
    for (int i = 0; i < 100 && document.GetFlags().systemValues[44].integer != 8; ++i) document.Step();
    // Written only now because function 1 draws nothing while scenes are skipped: set earlier, it
    // would leave layer 2 without its picture. The wait above is capped at 100 steps, so a picture
    // that fails to load ends in failed checks and not in an endless loop.
    SetConfigInt("/Config/SceneSkip", sceneSkip ? 1 : 0);
    RunToEnd();
    return document;
  }
};

// One row of the table: check gets the document after the script has ended, with a copy of the
// script's stack, oldest value first.
struct LibraryCase {
  const char* what;
  std::string calls;
  std::function<void(CTalvirDoc&, std::vector<int32_t> stack)> check;
  bool sceneSkip = false;
};

TEST_F(FuncSpriteTest, LibraryCallsByNumber) {
  const LibraryCase
      cases
          [] =
              {
                  {"0 makes and registers layers; 1 loads the picture", "",
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     CSpriteLayer* layer = d.FindSpriteLayer(1);
                     ASSERT_NE(layer, nullptr);
                     EXPECT_EQ(layer->GetRect()->right, 64);
                     EXPECT_EQ(layer->GetRect()->bottom, 32);
                     EXPECT_EQ(layer->GetPriority(), 5u);
                     EXPECT_EQ(d.FindSpriteLayer(2)->GetPriority(), CSprite::kNoPriority);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(2), 1, 0), kLeft);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(2), 7, 3), kRight);
                     const ScriptValues& sv = d.GetFlags().systemValues;
                     EXPECT_EQ((std::vector<int32_t>{sv[42].integer, sv[43].integer, sv[44].integer, sv[45].integer}),
                               (std::vector<int32_t>{1, 0, 8, 4}));
                   }},
                  {"0 with texture 1 makes a texture sprite", Call(0, {"3", "16", "16", "-1", "1"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     ASSERT_NE(d.FindSpriteLayer(3), nullptr);
                     EXPECT_EQ(d.FindSpriteLayer(3)->GetLayerType(), ILayer::kTexture);
                   }},
                  {"2 fills black and shows", Call(2, {"2"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(2), 1, 0), 0xFF000000u);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(2), 15, 7), 0xFF000000u);
                     EXPECT_EQ(d.FindSpriteLayer(2)->IsVisible(), 1);
                   }},
                  {"3 copies whole pixels", Call(3, {"10", "2", "8", "4", "1", "0", "0", "2", "1"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     // The 8 x 4 block goes from (0, 0) of layer 2 to (10, 2) of layer 1, so (11,
                     // 2) is source (1, 0) and (17, 5) is source (7, 3). Column 18 = 10 + 8 is the
                     // first one outside.
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 11, 2), kLeft);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 17, 5), kRight);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 18, 2), 0u);
                   }},
                  {"4 leaves out the colour key", Call(4, {"0", "0", "8", "4", "1", "0", "0", "2", "0x112233"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     // The key 0x112233 is kLeft without its alpha, so layer 1 keeps its 0 at x =
                     // 2, while x = 5 falls in the right half and is copied. The mask leaves the
                     // alpha byte open.
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 2, 0) & 0xFFFFFF, 0u);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 5, 0) & 0xFFFFFF, kRight & 0xFFFFFF);
                   }},
                  {"5 blends an opaque picture over", Call(5, {"0", "0", "8", "4", "1", "0", "0", "2"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 5, 1) & 0xFFFFFF, kRight & 0xFFFFFF);
                   }},
                  {"6 fills a rectangle", Call(6, {"4", "4", "2", "2", "1", "0xFF00FF00", "1"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 5, 5), 0xFF00FF00u);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 6, 5), 0u);
                   }},
                  {"7 halves the colour",
                   Call(6, {"0", "0", "4", "4", "1", "0xFFFF0000", "1"}) + Call(7, {"0", "0", "2", "4", "1"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     // Half of 255 is 127.5, so both roundings pass. The halved rectangle is 2
                     // pixels wide inside a red one of 4, so x = 3 has to keep the full red.
                     const uint32_t red = (Pixel(d.FindSpriteLayer(1), 1, 1) >> 16) & 0xFF;
                     EXPECT_TRUE(red == 0x7F || red == 0x80) << red;
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 3, 1), 0xFFFF0000u);
                   }},
                  {"8 takes the opacity as a byte (256 is 0)",
                   Call(6, {"0", "0", "8", "4", "1", "0xFF0000FF", "1"}) +
                       Call(8, {"0", "0", "8", "4", "1", "0", "0", "2", "256"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     // 256 cut to a byte is 0, so the picture is blended with no weight and the
                     // blue filled in first stays; an opacity clamped to 255 would show kLeft
                     // here.
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 2, 2), 0xFF0000FFu);
                   }},
                  {"9 sets the alpha", Call(9, {"1", "0", "2", "1", "2", "0x40"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     // The rectangle starts at x = 1 and is 2 wide, so x = 2 is its last column:
                     // the colour stays and only the alpha byte changes. x = 3 is untouched.
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(2), 2, 0), (kLeft & 0xFFFFFF) | 0x40000000u);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(2), 3, 0), kLeft);
                   }},
                  {"10, 11 and 12 show, hide and tell",
                   Call(10, {"1"}) + Call(12, {"1"}) + Call(11, {"1"}) + Call(12, {"1"}),
                   [](CTalvirDoc&, std::vector<int32_t> stack) {
                     EXPECT_EQ(stack, (std::vector<int32_t>{1, 0}));
                   }},
                  {"13, 14 and 15 set priority, position and alpha",
                   Call(13, {"1", "9"}) + Call(14, {"1", "10", "20"}) + Call(15, {"1", "100"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     CSpriteLayer* layer = d.FindSpriteLayer(1);
                     EXPECT_EQ(layer->GetPriority(), 9u);
                     EXPECT_EQ(layer->GetPosition().x, 10);
                     EXPECT_EQ(layer->GetPosition().y, 20);
                     EXPECT_EQ(layer->GetRect()->right, 74);
                     EXPECT_EQ(layer->GetAlpha(), 100);
                   }},
                  {"16 and 18-24 fill the edited step",
                   Call(16, {"1"}) + Call(18, {"1", "1"}) + Call(19, {"1", "7"}) + Call(20, {"1", "1", "2", "3", "4"}) +
                       Call(21, {"1", "0x1FF", "16"}) + Call(22, {"1", "5", "6", "0", "90"}) +
                       Call(23, {"1", "7", "8", "50", "100", "150", "200"}) + Call(24, {"1", "3", "1", "0"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     // Each of the functions 18 to 24 adds its own kind bit and fields to the one
                     // step that function 16 opened. Function 17 is not called, so the step is
                     // still being edited and the queue below counts 0.
                     const CSpriteStep* step = d.FindSpriteLayer(1)->GetEditStep();
                     ASSERT_NE(step, nullptr);
                     EXPECT_EQ(step->kind, CSpriteStep::kVisible | CSpriteStep::kDelay | CSpriteStep::kMove |
                                               CSpriteStep::kAlpha | CSpriteStep::kRotation | CSpriteStep::kScale |
                                               CSpriteStep::kPattern);
                     EXPECT_EQ(step->visible, 1);
                     EXPECT_EQ(step->delay, 7u);
                     EXPECT_EQ((std::vector<int32_t>{step->moveFromX, step->moveFromY, step->moveToX, step->moveToY}),
                               (std::vector<int32_t>{1, 2, 3, 4}));
                     // The opacity is cut to a byte: 0x1FF & 0xFF = 0xFF.
                     EXPECT_EQ(step->alphaFrom, 0xFF);
                     EXPECT_EQ(step->alphaTo, 16);
                     EXPECT_EQ(step->rotationCenterX, 5);
                     EXPECT_EQ(step->rotationCenterY, 6);
                     EXPECT_EQ(step->angleTo, 90.0f);
                     EXPECT_EQ(step->scaleCenterX, 7);
                     // Scales are given in percent: 50 becomes 0.5 and 200 becomes 2.0.
                     EXPECT_EQ(step->scale[0], 0.5f);
                     EXPECT_EQ(step->scale[3], 2.0f);
                     EXPECT_EQ(step->patternNumber, 3);
                     EXPECT_EQ(step->patternMode, 1);
                     EXPECT_EQ(step->patternDirection, 0);
                     EXPECT_EQ(d.FindSpriteLayer(1)->GetStepCount(), 0);
                   }},
                  {"17 with duration 0 queues a step of 1 tick; 25-27 play it",
                   Call(16, {"1"}) + Call(20, {"1", "0", "0", "30", "40"}) + Call(17, {"1", "0"}) + Call(25) +
                       Call(26, {"0", "1"}) + Call(26, {"0", "1"}) + Call(27, {"0", "0"}),
                   [](CTalvirDoc& d, std::vector<int32_t> stack) {
                     // Function 17 moves the edited step into the layer's queue, which leaves no
                     // edit step behind. Function 26 is called twice with the same layer, yet the
                     // animation holds it once. The stack shows the number 0 that function 25
                     // handed out.
                     CSpriteLayer* layer = d.FindSpriteLayer(1);
                     EXPECT_EQ(layer->GetEditStep(), nullptr);
                     EXPECT_EQ(layer->GetStepCount(), 1);
                     EXPECT_EQ(stack, std::vector<int32_t>{0});
                     CSpriteAnime* anime = d.FindAnime(0);
                     ASSERT_NE(anime, nullptr);
                     EXPECT_EQ(anime->GetSprites().size(), 1u);
                     EXPECT_TRUE(anime->IsRunning());
                     EXPECT_EQ(layer->GetCurrentKinds(), CSpriteStep::kMove);
                     EXPECT_EQ(layer->GetDuration(), 1);
                   }},
                  {"25 takes the lowest free number; 28 removes",
                   Call(25) + Call(25) + Call(25) + Call(25) + Call(28, {"2"}) + Call(28, {"9"}) + Call(25),
                   [](CTalvirDoc& d, std::vector<int32_t> stack) {
                     // Four calls give 0 to 3; removing 2 opens a gap that the last call fills
                     // before going on to 4. Removing 9, which does not exist, is no script error.
                     EXPECT_EQ(stack, (std::vector<int32_t>{0, 1, 2, 3, 2}));
                     EXPECT_NE(d.FindAnime(2), nullptr);
                   }},
                  {"scene skipping: 1 and 3 draw nothing, 6 still draws",
                   Call(6, {"0", "0", "8", "4", "2", "0xFF00FF00", "1"}) + Call(1, {"\"pic.akb\"", "2"}) +
                       Call(3, {"0", "0", "8", "4", "1", "0", "0", "2", "1"}),
                   [](CTalvirDoc& d, std::vector<int32_t>) {
                     // The fill turns layer 2 green first. A load that still drew would put kLeft
                     // back at (1, 0), and a copy that still drew would carry a colour to layer 1,
                     // so the two pixels catch both.
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(2), 1, 0), 0xFF00FF00u);
                     EXPECT_EQ(Pixel(d.FindSpriteLayer(1), 1, 0), 0u);
                   },
                   true},
              };
  for (const LibraryCase& c : cases) {
    SCOPED_TRACE(c.what);
    CTalvirDoc& document = Run(c.calls, c.sceneSkip);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    c.check(document, Stack());
  }
}

TEST_F(FuncSpriteTest, RefusalsAreScriptErrors) {
  const struct {
    std::string calls;
    const char* message;
  } cases[] = {
      {Call(0, {"1", "8", "8", "-1", "0"}), "既に1番のスプライトレイヤーは登録されています。"},
      {Call(10, {"7"}), "7番のスプライトレイヤーは登録されていません。"},
      {Call(17, {"1", "5"}), "1番のスプライトレイヤーはアニメーションを編集していません。"},
      {Call(26, {"4", "1"}), "4番のアニメーションは登録されていません。"},
  };
  for (const auto& c : cases) {
    // The push comes after the refused call. A stack of exactly 77 shows that the script went on
    // and that no argument of the refused call was left lying below it.
    Run(c.calls + "push 77\n");
    ASSERT_EQ(messages_.size(), 1u) << c.message;
    EXPECT_NE(messages_[0].find(c.message), std::string::npos) << messages_[0];
    EXPECT_EQ(Stack(), std::vector<int32_t>{77}) << c.message;  // the arguments were all taken
  }
}

struct TextCase {
  const char* what;
  std::string text;  // UTF-8
  int32_t wrapMode;
  int32_t frameBottom;
  std::set<std::pair<int, int>> inked;  // 16 x 16 cells with glyph pixels
  int32_t endX, endY;
};

TEST_F(FuncSpriteTest, TextRunsDrawWhereThePenIsAndWrapInTheFrame) {
  // The frame is 48 wide, three characters of 16. In the first row the pen goes 0, 16, 32, 48,
  // breaks to (0, 16), draws the fourth character and ends at (16, 16). With a bottom of 32 the
  // pen still moves to (0, 16), but nothing is drawn there. With wrapMode 1 a closing mark at 48
  // is drawn in column 3, outside the frame, and only the next ordinary character breaks. The text
  // with a 0 byte needs its length, 3 + 1 + 3 = 7, or the string would end at the 0.
  const TextCase cases[] = {
      {"breaks at the right limit", "あいうえ", 0, 64, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}, 16, 16},
      {"a frame lower than one line draws nothing", "あ", 0, 10, {}, 0, 0},
      {"stops when the next line would pass the bottom", "あいうえお", 0, 32, {{0, 0}, {1, 0}, {2, 0}}, 0, 16},
      {"one-byte characters advance once", "ab\xE3\x81\x82", 0, 64, {{0, 0}, {1, 0}}, 32, 0},
      {"the text ends at a 0 byte", std::string("あ\0い", 7), 0, 64, {{0, 0}}, 16, 0},
      {"a closing mark at the limit stays on the line",
       "あいう。か",
       1,
       64,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}},
       16,
       16},
      {"two closing marks stay; the next character breaks",
       "あいう。」か",
       1,
       64,
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}},
       16,
       16},
      {"any other character at the limit starts a line", "あいうか", 1, 64, {{0, 0}, {1, 0}, {2, 0}, {0, 1}}, 16, 16},
  };
  // The layer is twice as wide as the frame, so marks that hang over the right limit still land on
  // pixels the test can read.
  CTalvirDoc& document = Run(Call(0, {"4", "96", "32", "-1", "0"}));
  document.GetFont(0)->SetSize(16, 16);
  CSpriteLayer* layer = document.FindSpriteLayer(4);
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one layer: without this clearing, ink of an earlier case would be counted
    // again. The engine's line-start flag outlives a run too and is reset with it.
    layer->FillRect(0, 0, 96, 32, 0, 1);
    *document.GetScriptEngine().LineStartFlag() = false;
    TextRun run;
    run.text = platform::Sjis(c.text);
    run.advance = 8;
    run.lineHeight = 16;
    run.colour = 0xFFFFFF;
    run.frameRight = 48;
    run.frameBottom = c.frameBottom;
    run.wrapMode = c.wrapMode;
    run.layerNumber = 4;
    document.DrawTextRun(run);
    EXPECT_EQ(run.penX, c.endX);
    EXPECT_EQ(run.penY, c.endY);
    std::set<std::pair<int, int>> inked;
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 96; ++x) {
        // Ink is judged by alpha alone, so faint glyph edges count as well; dividing by 16 gives
        // the cell.
        if (Pixel(layer, x, y) >> 24) inked.insert({x / 16, y / 16});
      }
    }
    EXPECT_EQ(inked, c.inked);
  }
  EXPECT_TRUE(messages_.empty());

  // While scenes are skipped nothing is drawn and the pen stays.
  layer->FillRect(0, 0, 96, 32, 0, 1);
  SetConfigInt("/Config/SceneSkip", 1);
  TextRun run;
  run.text = platform::Sjis("あ");
  run.advance = 8;
  run.lineHeight = 16;
  run.frameRight = 48;
  run.frameBottom = 64;
  run.layerNumber = 4;
  document.DrawTextRun(run);
  EXPECT_EQ(run.penX, 0);
  EXPECT_EQ(Pixel(layer, 4, 8), 0u);
}

}  // namespace
