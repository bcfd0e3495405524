// The frame every investigation screen stands in (the action choice, the picture to explore, the
// paged actions, the evidence and the room map): what they share between the screen base and each
// screen's own layout, data and results.
//
// - Parts: the sheet "move_p.akb" every picture is cut from, a base layer holding the static frame,
//   a button layer the buttons and the tool-tip line are drawn on, the tool-tip canvas (never
//   drawn) and a glyph font. Create makes them with the screen's own parts; a part that cannot be
//   made ends Create with the screen's message.
// - The run (DoModal): the script's variable store is copied whole first; saving from here is
//   allowed unless value 69 forbids it; read skip and auto advance stop at the screen unless the
//   player asked them to go on after a choice; the loop; End. A document control code from the
//   loop (a quick load, a return to the title) runs End and passes on unchanged.
// - End puts back the message window's text registers from the copy, the message font's cell, the
//   game status bits, and fades the screen out.
// - Hit ids: group 0 the screen's choices, group 1 its one further button (skip or back), group 15
//   the row of eight system buttons.
// - Update draws only when the id under the pointer changes: the old item normal, the new one
//   pointed at with its tool-tip; the tool-tip line cleared when the pointer leaves every item.
// - The system row: each button's state by the game's state, and its action through the game
//   parts; the screen stays open after it.
// - A right click: the screen comes back when hidden; in a passage without saving (value 69) it
//   asks to return to the title (value 1) or does nothing; otherwise the player's right-click rule.
// - The arrows move the pointer onto an area; Left and Right walk the system row and the further
//   button, the screen gives the rest.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "script/script_flags.h"
#include "ui/arrow_keys.h"
#include "ui/button_row.h"
#include "ui/help_line.h"
#include "ui/hit_id.h"
#include "ui/hover.h"
#include "ui/right_click_rule.h"
#include "ui/select.h"
#include "ui/sheet_cut.h"
#include "ui/text_table.h"

class CGlyphFont;
class CSprite;
class CSpriteLayer;

