// The base of the in-game system screens, between the screen base and each screen: it takes or
// shares the common frame (system_frame.h), opens and closes a screen on it the same way for
// every screen, tells and draws the state of each tab, decides on a tab, and draws help texts and
// the settings screen's sample text.
//
// A screen is ready once its parts are there: DoModal builds them on the first run (a screen
// whose parts cannot be built leaves the menu, -1) and puts the screen away when the story goes
// on elsewhere from inside it. The open fades both work layers in, with the screen's own pieces
// (AnimateOwnParts), while the frame slides in; the close, when the screen hands over to another
// system screen, plays the same out; then the screen is put away (the work layers and the
// screen's own pieces hidden, the frame as the close mode says).
//
// Each screen holds the frame once however often it asks (CreateParts) or lets go
// (ReleaseParts, also once per level of a screen's destructor); the first to take it builds it
// and the last to let go frees it.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "screens/system/system_frame.h"
#include "screens/system/system_text.h"
#include "ui/button_row.h"
#include "ui/item_state.h"
#include "ui/select.h"

class ILayer;
class IUserAnime;
class ScreenAnimation;

class ISystemParts : public ISelect {
 public:
  explicit ISystemParts(const ScreenContext& context);
  ~ISystemParts() override;

  // Builds the parts on the first run (-1 when they cannot be built); BeforeRun, the loop, End.
  CScriptValue DoModal() override;

  // 1 when the frame is there, 0 when it could not be built. A failed build leaves nothing
  // behind and nothing held, so the next screen tries again.
  virtual int CreateParts();
  // Takes the screen's sheet for the tab images (tab origin tabX, tabY) and copies its help
  // bar background (at helpX, helpY) into the help bar. 1 when the copy was made.
  virtual int AttachSheet(CSpriteLayer* sheet, int32_t tabX, int32_t tabY, int32_t unusedA, int32_t unusedB,
                          int32_t helpX, int32_t helpY);
  // Lets go of the frame; again and again is the same as once.
  virtual void ReleaseParts();
  bool HoldsParts() const;

  // With close mode 0, hides the tabs, the base picture and the help bar at once; with a close
  // mode the close animation has done so and the frame stays for the next screen.
  void Hide() override;

  // Queue the frame's slide into the caller's animation, which plays it.
  void AnimateOpen(ScreenAnimation& animation);
  void AnimateClose(ScreenAnimation& animation);
  // The screen's open and close animations, played to their end.
  void PlayOpen() { PlayOpenOrClose(true); }
  void PlayClose() { PlayOpenOrClose(false); }
  // The close animation when the close mode hands over to another system screen, then PutAway.
  void CloseScreen();
  // The work layers and the screen's own pieces hidden, and the frame as the close mode says
  // (Hide).
  void PutAway();

  // The look of a tab's hit id for the game's state: at rest (available), pressed (the screen's
  // own, current) or off (unavailable); never lit. The look is also the image row (kTabHeight
  // apart) in the sheet.
  ItemState GetTabState(int32_t id);
  // Draws the tab of a hit id (group 15) in exactly the look into its sprite, laid over what
  // the sprite holds; other ids draw nothing.
  void DrawTab(int32_t id, ItemState state);
  // Draws a tab as a screen shows it: in its own look when it is current or unavailable, else
  // in the look asked for, on a cleared sprite. Ids that are no tab of the bar draw nothing.
  void DrawTabItem(int32_t id, ItemState state);
  // The decide on tab n of the bar: the screen's own tab, a number the bar has not and an
  // unavailable tab do nothing (false). Else the close mode for handing over (CloseModeFor),
  // sound(), the tab drawn pressed, a wait until the decide keys are let go, and the result: the
  // tab's number, or -1 for the leave tab; the loop ends. True.
  bool DecideTab(uint32_t n, const std::function<void()>& sound);
  // How this screen ends when it hands over to the tab's screen: 1 for its sibling (the other
  // settings page; the other of save and load), whose frame stays as it is; 2 for any other
  // system screen, which slides the frame out and in; 0 for the rest (the notebook, the title,
  // quitting, leaving), which hides it at once.
  uint32_t CloseModeFor(int32_t tab) const;

  // A Shift-JIS text in the box (left, top) - (right, bottom) of the target, in cells of size by
  // size (half as wide for one-byte characters), wrapped at the box's width and aligned to its
  // bottom; a text with more lines than the box starts at its top and runs past its bottom.
  void DrawHelpText(std::string_view text, ILayer* target, uint32_t colour, int32_t size, int32_t left, int32_t top,
                    int32_t right, int32_t bottom);
  // The first 30 bytes of a Shift-JIS text in white from (0, 460) of the target; the height
  // used: 30 and 30 more per line feed.
  int32_t DrawSampleText(std::string_view text, ILayer* target);

  // The frame's parts (built or not), the same for every system screen.
  system_frame::Parts& Frame() const;
  CSpriteLayer* UpperWork() const;
  CSpriteLayer* LowerWork() const;

  uint32_t GetCloseMode() const { return closeMode_; }
  void SetCloseMode(uint32_t mode) { closeMode_ = mode; }
  void SetOwnTab(int32_t tab) { ownTab_ = tab; }

 protected:
  // --- What a screen adds to the open and close ---
  // True once the screen's parts are there (the frame's and its own).
  virtual bool PartsReady() const { return HoldsParts(); }
  // The screen's step between being ready and its loop.
  virtual void BeforeRun() {}
  // Its own pieces in the open or close animation, queued after the work layers' fades.
  virtual void AnimateOwnParts(ScreenAnimation& animation, bool open) { (void)animation, (void)open; }
  // A sub-animation run with the lower work layer's fade (null: none); it must live until the
  // animation has been played.
  virtual IUserAnime* WorkFadeSubAnime(bool open) { return (void)open, nullptr; }
  // Hides its own pieces as it is put away.
  virtual void HideOwnParts() {}

  // False when the parts are not there and cannot be built.
  bool MakeReady() { return PartsReady() || CreateParts() != 0; }

  uint32_t closeMode_ = 0;
  int32_t ownTab_ = -1;
  int32_t tabImageX_ = 0;
  int32_t tabImageY_ = 0;

 private:
  bool BuildParts(system_frame::Parts& parts);
  void PlayOpenOrClose(bool open);
  // The tab row on the sheet attached last.
  const ButtonRow& TabRow();

  std::unique_ptr<PartsHold<system_frame::Parts>> hold_;
  ButtonRow tabRow_;
};
