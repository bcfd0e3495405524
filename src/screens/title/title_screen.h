// The title screen: a main menu of six items along the bottom of the screen and an extras menu
// in the same place (an item for each extras section, the notebook page and back), items that
// jump into place and fall away, a slide show of pictures in the frame at the upper right with
// the prism light over it. Its result goes back to the script (a new game 1, an extras section
// 257 + its mode); continue, load, the settings, the notebook page and quitting it runs itself.
//
// The item pictures come from the item sheet the script loads into screen layer 5; the slide
// pictures from "titlea_p.akb", each faded in over the frame and then blended into screen layer
// 0, the screen picture, where it stays until the next one covers it.
//
// Threads: the screen's task (every 15 ms: the bounces, the slide show, a redraw) and the prism
// light run on the task thread; the handlers on the main thread. What both touch (the motions and
// the item sprites' places, the slide show's state and sprite, the time base) is only touched
// under the screen's state lock, which the main thread takes after the render lock, in the order
// the task thread holds them.
#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "frame/app_task.h"
#include "platform/critical_section.h"
#include "screens/title/title_layout.h"
#include "script/title_screen.h"
#include "ui/arrow_keys.h"
#include "ui/hover.h"
#include "ui/select.h"

class CPrismEffect;
class CSpriteLayer;

class CTitle final : public ISelect, public ITitleScreen, public IAppTask {
 public:
  explicit CTitle(const ScreenContext& context);
  // Off the task list first, then the parts.
  ~CTitle() override;

  // The item sheet (screen layer 5), the slide sheet and sprite, the item sprites below
  // the screen and the prism light. 0, having said so, when any of them cannot be made.
  int CreateParts() override;
  // Only while the screen is off the task list (before Begin, after End).
  void ReleaseParts();
  // Runs the screen opening at the menu (1 the extras menu, anything else the main menu).
  CScriptValue Run(int32_t menu) override;

  void Begin() override;
  void End() override;
  void Update() override;
  void OnArrow(Arrow arrow) override;
  void OnDecide() override;
  void OnCancel() override;
  // The screen's task step; it asks for a frame only when it moved an item or the slide show.
  void Execute() override;

  // A menu's items jump in from below (its hit areas become the screen's) or fall away.
  void ShowMenu(title::Menu menu);
  void HideMenu(title::Menu menu);
  // An item (by its number) drawn in the state, or in state 3 whatever is asked when it is not available.
  void DrawItem(int32_t number, ItemState state, bool present);
  void DrawMenu(title::Menu menu, ItemState state, bool present);
  bool IsAvailable(int32_t number);

  int32_t GetMenu() const { return menu_; }
  int32_t GetCurrentItem() const { return hover_.Current(); }
  // Copies taken under the state lock.
  title::Motion GetMotion(int32_t number);
  int32_t GetSlide();
  int32_t GetSlideState();
  CSpriteLayer* GetItemSprite(int32_t number) const { return items_[static_cast<size_t>(number)].get(); }
  CSpriteLayer* GetSlideSprite() const { return slideSprite_.get(); }
  CPrismEffect* GetPrism() const { return prism_.get(); }

 private:
  // The render lock, then the state lock.
  class StateLock {
   public:
    explicit StateLock(CTitle& title) : render_(title), state_(title.stateLock_) {}

   private:
    ScreenRenderLock render_;
    CSectionLock state_;
  };

  // The decide sound and the item in its chosen state.
  void Choose(int32_t number);
  void DecideMain(uint32_t index);
  void DecideExtras(uint32_t index);
  // The time base from now, for menus that start to move.
  void RestartTimeBase();
  void LoadMenuHitAreas(const char* name);
  // True when the step changed what the slide show shows.
  bool StepSlideShow(uint32_t now);
  void PresentIfReady();

  CCriticalSection stateLock_;
  // Shared with the task: under the state lock.
  int32_t slide_ = 0;  // the picture now shown: 0, 1, 2 or 4
  int32_t slideAlpha_ = 0;
  int32_t slideState_ = title::kWait;
  uint32_t timeBase_ = 0;
  uint32_t slideStamp_ = 0;
  std::array<title::Motion, title::kItemCount> motions_{};
  // Main thread only.
  int32_t menu_ = title::kMainMenu;
  HoverTracker hover_;  // the current item

  ILayer* itemSheet_ = nullptr;    // screen layer 5, the document's
  ILayer* screenLayer_ = nullptr;  // screen layer 0, the document's
  std::unique_ptr<CSpriteLayer> slideSheet_;
  std::unique_ptr<CSpriteLayer> slideSprite_;
  std::array<std::unique_ptr<CSpriteLayer>, title::kItemCount> items_;
  std::unique_ptr<CPrismEffect> prism_;
};
