// A small screen made only of the screen toolkit (a sheet-cut table, hit ids, a text table, the
// base's sprites, sounds and waits), driven through the screen fixture: the way every game
// screen is built and tested.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "graphics/sprite_layer.h"
#include "platform/text_codec.h"
#include "support/screen_fixture.h"
#include "ui/hit_id.h"
#include "ui/select.h"
#include "ui/sheet_cut.h"
#include "ui/text_table.h"

namespace {

// Two buttons on a panel; each is drawn in state 0 (normal), 1 (under the pointer) or 2
// (pressed) from its column of the sheet.
enum Item : int32_t { kYes = 0, kNo = 1 };
enum State : int32_t { kNormal = 0, kHover = 1, kPressed = 2, kStates = 3 };
constexpr uint32_t kButtonGroup = 1;

constexpr platform::Point kPanelAt = {400, 300};
constexpr int32_t kPanelWidth = 260;
constexpr int32_t kPanelHeight = 80;
// The entries stand in the order of Item, since On() indexes the table by item. The 200 by 120
// sheet made in SetUp holds two columns of 100 pixels and three states of 40.
constexpr SheetCut kCuts[] = {
    {kYes, 20, 20, 100, 40, 0, 0, 0, 40},
    {kNo, 140, 20, 100, 40, 100, 0, 0, 40},
};
constexpr ScreenText kHints[] = {{kYes, "はい、進みます"}, {kNo, "いいえ、戻ります"}};

class TwoButtonPanel : public ISelect {
 public:
  TwoButtonPanel(const ScreenContext& context, std::vector<std::string>* journal)
      : ISelect(context), journal_(journal) {}

  // The sheet and the panel must exist before the first Draw, which dereferences both. The two
  // draws at the end leave "draw 0:0" and "draw 1:0" in the journal.
  void Begin() override {
    sheet_.reset(LoadPictureSprite("panel_sheet.akb", nullptr, 0, 0xFFFFFFFF, nullptr, 0, 0));
    panel_.reset(CreateSprite(kPanelAt.x, kPanelAt.y, kPanelWidth, kPanelHeight, 500, 0));
    // The buttons' areas on the screen, as an ".area" file would give them.
    std::vector<std::vector<int32_t>> areas;
    for (const SheetCut& cut : kCuts) {
      // Yes comes out as left 420, top 320, right 520, bottom 360. The item goes in as the id's
      // index, which ItemOf takes out again.
      areas.push_back({HitId{kButtonGroup, static_cast<uint32_t>(cut.item)}.Value(), kPanelAt.x + cut.x,
                       kPanelAt.y + cut.y, kPanelAt.x + cut.x + cut.width, kPanelAt.y + cut.y + cut.height});
    }
    const std::vector<uint8_t> bytes = MakeAreaFile(areas);
    hitAreas_.Parse(bytes.data(), bytes.size());
    for (const SheetCut& cut : kCuts) Draw(cut.item, kNormal);
  }

  // Acts only when the hit changes, so a resting pointer draws and hints once. Going from no to
  // yes journals "draw 1:0", then "draw 0:1" and the hint.
  void Update() override {
    const int32_t hit = HitTestCursor();
    if (hit == current_) return;
    if (!HitId::IsNone(current_)) Draw(ItemOf(current_), kNormal);
    // Stored before the return below, so that leaving the buttons is remembered too; otherwise
    // coming back to the same button would not draw the hover again.
    current_ = hit;
    if (HitId::IsNone(hit)) return;
    Draw(ItemOf(hit), kHover);
    journal_->push_back("hint " + platform::ToDisplayUtf8(FindScreenText(kHints, ItemOf(hit))));
  }

  // Tests the pointer afresh, so a click acts on what lies under it now, whatever the last Update
  // saw.
  void OnLeftClick() override {
    const int32_t hit = HitTestCursor();
    if (HitId::IsNone(hit)) {
      OnDecide();  // a click beside the buttons is used up, nothing more
      return;
    }
    Draw(ItemOf(hit), kPressed);
    PlayDecideSound(0);
    OnDecide();
    result_ = CScriptValue(ItemOf(hit));
    running_ = 0;
  }

  void OnKeyCancel() override {
    PlayCancelSound(0);
    OnCancel();
    // -1 is no item's number, so a cancel cannot be mistaken for yes, which is 0.
    result_ = CScriptValue(-1);
    running_ = 0;
  }
  void OnRightClick() override { OnKeyCancel(); }

  CSpriteLayer* Panel() { return panel_.get(); }

 private:
  // Valid only for a real hit; the callers rule out "none" first.
  static int32_t ItemOf(int32_t hit) { return static_cast<int32_t>(HitId::Of(hit).index); }

  void Draw(int32_t item, int32_t state) {
    ScreenRenderLock lock(*this);
    DrawSheetItem(*panel_, *sheet_, kCuts, item, state);
    journal_->push_back("draw " + std::to_string(item) + ":" + std::to_string(state));
  }

