// The paged actions of an investigation: the choices of the script's current selection group as
// the story's choice menu shows them (its bars, its texts drawn through the message window's text
// layer, four a page with bars above and below that turn the page), a back button and the
// investigation frame's system row. A choice whose enable byte is not 1 shows but cannot be
// chosen; one whose byte is 0 shows grey. The result is the choice's value + 1, or 100 to go back
// (the back button or a right click).
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frame/hit_area.h"
#include "game/investigation_frame.h"
#include "script/called_screens.h"
#include "script/script_engine.h"

class CDIB;
class CSpriteLayer;

namespace ex_select {

// The back button and the system row; the page's bars are laid out as each page is drawn.
constexpr const char* kAreaFile = "areaselect.area";
constexpr HitAreaGroup kKnownAreas[] = {investigation_frame::kExtraButtonAreas, investigation_frame::kSystemRowAreas};
constexpr int32_t kBackButton = investigation_frame::kExtraButton;

}  // namespace ex_select

class CExSelect final : public CInvestigationFrame, public IExSelect {
 public:
  explicit CExSelect(const ScreenContext& context);
  ~CExSelect() override;

  // The frame's parts, the hit areas of the back button and the system row, and the picture of the
  // bar's three states cut from barSource (the message window's parts picture, which stays the
  // caller's). 1, or 0 once the player has been told; a null barSource fails too.
  int32_t Create(CSpriteLayer* barSource) override;

  void Begin() override;
  // The frame's End; then the text colour the script writes with is plain white again, and the
  // bars are gone from the base layer.
  void End() override;
  // The right click goes back, as the back button does, with the cancel sound.
  void OnCancel() override;

  int32_t GetPage() const { return page_; }

 protected:
  void DrawOwnItem(int32_t id, ItemState state) override;
  void DecideOwnItem(int32_t id) override;
  std::string ToolTipOf(int32_t id) override;
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;

 private:
  void DrawPage(int32_t page);
  // The text of a bar (a choice's code block, or a page mark) written into the bar's band of the
  // text layer, centred by its byte count, in the colour given.
  void WriteBarText(const std::vector<uint8_t>& code, int32_t id, uint32_t colour);
  void DrawBar(const HitAreaRecord& area, ItemState state);
  const HitAreaRecord* FindPageArea(int32_t id) const;
  // The entry a choice bar of the page shows; null for every other id, the page bars among them,
  // so that no entry past the group's end is read.
  const SelectItem* ChoiceOf(int32_t id) const;
  bool IsSelectable(int32_t id) const;
  // Pressed while the decide keys are held.
  void Press(int32_t id);
  void Finish(int32_t result);
  void TurnPage(int32_t by);
  CSpriteLayer* TextLayer();

  CSpriteLayer* barSource_ = nullptr;
  std::unique_ptr<CDIB> bars_;              // the bar's three states, one under another
  std::vector<HitAreaRecord> buttonAreas_;  // the back button and the system row, as the file has them
  std::vector<HitAreaRecord> pageAreas_;    // the page's bars: choices 0-3, previous 4, next 5
  std::vector<SelectItem> choices_;         // the group as the screen opened
  int32_t page_ = 0;
  int32_t lastPage_ = 0;
};
