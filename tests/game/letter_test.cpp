// The letter: the pieces it collects, by pixel, and the sprites they come into view on; opening it
// again; hiding and clearing it; and the letter opened before its picture is there.
#include "game/letter.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "letter_fixture.h"

namespace {

using namespace letter_test;

class CLetterTest : public LetterTest {
 protected:
  void SetUp() override {
    LetterTest::SetUp();
    StartLetterStage();
  }
  void TearDown() override {
    letter_.reset();
    LetterTest::TearDown();
  }

  // A letter made and opened; its sprite is the one Create put on the draw list.
  void Open(bool show = true) {
    letter_ = std::make_unique<CLetter>(MakeScreenContext());
    const std::vector<CSprite*> before = Listed();
    ASSERT_EQ(letter_->Create(), 1);
    const std::vector<CSprite*> added = Added(before);
    ASSERT_EQ(added.size(), 1u);
    sprite_ = dynamic_cast<CSpriteLayer*>(added[0]);
    ASSERT_NE(sprite_, nullptr);
    if (show) letter_->Show();
  }
  // Runs the letter's operation counting the ticks it took: a step of d ticks takes them and one
  // more that sees the animation has ended.
  int Ticks(const std::function<void()>& operation) {
    app_->pumps = 0;
    operation();
    return app_->pumps;
  }
  void ShowPieces(const std::vector<LetterPiece>& pieces, LetterModel* model = nullptr) {
    for (const LetterPiece& piece : pieces) {
      letter_->ShowPiece(piece);
      if (model) model->Add(piece);
    }
  }
  // Nothing of a run is left behind: only the letter on the draw list, no task on the list.
  void ExpectNothingLeft(const std::vector<CSprite*>& beforeOpen) {
    EXPECT_EQ(Added(beforeOpen), std::vector<CSprite*>{sprite_});
    EXPECT_EQ(app_->tasks.GetCount(), 0u);
  }