  std::vector<std::string>* journal_;
  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> panel_;
  // A hit id, not an item number. Starting at none keeps the first Update from restoring a button
  // that was never hovered.
  int32_t current_ = HitId::kNone;
};

// Writes into the same journal as the panel, so a test sees sounds and draws in their true order.
class RecordingSound : public IScreenSound {
 public:
  explicit RecordingSound(std::vector<std::string>* journal) : journal_(journal) {}
  void PlayEffect(const std::string& name, int32_t channel) override {
    journal_->push_back("sound " + name + " " + std::to_string(channel));
  }

 private:
  std::vector<std::string>* journal_;
};

// A logical point on a button, or beside both.
platform::Point On(int32_t item) {
  // The centre of the button: for no, 400 + 140 + 50 = 590 across and 300 + 20 + 20 = 340 down.
  const SheetCut& cut = kCuts[item];
  return {kPanelAt.x + cut.x + cut.width / 2, kPanelAt.y + cut.y + cut.height / 2};
}
// On the panel but outside both buttons, which begin 20 pixels in.
constexpr platform::Point kBeside = {kPanelAt.x + 5, kPanelAt.y + 5};

class ToolkitScreenTest : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    Start({{"start.mes", "end\n"}}, {{"panel_sheet.akb", MakeRegionSheet(kCuts, kStates, 200, 120)}});
  }

  std::unique_ptr<TwoButtonPanel> MakePanel() {
    ScreenContext context = MakeScreenContext();
    context.sound = &sound_;
    return std::make_unique<TwoButtonPanel>(context, &journal_);
  }

  RecordingSound sound_{&journal_};
};

TEST_F(ToolkitScreenTest, InputGivesItsResultAndJournal) {
  using F = InputFrame;
  struct Case {
    const char* what;
    std::vector<InputFrame> frames;
    int32_t result;
    std::vector<std::string> journal;  // after the four draws of Begin
  };
  // The right click case starts with the pointer already on yes and the button down, and the hover
  // still comes before the cancel sound.
  const Case cases[] = {
      {"click on yes",
       {F::At(On(kYes)), F::At(On(kYes), {CInput::kLeftButton}), F::At(On(kYes))},
       kYes,
       {"draw 0:1", "hint はい、進みます", "draw 0:2", "sound ses_001.wav 0"}},
      {"over no, over yes, click on no",
       {F::At(On(kNo)), F::At(On(kYes)), F::At(On(kNo), {CInput::kLeftButton}), F::At(On(kNo))},
       kNo,
       {"draw 1:1", "hint いいえ、戻ります", "draw 1:0", "draw 0:1", "hint はい、進みます", "draw 0:0", "draw 1:1",
        "hint いいえ、戻ります", "draw 1:2", "sound ses_001.wav 0"}},
      {"a click beside the buttons, then Escape",
       {F::At(kBeside, {CInput::kLeftButton}), F::At(kBeside), F::At(kBeside, {kScanEscape}), F::At(kBeside)},
       -1,
       {"sound ses_002.wav 0"}},
      {"right click on a button",
       {F::At(On(kYes), {CInput::kRightButton}), {}},
       -1,
       {"draw 0:1", "hint はい、進みます", "sound ses_002.wav 0"}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<TwoButtonPanel> panel = MakePanel();
    // The fixture's journal is shared by the cases. Begin runs inside DoModal, so clearing here
    // still keeps its draws.
    journal_.clear();
    Script(c.frames);
    const CScriptValue result = panel->DoModal();
    EXPECT_EQ(result.integer, c.result) << c.what;
    // Begin's two draws, one for each button in the normal state, precede what the input adds.
    std::vector<std::string> expected = {"draw 0:0", "draw 1:0"};
    expected.insert(expected.end(), c.journal.begin(), c.journal.end());
    EXPECT_EQ(journal_, expected) << c.what;
  }
}

TEST_F(ToolkitScreenTest, TheCutsLandOnThePanelInTheirStates) {
  std::unique_ptr<TwoButtonPanel> panel = MakePanel();
  // The pointer rests on "no" until the program ends.
  Script({InputFrame::At(On(kNo)), InputFrame::At(On(kNo))});
  panel->DoModal();
  ILayer* layer = panel->Panel()->GetLayer();
  struct Probe {
    int32_t x, y;
    uint32_t pixel;
  };
  // Right and bottom edges are exclusive: yes covers x 20 to 119 and y 20 to 59. The zeros lie
  // outside the buttons, where nothing may be drawn; the one at y 60 would show a further state
  // drawn below the first.
  const Probe probes[] = {
      {20, 20, RegionColour(kYes, kNormal)},
      {119, 59, RegionColour(kYes, kNormal)},
      {140, 20, RegionColour(kNo, kHover)},
      {239, 59, RegionColour(kNo, kHover)},
      {19, 20, 0},
      {120, 40, 0},
      {240, 40, 0},
      {140, 60, 0},
  };
  for (const Probe& probe : probes) {
    EXPECT_EQ(LayerPixel(layer, probe.x, probe.y), probe.pixel) << probe.x << "," << probe.y;
  }
}

}  // namespace
