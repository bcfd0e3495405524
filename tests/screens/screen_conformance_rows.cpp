// The rows of the conformance table: how each registered screen opens in the screen fixture, the
// hit areas its pointer rests on and drags from, its cancel rule, the cuts of its sheet and the
// state a document code must leave.
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "frame/input.h"
#include "frame/scan_codes.h"
#include "frame/settings.h"
#include "game/investigation_act_select.h"
#include "game/investigation_area_select.h"
#include "game/investigation_ex_select.h"
#include "game/investigation_item_select.h"
#include "game/investigation_map_select.h"
#include "graphics/fade_sprite.h"
#include "graphics/layer_file.h"
#include "graphics/sprite_layer.h"
#include "meswnd/mes_button_parts.h"
#include "meswnd/mes_button_table.h"
#include "meswnd/mes_wnd.h"
#include "meswnd/normal_select.h"
#include "meswnd/screen_layers.h"
#include "screen_conformance.h"
#include "screens/extras/cg_mode.h"
#include "screens/extras/music_mode.h"
#include "screens/extras/scene_mode_layout.h"
#include "screens/extras/veyl_viewer.h"
#include "screens/system/backlog_screen.h"
#include "screens/system/config_layout.h"
#include "screens/system/config_screen.h"
#include "screens/system/dialog.h"
#include "screens/system/dialog_arrows.h"
#include "screens/system/notebook_layout.h"
#include "screens/system/save_load_layout.h"
#include "screens/system/save_load_screen.h"
#include "screens/system/sound_config.h"
#include "screens/system/sound_config_layout.h"
#include "screens/system/staff_roll.h"
#include "screens/system/tutorial.h"
#include "screens/title/title_layout.h"
#include "screens/title/title_screen.h"
#include "script/document.h"
#include "script/history.h"
#include "script/script_engine.h"

