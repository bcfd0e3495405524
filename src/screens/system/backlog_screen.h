// The backlog screen: three logged messages a page over the cover picture, each redrawn from its
// recorded script code with its speaker's name, a voice button, a check box and a resume button;
// buttons that scroll by one entry and by a page, a scroll bar with a thumb to drag, a button
// that plays the voices of every checked entry, oldest first, the system tabs and a help line.
//
// The entries are drawn by running their code blocks into the backlog's text layer (sprite
// layer 4) and composited from there onto the lower work layer, under the buttons on the upper
// one. A resume, once the player confirms it in the game's own box (kind 8), restores the
// entry's logged state and restarts the story there (document code kRestoreScriptStack); it
// never comes back.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "screens/system/backlog_arrows.h"
#include "screens/system/backlog_base.h"
#include "ui/help_line.h"

class CSpriteLayer;

class CBacklogScreen final : public IBackLogBase {
 public:
  static constexpr int32_t kConfirmKind = 8;
  static constexpr int32_t kConfirmDepth = 102;

  explicit CBacklogScreen(const ScreenContext& context);
  ~CBacklogScreen() override;

  int CreateParts() override;
  void ReleaseParts() override;
  int32_t GetPageSize() override { return backlog::kPageSize; }
  void Show() override;
  void CloseAnimation(bool animated) override;
  void SetHighlight(int32_t id, ItemState state, bool redraw) override;
  void DrawPage(ItemState thumbState, bool redraw) override;

  // Redraws row r's entry (state 2: the entry whose voices play), collecting its voices.
  void DrawEntry(int32_t row, ItemState state);

  const std::vector<int32_t>& GetCheckFlags() const { return checks_; }

 protected:
  void Begin() override;
  void OnArrow(Arrow arrow) override;
  void OnMouseDrag() override;
  void OnDecide() override;

 private:
  // The entry row r shows, or -1.
  int32_t EntryOfRow(int32_t row) const;
  bool RowHasVoice(int32_t row);
  bool AnyChecked() const;
  void DrawElement(int32_t id, ItemState state);
  void DrawThumb(ItemState state);
  void DrawHelpLine(const std::string& text);
  void DecideRow(int32_t row);
  void DecideCheckBox(int32_t row);
  void DecideResume(int32_t row);
  void DecideScroll(uint32_t index, int32_t id);
  void DecidePage(uint32_t index, int32_t id);
  // The entry's voices one after another: true when all played, false when the player cut them
  // short with decide or cancel.
  bool PlayEntryVoices();
  void PlayCheckedVoices();
  // The thumb's drag, when there is anything to scroll.
  void DragThumb();
  // Yes to a resume: the confirmation answered yes or switched off.
  bool ConfirmResume();

  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> cover_;
  std::unique_ptr<CSpriteLayer> help_;
  // One per entry, by display index: 1 checked.
  std::vector<int32_t> checks_;
  HelpLine helpLine_;

  class ThumbDrag;
};
