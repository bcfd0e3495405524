// The base of the in-game system screens, between the screen base and each screen: it builds or
// shares the common frame (system_frame.h), slides it in and out, tells and draws the state of
// each tab, and draws help texts and the settings screen's sample text.
//
// The frame is counted: the first successful CreateParts leaves the count at 2 and later ones
// add 1 without building anything; ReleaseParts takes 1 off and frees the frame on the call that
// finds the count at 1. Each level of a screen's destructor releases once, so a screen with
// three levels gives three releases; a count at 0 stays at 0, so a frame is freed once only.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "screens/system_frame.h"
#include "screens/system_text.h"
#include "ui/select.h"

class CSpriteAnime;
class ILayer;

class ISystemParts : public ISelect {
 public:
  explicit ISystemParts(const ScreenContext& context);
  ~ISystemParts() override;

  // 1 when the frame is there, 0 when it could not be built. A failed first build leaves
  // nothing behind and the count at 0, so the next screen tries again.
  virtual int CreateParts();
  // Takes the screen's sheet for the tab images (tab origin tabX, tabY) and copies its help
  // bar background (at helpX, helpY) into the help bar. 1 when the copy was made.
  virtual int AttachSheet(CSpriteLayer* sheet, int32_t tabX, int32_t tabY, int32_t unusedA, int32_t unusedB,
                          int32_t helpX, int32_t helpY);
  virtual void ReleaseParts();

  // With close mode 0, hides the tabs, the base picture and the help bar at once; with a close
  // mode the close animation has done so and the frame stays for the next screen.
  void Hide() override;

  // Queue the frame's slide into the caller's animation, which plays it.
  void AnimateOpen(CSpriteAnime& anime);
  void AnimateClose(CSpriteAnime& anime);

  // The state of a tab's hit id for the game's state: available, current or unavailable (never
  // highlighted).
  int32_t GetTabState(int32_t id);
  // Draws the tab of a hit id (group 15) in a state into its sprite; other ids draw nothing.
  void DrawTab(int32_t id, int32_t state);

  // A Shift-JIS text in the box (left, top) - (right, bottom) of the target, in cells of size by
  // size (half as wide for one-byte characters), wrapped at the box's width and aligned to its
  // bottom; a text with more lines than the box starts at its top and runs past its bottom.
  void DrawHelpText(std::string_view text, ILayer* target, uint32_t colour, int32_t size, int32_t left, int32_t top,
                    int32_t right, int32_t bottom);
  // The first 30 bytes of a Shift-JIS text in white from (0, 460) of the target; the height
  // used: 30 and 30 more per line feed.
  int32_t DrawSampleText(std::string_view text, ILayer* target);

  uint32_t GetCloseMode() const { return closeMode_; }
  void SetCloseMode(uint32_t mode) { closeMode_ = mode; }
  int32_t GetOwnTab() const { return ownTab_; }
  void SetOwnTab(int32_t tab) { ownTab_ = tab; }

 protected:
  uint32_t closeMode_ = 0;
  int32_t ownTab_ = -1;
  int32_t tabImageX_ = 0;
  int32_t tabImageY_ = 0;

 private:
  bool BuildParts(system_frame::Parts& parts);
  void DrawGlyphs(std::string_view text, const std::vector<system_text::Glyph>& glyphs, ILayer* target,
                  uint32_t colour);
  // The text flags of the script's text style (system value 29).
  uint32_t TextFlags();
  // Entries of the script's history that hold text.
  int32_t CountBacklogEntries();
};
