// The CG gallery: three pages of twelve positions, one per position of the CG list. A position
// the player has seen a CG of shows its thumbnail (and, with several variants, how many are seen);
// deciding on it opens the viewer. Around the page: the completion in large digits, page arrows
// and tabs, tabs to the other extras, return, unlock-all and a help line.
//
// The result: -1 to leave the extras, 256 + mode to go on to another extras screen.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "screens/extras/cg_mode_layout.h"
#include "screens/extras/cg_sheet.h"
#include "screens/extras/extras_frame.h"
#include "script/called_screens.h"
#include "script/cg_table.h"

class CSpriteLayer;

class CCGMode final : public ExtrasFrame, public IExtrasScreen, public ICGGalleryPages {
 public:
  explicit CCGMode(const ScreenContext& context);
  ~CCGMode() override;

  // The shared font, then the parts sheet, the cursor and the page sprite; 0 when any fails.
  int CreateParts() override;
  void ReleaseParts() override;

  void End() override;
  void Begin() override;
  void Update() override;
  void OnCancel() override;

  // Stores the page and draws its cells and items; redraw asks for a frame.
  void DrawPage(int32_t page, bool redraw) override;

  int32_t GetPage() const { return page_; }
  int32_t GetHover() const { return hover_.Current(); }
  CSpriteLayer* GetPageSprite() const { return pageSprite_.get(); }
  CSpriteLayer* GetCursorSprite() const { return cursor_.get(); }
  const std::array<bool, cg_sheet::kCellsPerPage>& Available() const { return available_; }

 private:
  CSpriteLayer* PageLayer() override { return pageSprite_.get(); }
  void DrawItem(int32_t id, ItemState state) override;
  void DrawHelp(int32_t id) override;
  void Decide(int32_t id) override;
  std::optional<int32_t> ArrowTarget(Arrow arrow, int32_t from) override;
  void PageBy(int32_t step) override;
  void UnlockEverything() override;

  void DrawCell(int32_t k, const cg_table::CGListEntry& entry);
  void OpenViewer(int32_t cell, bool byScript);
  void TurnTo(int32_t page, int32_t pressed);
  // The background as it opened: the help bar and the completion on it.
  void DrawBackground();
  // Whether the cut's item may be decided (a mode tab only where its section may be entered).
  bool IsAvailable(int32_t id);

  int32_t page_ = -1;
  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> positionThumbnails_;
  std::unique_ptr<CSpriteLayer> cursor_;
  std::unique_ptr<CSpriteLayer> pageSprite_;
  std::array<bool, cg_sheet::kCellsPerPage> available_{};
  std::array<bool, cg_sheet::kCellsPerPage> present_{};
  bool partsReady_ = false;
};