namespace investigation_frame {

constexpr const char* kSheetName = "move_p.akb";
constexpr int32_t kScreenWidth = 1280;
constexpr int32_t kScreenHeight = 720;
constexpr uint32_t kBasePriority = 20;
constexpr uint32_t kButtonPriority = 21;
constexpr int32_t kFontCell = 32;
// The sound-effect channel the screens' sounds play on.
constexpr int32_t kSoundChannel = 4;
// The tool-tip canvas of every screen but the evidence screen, whose canvas is larger.
constexpr platform::Point kToolTipCanvas = {522, 24};

// Hit-id groups.
constexpr uint32_t kChoiceGroup = 0;
constexpr uint32_t kExtraButtonGroup = 1;  // the screen's one further button: skip or back
constexpr uint32_t kSystemGroup = 15;
constexpr int32_t kExtraButton = HitId{kExtraButtonGroup, 0}.Value();

enum SystemButton : uint32_t {
  kConfiguration = 0,
  kSoundConfiguration = 1,
  kBacklog = 2,
  kSave = 3,
  kLoad = 4,
  kQuickSave = 5,
  kQuickLoad = 6,
  kNotebook = 7,
};
constexpr uint32_t kSystemButtons = 8;
constexpr int32_t SystemButtonId(uint32_t index) { return HitId{kSystemGroup, index}.Value(); }

// The ids the screens' hit-area files hold besides their choices: the further button and the row.
constexpr HitAreaGroup kExtraButtonAreas = {kExtraButtonGroup, 1};
constexpr HitAreaGroup kSystemRowAreas = {kSystemGroup, kSystemButtons};

// Button i at (40 + 60 i, 679), 52 by 38, its images from (80 + 52 i, 0) of the sheet, one row of
// 38 pixels per state.
constexpr SheetCut kSystemButtonCuts[kSystemButtons] = {
    {kConfiguration, 40, 679, 52, 38, 80, 0, 0, 38}, {kSoundConfiguration, 100, 679, 52, 38, 132, 0, 0, 38},
    {kBacklog, 160, 679, 52, 38, 184, 0, 0, 38},     {kSave, 220, 679, 52, 38, 236, 0, 0, 38},
    {kLoad, 280, 679, 52, 38, 288, 0, 0, 38},        {kQuickSave, 340, 679, 52, 38, 340, 0, 0, 38},
    {kQuickLoad, 400, 679, 52, 38, 392, 0, 0, 38},   {kNotebook, 460, 679, 52, 38, 444, 0, 0, 38},
};

// The two dark bands along the bottom of every screen, behind the system row and behind the
// tool-tip line, drawn on the base layer.
constexpr SheetCut kBandCuts[] = {
    {0, 0, 687, 545, 30, 548, 30, 0, 0},
    {1, 602, 687, 513, 30, 548, 0, 0, 0},
};
// The plate a screen names itself with at the top right, 419 by 100 on the base layer; each
// screen's own picture lies at its row of the sheet.
constexpr SheetCut TitlePlateCut(int32_t sheetY) { return {0, 860, 29, 419, 100, 1143, sheetY, 0, 0}; }

// The button back to the action choice, the further button of the screens that have one: at
// (1172, 660), its images from (1143, 854), a row of 57 per state.
constexpr SheetCut kBackButtonCut = {kExtraButton, 1172, 660, 78, 57, 1143, 854, 0, 57};
constexpr const char* kBackButtonTip = "行動選択に戻る";
// What going back gives the script.
constexpr int32_t kBackResult = 100;

// The tool-tips of the system row, as most screens word them.
constexpr ScreenText kSystemButtonTips[] = {
    {SystemButtonId(kConfiguration), "システム設定を開きます"},
    {SystemButtonId(kSoundConfiguration), "サウンド設定を開きます"},
    {SystemButtonId(kBacklog), "履歴画面を開きます"},
    {SystemButtonId(kSave), "セーブ画面を開きます"},
    {SystemButtonId(kLoad), "ロード画面を開きます"},
    {SystemButtonId(kQuickSave), "クイックセーブします"},
    {SystemButtonId(kQuickLoad), "クイックロードします"},
    {SystemButtonId(kNotebook), "捜査手帳を開きます"},
};

// The tool-tip line: drawn from the canvas's top left in 16-pixel cells, wrapped at 378 pixels,
// and its first 378 by 18 pixels copied onto the button layer beside the system row.
constexpr HelpLineLook kToolTipLook = {
    HelpLineLook::Wrap::kToolTip, 378, 18, 16, 0xFFFFFF, {522, 18}, {378, 18}, {716, 695}};

// Slots that the kinds on offer fill in order: slot i holds the number of the i-th kind offered,
// the slots after the last one none.
template <size_t N>
using SlotKinds = std::array<std::optional<int32_t>, N>;
template <size_t N>
SlotKinds<N> FillSlots(const std::array<bool, N>& offered) {
  SlotKinds<N> slots{};
  size_t next = 0;
  for (size_t kind = 0; kind < N; ++kind) {
    if (offered[kind]) slots[next++] = static_cast<int32_t>(kind);
  }
  return slots;
}
// The sprites of the slots, or only of those that hold a kind.
template <class Sprite, size_t N>
std::vector<CSprite*> SlotSprites(const std::array<std::unique_ptr<Sprite>, N>& sprites, const SlotKinds<N>& slots,
                                  bool holdingOnly) {
  std::vector<CSprite*> chosen;
  for (size_t slot = 0; slot < N; ++slot) {
    if (!holdingOnly || slots[slot]) chosen.push_back(sprites[slot].get());
  }
  return chosen;
}

// The message window's text registers the screens may change, in the order they are put back.
constexpr CScriptFlags::SystemValue kMessageRegisters[] = {
    CScriptFlags::kTextLeft,  CScriptFlags::kTextTop,    CScriptFlags::kTextRight,  CScriptFlags::kTextBottom,
    CScriptFlags::kCellWidth, CScriptFlags::kLineHeight, CScriptFlags::kGlyphWidth, CScriptFlags::kGlyphHeight,
    CScriptFlags::kPenX,      CScriptFlags::kPenY,       CScriptFlags::kTextColour, CScriptFlags::kEdgeColour,
    CScriptFlags::kTextLayer,
};
// The message font's cell once a screen has gone.
constexpr int32_t kMessageFontCell = 28;

}  // namespace investigation_frame

class CInvestigationFrame : public ISelect, private IRightClickScreen {
 public:
  explicit CInvestigationFrame(const ScreenContext& context);
  // Frees the font, the sheet and the layers; the screen frees its own sprites first.
  ~CInvestigationFrame() override;

  // The run; a screen whose run takes arguments stores them and calls this.
  CScriptValue DoModal() override;
  void End() override;
  // The base and button layers and the screen's choice sprites together.
  void Show() override;
  void Hide() override;
  bool IsShown() override { return shown_; }
  void Update() override;
  // From no item the keys start at the first choice, else they follow ArrowTarget.
  void OnArrow(Arrow arrow) override;
  // A hidden screen comes back (the decide used up); else the item under the pointer is decided
  // (the system row here, the screen's own items by DecideOwnItem); then the release wait.
  void OnDecide() override;
  // The right click.
  void OnCancel() override;

