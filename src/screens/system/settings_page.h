// The base of the two settings pages (the system page and the sound page): what they share in
// form, so that each page adds only its controls, its drawing and its arrow-key table.
//
// A page edits its own copy of the settings record (CONFIG_STATE, its second base): the copy is
// read when the page opens and again after it closes, and written back whole when the player
// leaves by a tab, the leave button or cancel; the defaults button writes nothing. The page last
// left is kept as the settings' top page (the page's own tab number), so the system menu opens
// there next time.
//
// What the base does for a page:
// - CreateParts / ReleaseParts: the shared frame, the page's parts sheet (named by the page, off
//   the draw list) and the 522 x 24 help layer. DoModal builds them on its first run.
// - DoModal: Read, the modal loop, End; a document code (a load, a return to the title) passing
//   through ends the page first and goes on.
// - Begin: pointer shape, no item under the pointer, close mode 0, the sheet attached (tab images
//   at (0, 0), help bar background at (520, 0)), the defaults button's sprite (tab sprite 6)
//   placed at x 1007, the background loaded into the lower work layer (LoadBackground), the page
//   drawn (DrawPage), the open animation (Show).
// - Update: the hover rule. When the item under the pointer changes, the one it left is drawn in
//   state 0 and the new one in state 1; when it leaves every item the help line is emptied and the
//   screen presented at once. A pointer resting anywhere draws nothing.
// - The help line (DrawHelpLine): the page's text for an item (HelpText), white, 16 pixels,
//   shown at (506, 695) of the upper work layer. A page's DrawItem ends by calling it.
// - OnDecide on a tab or button of group 15 (DecideButton), OnCancel, the pointer moves of the
//   arrow keys (ArrowTarget from the page, followed by the base).
// - The open and close animations, with a hook for a page's own sub-animation of the lower work
//   layer (OpenSubAnime / CloseSubAnime), and AfterClose, the page's last step after End.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "frame/settings.h"
#include "screens/system/system_parts.h"
#include "ui/arrow_keys.h"
#include "ui/button_row.h"
#include "ui/help_line.h"
#include "ui/hover.h"
#include "ui/item_state.h"

class CSpriteLayer;
class IUserAnime;

namespace settings_page {

// The defaults button: tab sprite 6 at x 1007, its images in the sheet from (312, 38 × state).
constexpr int32_t kDefaultsX = 1007;
constexpr int32_t kDefaultsSheetX = 312;
constexpr int32_t kDefaultsSheetY = 0;

// Where the help bar's background lies in the sheets.
constexpr int32_t kHelpBackgroundX = 520;
constexpr int32_t kHelpBackgroundY = 0;

// The help layer and the part of it shown on the upper work layer.
constexpr int32_t kHelpLayerWidth = 522;
constexpr int32_t kHelpLayerHeight = 24;
constexpr int32_t kHelpShownWidth = 432;
constexpr int32_t kHelpShownHeight = 18;
constexpr int32_t kHelpShownX = 506;
constexpr int32_t kHelpShownY = 695;
constexpr int32_t kHelpTextSize = 16;

// The effect channel of the pages' decide and cancel sounds.
constexpr int32_t kSoundChannel = 4;

// Where an arrow key sends the pointer: nowhere (stay), onto the centre of an item's hit area, or
// onto a point of the logical screen (a slider's knob).
struct ArrowTarget {
  enum class Kind { kStay, kItem, kPoint };
  Kind kind = Kind::kStay;
  int32_t item = -1;
  platform::Point point{};

  static ArrowTarget Stay() { return {}; }
  static ArrowTarget Item(int32_t id) { return {Kind::kItem, id, {}}; }
  static ArrowTarget Point(platform::Point at) { return {Kind::kPoint, -1, at}; }
  bool operator==(const ArrowTarget& other) const {
    return kind == other.kind && (kind != Kind::kItem || item == other.item) &&
           (kind != Kind::kPoint || (point.x == other.point.x && point.y == other.point.y));
  }
};

// A row of a page's arrow table: from one item, where each key sends the pointer, in the order
// up, down, left, right (the order of ArrowMoves, ui/arrow_keys.h).
struct ArrowTargets {
  std::array<ArrowTarget, 4> to;

  ArrowTarget To(Arrow arrow) const { return to[static_cast<size_t>(arrow)]; }
};

// The settings pages walk the tab row through their own defaults tab.
constexpr system_frame::TabWalk kTabWalk = {
    .throughDefaults = true, .rightOfScreens = std::nullopt, .leftOfLeaving = std::nullopt};
// Where left or right leads along the tab row from a tab (system_frame::TabBeside).
inline ArrowTarget AlongTabs(int32_t tab, Arrow arrow) {
  const std::optional<int32_t> to = system_frame::TabBeside(tab, arrow, kTabWalk);
  return to ? ArrowTarget::Item(*to) : ArrowTarget::Stay();
}

}  // namespace settings_page