namespace screen_conformance {

namespace {

// The screen the registry makes for the id.
template <ScreenId id>
std::unique_ptr<ScreenOf<id>> Registered() {
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so fit
  // only void functions. A null screen is therefore recorded as a failure and still handed back to
  // the caller, which goes on to use it.
  std::unique_ptr<ScreenOf<id>> screen = MakeScreen<id>();
  EXPECT_NE(screen, nullptr);
  return screen;
}

// Turns a screen that is ready to run into an OpenedScreen. Callers spell out the template
// argument: a lambda gives the compiler nothing to deduce a std::function parameter from, and
// naming an interface there also lets a pointer to the concrete screen convert to a pointer to
// that interface.
template <class Screen>
OpenedScreen Hold(std::unique_ptr<Screen> screen, std::function<CScriptValue(Screen&)> run) {
  // Shared ownership is needed because the screen is held twice, by the keeper and by the run
  // closure, and because a std::function must be copyable, which a closure holding a unique_ptr is
  // not.
  std::shared_ptr<Screen> held(std::move(screen));
  // Nothing runs yet: the screen's loop starts when the caller invokes the closure. The closure
  // has its own share of the screen, so the reference passed to `run` stays valid even if the
  // keeper is dropped first.
  return {held, [held, run] { return run(*held); }};
}

// The save and load pages as their screen runs them.
template <class Page>
OpenedScreen OpenSaveLoadPage(std::unique_ptr<Page> page) {
  // The parts are made while `page` still owns the screen, since the next statement moves it away.
  // A result other than 1 is reported, and the page is returned all the same.
  EXPECT_EQ(page->CreateParts(), 1);
  return Hold<Page>(std::move(page), [](Page& screen) { return screen.DoModal(); });
}

// The system tabs along the bottom of a system screen, each cut from its column of the sheet's tab
// images (from `images`, a row a state): tabs 0-5 in the first six columns, 8 in the seventh, 7
// in the eighth, 9 in the ninth.
std::vector<SheetProbe> TabProbes(platform::Point images) {
  // Pairs of tab index and column offset, a column being 52 wide like the tab itself. The last
  // three break the pattern of index times 52: tab 8 sits at 364 and tab 7 at 416, so they stand
  // swapped on the sheet. Tab 6 has no pair and so gets no probe.
  constexpr std::pair<uint32_t, int32_t> kColumns[] = {{0, 0},   {1, 52},  {2, 104}, {3, 156}, {4, 208},
                                                       {5, 260}, {7, 416}, {8, 364}, {9, 468}};
  std::vector<SheetProbe> probes;
  for (const auto& [tab, column] : kColumns) {
    // The tabs share hit group 15, with the tab's number as the index, on whichever system screen
    // they appear.
    const int32_t id = HitId{15, tab}.Value();
    // The id serves both as the area to point at and as the cut's item. The final 0 and 38 step
    // one tab height down the sheet from state to state. With images at (832, 547), tab 8 is cut
    // from x = 832 + 364 = 1196 and y = 547.
    probes.push_back({id, {{id, 0, 0, 52, 38, images.x + column, images.y, 0, 38}}});
  }
  return probes;
}

// Appends `more` behind `probes` and keeps both orders; nothing is sorted or merged, so an area
// named in both lists would be probed twice. The first list comes by value, so a temporary is
// moved in and out rather than copied, while the second is copied.
std::vector<SheetProbe> Join(std::vector<SheetProbe> probes, const std::vector<SheetProbe>& more) {
  probes.insert(probes.end(), more.begin(), more.end());
  return probes;
}

// The expected cuts of a save or load page. Buttons have one cut each, found by their own hit id,
// but a card place may show any of three looks, so the card cuts are gathered first and then given
// as alternatives to every shown place.
std::vector<SheetProbe> SaveLoadProbes(save_load::ScreenKind kind) {
  using namespace save_load;
  std::vector<SheetProbe> probes;
  std::vector<SheetCut> cards;
  for (const SheetCut& cut : SheetCuts(kind)) {
    // These items name a card's state, not a place on the screen, so the cuts are set aside here
    // and tied to hit ids once the table has been read to its end.
    if (cut.item == kUsedCard || cut.item == kSelectedCard || cut.item == kEmptyCard) cards.push_back(cut);
    // A negative item is no hit id, so its cut gets no probe of its own; there would be no area to
    // rest the pointer on.
    if (cut.item >= 0) probes.push_back({cut.item, {cut}});
  }
  // Has to follow the loop above, because each probe takes its own copy of `cards` as it is at
  // that moment. Places run from 0 to kShownCards - 1 and become indices in the kCards group.
  for (int32_t card = 0; card < kShownCards; ++card) probes.push_back({Id(kCards, static_cast<uint32_t>(card)), cards});
  // On this sheet the tab images start at (832, 547), unlike the settings and sound sheets, where
  // they start at the origin.
  return Join(probes, TabProbes({832, 547}));
}

// The settings page's switches (on or off), effect-speed buttons and right-click choices.
std::vector<SheetProbe> SettingsPageProbes() {
  using namespace config_page;
  // Switches come first, then effect speeds, right-click choices and the tabs. The switches are
  // found by trying ids against the layout, so a switch added to the layout within the tried range
  // needs no change here.
  std::vector<SheetProbe> probes;
  // Groups are tried from 0 up to and including kEmote, with indices 0 to 8 in each. A switch in a
  // later group, or with an index of 9 or more, would go unprobed until these bounds are raised.
  for (uint32_t group = 0; group <= kEmote; ++group) {
    for (uint32_t index = 0; index < 9; ++index) {
      const int32_t id = Id(group, index);
      // SwitchPlace yields nothing for an id without a switch, which is how the gaps in the tried
      // range are passed over.
      if (!SwitchPlace(id)) continue;
      // Two cuts for one area, on and off, since the picture shown depends on the setting's
      // current value. They differ only in their place on the sheet; both step down by
      // kSwitchHeight from state to state.
      probes.push_back(
          {id,
           {{id, 0, 0, kSwitchWidth, kSwitchHeight, kSwitchOnSheet.x, kSwitchOnSheet.y, 0, kSwitchHeight},
            {id, 0, 0, kSwitchWidth, kSwitchHeight, kSwitchOffSheet.x, kSwitchOffSheet.y, 0, kSwitchHeight}}});
    }
  }
  for (int32_t i = 0; i < kEffectSpeeds; ++i) {
    const int32_t id = Id(kEffectSpeed, static_cast<uint32_t>(i));
    // Every speed button is cut from the same place, kEffectSheet, so these probes differ in their
    // hit id alone.
    probes.push_back({id, {{id, 0, 0, kEffectWidth, kEffectHeight, kEffectSheet.x, kEffectSheet.y, 0, kEffectHeight}}});
  }
  for (int32_t i = 0; i < kRightClickChoices; ++i) {
    const int32_t id = Id(kRightClick, static_cast<uint32_t>(i));
    // Unlike the speed buttons, each choice has a picture of its own. Its place is asked for with
    // 0 as the second argument, and the further states are reached by the cut's step of
    // kChoiceHeight.
    const platform::Point at = ChoiceSheet(i, 0);
    probes.push_back({id, {{id, 0, 0, kChoiceWidth, kChoiceHeight, at.x, at.y, 0, kChoiceHeight}}});
  }
  return Join(probes, TabProbes({0, 0}));
}

// The sound page's switches, on or off.
std::vector<SheetProbe> SoundPageProbes() {
  using namespace sound_config;
  std::vector<SheetProbe> probes;
  // The click-stop switch has a fixed id, while the category and speaker switches have theirs
  // computed from an index. Collecting all the ids in one list lets a single loop below build the
  // probes.
  std::vector<int32_t> switches = {kClickStopSwitch};
  for (int32_t c = 0; c < kCategories; ++c) switches.push_back(CategorySwitch(c));
  for (int32_t i = 0; i < kSpeakers; ++i) switches.push_back(SpeakerSwitch(i));
  for (int32_t id : switches) {
    SheetProbe probe{id, {}};
    for (bool on : {true, false}) {
      // SwitchCut returns a pointer, null where a switch has no cut for that state. Such a state
      // is left out, so a probe may carry one cut instead of two; when both exist, the on cut
      // comes first.
      if (const SheetCut* cut = SwitchCut(id, on)) probe.cuts.push_back(*cut);
    }
    probes.push_back(probe);
  }
  return Join(probes, TabProbes({0, 0}));
}

// The cuts of a table whose items are the hit ids they are drawn at.
std::vector<SheetProbe> ProbesOfHitIds(std::span<const SheetCut> cuts) {
  // Fits tables in which a cut's item is already the id of its area, one probe to a cut. Negative
  // items are passed over, as in SaveLoadProbes. A table that numbers its cuts in another way
  // needs a mapping first, as InvestigationSystemRowProbes does.
  std::vector<SheetProbe> probes;
  for (const SheetCut& cut : cuts) {
    if (cut.item >= 0) probes.push_back({cut.item, {cut}});
  }
  return probes;
}

// A sprite layer of the document's, 1280 x 720, off the draw list or at a priority.
void AddLayer(CTalvirDoc& document, int32_t number, uint32_t priority = CSprite::kNoPriority) {
  // The raw pointer is wrapped at once, so the layer is freed if the check below returns early.
  std::unique_ptr<CSpriteLayer> layer(CreateSpriteLayer(ILayer::kDib));
  // ASSERT leaves this function alone, not its caller: after a failure the layer stays
  // unregistered, the test is marked failed, and the row's remaining preparation still runs.
  ASSERT_EQ(layer->Create(0, 0, 1280, 720, priority), 1);
  // The document takes the layer over, and the screens find it by `number`, so the number has to
  // be the one the screen under test looks up.
  document.RegisterSpriteLayer(number, std::move(layer));
}

// The page layer the message window reveals from (as the script names it), its text cells, the
// button bar as a new game leaves it, and one message in the history.
void PrepareMessageWindow(ScreenConformanceTest& test, int32_t pageHeight) {
  // The button parts are shared rather than owned by one window, so the flags are written out here
  // instead of being taken as they were left. They must be set before the window creates its parts
  // and opens.
  MesButtonParts& parts = SharedMesButtonParts().Get();
  parts.readSkipFlag = 0;
  parts.messageId = -1;
  parts.barOpen = 1;
  CTalvirDoc& document = test.Document();
  // The height varies with the row: 220 for the message window, 728 for the two rows that show
  // choices. The width is 1280 in both cases.
  std::unique_ptr<CSpriteLayer> page(CreateSpriteLayer(ILayer::kDib));
  ASSERT_EQ(page->Create(0, 0, 1280, pageHeight, CSprite::kNoPriority), 1);
  // Painted before registration, because `page` is empty once it has been moved into the document.
  page->FillRect(0, 0, 1280, pageHeight, 0xFF3366CC, 1);
  document.RegisterSpriteLayer(CMesWnd::kPageLayer, std::move(page));
  ScriptValues& values = document.GetFlags().systemValues;
  values[CScriptFlags::kTextLayer] = CScriptValue(CMesWnd::kPageLayer);
  values[CScriptFlags::kCellWidth] = CScriptValue(40);
  values[CScriptFlags::kLineHeight] = CScriptValue(50);
  CHistoryBuffer* history = document.GetScriptEngine().GetHistory();
  // The buffer is created only while it holds no entries, so one that already has messages is kept
  // and simply gains another entry.
  if (history->GetEntryCount() == 0) history->Create(8);
  // The step has to come before the current entry is fetched, so that the bytes below go into the
  // new entry and not into the one before it.
  history->Step();
  CHistoryEntry* entry = history->GetCurrentEntry();
  entry->AppendByte(0);  // a code block that ends at once
  // Each pass adds one two-byte character, lead byte first, so the entry ends up with four
  // characters in eight text bytes. The pair must stay together and in this order, or the text
  // would be split in mid-character.
  for (int i = 0; i < 4; ++i) {
    entry->AppendTextByte(0x82);
    entry->AppendTextByte(0xA0);
  }
}

// The game parts' message window.
CMesWnd* MessageWindow() {
  // The window belongs to the game parts and is only borrowed here. The cast reports a failure if
  // the game parts hold some other kind of window or none, and the null is returned to the caller.
  auto* window = dynamic_cast<CMesWnd*>(FindGameParts()->GetMessageWindow());
  EXPECT_NE(window, nullptr);
  return window;
}

// The button bar's row; the hide button stands on the window, whose place its area is counted
// from.
std::vector<SheetProbe> ButtonBarProbes() {
  // Unlike ProbesOfHitIds, this keeps whatever item the table holds and drops just the hide
  // button, whose area is counted from a different origin than the row's.
  std::vector<SheetProbe> probes;
  for (const SheetCut& cut : mes_button::ButtonCuts()) {
    if (cut.item != mes_button::kHideWindow) probes.push_back({cut.item, {cut}});
  }
  return probes;
}

// The choices' registers and stores as a game sets them, and a selection group of three.
std::string ChoiceScript() {
  // Builds script source, one instruction to a line. The stores are sized and the registers
  // written before the selection items, so the items are read with those settings in force.
  std::string script = "call 14 0 1000 0 7600 80\ncall 14 2 0\ncall 10 0 24 24\n";
  for (const auto& [value, n] : std::vector<std::pair<int, int>>{
           {24, 30}, {24, 31}, {24, 34}, {24, 35}, {0, 29}, {0, 46}, {0, 47}, {682, 48}, {480, 49}, {1, 53}}) {
    // Value first, then register number: the pair {682, 48} becomes the line "stsys 682 48".
    script += "stsys " + std::to_string(value) + " " + std::to_string(n) + "\n";
  }
  script += "call 1 0 3\n";
  // The items are numbered 0, 1 and 2 and share one text, so they can be told apart by number and
  // place but not by wording.
  for (int value = 0; value < 3; ++value) script += "item " + std::to_string(value) + " \"あ\"\n";
  return script + "end\n";
}

// The store as a game sizes it, the message text's registers, and eight logged messages, more
// than a page: the list scrolls.
std::string BacklogScript() {
  // The three lines on register 55 load it, set bit 0x80 and store it back, so the register's
  // other bits keep their values. A plain store would clear them.
  std::string source =
      "call 14 0 80 6000 4 3100\n"
      "call 22 0 16\n"
      "ldsys 55\nbor 0x80\nstsys 55\n"
      "call 10 0 32 32\n"
      "stsys 32 30\nstsys 40 31\nstsys 32 34\nstsys 32 35\n";
  // Every message is bracketed by its own pair of calls, 22 2 before the text and 22 3 after it,
  // which makes eight separate log entries and not one long one.
  for (int message = 0; message < 8; ++message) source += "call 22 2\ntext \"■■■■\"\ncall 22 3\n";
  return source + "end\n";
}

// The investigation screens' system row: button i's cut, placed by the screens' common table.
std::vector<SheetProbe> InvestigationSystemRowProbes() {
  std::vector<SheetProbe> probes;
  // Here a cut's item is the button's index, not its hit id, so the id is computed for the probe
  // while the cut itself is passed on unchanged.
  for (const SheetCut& cut : investigation_frame::kSystemButtonCuts) {
    const int32_t id = investigation_frame::SystemButtonId(static_cast<uint32_t>(cut.item));
    probes.push_back({id, {cut}});
  }
  return probes;
}

// An investigation screen without a way back follows the right-click rule: 0 hides it with the
// cancel sound, waiting to come back; 1 switches automatic advance on.
std::vector<CancelRule> RightClickRuleCancels() {
  // Each setting is paired with a different input, the mouse for 0 and Escape for 1, so the two
  // entries cover both devices and both settings. Neither names a result, because in neither case
  // does the screen end.
  return {{.input = ScreenFixture::ClickAt(kNowhere, CInput::kRightButton),
           .journal = {kCancelSound},
           .ends = false,
           .rightClickSetting = 0},
          {.input = ScreenFixture::KeyPress(kScanEscape), .ends = false, .rightClickSetting = 1, .check = [] {
             // The settings are looked up when the check runs, not when the row is built, so the
             // value seen is the one the key press left behind.
             EXPECT_TRUE(UserSettings().IsAutoRead());
           }}};
}

// One with its back button offered goes back (100) by either cancel.
std::vector<CancelRule> GoesBackCancels() {
  // Positional fields: the input, the expected result and the sounds expected in the journal. The
  // rule about ending is left at its default.
  return {{ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), 100, {kCancelSound}},
          {ScreenFixture::KeyPress(kScanEscape), 100, {kCancelSound}}};
}

// Leaving, an investigation screen writes the message window's text registers back as they were
// when it opened (the paged actions then leave the text colour white), and the game may no longer
// be saved from it.
std::function<void()> InvestigationStateRestored(ScreenConformanceTest& test, bool whiteTextAfter) {
  // Must be called before the screen touches the registers, since this copy is what the returned
  // check compares with. A reference would follow the live values and the comparison would then
  // hold whatever the screen did.
  const ScriptValues registers = test.Document().GetFlags().systemValues;
  // The registers are captured by value but the test by reference, so the check may run only while
  // the test object still exists.
  return [&test, registers, whiteTextAfter] {
    const ScriptValues& now = test.Document().GetFlags().systemValues;
    for (const CScriptFlags::SystemValue n : investigation_frame::kMessageRegisters) {
      // Just one register is ever excepted. With `whiteTextAfter` set, the text colour must read
      // 0xFFFFFF whatever it was at the start; all others must equal their saved value. Streaming
      // `n` names the register that differs.
      const bool white = whiteTextAfter && n == CScriptFlags::kTextColour;
      EXPECT_EQ(now[n].integer, white ? 0xFFFFFF : registers[n].integer) << n;
    }
    // Masks out the one bit of interest, so the other game status bits may change freely. It must
    // be clear afterwards whether or not it was set before the screen opened.
    EXPECT_EQ(FindGameParts()->GetGameStatus() & CGameParts::kCaptureAllowed, 0u);
  };
}
std::function<void()> InvestigationRegistersRestored(ScreenConformanceTest& test) {
  // A row's `restored` takes a function of the test alone, so this wrapper and the next fix the
  // colour rule for it.
  return InvestigationStateRestored(test, false);
}
std::function<void()> PagedActionsRegistersRestored(ScreenConformanceTest& test) {
  return InvestigationStateRestored(test, true);
}

// The message window's parts picture, as the paged actions cut their bars from it.
std::shared_ptr<CSpriteLayer> MessageBars(CTalvirDoc& document) {
  // LoadSprite hands back a plain pointer, which is put into a shared_ptr straight away. It is
  // shared because the paged actions receive just a raw pointer to the picture, and the row has to
  // keep the picture alive beside the screen.
  return std::shared_ptr<CSpriteLayer>(document.GetLayerFile()->LoadSprite("message_p.akb", nullptr, ILayer::kDib,
                                                                           CSprite::kNoPriority, nullptr, 0, 0, 0));
}

// Both inputs must give the same outcome, a result of -1 and the cancel sound. A screen that ends
// silently or returns something else lists its own rules in its row instead.
const std::vector<CancelRule> kSystemScreenCancels = {
    {ScreenFixture::KeyPress(kScanEscape), -1, {kCancelSound}},
    {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), -1, {kCancelSound}},
};

