// The frame every in-game system screen (settings, sound settings, backlog, save, load,
// notebook) stands in: a full-screen base picture, the tab bar along the bottom edge, a help
// bar, two full-screen work layers, an untouched copy of the base and one glyph font. The frame
// exists once for all of these screens: the first screen that takes it builds it, and the last
// one that lets go frees it (SharedParts, ui/shared_parts.h). ISystemParts (system_parts.h)
// takes, draws and slides it.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "frame/hit_area.h"
#include "ui/arrow_keys.h"
#include "ui/help_line.h"
#include "ui/hit_id.h"
#include "ui/screen_animation.h"
#include "ui/sheet_cut.h"

class CGlyphFont;
class CSpriteLayer;
template <class>
class PartsHold;

namespace system_frame {

constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;

// Draw order.
constexpr uint32_t kBasePriority = 100;
constexpr uint32_t kLowerWorkPriority = 101;
constexpr uint32_t kUpperPriority = 102;  // the upper work layer, the help bar and the tabs

constexpr int32_t kFontCell = 30;

constexpr int32_t kHelpBarX = 380;
constexpr int32_t kHelpBarY = 687;
constexpr int32_t kHelpBarWidth = 512;
constexpr int32_t kHelpBarHeight = 30;
// The help line of the save, load and backlog screens: 16-pixel white text drawn into a 522 by 24
// help sprite, bottom-aligned in 432 by 24, of which 432 by 18 is shown at (505, 695) of the
// upper work layer.
constexpr int32_t kHelpSpriteWidth = 522;
constexpr int32_t kHelpSpriteHeight = 24;
constexpr HelpLineLook kHelpLineLook = {.wrap = HelpLineLook::Wrap::kBottomAligned,
                                        .boxWidth = 432,
                                        .boxHeight = kHelpSpriteHeight,
                                        .textSize = 16,
                                        .colour = 0xFFFFFF,
                                        .cleared = {432, 18},
                                        .copied = {432, 18},
                                        .at = {505, 695}};

constexpr int32_t kTabSprites = 12;
constexpr int32_t kTabWidth = 52;
constexpr int32_t kTabHeight = 38;
constexpr int32_t kTabShownY = 679;   // the row of the bar
constexpr int32_t kTabHiddenY = 720;  // just below the screen, where the slide starts and ends
// The frame slides in the screens' open and close steps.
constexpr int32_t kSlideTicks = kScreenStepTicks;

// The tabs: what a tab number opens, which sprite shows it, where the sprite stands, and the
// column of its images in the screen's sheet (from the sheet's tab origin). Columns 7 and 8 are
// crossed: the leave tab's images follow the return-to-title tab's.
enum Tab : int32_t {
  kTabSettings = 0,
  kTabSoundSettings = 1,
  kTabBacklog = 2,
  kTabSave = 3,
  kTabLoad = 4,
  kTabNotebook = 5,
  kTabDefaults = 6,  // placed and drawn by the settings screens themselves
  kTabLeave = 7,
  kTabTitle = 8,
  kTabQuit = 9,
};
// The bar's two groups meet at the defaults tab: the screens' tabs at the left, the leaving tabs
// at the right.
constexpr int32_t kLastScreenTab = kTabDefaults - 1;
constexpr int32_t kFirstLeavingTab = kTabDefaults + 1;
struct TabPlace {
  int32_t tab;
  int32_t x;       // on the screen, the sprite's left at the bar's row
  int32_t column;  // from the sheet's tab origin
};
constexpr TabPlace kTabPlaces[] = {
    {kTabSettings, 40, 0},  {kTabSoundSettings, 100, 52}, {kTabBacklog, 160, 104},
    {kTabSave, 220, 156},   {kTabLoad, 280, 208},         {kTabNotebook, 340, 260},
    {kTabLeave, 1067, 416}, {kTabTitle, 1127, 364},       {kTabQuit, 1187, 468},
};
constexpr size_t kTabCount = std::size(kTabPlaces);
// The place of a tab number, or null for a number the bar does not show.
const TabPlace* FindTabPlace(int32_t tab);
// Each tab's images as a cut (item: the tab number), drawn at (0, 0) of the tab's own sprite from
// its column, one state below the other.
extern const std::array<SheetCut, kTabCount> kTabCuts;
// The help line, in Shift-JIS, of a tab that means the same on every system screen (the screens,
// the title and quitting); "" for the defaults and leave tabs, whose lines each screen words itself.
std::string TabHelpText(int32_t tab);

// The hit-area group of the tabs in every system screen's ".area" file.
constexpr uint32_t kTabGroup = 15;
constexpr HitAreaGroup kTabAreas = {kTabGroup, kTabQuit + 1};  // the settings screens place tab 6 themselves
// The hit id of a tab.
constexpr int32_t TabHit(int32_t tab) { return HitId{kTabGroup, static_cast<uint32_t>(tab)}.Value(); }

// How a page's arrow keys walk the tab row. Left and right go from tab to tab in the order of the
// bar: the screens' tabs, the defaults tab on the pages that walk it, then the leaving tabs. A
// page whose own items stand between the two groups on the screen crosses the gap through them.
struct TabWalk {
  bool throughDefaults = false;           // the defaults tab stands in the row
  std::optional<int32_t> rightOfScreens;  // right from the last screen tab leads here, not to the next tab
  std::optional<int32_t> leftOfLeaving;   // left from the first leaving tab leads here, not to the tab before
};
// Whether the walk stops on the tab: a tab the bar places, or the defaults tab when walked.
bool OnTabRow(int32_t tab, const TabWalk& walk);
// Where left or right leads along the row from a tab on it (a hit id), or none at the row's ends,
// for up and down (where up leads is the page's), and from a tab not on the row.
std::optional<int32_t> TabBeside(int32_t tab, Arrow arrow, const TabWalk& walk);

struct Parts {
  Parts();
  ~Parts();
  Parts(const Parts&) = delete;
  Parts& operator=(const Parts&) = delete;

  // Frees every part and forgets the sheet.
  void Free();
  bool IsBuilt() const { return basePicture != nullptr; }

  std::unique_ptr<CGlyphFont> font;
  std::unique_ptr<CSpriteLayer> basePicture;
  std::unique_ptr<CSpriteLayer> baseCopy;  // never drawn: for restoring backgrounds
  std::unique_ptr<CSpriteLayer> upperWork;
  std::unique_ptr<CSpriteLayer> lowerWork;
  std::unique_ptr<CSpriteLayer> helpBar;
  std::array<std::unique_ptr<CSpriteLayer>, kTabSprites> tabs;
  CSpriteLayer* sheet = nullptr;  // the current screen's sheet, owned by the screen
};

// A screen's hold on the one frame of the program (ui/shared_parts.h): the first hold taken
// builds it, the last one let go frees it. The screens reach the frame through their base
// (ISystemParts::Frame).
std::unique_ptr<PartsHold<Parts>> MakeFrameHold();
// The screens that hold the frame now.
uint32_t CountFrameHolders();

}  // namespace system_frame