class ISettingsPage : public ISystemParts, public CONFIG_STATE {
 public:
  // ownTab: the page's tab number (0 the system page, 1 the sound page), also the top page it
  // leaves in the settings; sheetName: its parts sheet.
  ISettingsPage(const ScreenContext& context, int32_t ownTab, std::string sheetName);
  ~ISettingsPage() override;

  // The frame, then the sheet and the help layer: 1, or 0 when any could not be made.
  int CreateParts() override;
  void ReleaseParts() override;

  void Begin() override;
  void Update() override;
  void End() override;
  // The open animation: the work layers fade in, the defaults button slides in, the frame
  // slides in; played to its end.
  void Show() override { PlayOpen(); }
  void OnCancel() override;
  // Moves the pointer where the page's table sends it from the focused item, runs Update and
  // waits for the key's release.
  void OnArrow(Arrow arrow) override;

  // The item under the pointer (or moved to by a key); HitId::kNone for none.
  int32_t GetFocus() const { return hover_.Current(); }
  CSpriteLayer* GetSheet() const { return sheet_.get(); }

 protected:
  // --- What each page gives ---
  // Draws one item (a hit id) in a state; ends with DrawHelpLine(id), and with a Redraw when
  // redraw is set. Ids the page does not know draw nothing.
  virtual void DrawItem(int32_t id, ItemState state, bool redraw) = 0;
  // The whole page, as Begin and the defaults button draw it (loads the page's hit areas).
  virtual void DrawPage() = 0;
  // The help text of an item, Shift-JIS; empty for none.
  virtual std::string HelpText(int32_t id) = 0;
  // The defaults button: the page's fields back to their defaults (nothing is written).
  virtual void ResetPage() = 0;
  // Where the arrow key sends the pointer from the focused item.
  virtual settings_page::ArrowTarget ArrowTargetOf(Arrow arrow) = 0;
  // The page's background picture, loaded into the lower work layer as the page begins.
  virtual const char* BackgroundName() const = 0;

  // --- The system screens' hooks ---
  bool PartsReady() const override { return holdsParts_; }
  // The record is read as the page runs.
  void BeforeRun() override { Read(); }
  // The defaults button slides with the tabs (and stays for the other settings page).
  void AnimateOwnParts(ScreenAnimation& animation, bool open) override;
  IUserAnime* WorkFadeSubAnime(bool open) override { return open ? OpenSubAnime() : CloseSubAnime(); }

  // --- Hooks with a default ---
  // Loads the background into the lower work layer.
  virtual void LoadBackground();
  // A sub-animation run with the lower work layer's fade in or out (null: none). Owned by the
  // page; it must live until the animation has been played.
  virtual IUserAnime* OpenSubAnime() { return nullptr; }
  virtual IUserAnime* CloseSubAnime() { return nullptr; }
  // The last step of End, once the page is hidden and the screen redrawn: rereads the record.
  virtual void AfterClose();

  // --- Services for the pages ---
  // Decide on tab or button n of group 15. The defaults button resets the page, draws it again
  // and stays open. Any other is the frame's decide on a tab (DecideTab): when the page hands
  // over or leaves, the record is written, and leaving the system menu (the leave button) keeps
  // this page as the top page.
  void DecideButton(uint32_t n);
  // Shows the item's help line (none for HitId::kNone or an item without text) on the upper work
  // layer, unless it shows already.
  void DrawHelpLine(int32_t id);
  // A tab or button of group 15 in a state: the defaults button as asked, a tab as the frame
  // draws it (DrawTabItem).
  void DrawButton(int32_t id, ItemState state);
  // The page's hit areas from the data archive.
  void LoadAreas(const char* name, std::span<const HitAreaGroup> known);
  // Clears the whole upper work layer (alpha 0); the help line is drawn again next time.
  void ClearUpperWork();
  // The tabs and buttons of group 15 in their states: 5 first, then 0 to 10.
  void DrawTabs();
  // Keeps the own tab as the page the system menu opens next.
  void StoreTopPage();

 private:
  void FreeOwnParts();
  // The defaults button rides on tab sprite 6 of the frame.
  CSpriteLayer* DefaultsSprite() const;

  std::string sheetName_;
  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> helpLayer_;
  bool holdsParts_ = false;
  HoverTracker hover_;
  HelpLine helpLine_;
  ButtonRow defaultsButton_;
};
