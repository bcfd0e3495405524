// The story's choice menu: the choices a script collected into its current selection group, four
// plates a page in the middle of the screen over the open message window, with plates that turn
// the page when there are more. The message window's button bar stays live under it, so the
// player can still save, load, read the backlog or open the system menu while a choice waits.
//
// Each choice's value names its enable byte: raw byte 7500 + value of the variable store. A byte
// of 1 makes the choice selectable; 0 draws it grey; any other value draws it white but it cannot
// be chosen. A value whose byte lies outside the store counts as 0 and is reported once a menu.
// The result is the chosen value plus one, which the choice snapshots also record, so that going
// back to this choice and choosing differently drops the choices that followed it.
//
// Before a choice shows, the game is saved into the rotating auto-save slots (unless the scripts
// or the player switched that off). The plates come from the parts sheet the bar uses,
// "message_p.akb": 682 by 80 at (0, 440), hover and pressed 80 and 160 below. The choices' texts
// are the choices' own code blocks, drawn into the message window's page layer (text register
// 53) as a scratch canvas with the text registers the script set, then laid over the plates.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "meswnd/choice_arrows.h"
#include "meswnd/mes_button.h"
#include "platform/geometry.h"
#include "script/script_engine.h"
#include "ui/hover.h"
#include "ui/right_click_rule.h"

class CDIB;
class CScriptFlags;
class CSpriteLayer;

class CNormalSelect final : public CMesButton, public IChoiceMenu, private IRightClickScreen {
 public:
  static constexpr int32_t kEnableBytesStart = 7500;
  static constexpr uint32_t kSpritePriority = 20;
  // The part of the raw bytes flag file 0 shares (the save directory): taken from the file
  // before every choice, so that the auto save lists what the file lists.
  static constexpr int32_t kSharedRawBytes = 5693;
  static constexpr uint32_t kNormalTextColour = 0xFFFFFF;
  static constexpr uint32_t kGreyTextColour = 0x808080;

  explicit CNormalSelect(const ScreenContext& context);
  ~CNormalSelect() override;

  // Runs the menu over the current selection group: the chosen value + 1 (integer); -1 when the
  // group is empty, the menu's parts cannot be made, or a return to the title ended it.
  CScriptValue DoModal() override;
  // Shows the menu again (with the message window) after it was hidden.
  void Show() override;
  // For the system menu: the menu and the message window hidden at once.
  void HideForMenu() override { HideMenu(true); }

  // IMesWnd: the menu opens as it shows; it has no window colour or page of its own, and no
  // message of its own that could count as read by force.
  void ShowWindowAnimated(bool) override { Show(); }
  void ApplyWindowColor() override {}
  void ResetWindow() override {}
  bool IsForcedRead() override { return false; }

  // The bar's shared parts, the menu's sprite and its plate pictures: 1 once made (at most once).
  int32_t CreateParts() override;
  void ReleaseParts() override;

  void HideMenu(bool withWindow);

  int32_t GetPage() const { return page_; }
  int32_t GetCurrentItem() const { return item_.Current(); }
  CSpriteLayer* GetSprite() { return sprite_.get(); }

 protected:
  void Begin() override;
  void End() override;
  void Update() override;
  void OnKeyBackspace() override;
  void OnArrow(Arrow arrow) override;
  void OnWheel(int32_t value) override;
  void OnDecide() override;
  void OnCancel() override;

 private:
  bool EnsureParts();
  bool MakeOwnParts();
  IMesWnd* MessageWindow();
  void ReadSwitches();
  // Copies the raw bytes flag file 0 shares into the store and reports the choices whose enable
  // byte lies outside it.
  void TakeSharedRawBytes();
  void CheckEnableBytes();
  // The enable byte of a choice's value; 0 outside the raw store.
  int32_t EnableByte(int32_t value);
  // The enable byte of the page's choice id (0-3).
  int32_t EnableByteOfItem(int32_t id);
  int32_t ValueOfItem(int32_t id) const;
  void DrawPage(int32_t page);
  // Draws the plate text of the code block into its band of the page layer.
  void DrawPlateText(const std::vector<uint8_t>& code, int32_t id, uint32_t colour);
  // The plate in the state with the band of the page layer over it.
  void DrawPlate(const platform::Rect& rect, int32_t band, ItemState state);
  void DrawItemState(int32_t id, ItemState state);
  void PlayOpenAnimation();
  void DecideItem();
  // False when the press hid the menu and nothing more is to be waited for.
  bool DecideBarButton();
  // What a right click does by the player's setting (right_click_rule.h).
  void HideByRightClick() override;
  void AutoReadSwitched(bool on) override;
  void ReadSkipSwitched(bool on) override;
  void ShowAfterMenu() override { Show(); }
  void OpenBacklog();
  void ResetWheel();

  std::unique_ptr<CSpriteLayer> sprite_;
  std::unique_ptr<CDIB> plate_;  // the plate's three states, one under another
  bool partsMade_ = false;

  std::vector<SelectItem> choices_;  // the group as the menu opened
  HoverTracker item_;                // the plate under the pointer (its hit id: 0-3, 4 and 5)
  int32_t page_ = 0;
  int32_t lastPage_ = 0;
  int32_t choicesOnPage_ = 0;
  int32_t windowOpen_ = 1;  // the bar's open switch as the settings hold it
};

// The choices' enable bytes, as the story's menu and the investigation's paged actions read them
// (before a choice shows, the store takes the bytes flag file 0 shares: save/shared_raw_bytes.h).
// The enable byte of a choice's value (raw byte 7500 + value); 0 outside the raw store.
int32_t ChoiceEnableByte(const CScriptFlags* flags, int32_t value);

// Registers the choice menu as the game's screen of that id, made with the context the maker
// gives.
void RegisterChoiceMenuScreen(ScreenContext (*makeContext)());