  std::unique_ptr<CLetter> letter_;
  CSpriteLayer* sprite_ = nullptr;
};

TEST_F(CLetterTest, OpeningGivesAnEmptyFullScreenLetterAboveTheScene) {
  Open(false);
  EXPECT_EQ(LetterModel().Differences(sprite_), "");
  EXPECT_EQ(sprite_->GetPriority(), letter::kPriority);
  const platform::Rect* rect = sprite_->GetRect();
  EXPECT_EQ(std::vector<int32_t>({rect->left, rect->top, rect->right, rect->bottom}),
            std::vector<int32_t>({0, 0, 1280, 720}));
  EXPECT_FALSE(sprite_->IsVisible()) << "shown only when asked";
  letter_->Show();
  EXPECT_TRUE(sprite_->IsVisible());
  EXPECT_EQ(sprite_->GetAlpha(), 255);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(CLetterTest, EachPieceLandsWhereItIsShownAndTheLaterOverwritesTheEarlier) {
  struct Case {
    std::string what;
    std::vector<LetterPiece> pieces;
    std::vector<std::string> shown;  // the pieces' sprites as they came into view
  };
  const Case cases[] = {
      {"one piece inside the picture and the screen", {Piece(100, 50, 10, 20, 200, 80)}, {"100,50 200x80 pattern 7"}},
      {"two that overlap",
       {Piece(100, 100, 0, 0, 200, 100), Piece(150, 150, 200, 150, 200, 100)},
       {"100,100 200x100 pattern 7", "150,150 200x100 pattern 7"}},
      {"the same place twice from two parts of the picture",
       {Piece(600, 300, 0, 0, 50, 50), Piece(600, 300, 300, 200, 50, 50)},
       {"600,300 50x50 pattern 7", "600,300 50x50 pattern 7"}},
      {"partly outside the picture", {Piece(500, 400, 350, -20, 100, 80)}, {"500,420 50x60 pattern 7"}},
      {"partly off the screen",
       {Piece(-30, 680, 0, 0, 120, 100), Piece(1250, -10, 100, 100, 100, 50)},
       {"0,680 90x40 pattern 7", "1250,0 30x40 pattern 7"}},
      {"sizes near the integers' limit", {Piece(1200, 700, 0, 0, INT32_MAX, INT32_MAX)}, {"1200,700 80x20 pattern 7"}},
      {"nothing to show: no width, a negative height, off the picture, off the screen",
       {Piece(10, 10, 0, 0, 0, 50), Piece(10, 10, 0, 0, 50, -5), Piece(10, 10, 400, 0, 50, 50),
        Piece(1280, 0, 0, 0, 50, 50), Piece(0, -60, 0, 0, 50, 60), Piece(INT32_MIN, 0, 0, 0, INT32_MAX, 50)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<CSprite*> beforeOpen = Listed();
    Open();
    JournalPieces({sprite_});
    LetterModel model;
    ShowPieces(c.pieces, &model);
    app_->onTick = nullptr;
    EXPECT_EQ(model.Differences(sprite_), "");
    EXPECT_EQ(pieces_, c.shown);
    ExpectNothingLeft(beforeOpen);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    letter_.reset();
    EXPECT_EQ(Listed(), beforeOpen) << "the letter takes its sprite with it";
  }
}

TEST_F(CLetterTest, APieceComesIntoViewThroughItsPatternOverItsTicksAndThenStays) {
  Open();
  std::vector<std::string> seen;  // the piece's sprite, or the letter's pixel at the piece's corner
  app_->onTick = [&] {
    std::string note = "letter " + std::string(LayerPixel(sprite_, 300, 200) == 0 ? "empty" : "holds it");
    for (CSprite* sprite : Listed()) {
      if (sprite == sprite_ || !sprite->IsAnimating()) continue;
      note += ", piece " + std::string(sprite->IsVisible() ? "shown" : "hidden") + " alpha " +
              std::to_string(sprite->GetAlpha()) + " pattern " +
              std::to_string(dynamic_cast<CSpriteLayer*>(sprite)->GetLoadedPattern());
    }
    if (seen.empty() || seen.back() != note) seen.push_back(note);
  };
  const int ticks = Ticks([&] { letter_->ShowPiece(Piece(300, 200, 0, 0, 40, 30, 9, kPiecePattern)); });
  app_->onTick = nullptr;
  EXPECT_EQ(seen, (std::vector<std::string>{"letter empty, piece shown alpha 255 pattern 7", "letter empty"}))
      << "the letter takes the piece over only once it has come into view";
  EXPECT_EQ(ticks, 9 + 1);
  EXPECT_EQ(LayerPixel(sprite_, 300, 200), SourcePixel(0, 0));
}

TEST_F(CLetterTest, OpeningAgainEmptiesTheLetterWithoutLeavingTheOldOneBehind) {
  const std::vector<CSprite*> beforeOpen = Listed();
  Open();
  ShowPieces({Piece(0, 0, 0, 0, 100, 100)});
  const std::vector<CSprite*> listed = Listed();
  ASSERT_EQ(letter_->Create(), 1);
  const std::vector<CSprite*> added = Added(beforeOpen);
  ASSERT_EQ(added.size(), 1u);
  sprite_ = dynamic_cast<CSpriteLayer*>(added[0]);
  EXPECT_EQ(Listed().size(), listed.size());
  EXPECT_EQ(LetterModel().Differences(sprite_), "");
  letter_->Show();
  LetterModel model;
  ShowPieces({Piece(50, 50, 20, 20, 30, 30)}, &model);
  EXPECT_EQ(model.Differences(sprite_), "");
}

TEST_F(CLetterTest, HidingFadesAShownLetterOutAndLeavesAHiddenOneAlone) {
  Open(false);
  ShowPieces({Piece(0, 0, 0, 0, 100, 100)});
  EXPECT_EQ(Ticks([&] { letter_->Hide(); }), 0) << "a hidden letter does not animate";
  EXPECT_FALSE(sprite_->IsVisible());
  EXPECT_EQ(sprite_->GetAlpha(), 255);

  letter_->Show();
  std::vector<int32_t> alphas;
  app_->onTick = [&] {
    if (sprite_->IsVisible()) alphas.push_back(sprite_->GetAlpha());
  };
  EXPECT_EQ(Ticks([&] { letter_->Hide(); }), 12 + 1);
  app_->onTick = nullptr;
  ASSERT_FALSE(alphas.empty());
  EXPECT_LT(alphas.front(), 255);
  EXPECT_TRUE(std::is_sorted(alphas.rbegin(), alphas.rend())) << "the alpha only falls";
  EXPECT_FALSE(sprite_->IsVisible());
  EXPECT_EQ(sprite_->GetAlpha(), 0);
  EXPECT_EQ(app_->tasks.GetCount(), 0u);
  LetterModel model;
  model.Add(Piece(0, 0, 0, 0, 100, 100));
  EXPECT_EQ(model.Differences(sprite_), "") << "hiding keeps the pieces";
}

TEST_F(CLetterTest, ClearingTakesThePiecesAwayThroughItsPatternAndLeavesAnEmptyShownLetter) {
  struct Case {
    std::string what;
    bool hiddenFirst;
    int ticks;
  };
  // A hidden letter has nothing to take away: the transition does not run.
  const Case cases[] = {{"shown", false, 16 + 1}, {"hidden by a fade", true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open();
    ShowPieces({Piece(0, 0, 0, 0, 400, 300), Piece(800, 400, 0, 0, 400, 300)});
    if (c.hiddenFirst) letter_->Hide();
    std::vector<std::string> seen;
    app_->onTick = [&] {
      if (sprite_->GetCurrentKinds() & CSpriteStep::kPattern) {
        const std::string note = "pattern " + std::to_string(sprite_->GetLoadedPattern());
        if (seen.empty() || seen.back() != note) seen.push_back(note);
      }
    };
    EXPECT_EQ(Ticks([&] { letter_->Clear(); }), c.ticks);
    app_->onTick = nullptr;
    if (!c.hiddenFirst) {
      EXPECT_EQ(seen, std::vector<std::string>{"pattern 35"});
    }
    EXPECT_EQ(LetterModel().Differences(sprite_), "");
    EXPECT_TRUE(sprite_->IsVisible());
    EXPECT_EQ(sprite_->GetAlpha(), 255);
    EXPECT_EQ(app_->tasks.GetCount(), 0u);
    EXPECT_TRUE(messages_.empty()) << messages_.front();
  }
}

TEST_F(CLetterTest, WithoutItsPictureYetTheLetterOpensAndTakesItsPiecesOnceThePictureIsThere) {
  struct Case {
    std::string what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"no sprite layer 5", [this] { document_->RemoveSpriteLayer(letter::kSourceLayer); }},
      {"layer 5 without a picture",
       [this] {
         document_->RemoveSpriteLayer(letter::kSourceLayer);
         document_->RegisterSpriteLayer(letter::kSourceLayer,
                                        std::unique_ptr<CSpriteLayer>(CreateSpriteLayer(ILayer::kDib)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    letter_.reset();
    StartLetterStage();
    c.arrange();
    messages_.clear();
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(messages_.empty()) << messages_.front();
    EXPECT_TRUE(sprite_->IsVisible());
    // A piece asked before the picture is there shows nothing and takes no time.
    EXPECT_EQ(Ticks([&] { letter_->ShowPiece(Piece(10, 10, 0, 0, 50, 50)); }), 0);
    EXPECT_EQ(LetterModel().Differences(sprite_), "");
    // The script puts the picture in: the next piece is cut from it.
    PutLetterPicture();
    LetterModel model;
    ShowPieces({Piece(100, 100, 20, 30, 60, 40)}, &model);
    EXPECT_EQ(model.Differences(sprite_), "");
    EXPECT_TRUE(messages_.empty()) << messages_.front();
  }
}

TEST_F(CLetterTest, APictureTakenAwayAfterOpeningShowsNoMorePieces) {
  Open();
  LetterModel model;
  ShowPieces({Piece(10, 10, 0, 0, 50, 50)}, &model);
  document_->RemoveSpriteLayer(letter::kSourceLayer);
  EXPECT_EQ(Ticks([&] { letter_->ShowPiece(Piece(100, 100, 0, 0, 50, 50)); }), 0);
  EXPECT_EQ(model.Differences(sprite_), "");
  letter_->Clear();
  EXPECT_EQ(LetterModel().Differences(sprite_), "") << "clearing needs no picture";
}

}  // namespace
