// The information pop-up stepped tick by tick on the injected clock: box widths, the frame cut
// from the page layer's art band, the slide in, the four-second hold, the slide out, the stacking
// of notices, and lines kept inside their box.
#include "meswnd/info_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/app_task.h"
#include "graphics/direct3d_app.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "script/script_flags.h"
#include "support/screen_fixture.h"

namespace {

// The art band of the page layer: the left end, the middle piece and the right end each in a
// colour of its own.
constexpr uint32_t kLeftEnd = 0xFF2040C0;
constexpr uint32_t kMiddle = 0xFF40C020;
constexpr uint32_t kRightEnd = 0xFFC02040;
constexpr int32_t kPageLayer = 1;
constexpr int32_t kTick = 15;

using Notice = CInfoManager::NoticeState;

class InfoManagerTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Start({{"start.mes", "end\n"}});
    MakePageLayer(728);
    document_->GetFlags().systemValues[CScriptFlags::kTextLayer] = CScriptValue(kPageLayer);
    document_->GetFlags().systemValues[CScriptFlags::kTextStyle] = CScriptValue(4);  // glyphs blended
    ScreenContext context;
    context.document = document_.get();
    manager_ = std::make_unique<CInfoManager>(context);
    manager_->Init(&tasks_);
  }
  void TearDown() override {
    manager_.reset();
    ScreenFixture::TearDown();
  }

  void MakePageLayer(int32_t height) {
    std::unique_ptr<CSpriteLayer> page(CreateSpriteLayer(ILayer::kDib));
    ASSERT_TRUE(page->Create(0, 0, 1280, height, CSprite::kNoPriority));
    page->FillRect(0, CInfoManager::kArtTop, 34, 48, kLeftEnd, 1);
    page->FillRect(34, CInfoManager::kArtTop, 20, 48, kMiddle, 1);
    page->FillRect(54, CInfoManager::kArtTop, 34, 48, kRightEnd, 1);
    document_->RegisterSpriteLayer(kPageLayer, std::move(page));
  }

  void ShowLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) manager_->AddLine(platform::Sjis(line));
    manager_->Show();
    manager_->ClearPending();
  }
  // One task tick, the clock moved on by one tick first.
  std::vector<Notice> Tick() {
    now_ += kTick;
    manager_->Execute();
    return manager_->GetNotices();
  }

  // A pixel of the back buffer as the window shows it.
  uint32_t ScreenPixel(int32_t x, int32_t y) {
    uint32_t argb = 0;
    config_->lastDevice->ReadPixels(platform::Rect{x, y, x + 1, y + 1}, reinterpret_cast<uint8_t*>(&argb), 4);
    return argb | 0xFF000000u;
  }

  CAppTask tasks_;
  std::unique_ptr<CInfoManager> manager_;
};

TEST_F(InfoManagerTest, AllNoticesOfAShowAreAsWideAsTheLongestLineAndFramedFromTheArt) {
  struct Case {
    std::vector<std::string> lines;
    int32_t width;
  };
  const Case cases[] = {
      {{"あい"}, 20 * 2 + 68},
      {{"abc"}, 20 * 1 + 68},  // three bytes: one whole cell
      {{"証拠品", "ノート"}, 20 * 3 + 68},
      {{"a", "長い一行のお知らせ", "bb"}, 20 * 9 + 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines[0]);
    manager_->Clear();
    ShowLines(c.lines);
    const std::vector<Notice> notices = manager_->GetNotices();
    ASSERT_EQ(notices.size(), c.lines.size());
    for (const Notice& notice : notices) {
      EXPECT_EQ(notice.width, c.width);
      EXPECT_EQ(notice.sprite->GetWidth(), c.width);
      EXPECT_EQ(notice.sprite->GetHeight(), CInfoManager::kBoxHeight);
      EXPECT_EQ(notice.sprite->GetPriority(), CInfoManager::kPriority);
      EXPECT_EQ((std::vector<int32_t>{notice.x, notice.y}), (std::vector<int32_t>{1280, 32}));
      // Above the text row the frame shows as cut: ends at either side, middle pieces between.
      EXPECT_EQ(LayerPixel(notice.sprite, 5, 2), kLeftEnd);
      EXPECT_EQ(LayerPixel(notice.sprite, c.width / 2, 2), kMiddle);
      EXPECT_EQ(LayerPixel(notice.sprite, c.width - 5, 2), kRightEnd);
    }
    EXPECT_EQ(notices[0].state, CInfoManager::kSlidingIn);
    for (size_t i = 1; i < notices.size(); ++i) EXPECT_EQ(notices[i].state, CInfoManager::kWaiting);
  }
}

