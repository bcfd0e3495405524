// The investigation notebook, a system screen (tab 5 of the system menu): a list of 36 entries on
// three pages at the left, and at the right the page of the entry shown, a tall picture that
// scrolls. Entries unlock through byte flags the story sets; a page that grows with the story shows
// only the stages reached (screens/notebook_stages.h) and marks the newest one.
//
// In a game the notebook reads and writes the game's byte flags; outside a game (from the title)
// it works on the range every save shares, 1000 flags higher, and offers to unlock everything.
//
// The background lies in a sprite of its own at the base picture's priority, the page view on the
// lower work layer, the list, the buttons, the title and the help line on the upper one.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>

#include "screens/system/notebook_arrows.h"
#include "screens/system/notebook_layout.h"
#include "screens/system/system_parts.h"
#include "ui/help_line.h"
#include "ui/hover.h"

class CSpriteLayer;

class CNoteBook final : public ISystemParts {
 public:
  // Unlock-all asks through the extras' and investigation screens' box.
  static constexpr int32_t kUnlockQuestion = 3;
  static constexpr int32_t kUnlockQuestionDepth = 103;

  explicit CNoteBook(const ScreenContext& context);
  ~CNoteBook() override;

  // The frame, then the three sheets, the help canvas and the background sprite; 0 when any of
  // them cannot be made (the player is told).
  int CreateParts() override;
  void ReleaseParts() override;
  void Begin() override;
  void End() override;
  void Update() override;
  void OnArrow(Arrow arrow) override;
  void OnMouseDrag() override;
  void OnWheel(int32_t value) override;
  void OnDecide() override;
  void OnCancel() override;

  // Flag n is byte flag base + n.
  int8_t GetFlagByte(int32_t n) override;
  void SetFlagByte(int32_t n, int8_t value) override;

  // Shows entry n's page (marking it read); an entry out of range shows nothing.
  void ShowEntry(int32_t entry);
  // Asks, then unlocks every entry and brings every page to its last stage.
  void UnlockAll();

  int32_t GetFlagBase() const { return flagBase_; }
  int32_t GetListPage() const { return listPage_; }
  int32_t GetShownEntry() const { return shownEntry_; }
  int32_t GetScroll() const { return scroll_; }
  int32_t GetLargestScroll() const { return pageBar_.Largest(); }
  int32_t GetPageHeight() const { return pageHeight_; }
  bool IsScrollEnabled() const { return scrollEnabled_; }
  bool IsVoicePlaying() const { return voicePlaying_; }
  int32_t GetHover() const { return hover_.Current(); }
  CSpriteLayer* GetPagePicture() const { return page_.get(); }
  CSpriteLayer* GetBackground() const { return background_.get(); }

 private:
  void ChooseFlagBase();
  void DrawBackground(const char* name);
  void DrawFrame();
  void DrawList(int32_t listPage);
  void DrawRow(int32_t row);
  // An item (hit id) in a state; rows, the bar and the buttons not offered have their own rules.
  void DrawItem(int32_t id, ItemState state);
  void DrawHelpLine(int32_t id);
  void DrawScrollBar(ItemState thumbState);
  void DrawPageView();
  // Applies the entry's stages to its page picture, just loaded.
  void ApplyStages(int32_t entry);
  // The page moved to a new scroll position: the view and the bar drawn again.
  void ScrollTo(int32_t position, ItemState thumbState);
  void DragBar();
  void Decide(int32_t id);
  void DecideRow(int32_t row);
  void Press(int32_t id);
  void ToggleVoices();
  void Present();
  bool IsOffered(int32_t id) const;
  bool PartsReady() const override { return holdsParts_; }
  void HideOwnParts() override;

  std::unique_ptr<CSpriteLayer> sheet_;
  std::unique_ptr<CSpriteLayer> listSheet_;
  std::unique_ptr<CSpriteLayer> titleSheet_;
  std::unique_ptr<CSpriteLayer> help_;
  std::unique_ptr<CSpriteLayer> page_;
  std::unique_ptr<CSpriteLayer> background_;
  int32_t listPage_ = 0;
  int32_t pageHeight_ = 0;
  // The page's scroll bar: its largest position is the page's largest scroll.
  ScrollBar pageBar_{notebook::kPageBar};
  int32_t scroll_ = 0;
  bool scrollEnabled_ = false;
  int32_t shownEntry_ = -1;
  int32_t voiceIndex_ = 0;
  bool voicePlaying_ = false;
  bool unlockedAll_ = false;
  int32_t flagBase_ = 0;

  bool holdsParts_ = false;
  HoverTracker hover_;
  HelpLine helpLine_;
};