  // The state a system button is held in: 0 usable or 3 greyed, by the game's state.
  ItemState GetSystemButtonState(uint32_t index);

  // Left and Right along the system row and onto the further button after button 7 (only where the
  // screen offers one); back from it with Left. None for any other move or id.
  static std::optional<int32_t> AlongSystemRow(Arrow arrow, int32_t from, bool extraOffered);

  // The frame's layers and the item under the pointer, for a look from outside.
  CSpriteLayer* GetBaseLayer() const { return base_.get(); }
  CSpriteLayer* GetButtonLayer() const { return buttons_.get(); }
  int32_t CurrentId() const { return hover_.Current(); }

 protected:
  // Create: the frame's parts with a tool-tip canvas of the size given (the font kept when there
  // is one), then the screen's own by makeOwnParts (false when one cannot be made; a member the
  // archives do not hold passes on their CString). 1, or 0 once the failure message (UTF-8) has
  // been shown, followed by what the archive said of the member that is missing.
  int CreateFrame(const char* failureMessageUtf8, platform::Point toolTipCanvas,
                  const std::function<bool()>& makeOwnParts);

  // --- What the screen gives ---
  // Draws one of its own items (groups 0 and 1) at rest, lit or pressed.
  virtual void DrawOwnItem(int32_t id, ItemState state) = 0;
  // A decide on one of its own items (the screen is shown, the id is current).
  virtual void DecideOwnItem(int32_t id) = 0;
  // The tool-tip of an id in Shift-JIS ("" for none); the frame gives the system row's.
  virtual std::string ToolTipOf(int32_t id);
  // Its choice sprites, shown and hidden with the frame; holdingOnly: those that hold a choice,
  // which fade in and out with it.
  virtual std::vector<CSprite*> ChoiceSprites(bool holdingOnly);
  // The id an arrow leads to from an id, or none to stay. The frame's: AlongSystemRow, with the
  // further button where the screen offers one.
  virtual std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from);
  // Whether the screen has its further button now (the frame: yes).
  virtual bool OffersExtraButton() { return true; }

  // --- What the frame gives the screen ---
  // Draws an item in a state (the system row's by its rule); with redraw, its tool-tip and a frame.
  void DrawItem(int32_t id, ItemState state, bool redraw);
  // A decide on one of the screen's own items: its sound, the item pressed while the decide keys
  // are held, then normal again.
  void PressItem(int32_t id);
  // Every system button in state 0 (greyed ones greyed).
  void DrawSystemRow();
  // The bottom bands onto the base layer.
  void DrawBands();
  // The tool-tip line of the id (none: cleared); true when it changed.
  bool ShowToolTip(int32_t id);
  // A decide on a system button: nothing for a greyed one; else its sound, pressed, the release
  // wait, normal again, its action, the release wait.
  void DecideSystemButton(uint32_t index);
  // Fade the base and button layers and the choice sprites holding a choice in (the screen is then
  // shown) or out (hidden), blocking until done.
  void PlayOpenAnimation();
  void PlayCloseAnimation();
  // A frame, while the screen is shown.
  void RequestFrame();
  // An integer of the script's value store (0 for one it does not hold).
  int32_t ScriptValue(size_t n) const;

  CSpriteLayer* Sheet() const { return sheet_.get(); }
  CSpriteLayer* BaseLayer() const { return base_.get(); }
  CSpriteLayer* ButtonLayer() const { return buttons_.get(); }
  CGlyphFont* Font() const { return font_.get(); }

  HoverTracker hover_;

 private:
  // The right-click rule's part.
  void HideByRightClick() override;
  void AutoReadSwitched(bool) override {}  // nothing on this screen shows it
  void ReadSkipSwitched(bool) override {}
  void ShowAfterMenu() override { Show(); }

  void CancelInNoSavePassage();
  void RunSystemAction(uint32_t index);
  void PlaySystemButtonSound(uint32_t index);
  void RestoreMessageRegisters();
  void SetLayersVisible(bool visible);
  void FadeLayers(bool in);

  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> base_;
  std::unique_ptr<CSpriteLayer> buttons_;
  std::unique_ptr<CSpriteLayer> toolTipCanvas_;
  std::unique_ptr<CGlyphFont> font_;
  std::optional<CScriptFlags> snapshot_;
  bool shown_ = false;
  HelpLine toolTip_;
  ButtonRow systemRow_;
};
