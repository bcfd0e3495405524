// The parts the extras screens share, under their frame (extras_frame.h): the glyph font, which
// section is running and whether another may be entered from it, the gallery's and the scene
// replay's completion, a percentage drawn in large digits, the help line and the page's fades.
//
// The font is built by the first screen that creates its parts and freed when the last one lets it
// go, so an extras screen opened over another keeps it; a build that fails leaves nothing held and
// the next screen tries again.
#pragma once
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/geometry.h"
#include "script/extras_mode.h"
#include "script/extras_sections.h"
#include "ui/help_line.h"
#include "ui/screen_animation.h"
#include "ui/select.h"
#include "ui/shared_parts.h"

class CGlyphFont;
class CScriptFlags;
class CSpriteLayer;
class ILayer;

namespace omake_parts {

// The extras sections, as the running one is told.
using Mode = extras_mode::Mode;
using extras_mode::kCGGallery;
using extras_mode::kMusicRoom;
using extras_mode::kNoMode;
using extras_mode::kSceneReplay;
// The sections on the tab row (script/extras_sections.h): each opened by its byte flag, the same
// by which the title screen offers it.
constexpr int32_t kTabSections = extras_sections::kTabCount;
// The byte flags of the replayable scenes: set once a scene has been seen.
constexpr int32_t kSceneSeenFlags[] = {3101, 3102, 3103, 3104, 3105, 3106, 3107, 3108};

// The help line of a section button on the screen of section `from`: the section it goes to; none
// for the screen's own section.
constexpr const char* SectionButtonHelp(Mode from, int64_t to) {
  const extras_sections::Section* section = to == from ? nullptr : extras_sections::Find(to);
  return section && section->tabHelp ? section->tabHelp : "";
}

constexpr int32_t kFontCell = 30;
// The sound-effect channel of the extras screens' decide and cancel sounds.
constexpr int32_t kSoundChannel = 4;

// A completion in percent: 100 when everything is seen (nothing to see included), 0 when nothing
// is, otherwise truncated but at least 1.
int32_t CompletionPercent(uint32_t seen, uint32_t total);

// A percentage in large digits on the background (sprite layer 0): the percent sign, and the digits
// right to left before it, each a piece of the sheet.
constexpr int32_t kDigitWidth = 43;
constexpr int32_t kDigitHeight = 48;
constexpr int32_t kPercentY = 97;
constexpr int32_t kPercentSignX = 1169;
constexpr int32_t kLastDigitX = 1126;
constexpr platform::Point kPercentSignInSheet = {430, 686};
constexpr int32_t kDigitsInSheetY = 686;  // digit d at x = kDigitWidth * d

// The help line's cells.
constexpr int32_t kHelpTextCell = 16;

}  // namespace omake_parts

// The font the extras screens share.
struct ExtrasFont {
  std::unique_ptr<CGlyphFont> font;
  void Free();
};

class IOmakeParts : public ISelect {
 public:
  explicit IOmakeParts(const ScreenContext& context);
  // Lets go of the font.
  ~IOmakeParts() override;

  // The section running: set by the code that makes a section's screen; never reset once set.
  void SetCurrentMode(int32_t mode);
  int32_t GetCurrentMode() const;

  // Holds the shared font, built at its cell by the first holder: 1, or 0 when it cannot be made.
  // A screen overrides both to make and free its own parts as well, calling these first.
  virtual int CreateParts();
  virtual void ReleaseParts();

  // Whether the section of the mode may be entered from here: it is open and not the one running.
  // Any other mode may.
  bool IsModeAvailable(int32_t mode);
  // The share of the replayable scenes seen, in percent truncated; at least 1 once any is seen.
  int32_t GetSceneCompletion();
  // The share of the gallery's CGs seen, likewise.
  static int32_t GetCGCompletion(const CScriptFlags& flags);
  // The value and a percent sign in the sheet's digits on the background; null draws nothing.
  void DrawPercent(ILayer* sheet, uint32_t value);
  // The help line (Shift-JIS, "" for none) in the box of the target: the box cleared, the text in
  // white 16-pixel cells wrapped at its width and aligned to its bottom. Drawing the text it
  // shows already draws nothing; true when it drew.
  bool DrawHelpText(std::string_view text, ILayer* target, const platform::Rect& box);
  // The help line is drawn again by the next DrawHelpText: its box was drawn over.
  void ForgetHelpText();

 protected:
  // The shared font while this screen holds it, else null.
  CGlyphFont* Font();

  // The screen's page made visible, a frame asked for, and the screen faded in from its cover
  // unless scenes are skipped.
  void ShowPage(CSpriteLayer* page);
  // The page faded out in one step of `ticks` and hidden; nothing when not shown.
  void HidePage(CSpriteLayer* page, int32_t ticks = kScreenStepTicks);
  static bool IsPageShown(CSpriteLayer* page);
  // The screen covered in black as the section ends, unless scenes are skipped.
  void FadeOutScreen();
  // A frame, once the drawing is ready.
  void RequestFrame();

 private:
  PartsHold<ExtrasFont> font_;
  std::optional<HelpLine> helpLine_;
  platform::Rect helpBox_;
  std::unique_ptr<CSpriteLayer> helpCanvas_;  // never drawn
};