// A confirmation box asking the question of a kind at a depth; the extras' box has no mark.
template <ScreenId id>
Row ConfirmationRow(const char* name, int32_t kind, int32_t depth, bool withMark) {
  // Both confirmation boxes are run through IConfirmDialog, so one template serves the two ids.
  // `kind` and `depth` are captured by value, because the closures run long after this function
  // has returned.
  return {.id = id,
          .name = name,
          .sheet = dialog_box::kSheetName,
          .areas = {dialog_box::kAreaName},
          .open =
              [kind, depth](ScreenConformanceTest&) {
                // The box is created through its concrete registered type and then held through
                // the interface. Create takes the place of the CreateParts call that other rows
                // make, and it must come before the box is moved into Hold.
                auto box = Registered<id>();
                EXPECT_EQ(box->Create(kind, depth), 1);
                return Hold<IConfirmDialog>(std::move(box), [](IConfirmDialog& screen) { return screen.DoModal(); });
              },
          .button = 0,
          .cancels = kSystemScreenCancels,
          .probes =
              [withMark] {
                std::vector<SheetProbe> probes;
                for (const SheetCut& cut : dialog_box::kItemCuts) {
                  // A cut is dropped only if the box has no mark and the cut is the mark's.
                  // Keeping it would make the test look for a picture that the box does not draw.
                  if (withMark || cut.item != dialog_arrows::kMark) probes.push_back({cut.item, {cut}});
                }
                return probes;
              }};
}

}  // namespace

