// The message window's button bar as data: where each of the 14 buttons lies, where its pictures
// are in the parts sheet, its hint, and when it is disabled or shown on. The bar draws and hit-tests
// from these tables; the state rules are a table of conditions per button so that the window and
// the choice menu read the same rules.
#pragma once
#include <cstdint>
#include <span>

#include "ui/hit_id.h"
#include "ui/item_state.h"
#include "ui/sheet_cut.h"
#include "ui/text_table.h"

namespace mes_button {

enum Button : int32_t {
  kSave = 0,
  kLoad = 1,
  kQuickSave = 2,
  kQuickLoad = 3,
  kVoiceLoop = 4,
  kSceneSkip = 5,
  kBacklog = 6,
  kAuto = 7,
  kReadSkip = 8,
  kSkip = 9,
  kConfiguration = 10,
  kNotebook = 11,
  kMenu = 12,
  kHideWindow = 13,
  kButtonCount = 14,
};

// The group of hit ids of the areas in and beside the window (256-511): no buttons.
constexpr uint32_t kWindowGroup = 1;

// Hovered ids besides the buttons.
constexpr int32_t kNoButton = HitId::kNone;
constexpr int32_t kAdvance = -2;
constexpr int32_t kDisabledPress = 100;
constexpr int32_t kWindowBody = HitId{kWindowGroup, 0}.Value();
constexpr int32_t kHintOff = 512;
// What "mes_o.area" and "mes_c.area" may hold: the buttons, the window's areas and the area that
// puts the hint out.
constexpr HitAreaGroup kKnownAreas[] = {{0, kButtonCount}, {kWindowGroup, 256}, {2, 1}};

// An id of the window's group, which the bar does not act on.
constexpr bool IsWindowArea(int32_t id) { return !HitId::IsNone(id) && HitId::Of(id).group == kWindowGroup; }

// A button shown on (its switch on, the bar open) takes the pressed look.
constexpr ItemState kOn = ItemState::kPressed;

// Where the bar's buttons stand when it is open; closed, they lie below the screen at kClosedY.
constexpr int32_t kRowX = 591;
constexpr int32_t kRowStep = 48;
constexpr int32_t kRowY = 682;
constexpr int32_t kClosedY = 720;
constexpr int32_t kMenuX = 1167;
constexpr int32_t kHideX = 1227;
constexpr int32_t kHideY = 551;  // with the window at its default place
constexpr uint32_t kRowPriority = 40;
constexpr uint32_t kMenuPriority = 41;
constexpr uint32_t kBalloonPriority = 42;

// The picture of each button in each state, cut into the button's own sprite at (0, 0).
std::span<const SheetCut> ButtonCuts();
// The hint of each button.
std::span<const ScreenText> ButtonHints();

// What the state rules look at, read once when the buttons are drawn.
struct Conditions {
  bool skip = false;              // the skip latch
  bool fromChoice = false;        // the bar serves the choice menu
  bool readSkipFlag = false;      // read-skip is on
  bool messageRead = false;       // the current message is read
  bool loadAllowed = false;       // script value 53: a save exists
  bool quickLoadAllowed = false;  // script value 57: a quick save exists
  bool jumpDisabled = false;      // script value 68
  bool noSave = false;            // script value 69
  bool historyEmpty = true;       // no non-empty history entry
  bool notebookOpen = false;      // byte flag 899
  bool voiceLoop = false;         // the voice loops (settings)
  bool autoRead = false;          // auto advance is on (settings)
  bool oneMes = false;            // read-skip is on (settings)
};

// At rest, on or off (greyed); at rest for an id that is not a button.
ItemState ButtonState(int32_t id, const Conditions& conditions);

}  // namespace mes_button