TEST_F(InfoManagerTest, ANoticeSlidesInHoldsFourSecondsSlidesOutAndGoes) {
  EXPECT_EQ(tasks_.GetCount(), 0u) << "idle, the manager wakes nobody";
  ShowLines({"あいうえ"});  // width 148, speed 24
  const uint32_t shown = now_;
  EXPECT_EQ(manager_->GetState(), 1);
  EXPECT_EQ(tasks_.GetCount(), 1u);
  std::vector<int32_t> xs;
  for (;;) {
    const std::vector<Notice> notices = Tick();
    xs.push_back(notices[0].x);
    if (notices[0].state != CInfoManager::kSlidingIn) break;
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{1256, 1232, 1208, 1184, 1160, 1136, 1132}));
  EXPECT_EQ(manager_->GetNotices()[0].state, CInfoManager::kShown);
  EXPECT_EQ(manager_->GetNotices()[0].sprite->GetPosition().x, 1132);
  // On the screen: the box's left end at its place, the screen beside it untouched.
  Redraw();
  EXPECT_EQ(ScreenPixel(1132 + 5, 32 + 2), kLeftEnd);
  EXPECT_EQ(ScreenPixel(1132 + 148 - 5, 32 + 2), kRightEnd);
  EXPECT_NE(ScreenPixel(1132 - 1, 32 + 2), kLeftEnd);

  // Held until more than four seconds have passed since it started to slide in.
  while (now_ + kTick - shown <= CInfoManager::kHoldMs) EXPECT_EQ(Tick()[0].state, CInfoManager::kShown);
  EXPECT_EQ(Tick()[0].state, CInfoManager::kSlidingOut);
  xs.clear();
  for (;;) {
    const std::vector<Notice> notices = Tick();
    xs.push_back(notices[0].x);
    if (notices[0].state != CInfoManager::kSlidingOut) break;
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{1156, 1180, 1204, 1228, 1252, 1276, 1280}));
  EXPECT_EQ(manager_->GetNotices()[0].state, CInfoManager::kFinished);
  EXPECT_TRUE(Tick().empty());
  EXPECT_EQ(manager_->GetState(), 0);
  EXPECT_EQ(tasks_.GetCount(), 0u) << "the last notice gone, the manager leaves the task list";
  EXPECT_TRUE(manager_->IsChanged()) << "every tick asks the task thread to redraw";
}