// Building the table opens no screen. Scripts and cancel rules are made at once, but `prepare`,
// `open`, `probes` and `restored` are functions run later, so document state may be touched only
// inside them. Preparation has to precede opening, as the screens rely on the layers, flags and
// registers it sets. Designated initializers must keep the order of Row's fields, and omitted
// fields take their defaults.
std::vector<Row> Rows() {
  using save_load::Id;
  return {
      ConfirmationRow<ScreenId::kConfirmDialog>("confirmation", 2, 200, true),
      ConfirmationRow<ScreenId::kConfirmDialogEx>("confirmation_ex", 5, 23, false),
      {.id = ScreenId::kTutorial,
       .name = "tutorial",
       .pictures = {tutorial::kPictureName},
       .sheet = tutorial::kButtonSheetName,
       .areas = {tutorial::kAreaName},
       .open =
           [](ScreenConformanceTest&) {
             // Parts are made here, during opening, so that a failure to build them is reported
             // apart from anything that happens while the screen runs.
             auto screen = Registered<ScreenId::kTutorial>();
             EXPECT_EQ(screen->CreateParts(), 1);
             return Hold<ITutorial>(std::move(screen), [](ITutorial& tutorial) { return tutorial.DoModal(); });
           },
       .button = tutorial::kOkButton,
       // Its result is not used.
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), std::nullopt, {}},
                   {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), std::nullopt, {}}},
       .probes =
           [] {
             // The screen has a single button, so one area with one cut is the whole list.
             return std::vector<SheetProbe>{{tutorial::kOkButton, {tutorial::kButtonCut}}};
           }},
      {.id = ScreenId::kLoad,
       .name = "load",
       .kept = true,
       .pictures = {"system_base.akb", "load_bg.akb"},
       .sheet = "save_load_p.akb",
       .areas = {save_load::kAreaName},
       .open =
           [](ScreenConformanceTest&) {
             std::unique_ptr<IScreen> screen = Registered<ScreenId::kLoad>();
             // The registry returns the general IScreen, but OpenSaveLoadPage has to call
             // CreateParts on the page itself, hence the step down to the concrete class.
             auto* page = dynamic_cast<CLoadDialog*>(screen.get());
             EXPECT_NE(page, nullptr);
             (void)screen.release();
             // Ownership changes hands through the raw pointer: `screen` gives it up just before
             // and a new unique_ptr of the concrete type takes it. Without the release there would
             // be two owners, and the page would be deleted twice.
             return OpenSaveLoadPage(std::unique_ptr<CLoadDialog>(page));
           },
       .button = Id(save_load::kPages, 3),
       .drag = Id(save_load::kScroll, save_load::kScrollBar),
       .cancels = kSystemScreenCancels,
       .probes = [] { return SaveLoadProbes(save_load::ScreenKind::kLoad); }},
      // The registry's save screen runs these pages.
      {.id = ScreenId::kSave,
       .name = "save",
       .kept = true,
       .pictures = {"system_base.akb", "save_bg.akb"},
       .sheet = "save_load_p.akb",
       .areas = {save_load::kAreaName},
       .open =
           [](ScreenConformanceTest&) { return OpenSaveLoadPage(std::make_unique<CSaveDialog>(MakeScreenContext())); },
       .button = Id(save_load::kPages, 3),
       .drag = Id(save_load::kScroll, save_load::kScrollBar),
       .cancels = kSystemScreenCancels,
       .probes = [] { return SaveLoadProbes(save_load::ScreenKind::kSave); }},
      {.id = ScreenId::kConfiguration,
       .name = "settings",
       .kept = true,
       .pictures = {"system_base.akb", "config_bg.akb"},
       .sheet = "config_p.akb",
       .areas = {"config00.area"},
       .open =
           [](ScreenConformanceTest&) {
             // The settings screen is run through the plain IScreen interface, with no separate
             // creation step: DoModal is the one call made on it. The sound settings and the
             // notebook are opened in the same way.
             std::unique_ptr<IScreen> screen = Registered<ScreenId::kConfiguration>();
             return Hold<IScreen>(std::move(screen), [](IScreen& page) { return page.DoModal(); });
           },
       .button = HitId{1, 0}.Value(),
       .drag = HitId{0, 1}.Value(),
       .cancels = kSystemScreenCancels,
       .probes = SettingsPageProbes},
      {.id = ScreenId::kSoundConfiguration,
       .name = "sound_settings",
       .kept = true,
       .pictures = {"system_base.akb", "sound_bg.akb"},
       .sheet = "sound_p.akb",
       .areas = {"config01.area"},
       .open =
           [](ScreenConformanceTest&) {
             std::unique_ptr<IScreen> screen = Registered<ScreenId::kSoundConfiguration>();
             return Hold<IScreen>(std::move(screen), [](IScreen& page) { return page.DoModal(); });
           },
       .button = HitId{0, 0}.Value(),
       .drag = HitId{0, 1}.Value(),
       .cancels = kSystemScreenCancels,
       .probes = SoundPageProbes},
      {.id = ScreenId::kBacklog,
       .name = "backlog",
       .kept = true,
       .pictures = {"system_base.akb", backlog::kCoverName},
       .sheet = backlog::kSheetName,
       .areas = {backlog::kAreaName},
       .script = BacklogScript(),
       .prepare =
           [](ScreenConformanceTest& test) {
             // The text layer is added without a priority, so it exists for the screen to use but
             // is not drawn by itself. The script then logs the messages the screen is to list,
             // which has to happen before it opens.
             AddLayer(test.Document(), backlog::kTextLayer);
             test.RunScript();
           },
       .open =
           [](ScreenConformanceTest&) {
             std::unique_ptr<IBackLog> screen = Registered<ScreenId::kBacklog>();
             // The cast only checks that the registry made the expected class. The screen is still
             // owned and run through IBackLog, so the pointer is not needed after the check.
             auto* backlog = dynamic_cast<CBacklogScreen*>(screen.get());
             EXPECT_NE(backlog, nullptr);
             return Hold<IBackLog>(std::move(screen), [](IBackLog& log) { return log.Run(0); });
           },
       .button = backlog::kPageOlder,
       .drag = backlog::kThumb,
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), -1, {}},
                   {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), -1, {}}},
       // A row's voice button and check box show only for a voiced entry.
       .probes =
           [] {
             std::vector<SheetProbe> probes;
             for (const SheetProbe& probe : ProbesOfHitIds(backlog::SheetCuts())) {
               // Ids are compared by group, so row 0 and check box 0 stand for the buttons of all
               // rows; comparing whole ids would leave out just the first row's.
               const uint32_t group = HitId::Of(probe.area).group;
               if (group != HitId::Of(backlog::RowId(0)).group && group != HitId::Of(backlog::CheckId(0)).group) {
                 probes.push_back(probe);
               }
             }
             return Join(probes, TabProbes({0, 0}));
           },
       // Leaving, the backlog writes the message window's text registers back and its status bits as they were.
       .restored =
           [](ScreenConformanceTest& test) {
             // A snapshot taken by value before the screen runs, as in InvestigationStateRestored,
             // with `test` held by reference.
             const ScriptValues registers = test.Document().GetFlags().systemValues;
             return std::function<void()>([&test, registers] {
               const ScriptValues& now = test.Document().GetFlags().systemValues;
               // Goes through the backlog's own write-back list, so a register added there is
               // checked here as well. The status register is compared whole afterwards, so a
               // single bit left changed fails the test.
               for (size_t n : IBackLogBase::kWriteBackOrder) EXPECT_EQ(now[n].integer, registers[n].integer) << n;
               EXPECT_EQ(now[CScriptFlags::kStatus].integer, registers[CScriptFlags::kStatus].integer);
             });
           }},
      {.id = ScreenId::kTitle,
       .name = "title",
       .pictures = {title::kSlideSheetName, "Prism.akb"},
       .sheet = "title_p.akb",
       .areas = {title::kMainAreaName, title::kExtrasAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             CTalvirDoc& document = test.Document();
             // The item sheet is registered as a layer before the screen is created, and the
             // document becomes its owner. It is loaded without a priority, so the sheet as a
             // whole is not drawn.
             document.RegisterSpriteLayer(
                 title::kItemSheetLayer,
                 std::unique_ptr<CSpriteLayer>(document.GetLayerFile()->LoadSprite(
                     "title_p.akb", nullptr, ILayer::kDib, CSprite::kNoPriority, nullptr, 0, 0, 0)));
             // Priority 0 puts this layer on the draw list, in contrast to the item sheet above.
             AddLayer(document, title::kScreenLayer, 0);
           },
       .open =
           [](ScreenConformanceTest&) {
             std::unique_ptr<ITitleScreen> screen = Registered<ScreenId::kTitle>();
             // As with the backlog, the cast merely confirms the class. Creation and the run go
             // through ITitleScreen, parts first.
             auto* title = dynamic_cast<CTitle*>(screen.get());
             EXPECT_NE(title, nullptr);
             EXPECT_EQ(screen->CreateParts(), 1);
             return Hold<ITitleScreen>(std::move(screen), [](ITitleScreen& title) { return title.Run(0); });
           },
       .button = HitId{title::kMainMenu, title::kSettings}.Value(),
       // The main menu's cancel only waits for the key's release.
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), std::nullopt, {}, false}},
       .probes =
           [] {
             std::vector<SheetProbe> probes;
             // Goes through the main menu's items alone, although the row also names the extras'
             // area file. An item's number is not its hit id: HitIdOf turns one into the other,
             // while the same number picks the entry in kItems.
             for (int32_t number = 0; number < title::kMainItemCount; ++number) {
               probes.push_back({title::HitIdOf(number), {title::CutOf(title::kItems[static_cast<size_t>(number)])}});
             }
             return probes;
           },
       // The items bounce in one after another.
       .settleFrames = 200},
      {.id = ScreenId::kStaffRoll,
       .name = "staff_roll",
       .pictures = {"staff00.akb", "staff01a.akb", "staff01b.akb"},
       .prepare =
           [](ScreenConformanceTest& test) {
             // Two layers with different roles: the screen layer is drawn, at priority 0, while
             // the image layer stays off the draw list.
             AddLayer(test.Document(), CScreenLayers::kScreenLayer, 0);
             AddLayer(test.Document(), CScreenLayers::kImageLayer);
           },
       .open =
           [](ScreenConformanceTest&) {
             std::unique_ptr<IStaffRoll> screen = Registered<ScreenId::kStaffRoll>();
             // The roll has no buttons, so the row gives no sheet, areas or probes. What is
             // covered is creation, the run and the cancel rule.
             EXPECT_EQ(screen->CreateParts(0), 1);
             return Hold<IStaffRoll>(std::move(screen), [](IStaffRoll& roll) { return roll.DoModal(); });
           },
       // Without the status bit that allows it, cancel does nothing.
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), std::nullopt, {}, false}}},
      {.id = ScreenId::kMessageWindow,
       .name = "message_window",
       .kept = true,
       .pictures = {"skip.akb"},
       .sheet = "message_p.akb",
       .areas = {"mes_o.area", "mes_c.area"},
       .prepare = [](ScreenConformanceTest& test) { PrepareMessageWindow(test, 220); },
       .open =
           [](ScreenConformanceTest& test) {
             // The window is not made by the registry but borrowed from the game parts, so its
             // parts are created on an object that existed before this row ran.
             CMesWnd* window = MessageWindow();
             EXPECT_EQ(window->CreateParts(), 1);
             // Opened as the script opens it, the bar sliding in, before the wait.
             test.GiveFrames(kSettleFrames);
             // The order matters: parts first, then frames for them to settle, then the window
             // shown and reset. The wait itself is left to the closure, so it starts with the
             // window already open.
             window->ShowWindowAnimated(true);
             window->ResetWindow();
             // A null keeper, because the game parts own the window. The closure holds a bare
             // pointer, so it must be run while those game parts still exist.
             return OpenedScreen{nullptr, [window] { return window->WaitClick(CScriptValue(-1), CScriptValue(0)); }};
           },
       .button = mes_button::kBacklog,
       // The right-click rule: 0 hides the window and goes on waiting; 1 switches auto advance on.
       .cancels = {{.input = ScreenFixture::ClickAt(kNowhere, CInput::kRightButton),
                    .ends = false,
                    .rightClickSetting = 0,
                    .check = [] { EXPECT_FALSE(FindGameParts()->GetMessageWindow()->IsShown()); }},
                   {.input = ScreenFixture::KeyPress(kScanEscape),
                    .ends = std::nullopt,
                    .rightClickSetting = 1,
                    .check = [] { EXPECT_TRUE(UserSettings().IsAutoRead()); }}},
       .probes = ButtonBarProbes,
       // The end of a wait: messages recorded for the history again (as after every wait), and no
       // save allowed any more.
       .restored =
           [](ScreenConformanceTest& test) {
             // Copied as a number before the wait, so the later check can tell the old state from
             // the new.
             const uint32_t game = FindGameParts()->GetGameStatus();
             return std::function<void()>([&test, game] {
               // The two checks differ in kind: the recording bit must be set whatever it was
               // earlier, while the save bit has to match its value from before the wait.
               EXPECT_TRUE(test.Document().GetFlags().TestStatus(CScriptFlags::kStatusRecording));
               EXPECT_EQ(FindGameParts()->GetGameStatus() & CGameParts::kCaptureAllowed,
                         game & CGameParts::kCaptureAllowed);
             });
           }},
      {.id = ScreenId::kChoiceMenu,
       .name = "choice_menu",
       .kept = true,
       .sheet = "message_p.akb",
       .areas = {"mes_o.area", "mes_c.area"},
       .script = ChoiceScript(),
       .prepare =
           [](ScreenConformanceTest& test) {
             // The common registers are set first and the script runs second, so where both write
             // the same register the script's value stands. The page is 728 high here, against 220
             // for the message window's own row.
             PrepareMessageWindow(test, 728);
             test.RunScript();
           },
       .open =
           [](ScreenConformanceTest& test) {
             // Like the message window, the menu belongs to the game parts and is borrowed, which
             // is why the OpenedScreen below has no keeper.
             auto* menu = dynamic_cast<CNormalSelect*>(FindGameParts()->GetChoiceMenu());
             EXPECT_NE(menu, nullptr);
             // The group has to be selected before DoModal, which takes no argument that could
             // tell it which choices to offer. The script run in `prepare` has already filled them
             // in.
             test.Document().GetScriptEngine().SetCurrentSelectGroup(3);
             return OpenedScreen{nullptr, [menu] { return menu->DoModal(); }};
           },
       .button = mes_button::kBacklog,
       // The right-click rule, 0: the menu hides with the cancel sound and waits to come back.
       .cancels = {{.input = ScreenFixture::ClickAt(kNowhere, CInput::kRightButton),
                    .journal = {kCancelSound},
                    .ends = false,
                    .rightClickSetting = 0,
                    .check = [] { EXPECT_FALSE(FindGameParts()->GetChoiceMenu()->IsShown()); }}}},
      {.id = ScreenId::kActSelect,
       .name = "action_choice",
       .sheet = investigation_frame::kSheetName,
       .areas = {act_select::kAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             // Flags 0 to 3 are set to 1 before the screen opens, so it starts from a known set of
             // actions and not from an empty one.
             for (size_t action = 0; action < 4; ++action) test.Document().GetFlags().byteFlags[action] = 1;
           },
       .open =
           [](ScreenConformanceTest&) {
             auto screen = Registered<ScreenId::kActSelect>();
             EXPECT_EQ(screen->Create(), 1);
             return Hold<IActSelect>(std::move(screen), [](IActSelect& actions) { return actions.Run(1); });
           },
       .button = 0,
       .cancels = RightClickRuleCancels(),
       .probes =
           [] {
             std::vector<SheetProbe> probes = {{act_select::kSkipButton, {act_select::kSkipCut}}};
             // The slot number is itself the hit id, so it can be used directly as the probe's
             // area, and slot 0 is also the button the row rests on.
             for (int32_t slot = 0; slot < act_select::kSlots; ++slot) {
               probes.push_back({slot, {act_select::ActionCut(slot)}});
             }
             return Join(probes, InvestigationSystemRowProbes());
           },
       .restored = InvestigationRegistersRestored},
      {.id = ScreenId::kAreaSelect,
       .name = "area_exploration",
       .sheet = investigation_frame::kSheetName,
       .areas = {area_select::kAreaName},
       .data = {"room01.map"},
       .open =
           [](ScreenConformanceTest&) {
             auto screen = Registered<ScreenId::kAreaSelect>();
             EXPECT_EQ(screen->Create(), 1);
             // The map named here is the one in the row's `data` list; the two have to be changed
             // together.
             return Hold<IAreaSelect>(std::move(screen), [](IAreaSelect& area) { return area.Run("room01.map", 0); });
           },
       .button = area_select::kBackButton,
       .cancels = GoesBackCancels(),
       .probes =
           [] {
             // A list of one probe, the back button, extended by the system row that the
             // investigation screens have in common.
             return Join({{area_select::kBackButton, {investigation_frame::kBackButtonCut}}},
                         InvestigationSystemRowProbes());
           },
       .restored = InvestigationRegistersRestored},
      {.id = ScreenId::kExSelect,
       .name = "paged_actions",
       .pictures = {"message_p.akb"},
       .sheet = investigation_frame::kSheetName,
       .areas = {ex_select::kAreaFile},
       .script = ChoiceScript(),
       .prepare =
           [](ScreenConformanceTest& test) {
             // The same preparation as for the choice menu: page and registers first, then the
             // script that supplies the selection items.
             PrepareMessageWindow(test, 728);
             test.RunScript();
           },
       .open =
           [](ScreenConformanceTest& test) {
             test.Document().GetScriptEngine().SetCurrentSelectGroup(3);
             // Loaded before the screen, because Create is given the picture as a raw pointer and
             // takes no share in it.
             std::shared_ptr<CSpriteLayer> bars = MessageBars(test.Document());
             auto screen = Registered<ScreenId::kExSelect>();
             EXPECT_EQ(screen->Create(bars.get()), 1);
             std::shared_ptr<IExSelect> held(std::move(screen));
             // The keeper is a pair, so that the picture lives as long as the screen that cuts
             // from it. A pair destroys its second member first, so the keeper lets go of the
             // screen before the picture. The run closure holds the screen alone, so the keeper
             // has to stay in place during the run.
             return OpenedScreen{
                 std::make_shared<std::pair<std::shared_ptr<CSpriteLayer>, std::shared_ptr<IExSelect>>>(bars, held),
                 [held] { return held->DoModal(); }};
           },
       .button = ex_select::kBackButton,
       .cancels = {{ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), 100, {kCancelSound}}},
       .probes =
           [] {
             return Join({{ex_select::kBackButton, {investigation_frame::kBackButtonCut}}},
                         InvestigationSystemRowProbes());
           },
       .restored = PagedActionsRegistersRestored},
      {.id = ScreenId::kItemSelect,
       .name = "evidence",
       .pictures = {item_select::kEvidenceSheetName},
       .sheet = investigation_frame::kSheetName,
       .areas = {item_select::kAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             // The flag numbers come from a table and need not be consecutive, unlike the loops
             // for actions and rooms. They are stored signed, hence the cast before indexing.
             for (int32_t flag : item_select::kKindFlags) {
               test.Document().GetFlags().byteFlags[static_cast<size_t>(flag)] = 1;
             }
           },
       .open =
           [](ScreenConformanceTest&) {
             auto screen = Registered<ScreenId::kItemSelect>();
             EXPECT_EQ(screen->Create(), 1);
             return Hold<IItemSelect>(std::move(screen), [](IItemSelect& evidence) { return evidence.DoModal(); });
           },
       .button = 0,
       .cancels = RightClickRuleCancels(),
       .probes = [] { return InvestigationSystemRowProbes(); },
       .restored = InvestigationRegistersRestored},
      {.id = ScreenId::kMapSelect,
       .name = "room_movement",
       .pictures = {map_select::kPlanSheetName},
       .sheet = investigation_frame::kSheetName,
       .areas = {map_select::kAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             // Room number and flag number are the same here, counting from 0, so every room is
             // flagged before the screen opens.
             for (int32_t room = 0; room < map_select::kRooms; ++room) {
               test.Document().GetFlags().byteFlags[static_cast<size_t>(room)] = 1;
             }
           },
       .open =
           [](ScreenConformanceTest&) {
             auto screen = Registered<ScreenId::kMapSelect>();
             EXPECT_EQ(screen->Create(), 1);
             // With the way back: the back button is drawn, and cancel goes back.
             return Hold<IMapSelect>(std::move(screen), [](IMapSelect& rooms) { return rooms.Run(1); });
           },
       .button = 0,
       .cancels = GoesBackCancels(),
       .probes =
           [] {
             return Join({{map_select::kBackButton, {investigation_frame::kBackButtonCut}}},
                         InvestigationSystemRowProbes());
           },
       .restored = InvestigationRegistersRestored},
      {.id = ScreenId::kCGGallery,
       .name = "cg_gallery",
       .pictures = {cg_mode::kPageThumbnails[0], "cgmode_bg.akb"},
       .sheet = cg_sheet::kPartsSheetName,
       .areas = {cg_mode::kAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             CTalvirDoc& document = test.Document();
             // The layer numbers are 0, 1 and 5, and only 0 has a priority and is drawn. The fade
             // sprite may be absent, so it is tested before it is given the fixture's task list.
             AddLayer(document, 0, 0);
             AddLayer(document, 1);
             AddLayer(document, 5);
             // The gallery fades the screen in and out on the fixture's clock.
             if (CFadeSprite* fade = document.GetEffectSprite()) fade->SetTaskList(&test.Tasks());
             // The current extras page is state outside the screen object, so it has to be set
             // before the screen is created. The music room does the same with its own page.
             extras_mode::SetCurrent(omake_parts::kCGGallery);
           },
       .open =
           [](ScreenConformanceTest&) {
             auto screen = Registered<ScreenId::kCGGallery>();
             EXPECT_EQ(screen->CreateParts(), 1);
             return Hold<IExtrasScreen>(std::move(screen), [](IExtrasScreen& gallery) { return gallery.DoModal(); });
           },
       .button = cg_mode::kReturn,
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), -1, {kCancelSound}},
                   {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), -1, {kCancelSound}}},
       .probes =
           [] {
             std::vector<SheetProbe> probes;
             // Every cut in this table becomes a probe, without the test for negative items that
             // ProbesOfHitIds makes. An entry that is not a clickable area would therefore need a
             // filter here.
             for (const SheetCut& cut : cg_mode::kItemCuts) probes.push_back({cut.item, {cut}});
             return probes;
           }},
      {.id = ScreenId::kHeroineViewer,
       .name = "heroine_viewer",
       .pictures = {veyl_viewer::kTabSheetName, "bg004.akb"},
       .sheet = veyl_viewer::kViewerSheetName,
       .areas = {veyl_viewer::kAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             CTalvirDoc& document = test.Document();
             // Layer 0 is drawn at priority 0; the label and list layers are given no priority and
             // stay off the draw list.
             AddLayer(document, 0, 0);
             AddLayer(document, veyl_viewer::kLabelLayer);
             AddLayer(document, veyl_viewer::kListLayer);
             if (CFadeSprite* fade = document.GetEffectSprite()) fade->SetTaskList(&test.Tasks());
             // Resizing must come before the write below, as indexing past a vector's end is
             // undefined. With 3400 bytes, flags 0 to 3399 can be addressed; existing values are
             // kept and added bytes are zero.
             document.GetFlags().byteFlags.resize(3400);
             document.GetFlags().byteFlags[veyl_viewer::kCostumeFlag] = 1;
           },
       .open =
           [](ScreenConformanceTest&) {
             auto screen = Registered<ScreenId::kHeroineViewer>();
             // The parts are made after the flags are in place, so the viewer is built with the
             // costume flag already set.
             EXPECT_EQ(screen->CreateParts(), 1);
             return Hold<IExtrasScreen>(std::move(screen), [](IExtrasScreen& viewer) { return viewer.DoModal(); });
           },
       .button = veyl_viewer::kReturn,
       .drag = veyl_viewer::kZoom,
       // Cancel hides the buttons (the cancel sound) and the viewer goes on.
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), std::nullopt, {kCancelSound}, false},
                   {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), std::nullopt, {kCancelSound}, false}},
       .probes =
           [] {
             using namespace veyl_viewer;
             // Only the first costume, expression and pose are listed, each by its cut number 0.
             // The knob's and the scroll thumb's cuts are computed from an argument, so these
             // arguments must match where the two stand when the screen has just opened.
             std::vector<SheetProbe> probes = {{Costume(0), {CostumeCut(0, 0)}},
                                               {Expression(0), {ExpressionCut(0)}},
                                               {kPoseButton, {PoseCut(0)}},
                                               {kZoom, {KnobCut(72)}},
                                               {kScrollBar, {ThumbCut(0)}}};
             // Costumes from 1 on are expected locked. Each keeps the item and size of its normal
             // cut, but the picture comes from kLockedCostume, and the final 0, 0 means that no
             // step is taken: the locked picture is the same in every state.
             for (int32_t c = 1; c < kCostumes; ++c) {
               const SheetCut cut = CostumeCut(c, 0);
               probes.push_back(
                   {Costume(c), {{cut.item, 0, 0, cut.width, cut.height, kLockedCostume.x, kLockedCostume.y, 0, 0}}});
             }
             for (const SheetCut& cut : kButtonCuts) probes.push_back({cut.item, {cut}});
             return probes;
           }},
      {.id = ScreenId::kMusicRoom,
       .name = "music_room",
       .pictures = {music_room::kListSheet, "music_bg.akb"},
       .sheet = music_room::kScreenSheet,
       .areas = {music_room::kAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             // The room needs one layer, drawn at priority 0. The fade's task list is set before
             // the screen is created, so its fades advance with the frames the fixture gives.
             AddLayer(test.Document(), 0, 0);
             if (CFadeSprite* fade = test.Document().GetEffectSprite()) fade->SetTaskList(&test.Tasks());
             extras_mode::SetCurrent(omake_parts::kMusicRoom);
           },
       .open =
           [](ScreenConformanceTest&) {
             auto screen = Registered<ScreenId::kMusicRoom>();
             EXPECT_EQ(screen->CreateParts(), 1);
             return Hold<IExtrasScreen>(std::move(screen), [](IExtrasScreen& room) { return room.DoModal(); });
           },
       .button = music_room::kReturn,
       .drag = music_room::kVolumeKnob,
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), -1, {kCancelSound}},
                   {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), -1, {kCancelSound}}},
       .probes = [] { return ProbesOfHitIds(music_room::kItemCuts); }},
      {.id = ScreenId::kNotebook,
       .name = "notebook",
       .kept = true,
       .pictures = {"system_base.akb", notebook::kBackgroundName, notebook::kListSheetName, notebook::kTitleSheetName},
       .sheet = notebook::kPartsSheetName,
       .areas = {notebook::kAreaName},
       .open =
           [](ScreenConformanceTest&) {
             // No preparation and no creation step: the notebook is taken from the registry and
             // run by DoModal. Its tabs come from their own place on the parts sheet, kTabImages.
             std::unique_ptr<IScreen> screen = Registered<ScreenId::kNotebook>();
             return Hold<IScreen>(std::move(screen), [](IScreen& notebook) { return notebook.DoModal(); });
           },
       .button = notebook::kNextPage,
       .drag = notebook::kScrollBar,
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), -1, {}},
                   {ScreenFixture::ClickAt(kNowhere, CInput::kRightButton), -1, {}}},
       // The voice button shows only with its entry, unlock-all only outside a game.
       .probes =
           [] {
             std::vector<SheetProbe> probes;
             for (const SheetCut& cut : notebook::kButtonCuts) {
               // Both items are left out whatever the state, so the list holds just the buttons
               // that can be expected as soon as the notebook opens.
               if (cut.item != notebook::kVoice && cut.item != notebook::kUnlockAll) {
                 probes.push_back({cut.item, {cut}});
               }
             }
             return Join(probes, TabProbes(notebook::kTabImages));
           }},
      {.id = ScreenId::kSceneReplay,
       .name = "scene_replay",
       .pictures = {scene_mode::kThumbnailSheetName, scene_mode::PreviewPictureName(0), "scenemode_bg.akb"},
       .sheet = scene_mode::kPartsSheetName,
       .areas = {scene_mode::kAreaName},
       .prepare =
           [](ScreenConformanceTest& test) {
             CTalvirDoc& document = test.Document();
             // Layer 0 is drawn and layer 1 is not. The number and priority are separate
             // arguments: in the first call both happen to be 0.
             AddLayer(document, 0, 0);
             AddLayer(document, 1);
             if (CFadeSprite* fade = document.GetEffectSprite()) fade->SetTaskList(&test.Tasks());
             // The first scene seen: resting on it runs its preview.
             document.GetFlags().byteFlags.resize(3200);
             // The flag's number comes from the scene table's first entry and must lie below the
             // 3200 the vector was just resized to. The row rests on Cell(0), which is why the
             // preview picture for 0 is among its pictures.
             document.GetFlags().byteFlags[static_cast<size_t>(scene_mode::kSceneFlags[0][0])] = 1;
           },
       .open =
           [](ScreenConformanceTest&) {
             auto screen = Registered<ScreenId::kSceneReplay>();
             // The scene's flag is already set by now, so the screen is built with its first scene
             // marked as seen.
             EXPECT_EQ(screen->CreateParts(), 1);
             return Hold<IExtrasScreen>(std::move(screen), [](IExtrasScreen& replay) { return replay.DoModal(); });
           },
       .button = scene_mode::Cell(0),
       // Cancel only waits for the key's release: back leaves the screen.
       .cancels = {{ScreenFixture::KeyPress(kScanEscape), std::nullopt, {}, false}},
       .probes = [] { return ProbesOfHitIds(scene_mode::kItemCuts); }},
  };
}

}  // namespace screen_conformance