TEST_F(InfoManagerTest, EachNoticeStartsWhenThePreviousArrivesAndPushesTheShownOnesDown) {
  ShowLines({"一", "二", "三"});  // width 88, speed 14: seven ticks to arrive
  auto arrivalTick = [this](size_t index) {
    for (int tick = 1; tick < 100; ++tick) {
      if (Tick()[index].progress != CInfoManager::kNew) return tick;
    }
    return -1;
  };
  EXPECT_EQ(arrivalTick(0), 7);
  // The tick after the first arrived the second starts, and the first turns to move down 50
  // pixels at six per tick from the next tick on.
  std::vector<int32_t> firstY;
  for (int tick = 0; tick < 7; ++tick) {
    const std::vector<Notice> notices = Tick();
    firstY.push_back(notices[0].y);
    if (tick == 0) {
      EXPECT_EQ(notices[0].state, CInfoManager::kMovingDown);
      EXPECT_EQ(notices[1].state, CInfoManager::kSlidingIn);
      EXPECT_EQ(notices[2].state, CInfoManager::kWaiting);
    }
  }
  EXPECT_EQ(firstY, (std::vector<int32_t>{32, 38, 44, 50, 56, 62, 68}));
  EXPECT_EQ(manager_->GetNotices()[1].progress, CInfoManager::kArrived);
  EXPECT_EQ(Tick()[2].state, CInfoManager::kSlidingIn) << "the third starts once the second has arrived";
  std::vector<Notice> notices;
  for (int tick = 0; tick < 30; ++tick) notices = Tick();
  EXPECT_EQ((std::vector<int32_t>{notices[0].y, notices[1].y, notices[2].y}), (std::vector<int32_t>{132, 82, 32}));

  // A notice shown later waits behind the last one, and both shown ones make room for it.
  manager_->AddLine(platform::Sjis("四"));
  manager_->Show();
  manager_->ClearPending();
  notices = manager_->GetNotices();
  ASSERT_EQ(notices.size(), 4u);
  EXPECT_EQ(notices[3].state, CInfoManager::kWaiting);
  for (int tick = 0; tick < 60; ++tick) notices = Tick();
  EXPECT_EQ((std::vector<int32_t>{notices[0].y, notices[1].y, notices[2].y, notices[3].y}),
            (std::vector<int32_t>{182, 132, 82, 32}));
  for (const Notice& notice : notices) EXPECT_EQ(notice.state, CInfoManager::kShown);
}

TEST_F(InfoManagerTest, ClearRemovesEveryNoticeAtOnceAndShowStartsAfresh) {
  ShowLines({"一", "二"});
  Tick();
  manager_->Clear();
  EXPECT_TRUE(manager_->GetNotices().empty());
  EXPECT_EQ(manager_->GetState(), 0);
  EXPECT_EQ(tasks_.GetCount(), 0u);
  EXPECT_TRUE(Tick().empty());
  ShowLines({"三"});
  EXPECT_EQ(Tick()[0].x, 1280 - 14);
}

TEST_F(InfoManagerTest, WithoutItsArtLayerAShowIsToldOnceAndItsNoticesComeUnframed) {
  document_->RemoveSpriteLayer(kPageLayer);
  ShowLines({"一", "二", "三"});
  EXPECT_EQ(messages_.size(), 1u);
  const std::vector<Notice> notices = manager_->GetNotices();
  ASSERT_EQ(notices.size(), 3u);
  EXPECT_EQ(LayerPixel(notices[0].sprite, 5, 2), 0u);
}

TEST_F(InfoManagerTest, LinesAndFrameStayInsideTheBoxAndTheArtTheyComeFrom) {
  // A page layer ending inside the art band (rows 680-699 of 728 needed): the frame below its end
  // stays clear. Four lines and a lone lead byte for two lines' room.
  document_->RemoveSpriteLayer(kPageLayer);
  MakePageLayer(700);
  ShowLines({"■\n■\n■\n■"});
  std::string loneLead = platform::Sjis("■");
  loneLead.resize(1);
  manager_->AddLine(loneLead);
  manager_->Show();
  const std::vector<Notice> notices = manager_->GetNotices();
  ASSERT_EQ(notices.size(), 2u);
  CSpriteLayer* box = notices[0].sprite;
  EXPECT_EQ(box->GetHeight(), CInfoManager::kBoxHeight);
  EXPECT_EQ(LayerPixel(box, 2, 19), kLeftEnd);
  EXPECT_EQ(LayerPixel(box, 2, 20), 0u) << "art rows past the page layer's end";
  // The first two lines are drawn in white over the frame, at rows 8-27 and 28-47 from x 34.
  auto whiteIn = [box](int32_t top) {
    int white = 0;
    for (int32_t y = top; y < top + 20 && y < CInfoManager::kBoxHeight; ++y) {
      for (int32_t x = 34; x < 54; ++x) white += (LayerPixel(box, x, y) & 0xFFFFFF) == 0xFFFFFF;
    }
    return white;
  };
  EXPECT_GT(whiteIn(8), 40);
  EXPECT_GT(whiteIn(28), 40);
  for (int32_t x = 0; x < box->GetWidth(); ++x) EXPECT_NE(LayerPixel(box, x, 3) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
